// Throughput of the Base64 codec in 16 KB blocks.
#include "codecs/base64.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace codecs::base64;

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
    std::vector<char> out(16384 + 1024);
    for (auto _ : state) {
        auto encoder = Encoder::Create();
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
BENCHMARK(Encode);

void Decode(benchmark::State& state)
{
    std::string text = *EncodeText(Input(kSize), { 76, state.range(0) != 0 ? LineEnd::CrLf : LineEnd::Lf });
    std::vector<std::uint8_t> out(16384);
    for (auto _ : state) {
        Decoder decoder;
        std::string_view rest = text;
        for (;;) {
            std::string_view block = rest.substr(0, 16384);
            DecodeProgress p = decoder.decode(block, out, block.size() == rest.size() ? Input::Ends : Input::MoreFollows);
            benchmark::DoNotOptimize(out.data());
            rest.remove_prefix(p.consumed);
            if (p.stop != DecodeStop::NeedInput && p.stop != DecodeStop::OutputFull)
                break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Decode)->Arg(0)->Arg(1);

}   // namespace

BENCHMARK_MAIN();
