/*
 * Reads command scripts: ScriptLines cuts the text into lines, split_script_command parts a line
 * into keyword and argument, and table lookups turn keywords into enum values. Lines of a repair
 * block go through RepairBlock::take until complete finds the needed values present. Unknown words
 * give None and bad numbers give -1, so callers test values and no exception is used to report
 * them.
 */
#include <velmora/script_text.h>

#include <text/ascii.h>

#include <charconv>
#include <limits>

namespace velmora {

std::optional<ScriptLines::Line> ScriptLines::next()
{
    // Has to come first: after a last line without a newline, m_at is one past the size, and
    // substr would throw.
    if (at_end())
        return std::nullopt;
    auto end = m_text.find('\n', m_at);
    if (end == std::string_view::npos)
        end = m_text.size();
    std::string_view line = m_text.substr(m_at, end - m_at);
    m_at = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    Line read { std::string(line), true };
    // An overlong line or one holding a null character is still returned, only marked, so the
    // caller can decide what to do with it. The carriage return is already gone and does not count
    // towards the length.
    read.usable = line.size() <= kScriptLineMax && line.find('\0') == std::string_view::npos;
    return read;
}

bool is_marker_line(std::string_view line)
{
    constexpr std::string_view kMarker = "VELMORASCRIPT";
    // Only the start is compared, so text may follow the marker. Leading blanks are not skipped
    // and make the test fail.
    return line.size() >= kMarker.size() && text::same_text(line.substr(0, kMarker.size()), kMarker);
}

ScriptCommand split_script_command(std::string_view line)
{
    constexpr std::size_t kKeywordLength = 8;
    line = text::trim(line);
    std::size_t cut = line.find(' ');
    if (cut == std::string_view::npos)
        cut = line.size();
    // The keyword ends at the first blank or after 8 characters, the length of MINIMIZE, the
    // longest one in the table. "MINIMIZED" therefore splits into "MINIMIZE" and "D", and an empty
    // line into two empty strings.
    cut = std::min(cut, kKeywordLength);
    return { std::string(line.substr(0, cut)), std::string(text::trim(line.substr(cut))) };
}

ScriptKeyword script_keyword(std::string_view keyword)
{
    constexpr std::pair<std::string_view, ScriptKeyword> kTable[] = {
        { "CLOSE", ScriptKeyword::Close },
        { "CONFIG", ScriptKeyword::Config },
        { "DECODE", ScriptKeyword::Decode },
        { "ENCODE", ScriptKeyword::Encode },
        { "EPD", ScriptKeyword::Epd },
        { "GROUP", ScriptKeyword::Group },
        { "MINIMIZE", ScriptKeyword::Minimize },
        { "REPAIR", ScriptKeyword::Repair },
        { "RESTORE", ScriptKeyword::Restore },
        { "UNHOOK", ScriptKeyword::Unhook },
        { "UNZIP", ScriptKeyword::Unzip },
        { "ZIP", ScriptKeyword::Zip },
    };
    for (const auto& [name, value] : kTable)
        if (text::same_text(keyword, name))
            return value;
    return ScriptKeyword::None;
}

RepairKey repair_key(std::string_view key)
{
    constexpr std::pair<std::string_view, RepairKey> kTable[] = {
        { "CODE", RepairKey::Code },
        { "CSUM", RepairKey::Csum },
        { "FILE", RepairKey::File },
        { "SIZE", RepairKey::Size },
        { "SUMF", RepairKey::Sumf },
    };
    for (const auto& [name, value] : kTable)
        if (text::same_text(key, name))
            return value;
    return RepairKey::None;
}

std::int32_t repair_number(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number, so "12x" gives -1. Parsing in 64 bits lets the range test
    // catch values such as 2147483648, which would not fit the result. A written "-1" cannot be
    // told from a failure.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<std::int32_t>(value);
}

bool argument_is_on(std::string_view argument)
{
    return text::same_text(argument, "ON");
}

void RepairBlock::take(const ScriptCommand& line, bool usable)
{
    // A repeated key replaces the earlier value, even when the new one is bad and sets the number
    // back to -1. The usable mark is kept for the file name only.
    switch (repair_key(line.keyword)) {
    case RepairKey::Code: code = repair_number(line.argument); break;
    case RepairKey::Csum: csum = repair_number(line.argument); break;
    case RepairKey::Size: size = repair_number(line.argument); break;
    case RepairKey::Sumf: sumf = repair_number(line.argument); break;
    case RepairKey::File:
        file = line.argument;
        file_usable = usable;
        break;
    case RepairKey::None: break;
    }
}

bool RepairBlock::complete(bool fix) const
{
    // -1 stands for a missing number. sumf is required only when fix is set.
    return !file.empty() && code != -1 && csum != -1 && size != -1 && (!fix || sumf != -1);
}

} // namespace velmora
