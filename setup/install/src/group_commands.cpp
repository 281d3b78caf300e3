/*
 * Builds the DDE command text that creates a program group and then either deletes its items or
 * adds them, depending on the pass number. Entries are cut at commas first, the destination is put
 * into the pieces next, and each finished piece goes through one quoting check before it joins the
 * command text. One piece that cannot be sent empties the whole command string and is handed back
 * as the refused text. The number and title helpers read the same comma-separated form.
 */
#include <install/group_commands.h>

#include <text/ascii.h>

#include <algorithm>
#include <charconv>

namespace install {

namespace {

constexpr char kDestinationMarker = '\xFC';

// The parts are views into `text`, so they must not outlive it. Empty fields are kept: "a,,b"
// gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> split_commas(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        text.remove_prefix(comma + 1);
    }
}

std::string with_destination(std::string_view field, std::string_view destination)
{
    std::string out;
    for (char c : field) {
        if (c == kDestinationMarker)
            out += destination;
        else
            out += c;
    }
    return out;
}

// Adds one argument; false (and the text kept as refused) when it cannot be sent.
bool add_argument(std::string& commands, std::string_view text, std::optional<std::string>& refused)
{
    const auto argument = dde_argument(text);
    if (!argument) {
        refused = std::string(text);
        return false;
    }
    commands += *argument;
    return true;
}

} // namespace

// Parts that are not whole positive numbers are dropped silently: "1, 2x,0,3" gives 1 and 3.
std::vector<int> group_file_numbers(std::string_view gfiles)
{
    std::vector<int> numbers;
    for (auto part : split_commas(gfiles)) {
        part = text::trim(part);
        int n = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (error == std::errc() && end == part.data() + part.size() && n > 0)
            numbers.push_back(n);
    }
    return numbers;
}

// The title is the second field: "APP.EXE,Editor,2" gives "Editor". An entry without a comma has
// no title.
std::optional<std::string> item_title(std::string_view entry)
{
    const auto comma = entry.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto rest = entry.substr(comma + 1);
    return std::string(rest.substr(0, rest.find(',')));
}

// A quote or control character cannot be sent, so it gives nullopt. Text with commas, brackets or
// outer blanks is wrapped in quotes: "a,b" is sent as one argument, not two.
std::optional<std::string> dde_argument(std::string_view text)
{
    if (std::any_of(text.begin(), text.end(), [](char c) { return c == '"' || static_cast<unsigned char>(c) < 0x20; }))
        return std::nullopt;
    const bool needs_quotes = text.find_first_of(",()[]") != std::string_view::npos
        || (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!needs_quotes)
        return std::string(text);
    return "\"" + std::string(text) + "\"";
}

GroupPass build_group_pass(int pass, std::string_view group, const std::vector<GroupFile>& files,
    std::string_view destination)
{
    GroupPass out;
    std::string& c = out.commands;
    // Keeps `out.refused` but drops the half-built commands, so a caller never gets a truncated
    // string.
    auto refuse = [&] {
        c.clear();
        return out;
    };
    c = "[CreateGroup(";
    if (!add_argument(c, group, out.refused))
        return refuse();
    c += ")]";
    for (const auto& file : files) {
        const auto comma = file.entry.find(',');
        if (pass == 1) {
            const auto title = item_title(file.entry);
            if (!title)
                continue;
            c += "[DeleteItem(";
            if (!add_argument(c, *title, out.refused))
                return refuse();
            c += ")]";
            continue;
        }
        const std::string command_line
            = file.program_prefix == kNoGroupPrefix ? file.installed : file.program_prefix + " " + file.installed;
        c += "[AddItem(";
        if (!add_argument(c, command_line, out.refused))
            return refuse();
        // Splitting comes before the destination is filled in, so a comma inside the destination
        // cannot create an extra field.
        if (comma != std::string::npos)
            for (const auto field : split_commas(std::string_view(file.entry).substr(comma + 1))) {
                c += ",";
                if (!add_argument(c, with_destination(field, destination), out.refused))
                    return refuse();
            }
        c += ")]";
    }
    return out;
}

} // namespace install
