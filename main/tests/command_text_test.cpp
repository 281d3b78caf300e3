/*
 * Pins down how the program's command text is read: parse_command_text sorts it into a kind with
 * its names or its list file, is_reset_request tests a list of words, and absolute_command_text
 * rewrites the text with full paths through a callback that the caller supplies.
 */
#include <velmora/main_core.h>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CommandText, Forms)
{
    struct Case {
        std::string text;
        CommandTextKind kind;
        std::vector<std::string> names;
        std::string list_file;
    };
    // Blanks alone count as empty, a run of blanks separates names like a single one, and quotes
    // keep a blank inside a name. After "@" just the list file is kept, so "rest" disappears.
    const Case cases[] = {
        { "", CommandTextKind::Empty, {}, "" },
        { "   ", CommandTextKind::Empty, {}, "" },
        { "velmora_engine_extension", CommandTextKind::FileManagerStart, {}, "" },
        { "VELMORA_HELP_KEY", CommandTextKind::HelpKeyStart, {}, "" },
        // The token must be the whole text.
        { "Velmora_Engine_Extension a.txt", CommandTextKind::FileNames, { "Velmora_Engine_Extension", "a.txt" }, "" },
        { "@C:\\LISTS\\files.lst rest", CommandTextKind::ListFile, {}, "C:\\LISTS\\files.lst" },
        { "a.txt  b.uue", CommandTextKind::FileNames, { "a.txt", "b.uue" }, "" },
        { "\"Z:\\tmp\\a b.txt\" c", CommandTextKind::FileNames, { "Z:\\tmp\\a b.txt", "c" }, "" },
        { "-resetvelmora", CommandTextKind::FileNames, { "-resetvelmora" }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CommandText parsed = parse_command_text(c.text);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.names, c.names);
        EXPECT_EQ(parsed.list_file, c.list_file);
    }
}

// Letter case does not matter, but a second word or an empty list is no reset request.
TEST(CommandText, ResetRequestIsTheOnlyWord)
{
    EXPECT_TRUE(is_reset_request({ "-RESETVELMORA" }));
    EXPECT_TRUE(is_reset_request({ "-ResetVelmora" }));
    EXPECT_FALSE(is_reset_request({ "-RESETVELMORA", "a.txt" }));
    EXPECT_FALSE(is_reset_request({}));
}

TEST(CommandText, RelativeNamesBecomeAbsoluteBeforeTheyTravel)
{
    const auto absolute = [](const std::string& name) {
        if (name.size() >= 2 && name[1] == ':')
            return name;
        return "C:\\CALLER\\" + name;
    };
    struct Case {
        std::string text;
        std::string expected;
    };
    // The "@" and the quotes stay outside the path. A lone start token is no file name and passes
    // through unchanged.
    const Case cases[] = {
        { "a.txt Z:\\tmp\\b.bin", "C:\\CALLER\\a.txt Z:\\tmp\\b.bin" },
        { "@list.lst", "@C:\\CALLER\\list.lst" },
        { "C:\\INI\\ @list.lst", "C:\\INI\\ @C:\\CALLER\\list.lst" },
        { "Velmora_Help_Key", "Velmora_Help_Key" },
        { "\"my file.txt\"", "\"C:\\CALLER\\my file.txt\"" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(absolute_command_text(c.text, absolute), c.expected) << c.text;
}

} // namespace
} // namespace velmora
