// Join and split on real files of a private drive C:.
#include <velmora/file_tools.h>

#include <desktop/desktop.h>
#include <win/dos.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// The same size and seed give the same bytes on each run, since the standard fixes the sequence of
// mt19937, so a failing row can be repeated.
std::string random_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

class FileTools : public ::testing::Test {
protected:
    FileTools()
        : m_task(m_desk, "VELMORA")
    {
        // Maps C: to the temporary directory, so the code under test works with DOS paths while
        // the files stay private to the test.
        kernel::drives().set_drive('C', m_temp.path());
    }
    // linux() and dos() give two spellings of one file: the test prepares and reads through the
    // first and calls the tools with the second.
    fs::path linux(const std::string& name) const { return m_temp.path() / name; }
    static std::string dos(const std::string& name) { return "C:\\" + name; }
    // Parts are numbered from 1, so n = 3 with stem "data" gives data.001 to data.003.
    std::vector<std::string> parts_of(const std::string& stem, std::int64_t n) const
    {
        std::vector<std::string> parts;
        for (std::int64_t i = 1; i <= n; ++i)
            parts.push_back(part_path(dos(stem + ".bin"), i));
        return parts;
    }
    void clear()
    {
        for (const auto& entry : fs::directory_iterator(m_temp.path()))
            fs::remove_all(entry.path());
    }

    // The order of these members matters: the task is built on the desktop, and destruction runs
    // backwards, so the directory outlives both.
    test_support::TempDir m_temp { "velmora-tools-" };
    desktop::Desktop m_desk;
    desktop::AdoptedTask m_task;
};

TEST_F(FileTools, SplitAndJoinBackByteExact)
{
    // 1048576 bytes. Parts of 1100 give 953 full ones and a last one of 276, so 954; parts of 8192
    // fit exactly 128 times with no empty part after them; parts of 1048575 leave a last part of
    // one byte.
    const std::string original = random_bytes(1 << 20, 3);
    struct Case {
        std::int64_t part_size;
        std::int64_t parts;
        bool overwrite;
    } cases[] = {
        { 1100, 954, false }, { 8191, 129, false }, { 8192, 128, true }, { 8193, 128, false }, { 100000, 11, true },
        { 524288, 2, false }, { 1048575, 2, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part_size);
        clear();
        write_file(linux("data.bin"), original);
        int last_percent = -1;
        // The first callback is asked whether to cancel, the second is told the percentage, which
        // must end at 100.
        ToolEvents events { [] { return false; }, [&](int percent) { last_percent = percent; } };
        ASSERT_EQ(part_count(original.size(), c.part_size), c.parts);
        ASSERT_EQ(split_file(dos("data.bin"), c.part_size, c.overwrite, events), SplitResult::Split);
        EXPECT_EQ(last_percent, 100);
        std::vector<std::string> parts = parts_of("data", c.parts);
        // With overwrite the first part keeps the source's name, so the join has to start from
        // data.bin and there is no data.001.
        if (c.overwrite)
            parts[0] = dos("data.bin");
        EXPECT_EQ(fs::exists(linux("data.bin")), c.overwrite);
        for (std::int64_t i = 0; i < c.parts; ++i) {
            // Pads the number to three digits: i = 0 gives "00" and "1", i = 127 gives "128" with
            // no padding. This holds up to part 999, the limit of the split.
            const auto size = fs::file_size(linux(i == 0 && c.overwrite ? "data.bin" : "data." + std::string(3 - std::to_string(i + 1).size(), '0') + std::to_string(i + 1)));
            // Every part but the last has the full size; the last takes what remains, for instance
            // 1048576 - 1100 * 953 = 276.
            EXPECT_EQ(static_cast<std::int64_t>(size), i + 1 < c.parts ? c.part_size : static_cast<std::int64_t>(original.size()) - c.part_size * (c.parts - 1));
        }
        const JoinOutcome joined = join_files(dos("joined.bin"), parts, events, nullptr, nullptr);
        ASSERT_EQ(joined.result, JoinResult::Joined);
        EXPECT_EQ(read_file(linux("joined.bin")), original);
    }
}

TEST_F(FileTools, SplitRefusesWhatCannotBeNamedOrWouldWriteOverItself)
{
    // The number has three digits, so 9990 / 10 = 999 parts pass and 1000 do not. 25000 bytes in
    // parts of 10000 make three parts: x.002 would be overwritten by its own second part, and
    // x.001 would be renamed onto itself. With overwrite the first part keeps its name anyway, so
    // y.001 is allowed.
    struct Case {
        const char* name;
        const char* file;
        std::size_t size;
        std::int64_t part_size;
        bool overwrite;
        SplitResult result;
    } cases[] = {
        { "999 parts", "nine.bin", 9990, 10, false, SplitResult::Split },
        { "1000 parts", "thousand.bin", 10000, 10, false, SplitResult::TooManyParts },
        { "a part named as the file", "x.002", 25000, 10000, false, SplitResult::PartIsSource },
        { "part 1 renamed onto itself", "x.001", 25000, 10000, false, SplitResult::PartIsSource },
        { "part 1 keeps the name .001", "y.001", 25000, 10000, true, SplitResult::Split },
        { "one part", "one.bin", 100, 100, false, SplitResult::NothingToSplit },
        { "missing", "none.bin", 0, 10, false, SplitResult::NothingToSplit },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        const std::string original = random_bytes(c.size, 5);
        // Size 0 writes no file at all, which makes the "missing" row.
        if (c.size)
            write_file(linux(c.file), original);
        EXPECT_EQ(split_file(dos(c.file), c.part_size, c.overwrite, {}), c.result);
        if (c.result != SplitResult::Split && c.size) {
            EXPECT_EQ(read_file(linux(c.file)), original); // untouched
            // One directory entry means that a refused split has left no part behind.
            EXPECT_EQ(std::distance(fs::directory_iterator(m_temp.path()), fs::directory_iterator()), 1);
        }
    }
}

TEST_F(FileTools, PartsAreCutFromTheEnd)
{
    const std::string original = random_bytes(25000, 9);
    write_file(linux("data.bin"), original);
    std::vector<std::string> order;
    // The cancel callback serves as a probe between parts. It looks for data.002 before data.003,
    // so the expected order can only arise if data.003 was already there at a call when data.002
    // was not.
    ToolEvents events { [&] {
                           for (const char* part : { "data.002", "data.003" })
                               if (fs::exists(linux(part)) && std::find(order.begin(), order.end(), part) == order.end())
                                   order.push_back(part);
                           return false;
                       },
        nullptr };
    ASSERT_EQ(split_file(dos("data.bin"), 10000, false, events), SplitResult::Split);
    EXPECT_EQ(order, (std::vector<std::string> { "data.003", "data.002" }));
    EXPECT_EQ(read_file(linux("data.001")), original.substr(0, 10000));
    EXPECT_EQ(read_file(linux("data.002")), original.substr(10000, 10000));
    EXPECT_EQ(read_file(linux("data.003")), original.substr(20000));

    // Cancelled after the first part: what was written stays, the file is shortened.
    clear();
    write_file(linux("data.bin"), original);
    // Cancels at the first question, yet data.003 is complete afterwards, so the question comes
    // after a part has been written and not in the middle of one.
    ToolEvents cancel { [] { return true; }, nullptr };
    EXPECT_EQ(split_file(dos("data.bin"), 10000, false, cancel), SplitResult::Cancelled);
    EXPECT_EQ(read_file(linux("data.003")), original.substr(20000));
}

TEST_F(FileTools, JoinTakesRepeatsSkipsWhatItCannotOpenAndRefusesItsOwnInput)
{
    write_file(linux("a.txt"), "alpha ");
    write_file(linux("b.txt"), "beta ");
    std::vector<std::string> skipped;
    std::vector<std::size_t> added;
    // The index passed to the first callback counts the sources from 1 and includes the one that
    // cannot be opened, hence 1 to 4. A skipped source does not fail the join; it is reported
    // through the callback and in the outcome.
    const auto outcome = join_files(dos("all.txt"), { dos("a.txt"), dos("missing.txt"), dos("b.txt"), dos("a.txt") }, {},
        [&](std::size_t i, const std::string&) { added.push_back(i); }, [&](const std::string& s) { skipped.push_back(s); });
    EXPECT_EQ(outcome.result, JoinResult::Joined);
    EXPECT_EQ(read_file(linux("all.txt")), "alpha beta alpha ");
    EXPECT_EQ(outcome.skipped, (std::vector<std::string> { dos("missing.txt") }));
    EXPECT_EQ(skipped, outcome.skipped);
    EXPECT_EQ(added, (std::vector<std::size_t> { 1, 2, 3, 4 }));
    // The target spelled otherwise is still one of the sources: nothing is written.
    EXPECT_EQ(join_files("c:\\A.TXT", { dos("a.txt"), dos("b.txt") }, {}, nullptr, nullptr).result, JoinResult::TargetIsSource);
    EXPECT_EQ(read_file(linux("a.txt")), "alpha ");
    // A target that cannot be created is an error, unlike a source that cannot be opened.
    EXPECT_EQ(join_files("C:\\NODIR\\ALL.TXT", { dos("a.txt") }, {}, nullptr, nullptr).result, JoinResult::CreateError);
}

TEST_F(FileTools, BooQuickFixRemovesOnlyTrailingPadding)
{
    struct Case {
        // Built with an explicit length, because a plain literal would end at its first zero byte.
        std::string data;
        // The most zero bytes that may be taken off the end: four zeros with a limit of 3 lose
        // three, two zeros with the same limit lose two.
        int bytes;
        int removed;
    } cases[] = {
        { std::string("abc\0\0", 5), 3, 2 },
        { std::string("abc\0\0\0\0", 7), 3, 3 },
        { std::string("abc\0", 4), 1, 1 },
        { "abc", 2, 0 },
        { std::string("\0", 1), 3, 1 },
        { "", 3, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.size());
        write_file(linux("f.boo"), c.data);
        // Starts at -1 so that the row expecting 0 proves that the function sets the count itself.
        int removed = -1;
        ASSERT_EQ(boo_quick_fix(dos("f.boo"), c.bytes, removed), QuickFixResult::Fixed);
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(read_file(linux("f.boo")), c.data.substr(0, c.data.size() - c.removed));
    }
    int removed = 0;
    EXPECT_EQ(boo_quick_fix(dos("none.boo"), 1, removed), QuickFixResult::FileError);
    EXPECT_EQ(backup_path("C:\\IN\\DATA.BIN", ".BAK"), "C:\\IN\\DATA.bak");
    // The dot in the directory IN.D is not taken for an extension. The new extension may come with
    // or without its dot and is written in lower case.
    EXPECT_EQ(backup_path("C:\\IN.D\\DATA", "bak"), "C:\\IN.D\\DATA.bak");
}

} // namespace
} // namespace velmora
