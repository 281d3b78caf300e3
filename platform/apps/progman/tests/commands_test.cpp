// Program Manager's pure parts: the execute strings parsed, the commands
// run on the groups, and the groups file's text.
#include "commands.h"
#include "group_file.h"
#include "groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using apps::progman::Command;
using apps::progman::GroupSet;
using apps::progman::ProgramGroup;
using apps::progman::ProgramItem;
using apps::progman::parse_commands;
using Commands = std::vector<Command>;

TEST(ProgmanCommands, WellFormedStringsParseIntoTheirCommands)
{
    struct Case {
        const char* text;
        Commands expected;
    };
    // The cases cover blanks and line ends around and between commands, a name with no parentheses
    // or with empty ones (both give no arguments), the empty argument between two commas, and
    // quotes that keep commas and parentheses as plain text.
    const std::vector<Case> cases {
        { "", {} },
        { "[CreateGroup(Velmora)]", { { "CreateGroup", { "Velmora" } } } },
        { " [CreateGroup( Tools , c:\\g.grp )] \r\n[Reload] [X()]",
            { { "CreateGroup", { "Tools", "c:\\g.grp" } }, { "Reload", {} }, { "X", {} } } },
        { "[AddItem(c:\\app\\tool.exe -x,Tool,,0)]", { { "AddItem", { "c:\\app\\tool.exe -x", "Tool", "", "0" } } } },
        { "[AddItem(\"c:\\my,app\\tool.exe\",\"Tool (new)\")]", { { "AddItem", { "c:\\my,app\\tool.exe", "Tool (new)" } } } },
        // A quoted name keeps what would otherwise end the command and start another.
        { "[CreateGroup(\"Evil)][DeleteGroup(Main)][x\")]", { { "CreateGroup", { "Evil)][DeleteGroup(Main)][x" } } } },
    };
    for (const auto& c : cases) {
        const auto parsed = parse_commands(c.text);
        // Tests the optional and not its contents: the empty string is well formed and gives an
        // empty list, not nullopt.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(ProgmanCommands, MalformedStringsRunNothing)
{
    // The strings lack a bracket, a parenthesis, a name or a closing quote, hold a character a
    // plain argument may not, or carry something extra after a quote, a parenthesis or a command.
    // The last one, [A(b,), fails for its missing bracket and not for the empty argument after the
    // comma.
    for (const char* text : { "CreateGroup(a)", "[CreateGroup(a)", "[CreateGroup(a]", "[(a)]", "[A(b(c))]", "[A(b]c)]",
             "[A(\"b)]", "[A(\"x\"y)]", "[A(x\"y)]", "[A(b)]junk", "[A(b),]", "[A(b,)" })
        EXPECT_FALSE(parse_commands(text)) << text;
}

TEST(ProgmanGroups, CommandsRunInOrderUntilOneFails)
{
    struct Case {
        const char* name;
        const char* commands;
        bool done;
        std::vector<ProgramGroup> after;
    };
    // The starting point of each case: one group with one item. No group is current yet, which is
    // why a lone AddItem fails.
    const ProgramGroup main_group { "Main", { { "c:\\windows\\notepad.exe", "Notepad", {} } } };
    const std::vector<Case> cases {
        { "an existing group becomes the current one", "[CreateGroup(MAIN)][AddItem(c:\\x\\calc.exe)]", true,
            { { "Main", { main_group.items[0], { "c:\\x\\calc.exe", "calc", {} } } } } },
        { "a new group with an item and its fields", "[CreateGroup(Tools)][AddItem(c:\\t.exe -x,Tool,c:\\t.ico,2)]", true,
            { main_group, { "Tools", { { "c:\\t.exe -x", "Tool", { "c:\\t.ico", "2" } } } } } },
        { "an item needs a current group", "[AddItem(c:\\t.exe)]", false, { main_group } },
        { "a missing item stops the string", "[CreateGroup(Main)][DeleteItem(Calc)][DeleteItem(Notepad)]", false, { main_group } },
        { "an item is deleted by its title", "[CreateGroup(Main)][DeleteItem(notepad)]", true, { { "Main", {} } } },
        { "a deleted group is no longer current", "[CreateGroup(Main)][DeleteGroup(Main)][AddItem(x.exe)]", false, {} },
        { "control characters cannot be kept", "[CreateGroup(Tab\there)]", false, { main_group } },
        { "an unknown command fails", "[Explode(Main)]", false, { main_group } },
    };
    for (const auto& c : cases) {
        // A new set for each case, so neither groups nor a current group carry over from the one
        // before.
        GroupSet groups({ main_group });
        const auto commands = parse_commands(c.commands);
        // All these strings have to parse, so a failure comes from running them. The tab inside
        // the group name, for one, passes the parser and is refused by GroupSet.
        ASSERT_TRUE(commands) << c.name;
        const auto outcome = groups.run(*commands);
        EXPECT_EQ(outcome.done, c.done) << c.name;
        // Checked for failing cases as well, since a failure keeps what the earlier commands did.
        EXPECT_EQ(groups.groups(), c.after) << c.name;
        // Worked out from the expected groups because it is independent of done: after
        // CreateGroup(Main), DeleteGroup(Main) and AddItem(x.exe), done is false but changed is
        // true, as one group became none.
        EXPECT_EQ(outcome.changed, c.after != std::vector<ProgramGroup> { main_group }) << c.name;
    }
}

TEST(ProgmanGroups, GroupListAndFileTextKeepEveryField)
{
    // Covers the shapes a record can take: an item with extra fields, an item with only a command
    // line and a title, and a group with no items. The brackets in the last name are ordinary text
    // here, since only tabs and line breaks separate fields in the file.
    const std::vector<ProgramGroup> groups {
        { "Velmora", { { "c:\\velmora\\velmora.exe", "Velmora", { "c:\\velmora\\velmora.exe", "0" } }, { "c:\\v\\r.txt", "Read Me", {} } } },
        { "Evil)][x", {} },
    };
    EXPECT_EQ(GroupSet(groups).group_list(), "Velmora\r\nEvil)][x\r\n");
    const std::string text = apps::progman::format_groups(groups);
    // An optional equals a plain value only when it holds one, so this also proves that the parse
    // succeeded.
    EXPECT_EQ(apps::progman::parse_groups(text), groups);
    EXPECT_FALSE(apps::progman::parse_groups("group\tVelmora\n")) << "a file without its heading is not a groups file";
}

} // namespace
