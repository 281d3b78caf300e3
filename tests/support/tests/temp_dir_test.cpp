// The temporary directory goes with everything in it, read-only entries too.
#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(TempDir, RemovesReadOnlyFilesAndDirectories)
{
    fs::path kept;
    {
        // The inner scope runs the destructor before the final check; `kept` holds the path beyond
        // it.
        const test_support::TempDir dir("velmora-support-");
        kept = dir.path();
        EXPECT_EQ(kept.filename().string().rfind("velmora-support-", 0), 0u);
        // The test relies on write() creating the missing parent directories. The length of 3
        // keeps the leading zero byte in the string.
        const auto file = dir.write("locked/deeper/file.bin", std::string("\0\1\2", 3));
        EXPECT_EQ(test_support::read_file(file), std::string("\0\1\2", 3));
        fs::permissions(file, fs::perms::owner_read);
        // Entries of a directory without write permission cannot be deleted by an ordinary user,
        // so removal works only if the destructor restores the owner's rights first.
        fs::permissions(dir.path() / "locked" / "deeper", fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempDir, EachIsNewAndAPrefixThatCannotBeMadeThrows)
{
    const test_support::TempDir first("velmora-support-");
    const test_support::TempDir second("velmora-support-");
    EXPECT_NE(first.path(), second.path());
    // The slash makes the prefix name a parent directory that is not there, and mkdtemp creates
    // only the last component of a path.
    EXPECT_THROW(test_support::TempDir("no-such-directory/x-"), std::runtime_error);
}

TEST(Files, MissingFilesReadEmptyAndWritesThatCannotHappenThrow)
{
    const test_support::TempDir dir("velmora-support-");
    EXPECT_EQ(test_support::read_file(dir.path() / "missing"), "");
    EXPECT_TRUE(test_support::read_lines(dir.path() / "missing").empty());
    test_support::write_file(dir.path() / "text", "a\r\nb\n\nc");
    // Unlike lines_of, read_lines keeps the '\r'. The empty line is kept as well, and the last
    // line counts without a newline.
    EXPECT_EQ(test_support::read_lines(dir.path() / "text"), (std::vector<std::string> { "a\r", "b", "", "c" }));
    // "text" is a regular file here, so nothing can be created beneath it.
    EXPECT_THROW(test_support::write_file(dir.path() / "text" / "under-a-file", "x"), std::exception);
}

} // namespace
