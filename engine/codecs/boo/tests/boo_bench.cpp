// Throughput of the BOO codec: encoding in 16 KB blocks, decoding line by
// line as the engine's pass decodes them (a full line of groups through
// decode_plain_line, any other through decode_line); random bytes (0) and
// text (1).
#include "codecs/boo.h"

#include <engine_test/stream_encoding.h>
#include <engine_test/text_bytes.h>
#include <engine_test/xorshift.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace codecs::boo;

constexpr std::size_t kSize = 16 << 20;

std::vector<std::uint8_t> Input(std::int64_t kind)
{
    return kind == 0 ? engine_test::xorshift_bytes(kSize) : engine_test::text_bytes(kSize);
}

void Encode(benchmark::State& state)
{
    const auto bytes = Input(state.range(0));
    std::string out;
    for (auto _ : state) {
        Encoder encoder("\n");
        engine_test::encode_in_blocks(encoder, bytes, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Encode)->Arg(0)->Arg(1);

void Decode(benchmark::State& state)
{
    const std::string text = EncodeFile("input.bin", Input(state.range(0)), "\n");
    std::vector<std::uint8_t> out(kSize + 1024);
    for (auto _ : state) {
        Decoder decoder;
        std::size_t at = text.find('\n') + 1;   // behind the name line
        std::size_t size = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            const std::string_view line(text.data() + at, end - at);
            at = end + 1;
            // The usual line first, as the pass takes it; any other line whole.
            if (const std::size_t plain = decoder.decode_plain_line(line, out.data() + size))
                size += plain;
            else
                size += decoder.decode_line(line, { out.data() + size, out.size() - size }).bytes;
        }
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Decode)->Arg(0)->Arg(1);

}   // namespace

BENCHMARK_MAIN();
