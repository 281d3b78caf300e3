// Throughput of the UU line codec and the BSD checksum, framed as the engine
// frames them: 16 KB input blocks, lines split at LF.
#include "codecs/uu.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace codecs::uu;

std::vector<std::uint8_t> Input(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return bytes;
}

constexpr std::size_t kSize = 16 << 20;

void Encode(benchmark::State& state)
{
    auto bytes = Input(kSize);
    EncodeOptions options;
    options.checksum = state.range(0) != 0 ? LineChecksum::On : LineChecksum::Off;
    std::vector<char> out(16384);
    for (auto _ : state) {
        auto encoder = Encoder::Create(options);
        for (std::size_t at = 0; at < bytes.size(); at += 16384) {
            std::span<const std::uint8_t> block(bytes.data() + at, std::min<std::size_t>(16384, bytes.size() - at));
            while (!block.empty()) {
                EncodeProgress p = encoder->encode(block, { out.data(), out.size() });
                benchmark::DoNotOptimize(out.data());
                block = block.subspan(p.consumed);
            }
        }
        benchmark::DoNotOptimize(encoder->finish({ out.data(), out.size() }));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Encode)->Arg(0)->Arg(1);

void Decode(benchmark::State& state)
{
    std::string text = *EncodeLines(Input(kSize));
    CodeTable table = CodeTable::Uu();
    std::vector<std::uint8_t> out(kSize + 64);
    for (auto _ : state) {
        TildeCounter tilde;
        std::size_t at = 0;
        std::size_t o = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            std::string_view line(text.data() + at, end - at);
            at = end + 1;
            LineStart start = ClassifyLine(table, line, 45);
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
        BsdSum sum;
        sum.update(bytes);
        benchmark::DoNotOptimize(sum.value());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(SumR);

}   // namespace

BENCHMARK_MAIN();
