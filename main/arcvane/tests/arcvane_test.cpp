// Arcvane: its reading of the exchange, the member names it refuses, and
// the program itself with Debian's zip and unzip on real files.
#include "zip_writer.h"

#include <arcvane/arcvane.h>

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <text/ascii.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// Turns a Linux path into the DOS form the exchange file carries: /tmp/x becomes Z:\tmp\x, and
// with directory set Z:\tmp\x\.
std::string z_path(const fs::path& path, bool directory = false)
{
    std::string dos = "Z:" + path.string();
    for (auto& c : dos)
        if (c == '/')
            c = '\\';
    if (directory && dos.back() != '\\')
        dos += '\\';
    return dos;
}

TEST(ArcvaneRules, MemberNamesThatLeaveTheTargetAreRefused)
{
    // Dots are refused only as a whole path component: "..a/b.." passes, while "sub/../../x"
    // climbs one level above the target. Drive colons, backslashes and the empty name are refused
    // as well.
    struct Case {
        const char* name;
        bool unsafe;
    } cases[] = {
        { "a.txt", false }, { "sub/b.txt", false }, { "sub/", false }, { "..a/b..", false }, { "../evil", true }, { "/tmp/abs", true },
        { "sub/../../x", true }, { "..", true }, { "c:x", true }, { "a\\..\\b", true }, { "", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(arcvane::unsafe_member(c.name), c.unsafe) << c.name;
    // Each wildcard character is wrapped in brackets, the opening bracket included, so that a
    // member name used as a pattern matches only itself.
    EXPECT_EQ(arcvane::literal_pattern("a*b?[c].txt"), "a[*]b[?][[]c].txt");
    // One flag comes back per member line, in archive order; the two heading lines and the totals
    // line add none, so five lines give two flags.
    EXPECT_EQ(arcvane::link_flags({ "Archive:  x.zip", "Zip file size: 1 bytes, number of entries: 2",
                  "-rw-r--r--  3.0 unx        1 bx stor 80-Jan-01 00:00 a b.txt", "lrwxrwxrwx  3.0 unx        4 bx stor 80-Jan-01 00:00 l",
                  "2 files, 5 bytes uncompressed, 5 bytes compressed:  0.0%" }),
        (std::vector<bool> { false, true }));
    EXPECT_FALSE(arcvane::parse_exchange({ "ZIP", "zip", "" }));
    // Four lines are present here, so it is the verb that gets this exchange refused; the one
    // before has only three lines.
    EXPECT_FALSE(arcvane::parse_exchange({ "RUN", "sh", "", "x y" }));
    // The verb is accepted in lower case and with a carriage return left at its end.
    const auto parsed = arcvane::parse_exchange({ "unzip\r", "unzip", "-o", "Z:\\A.ZIP Z:\\OUT\\" });
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->verb, "UNZIP");
    EXPECT_EQ(arcvane::split_paths(parsed->paths), (std::pair<std::string, std::string> { "Z:\\A.ZIP", "Z:\\OUT\\" }));
}

// Runs the built program on a fresh directory tree for each test; the exchange file in home
// carries the request in and the result out.
class ArcvaneProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the two tools
        // reports no failure.
        if (!test_support::find_program("zip") || !test_support::find_program("unzip"))
            GTEST_SKIP() << "zip and unzip are installed by scripts/setup.sh";
        for (const char* dir : { "home", "in", "out", "temp" })
            fs::create_directories(m_root / dir);
    }
    fs::path at(const char* name) const { return m_root / name; }
    // Writes the request, runs the program and returns its exit code, or -1 when the wait yields
    // none. Zero only means that a result was written; whether the work succeeded is read with
    // result().
    int arcvane(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& line : lines)
            text += line + "\r\n";
        write_file(at("home") / "arcvane.dat", text);
        test_support::Process process({ ARCVANE_EXE, at("home").string() }, {});
        return process.wait(std::chrono::seconds(60)).value_or(-1);
    }
    // The program replaces the first line of the exchange file, the verb, with its result.
    std::string result() const
    {
        const std::string data = read_file(at("home") / "arcvane.dat");
        return data.substr(0, data.find("\r\n"));
    }

    test_support::TempDir m_temp { "velmora-arcvane-" };
    // Must stay declared after m_temp, because members are initialised in declaration order and
    // this one reads the path from it.
    fs::path m_root { m_temp.path() };
};

TEST_F(ArcvaneProgram, ZipsAListAndUnzipsItBackIntoTheTarget)
{
    // The explicit length 4 keeps the bytes after the leading NUL; without it the string would end
    // up empty.
    const std::vector<std::pair<const char*, std::string>> files = { { "one.bin", std::string("\x00\x01\x02\xFF", 4) }, { "two.txt", "two\r\n" },
        { "three.dat", std::string(100000, 'x') } };
    std::string list;
    for (const auto& [name, data] : files) {
        write_file(at("in") / name, data);
        list += z_path(at("in") / name) + "\r\n";
    }
    write_file(at("temp") / "arcvane.lst", list);
    const std::string archive = z_path(at("temp") / "pack.zip");
    // The second path names the list, not a file to pack: the count of 3 below shows that its
    // entries were archived.
    ASSERT_EQ(arcvane({ "ZIP", "zip", "-q", archive + " " + z_path(at("temp") / "arcvane.lst") }), 0);
    EXPECT_EQ(result(), "ZIP archive " + text::to_lower(archive) + " created with 3 file(s).");

    ASSERT_EQ(arcvane({ "UNZIP", "unzip", "-o", archive + " " + z_path(at("out"), true) }), 0);
    // Finding the text at position 0 makes this a prefix check, so whatever follows the count is
    // left open.
    EXPECT_EQ(result().rfind("UNZIP: 3 file(s) extracted", 0), 0u) << result();
    for (const auto& [name, data] : files)
        EXPECT_EQ(read_file(at("out") / name), data) << name;
    // After an UNZIP the program leaves the extracted files in home, one DOS path per line, with
    // the target directory in lower case.
    const std::string extracted = read_file(at("home") / "arcvane.lst");
    EXPECT_NE(extracted.find(text::to_lower(z_path(at("out"), true)) + "two.txt\r\n"), std::string::npos) << extracted;
}

TEST_F(ArcvaneProgram, NamesOutsideTheTargetAndLinksAreRefusedAndReported)
{
    // This absolute path itself serves as a member name, so a file appearing here would mean that
    // extraction had left the target.
    const fs::path outside = m_root / "abs";
    write_file(at("temp") / "evil.zip",
        zip_writer::make_zip({ { "../evil", "escaped" }, { outside.string(), "absolute" }, { "link", "/etc", true }, { "good.txt", "fine" } }));
    ASSERT_EQ(arcvane({ "UNZIP", "unzip", "", z_path(at("temp") / "evil.zip") + " " + z_path(at("out"), true) }), 0);
    EXPECT_EQ(read_file(at("out") / "good.txt"), "fine");
    EXPECT_FALSE(fs::exists(m_root / "evil"));
    // unzip by itself drops a leading "../" and would put the file here, so its absence shows that
    // the member was never handed over.
    EXPECT_FALSE(fs::exists(at("out") / "evil"));
    EXPECT_FALSE(fs::exists(outside));
    // Likewise for the absolute name, which unzip would recreate below the target without its
    // leading slash.
    EXPECT_FALSE(fs::exists(at("out") / outside.relative_path()));
    // symlink_status looks at the link itself instead of following it to /etc.
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("out") / "link")));
    const std::string said = result();
    EXPECT_NE(said.find("1 file(s) extracted"), std::string::npos) << said;
    // The refused names must appear in the result although the good member was extracted.
    EXPECT_NE(said.find("../evil"), std::string::npos) << said;
    EXPECT_NE(said.find(outside.string()), std::string::npos) << said;

    // Nothing safe at all: an error, and nothing written.
    write_file(at("temp") / "all_evil.zip", zip_writer::make_zip({ { "../evil", "escaped" }, { outside.string(), "absolute" } }));
    ASSERT_EQ(arcvane({ "UNZIP", "unzip", "-o", z_path(at("temp") / "all_evil.zip") + " " + z_path(at("out"), true) }), 0);
    EXPECT_EQ(result().rfind("ERROR", 0), 0u) << result();
    EXPECT_FALSE(fs::exists(m_root / "evil"));
    EXPECT_FALSE(fs::exists(outside));
}

TEST_F(ArcvaneProgram, FailuresAreResultsThatBeginWithError)
{
    // Each case is a whole four-line exchange: verb, program, options, paths. The last one leaves
    // out the target directory.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        { "a file that does not exist", { "ZIP", "zip", "", z_path(at("temp") / "x.zip") + " " + z_path(at("in") / "none.bin") } },
        { "a program that does not exist", { "ZIP", "no-such-zip-program", "", z_path(at("temp") / "x.zip") + " " + z_path(at("in") / "none.bin") } },
        { "a ZIP file that is none", { "UNZIP", "unzip", "", z_path(at("in") / "plain.txt") + " " + z_path(at("out"), true) } },
        { "no target", { "UNZIP", "unzip", "", z_path(at("in") / "plain.txt") } },
    };
    // Written before the loop because two of the cases name it as their archive.
    write_file(at("in") / "plain.txt", "not an archive");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed job still ends with 0, since its error text was written as the result.
        ASSERT_EQ(arcvane(c.lines), 0);
        EXPECT_EQ(result().rfind("ERROR", 0), 0u) << result();
    }
    // No exchange file it can use: it says so and leaves the file alone.
    write_file(at("home") / "arcvane.dat", "RUN\r\n");
    test_support::Process process({ ARCVANE_EXE, at("home").string() }, {});
    EXPECT_EQ(process.wait(std::chrono::seconds(30)).value_or(-1), 2);
    // Refusal comes before anything is written, so the file must match byte for byte.
    EXPECT_EQ(read_file(at("home") / "arcvane.dat"), "RUN\r\n");
}

} // namespace
