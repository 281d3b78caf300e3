// The version record: versions parsed and ordered, the record read back
// from files, replaced and removed without touching the rest of the file,
// a stamped program still running, and the verstamp command.
#include "win/version.h"

#include "test_support/files.h"
#include "test_support/programs.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Version = std::array<std::uint16_t, 4>;

// An empty `version` marks text that must be refused, so one comparison covers both accepted and
// refused input.
struct ParseCase {
    const char* text;
    std::optional<Version> version;
};

TEST(VersionText, OneToFourNumbersSeparatedByDots)
{
    // The accepted rows show that numbers left out on the right become 0. 65535 and 65536 sit on
    // either side of the 16-bit limit, so a parser that wrapped 65536 to 0 would fail here. The
    // rest leave a part empty at the start, middle or end, give a fifth number, or add a letter,
    // space or sign.
    const ParseCase cases[] = {
        { "2", Version { 2, 0, 0, 0 } },
        { "2.1", Version { 2, 1, 0, 0 } },
        { "2.1.0.3", Version { 2, 1, 0, 3 } },
        { "65535.0.0.65535", Version { 65535, 0, 0, 65535 } },
        { "", std::nullopt },
        { "2.", std::nullopt },
        { ".2", std::nullopt },
        { "2..1", std::nullopt },
        { "2.1.0.3.4", std::nullopt },
        { "65536", std::nullopt },
        { "v2.1", std::nullopt },
        { "2.1 ", std::nullopt },
        { "-1", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ver::parse_version(c.text), c.version) << '"' << c.text << '"';
    EXPECT_EQ(ver::format_version({ 2, 1, 0, 3 }), "2.1.0.3");
}

// Dereferences the parsed version unchecked, so `text` must be valid. Language and code page keep
// the defaults of `VersionStamp`.
ver::VersionStamp stamp_of(const char* text, ver::FileType type = ver::FileType::App)
{
    ver::VersionStamp stamp;
    stamp.version = *ver::parse_version(text);
    stamp.type = type;
    return stamp;
}

TEST(VersionOrder, NumbersCompareAsNumbersFromTheMajorDown)
{
    const char* ascending[] = { "0.0.0.1", "1.9", "1.10", "2", "2.0.0.1", "2.0.1", "2.1", "2.10", "10" };
    for (std::size_t k = 1; k < std::size(ascending); ++k)
        EXPECT_LT(stamp_of(ascending[k - 1]).number(), stamp_of(ascending[k]).number())
            << ascending[k - 1] << " < " << ascending[k];
}

TEST(VersionRecord, EveryFieldSurvivesTheRecord)
{
    // 513 is 0x0201, two different bytes, so a swapped byte order would come back as 258. Language
    // and code page differ from the defaults too, so a field left out of the record cannot pass
    // unnoticed.
    ver::VersionStamp stamp = stamp_of("513.2.65535.4", ver::FileType::Dll);
    stamp.language = 0x0407;
    stamp.code_page = 850;
    const auto record = ver::encode_stamp(stamp);
    // Three bytes in front of the record show that it is found from the end of the file and that
    // they are not taken for part of it.
    std::vector<std::uint8_t> file { 'a', 'b', 'c' };
    file.insert(file.end(), record.begin(), record.end());
    EXPECT_EQ(ver::read_stamp(file), stamp);
    EXPECT_EQ(ver::without_stamp(file).size(), 3u);

    // One byte less, a byte of the signature changed, a byte more behind it: no record.
    EXPECT_EQ(ver::read_stamp(std::span(file).first(file.size() - 1)), std::nullopt);
    auto changed = file;
    // XOR with a nonzero value changes the byte whatever it held, and the length stays the same,
    // so only the content can cause the refusal.
    changed[changed.size() - 5] ^= 0x20;
    EXPECT_EQ(ver::read_stamp(changed), std::nullopt);
    auto longer = file;
    longer.push_back('\n');
    EXPECT_EQ(ver::read_stamp(longer), std::nullopt);
    // Without a valid record at the very end, `without_stamp` gives back the whole input and cuts
    // nothing.
    EXPECT_EQ(ver::without_stamp(longer).size(), longer.size());
}

class StampFiles : public ::testing::Test {
protected:
    // Returns the full path, ready to be passed to the `ver` calls or to a command line.
    fs::path file(const std::string& name, const std::string& contents) const
    {
        const fs::path path = m_dir.path() / name;
        test_support::write_file(path, contents);
        return path;
    }
    // The test framework builds a new fixture object for each test, so tests never see one
    // another's files.
    test_support::TempDir m_dir { "velmora-verstamp-" };
};

TEST_F(StampFiles, StampingAgainReplacesTheRecordAndRemovingGivesTheFileBack)
{
    const std::string contents = "data of the file\n";
    const fs::path path = file("tool", contents);
    EXPECT_EQ(ver::read_file_stamp(path), std::nullopt);

    ASSERT_EQ(ver::stamp_file(path, stamp_of("1.0")), ver::StampResult::Done);
    ASSERT_EQ(ver::stamp_file(path, stamp_of("2.5")), ver::StampResult::Done);
    // The 17 bytes of contents plus one record: a second stamp that was appended behind the first
    // would make the file larger by another `kStampSize`.
    EXPECT_EQ(fs::file_size(path), contents.size() + ver::kStampSize);
    EXPECT_EQ(ver::read_file_stamp(path), stamp_of("2.5"));

    ASSERT_EQ(ver::remove_file_stamp(path), ver::StampResult::Done);
    EXPECT_EQ(test_support::read_file(path), contents);
    EXPECT_EQ(ver::remove_file_stamp(path), ver::StampResult::Done) << "a file without a record stays as it is";
    EXPECT_EQ(test_support::read_file(path), contents);
}

TEST_F(StampFiles, RefusesCompressedFilesDirectoriesAndLinks)
{
    // The length 14 is needed because the data holds zero bytes, at which a plain C string would
    // end. The literal is split before "A" because a hex escape takes in all hex digits that
    // follow, and `\x33A` would be read as one character.
    const fs::path packed = file("tool.ex_", std::string("SZDD\x88\xF0\x27\x33" "A\0\0\0\0\0", 14));
    EXPECT_EQ(ver::stamp_file(packed, stamp_of("1.0")), ver::StampResult::Compressed);
    EXPECT_EQ(fs::file_size(packed), 14u);
    EXPECT_EQ(ver::stamp_file(m_dir.path(), stamp_of("1.0")), ver::StampResult::CannotOpen);
    EXPECT_EQ(ver::stamp_file(m_dir.path() / "missing", stamp_of("1.0")), ver::StampResult::CannotOpen);
    const fs::path target = file("target", "x");
    fs::create_symlink(target, m_dir.path() / "link");
    EXPECT_EQ(ver::stamp_file(m_dir.path() / "link", stamp_of("1.0")), ver::StampResult::CannotOpen);
    // The link is refused rather than followed, so the file it points to keeps its single byte.
    EXPECT_EQ(test_support::read_file(target), "x");
}

TEST_F(StampFiles, AStampedProgramStillRuns)
{
    const auto tool = test_support::find_program("true");
    ASSERT_TRUE(tool);
    // Works on a copy, so the installed program is never written to.
    const fs::path copy = m_dir.path() / "true";
    fs::copy_file(*tool, copy);
    // The owner needs write permission for the stamping and execute permission for the run,
    // whatever mode the original had.
    fs::permissions(copy, fs::perms::owner_all);
    ASSERT_EQ(ver::stamp_file(copy, stamp_of("3.1")), ver::StampResult::Done);
    EXPECT_EQ(test_support::run_program({ copy.string() }), 0);
}

TEST_F(StampFiles, TheCommandStampsShowsAndRemoves)
{
    const fs::path a = file("a.exe", "program a");
    const fs::path b = file("b.dll", "library b");
    const std::string exe = VERSTAMP_EXE;
    // One set of options and one version apply to both files.
    EXPECT_EQ(test_support::run_program({ exe, "--type", "dll", "--language", "0407", "--codepage", "850", "2.1.3", a.string(),
                  b.string() }),
        0);
    const auto shown = test_support::run_capturing({ exe, "--show", a.string(), b.string() });
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_EQ(shown.out, a.string() + " 2.1.3.0 dll 0407 850\n" + b.string() + " 2.1.3.0 dll 0407 850\n");

    EXPECT_EQ(test_support::run_program({ exe, "--remove", a.string() }), 0);
    const auto none = test_support::run_capturing({ exe, "--show", a.string() });
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_EQ(none.out, a.string() + " none\n");
    EXPECT_EQ(test_support::read_file(a), "program a");

    // Most rows name the existing file `a`, so that a command which wrote before it had checked
    // all its arguments would be caught below. "10000" is read as hexadecimal, which makes it
    // 65536, one more than fits.
    const std::vector<std::vector<std::string>> refused = {
        { exe },
        { exe, "2.1" },
        { exe, "2.x", a.string() },
        { exe, "--type", "exe", "2.1", a.string() },
        { exe, "--language", "10000", "2.1", a.string() },
        { exe, "--codepage", "abc", "2.1", a.string() },
        { exe, "--colour", "red", "2.1", a.string() },
        { exe, "--show" },
    };
    for (const auto& argv : refused)
        EXPECT_EQ(test_support::run_program(argv), 2) << argv.back();
    EXPECT_EQ(test_support::read_file(a), "program a") << "a refused command line changes nothing";
    // This command line is well formed and only the file fails, hence 1 and not 2.
    EXPECT_EQ(test_support::run_program({ exe, "1.0", (m_dir.path() / "missing").string() }), 1);
}

} // namespace
