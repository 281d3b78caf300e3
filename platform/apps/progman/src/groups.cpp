/*
 * Applies parsed commands to the program groups held in memory. run() passes them one at a time to
 * run_one(), which checks a command before it touches the groups, so a failing command changes
 * nothing itself while those before it keep their effect. CreateGroup selects the group that
 * AddItem and DeleteItem then work on; the selection is held by name and lasts from one run to the
 * next.
 */
#include "groups.h"

#include <text/ascii.h>

#include <algorithm>

namespace apps::progman {

namespace {

// The most arguments AddItem takes: the command line, the title and up to seven more, which are
// kept as they came.
constexpr std::size_t kMostItemFields = 9;

// Texts the groups file cannot hold (it is one record a line, fields
// separated by tabs).
bool storable(std::string_view text)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // refused as control characters.
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool storable(const std::vector<std::string>& texts)
{
    return std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return storable(std::string_view(t)); });
}

} // namespace

std::string default_title(std::string_view command_line)
{
    std::string_view program = text::trim(command_line);
    // The arguments go first, so a slash or dot in them cannot mislead the steps below:
    // c:\app\tool.exe -x becomes c:\app\tool.exe, then tool.exe, then tool.
    program = program.substr(0, program.find(' '));
    if (const auto slash = program.find_last_of("\\/:"); slash != std::string_view::npos)
        program.remove_prefix(slash + 1);
    // A dot in first place is not taken for the start of an extension, which would leave an empty
    // title.
    if (const auto dot = program.rfind('.'); dot != std::string_view::npos && dot > 0)
        program = program.substr(0, dot);
    return std::string(program);
}

std::string GroupSet::group_list() const
{
    std::string list;
    for (const auto& group : m_groups)
        list += group.name + "\r\n";
    return list;
}

ProgramGroup* GroupSet::find_group(std::string_view name)
{
    for (auto& group : m_groups)
        if (text::same_text(group.name, name))
            return &group;
    return nullptr;
}

GroupSet::Outcome GroupSet::run(const std::vector<Command>& commands)
{
    // The groups are compared as a whole afterwards, so a CreateGroup that only selects, or
    // commands that cancel out, count as no change.
    const auto before = m_groups;
    Outcome outcome { true, false };
    for (const auto& command : commands)
        if (!run_one(command)) {
            outcome.done = false;
            break;
        }
    outcome.changed = m_groups != before;
    return outcome;
}

bool GroupSet::run_one(const Command& command)
{
    const auto& args = command.args;
    if (!storable(args))
        return false;
    if (text::same_text(command.name, "CreateGroup")) {
        // A second argument is accepted but not kept.
        if (args.empty() || args.size() > 2 || args[0].empty())
            return false;
        if (!find_group(args[0]))
            m_groups.push_back({ args[0], {} });
        m_current = args[0];
        return true;
    }
    if (text::same_text(command.name, "DeleteGroup")) {
        if (args.size() != 1)
            return false;
        const auto it = std::find_if(m_groups.begin(), m_groups.end(),
            [&](const ProgramGroup& g) { return text::same_text(g.name, args[0]); });
        if (it == m_groups.end())
            return false;
        // Has to come before the erase, which invalidates the iterator.
        if (m_current && text::same_text(*m_current, it->name))
            m_current.reset();
        m_groups.erase(it);
        return true;
    }
    // Looked up anew for each command, since a pointer kept into m_groups would not survive the
    // vector growing or losing a group.
    ProgramGroup* current = m_current ? find_group(*m_current) : nullptr;
    if (text::same_text(command.name, "AddItem")) {
        if (!current || args.empty() || args.size() > kMostItemFields || text::trim(args[0]).empty())
            return false;
        ProgramItem item { args[0], args.size() > 1 ? args[1] : std::string(), {} };
        if (item.title.empty())
            item.title = default_title(item.command_line);
        // With one argument, min() makes both ends meet at args.end() and more stays empty; with
        // four, the third and fourth go in.
        item.more.assign(args.begin() + std::min<std::size_t>(args.size(), 2), args.end());
        current->items.push_back(std::move(item));
        return true;
    }
    if (text::same_text(command.name, "DeleteItem")) {
        if (!current || args.size() != 1)
            return false;
        auto& items = current->items;
        const auto it = std::find_if(items.begin(), items.end(),
            [&](const ProgramItem& i) { return text::same_text(i.title, args[0]); });
        if (it == items.end())
            return false;
        items.erase(it);
        return true;
    }
    return false;
}

} // namespace apps::progman
