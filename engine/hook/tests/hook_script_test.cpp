// The hook script reader on good and hostile files, and the rules for what
// a script may post and which data file the engine deletes.
#include "script_bytes.h"

#include <hook/hook_script.h>

#include <win/messages.h>

#include <gtest/gtest.h>

namespace {

using namespace vme::hook;
using namespace hook_test;

TEST(HookScriptReader, ReadsRecordsUpToTheEndCommandAndTheResources)
{
    // The four resources cover a plain text, a line break, a text over the limit and an empty
    // text. Their numbers are out of order because the reader has to keep the file's order.
    const std::string file = script({ record(1), record(3, WM_COMMAND, 19, 0), record(15, 2, 0, 0, 0, 0), record(255) },
        { resource(2, "Edit"), resource(7, "line one\r\nline two"), resource(9, std::string(300, 'x')), resource(4, "") });
    const auto commands = read_commands(file);
    ASSERT_TRUE(commands);
    // The end command is part of the list, so four records give four commands.
    ASSERT_EQ(commands->size(), 4u);
    EXPECT_EQ((*commands)[1].command, 3);
    EXPECT_EQ((*commands)[1].p1, WM_COMMAND);
    EXPECT_EQ((*commands)[1].p2, 19);
    EXPECT_EQ((*commands)[3].command, kEndCommand);

    const auto resources = read_resources(file);
    ASSERT_TRUE(resources);
    ASSERT_EQ(resources->size(), 4u);
    EXPECT_EQ((*resources)[0].number, 2);
    EXPECT_EQ((*resources)[0].text, "Edit");
    EXPECT_EQ((*resources)[1].text, "line one") << "a settings value holds one line";
    // 255 characters are what a settings value can hold when it is read back into a 256-byte
    // buffer.
    EXPECT_EQ((*resources)[2].text, std::string(255, 'x'));
    EXPECT_EQ((*resources)[3].text, "");

    // Negative parameters keep their sign.
    const auto negative = read_commands(script({ record(6, -2, WM_CHAR, 'a', 1), record(255) }));
    ASSERT_TRUE(negative);
    // A negative first parameter matters to command 6, where it means tabbing backwards.
    EXPECT_EQ((*negative)[0].p1, -2);
}

TEST(HookScriptReader, HostileFilesAreRefused)
{
    const std::string good = script({ record(1), record(255) }, { resource(1, "x") });
    // Bytes 17 to 19 hold the 24-bit offset, low byte first: 5 is written as 05 00 00, and
    // 0xFFFFFF points far past this small file.
    auto with_offset = [&](std::uint32_t offset) {
        std::string f = good;
        f[17] = static_cast<char>(offset & 0xFF);
        f[18] = static_cast<char>((offset >> 8) & 0xFF);
        f[19] = static_cast<char>((offset >> 16) & 0xFF);
        return f;
    };
    std::string lower = good;
    // The signature has to match in case too, so one lower-case letter spoils the whole file.
    lower[0] = 'v';
    std::string long_resource = script({ record(255) });
    put_le(long_resource, 1, 2);
    // The head announces 65535 bytes of text while only the five of "short" follow.
    put_le(long_resource, 0xFFFF, 2);
    long_resource += "short";
    std::string cut_head = script({ record(255) });
    // A resource head is four bytes, two for the number and two for the length; here the third is
    // the last.
    cut_head += std::string("\x01\x00\x05", 3);
    struct Case {
        const char* name;
        std::string file;
        // There are two answers because the readers judge separately. A bad header or offset fails
        // both, a damaged resource leaves the commands readable, and a damaged record list leaves
        // the resources readable.
        bool commands_ok;
        bool resources_ok;
    };
    const Case cases[] = {
        { "empty", "", false, false },
        { "short header", "VELMORAHOOK", false, false },
        { "signature without offset", std::string(kScriptSignature), false, false },
        { "signature in another case", lower, false, false },
        { "offset past the end", with_offset(0xFFFFFF), false, false },
        { "offset inside the header", with_offset(5), false, false },
        { "resource longer than the file", long_resource, true, false },
        { "resource head cut", cut_head, true, false },
        { "no end command", script({ record(1), record(2, 5) }, { resource(1, "x") }), false, true },
        { "no records at all", script({}), false, true },
        { "records cut short", script({ record(1), record(255).substr(0, 10) }), false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_commands(c.file).has_value(), c.commands_ok);
        EXPECT_EQ(read_resources(c.file).has_value(), c.resources_ok);
    }
    // The resource list right at the end of the file: none.
    const auto none = read_resources(script({ record(255) }));
    // An empty list is a valid answer and differs from nullopt, which stands for a refused file.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

// An lParam with a high word could be a far pointer. WM_COMMAND, the key messages and the mouse
// message carry plain numbers there and may have one; WM_SETTEXT, WM_GETTEXT, WM_TIMER and the
// WM_USER message may not, though 0 passes for those tried with it.
TEST(HookScriptRules, OnlyPlainValuesTravelInLParam)
{
    struct Case {
        UINT message;
        LPARAM lParam;
        bool allowed;
    };
    const Case cases[] = {
        { WM_COMMAND, MAKELONG(0, 0), true },
        { WM_COMMAND, 0x12345678, true },
        { WM_CHAR, 1, true },
        { WM_KEYDOWN, 0x001E0001, true },
        { WM_LBUTTONDOWN, MAKELONG(10, 20), true },
        { WM_PASTE, 0, true },
        { WM_SETTEXT, 0x00010002, false },
        { WM_GETTEXT, 0x00010002, false },
        { WM_SETTEXT, 0, true },
        { WM_TIMER, 0x00010002, false },
        { WM_USER + 18, 0x00010002, false },
        { WM_USER + 18, 0, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(may_post(c.message, c.lParam), c.allowed) << c.message << " " << c.lParam;
}

// The name has to be "~hks", four hex digits and ".tmp", directly in the temp directory and in
// either case. "~hksxyz1.tmp" fails because x, y and z are no hex digits, and a file in a
// subdirectory fails on its place.
TEST(HookScriptRules, OnlyTheEnginesOwnDataFileIsDeleted)
{
    const std::pair<const char*, bool> cases[] = {
        { "c:\\temp\\~hks12ab.tmp", true },
        { "C:\\TEMP\\~HKS0001.TMP", true },
        { "c:\\temp\\~hks12ab.tmp.bak", false },
        { "c:\\temp\\~abc0001.tmp", false },
        { "c:\\temp\\~hksxyz1.tmp", false },
        { "c:\\other\\~hks0001.tmp", false },
        { "c:\\temp\\sub\\~hks0001.tmp", false },
        { "c:\\windows\\win.ini", false },
        { "~hks0001.tmp", false },
        { "", false },
    };
    for (const auto& [path, own] : cases)
        EXPECT_EQ(is_script_data_file(path, "c:\\temp"), own) << path;
    // A root directory already ends in a backslash, so the check must not expect a second one.
    EXPECT_TRUE(is_script_data_file("c:\\~hks0001.tmp", "c:\\"));
}

} // namespace
