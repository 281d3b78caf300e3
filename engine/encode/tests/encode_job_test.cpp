/*
 * Runs whole encode jobs against FakeHost and compares the files, messages, report and final state
 * with fixed expectations. A test changes host.settings, stores an input with put() and passes the
 * path to encode(), whose low 16 bits carry the error number. Outputs are read back through
 * local(), which turns a DOS path into a real one. Questions the job would ask are answered in
 * advance through fields of the host, and on_pump lets a test look at or stop a job in progress.
 * Tests with a table of variants use a fresh host per row.
 */
#include "fake_host.h"

#include <codecs/uu.h>

#include <test_support/text_lines.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace encode_test;

namespace {

using test_support::lines_of;

// Lists the file names, the input and a report among them, sorted because directory_iterator gives
// no fixed order.
std::vector<std::string> files_in(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// 10240 bytes are 227 full lines of 45 bytes (10215) and a rest of 25. After the begin line and
// the data come the zero-length line, end and the sum line, 232 lines together. Headers are off so
// that begin stands first.
TEST(EncodeJob, TenKilobyteFileHasTheExpectedLines)
{
    FakeHost host;
    host.settings.headers = false;
    const std::string data = sample(10240);
    ASSERT_EQ(host.encode(host.put("in\\data.bin", data)), 0u);
    const auto lines = lines_of(read_file(host.local("c:\\in\\data.uue")));
    ASSERT_EQ(lines.size(), 1u + 227 + 1 + 1 + 1 + 1);
    EXPECT_EQ(lines[0], "begin 644 data.bin");
    for (int i = 1; i <= 227; ++i) {
        // 45 bytes become 60 characters behind the length character, which is M since 32 + 45 =
        // 77. A zero value is written as a backquote, so no blank may appear.
        ASSERT_EQ(lines[i].size(), 61u);
        ASSERT_EQ(lines[i][0], 'M');
        ASSERT_EQ(lines[i].find(' '), std::string::npos);
    }
    // The length character for 25 bytes is 32 + 25 = 57, a 9; with nine groups of four characters
    // behind it the line has 37.
    EXPECT_EQ(lines[228].substr(0, 1), "9");
    EXPECT_EQ(lines[228].size(), 37u);
    EXPECT_EQ(lines[229], "`");
    EXPECT_EQ(lines[230], "end");
    const auto sum = codecs::uu::ComputeBsdSum(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    EXPECT_EQ(lines[231], "sum -r/size " + std::to_string(sum) + "/10240");
    EXPECT_EQ(host.state.done_text, "data.bin encoded into 1 file(s)...");
}

// The XX alphabet starts with +, which therefore marks the zero-length line, and has h at position
// 45 for a full line.
TEST(EncodeJob, XxAndUserTableLines)
{
    FakeHost host;
    host.settings.headers = false;
    host.settings.code_type = 1;
    ASSERT_EQ(host.encode(host.put("in\\data.bin", sample(10240))), 0u);
    auto lines = lines_of(read_file(host.local("c:\\in\\data.xxe")));
    EXPECT_EQ(lines[1][0], 'h');
    EXPECT_EQ(lines[229], "+");

    // A user table with a blank writes the blank raw.
    FakeHost user;
    user.settings.headers = true;
    user.settings.code_type = 2;
    user.settings.user_table = std::string(vme::encode::uu_table.substr(0, 64)) + "~";
    // 90 zero bytes fill two whole lines, so the data characters show how the table writes 0.
    ASSERT_EQ(user.encode(user.put("in\\zeros.bin", std::string(90, '\0'))), 0u);
    lines = lines_of(read_file(user.local("c:\\in\\zeros.usr")));
    EXPECT_EQ(lines[1], "(code type is user defined)");
    EXPECT_EQ(lines[4], "M" + std::string(60, ' '));
}

// Swapping must not change the output, whatever the input size. The sizes lie at or next to one
// block (16384), the windows of 256000 and 300000, 16 blocks (262144), two windows of 256000 and
// 64 blocks (1048576), where an off-by-one in reading would lose or repeat a byte.
TEST(EncodeJob, SwappingGivesTheSameOutputAroundBlockAndWindowEdges)
{
    for (std::uint32_t window : { 256000u, 300000u }) {
        for (std::size_t size : { 16383u, 16384u, 16385u, 255999u, 256000u, 256001u, 262143u, 262144u, 262145u, 300001u, 512001u,
                 1048575u, 1048577u }) {
            std::string outputs[2];
            for (bool swapping : { false, true }) {
                FakeHost host;
                host.settings.single_file = false;
                host.settings.swapping = swapping;
                host.settings.swap_window = window;
                ASSERT_EQ(host.encode(host.put("in\\data.bin", sample(size, 3))), 0u);
                // Names go into the compared text together with the contents, so a different
                // number of parts shows as well.
                for (const auto& name : files_in(host.local("c:\\in\\")))
                    outputs[swapping] += name + "\n" + read_file(host.local("c:\\in\\" + name));
            }
            ASSERT_EQ(outputs[0], outputs[1]) << "size " << size << " window " << window;
        }
    }
}

// 1000 blocks of 16384 bytes are 16384000; that size must pass, and one byte more must fail with
// 1002.
TEST(EncodeJob, TheMemoryLimitIsExactlyOneThousandBlocks)
{
    FakeHost host;
    host.settings.headers = false;
    host.settings.file_type = 2;
    const std::string path = host.put("in\\big.bin", std::string(16384000, 'v'));
    EXPECT_EQ(host.encode(path), 0u);
    EXPECT_TRUE(host.exists("c:\\in\\big.uue"));

    std::filesystem::resize_file(host.local(path), 16384001);
    EXPECT_EQ(host.encode(path) & 0xFFFF, 1002u);
    EXPECT_TRUE(contains(host.messages.back().text, "ERROR VME1002: Input file exceeds Velmora's 16MB memory limit!"));
}

// The first part names the total before the later ones exist, so the count planned ahead must
// match what is written. The loop crosses the edge byte by byte: 42888 bytes still fit one part,
// 42889 need two.
TEST(EncodeJob, AnnouncedPartsAreWrittenParts)
{
    for (std::size_t size = 42880; size <= 42892; ++size) {
        FakeHost host;
        host.settings.single_file = false;
        ASSERT_EQ(host.encode(host.put("in\\data.bin", sample(size))), 0u);
        const auto names = files_in(host.local("c:\\in\\"));
        const std::size_t parts = names.size() - 1; // the input
        // A lone part keeps the plain name; with more, the first one is numbered.
        const std::string first = read_file(host.local("c:\\in\\" + (parts == 1 ? std::string("data.uue") : std::string("data1.uue"))));
        EXPECT_TRUE(contains(first, "section 1/" + std::to_string(parts) + "   file data.bin")) << size;
        EXPECT_EQ(parts, size <= 42888 ? 1u : 2u) << size;
    }
}

// 3500 bytes at 2000 per file make three parts. A number at the end of the name pushes out the
// eighth character, longname becoming longnam1, while the styles that number the extension keep
// the name whole. The configured extension is written in lower case.
TEST(EncodeJob, NamesOfParts)
{
    struct Case {
        const char* name;
        std::function<void(JobSettings&)> apply;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        { "numbered names", [](JobSettings&) {}, { "longnam1.uue", "longnam2.uue", "longnam3.uue" } },
        { "numbered extensions", [](JobSettings& s) { s.number_by_extension = true; }, { "longname.001", "longname.002", "longname.003" } },
        { "EMBL", [](JobSettings& s) { s.embl = true; }, { "longname.uaa", "longname.uab", "longname.uac" } },
        { "own extension", [](JobSettings& s) { s.extension = ".TXT"; }, { "longnam1.txt", "longnam2.txt", "longnam3.txt" } },
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.settings.single_file = false;
        host.settings.bytes_per_file = 2000;
        c.apply(host.settings);
        ASSERT_EQ(host.encode(host.put("in\\longname.bin", sample(3500))), 0u) << c.name;
        auto names = files_in(host.local("c:\\in\\"));
        names.erase(std::find(names.begin(), names.end(), "longname.bin"));
        EXPECT_EQ(names, c.files) << c.name;
    }
}

// EMBL parts open with a three-line table block, so begin is at index 3. Zero bytes appear as
// blanks, and the data lines end with a letter that runs backwards from z. A part names its
// successor in an include line, and the successor says in its begin line which part it is.
TEST(EncodeJob, EmblParts)
{
    FakeHost host;
    host.settings.single_file = false;
    host.settings.bytes_per_file = 2000;
    host.settings.embl = true;
    host.settings.headers = false;
    ASSERT_EQ(host.encode(host.put("in\\base.bin", std::string(3500, '\0'))), 0u);
    const auto one = lines_of(read_file(host.local("c:\\in\\base.uaa")));
    const auto two = lines_of(read_file(host.local("c:\\in\\base.uab")));
    EXPECT_EQ(one[0], "table");
    EXPECT_EQ(one[3], "begin 644 base.bin");
    EXPECT_EQ(one[4], "M" + std::string(60, ' ') + "z");
    EXPECT_EQ(one[5].back(), 'y');
    EXPECT_EQ(one.back(), "include base.uab");
    EXPECT_EQ(two[0], "table");
    EXPECT_EQ(two[3], "begin part b base.uab");

    // With one output file the EMBL setting does not change the extension.
    FakeHost single;
    single.settings.embl = true;
    ASSERT_EQ(single.encode(single.put("in\\base.bin", "x")), 0u);
    EXPECT_TRUE(single.exists("c:\\in\\base.uue"));
}

TEST(EncodeJob, BeginLineVariants)
{
    struct Case {
        const char* name;
        std::function<void(FakeHost&)> apply;
        std::string begin;
    };
    const std::vector<Case> cases = {
        { "custom mode", [](FakeHost& h) { h.settings.custom_mode = true; h.settings.mode_value = "600"; }, "begin 600 setup.exe" },
        { "attribute tag",
            [](FakeHost& h) {
                h.settings.dos_attributes = true;
                // Without write permission the file counts as read-only, which shows in the tag
                // while the mode stays 644.
                chmod(h.local("c:\\in\\setup.exe").c_str(), 0444);
            },
            "begin 644 setup.exe [ra]" },
        { "descriptive name",
            [](FakeHost& h) {
                h.settings.descriptive_name = true;
                // Double quotes in the name turn into single ones, as the name itself stands
                // between double quotes.
                h.ini["test/descriptive"] = "My \"Setup\" Program";
            },
            "begin 644 \"My 'Setup' Program\"" },
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.settings.headers = false;
        const std::string input = host.put("in\\setup.exe", "abc");
        // The row's change comes after put() because one of the rows alters the permissions of the
        // stored file.
        c.apply(host);
        ASSERT_EQ(host.encode(input), 0u) << c.name;
        EXPECT_EQ(lines_of(read_file(host.local("c:\\in\\setup.uue")))[0], c.begin) << c.name;
    }
}

// A stopped job drops the part being written and keeps the finished one. The clean run of the same
// data gives the reference for part one, which must be complete and unchanged.
TEST(EncodeJob, StopInPartTwoKeepsPartOne)
{
    const std::string data = sample(200000, 5);
    FakeHost clean;
    clean.settings.single_file = false;
    ASSERT_EQ(clean.encode(clean.put("in\\data.bin", data)), 0u);

    FakeHost host;
    host.settings.single_file = false;
    const std::string input = host.put("in\\data.bin", data);
    ASSERT_TRUE(host.reports.VMEOPENREPORT(true, "c:\\in\\"));
    // The first pump that sees data2.uue sets the stop, so the interrupt comes while part two is
    // being written.
    host.on_pump = [](FakeHost& h) {
        if (h.exists("c:\\in\\data2.uue"))
            h.state.stop = true;
    };
    const std::uint32_t result = host.encode(input);
    EXPECT_EQ(result & 0xFFFF, 909u);
    EXPECT_EQ(read_file(host.local("c:\\in\\data1.uue")), read_file(clean.local("c:\\in\\data1.uue")));
    EXPECT_FALSE(host.exists("c:\\in\\data2.uue")) << "the part in progress does not stay behind";
    EXPECT_FALSE(host.exists("c:\\in\\data3.uue"));
    EXPECT_TRUE(host.state.done_text.starts_with("Velmora Interrupt: "));
    EXPECT_TRUE(host.state.done_text.ends_with("% of data.bin processed..."));
    const std::string report = report_text(host);
    EXPECT_TRUE(report.ends_with("<<<" + host.state.done_text + ">>>\r\n" + std::string(33, '-') + "\r\n")) << report;
    // The flag must be down again, or it would stop the next job too.
    EXPECT_FALSE(host.state.stop);
    EXPECT_FALSE(host.state.encoding);
}

// Walks through the outcomes when the output name is taken. The answers feed the question about
// the existing file, the boxes the further question for a read-only one. A refusal is no error:
// the result stays 0, and the report line and done_text tell of it. Attributes that cannot be
// changed give 907.
TEST(EncodeJob, ExistingOutputFiles)
{
    struct Case {
        const char* name;
        bool exists, read_only, automatic;
        int level;
        std::vector<std::optional<ExistsAnswer>> answers;
        std::vector<int> boxes;
        bool overwritten;
        std::uint16_t error;
        std::string report_line;
        std::string other_file;
        bool fixed_attributes { false };
        bool cancels_batch { false };
    };
    using A = ExistsAnswer;
    // At level 2 without automatic overwriting the job asks nothing and leaves the old file.
    // Automatic overwriting skips the first question but still asks about a read-only file. Cancel
    // differs from skip by also sending a suite command.
    const std::vector<Case> cases = {
        { "new file", false, false, false, 0, {}, {}, true, 0, "Encoding File: c:\\in\\data.uue", "" },
        { "automatic", true, false, true, 2, {}, {}, true, 0, "File overwritten.", "" },
        { "low level, no answer", true, false, false, 2, {}, {}, false, 0, "\"data.uue\" not overwritten.", "" },
        { "overwrite", true, false, false, 0, { A::Overwrite }, {}, true, 0, "File overwritten.", "" },
        { "read-only, yes", true, true, false, 0, { A::Overwrite }, { vme::encode::id_yes }, true, 0,
            "Attempting to overwrite System, Hidden or Read Only file.", "" },
        { "read-only, automatic, no", true, true, true, 2, {}, { vme::encode::id_no }, false, 0, "\"data.uue\" not overwritten.", "" },
        { "read-only, cancel", true, true, false, 0, { A::Overwrite }, { vme::encode::id_cancel }, false, 0,
            "\"data.uue\" not overwritten.", "" },
        { "read-only, attributes fixed", true, true, false, 1, { A::Overwrite, A::Skip }, { vme::encode::id_yes }, false, 907,
            "File Attributes could not be changed...overwrite aborted.", "", true },
        { "rename", true, false, false, 0, { A::Rename }, {}, false, 0, "User selected output filename: other.uue", "other.uue" },
        { "skip", true, false, false, 1, { A::Skip }, {}, false, 0, "\"data.uue\" skipped.", "" },
        { "cancel", true, false, false, 0, { A::Cancel }, {}, false, 0, "\"data.uue\" skipped.", "", false, true },
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.settings.auto_overwrite = c.automatic;
        host.settings.interact_level = static_cast<std::int16_t>(c.level);
        host.reports.VMEOPENREPORT(true, "c:\\rep\\");
        std::filesystem::create_directories(host.local("c:\\rep\\"));
        host.reports.VMEOPENREPORT(true, "c:\\rep\\");
        const std::string input = host.put("in\\data.bin", "payload");
        if (c.exists) {
            host.put("in\\data.uue", "old");
            if (c.read_only)
                chmod(host.local("c:\\in\\data.uue").c_str(), 0444);
        }
        if (c.fixed_attributes)
            host.ini["test/fixed-attributes"] = "1";
        host.exists_answers.assign(c.answers.begin(), c.answers.end());
        host.box_answers.assign(c.boxes.begin(), c.boxes.end());
        host.new_names.push_back(std::string("other.uue"));
        const std::uint32_t result = host.encode(input);
        EXPECT_EQ(result & 0xFFFF, c.error) << c.name;
        const std::string now = read_file(host.local("c:\\in\\data.uue"));
        EXPECT_EQ(now != "old" && !now.empty(), c.overwritten) << c.name;
        if (c.exists && !c.overwritten) {
            EXPECT_EQ(now, "old") << c.name;
        }
        if (!c.other_file.empty()) {
            EXPECT_TRUE(contains(read_file(host.local("c:\\in\\" + c.other_file)), "begin 644 data.bin")) << c.name;
        }
        EXPECT_TRUE(contains(report_text(host), c.report_line + "\r\n")) << c.name << "\n" << report_text(host);
        EXPECT_EQ(!host.suite_commands.empty(), c.cancels_batch) << c.name;
        if (c.cancels_batch) {
            EXPECT_EQ(host.suite_commands[0], (std::pair<std::uint16_t, std::int32_t>(24, 3)));
        }
        // A renamed output counts as success although data.uue was left alone.
        EXPECT_EQ(host.state.done_text, c.overwritten || !c.other_file.empty() ? "data.bin encoded into 1 file(s)..." : "File encode unsuccessful...")
            << c.name;
    }
}

// Option 0 writes beside the input, 1 takes the directory picked in the dialog, 2 the set
// directory. If the set directory is absent, the job reports 906 yet goes on with the one picked
// in the dialog, so the file must exist in that case too.
TEST(EncodeJob, DirectoryOptions)
{
    struct Case {
        std::int16_t option;
        bool set_exists;
        std::string expected;
        std::uint16_t error;
    };
    const std::vector<Case> cases = {
        { 0, true, "c:\\in\\data.uue", 0 },
        { 1, true, "c:\\picked\\data.uue", 0 },
        { 2, true, "c:\\set\\data.uue", 0 },
        { 2, false, "c:\\picked\\data.uue", 906 },
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.settings.dir_option = c.option;
        host.ini["test/dialog-dir"] = "c:\\picked\\";
        std::filesystem::create_directories(host.local("c:\\picked\\"));
        if (c.set_exists)
            std::filesystem::create_directories(host.local("c:\\set\\"));
        EXPECT_EQ(host.encode(host.put("in\\data.bin", "abc")) & 0xFFFF, c.error);
        EXPECT_TRUE(host.exists(c.expected)) << c.expected;
    }
}

// A missing and an empty input have separate errors. The same host runs the jobs one after
// another, so a failed one must leave it able to encode the next.
TEST(EncodeJob, InputChecks)
{
    FakeHost host;
    host.reports.VMEOPENREPORT(true, "c:\\in\\");
    EXPECT_EQ(host.encode("c:\\in\\missing.bin") & 0xFFFF, 1000u);
    EXPECT_EQ(host.messages.back().text, "ERROR VME1000: Can't access encode input file: \"c:\\in\\missing.bin\"");
    EXPECT_EQ(host.messages.back().level, 1);
    EXPECT_EQ(host.encode(host.put("in\\empty.bin", "")) & 0xFFFF, 1001u);
    EXPECT_EQ(host.messages.back().text, "ERROR VME1001: Encode input file \"c:\\in\\empty.bin\" is empty!");
    EXPECT_EQ(host.state.done_text, "File encode unsuccessful...");

    // A code type above 6 counts as UUE.
    host.settings.code_type = 7;
    EXPECT_EQ(host.encode(host.put("in\\seven.bin", "abc")), 0u);
    EXPECT_TRUE(host.exists("c:\\in\\seven.uue"));
}

// Reports 001 and 003 exist, so the gap at 002 is taken. The directory comes back in lower case in
// the slot and in the ini entry. The report is compared whole, which fixes the order of its lines
// as well; the rule under the title has 34 dashes and the closing one 33.
TEST(EncodeJob, ReportOfAJobByteForByte)
{
    FakeHost host;
    std::filesystem::create_directories(host.local("c:\\out\\"));
    host.put("out\\vm_e_001.rpt", "older");
    host.put("out\\vm_e_003.rpt", "older");
    ASSERT_TRUE(host.reports.VMEOPENREPORT(true, "C:\\OUT\\"));
    EXPECT_EQ(host.reports_slots.encode_path, "c:\\out\\vm_e_002.rpt");
    EXPECT_EQ(host.ini["Velmora/EncodeReport"], "c:\\out\\vm_e_002.rpt");
    const std::string data = sample(100);
    ASSERT_EQ(host.encode(host.put("in\\data.bin", data)), 0u);
    const auto sum = codecs::uu::ComputeBsdSum(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    const std::string expected = "Velmora 2.7.3 Encode Report File:\r\n"
                                 "----------------------------------\r\n"
                                 "\r\n"
                                 "Original File: c:\\in\\data.bin\r\n"
                                 "Original File Size: 100\r\n"
                                 "Approximate Encoded File Size (total): 311\r\n"
                                 "Code Type: UUE\r\n"
                                 "Text File Type: MS-DOS\r\n"
                                 "Encoding File: c:\\in\\data.uue\r\n"
                                 "Total Number Encoded Files: 1\r\n"
                                 "sum -r/size " +
        std::to_string(sum) + "/100\r\n" + std::string(33, '-') + "\r\n";
    EXPECT_EQ(report_text(host), expected);
}

// Three parts are written to the spool directory. The record describes part one: its subject, the
// count, and a path made of the directory and an eight-character name without extension. The parts
// after it are found through the .PRT file of the same name.
TEST(EncodeJob, EmailJobRecordAndPartList)
{
    FakeHost host;
    host.settings.email_mode = true;
    host.settings.spool_directory = "c:\\spool\\";
    host.settings.single_file = false;
    host.settings.bytes_per_file = 2000;
    host.settings.file_type = 2;
    std::filesystem::create_directories(host.local("c:\\spool\\"));
    ASSERT_EQ(host.encode(host.put("in\\readme.txt", sample(3500))), 0u);
    const EMailPostData& record = host.state.email_record;
    EXPECT_EQ(record.parts, 3);
    EXPECT_EQ(record.flag, 1);
    EXPECT_EQ(record.subject, "Encoded Document: README.TXT (1/3)");
    ASSERT_TRUE(record.path.starts_with("c:\\spool\\l"));
    EXPECT_EQ(record.path.size(), std::string("c:\\spool\\").size() + 8);
    const auto list = lines_of(read_file(host.local(record.path + ".PRT")));
    // Parts two and three take two lines each, the subject and then the path.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], "Encoded Document: README.TXT (2/3)");
    EXPECT_EQ(list[2], "Encoded Document: README.TXT (3/3)");
    EXPECT_TRUE(host.exists(list[1]));
    EXPECT_TRUE(host.exists(list[3]));
    // E-mail output uses CR LF whatever the text file type.
    EXPECT_TRUE(contains(read_file(host.local(record.path + ".dat")), "\r\n"));
    EXPECT_EQ(host.state.done_text, "E-Mail/Post data encode successful...");
    // Each part is written under the spool name's upper-case letter and digits.
    int parts = 0;
    // The paths are as the job opened them, so the upper-case L is still visible, while the record
    // holds its path in lower case. Eight characters and .dat make 12; the list file is passed
    // over.
    for (const auto& path : host.opened_outputs) {
        if (!path.ends_with(".dat"))
            continue;
        ++parts;
        const std::string name = path.substr(std::string("c:\\spool\\").size());
        EXPECT_EQ(name[0], 'L') << name;
        EXPECT_EQ(name.size(), 12u) << name;
    }
    EXPECT_EQ(parts, 3);
}

// Part one has the outer message/partial headers, an empty line, then the headers of the file
// itself. Part three carries the outer headers alone, with its own number. The id line must be the
// same in both, since a mail reader joins the parts by it, while Message-ID differs.
TEST(EncodeJob, MimeHeadersOfAThreePartOutput)
{
    FakeHost host;
    host.settings.header_type = 1;
    host.settings.single_file = false;
    host.settings.bytes_per_file = 2000;
    host.settings.file_type = 2;
    ASSERT_EQ(host.encode(host.put("in\\data.bin", sample(3500))), 0u);
    const auto one = lines_of(read_file(host.local("c:\\in\\data1.uue")));
    EXPECT_TRUE(one[0].starts_with("Message-ID: <vm20261221113000"));
    EXPECT_EQ(one[1], "MIME-Version: 1.0");
    EXPECT_EQ(one[2], "Content-Description: \"UU encode of data.bin by Velmora 2.7.3\"");
    EXPECT_EQ(one[3], "Content-Type: message/partial;");
    EXPECT_EQ(one[5], "     number=1; total=3");
    EXPECT_EQ(one[6], "");
    EXPECT_EQ(one[7], "Content-Type: application/octet-stream; name=\"data.bin\"");
    EXPECT_EQ(one[8], "Content-Transfer-Encoding: X-uuencode");
    EXPECT_EQ(one[9], "Content-Disposition: attachment; filename=\"data.bin\"");
    EXPECT_EQ(one[10], "");
    EXPECT_EQ(one[11], "begin 644 data.bin");
    const auto three = lines_of(read_file(host.local("c:\\in\\data3.uue")));
    EXPECT_NE(three[0], one[0]) << "every part has its own Message-ID";
    EXPECT_EQ(three[1], "MIME-Version: 1.0");
    EXPECT_EQ(three[2], "Content-Type: message/partial;");
    EXPECT_EQ(three[3], one[4]) << "the partial id stays";
    EXPECT_EQ(three[4], "     number=3; total=3");
    EXPECT_EQ(three[5], "");
    // No multipart head was written, so no closing boundary either.
    EXPECT_EQ(three.back(), "");
    EXPECT_EQ(three[three.size() - 3], "end");
}

// The multipart head is there to put the typed text beside the file. A host without a description
// stands for a cancelled dialog; then no head is written, and the output must not end with the
// closing boundary, whose last characters are two dashes.
TEST(EncodeJob, ClosingBoundaryOnlyAfterAMultipartHead)
{
    for (bool cancelled : { false, true }) {
        FakeHost host;
        host.settings.header_type = 1;
        host.settings.description = true;
        host.settings.file_type = 2;
        if (!cancelled)
            host.description = std::vector<std::string> { "Hello there." };
        ASSERT_EQ(host.encode(host.put("in\\data.bin", "abc")), 0u);
        const std::string text = read_file(host.local("c:\\in\\data.uue"));
        EXPECT_EQ(contains(text, "Content-Type: multipart/mixed; boundary="), !cancelled);
        EXPECT_EQ(text.ends_with("--\n"), !cancelled) << text;
        if (!cancelled) {
            EXPECT_TRUE(contains(text, "Content-Type: text/plain; charset=us-ascii\n\nHello there.\n\n--vm"));
        }
    }
}

// The second file joins the message of the first: the closing boundary written after a.bin has to
// go and come back behind b.bin. Hence two opening boundaries, one closing one at the very end and
// a single MIME-Version.
TEST(EncodeJob, AllInOneMimeOutputContinuesAndSurvivesAFailedFile)
{
    FakeHost host;
    host.settings.header_type = 1;
    host.settings.all_in_one = true;
    host.settings.file_type = 0;
    const std::string a = host.put("in\\a.bin", "first file");
    const std::string b = host.put("in\\b.bin", "second file");
    ASSERT_EQ(host.encode(a), 0u);
    const std::string after_one = read_file(host.local("c:\\in\\allfiles.uue"));
    EXPECT_TRUE(after_one.ends_with("--\r\n"));

    // A file that cannot be read leaves the output as it was and open for the next.
    EXPECT_EQ(host.encode("c:\\in\\missing.bin") & 0xFFFF, 1000u);
    EXPECT_EQ(read_file(host.local("c:\\in\\allfiles.uue")), after_one);
    // Neither does one refused in its content-type choice.
    host.content_type.reset();
    host.encode(b);
    EXPECT_EQ(read_file(host.local("c:\\in\\allfiles.uue")), after_one);
    host.content_type = "text/plain";

    ASSERT_EQ(host.encode(b), 0u);
    const std::string text = read_file(host.local("c:\\in\\allfiles.uue"));
    const auto lines = lines_of(text);
    // The boundary stays in the state from one job to the next, and the second file has to use the
    // same one.
    const std::string boundary = host.state.boundary;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "--" + boundary), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "--" + boundary + "--"), 1);
    EXPECT_EQ(lines.back(), "--" + boundary + "--");
    EXPECT_TRUE(contains(text, "begin 644 a.bin"));
    EXPECT_TRUE(contains(text, "Content-Type: text/plain; name=\"b.bin\""));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "MIME-Version: 1.0"), 1);
}

// The three targets must receive the same bytes, the file output being the reference. The
// clipboard is chosen by the second argument of encode(), the data buffer by a setting.
TEST(EncodeJob, ClipboardAndDataBufferOutput)
{
    FakeHost file;
    file.settings.file_type = 2;
    ASSERT_EQ(file.encode(file.put("in\\data.bin", sample(50000))), 0u);
    const std::string expected = read_file(file.local("c:\\in\\data.uue"));

    FakeHost clip;
    clip.settings.file_type = 2;
    ASSERT_EQ(clip.encode(clip.put("in\\data.bin", sample(50000)), true), 0u);
    EXPECT_EQ(clip.clipboard, expected);
    EXPECT_EQ(clip.state.done_text, "data.bin encoded into the Clipboard...");
    EXPECT_FALSE(clip.exists("c:\\in\\data.uue"));

    FakeHost buffer;
    buffer.settings.file_type = 2;
    buffer.settings.data_buffer_mode = true;
    ASSERT_EQ(buffer.encode(buffer.put("in\\data.bin", sample(50000))), 0u);
    std::string joined;
    for (std::size_t i = 0; i < buffer.data_blocks.size(); ++i) {
        // Blocks are handed on full at 16384 bytes; the last may be shorter.
        if (i + 1 < buffer.data_blocks.size()) {
            EXPECT_EQ(buffer.data_blocks[i].size(), 16384u);
        }
        joined += buffer.data_blocks[i];
    }
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(buffer.state.done_text, "data.bin encoded into Data Buffer...");
}

// The input has four blocks of 16384 bytes: percent_done gives 2 * 100 / 4 = 50 at block two, then
// 75 and 100. The first block posts nothing, so 25 does not appear.
TEST(EncodeJob, ProgressIsPostedAtBlockChanges)
{
    FakeHost host;
    host.settings.icon_window = true;
    std::vector<std::string> titles;
    // The title is caught at each pump because the plain product name is back once the job has
    // ended.
    host.on_pump = [&](FakeHost& h) { titles.push_back(h.state.update_title); };
    ASSERT_EQ(host.encode(host.put("in\\data.bin", sample(16384 * 4))), 0u);
    EXPECT_EQ(host.percents, (std::vector<std::uint16_t> { 50, 75, 100 }));
    EXPECT_NE(std::find(titles.begin(), titles.end(), "data.bin: 75% ; Total Job: 75%"), titles.end());
    EXPECT_EQ(host.state.update_title, "Velmora");
    EXPECT_EQ(vme::encode::VMEGETPERCENTDATA(host.state), 0) << "the percent reads 0 after the job";
}

// Lines are cut at 76 characters. With no blank to break at, 100 letters split into 76 and 24, and
// the rest is joined to the next memo line by a blank. An empty memo line is kept as it is. One
// more empty line closes the text ahead of the section line.
TEST(EncodeJob, DescriptiveTextIsWrappedAtSeventySixCharacters)
{
    const std::string no_blanks(100, 'w');
    std::string words;
    while (words.size() < 90)
        words += "word ";
    words.resize(90);
    struct Case {
        std::vector<std::string> memo;
        std::vector<std::string> expected;
    };
    // In the row of words the break falls behind the blank at character 75: the next word would
    // run past 76, and the blank stays on the first line.
    const std::vector<Case> cases = {
        { { no_blanks, "next" }, { std::string(76, 'w'), std::string(24, 'w') + " next", "" } },
        { { "short", "", "lines" }, { "short", "", "lines", "" } },
        { { words }, { words.substr(0, 75), words.substr(75), "" } },
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.settings.description = true;
        host.settings.file_type = 2;
        host.description = c.memo;
        ASSERT_EQ(host.encode(host.put("in\\data.bin", "abc")), 0u);
        const auto lines = lines_of(read_file(host.local("c:\\in\\data.uue")));
        const std::vector<std::string> head(lines.begin(), lines.begin() + static_cast<long>(c.expected.size()));
        EXPECT_EQ(head, c.expected);
        EXPECT_TRUE(lines[c.expected.size()].starts_with("section 1/1   file data.bin"));
    }
}

// After a failure the finished part stays and the one in progress is removed. Room for 70000 bytes
// takes part one whole and runs out in part two; a code type without an encoder leaves no output.
// The report still gets its closing rule.
TEST(EncodeJob, FailuresEndTheJobWithoutLeavingHalfParts)
{
    struct Case {
        const char* name;
        std::function<void(FakeHost&)> apply;
        std::uint16_t error;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        { "disk full in part two", [](FakeHost& h) { h.disk_room = 70000; }, 905, { "data.bin", "data1.uue" } },
        { "no encoder for the code type", [](FakeHost& h) { h.settings.code_type = 3; }, 908, { "data.bin" } },
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.settings.single_file = false;
        const std::string input = host.put("in\\data.bin", sample(150000));
        ASSERT_TRUE(host.reports.VMEOPENREPORT(true, "c:\\in\\"));
        c.apply(host);
        EXPECT_EQ(host.encode(input) & 0xFFFF, c.error) << c.name;
        auto names = files_in(host.local("c:\\in\\"));
        names.erase(std::remove(names.begin(), names.end(), "vm_e_001.rpt"), names.end());
        EXPECT_EQ(names, c.left) << c.name;
        EXPECT_EQ(host.state.done_text, "File encode unsuccessful...") << c.name;
        EXPECT_TRUE(report_text(host).ends_with(std::string(33, '-') + "\r\n")) << c.name;
    }
}

// With swapping the next chunk is read while the current one is encoded:
// a read fault there still fails the job at that chunk, and no output of
// it is left as if complete.
TEST(EncodeJob, AReadFaultWhileSwappingFailsTheJob)
{
    // With a window of 256000 bytes the faults fall in the first, third and fifth window, so the
    // initial read and later ones are both covered.
    for (std::uint64_t readable : { std::uint64_t { 100000 }, std::uint64_t { 600000 }, std::uint64_t { 1200000 } }) {
        FakeHost host;
        host.settings.swapping = true;
        host.settings.swap_window = 256000;
        host.input_readable = readable;
        const std::string input = host.put("in\\data.bin", sample(1300000));
        EXPECT_EQ(host.encode(input) & 0xFFFF, 900u) << readable;
        EXPECT_EQ(host.state.done_text, "File encode unsuccessful...") << readable;
        // The job writes a single file, so no output may remain, however far the encoding got.
        EXPECT_FALSE(host.exists("c:\\in\\data.uue")) << readable;
    }
}

// The host has no description set, which stands for a cancelled dialog. An all-in-one output still
// needs its boundaries, as a second file follows: each of the two files gets an opening one, and
// the closing one comes last.
TEST(EncodeJob, AllInOneWithCancelledDescriptionStaysOneMessage)
{
    FakeHost host;
    host.settings.header_type = 1;
    host.settings.all_in_one = true;
    host.settings.description = true;
    host.settings.file_type = 2;
    ASSERT_EQ(host.encode(host.put("in\\a.bin", "first")), 0u);
    ASSERT_EQ(host.encode(host.put("in\\b.bin", "second")), 0u);
    const auto lines = lines_of(read_file(host.local("c:\\in\\allfiles.uue")));
    const std::string boundary = host.state.boundary;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "--" + boundary), 2);
    EXPECT_EQ(lines.back(), "--" + boundary + "--");
}
