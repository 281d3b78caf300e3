// How a typed name splits into directory, base and extension.
#include <dialogs/file_dialogs.h>

#include <gtest/gtest.h>

namespace {

TEST(SplitTypedName, CutsTheDirectoryAtTheLastBackslashAndTheNameAtItsFirstDot)
{
    struct Case {
        const char* typed;
        const char* directory;
        const char* base;
        const char* extension;
    } cases[] = {
        { "DATA.TXT", "", "DATA", ".TXT" },
        { "a.b.c", "", "a", ".b.c" },
        { "noext", "", "noext", "" },
        { "c:\\out\\file.uue", "c:\\out\\", "file", ".uue" },
        { "c:\\my.dir\\file.uue", "c:\\my.dir\\", "file", ".uue" },  // the directory's dot does not split
        { "c:\\my.dir\\file", "c:\\my.dir\\", "file", "" },
        { "d:name.ext", "d:", "name", ".ext" },                         // a colon without a backslash
        { "c:\\dir\\", "c:\\dir\\", "", "" },
        { "", "", "", "" },
    };
    for (const auto& c : cases) {
        const auto split = vme::dialogs::SplitTypedName(c.typed);
        EXPECT_EQ(split.directory, c.directory) << c.typed;
        EXPECT_EQ(split.base, c.base) << c.typed;
        EXPECT_EQ(split.extension, c.extension) << c.typed;
    }
}

} // namespace
