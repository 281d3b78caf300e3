// The line scheme shared by UUencode, XXencode and a user-defined table:
// each line is a length character (the number of bytes it holds, as a
// table character) followed by 4 characters for every 3 bytes, with an
// optional line checksum character and EMBL line letter behind the data.
//
// Everything here is pure: code tables and their reverse tables, a
// streaming line encoder, a one-line decoder with the measurements the
// engine's decoder judges lines by, and the BSD "sum -r" checksum. The
// begin/end lines, headers, parts and 16 KB blocks are the engine's framing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace codecs::uu {

namespace detail {
enum class WideKind;
}

inline constexpr std::size_t kCodeCount = 64;
inline constexpr int kPadValue = 64;
inline constexpr int kNotInTable = -1;

// ---------------------------------------------------------------- tables

enum class TableError {
    None,
    WrongLength,       // not exactly 64 code characters
    NotPrintable,      // a code character outside 32..126
    Duplicate,         // a code character that appears twice
    PadNotPrintable,   // the pad character outside 32..126
};

struct TableCheck {
    TableError error { TableError::None };
    std::size_t position { 0 };   // index of the offending character
    bool ok() const { return error == TableError::None; }
};

// A user table must hold 64 distinct printable characters (the blank
// included) and a printable pad character, which may repeat one of them.
TableCheck CheckUserTable(std::string_view characters, char pad);

// 64 code characters (value 0..63) and the pad character, with the
// reverse table for decoding. The pad decodes as kPadValue unless it is a
// code character itself.
class CodeTable {
public:
    static CodeTable Uu();   // " " .. "_", pad "`"
    static CodeTable Xx();   // "+-0-9A-Za-z", pad "+"
    static std::optional<CodeTable> User(std::string_view characters, char pad);
    // The user table as its setting stores it: at most 65 characters are
    // kept and a text of another length than 65 gets its first character
    // appended as pad. Empty when the result is not a valid table.
    static std::optional<CodeTable> FromSetting(std::string_view text);

    char character(unsigned value) const { return m_characters[value & 63]; }
    char pad() const { return m_pad; }
    std::string_view characters() const { return { m_characters.data(), kCodeCount }; }
    // 0..63 for a code character, kPadValue for the pad, kNotInTable else.
    int value_of(char c) const { return m_values[static_cast<unsigned char>(c)]; }
    bool contains(char c) const { return value_of(c) >= 0 && value_of(c) < kPadValue; }
    // The value a data character stands for: the pad gives 0; kBadData for
    // a character outside the table.
    std::uint8_t data_value(char c) const { return m_data_values[static_cast<unsigned char>(c)]; }
    // All 256 data values, indexed by the character's byte.
    const std::uint8_t* data_values() const { return m_data_values.data(); }
    static constexpr std::uint8_t kBadData = 0x80;
    // data_value shifted to place k (0..3) of a 24-bit group; a character
    // outside the table sets kBadGroup.
    std::uint32_t group_part(unsigned place, char c) const { return m_group_parts[place][static_cast<unsigned char>(c)]; }
    static constexpr std::uint32_t kBadGroup = 0x80000000u;

private:
    CodeTable(std::string_view characters, char pad);

    std::array<char, kCodeCount> m_characters {};
    char m_pad { '`' };
    std::array<std::int8_t, 256> m_values {};
    std::array<std::uint8_t, 256> m_data_values {};
    std::array<std::array<std::uint32_t, 256>, 4> m_group_parts {};
};

// The two lines of a "table" block: characters 1..32 and 33..64, the
// first written as "`" when it is a blank and blanks are written as "`".
std::array<std::string, 2> TableLines(const CodeTable& table, bool blank_as_backquote);

// A "table" block read back from the first words of its two lines. A first
// word of 31 characters lost its leading blank and gets a "`" in front; the
// second word is taken while the first holds 1..63 characters and the total
// stays below 65. A leading "`" stands for a blank with "`" as pad, else the
// first character is the pad. table is empty unless exactly 64 distinct
// printable characters were read; count is how many were read.
struct TableRead {
    std::optional<CodeTable> table;
    std::size_t count { 0 };
    bool used_second_line { false };
};
TableRead ReadTableWords(std::string_view first_word, std::string_view second_word);

// ---------------------------------------------------------------- lines

// Characters per line C (a multiple of 4) and the bytes it holds, C / 4 * 3.
// The settings keep C between 20 and 80; the codec accepts every multiple
// of 4 whose byte count a length character can state (4..84).
inline constexpr unsigned kDefaultCharsPerLine = 60;
constexpr bool IsValidCharsPerLine(unsigned chars) { return chars >= 4 && chars <= 84 && chars % 4 == 0; }
constexpr unsigned BytesPerLine(unsigned chars) { return chars / 4 * 3; }

enum class LineEnd { CrLf, Cr, Lf };   // text file types MS-DOS, MAC, UNIX
std::string_view LineEndText(LineEnd end);

// The character a line checksum is written as: 32 + sum mod 64.
constexpr char LineChecksumCharacter(std::uint32_t sum) { return static_cast<char>(32 + sum % 64); }
// EMBL line letters count down from "z"; "a" is followed by "z" again.
constexpr char PreviousEmblLetter(char letter) { return letter <= 'a' || letter > 'z' ? 'z' : static_cast<char>(letter - 1); }

// The line geometry the first data line states when the length is not set:
// its byte count rounded up to whole groups, 4 characters a group.
constexpr unsigned CharsPerLineForBytes(int length) { return length < 1 ? 0 : static_cast<unsigned>((length + 2) / 3 * 4); }

// ---------------------------------------------------------------- encoding

// Blanks written as the table's pad character (UUencode's "`") or raw.
enum class BlankOutput { Raw, AsPad };
enum class LineChecksum { Off, On };
enum class EmblLetters { Off, On };

struct EncodeOptions {
    CodeTable table { CodeTable::Uu() };
    unsigned chars_per_line { kDefaultCharsPerLine };
    BlankOutput blanks { BlankOutput::AsPad };
    LineChecksum checksum { LineChecksum::Off };
    EmblLetters embl { EmblLetters::Off };
    LineEnd line_end { LineEnd::Lf };
};

enum class OptionsError { None, BadLineLength, PadIsCodeCharacter };
OptionsError CheckEncodeOptions(const EncodeOptions& options);

struct EncodeProgress {
    std::size_t consumed { 0 };   // input bytes taken (all of them unless the output filled up)
    std::size_t written { 0 };    // characters written, whole lines only
    std::size_t lines { 0 };
};

// Streaming line encoder. Input may arrive in chunks of any size; the
// output is the same as for one chunk. A full line is written only once
// input beyond it has arrived, so the last line of a file is always
// written by finish(), after the engine's last part-boundary test.
class Encoder {
public:
    static std::optional<Encoder> Create(const EncodeOptions& options);

    // Writes as many whole lines as fit into output; keeps the rest of the
    // input (at most one line) pending. Call again with the remaining input
    // when consumed < input.size().
    EncodeProgress encode(std::span<const std::uint8_t> input, std::span<char> output);
    // Writes the pending line (its last group filled up with zero bits) and
    // the empty line that closes the data. With less room than that (at most
    // finish_capacity()) it writes nothing and keeps its state. The encoder
    // is then ready for the next file (EMBL letters run on).
    std::size_t finish(std::span<char> output);

    std::size_t full_line_size() const { return m_full_line_size; }   // width of a full line with its line end
    std::size_t finish_capacity() const { return 2 * m_full_line_size; }
    std::size_t pending_bytes() const { return m_pending_size; }
    char embl_letter() const { return m_embl_letter; }   // letter of the next line
    const EncodeOptions& options() const { return m_options; }

private:
    explicit Encoder(const EncodeOptions& options);
    template <bool WithChecksum>
    // readable: the bytes from `bytes` on that may be read (at least count).
    char* write_groups(const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out, unsigned& sum) const;
    std::size_t write_line(const std::uint8_t* bytes, std::size_t count, std::size_t readable, char* out);
    std::size_t line_size(std::size_t bytes) const;

    EncodeOptions m_options;
    unsigned m_bytes_per_line { 45 };
    std::size_t m_full_line_size { 0 };
    std::array<std::uint16_t, 4096> m_pair_codes {};   // 12 bits -> two output characters, first in the low byte
    std::array<std::uint8_t, 4096> m_pair_sums {};     // 12 bits -> sum of their two codes, mod 64
    std::array<char, 64> m_written_chars {};           // value (or a line's byte count) -> code character as written
    std::array<char, 64> m_checksum_chars {};          // sum mod 64 -> checksum character as written
    detail::WideKind m_wide {};                        // the vector steps whole groups take
    bool m_wide_lines { false };                       // whole lines take one vector step each
    std::array<char, 2> m_line_end {};
    std::size_t m_line_end_size { 1 };
    std::array<std::uint8_t, 63> m_pending {};
    std::size_t m_pending_size { 0 };
    char m_embl_letter { 'z' };
};

// One-shot: the data lines of bytes, the closing empty line included.
std::optional<std::string> EncodeLines(std::span<const std::uint8_t> bytes, const EncodeOptions& options = {});

// ---------------------------------------------------------------- decoding

// How a line's first character classifies it against the bytes per line B.
enum class LineKind {
    Full,         // length value B
    Short,        // 1..63 but not B
    Zero,         // length value 0, the pad, or an empty line
    NotInTable,   // the first character is not a table character
};

struct LineStart {
    LineKind kind { LineKind::Zero };
    int length { 0 };   // byte count the line states (0 for Zero and NotInTable)
};

LineStart ClassifyLine(const CodeTable& table, std::string_view line, unsigned bytes_per_line);

// Whether the text continues behind the line or ends with it.
enum class Continuation { LineEndFollows, InputEnds };

// "~" outside the table takes its value from this counter ([Decode]
// CharReplace, 64 or more giving 0), which then runs on by one and goes
// back to 0 above 65. The caller stores it back.
struct TildeCounter {
    int value { 0 };
};

enum class DataStatus {
    Complete,       // every byte of the line decoded
    BadCharacter,   // a character outside the table inside the data
    InputEnded,     // the input ended inside the data
    NoRoom,         // output holds less than DecodeCapacity(length); nothing decoded
};

struct LineDecode {
    DataStatus status { DataStatus::Complete };
    std::size_t bytes { 0 };          // bytes of the line (0 unless Complete)
    std::size_t data_chars { 0 };     // data characters taken; missing ones at the line end count 0
    std::size_t data_end { 0 };       // offset in the line behind the data
    std::size_t bad_position { 0 };   // offset of the bad character
    std::size_t line_count { 0 };     // characters behind the length character, the line end counting 1
    std::uint32_t line_sum { 0 };     // sum of the codes of the data characters taken
    std::optional<char> behind_data;  // the character behind the data (a checksum or EMBL letter)
    unsigned tildes { 0 };            // "~" characters replaced through the counter
};

// Decodes whole groups of code characters (the pad counting 0) from text
// into out, which must hold 3 * groups bytes; stops at the first group
// holding anything else ("~", a line break, a bad character). Returns the
// number of groups decoded.
std::size_t DecodeGroups(const CodeTable& table, const char* text, std::size_t groups, std::uint8_t* out);

// Bytes the decoder may write for a line stating length bytes: whole groups.
constexpr std::size_t DecodeCapacity(int length) { return length <= 0 ? 0 : static_cast<std::size_t>((length + 2) / 3 * 3); }

// Decodes the data of one line (line: from its length character up to, not
// including, its line end; a CR, LF or Ctrl-Z inside also ends it). The
// length value comes from ClassifyLine; output must hold DecodeCapacity
// (else NoRoom).
// Characters missing at the line end (blanks lost in transit) count as 0.
LineDecode DecodeLine(const CodeTable& table, std::string_view line, int length, Continuation continuation,
    std::span<std::uint8_t> output, TildeCounter& tilde);

enum class LengthVerdict { Correct, TooLong, TooShort };

// The length test applied to a decoded line: C data characters and the line
// end are correct; more is too long; fewer on a full line is too short; a
// last line of exactly C characters without a line end passes.
LengthVerdict JudgeLineLength(const LineDecode& decoded, unsigned chars_per_line, bool full_line);

// The check of the character behind the data while checksums are analysed:
// it must be the checksum character, or the sum must be 0 mod 64, or it must
// be the current EMBL letter (0 when none is expected).
bool LineChecksumMatches(const LineDecode& decoded, char embl_letter);

// Fewer than threshold characters on a full line although threshold < length.
constexpr bool IsSuspiciouslyShort(const LineDecode& decoded, int length, bool full_line, int threshold)
{
    return full_line && threshold < length && decoded.data_chars < static_cast<std::size_t>(threshold < 0 ? 0 : threshold);
}

// ---------------------------------------------------------------- sum -r

// One step of the 16-bit rotating BSD checksum.
constexpr std::uint16_t BsdSumStep(std::uint16_t sum, std::uint8_t byte)
{
    return static_cast<std::uint16_t>(((sum >> 1) + ((sum & 1u) << 15) + byte) & 0xFFFFu);
}

// Streaming BSD checksum as "sum -r" prints it: the checksum and the size in
// 1 KB blocks, rounded up.
class BsdSum {
public:
    void update(std::span<const std::uint8_t> bytes);
    std::uint16_t value() const { return m_sum; }
    std::uint64_t size() const { return m_size; }
    std::uint64_t blocks() const { return (m_size + 1023) / 1024; }
    void reset() { *this = BsdSum {}; }

private:
    std::uint16_t m_sum { 0 };
    std::uint64_t m_size { 0 };
};

std::uint16_t ComputeBsdSum(std::span<const std::uint8_t> bytes);

// The trailer line "sum -r/size <sum>/<size>".
std::string SumLine(std::uint16_t sum, std::uint64_t size);
// The listed sum of a trailer line: its third word up to the first "/",
// when its first word is "sum"; compared as text with the computed sum.
std::optional<std::string> ListedSum(std::string_view line);

}   // namespace codecs::uu
