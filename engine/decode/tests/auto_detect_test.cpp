/*
 * Feeds short texts to an AutoDetector and checks which code types it reports. The table-driven
 * cases scan one block each and compare two views of the outcome: the pass order made from
 * found(), and the single type from result(). Separate tests cover a poll callback that ends the
 * scan early, and detect_over, which pulls blocks from a StringSource and must find a marker lying
 * across a block edge.
 */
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
        CodeType mode;
        std::string text;
        std::vector<CodeType> found;
        CodeType result;
        // A row that stops after result gets the XX table here; user_table_alone passes kOddTable
        // instead.
        std::string user_table = std::string(kXxDecodeTable);
    };

    class Detect : public ::testing::TestWithParam<DetectCase> { };

    TEST_P(Detect, FindsTheFormatsAndThePassOrder)
    {
        const DetectCase& c = GetParam();
        AutoDetector detector(c.mode, c.user_table);
        detector.scan_block(c.text);
        // The expected order is not that of the text: in auto2_takes_every_format the Base64
        // marker stands first, yet Uue comes ahead of it.
        EXPECT_EQ(decode_pass_order(detector.found()), c.found);
        // In each row result is the last type of found, or the mode itself when found is empty.
        EXPECT_EQ(detector.result(), c.result);
    }

    std::vector<DetectCase> detect_cases()
    {
        std::string base64_then_uu = "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n\r\n" + uu_text();
        test::EncodeOptions odd;
        odd.table = kOddTable;
        odd.uu_blank_as_grave = false;
        // The length 8 counts four high bytes and four commas. The first three bytes split into
        // the 6-bit values 63, 63, 59 and 61, which kOddTable turns into ",,79", so the encoded
        // line holds the character that tells this table apart.
        std::string odd_text = encode_file(std::string("\xff\xfe\xfd\xfc,,,,", 8), odd);
        std::string plain = "begin 644 a.txt\r\nMABCDEF\r\nend\r\n";
        return {
            { "auto1_takes_the_first_marker_only", CodeType::Auto1, base64_then_uu, { CodeType::Base64 }, CodeType::Base64 },
            { "auto2_takes_every_format", CodeType::Auto2, base64_then_uu, { CodeType::Uue, CodeType::Base64 }, CodeType::Base64 },
            { "lower_case_marker", CodeType::Auto1, "content-transfer-encoding: x-uue\r\n", { CodeType::Uue }, CodeType::Uue },
            { "marker_without_blank", CodeType::Auto1, "Content-Transfer-Encoding:X-XXE\n", { CodeType::Xxe }, CodeType::Xxe },
            { "xbtoa_as_written", CodeType::Auto1, "xbtoa Begin\n", { CodeType::Btoa }, CodeType::Btoa },
            { "xbtoa_in_capitals_is_not_a_marker", CodeType::Auto1, "XBTOA Begin\n", {}, CodeType::Auto1 },
            { "binhex_line", CodeType::Auto2, "(This file must be converted with BinHex 4.0)\r\n", { CodeType::BinHex }, CodeType::BinHex },
            { "uu_data", CodeType::Auto1, uu_text(), { CodeType::Uue }, CodeType::Uue },
            // A small XX file with its "sum -r/size" line: the blank of the
            // trailer must not drop the XX candidate.
            { "small_xx_file_with_sum_line", CodeType::Auto1, xx_text(), { CodeType::Xxe }, CodeType::Xxe },
            { "xx_with_signature_after_end", CodeType::Auto2, xx_text() + "-- \r\nJoe <joe@example.com>\r\n", { CodeType::Xxe }, CodeType::Xxe },
            { "characters_of_all_tables_add_nothing", CodeType::Auto2, plain, {}, CodeType::Auto2 },
            { "user_table_alone", CodeType::Auto1, odd_text, { CodeType::User }, CodeType::User, kOddTable },
            // Each "begin" starts afresh: an XX file, then a UU file.
            { "sections_start_afresh", CodeType::Auto2, xx_text() + "\r\n" + uu_text(), { CodeType::Uue, CodeType::Xxe }, CodeType::Xxe },
            { "nothing_found", CodeType::Auto1, "Just some text\r\nwith lines\r\n", {}, CodeType::Auto1 },
        };
    }

    INSTANTIATE_TEST_SUITE_P(Inputs, Detect, ::testing::ValuesIn(detect_cases()),
        [](const auto& case_info) { return std::string(case_info.param.name); });

    TEST(Detect, Base64MarkerIsReported)
    {
        // Capitals in the value of the marker must not keep the flag from being set.
        AutoDetector detector(CodeType::Auto2, kXxDecodeTable);
        detector.scan_block("Content-Transfer-Encoding: BASE64\n");
        EXPECT_TRUE(detector.saw_base64_marker());
    }

    TEST(Detect, PollEndsTheDetection)
    {
        AutoDetector detector(CodeType::Auto2, kXxDecodeTable);
        int lines = 0;
        // True on the first call and false on the second, so the scan has to end before the marker
        // in the fourth line.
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
        // Hands out at most what is left, so m_at never passes the end and the subtraction can't
        // wrap; once the text is used up it returns 0.
        std::size_t read(char* dest, std::size_t max) override
        {
            std::size_t n = std::min(max, m_text.size() - m_at);
            std::memcpy(dest, m_text.data() + m_at, n);
            m_at += n;
            return n;
        }
        // A step larger than what was read so far ends at offset 0.
        void step_back(std::size_t count) override { m_at -= std::min(count, m_at); }

    private:
        std::string m_text;
        std::size_t m_at { 0 };
    };

    TEST(Detect, MarkerCutByTheBlockEdgeIsFoundInTheNextBlock)
    {
        // The number of marker bytes left in the first block: 1 leaves "C", 10 leaves
        // "Content-Tr", and 30 leaves all but "e64" and the line end.
        for (std::size_t cut : { 1u, 10u, 30u }) {
            std::string text;
            std::string marker = "Content-Transfer-Encoding: base64\r\n";
            while (text.size() + 40 < kDetectBlockSize - cut)
                text += "filler line of plain text here .....\r\n";
            // Filler lines have 38 bytes, so the loop stops 3 to 40 bytes short of the target.
            // That leaves room for 1 to 38 letters and a line end, and the marker starts on a new
            // line.
            text += std::string(kDetectBlockSize - cut - text.size() - 2, 'y') + "\r\n";
            ASSERT_EQ(text.size(), kDetectBlockSize - cut);
            text += marker + "QUJD\r\n";
            StringSource source(text);
            AutoDetector detector(CodeType::Auto1, kXxDecodeTable);
            int blocks = 0;
            detect_over(source, detector, [&] { ++blocks; });
            EXPECT_EQ(detector.result(), CodeType::Base64) << "cut " << cut;
            // The callback is expected once, although the text runs over into a second block.
            EXPECT_EQ(blocks, 1);
        }
    }

} // namespace
} // namespace vme::decode
