/*
 * Checks uu_estimate against totals worked out by hand, each for a few changed settings, an input
 * size and a part count.
 */
#include "formats/uu.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vme::encode;
using vme::uu::uu_estimate;

namespace {

TEST(UuEstimate, ApproximateEncodedSize)
{
    struct Case {
        const char* name;
        std::function<void(JobSettings&)> apply;
        std::uint64_t size;
        std::uint32_t parts;
        std::uint64_t expected;
    };
    const std::vector<Case> cases = {
        // 120 + 51 + 13653.33 + 682.67
        { "standard headers", [](JobSettings&) {}, 10240, 1, 14507 },
        // less one byte a line without CR
        { "UNIX", [](JobSettings& s) { s.file_type = 2; }, 10240, 1, 14507 - 242 },
        // 4 + 32 + 133.33 + 6.67
        { "no headers, no sum", [](JobSettings& s) { s.headers = false; s.file_checksum = false; }, 100, 1, 176 },
        // 3 × 300 + 75 + 51 + 133.33 + 6.67 + 3 lines of checksums
        { "MIME, table, checksums", [](JobSettings& s) { s.header_type = 1; s.include_table = true; s.line_checksum = true; }, 100, 3, 1169 },
        // 2 × 120 + 75 + 49 + 22 + 51 + 4 + 0.27
        { "EMBL", [](JobSettings& s) { s.embl = true; }, 3, 2, 441 },
    };
    for (const auto& c : cases) {
        // Fresh settings in each round keep one case's changes out of the next; the first case
        // changes nothing and so pins the defaults.
        JobSettings settings;
        c.apply(settings);
        // The match is exact, rounding included. EXPECT_EQ lets the loop go on after a failure,
        // and the name tells which case it was.
        EXPECT_EQ(uu_estimate(settings, c.size, c.parts), c.expected) << c.name;
    }
}

} // namespace
