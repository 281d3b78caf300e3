/*
 * Exercises the report files end to end against a fake host: opening, writing, viewing and
 * deleting. Opening picks a free number, writes the header and stores the path both in the slots
 * and in the INI data. Writing then depends on those slots, and viewing on the stored path. The
 * host records messages, started programs and viewer windows, so the tests can check what the user
 * would have seen.
 */
#include "fake_host.h"

#include <gtest/gtest.h>

using namespace encode_test;

TEST(ReportFiles, OpenNumbersAndHeader)
{
    FakeHost host;
    // Opening a report does not create its directory; without this line the call would fail as in
    // the CreationFailure test.
    std::filesystem::create_directories(host.local("c:\\out\\"));
    host.put("out\\vm_d_001.rpt", "x");
    host.put("out\\vm_d_002.rpt", "x");
    ASSERT_TRUE(host.reports.VMEOPENREPORT(false, "c:\\OUT\\"));
    // Numbers 1 and 2 are taken, so 3 is next, and the directory given in capitals is stored in
    // lower case.
    EXPECT_EQ(host.reports_slots.decode_path, "c:\\out\\vm_d_003.rpt");
    EXPECT_EQ(host.ini["Velmora/DecodeReport"], "c:\\out\\vm_d_003.rpt");
    EXPECT_EQ(read_file(host.local("c:\\out\\vm_d_003.rpt")),
        "Velmora 2.7.3 Decode Report File:\r\n----------------------------------\r\n\r\n");
    EXPECT_TRUE(host.reports_slots.decode_on);
    // The two kinds have separate slots: opening a decode report leaves the encode side off.
    EXPECT_FALSE(host.reports_slots.encode_on);
    EXPECT_TRUE(host.messages.empty());
}

TEST(ReportFiles, NineHundredNinetyNineIsReplacedWhenAllAreTaken)
{
    FakeHost host;
    for (int n = 1; n <= 998; ++n)
        host.put("out\\" + report_file_name(ReportKind::Decode, n), "x");
    host.put("out\\vm_d_999.rpt", "old report");
    ASSERT_TRUE(host.reports.VMEOPENREPORT(false, "c:\\out\\"));
    EXPECT_EQ(host.reports_slots.decode_path, "c:\\out\\vm_d_999.rpt");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "ERROR VME1700: Too many RPT files...overwriting file VM_D_999.RPT...");
    EXPECT_EQ(host.messages[0].level, 0);
    // The file starts with a fresh header, so the old text was replaced and not appended to.
    EXPECT_EQ(read_file(host.local("c:\\out\\vm_d_999.rpt")).substr(0, 7), "Velmora");
}

TEST(ReportFiles, WritingByKindAndLine)
{
    FakeHost host;
    std::filesystem::create_directories(host.local("c:\\out\\"));
    // With no report open a write fails.
    EXPECT_FALSE(host.reports.VMEWRITEREPORT(1, 1, "nothing open"));
    ASSERT_TRUE(host.reports.VMEOPENREPORT(true, "c:\\out\\"));
    ASSERT_TRUE(host.reports.VMEOPENREPORT(false, "c:\\out\\"));
    EXPECT_TRUE(host.reports.VMEWRITEREPORT(1, 0, "a"));
    EXPECT_TRUE(host.reports.VMEWRITEREPORT(1, 1, "b"));
    EXPECT_TRUE(host.reports.VMEWRITEREPORT(2, 1, "decode"));
    // The first argument picks the report: 1 encode, 2 decode, while 0 ends up in the decode
    // report here with both open. Only a second argument of 1 puts CR LF after the text; 0 and 2
    // leave the line open.
    EXPECT_TRUE(host.reports.VMEWRITEREPORT(0, 2, "open"));
    const std::string head_e = report_header(ReportKind::Encode), head_d = report_header(ReportKind::Decode);
    EXPECT_EQ(read_file(host.local("c:\\out\\vm_e_001.rpt")), head_e + "ab\r\n");
    EXPECT_EQ(read_file(host.local("c:\\out\\vm_d_001.rpt")), head_d + "decode\r\nopen");

    // A report that cannot be written turns both off.
    std::filesystem::remove(host.local("c:\\out\\vm_e_001.rpt"));
    // A directory under the report's name makes the write fail even for root, which removing
    // permissions would not.
    std::filesystem::create_directory(host.local("c:\\out\\vm_e_001.rpt"));
    EXPECT_FALSE(host.reports.VMEWRITEREPORT(1, 1, "lost"));
    EXPECT_EQ(host.messages.back().text, "ERROR VME1703: Problem writing to RPT file...");
    EXPECT_FALSE(host.reports_slots.encode_on);
    EXPECT_FALSE(host.reports_slots.decode_on);
    // The decode file itself is still writable, but the failed encode write switched both reports
    // off.
    EXPECT_FALSE(host.reports.VMEWRITEREPORT(2, 1, "after"));
}

TEST(ReportFiles, CreationFailure)
{
    FakeHost host;
    EXPECT_FALSE(host.reports.VMEOPENREPORT(true, "c:\\nowhere\\"));
    EXPECT_EQ(host.messages.back().text, "ERROR VME1701: Problem creating RPT file...");
    EXPECT_FALSE(host.reports_slots.encode_on);
}

TEST(ReportFiles, Viewers)
{
    struct Case {
        int option;
        std::string viewer_setting;
        bool starts;
        std::vector<std::string> argv;
        bool error;
    };
    // Option 1 starts Notepad and option 2 the configured viewer, split at spaces with the report
    // path added last. An empty setting falls back to Notepad, but a viewer that fails to start
    // does not: it is tried once and reported.
    const std::vector<Case> cases = {
        { 1, "", true, { "c:\\windows\\notepad.exe", "c:\\out\\vm_e_001.rpt" }, false },
        { 2, "c:\\tools\\view.exe /r", true, { "c:\\tools\\view.exe", "/r", "c:\\out\\vm_e_001.rpt" }, false },
        { 2, "", true, { "c:\\windows\\notepad.exe", "c:\\out\\vm_e_001.rpt" }, false },
        { 2, "c:\\tools\\gone.exe", false, { "c:\\tools\\gone.exe", "c:\\out\\vm_e_001.rpt" }, true },
    };
    for (const auto& c : cases) {
        FakeHost host;
        // An empty setting leaves the key out altogether, so the fallback is tested with a missing
        // entry.
        if (!c.viewer_setting.empty())
            host.ini["Velmora/Viewer"] = c.viewer_setting;
        host.start_succeeds = c.starts;
        host.reports.VMEVIEWNOW("c:\\out\\vm_e_001.rpt", c.option);
        ASSERT_EQ(host.started.size(), 1u);
        EXPECT_EQ(host.started[0], c.argv);
        EXPECT_EQ(!host.messages.empty(), c.error);
        if (c.error) {
            EXPECT_EQ(host.messages[0].text, "ERROR VME1502: Problem executing selected Viewer...see the HELP file.");
            EXPECT_EQ(host.messages[0].level, 2);
        }
    }

    FakeHost internal;
    internal.ini["Velmora/EncodeReport"] = "c:\\out\\vm_e_004.rpt";
    internal.reports.VMEVIEWREPORT(true, 0);
    EXPECT_EQ(internal.viewer_windows, (std::vector<std::string> { "c:\\out\\vm_e_004.rpt" }));
    // Viewing removes the stored path, so the second call finds nothing to show and the window
    // count stays at 1.
    EXPECT_EQ(internal.ini.count("Velmora/EncodeReport"), 0u);
    internal.reports.VMEVIEWREPORT(true, 0);
    EXPECT_EQ(internal.viewer_windows.size(), 1u);
}

TEST(ReportFiles, ViewerTextAndClosing)
{
    struct Case {
        std::size_t characters;
        bool truncated;
    };
    // 100-character lines: 30000 characters are all shown; of 40000 the
    // first 30000, and the note says that lines were left out.
    for (const auto& c : { Case { 30000, false }, Case { 40000, true } }) {
        FakeHost host;
        std::string text;
        // Each line is 102 bytes with its CR LF, so 300 lines take 30,600 bytes and are still not
        // truncated: line ends do not count towards the 30,000.
        for (std::size_t i = 0; i < c.characters / 100; ++i)
            text += std::string(100, 'r') + "\r\n";
        const std::string path = host.put("out\\vm_e_001.rpt", text);
        const ViewerText view = load_viewer_text(host, path);
        EXPECT_EQ(view.lines.back() == "*** Report File Truncated at 30K by Velmora***", c.truncated) << c.characters;
        std::size_t shown = 0;
        // Only full lines are counted, which leaves out the truncation note and would expose a
        // line cut in the middle.
        for (const auto& line : view.lines)
            if (line.size() == 100)
                ++shown;
        EXPECT_EQ(shown, 300u);
    }

    FakeHost host;
    // A report that cannot be opened becomes a line of viewer text, so the window still has
    // something to show.
    EXPECT_EQ(load_viewer_text(host, "c:\\out\\none.rpt").lines,
        (std::vector<std::string> { "*** ERROR VME1500: Problem opening RPT file. ***" }));
    // With no stored setting the default is to delete after viewing.
    EXPECT_TRUE(delete_after_view_setting(host));
    const std::string path = host.put("out\\vm_e_001.rpt", "x");
    // Closing stores the user's choice for next time and applies it to the file at once: false
    // keeps the report, true removes it.
    close_viewer(host, path, false);
    EXPECT_EQ(host.ini["Velmora/DeleteRPT"], "0");
    EXPECT_TRUE(host.exists(path));
    EXPECT_FALSE(delete_after_view_setting(host));
    close_viewer(host, path, true);
    EXPECT_EQ(host.ini["Velmora/DeleteRPT"], "1");
    EXPECT_FALSE(host.exists(path));
}
