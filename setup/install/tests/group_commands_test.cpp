// The group's command strings: the two passes as Program Manager gets
// them, the destination put into the item fields, and names that would
// end a command quoted, or refused when no quoting can carry them.
#include <install/group_commands.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using install::GroupFile;
using install::build_group_pass;

// Follows three files through both passes. The second has no title, so pass 1 has nothing to
// delete for it, and pass 2 adds it with a command line alone.
TEST(GroupCommands, PassesDeleteTheOldItemsThenAddTheNew)
{
    // The members are the file entry, the program put before the command line, and the command
    // line. With "not_detected" nothing is put before it; "winhelp.exe" gives "winhelp.exe
    // c:\app\help.hlp". The \xFC byte becomes the destination, turning \xFChelp.ico into
    // c:\app\help.ico.
    const std::vector<GroupFile> files {
        { "tool.exe,Tool,tool.exe,0", "not_detected", "c:\\app\\tool.exe" },
        { "bin\\view.ex_ -r", "c:\\app\\run.exe", "c:\\app\\bin\\view.exe -r" },
        { "help.hlp,Help,\xFChelp.ico,1", "winhelp.exe", "c:\\app\\help.hlp" },
    };
    struct Case {
        int pass;
        std::string expected;
    };
    const std::vector<Case> cases {
        { 1, "[CreateGroup(group)][DeleteItem(Tool)][DeleteItem(Help)]" },
        { 2, "[CreateGroup(group)][AddItem(c:\\app\\tool.exe,Tool,tool.exe,0)][AddItem(c:\\app\\run.exe c:\\app\\bin\\view.exe -r)]"
             "[AddItem(winhelp.exe c:\\app\\help.hlp,Help,c:\\app\\help.ico,1)]" },
    };
    for (const auto& c : cases) {
        const auto pass = build_group_pass(c.pass, "group", files, "c:\\app\\");
        EXPECT_FALSE(pass.refused);
        EXPECT_EQ(pass.commands, c.expected) << "pass " << c.pass;
    }
}

// In a command string )][ ends one command and starts the next. Text holding such characters must
// come out inside double quotes, and text that itself holds a quote or a line break must be
// refused.
TEST(GroupCommands, NamesThatWouldAddACommandAreQuotedOrRefused)
{
    struct Case {
        const char* what;
        std::string group;
        GroupFile file;
        std::string destination;
        std::string pass2; // empty: refused
    };
    // In the first row the bare name would close CreateGroup and add a DeleteGroup command;
    // quoted, it remains one argument. The split literal "\xFC" "a.ico" keeps the a from being
    // read as another hex digit.
    const std::vector<Case> cases {
        { "a group name holding ][", "Evil)][DeleteGroup(Main)][CreateGroup(x", { "a.exe,A", "not_detected", "c:\\a.exe" }, "c:\\",
            "[CreateGroup(\"Evil)][DeleteGroup(Main)][CreateGroup(x\")][AddItem(c:\\a.exe,A)]" },
        { "an item title holding ) and ]", "G", { "a.exe,A)][DeleteGroup(Main)", "not_detected", "c:\\a.exe" }, "c:\\",
            "[CreateGroup(G)][AddItem(c:\\a.exe,\"A)][DeleteGroup(Main)\")]" },
        { "a destination holding a comma and brackets", "G", { "a.exe,A,\xFC" "a.ico", "not_detected", "c:\\x,(y)]\\a.exe" },
            "c:\\x,(y)]\\", "[CreateGroup(G)][AddItem(\"c:\\x,(y)]\\a.exe\",A,\"c:\\x,(y)]\\a.ico\")]" },
        { "blanks at the ends of a title", "G", { "a.exe, A ", "not_detected", "c:\\a.exe" }, "c:\\",
            "[CreateGroup(G)][AddItem(c:\\a.exe,\" A \")]" },
        { "a group name holding a quote", "Say \"hi\")][x", { "a.exe,A", "not_detected", "c:\\a.exe" }, "c:\\", "" },
        { "a title holding a quote", "G", { "a.exe,\"A\"", "not_detected", "c:\\a.exe" }, "c:\\", "" },
        { "a command line holding a line break", "G", { "a.exe,A", "not_detected", "c:\\a.exe\r\n[x]" }, "c:\\", "" },
    };
    for (const auto& c : cases) {
        const auto pass = build_group_pass(2, c.group, { c.file }, c.destination);
        // A refused pass must hand back no commands at all, not even the CreateGroup that was fine
        // by itself.
        EXPECT_EQ(pass.commands, c.pass2) << c.what;
        EXPECT_EQ(pass.refused.has_value(), c.pass2.empty()) << c.what;
    }
}

TEST(GroupCommands, GroupFileNumbersAndTitles)
{
    EXPECT_EQ(install::group_file_numbers("1,3"), (std::vector<int> { 1, 3 }));
    // Blanks around a number are ignored; x, 0 and -1 are dropped without ending the list, leaving
    // 2 and 12.
    EXPECT_EQ(install::group_file_numbers(" 2 , x, 0, -1, 12"), (std::vector<int> { 2, 12 }));
    EXPECT_TRUE(install::group_file_numbers("0").empty());
    // The title is the second comma field; an entry without a comma has none.
    EXPECT_EQ(install::item_title("tool.exe,Tool,tool.exe,0"), "Tool");
    EXPECT_EQ(install::item_title("tool.exe,Tool"), "Tool");
    EXPECT_FALSE(install::item_title("tool.exe -x"));
}

} // namespace
