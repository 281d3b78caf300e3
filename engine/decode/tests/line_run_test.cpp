// Runs of full data lines are decoded where they lie in their 16 KB block;
// a line that is anything else, or whose line end or follower reaches the
// block edge, goes the general way. Whatever the place of the edge, a text
// decodes to the same bytes, result and report.
#include "decode_fixture.h"
#include "memory_source.h"
#include "reference_encoder.h"

#include <gtest/gtest.h>

#include <functional>

namespace vme::decode {
namespace {

    using test::DecodeFixture;
    using test::EncodeOptions;
    using test::pattern_bytes;

    constexpr std::size_t kBlock = 16384;

    struct Outcome {
        std::string output;
        std::uint32_t result { 0 };
        std::vector<std::string> report;
    };

    Outcome decode_text(const std::string& text)
    {
        DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        f.files().put("c:\\in\\post.uue", text);
        Outcome o;
        o.result = f.decode("c:\\in\\post.uue");
        o.output = f.files().has("c:\\in\\data.bin") ? f.files().data("c:\\in\\data.bin") : "<none>";
        // The report but for the input size, which the shift changes.
        for (const std::string& line : f.host.report)
            if (line.rfind("Input File Size: ", 0) != 0)
                o.report.push_back(line);
        return o;
    }

    struct EdgeCase {
        const char* name;
        std::string line_end;
        bool line_checksums;
        // Changes the data line (index from 0) that lies across the first
        // block edge of the unshifted text.
        std::function<void(std::string&)> change;
        bool original_bytes; // the data decodes to the bytes encoded (else the listed sum differs)
        std::uint16_t error;
        std::uint16_t warning;
    };

    class BlockEdge : public ::testing::TestWithParam<EdgeCase> { };

    TEST_P(BlockEdge, DecodesAlikeWhereverTheEdgeFalls)
    {
        const EdgeCase& c = GetParam();
        const std::string data = pattern_bytes(40000);
        EncodeOptions options;
        options.line_end = c.line_end;
        options.line_checksums = c.line_checksums;
        std::vector<std::string> lines = test::split_lines(test::encode_file(data, options), c.line_end);
        // The line that begins some 70 bytes before the edge; shifting the
        // text by 0..79 bytes moves the edge over all of it and its line end.
        std::size_t at = 0;
        std::size_t changed = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (at + 70 >= kBlock) {
                changed = i;
                break;
            }
            at += lines[i].size() + c.line_end.size();
        }
        ASSERT_GT(changed, 1u);
        if (c.change)
            c.change(lines[changed]);
        std::string body;
        for (const std::string& line : lines)
            body += line + c.line_end;

        const Outcome first = decode_text("x" + c.line_end + body);
        EXPECT_EQ(test::word_error(first.result), c.error);
        EXPECT_EQ(test::word_warning(first.result), c.warning);
        if (c.original_bytes) {
            EXPECT_TRUE(first.output == data) << first.output.size();
        }
        for (std::size_t shift = 1; shift < 80; ++shift) {
            const Outcome o = decode_text(std::string(1 + shift, 'x') + c.line_end + body);
            EXPECT_TRUE(o.output == first.output) << "shift " << shift << ": " << o.output.size() << " bytes";
            EXPECT_EQ(o.result, first.result) << "shift " << shift;
            EXPECT_EQ(o.report, first.report) << "shift " << shift;
        }
    }

    INSTANTIATE_TEST_SUITE_P(Lines, BlockEdge,
        ::testing::Values(
            EdgeCase { "lf", "\n", false, nullptr, true, 0, 0 },
            EdgeCase { "cr_lf", "\r\n", false, nullptr, true, 0, 0 },
            EdgeCase { "cr", "\r", false, nullptr, true, 0, 0 },
            EdgeCase { "cr_cr_lf", "\r\r\n", false, nullptr, true, 0, 0 },
            EdgeCase { "line_checksums", "\r\n", true, nullptr, true, 0, 501 },
            EdgeCase { "ctrl_z_behind_a_line", "\r\n", false, [](std::string& l) { l += '\x1a'; }, true, 0, 0 },
            EdgeCase { "pad_characters", "\n", false, [](std::string& l) { l.replace(5, 8, "````````"); }, false, 0, 507 },
            EdgeCase { "bad_character", "\n", false, [](std::string& l) { l[30] = '{'; }, false, 0, 504 },
            EdgeCase { "bad_last_character", "\n", false, [](std::string& l) { l.back() = '{'; }, false, 0, 504 },
            EdgeCase { "tilde", "\n", false, [](std::string& l) { l[17] = '~'; }, false, 0, 507 },
            EdgeCase { "line_cut_short", "\r\n", false, [](std::string& l) { l.resize(50); }, false, 0, 506 },
            EdgeCase { "line_too_long", "\n", false, [](std::string& l) { l += "XYZ"; }, false, 504, 0 },
            EdgeCase { "blank_line_before", "\n", false, [](std::string& l) { l = "\n" + l; }, false, 0, 507 },
            EdgeCase { "short_length_character", "\n", false, [](std::string& l) { l[0] = '%'; }, false, 0, 507 }),
        [](const auto& case_info) { return std::string(case_info.param.name); });

} // namespace
} // namespace vme::decode
