// Throughput of the Base64 codec in 16 KB blocks.
#include "codecs/base64.h"

#include <engine_test/stream_encoding.h>
#include <engine_test/xorshift.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace codecs::base64;

std::vector<std::uint8_t> Input(std::size_t size) { return engine_test::xorshift_bytes(size); }

// 2^24 bytes, or 1,024 blocks of 16,384; one more than a multiple of three, so the encoded text
// ends in "==".
constexpr std::size_t kSize = 16 << 20;

void Encode(benchmark::State& state)
{
    auto bytes = Input(kSize);
    std::vector<char> out(16384 + 1024);
    for (auto _ : state) {
        // A new encoder each iteration, because finish ends the text of the old one.
        auto encoder = Encoder::Create();
        engine_test::encode_in_blocks(*encoder, bytes, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(encoder->finish({ out.data(), out.size() }));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Encode);

void Decode(benchmark::State& state)
{
    // Encoded before the timed loop, so only decoding is measured; the argument picks the line
    // end, 0 for LF and 1 for CR LF.
    std::string text = *EncodeText(Input(kSize), { 76, state.range(0) != 0 ? LineEnd::CrLf : LineEnd::Lf });
    std::vector<std::uint8_t> out(16384);
    for (auto _ : state) {
        Decoder decoder;
        std::string_view rest = text;
        for (;;) {
            std::string_view block = rest.substr(0, 16384);
            DecodeProgress p = decoder.decode(block, out, block.size() == rest.size() ? Input::Ends : Input::MoreFollows);
            benchmark::DoNotOptimize(out.data());
            // Characters the decoder leaves unconsumed stay in rest and open the next block.
            rest.remove_prefix(p.consumed);
            // A lack of input or room only asks for another call; the pad at the end of the text
            // ends the loop.
            if (p.stop != DecodeStop::NeedInput && p.stop != DecodeStop::OutputFull)
                break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Decode)->Arg(0)->Arg(1);

}   // namespace

BENCHMARK_MAIN();
