/*
 * Checks the arithmetic that splits an encoded file into parts and the names those parts receive.
 * The plan is compared with a slow model that feeds one byte at a time and closes a part once its
 * written lines reach the size limit, so an error of a few bytes at a part edge shows up. Line
 * shapes come from uu_line_shape and go into plan_parts together with the size and the limit. The
 * naming tests then cover the number, extension and letter schemes as plain input and output
 * pairs.
 */
#include "encode/encode_job.h"
#include "encode/part_names.h"
#include "encode/part_plan.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vme::encode;

namespace {

// Byte-by-byte model of the encoder loop: a group is coded when a fourth
// byte arrives, a full line is written when the next group is coded, and
// after every byte a part whose count reached bytes_per_file closes.
std::uint32_t simulate_parts(std::uint32_t size, std::uint32_t line_length, std::uint32_t width, std::uint32_t bytes_per_file)
{
    // There is always a first part, so size 0 gives 1. A group or line still pending after the
    // last byte adds no part.
    std::uint32_t parts = 1, count = 0, group = 0, line_chars = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        if (group == 3) {
            // The full line is counted here, one group late. With 60-character lines, byte 46
            // starts a new group, and only byte 49 codes that group and so adds the first line to
            // count.
            if (line_chars == line_length) {
                count += width;
                line_chars = 0;
            }
            line_chars += 4;
            group = 0;
        }
        ++group;
        // The second condition matters for a limit of 0, where every byte would otherwise close a
        // part before any line was written.
        if (count >= bytes_per_file && count > 0) {
            ++parts;
            count = 0;
        }
    }
    return parts;
}

} // namespace

TEST(PartPlan, MatchesTheByteLoopForSizesAroundPartEdges)
{
    struct Case {
        std::uint32_t line_length, line_end, bytes_per_file;
        bool checksum;
    };
    const std::vector<Case> cases = {
        { 60, 2, 60000, false }, { 60, 1, 60000, false }, { 60, 2, 60000, true },
        { 20, 1, 1000, false },  { 80, 2, 5000, true },   { 60, 2, 63, false },
        { 60, 2, 1, false },
    };
    for (const auto& c : cases) {
        const LineShape shape = uu_line_shape(c.line_length, c.line_end, c.checksum, false);
        // Rounds up to whole lines, because a part closes only after a complete line. A width of
        // 63 and a limit of 60000 give 953 lines, and at 45 bytes a line the edge is 42,885.
        const std::uint32_t per_part = (c.bytes_per_file + shape.counted_width - 1) / shape.counted_width;
        const std::uint32_t edge = per_part * shape.bytes_per_line;
        for (std::uint32_t base : { edge, 2 * edge, 3 * edge + 7 }) {
            // The part count changes four bytes past an edge, so eight sizes on either side cover
            // the change. The guard keeps the unsigned subtraction from wrapping and keeps size at
            // 1 or more.
            for (std::uint32_t size = base > 8 ? base - 8 : 1; size < base + 8; ++size) {
                const PartPlan plan = plan_parts({ size, shape, c.bytes_per_file, false });
                ASSERT_EQ(plan.parts, simulate_parts(size, c.line_length, shape.counted_width, c.bytes_per_file))
                    << "size " << size << " L " << c.line_length << " B " << c.bytes_per_file;
            }
        }
    }
}

TEST(PartPlan, DefaultSettingsAnnounceOnlyPartsThatAreWritten)
{
    // 60-character lines with CR LF: 953 lines make 60,039 counted bytes,
    // the first count to reach 60,000. The line of bytes 42,841..42,885 is
    // written only once a group after it starts.
    const LineShape shape = uu_line_shape(60, 2, false, false);
    for (std::uint32_t size : { 42884u, 42886u, 42888u })
        EXPECT_EQ(plan_parts({ size, shape, 60000, false }).parts, 1u) << size;
    EXPECT_EQ(plan_parts({ 42889, shape, 60000, false }).parts, 2u);
    // The same size with the last field set stays in one part, whatever the limit says.
    EXPECT_EQ(plan_parts({ 42889, shape, 60000, true }).parts, 1u);
}

TEST(PartPlan, PartNumbersStayWithinSixteenBits)
{
    // At one 45-byte line per part this size would need about 364,000 parts. The lower bound makes
    // sure the plan stays close to the limit instead of dropping to a handful of parts.
    const PartPlan plan = plan_parts({ 16384000, uu_line_shape(60, 2, false, false), 1, false });
    EXPECT_LE(plan.parts, 65535u);
    EXPECT_GT(plan.parts, 60000u);
}

TEST(PartNames, NamesByNamingScheme)
{
    // The number is as wide as the total part count, and the base is cut so both fit in eight
    // characters: of 120 parts, number 7 leaves five letters, longn007. In the extension the
    // number has three digits and the base stays whole.
    struct Case {
        PartNameRequest request;
        std::string expected;
    };
    const std::vector<Case> cases = {
        { { "manual", ".uue", 1, 12, PartNaming::NumberInName }, "manual01.uue" },
        { { "manual", ".uue", 12, 12, PartNaming::NumberInName }, "manual12.uue" },
        { { "longname", ".uue", 1, 12, PartNaming::NumberInName }, "longna01.uue" },
        { { "longname", ".uue", 7, 120, PartNaming::NumberInName }, "longn007.uue" },
        { { "a", ".xxe", 3, 9, PartNaming::NumberInName }, "a3.xxe" },
        { { "longname", ".uue", 12, 12, PartNaming::NumberInExtension }, "longname.012" },
        { { "base", ".uue", 2, 3, PartNaming::Embl, ".uab" }, "base.uab" },
        { { "readme", ".uue", 1, 1, PartNaming::Single }, "readme.uue" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(part_file_name(c.request), c.expected);
}

TEST(PartNames, ExtensionsAndEmblLetters)
{
    EXPECT_EQ(output_extension("Default", 0), ".uue");
    EXPECT_EQ(output_extension("DEFAULT", 1), ".xxe");
    EXPECT_EQ(output_extension("default", 2), ".usr");
    // An unknown code type falls back to .uue. An explicit extension, as in the next check,
    // ignores the code type and is only lowercased.
    EXPECT_EQ(output_extension("default", 9), ".uue");
    EXPECT_EQ(output_extension(".TXT", 1), ".txt");

    EmblLetters letters;
    EXPECT_EQ(letters.extension(), ".uaa");
    letters.advance();
    EXPECT_EQ(letters.extension(), ".uab");
    EXPECT_EQ(letters.second_letter(), 'b');
    // With the first advance this makes 26 steps, so the last letter wraps to a and carries into
    // the one before it.
    for (int i = 0; i < 25; ++i)
        letters.advance();
    EXPECT_EQ(letters.extension(), ".uba");

    // The line letter runs backwards from z to a and then starts again at z, 26 letters in a
    // cycle.
    EmblLineLetter line;
    EXPECT_EQ(line.take(), 'z');
    for (int i = 0; i < 24; ++i)
        line.take();
    EXPECT_EQ(line.take(), 'a');
    EXPECT_EQ(line.take(), 'z');
}
