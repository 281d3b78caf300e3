// Readers over the decode input: line ends, words, whole lines of words,
// folded header values, and the small text helpers the decoders share.
#pragma once

#include <decode/input_block_store.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vme::decode {

inline constexpr unsigned char kTab = 9;
inline constexpr unsigned char kLineFeed = 10;
inline constexpr unsigned char kFormFeed = 12;
inline constexpr unsigned char kCarriageReturn = 13;
inline constexpr unsigned char kCtrlZ = 26;
inline constexpr unsigned char kEscape = 27;

constexpr bool is_line_break(unsigned char c)
{
    return c == kCarriageReturn || c == kLineFeed || c == kCtrlZ;
}

// The offset of the first CR, LF or Ctrl-Z in `text`, or its size when
// there is none; eight bytes a step, so whole lines are found at once.
std::size_t find_line_break(std::span<const unsigned char> text);

// True when no byte of `text` is a control character (below 32), so that
// none can be a line break; eight bytes a step without a branch.
bool free_of_control_characters(std::span<const unsigned char> text);

// The CRs and LFs of a run of line breaks, counted as skip_line_breaks
// counts them.
struct LineBreakRun {
    int crs { 0 };
    int lfs { 0 };
    // Text whose line ends went through a second CR LF conversion ends its
    // lines with CR CR LF: where LFs mark the lines, CRs do not count.
    int line_ends() const { return lfs > 0 ? lfs : crs; }
};

// Counts the CR, LF and Ctrl-Z at the start of `text` into `run`; returns
// how many bytes the run takes of it.
std::size_t count_line_breaks(std::span<const unsigned char> text, LineBreakRun& run);

// Skips to the first CR, LF or Ctrl-Z at or after the cursor, then over
// every CR, LF and Ctrl-Z. Returns the line ends passed: the LFs, or the CRs
// where no LF came (Mac text), so CR LF and CR CR LF are one line end and 2
// or more mean an empty line.
int skip_line_breaks(InputBlockStore& input);

struct Word {
    std::string text;
    unsigned char stop { 0 }; // the character that ended the word (0 at the end of the input)
};

// Skips blanks, then collects characters up to a CR, LF, Ctrl-Z or blank,
// which stays under the cursor; characters beyond `max` are dropped.
Word read_word(InputBlockStore& input, std::size_t max);

// Like read_word, but blanks belong to the word; ends after taking `stop`
// or before a line break.
std::string read_until_char(InputBlockStore& input, std::size_t max, unsigned char stop);

struct WordLine {
    std::string text;
    std::string attribute_tag; // a trailing "[...]" word when asked for
};

// The words of the rest of the line joined by one blank each; the line end
// stays under the cursor.
WordLine read_word_line(InputBlockStore& input, std::size_t max, bool with_attributes);

// A header value with its folded continuation lines; outside double quotes
// ";" becomes a blank and " = " becomes "=".
std::string read_header_value(InputBlockStore& input, std::size_t max);

// Takes the first blank-delimited word off `text` together with the blank
// behind it; blanks inside double quotes stay in the word unless the quote
// is the word's first character.
std::string take_word(std::string& text, std::size_t max);

struct ParamResult {
    std::string value;
    bool usable { false };
};

// The value of a word "name=value" without its quotes and trailing ";".
ParamResult param_value(std::string_view word, std::size_t max);

inline constexpr int kAttrReadOnly = 1;
inline constexpr int kAttrHidden = 2;
inline constexpr int kAttrSystem = 4;
inline constexpr int kAttrArchive = 32;

struct AttributeTags {
    int attributes { kAttrArchive };
    std::string report; // the report line
};

// DOS attributes from a tag "[shra]"; nullopt for an empty tag.
std::optional<AttributeTags> parse_attribute_tags(std::string_view tag);

} // namespace vme::decode
