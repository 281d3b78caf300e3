// btoa, versions 4.0 and 5.2: four bytes to five base-85 digits ("!" to "u"),
// "z" for four zero bytes, in 5.2 also "y" for four blanks. Version 4.0 keeps
// its running checksums over the bytes; 5.2 over the coded characters, with a
// check character closing every line (the check character itself stays out of
// the sums). The "xbtoa End" line lists the size and the three checksums.
//
// Encoder and decoder are streaming states; the caller frames the lines it
// reads and writes around them (headers, the begin line, the report).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codecs::btoa {

enum class Version { V40, V52 };

inline constexpr int kLineLength = 78;

// E, S and R of the "xbtoa End" line.
struct Checksums {
    std::uint32_t eor { 0 };
    std::uint32_t sum { 0 };
    std::uint32_t rot { 0 };

    void update(std::uint8_t c)
    {
        eor ^= c;
        sum += c + 1u;
        rot = ((rot << 1) | (rot >> 31)) + c;
    }
    void update(std::span<const std::uint8_t> bytes);
    bool operator==(const Checksums&) const = default;
};

// "xbtoa Begin"; 5.2: "xbtoa5 78 name Begin", or with a descriptive name the name in double quotes.
enum class NameForm { Plain, Quoted };
std::string BeginLine(Version version, std::string_view name = {}, NameForm form = NameForm::Plain);
// "xbtoa End N <decimal> <hex> E <hex> S <hex> R <hex>", hex in lower case.
std::string EndLine(std::uint64_t size, const Checksums& sums);

class Encoder {
public:
    explicit Encoder(Version version, std::string_view line_end = "\r\n");

    void encode(std::span<const std::uint8_t> data, std::string& out);
    // The last group (filled with zero bytes), the last line and the "xbtoa End" line.
    void finish(std::string& out);

    const Checksums& checksums() const { return m_sums; }
    std::uint64_t size() const { return m_size; }

private:
    std::size_t code_groups(const std::uint8_t* in, std::size_t groups, char* to);
    void put_chars(const char* chars, std::size_t count, std::string& out);
    void end_line(std::string& out);

    Version m_version;
    std::string m_line_end;
    Checksums m_sums;
    std::uint64_t m_size { 0 };
    std::uint8_t m_group[4] {};
    unsigned m_group_fill { 0 };
    int m_line_fill { 0 };
};

// What a data line was found to be (the caller maps these to its messages).
enum class LineStatus {
    Decoded,             // the line's groups were decoded
    NotData,             // the line does not start with a btoa digit: the end line or garbage
    TooLong,             // more than the line length while the long-line check is on; nothing decoded
    IllegalCharacter,    // a character outside the digits (a "y" in 4.0 among them); nothing decoded
    LineChecksumMismatch // 5.2: decoded, but the check character is wrong; line checks are now off
};

class Decoder {
public:
    explicit Decoder(Version version, int line_length = kLineLength);

    // The most bytes a line of `size` characters gives: each character ends
    // at most one group of four bytes.
    static constexpr std::size_t MaxBytes(std::size_t size) { return 4 * size; }

    struct Decoded {
        LineStatus status;
        std::size_t bytes; // written at `to`; 0 unless Decoded or LineChecksumMismatch
    };
    // One input line without its line end, decoded to `to`, which has room
    // for MaxBytes(line.size()).
    Decoded decode_line(std::string_view line, std::uint8_t* to);
    // The same with the decoded bytes appended to out.
    LineStatus decode_line(std::string_view line, std::vector<std::uint8_t>& out);
    // The usual data line, digits only and at most the line length long,
    // as decode_line decodes it; any other line is left alone (NotData, no
    // bytes). The result comes back in registers.
    Decoded decode_digit_line(std::string_view line, std::uint8_t* to);
    // After TooLong the caller may go on: later long lines are cut into pieces of
    // the line length, and 5.2 check characters are no longer tested.
    void disable_long_line_check();

    Version version() const { return m_version; }
    int line_length() const { return m_line_length; }
    const Checksums& checksums() const { return m_sums; }
    std::uint64_t decoded_size() const { return m_decoded; }
    std::uint32_t line_number() const { return m_line_number; }

private:
    Decoded decode_piece(std::string_view piece, std::uint8_t* to);
    Decoded decode_digit_piece(const unsigned char* chars, std::size_t size, std::uint8_t* to);
    Decoded check_line(unsigned char check, std::size_t bytes);
    std::size_t decode_chars(const unsigned char* chars, std::size_t count, std::uint8_t* to);
    std::size_t decode_digits(const unsigned char* chars, std::size_t count, std::uint8_t* to);

    Version m_version;
    int m_line_length;
    bool m_long_line_check { true };
    bool m_line_checksum { true };
    Checksums m_sums;
    std::uint32_t m_digits[5] {};
    unsigned m_digit_count { 0 };
    std::uint64_t m_decoded { 0 };
    std::uint32_t m_line_number { 0 };
};

// A begin line as the decoder finds it.
struct BeginInfo {
    Version version { Version::V40 };
    int line_length { kLineLength };
    std::string name; // 5.2 only, lower case
};
std::optional<BeginInfo> ParseBeginLine(std::string_view line);

enum class SizeCheck {
    Ok,          // the decimal and the hex size agree
    HexMismatch, // they differ: the output keeps its decoded length
};

struct EndCheck {
    SizeCheck size { SizeCheck::Ok };
    // Length to cut the output to (the listed size when it is shorter than the output).
    std::uint64_t keep_size { 0 };
    bool checksums_ok { false };
    std::string listed_e, listed_s, listed_r;       // words 7, 9 and 11, lower case
    std::string computed_e, computed_s, computed_r; // the decoder's sums in hex
};

bool IsEndLine(std::string_view line);
EndCheck CheckEndLine(std::string_view line, const Decoder& decoder);

// One-shot forms on top of the states: whole text (begin line, data, end line) and back.
std::string EncodeFile(Version version, std::span<const std::uint8_t> data, std::string_view name = {},
                       std::string_view line_end = "\r\n");

struct DecodedFile {
    bool begin_found { false };
    LineStatus last_status { LineStatus::NotData };
    bool line_check_failed { false }; // 5.2: a check character did not match
    bool end_found { false };
    EndCheck end;
    std::vector<std::uint8_t> data; // cut to the listed size when the sizes agree
};
DecodedFile DecodeFile(std::string_view text);

} // namespace codecs::btoa
