#include "reference_encoder.h"

#include <decode/auto_detect.h>

#include <gtest/gtest.h>

#include <cstring>

namespace vme::decode {
namespace {

    using test::encode_file;
    using test::xx_options;

    // A user table of letters, digits and ".,": "," is in no other table.
    const std::string kOddTable = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,a";

    std::string uu_text() { return encode_file("Hello, world! <> {} ~~~ 12345"); }
    std::string xx_text() { return encode_file("small", xx_options()); }

    struct DetectCase {
        const char* name;
        int mode;
        std::string text;
        std::vector<int> found;
        int result;
        std::string user_table = std::string(kXxDecodeTable);
    };

    class Detect : public ::testing::TestWithParam<DetectCase> { };

    TEST_P(Detect, FindsTheFormatsAndThePassOrder)
    {
        const DetectCase& c = GetParam();
        AutoDetector detector(c.mode, c.user_table);
        detector.scan_block(c.text);
        EXPECT_EQ(decode_pass_order(detector.found()), c.found);
        EXPECT_EQ(detector.result(), c.result);
    }

    std::vector<DetectCase> detect_cases()
    {
        std::string base64_then_uu = "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n\r\n" + uu_text();
        test::EncodeOptions odd;
        odd.table = kOddTable;
        odd.uu_blank_as_grave = false;
        std::string odd_text = encode_file(std::string("\xff\xfe\xfd\xfc,,,,", 8), odd);
        std::string plain = "begin 644 a.txt\r\nMABCDEF\r\nend\r\n";
        return {
            { "auto1_takes_the_first_marker_only", kCodeAuto1, base64_then_uu, { kCodeBase64 }, kCodeBase64 },
            { "auto2_takes_every_format", kCodeAuto2, base64_then_uu, { kCodeUue, kCodeBase64 }, kCodeBase64 },
            { "lower_case_marker", kCodeAuto1, "content-transfer-encoding: x-uue\r\n", { kCodeUue }, kCodeUue },
            { "marker_without_blank", kCodeAuto1, "Content-Transfer-Encoding:X-XXE\n", { kCodeXxe }, kCodeXxe },
            { "xbtoa_as_written", kCodeAuto1, "xbtoa Begin\n", { kCodeBtoa }, kCodeBtoa },
            { "xbtoa_in_capitals_is_not_a_marker", kCodeAuto1, "XBTOA Begin\n", {}, kCodeAuto1 },
            { "binhex_line", kCodeAuto2, "(This file must be converted with BinHex 4.0)\r\n", { kCodeBinHex }, kCodeBinHex },
            { "uu_data", kCodeAuto1, uu_text(), { kCodeUue }, kCodeUue },
            // A small XX file with its "sum -r/size" line: the blank of the
            // trailer must not drop the XX candidate.
            { "small_xx_file_with_sum_line", kCodeAuto1, xx_text(), { kCodeXxe }, kCodeXxe },
            { "xx_with_signature_after_end", kCodeAuto2, xx_text() + "-- \r\nJoe <joe@example.com>\r\n", { kCodeXxe }, kCodeXxe },
            { "characters_of_all_tables_add_nothing", kCodeAuto2, plain, {}, kCodeAuto2 },
            { "user_table_alone", kCodeAuto1, odd_text, { kCodeUser }, kCodeUser, kOddTable },
            // Each "begin" starts afresh: an XX file, then a UU file.
            { "sections_start_afresh", kCodeAuto2, xx_text() + "\r\n" + uu_text(), { kCodeUue, kCodeXxe }, kCodeXxe },
            { "nothing_found", kCodeAuto1, "Just some text\r\nwith lines\r\n", {}, kCodeAuto1 },
        };
    }

    INSTANTIATE_TEST_SUITE_P(Inputs, Detect, ::testing::ValuesIn(detect_cases()),
        [](const auto& case_info) { return std::string(case_info.param.name); });

    TEST(Detect, Base64MarkerIsReported)
    {
        AutoDetector detector(kCodeAuto2, kXxDecodeTable);
        detector.scan_block("Content-Transfer-Encoding: BASE64\n");
        EXPECT_TRUE(detector.saw_base64_marker());
    }

    TEST(Detect, PollEndsTheDetection)
    {
        AutoDetector detector(kCodeAuto2, kXxDecodeTable);
        int lines = 0;
        detector.set_poll([&] { return ++lines < 2; });
        detector.scan_block("one\ntwo\nthree\ncontent-transfer-encoding: base64\n");
        EXPECT_TRUE(detector.interrupted());
        EXPECT_EQ(detector.found(), 0u);
    }

    class StringSource final : public DetectSource {
    public:
        explicit StringSource(std::string text)
            : m_text(std::move(text))
        {
        }
        std::size_t read(char* dest, std::size_t max) override
        {
            std::size_t n = std::min(max, m_text.size() - m_at);
            std::memcpy(dest, m_text.data() + m_at, n);
            m_at += n;
            return n;
        }
        void step_back(std::size_t count) override { m_at -= std::min(count, m_at); }

    private:
        std::string m_text;
        std::size_t m_at { 0 };
    };

    TEST(Detect, MarkerCutByTheBlockEdgeIsFoundInTheNextBlock)
    {
        for (std::size_t cut : { 1u, 10u, 30u }) {
            std::string text;
            std::string marker = "Content-Transfer-Encoding: base64\r\n";
            while (text.size() + 40 < kDetectBlockSize - cut)
                text += "filler line of plain text here .....\r\n";
            text += std::string(kDetectBlockSize - cut - text.size() - 2, 'y') + "\r\n";
            ASSERT_EQ(text.size(), kDetectBlockSize - cut);
            text += marker + "QUJD\r\n";
            StringSource source(text);
            AutoDetector detector(kCodeAuto1, kXxDecodeTable);
            int blocks = 0;
            detect_over(source, detector, [&] { ++blocks; });
            EXPECT_EQ(detector.result(), kCodeBase64) << "cut " << cut;
            EXPECT_EQ(blocks, 1);
        }
    }

} // namespace
} // namespace vme::decode
