// BinHex 4.0: the header record, the data fork with its CRC, an empty
// resource fork, run-length coding with the marker 0x90 and the 6-bit
// alphabet in 64-character lines between two colons.
//
// The encoder and the decoder are streaming states: input may arrive in
// blocks of any size and the result is the same as for one block. The
// banner line, mail headers and part files are the caller's framing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codecs::binhex {

inline constexpr std::string_view kBanner = "(This file must be converted with BinHex 4.0)";
inline constexpr std::string_view kAlphabet =
    "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
inline constexpr std::size_t kLineLength = 64;
inline constexpr std::size_t kMaxNameLength = 63;
inline constexpr std::uint8_t kRunMarker = 0x90;

namespace detail {

// Byte-wise table of the register shifted by eight bits. Working on the
// register without the two trailing zero bytes gives, at once, the value
// that feeding those bytes bit by bit would leave.
constexpr std::array<std::uint16_t, 256> MakeCrcTable()
{
    std::array<std::uint16_t, 256> table {};
    for (unsigned i = 0; i < 256; ++i) {
        auto value = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            value = static_cast<std::uint16_t>((value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1);
        table[i] = value;
    }
    return table;
}

inline constexpr auto kCrcTable = MakeCrcTable();

} // namespace detail

// CRC-16 of BinHex 4.0: polynomial 0x1021, most significant bit first,
// started at 0 and finished by feeding two zero bytes. finish() gives that
// finished value without changing the register ("123456789" -> 0x31C3).
class Crc {
public:
    void update(std::uint8_t byte)
    {
        m_value = static_cast<std::uint16_t>((m_value << 8) ^ detail::kCrcTable[((m_value >> 8) ^ byte) & 0xFF]);
    }
    void update(std::span<const std::uint8_t> bytes);
    std::uint16_t finish() const { return m_value; }
    void reset() { m_value = 0; }

private:
    std::uint16_t m_value { 0 };
};

std::uint16_t ComputeCrc(std::span<const std::uint8_t> bytes);

// Macintosh file type and creator, four characters each.
struct FinderInfo {
    std::array<char, 4> type { 'T', 'E', 'X', 'T' };
    std::array<char, 4> creator { 'm', 'd', 'o', 's' };
};

// The header record as read from a stream.
struct Header {
    std::string name;
    std::uint8_t version { 0 };
    FinderInfo finder;
    std::uint16_t flags { 0 };
    std::uint32_t data_length { 0 };
    std::uint32_t resource_length { 0 };
    std::uint16_t listed_crc { 0 };
    std::uint16_t computed_crc { 0 };
};

enum class EncodeStatus {
    Ok,
    LengthMismatch, // the data fed differs from the length in the header record
};

class Encoder {
public:
    // line_end is written after each 64-character line and after the closing colon.
    explicit Encoder(std::string_view line_end = "\r\n");

    // Starts the coded text: ":" and the header record (name cut to 63 characters,
    // version 0, flags 0, resource fork length 0).
    void begin(std::string_view name, const FinderInfo& finder, std::uint32_t data_length, std::string& out);
    void encode(std::span<const std::uint8_t> data, std::string& out);
    // Data CRC, empty resource fork CRC, the last characters, ":" and a line end.
    EncodeStatus finish(std::string& out);

    std::uint64_t data_fed() const { return m_data_fed; }

private:
    void run_bytes(const std::uint8_t* in, std::size_t count);
    void run_flush();
    void code_stage(std::string& out, bool final);
    void put_chars(const char* chars, std::size_t count, std::string& out);

    std::string m_line_end;
    Crc m_crc;
    // Run-length state: the byte of the current run and its length so far
    // (0 none, 1 passed on, 2 second held back, 3..255 counted after the marker).
    std::uint8_t m_run_byte { 0 };
    unsigned m_run_length { 0 };
    // Run-length output waiting for the 6-bit stage.
    std::array<std::uint8_t, 4096 + 8> m_stage {};
    std::size_t m_stage_fill { 0 };
    std::size_t m_line_fill { 0 };
    std::uint32_t m_data_length { 0 };
    std::uint64_t m_data_fed { 0 };
};

// Whole text of one file: the banner line, then the coded lines.
std::string EncodeFile(std::string_view name, const FinderInfo& finder, std::span<const std::uint8_t> data,
                       std::string_view line_end = "\r\n");

enum class DecodeStatus {
    NeedInput,         // every character was used; feed the next block
    HeaderReady,       // header() holds a record whose CRC matches; go on feeding
    HeaderCrcMismatch, // the header record is damaged; nothing of this file is data
    DataEnd,           // the data fork and its listed CRC are complete
    IllegalCharacter,  // text[consumed] is not a BinHex character (the closing ":" among them)
    OutputFull,        // the output budget was reached; flush and feed text from consumed on
};

struct DecodeResult {
    DecodeStatus status { DecodeStatus::NeedInput };
    std::size_t consumed { 0 }; // characters of this block used
    // With IllegalCharacter: data bytes produced since the start of the damaged
    // text line; the caller drops them from its output (the line is not written).
    std::uint64_t rollback { 0 };
};

enum class CrcCheck { Ok, Mismatch };

class Decoder {
public:
    // text begins after the opening colon. Data fork bytes are appended to out;
    // they may follow the header within one call. The call stops once it has
    // appended output_budget bytes or more (one group gives at most 508: the
    // count of a marker that ended the previous group, then a marker and its
    // count, each run 254 copies), so a caller can flush a fixed buffer.
    DecodeResult decode(std::string_view text, std::vector<std::uint8_t>& out,
                        std::size_t output_budget = SIZE_MAX);

    const Header& header() const { return m_header; }
    bool header_done() const { return m_phase != Phase::Header; }
    CrcCheck check_data_crc() const;
    std::uint16_t listed_data_crc() const { return m_listed_crc; }
    std::uint16_t computed_data_crc() const { return m_crc.finish(); }
    std::uint64_t data_written() const { return m_data_written; }
    // Text line of the last character read, 1 being the line of the opening colon.
    std::uint32_t line() const { return m_line; }

private:
    enum class Phase { Header, Data, ListedCrc, Done, Damaged };

    struct Output;
    bool produce(std::uint8_t byte, Output& out);
    bool stream_byte(std::uint8_t byte, Output& out);
    void repeat_last(unsigned count, Output& out);
    std::size_t plain_groups(const unsigned char* chars, std::size_t size, Output& out, std::size_t output_budget);
    bool finish_header();

    Phase m_phase { Phase::Header };
    Header m_header;
    std::vector<std::uint8_t> m_header_bytes;
    Crc m_crc;
    std::uint8_t m_last { 0 };
    bool m_marker_pending { false }; // a 0x90 ended the previous group
    std::array<std::uint8_t, 4> m_group {};
    unsigned m_group_fill { 0 };
    std::uint64_t m_data_written { 0 };
    unsigned m_crc_bytes { 0 };
    std::uint16_t m_listed_crc { 0 };
    std::uint32_t m_line { 1 };
    bool m_after_cr { false };
    std::uint64_t m_line_output { 0 };
};

struct DecodedFile {
    DecodeStatus status { DecodeStatus::NeedInput };
    Header header;
    std::vector<std::uint8_t> data;
    CrcCheck data_crc { CrcCheck::Mismatch };
};

// Decodes one coded stream (the text after the opening colon) in blocks of block_size.
DecodedFile DecodeStream(std::string_view text, std::size_t block_size = 16384);

} // namespace codecs::binhex
