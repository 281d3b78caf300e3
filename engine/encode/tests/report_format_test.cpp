/*
 * Checks the fixed texts of the report files and the choice of their number. next_report_slot asks
 * a callback whether each candidate path exists, so the tests can describe a directory as a set of
 * numbers without touching the disk.
 */
#include "encode/report_format.h"

#include <gtest/gtest.h>

#include <set>

using namespace vme::encode;

TEST(ReportFormat, NamesAndHeader)
{
    EXPECT_EQ(report_file_name(ReportKind::Encode, 1), "vm_e_001.rpt");
    EXPECT_EQ(report_file_name(ReportKind::Decode, 999), "vm_d_999.rpt");
    EXPECT_EQ(report_header(ReportKind::Encode),
        "Velmora 2.7.3 Encode Report File:\r\n----------------------------------\r\n\r\n");
    // The title line has 33 characters, so the 34th is the CR that ends it.
    EXPECT_EQ(report_header(ReportKind::Decode).substr(0, 34), "Velmora 2.7.3 Decode Report File:\r");
}

TEST(ReportFormat, NumberingTakesTheFirstGap)
{
    struct Case {
        std::set<int> present;
        int expected;
        bool all_taken;
    };
    std::set<int> up_to_998;
    for (int i = 1; i <= 998; ++i)
        up_to_998.insert(i);
    std::set<int> all = up_to_998;
    all.insert(999);
    std::set<int> gap_at_500 = up_to_998;
    gap_at_500.erase(500);
    // The first gap wins, even below existing numbers: 1 and 3 give 2. Once 1 to 998 are taken the
    // answer is 999 with all_taken set, whether or not file 999 exists.
    const std::vector<Case> cases = {
        { {}, 1, false },
        { { 1, 2 }, 3, false },
        { { 1, 3 }, 2, false },
        { { 2 }, 1, false },
        { gap_at_500, 500, false },
        { up_to_998, 999, true },
        { all, 999, true },
    };
    for (const auto& c : cases) {
        const auto exists = [&](const std::string& path) {
            for (int n : c.present)
                if (path == "c:\\out\\" + report_file_name(ReportKind::Decode, n))
                    return true;
            return false;
        };
        const ReportSlot slot = next_report_slot(ReportKind::Decode, "C:\\OUT\\", exists);
        EXPECT_EQ(slot.number, c.expected);
        EXPECT_EQ(slot.all_taken, c.all_taken);
        EXPECT_EQ(slot.path, "c:\\out\\" + report_file_name(ReportKind::Decode, c.expected));
    }
    EXPECT_EQ(too_many_reports_text(ReportKind::Decode), "ERROR VME1700: Too many RPT files...overwriting file VM_D_999.RPT...");
}
