// Throughput of the UU line codec and the BSD checksum, framed as the engine
// frames them: 16 KB input blocks, lines split at LF.
#include "codecs/uu.h"
#include "sum_blocks.h"

#include <engine_test/stream_encoding.h>
#include <engine_test/xorshift.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace codecs::uu;

std::vector<std::uint8_t> Input(std::size_t size) { return engine_test::xorshift_bytes(size); }

constexpr std::size_t kSize = 16 << 20;

// The argument switches the line checksum off (0) or on (1). The output buffer is reused for each
// block, so the text is not kept, and finish is timed as part of the pass.
void Encode(benchmark::State& state)
{
    auto bytes = Input(kSize);
    EncodeOptions options;
    options.checksum = state.range(0) != 0 ? LineChecksum::On : LineChecksum::Off;
    std::vector<char> out(16384);
    for (auto _ : state) {
        auto encoder = Encoder::Create(options);
        engine_test::encode_in_blocks(*encoder, bytes, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(encoder->finish({ out.data(), out.size() }));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Encode)->Arg(0)->Arg(1);

// The text is made before the timed loop, so encoding does not count. Throughput is given in
// decoded bytes, not in characters of text, which makes it comparable with Encode.
void Decode(benchmark::State& state)
{
    std::string text = *EncodeLines(Input(kSize));
    CodeTable table = CodeTable::Uu();
    // Each call gets room for DecodeCapacity bytes, which can be more than the line decodes to.
    // The 64 spare bytes leave space for that at the last line, which holds a single byte: 16 MB
    // is 372827 * 45 + 1.
    std::vector<std::uint8_t> out(kSize + 64);
    for (auto _ : state) {
        TildeCounter tilde;
        std::size_t at = 0;
        std::size_t o = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            // The text comes from EncodeLines and ends with an LF, so the search finds an end for
            // each line.
            std::string_view line(text.data() + at, end - at);
            at = end + 1;
            // 45 bytes here and 60 characters in JudgeLineLength below describe the same line and
            // must change together.
            LineStart start = ClassifyLine(table, line, 45);
            // The closing empty line is neither Full nor Short and ends the pass.
            if (start.kind != LineKind::Full && start.kind != LineKind::Short)
                break;
            LineDecode d = DecodeLine(table, line, start.length, Continuation::LineEndFollows,
                { out.data() + o, DecodeCapacity(start.length) }, tilde);
            benchmark::DoNotOptimize(JudgeLineLength(d, 60, start.kind == LineKind::Full));
            o += d.bytes;
        }
        benchmark::DoNotOptimize(o);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Decode);

void SumR(benchmark::State& state)
{
    auto bytes = Input(kSize);
    for (auto _ : state) {
        // A new sum for each pass, so no pass starts from the result of the one before.
        BsdSum sum;
        sum.update(bytes);
        benchmark::DoNotOptimize(sum.value());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(SumR);

// Each way of summing on random bytes (0) and text (1), by its number.
void SumWays(benchmark::State& state)
{
    const auto ways = detail::AvailableSumKinds();
    // The number of ways depends on the processor, while the arguments below are fixed. A number
    // without a way is reported as skipped instead of reading past the end of the list.
    if (static_cast<std::size_t>(state.range(0)) >= ways.size()) {
        state.SkipWithError("not on this processor");
        return;
    }
    auto bytes = Input(kSize);
    // Maps the random bytes to 32 to 121, which are all printable ASCII characters. This is done
    // before the timed loop.
    if (state.range(1) != 0)
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(32 + b % 90);
    for (auto _ : state)
        benchmark::DoNotOptimize(detail::SumSteps(ways[static_cast<std::size_t>(state.range(0))], 0, bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
// Four way numbers times two kinds of input make eight runs. A fifth way would need its number
// added here to be measured.
BENCHMARK(SumWays)->ArgsProduct({ { 0, 1, 2, 3 }, { 0, 1 } });

}   // namespace

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
