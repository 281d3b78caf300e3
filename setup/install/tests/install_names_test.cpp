// File entries split into their parts, and the names of File, Dir and
// Clean entries kept inside their directory, also against links on disk.
#include <install/install_names.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace install;

namespace {

namespace fs = std::filesystem;

TEST(FileEntries, SplitIntoDirectoryNameExtraTextAndItemFields)
{
    struct Case {
        const char* value;
        const char* directory;
        const char* name;
        const char* extra;
        const char* fields; // nullptr: none
    };
    // "x.exe," and "tool.exe" both have empty fields; only has_item_fields tells that the first
    // one had a comma.
    const Case cases[] = {
        { "bin\\tool.ex_ -x,Tool", "bin\\", "tool.ex_", " -x", "Tool" },
        { "tool.exe", "", "tool.exe", "", nullptr },
        { "tool.exe,Tool,tool.exe,0", "", "tool.exe", "", "Tool,tool.exe,0" },
        { "a\\b\\c.dll", "a\\b\\", "c.dll", "", nullptr },
        { "data/x.txt", "data/", "x.txt", "", nullptr },
        { "run.exe -a -b", "", "run.exe", " -a -b", nullptr },
        { "x.exe,", "", "x.exe", "", "" },
        { "", "", "", "", nullptr },
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since the checks below show only the differing parts.
        SCOPED_TRACE(c.value);
        const FileEntry e = parse_file_entry(c.value);
        EXPECT_EQ(e.directory, c.directory);
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.extra, c.extra);
        EXPECT_EQ(e.has_item_fields, c.fields != nullptr);
        EXPECT_EQ(e.item_fields, c.fields ? c.fields : "");
    }
}

// A name is judged part by part without looking at the disk. Roots, drive letters, empty middle
// parts and parts that are exactly . or .. are refused, even where the path would come back
// inside, as with "a\..".
TEST(InstallNames, OnlyRelativeNamesWithoutDotDotParts)
{
    struct Case {
        const char* name;
        bool relative;
    };
    // "..." passes because it is an ordinary name, and "bin\" because a separator may end a name.
    // "a\\b" with two separators fails for its empty part.
    const Case cases[] = {
        { "", true },
        { "bin\\", true },
        { "bin\\tool.exe", true },
        { "a/b/c.txt", true },
        { "...", true },
        { "..\\..\\x", false },
        { "bin\\..\\..\\x", false },
        { "a\\..", false },
        { ".\\x", false },
        { "..", false },
        { "\\x", false },
        { "/etc/passwd", false },
        { "C:\\WINDOWS\\..\\..\\etc", false },
        { "c:x", false },
        { "Z:\\etc", false },
        { "a\\\\b", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_relative_name(c.name), c.relative) << c.name;

    // A plain name is a single part without separator or colon. The empty string is relative but
    // not plain.
    for (const char* plain : { "tool.exe", "...", "a b" })
        EXPECT_TRUE(is_plain_name(plain)) << plain;
    for (const char* not_plain : { "", ".", "..", "a\\b", "a/b", "c:x" })
        EXPECT_FALSE(is_plain_name(not_plain)) << not_plain;
}

// Z: is "/": a temporary directory is reached by its Linux path.
std::string z_path(const fs::path& path)
{
    std::string dos = "Z:" + path.string();
    for (auto& c : dos)
        if (c == '/')
            c = '\\';
    return dos;
}

// Here the text of a name is not enough: dest\out looks harmless but is a link to a directory
// beside dest. The links are real ones in a temporary directory.
TEST(InstallNames, APathLeavingTheDirectoryThroughALinkIsRefused)
{
    test_support::TempDir temp("velmora-names-");
    fs::create_directories(temp.path() / "dest/bin");
    fs::create_directories(temp.path() / "outside");
    fs::create_directory_symlink(temp.path() / "outside", temp.path() / "dest/out");
    // This link resolves to a place below dest, so going through it must stay allowed.
    fs::create_directory_symlink(temp.path() / "dest/bin", temp.path() / "dest/also_bin");
    const std::string dest = z_path(temp.path() / "dest") + "\\";

    const auto inside = path_inside(dest, "bin\\tool.exe");
    // Asserted, because the next line dereferences the result.
    ASSERT_TRUE(inside);
    EXPECT_EQ(*inside, dest + "bin\\tool.exe");
    // Neither new nor dir exists yet; directories still to be created must not count as leaving.
    EXPECT_TRUE(path_inside(dest, "new\\dir\\"));
    EXPECT_TRUE(path_inside(dest, "also_bin\\x")) << "a link that stays inside";
    EXPECT_TRUE(path_inside(dest, ""));
    EXPECT_FALSE(path_inside(dest, "out\\x"));
    // The link itself is refused, not just names below it.
    EXPECT_FALSE(path_inside(dest, "out"));
    EXPECT_FALSE(path_inside(dest, "..\\outside\\x"));
    // An absolute path is refused too, although the directory it names exists.
    EXPECT_FALSE(path_inside(dest, z_path(temp.path() / "outside")));
}

} // namespace
