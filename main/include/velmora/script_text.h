// The text of command scripts (pure): lines read with CR LF or LF, the
// marker lines that open and close script blocks, the split of a command
// line into keyword and argument, the keyword and repair-key tables, and
// the repair blocks that follow a REPAIR command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::size_t kScriptLineMax = 255;

// Lines of a script's bytes. A line ends at LF (a CR before it is dropped)
// or at the end of the text. A line longer than 255 characters, or one
// holding a NUL byte, is kept whole but marked unusable: cut, it would
// name another file.
class ScriptLines {
public:
    struct Line {
        std::string text;
        bool usable { true };
    };

    explicit ScriptLines(std::string_view text)
        : m_text(text)
    {
    }
    std::optional<Line> next();
    bool at_end() const { return m_at >= m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_at { 0 };
};

// Whether the line's first 13 characters, upper-cased, are "VELMORASCRIPT".
bool is_marker_line(std::string_view line);

enum class ScriptKeyword {
    None = 0, // unknown: ignored
    Close = 1,
    Config = 2,
    Decode = 3,
    Encode = 4,
    Epd = 5,
    Group = 6,
    Minimize = 7,
    Repair = 8,
    Restore = 9,
    Unhook = 10,
    Unzip = 11,
    Zip = 12,
};

enum class RepairKey { None = 0, Code = 1, Csum = 2, File = 3, Size = 4, Sumf = 5 };

// A command line split: the line trimmed of blanks, the keyword its first
// 8 characters cut at the first blank (the rest of a longer first word
// belongs to the argument), the argument the rest, trimmed.
struct ScriptCommand {
    std::string keyword;
    std::string argument;
};
ScriptCommand split_script_command(std::string_view line);
ScriptKeyword script_keyword(std::string_view keyword);
RepairKey repair_key(std::string_view key);

// A decimal value of a repair key; -1 when the text is not a number that fits.
std::int32_t repair_number(std::string_view text);

// Whether an option argument switches on (upper-cased "ON").
bool argument_is_on(std::string_view argument);

// A repair block: the keys read after REPAIR CREATE (FILE, SIZE, CSUM,
// CODE) or REPAIR FIX (and SUMF). Missing keys hold -1 or "".
struct RepairBlock {
    std::string file;
    std::int32_t code { -1 };
    std::int32_t csum { -1 };
    std::int32_t size { -1 };
    std::int32_t sumf { -1 };
    bool file_usable { true };

    // Takes one key line; keys not in the table are ignored.
    void take(const ScriptCommand& line, bool usable);
    bool complete(bool fix) const;
};

} // namespace velmora
