// The installer's group commands as Program Manager reads them, on any
// names: whatever the group name, titles, command lines and item fields
// hold, a pass that is not refused parses into exactly its own commands
// with exactly its arguments, so no name adds or changes a command. Any
// bytes as an execute string are parsed without harm.
#include "fuzz_support.h"

#include "commands.h"

#include <install/group_commands.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(std::string_view text)
{
    std::vector<std::string> lines;
    for (;;) {
        const auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

// One empty argument is written as "()", which reads as none.
bool same_args(const std::vector<std::string>& parsed, const std::vector<std::string>& sent)
{
    if (sent.size() == 1 && sent[0].empty())
        return parsed.empty();
    return parsed == sent;
}

std::vector<std::string> split_commas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::text_of(data, size);
    (void)apps::progman::parse_commands(text);

    // Line 1 the group, then an entry and its installed path per two lines.
    const auto lines = lines_of(text);
    std::vector<install::GroupFile> files;
    for (std::size_t i = 1; i + 1 < lines.size() && files.size() < 8; i += 2)
        files.push_back({ lines[i], install::kNoGroupPrefix, lines[i + 1] });
    const std::string destination = "c:\\dest,(x)\\";
    for (int pass = 1; pass <= 2; ++pass) {
        const auto built = install::build_group_pass(pass, lines[0], files, destination);
        if (built.refused) {
            fuzz::require(built.commands.empty());
            continue;
        }
        const auto parsed = apps::progman::parse_commands(built.commands);
        fuzz::require(parsed.has_value());
        std::vector<apps::progman::Command> expected { { "CreateGroup", { lines[0] } } };
        for (const auto& file : files) {
            const auto comma = file.entry.find(',');
            if (pass == 1) {
                if (const auto title = install::item_title(file.entry))
                    expected.push_back({ "DeleteItem", { *title } });
                continue;
            }
            std::vector<std::string> args { file.installed };
            if (comma != std::string::npos)
                for (auto field : split_commas(file.entry.substr(comma + 1))) {
                    std::string with;
                    for (char c : field)
                        with += c == '\xFC' ? destination : std::string(1, c);
                    args.push_back(with);
                }
            expected.push_back({ "AddItem", args });
        }
        fuzz::require(parsed->size() == expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            fuzz::require((*parsed)[i].name == expected[i].name && same_args((*parsed)[i].args, expected[i].args));
    }
    return 0;
}
