// BOO: a name line, then lines of at most 76 characters in which every 3 bytes
// become 4 characters from "0" to "o" and "~" plus one character stands for a
// run of 2 to 78 zero bytes. There is no end line, length or checksum: a last
// group is completed with the pad character "0", so a decoded file may end in
// up to two more zero bytes than the one encoded.
//
// Encoder and decoder are streaming states; the caller frames the output file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codecs::boo {

inline constexpr std::size_t kLineLength = 76;
inline constexpr unsigned kMaxZeroRun = 78;
inline constexpr char kRunMark = '~';

// The first line: the file name in upper case (without its line end).
std::string NameLine(std::string_view file_name);
// The name a decoder takes from a name line: its first word in lower case, or "" for none.
std::string NameFromLine(std::string_view line);

class Encoder {
public:
    explicit Encoder(std::string_view line_end = "\r\n");

    void encode(std::span<const std::uint8_t> data, std::string& out);
    // The last group with its pad characters and the line end of the last line.
    void finish(std::string& out);

private:
    // Each writes at `to` and returns the end of what it wrote.
    char* put_run(char* to);
    char* put_group(const std::uint8_t* group, char* to);
    char* make_room(char* to);
    char* put_line_end(char* to);
    std::size_t plain_groups(const std::uint8_t* in, std::size_t count, char*& to);

    std::string m_line_end;
    std::uint8_t m_group[3] {};
    unsigned m_group_fill { 0 };
    // 0 none; 1 a zero byte on an empty group waits for the next byte; 2..78 a run.
    unsigned m_zero_run { 0 };
    std::size_t m_line_fill { 0 };
};

enum class LineStatus {
    Decoded,
    IllegalCharacter, // a character outside the table, or "~" without a count of at least 1
    PrematureEnd,     // the line ended inside a group of four
    NoRoom,           // the bytes would not fit where they were to go: nothing was decoded
};

class Decoder {
public:
    struct Decoded {
        LineStatus status;
        std::size_t bytes; // written at `to`; 0 unless Decoded
    };
    // One data line without its line end, decoded into `to`. On an error
    // nothing counts as written, so only whole good lines are kept.
    Decoded decode_line(std::string_view line, std::span<std::uint8_t> to);
    // The same with the bytes appended to out (never NoRoom).
    LineStatus decode_line(std::string_view line, std::vector<std::uint8_t>& out);
    // The usual data line, whole groups of code characters only, as
    // decode_line decodes it into `to` (room for 3 bytes a group): the
    // bytes written. Any other line is left alone (0), though `to` may have
    // been written.
    std::size_t decode_plain_line(std::string_view line, std::uint8_t* to);
    std::uint32_t line_number() const { return m_line_number; }

private:
    std::uint32_t m_line_number { 0 };
};

// One-shot forms: name line and data lines, and back (the name line first).
std::string EncodeFile(std::string_view file_name, std::span<const std::uint8_t> data,
                       std::string_view line_end = "\r\n");

struct DecodedFile {
    std::string name;
    LineStatus status { LineStatus::Decoded };
    std::uint32_t bad_line { 0 };
    std::vector<std::uint8_t> data;
};
DecodedFile DecodeFile(std::string_view text);

} // namespace codecs::boo
