/*
 * Encodes generated bytes with the reference encoder, decodes the text through the engine on an
 * in-memory disk and compares the output byte for byte. Each parameter picks a format, a size,
 * whether the input is read through a swap window, and the output name. The test body first sets
 * the code type and stores the input, then sets the memory mode and logging, and only then runs
 * the decode. Afterwards it checks the result words, the output path, the done text, the log and
 * the report.
 */
#include "decode_fixture.h"
#include "memory_source.h"
#include "reference_encoder.h"

#include <gtest/gtest.h>

namespace vme::decode {
namespace {

    using test::DecodeFixture;
    using test::encode_file;
    using test::EncodeOptions;
    using test::pattern_bytes;
    using test::word_error;
    using test::word_warning;

    const std::string kUserTable = "ZYXWVUTSRQPONMLKJIHGFEDCBA9876543210zyxwvutsrqponmlkjihgfedcba()";

    enum class Format { Uu, Xx, User, UuChecksums, Embl };

    struct RoundTripCase {
        Format format;
        std::size_t size;
        bool swapping { false };
        // The begin line's length sets where the CR LF pairs fall against
        // the 16 KB blocks: with an odd one some pair is split by a block
        // edge, with an even one never.
        std::string name { "data.bin" };
    };

    std::string format_name(Format f)
    {
        switch (f) {
        case Format::Uu: return "uu";
        case Format::Xx: return "xx";
        case Format::User: return "user";
        case Format::UuChecksums: return "uu_line_checksums";
        case Format::Embl: return "embl";
        }
        return "";
    }

    class RoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

    TEST_P(RoundTrip, DecodesToTheOriginalBytes)
    {
        const RoundTripCase& c = GetParam();
        DecodeFixture f;
        std::string data = pattern_bytes(c.size);
        EncodeOptions o;
        o.name = c.name;
        std::string first_input = "c:\\in\\data.uue";
        switch (c.format) {
        case Format::Uu:
            f.engine.settings().code_type = code_number(CodeType::Uue);
            f.files().put(first_input, encode_file(data, o));
            break;
        case Format::Xx:
            // This assignment replaces the whole option set, including the name given above, so
            // the name has to be set again.
            o = test::xx_options();
            o.name = c.name;
            f.engine.settings().code_type = code_number(CodeType::Xxe);
            f.files().put(first_input, encode_file(data, o));
            break;
        case Format::User:
            // The encoder's table gets 65 characters, the 64 of kUserTable and one more, while the
            // engine's setting takes just the 64.
            o.table = kUserTable + "(";
            o.uu_blank_as_grave = false;
            f.engine.settings().code_type = code_number(CodeType::User);
            f.engine.settings().user_table = kUserTable;
            f.files().put(first_input, encode_file(data, o));
            break;
        case Format::UuChecksums:
            o.line_checksums = true;
            f.engine.settings().code_type = code_number(CodeType::Uue);
            f.files().put(first_input, encode_file(data, o));
            break;
        case Format::Embl: {
            f.engine.settings().code_type = code_number(CodeType::Auto1);
            auto parts = test::encode_embl(data, "data", 150);
            // Every part lies on the disk under its own name, but only the first is passed to
            // decode. The output can match data only if the engine finds the others by itself.
            for (const auto& part : parts)
                f.files().put("c:\\in\\" + part.name, part.text);
            first_input = "c:\\in\\" + parts.front().name;
            break;
        }
        }
        // An odd name length marks the cases meant to split a CR LF pair, such as "datax.bin" with
        // 9 characters. The assertion proves that the input really has such a split; without it a
        // changed encoder could leave these cases passing while they no longer test it.
        if (c.name.size() % 2 != 0) {
            const std::string text = f.files().data(first_input);
            bool split = false;
            for (std::size_t edge = kInputBlockSize; edge < text.size(); edge += kInputBlockSize)
                split = split || (text[edge - 1] == '\r' && text[edge] == '\n');
            ASSERT_TRUE(split) << "no CR LF pair is split by a block edge";
        }
        if (c.swapping) {
            f.engine.settings().memory_mode = 1;
            f.engine.settings().swap_window_bytes = 256000;
        }
        f.engine.settings().log_decodes = 1;
        const std::string out_path = "c:\\in\\" + c.name;
        std::uint32_t result = f.decode(first_input);
        ASSERT_TRUE(f.files().has(out_path));
        EXPECT_TRUE(f.files().data(out_path) == data) << "sizes " << f.files().data(out_path).size()
                                                                << " vs " << data.size();
        EXPECT_EQ(word_error(result), 0);
        // Line checksums and EMBL letters make the first line long: the
        // analysis notice is the one warning. With a fixed code type the
        // line must outgrow the set line length; under auto-detection (EMBL)
        // the first line's own length counts.
        bool long_first_line = (c.format == Format::UuChecksums && c.size >= 43) || (c.format == Format::Embl && c.size >= 1);
        // The 43 is where a checksummed line reaches full length: 43 bytes need 15 groups of
        // three, as many as 45 do, while 42 need only 14. Of the sizes used here, 0, 1 and 2 stay
        // below it and give no warning.
        EXPECT_EQ(word_warning(result), long_first_line ? 501 : 0);
        EXPECT_EQ(f.last_out, out_path);
        EXPECT_EQ(f.engine.done_text(), "File(s) decoded ok...");
        ASSERT_EQ(f.engine.log().entries().size(), 1u);
        EXPECT_EQ(f.engine.log().entries()[0], out_path + " *");
        EXPECT_TRUE(f.host.reported("File checksums ok."));
    }

    std::vector<RoundTripCase> round_trip_cases()
    {
        std::vector<RoundTripCase> cases;
        // The sizes lie around two edges: 45 bytes, a full UU line, and 16384, one input block.
        // Size 0 covers a file with no data at all.
        for (Format format : { Format::Uu, Format::Xx, Format::User, Format::UuChecksums, Format::Embl })
            for (std::size_t size : { 0u, 1u, 2u, 44u, 45u, 46u, 16383u, 16384u, 16385u })
                cases.push_back({ format, size });
        cases.push_back({ Format::Uu, 1300000, true });
        cases.push_back({ Format::Xx, 900000, true });
        cases.push_back({ Format::Embl, 700000, true });
        cases.push_back({ Format::Uu, 700000, false });
        cases.push_back({ Format::Uu, 500000, false, "datax.bin" });
        cases.push_back({ Format::Uu, 500000, true, "datax.bin" });
        return cases;
    }

    // Test names must be unique within the suite, so each field that tells two cases apart adds to
    // the name. The last case becomes uu_500000_swapped_split_line_ends, and without "_swapped" it
    // would clash with the one before it.
    INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip, ::testing::ValuesIn(round_trip_cases()), [](const auto& case_info) {
        return format_name(case_info.param.format) + "_" + std::to_string(case_info.param.size)
            + (case_info.param.swapping ? "_swapped" : "") + (case_info.param.name.size() % 2 ? "_split_line_ends" : "");
    });

} // namespace
} // namespace vme::decode
