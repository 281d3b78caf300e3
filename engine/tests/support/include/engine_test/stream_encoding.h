// Drives the codecs' stream encoders (Create, encode, finish) the way the
// engine's framing does, for tests and benchmarks of any of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace engine_test {

// Encodes `bytes` in blocks of `block` bytes into `out`, which each encode
// call overwrites; for throughput, the text is not kept.
template <class Encoder>
void encode_in_blocks(Encoder& encoder, std::span<const std::uint8_t> bytes, std::span<char> out, std::size_t block = 16384)
{
    for (std::size_t at = 0; at < bytes.size(); at += block) {
        std::span<const std::uint8_t> piece = bytes.subspan(at, std::min(block, bytes.size() - at));
        while (!piece.empty()) {
            auto progress = encoder.encode(piece, { out.data(), out.size() });
            piece = piece.subspan(progress.consumed);
        }
    }
}

// The same for an encoder that appends its text to a string (encode(bytes,
// text), finish(text)): `out` is emptied before each block and holds the
// finish's text at the end.
template <class Encoder>
void encode_in_blocks(Encoder& encoder, std::span<const std::uint8_t> bytes, std::string& out, std::size_t block = 16384)
{
    for (std::size_t at = 0; at < bytes.size(); at += block) {
        out.clear();
        encoder.encode(bytes.subspan(at, std::min(block, bytes.size() - at)), out);
    }
    out.clear();
    encoder.finish(out);
}

// The whole text of `bytes` fed in random chunks of 1 to `max_chunk`
// bytes, each encode call given room for 1 to `max_lines` full lines and a
// random part of one more, and the finish.
template <class Encoder>
std::string encode_in_random_pieces(Encoder& encoder, std::span<const std::uint8_t> bytes, std::mt19937& random,
    unsigned max_chunk, unsigned max_lines)
{
    std::string text;
    std::vector<char> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - at, random() % max_chunk + 1);
        std::span<const std::uint8_t> piece = bytes.subspan(at, chunk);
        while (!piece.empty()) {
            out.resize(encoder.full_line_size() * (random() % max_lines + 1) + random() % encoder.full_line_size());
            auto progress = encoder.encode(piece, { out.data(), out.size() });
            text.append(out.data(), progress.written);
            piece = piece.subspan(progress.consumed);
        }
        at += chunk;
    }
    out.resize(encoder.finish_capacity());
    text.append(out.data(), encoder.finish({ out.data(), out.size() }));
    return text;
}

} // namespace engine_test
