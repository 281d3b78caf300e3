// Throughput of the btoa codec: encoding in 16 KB blocks, decoding line by
// line as the engine's pass hands lines to it; random bytes (0) and text (1).
#include "codecs/btoa.h"

#include <engine_test/stream_encoding.h>
#include <engine_test/text_bytes.h>
#include <engine_test/xorshift.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace codecs::btoa;

constexpr std::size_t kSize = 16 << 20;

std::vector<std::uint8_t> Input(std::int64_t kind)
{
    return kind == 0 ? engine_test::xorshift_bytes(kSize) : engine_test::text_bytes(kSize);
}

Version VersionOf(std::int64_t arg) { return arg == 0 ? Version::V40 : Version::V52; }

void Encode(benchmark::State& state)
{
    const auto bytes = Input(state.range(1));
    std::string out;
    for (auto _ : state) {
        Encoder encoder(VersionOf(state.range(0)), "\n");
        engine_test::encode_in_blocks(encoder, bytes, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Encode)->ArgsProduct({ { 0, 1 }, { 0, 1 } });

void Decode(benchmark::State& state)
{
    const Version version = VersionOf(state.range(0));
    const std::string text = EncodeFile(version, Input(state.range(1)), "input.bin", "\n");
    std::vector<std::uint8_t> out(kSize + 1024);
    for (auto _ : state) {
        Decoder decoder(version);
        std::size_t at = text.find('\n') + 1;   // behind the begin line
        std::size_t size = 0;
        for (;;) {
            const std::size_t end = text.find('\n', at);
            const std::string_view line(text.data() + at, end - at);
            at = end + 1;
            const auto decoded = decoder.decode_digit_line(line, out.data() + size);
            if (decoded.status == LineStatus::NotData)
                break;   // the last line holds a shorthand or is the end line
            size += decoded.bytes;
        }
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Decode)->ArgsProduct({ { 0, 1 }, { 0, 1 } });

}   // namespace

BENCHMARK_MAIN();
