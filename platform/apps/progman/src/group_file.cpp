/*
 * Converts groups to and from tab-separated text and moves that text through the DOS file layer. A
 * heading line comes first, then a line for each group with the lines of its items below it, so an
 * item belongs to the nearest group read before it. Nothing is escaped: a tab or line break inside
 * a field would split the record, and GroupSet refuses commands that carry one. Reading insists on
 * the heading but passes over single lines it cannot use.
 */
#include "group_file.h"

#include <win/dos.h>

namespace apps::progman {

namespace {

std::vector<std::string_view> split(std::string_view line, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = line.find(separator);
        // With no separator left, at is npos and substr takes the rest, so there is at least one
        // part: text that ends in a newline yields a last, empty line.
        parts.push_back(line.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        line.remove_prefix(at + 1);
    }
}

} // namespace

std::string format_groups(const std::vector<ProgramGroup>& groups)
{
    std::string text = std::string(kGroupsFileHeading) + "\n";
    for (const auto& group : groups) {
        text += "group\t" + group.name + "\n";
        for (const auto& item : group.items) {
            text += "item\t" + item.command_line + "\t" + item.title;
            for (const auto& field : item.more)
                text += "\t" + field;
            text += "\n";
        }
    }
    return text;
}

std::optional<std::vector<ProgramGroup>> parse_groups(std::string_view text)
{
    auto lines = split(text, '\n');
    if (lines.empty() || lines.front() != kGroupsFileHeading)
        return std::nullopt;
    std::vector<ProgramGroup> groups;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // A line of neither shape is skipped, among them the empty one after the last newline and
        // an item that comes before the first group.
        const auto fields = split(lines[i], '\t');
        if (fields.size() == 2 && fields[0] == "group" && !fields[1].empty()) {
            groups.push_back({ std::string(fields[1]), {} });
        } else if (fields.size() >= 3 && fields[0] == "item" && !groups.empty()) {
            ProgramItem item { std::string(fields[1]), std::string(fields[2]), {} };
            for (std::size_t f = 3; f < fields.size(); ++f)
                item.more.emplace_back(fields[f]);
            groups.back().items.push_back(std::move(item));
        }
    }
    return groups;
}

std::optional<std::vector<ProgramGroup>> read_groups_file(const std::string& dos_path)
{
    const auto text = kernel::read_whole_dos_file(dos_path);
    if (!text)
        return std::nullopt;
    return parse_groups(*text);
}

bool write_groups_file(const std::string& dos_path, const std::vector<ProgramGroup>& groups)
{
    auto file = kernel::DosFile::create_staged(dos_path);
    if (!file)
        return false;
    const std::string text = format_groups(groups);
    if (file->write(text.data(), text.size()) != kernel::DosError::None)
        return false;
    // The new text takes the old file's place only here, so this result counts as much as that of
    // the write.
    return file->commit() == kernel::DosError::None;
}

} // namespace apps::progman
