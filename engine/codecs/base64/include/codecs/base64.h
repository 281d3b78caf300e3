// Base64 with the MIME alphabet and "=" padding: a streaming line encoder,
// a streaming body decoder that stops where a MIME body ends, and the
// plain-text test that picks a content type from the first bytes of a file.
//
// Mail headers, boundaries, message/partial parts, section lines and the
// 16 KB blocks are the engine's framing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codecs::base64 {

namespace detail {
enum class WideKind;
}

inline constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr char kPad = '=';
inline constexpr unsigned kDefaultCharsPerLine = 76;

// 0..63 for an alphabet character, 64 for the pad, -1 for anything else.
int ValueOf(char c);

// ---------------------------------------------------------------- encoding

enum class LineEnd { CrLf, Cr, Lf };   // text file types MS-DOS, MAC, UNIX
std::string_view LineEndText(LineEnd end);

struct EncodeOptions {
    unsigned chars_per_line { kDefaultCharsPerLine };   // a multiple of 4
    LineEnd line_end { LineEnd::Lf };
};

// The settings keep lines between 20 and 80 characters; the codec takes any
// multiple of 4 up to 4096.
constexpr bool IsValidCharsPerLine(unsigned chars) { return chars >= 4 && chars % 4 == 0 && chars <= 4096; }

// Exact length of the text EncodeText writes for size input bytes.
std::size_t EncodedSize(std::size_t size, const EncodeOptions& options = {});

struct EncodeProgress {
    std::size_t consumed { 0 };   // input bytes taken (all of them unless the output filled up)
    std::size_t written { 0 };    // characters written, whole lines only
    std::size_t lines { 0 };
};

// Streaming encoder (init = Create, encode, final = finish). Input may
// arrive in chunks of any size; the output equals that of one chunk. A full
// line is written only once input beyond it has arrived, so the last line is
// always written by finish().
class Encoder {
public:
    static std::optional<Encoder> Create(const EncodeOptions& options = {});

    // Writes as many whole lines as fit into output and keeps the rest of
    // the input (at most one line) pending. Call again with the remaining
    // input when consumed < input.size().
    EncodeProgress encode(std::span<const std::uint8_t> input, std::span<char> output);
    // Writes the pending line with its padding ("==" after 1 byte, "=" after
    // 2) and its line end; nothing for empty input. With less room than that
    // line (at most finish_capacity()) it writes nothing and keeps its state.
    // The encoder is then ready for the next input.
    std::size_t finish(std::span<char> output);

    std::size_t full_line_size() const { return m_full_line_size; }
    std::size_t finish_capacity() const { return m_full_line_size; }
    std::size_t pending_bytes() const { return m_pending.size(); }

private:
    explicit Encoder(const EncodeOptions& options);
    // readable: the bytes from `bytes` on that may be read (at least count).
    std::size_t write_line(const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out) const;

    EncodeOptions m_options;
    std::size_t m_bytes_per_line { 57 };
    std::size_t m_full_line_size { 77 };
    std::array<char, 2> m_line_end {};
    std::size_t m_line_end_size { 1 };
    detail::WideKind m_wide {};            // the vector steps whole groups take
    std::vector<std::uint8_t> m_pending;   // reserved to one line
};

// One-shot: the text of bytes in lines; nothing when the options are invalid.
std::optional<std::string> EncodeText(std::span<const std::uint8_t> bytes, const EncodeOptions& options = {});

// ---------------------------------------------------------------- decoding

// Whether a MIME body ends, after a line end, at a line beginning with "--",
// a line whose first word begins with "CONTENT" (any case) or whose first
// word is "section"; or whether only the end of input ends the text.
enum class BodyEnds { AtMimeMarkers, AtInputEndOnly };

// Whether more text follows the chunk handed to decode().
enum class Input { MoreFollows, Ends };

enum class DecodeStop {
    NeedInput,          // the chunk is used up; hand in the rest (from consumed on) and more
    OutputFull,         // fewer than 3 bytes of room are left
    Padded,             // a group with the pad ended the data; text behind it is not decoded
    IllegalCharacter,   // a character outside the alphabet; the group holding it is not written
    BodyEnd,            // a line that ends the body; consumed points at its first character
    InputEnded,         // the input ended
};

struct DecodeProgress {
    DecodeStop stop { DecodeStop::NeedInput };
    std::size_t consumed { 0 };         // characters of the chunk used
    std::size_t produced { 0 };         // bytes written
    std::size_t illegal_offset { 0 };   // offset in the chunk of the illegal character
    bool premature { false };           // the data ended inside a group ("QQ" cut off)
};

// Streaming decoder. Blanks, TABs, CR, LF, form feeds and Ctrl-Z between
// characters are skipped. A group with the pad in its third place gives
// 1 byte, in its fourth 2 bytes, in its first or second none. When the
// data ends inside a group, the characters present still give their bytes
// (2 characters 1 byte, 3 characters 2) and premature is set.
// Handing the engine's step size as output room (78 bytes for a step of
// 76) makes decode() stop after every step.
class Decoder {
public:
    explicit Decoder(BodyEnds body_ends = BodyEnds::AtMimeMarkers) : m_body_ends(body_ends) {}

    DecodeProgress decode(std::string_view text, std::span<std::uint8_t> output, Input input = Input::MoreFollows);
    // Back to the start of a body: no partial group, no line start pending.
    void reset() { *this = Decoder(m_body_ends); }
    // The current position follows a line end, so a body-end line is looked for.
    void at_line_start() { m_line_start = m_body_ends == BodyEnds::AtMimeMarkers; }

private:
    BodyEnds m_body_ends;
    std::array<int, 4> m_values {};   // values of the group so far
    unsigned m_count { 0 };
    bool m_line_start { false };
};

// Whole groups of alphabet characters from the start of text, three bytes
// each, into output, as many as both hold; stops before the first group
// holding any other character (the pad, a blank, a line end). Returns the
// number of groups decoded. Output bytes behind theirs may be overwritten.
std::size_t DecodeGroups(std::string_view text, std::span<std::uint8_t> output);

struct DecodeResult {
    std::vector<std::uint8_t> bytes;
    DecodeStop stop { DecodeStop::InputEnded };
    std::size_t illegal_offset { 0 };
    bool premature { false };
};

// One-shot decode of a whole text up to its pad, body end, illegal
// character or end.
DecodeResult DecodeText(std::string_view text, BodyEnds body_ends = BodyEnds::AtInputEndOnly);

// ---------------------------------------------------------------- content type

inline constexpr std::size_t kContentSampleSize = 50;

// The content-type guess from the first 50 bytes: text when every byte of
// the sample is CR, LF or 32..126, else binary.
bool IsPlainTextSample(std::span<const std::uint8_t> first_bytes);

}   // namespace codecs::base64
