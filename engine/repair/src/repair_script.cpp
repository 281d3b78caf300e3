/*
 * Builds the text of the CREATE and FIX blocks, derives the file names that go with them and sums
 * a file's first bytes. The text and name functions work on strings alone. SumOfBlocks gets its
 * bytes through a callback, so opening the file and pumping messages stay with the caller.
 */
#include <repair/repair_script.h>

#include <codecs/uu.h>
#include <text/ascii.h>

#include <algorithm>
#include <span>
#include <vector>

namespace vme::repair {

namespace {

    constexpr std::size_t kBlock = 16384;

} // namespace

std::string BareName(std::string_view path)
{
    // A slash cuts too; a path ending in a separator gives an empty name.
    const std::size_t cut = path.find_last_of("\\:/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string ScriptFileName(std::string_view path) { return text::to_upper(BareName(path)); }

std::string WithExtension(std::string_view path, std::string_view extension)
{
    const std::size_t name_start = path.find_last_of("\\:/");
    const std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a directory: in "C:\a.b\data" the dot is at 4 and
    // the separator at 6, so ".uue" is appended whole.
    const bool has_extension = dot != std::string_view::npos && (name_start == std::string_view::npos || dot > name_start);
    std::string base(has_extension ? path.substr(0, dot) : path);
    return text::to_lower(base + std::string(extension));
}

const char* CodeTypeExtension(int code_type)
{
    // The code type is the index, so the order must stay.
    static constexpr const char* kExtensions[] = { ".uue", ".xxe", ".usr", ".b64", ".hqx", ".b2a", ".boo" };
    return code_type >= 0 && code_type <= 6 ? kExtensions[code_type] : kExtensions[0];
}

std::string CreateScriptText(std::string_view file, std::int64_t size, std::int32_t csum, int code_type)
{
    std::string text = "VELMORASCRIPT\r\n  REPAIR CREATE\r\n";
    text += "  FILE " + ScriptFileName(file) + "\r\n";
    text += "  SIZE " + std::to_string(size) + "\r\n";
    text += "  CSUM " + std::to_string(csum) + "\r\n";
    text += "  CODE " + std::to_string(code_type) + "\r\n";
    text += "VELMORASCRIPT\r\n";
    return text;
}

std::string FixScriptText(std::string_view file, std::int64_t size, std::int32_t csum, std::int32_t sum_f, int code_type)
{
    std::string text = "VELMORASCRIPT\r\n  REPAIR FIX\r\n";
    text += "  FILE " + ScriptFileName(file) + "\r\n";
    text += "  SIZE " + std::to_string(size) + "\r\n";
    text += "  CSUM " + std::to_string(csum) + "\r\n";
    // CSUM covers the first SIZE bytes only, SUMF the whole file after the repair.
    text += "  SUMF " + std::to_string(sum_f) + "\r\n";
    text += "  CODE " + std::to_string(code_type) + "\r\n";
    text += "VELMORASCRIPT\r\n";
    return text;
}

std::int32_t SumOfBlocks(const BlockReader& read, std::int64_t n, const std::function<void()>& pump)
{
    if (n < kWholeFile)
        return kNoSum;
    std::vector<unsigned char> block(kBlock);
    codecs::uu::BsdSum sum;
    // For the whole file the count never runs out, so the end of the data stops the loop.
    std::uint64_t left = n == kWholeFile ? UINT64_MAX : static_cast<std::uint64_t>(n);
    while (left > 0) {
        // With n = 20000 and full reads this asks for 16384, then 3616 bytes.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock));
        const std::optional<std::size_t> got = read(block.data(), want);
        if (!got)
            return kNoSum;
        if (*got == 0)
            break;
        sum.update(std::span(block.data(), *got));
        left -= *got;
        if (pump)
            pump();
    }
    // Data that ended early leave a remainder, which is a failure only when a length was asked
    // for.
    if (n != kWholeFile && left > 0)
        return kNoSum;
    return sum.value();
}

} // namespace vme::repair
