// Format detection through whole jobs, damaged input, output names,
// the dump move, interrupts and the data buffer.
#include "decode_fixture.h"
#include "memory_source.h"
#include "reference_encoder.h"

#include <decode/decode_session.h>

#include <gtest/gtest.h>

namespace vme::decode {
namespace {

    using test::DecodeFixture;
    using test::encode_file;
    using test::pattern_bytes;
    using test::word_error;
    using test::word_warning;

    // Decoders for the types the UU pass does not cover: each only says it ran.
    void install_stand_in_decoders(DecodeFixture& f)
    {
        // Indexed by code_number(), so the order has to follow the numbers of CodeType; only
        // entries 3 to 6 are used. The array is static, which lets the decoders use it after this
        // function has returned.
        static const char* kNames[] = { "", "", "", "BASE64", "BINHEX", "BTOA", "BOO" };
        // Each decoder captures its type by value, because it runs long after the loop variable is
        // gone.
        for (CodeType type : { CodeType::Base64, CodeType::BinHex, CodeType::Btoa, CodeType::Boo })
            f.engine.set_format_decoder(type, [type](DecodeSession& s) { s.report(std::string("Code Type: ") + kNames[code_number(type)]); });
    }

    // 300 bytes make six full lines of 45 and a short one of 30.
    std::string uu_text() { return encode_file(pattern_bytes(300)); }

    struct AutoCase {
        const char* name;
        CodeType code_type;
        std::string text;
        // The code types reported by the passes, in the order they ran.
        std::vector<std::string> passes;
    };

    class AutoJob : public ::testing::TestWithParam<AutoCase> { };

    TEST_P(AutoJob, RunsTheDecodersOfTheFormatsFoundInOrder)
    {
        const AutoCase& c = GetParam();
        DecodeFixture f;
        install_stand_in_decoders(f);
        f.engine.settings().code_type = code_number(c.code_type);
        f.files().put("c:\\in\\post.txt", c.text);
        f.decode("c:\\in\\post.txt");
        EXPECT_EQ(f.code_type_lines(), c.passes);
        EXPECT_EQ(f.engine.settings().code_type, code_number(c.code_type)); // the caller's type again
    }

    std::vector<AutoCase> auto_cases()
    {
        std::string base64_and_uu = "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n\r\n" + uu_text();
        test::EncodeOptions xx = test::xx_options();
        std::string small_xx = encode_file("tiny", xx);
        // Text in which the block edge cuts the marker. It is filled to 20 bytes before the edge,
        // and the line end takes two of them. The first block then ends with the 18 characters
        // "Content-Transfer-E".
        std::string edge;
        while (edge.size() < kDetectBlockSize - 20)
            edge += "some text of a long mail message\r\n";
        // The loop overshoots by part of a line; cutting back puts the marker at an exact distance
        // from the edge.
        edge.resize(kDetectBlockSize - 20);
        edge += "\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD\r\n";
        return {
            { "auto1_first_marker", CodeType::Auto1, base64_and_uu, { "BASE64" } },
            { "auto2_every_format_ascending", CodeType::Auto2, base64_and_uu, { "UUE", "BASE64" } },
            { "auto1_plain_uu", CodeType::Auto1, uu_text(), { "UUE" } },
            { "auto1_small_xx_with_sum_line", CodeType::Auto1, small_xx, { "XXE" } },
            { "auto2_xx_then_uu", CodeType::Auto2, small_xx + "\r\n" + uu_text(), { "UUE", "XXE" } },
            { "auto1_nothing_found_is_uu", CodeType::Auto1, "hello\r\n", { "UUE" } },
            { "auto2_binhex_and_btoa", CodeType::Auto2, "(This file must be converted with BinHex 4.0)\r\nxbtoa Begin\r\n",
                { "BINHEX", "BTOA" } },
            { "explicit_type_skips_detection", CodeType::Base64, uu_text(), { "BASE64" } },
            { "marker_cut_by_the_block_edge", CodeType::Auto1, edge, { "BASE64" } },
        };
    }

    INSTANTIATE_TEST_SUITE_P(Inputs, AutoJob, ::testing::ValuesIn(auto_cases()),
        [](const auto& case_info) { return std::string(case_info.param.name); });

    TEST(AutoJob, DataBufferWithAutoDetectionDecodesNothing)
    {
        DecodeFixture f;
        install_stand_in_decoders(f);
        std::string out;
        // The fixture's code type is left as it is, which is automatic detection. The job returns
        // 0 without running a pass and without asking the owner for a block.
        EXPECT_EQ(f.engine.decode_from_buffer(out, 0), 0u);
        EXPECT_TRUE(f.code_type_lines().empty());
        EXPECT_TRUE(f.host.buffer_requests.empty());
    }

    // ---------------------------------------------------------------- damage

    constexpr std::size_t kDamageSize = 60000;
    constexpr std::size_t kDamagedLine = 600; // data line number, from 1

    struct DamageCase {
        const char* name;
        // Changes the encoded lines in place, before they are joined again with their line ends.
        std::function<void(std::vector<std::string>&)> damage;
        std::uint16_t error;
        std::uint16_t warning;
        int output;              // 0 every byte, 1 all but the damaged line, 2 only the size kept
        // Whether the host must have been handed one repair script.
        bool repair_point;
    };

    class Damage : public ::testing::TestWithParam<DamageCase> { };

    // Damages one encoded file, decodes it and checks both halves of the result word, the output
    // bytes, the log entry and the repair script. In every case an output file remains.
    TEST_P(Damage, ResultWordsOutputAndRepairPoint)
    {
        const DamageCase& c = GetParam();
        std::string data = pattern_bytes(kDamageSize);
        std::vector<std::string> lines = test::split_lines(encode_file(data), "\r\n");
        c.damage(lines);
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        f.engine.settings().log_decodes = 1;
        f.files().put("c:\\in\\post.uue", text);
        std::uint32_t result = f.decode("c:\\in\\post.uue");
        EXPECT_EQ(word_error(result), c.error);
        EXPECT_EQ(word_warning(result), c.warning);
        ASSERT_TRUE(f.files().has("c:\\in\\data.bin"));
        std::string expected = data;
        // Removes bytes 26955 to 26999, so the expected file has 59955 bytes.
        if (c.output == 1)
            expected.erase((kDamagedLine - 1) * 45, 45);
        // With a line cut short, the bytes of the lost characters can't be known; only the length
        // of 60000 is checked.
        if (c.output == 2)
            EXPECT_EQ(f.files().data("c:\\in\\data.bin").size(), data.size());
        else
            EXPECT_TRUE(f.files().data("c:\\in\\data.bin") == expected) << f.files().data("c:\\in\\data.bin").size();
        EXPECT_EQ(f.engine.done_text(), "File(s) may not have decoded correctly!");
        ASSERT_EQ(f.engine.log().entries().size(), 1u);
        // A complete file would have " *" after its path.
        EXPECT_EQ(f.engine.log().entries()[0], "c:\\in\\data.bin"); // not marked complete
        if (c.repair_point) {
            // 359 lines of 45 bytes fill the buffer past its flush mark once
            // before the damaged line: the script covers that much less 1024.
            ASSERT_EQ(f.host.repairs.size(), 1u);
            // 359 times 45 is 16155, so the offset is 15131. That lies well before the damaged
            // line, whose first byte is 26955.
            EXPECT_EQ(f.host.repairs[0].offset, 359u * 45 - 1024);
            EXPECT_EQ(f.host.repairs[0].path, "c:\\in\\data.bin");
        } else {
            EXPECT_TRUE(f.host.repairs.empty());
        }
    }

    // The short line stays well formed: "%" stands for 5 bytes, which need the 8 characters kept.
    // Only the final comparison shows the loss, so the warning is 507 as for the wrong sum, and
    // there is no repair script. The line cut to 40 characters still claims 45 bytes but has 39 of
    // its 60 data characters.
    INSTANTIATE_TEST_SUITE_P(Cases, Damage,
        ::testing::Values(
            DamageCase { "bad_character", [](auto& l) { l[kDamagedLine][30] = '{'; }, 0, 504, 1, true },
            DamageCase { "too_long_line", [](auto& l) { l[kDamagedLine] += "XYZ"; }, 504, 0, 0, true },
            DamageCase { "short_line_inside_the_data", [](auto& l) { l[kDamagedLine] = "%" + l[kDamagedLine].substr(1, 8); },
                0, 507, 1, false },
            DamageCase { "line_cut_short", [](auto& l) { l[kDamagedLine].resize(40); }, 0, 506, 2, true },
            DamageCase { "wrong_sum",
                [](auto& l) {
                    // The size stays at the true 60000 and only the sum is changed, so the
                    // mismatch comes from the sum alone. rfind with position 0 tests whether the
                    // line starts with the text.
                    for (auto& line : l)
                        if (line.rfind("sum -r/size ", 0) == 0)
                            line = "sum -r/size 1/60000";
                },
                0, 507, 0, false }),
        [](const auto& case_info) { return std::string(case_info.param.name); });

    // The second of three parts is absent. The decoder must not join the third part to the first:
    // the output ends with the first part, and the result carries a warning but no error.
    TEST(Damage, MissingPartEndsTheFileWithWhatCameBefore)
    {
        std::string data = pattern_bytes(20000);
        std::vector<std::string> lines = test::split_lines(encode_file(data), "\r\n");
        std::string part1;
        std::string part3;
        // Index 0 is the "begin" line, so the first part holds 150 data lines, or 6750 bytes. The
        // rest of the lines, with "end" and the sum, go into the third part.
        for (std::size_t i = 0; i < lines.size(); ++i)
            (i <= 150 ? part1 : part3) += lines[i] + "\r\n";
        DecodeFixture f;
        f.files().put("c:\\in\\pic1.uue", part1);
        f.files().put("c:\\in\\pic3.uue", part3);
        std::uint32_t result = f.decode("c:\\in\\pic1.uue");
        EXPECT_EQ(word_warning(result), 413);
        EXPECT_EQ(word_error(result), 0);
        EXPECT_TRUE(f.host.reported("WARNING VME0403: Velmora default file skip."));
        EXPECT_TRUE(f.files().data("c:\\in\\data.bin") == data.substr(0, 150 * 45));
    }

    TEST(Damage, SumWithLeadingZerosIsCompared_AsANumber)
    {
        std::string data = pattern_bytes(500);
        // The encoder's own sum line is turned off, so that the one built below is the only one in
        // the text.
        std::string text = encode_file(data, [] {
            test::EncodeOptions o;
            o.sum_line = false;
            return o;
        }());
        char sum[32];
        // The sum is padded to five digits, so a value such as 812 is written 00812. The longest
        // line has 23 characters and fits the array.
        std::snprintf(sum, sizeof sum, "sum -r/size %05u/500\r\n", test::bsd_sum(data));
        DecodeFixture f;
        f.files().put("c:\\in\\a.uue", text + sum);
        EXPECT_EQ(f.decode("c:\\in\\a.uue"), 0u);
        EXPECT_TRUE(f.host.reported("File checksums ok."));
    }

    // ---------------------------------------------------------------- names

    struct NameCase {
        const char* header;
        const char* output;
    };

    // Decodes one small file per header name and checks the name it gets. Separators, colons and
    // blanks become underscores, the part before the last dot is cut to 8 characters, and a name
    // without an extension gets ".001".
    TEST(OutputNames, HostileHeaderNamesStayInTheOutputDirectory)
    {
        // "..\..\windows\win.ini" splits at its last dot. The first six characters turn into
        // underscores, "wi" fills up the eight, and ".ini" follows. "../x" splits into "." and
        // "/x", which gives "_._x". ".profile" has nothing before its dot, so the name comes from
        // the input file.
        const NameCase cases[] = {
            { "../x", "c:\\in\\_._x" },
            { "..\\..\\windows\\win.ini", "c:\\in\\______wi.ini" },
            { "c:\\windows\\win.ini", "c:\\in\\c__windo.ini" },
            { "a/b", "c:\\in\\a_b.001" },
            { "/etc/passwd", "c:\\in\\_etc_pas.001" },
            { "\"quoted name.txt\"", "c:\\in\\quoted_n.txt" },
            { ".profile", "c:\\in\\post.dat" },
        };
        for (const NameCase& c : cases) {
            test::EncodeOptions o;
            o.name = c.header;
            DecodeFixture f;
            f.files().put("c:\\in\\post.uue", encode_file("payload", o));
            f.decode("c:\\in\\post.uue");
            EXPECT_TRUE(f.files().has(c.output)) << c.header << " -> " << ::testing::PrintToString(f.files().names());
            // The input and one output: no second file may have been created in another directory.
            EXPECT_EQ(f.files().names().size(), 2u) << c.header;
        }
    }

    // Answers the file-name question with the typed names in order, and with nullopt, for no name,
    // when they run out.
    class TypedNamesHost : public test::RecordingHost {
    public:
        std::vector<std::string> typed;
        std::optional<std::string> ask_file_name(std::string_view) override
        {
            if (typed.empty())
                return std::nullopt;
            // Copied before the erase, which would leave a reference to the first element
            // dangling.
            std::string next = typed.front();
            typed.erase(typed.begin());
            return next;
        }
    };

    TEST(OutputNames, TypedNamesPassTheSameCheck)
    {
        // Declared before the engine, which is built on it and so must be destroyed first.
        TypedNamesHost host;
        DecodeEngine engine(host);
        // The engine is built here without the fixture, so its UU pass has to be added by hand.
        uu::add_decode_pass(engine);
        engine.settings().interaction_level = 0;
        engine.settings().name_first = 1;
        // The first name leads out of the directory and the second names another one. Neither may
        // be used, so the third answer decides the output.
        host.typed = { "..\\evil.bin", "c:\\win.ini", "good.bin" };
        test::EncodeOptions o;
        host.m_files.put("c:\\in\\post.uue", encode_file("payload", o));
        std::string out;
        engine.decode_file(false, "c:\\in\\post.uue", out);
        EXPECT_EQ(out, "c:\\in\\good.bin");
        EXPECT_EQ(host.m_files.data("c:\\in\\good.bin"), "payload");
        EXPECT_EQ(host.m_files.names().size(), 2u);
    }

    // No question is asked: the number after the stem goes up until the name is free. data.bin and
    // data1.bin are taken, which leaves data2.bin, and the old files keep their contents.
    TEST(OutputNames, ExistingOutputGetsANumberAtLowLevel)
    {
        DecodeFixture f;
        f.files().put("c:\\in\\data.bin", "old");
        f.files().put("c:\\in\\data1.bin", "old");
        f.files().put("c:\\in\\post.uue", encode_file("new bytes"));
        f.decode("c:\\in\\post.uue");
        EXPECT_EQ(f.last_out, "c:\\in\\data2.bin");
        EXPECT_EQ(f.files().data("c:\\in\\data2.bin"), "new bytes");
        EXPECT_EQ(f.files().data("c:\\in\\data.bin"), "old");
    }

    TEST(OutputNames, SetDirectoryAndAutomaticOverwrite)
    {
        DecodeFixture f;
        // Sends the output to the directory of the settings, c:\out\, instead of that of the
        // input.
        f.engine.settings().dir_option = 2;
        f.engine.settings().auto_overwrite = 1;
        // The old file has to lie in the output directory, or there would be nothing to overwrite.
        f.files().put("c:\\out\\data.bin", "old");
        f.files().put("c:\\in\\post.uue", encode_file("new bytes"));
        f.decode("c:\\in\\post.uue");
        EXPECT_EQ(f.files().data("c:\\out\\data.bin"), "new bytes");
        EXPECT_TRUE(f.host.reported("File overwritten."));
    }

    // A file of no bytes still counts as a full decode: it is created, and its log entry gets the
    // " *" of a complete one.
    TEST(OutputNames, EmptyDecodedFileIsMarkedComplete)
    {
        DecodeFixture f;
        f.engine.settings().log_decodes = 1;
        f.files().put("c:\\in\\empty.uue", encode_file(""));
        EXPECT_EQ(f.decode("c:\\in\\empty.uue"), 0u);
        EXPECT_EQ(f.files().data("c:\\in\\data.bin"), "");
        EXPECT_EQ(f.engine.log().file_text(), "c:\\in\\data.bin *\r\n");
        // Writes the log out; the file on the disk must have the same text as the log in memory.
        f.engine.log_decodes(3);
        EXPECT_EQ(f.files().data("c:\\velmora\\vmedcode.dat"), "c:\\in\\data.bin *\r\n");
    }

    // ---------------------------------------------------------------- dump

    TEST(Dump, MovesTheInputIntoTheTemporaryDirectory)
    {
        DecodeFixture f;
        f.engine.settings().dump_option = 1;
        std::string text = encode_file("dumped");
        f.files().put("c:\\in\\post.uue", text);
        EXPECT_EQ(f.decode("c:\\in\\post.uue"), 0u);
        EXPECT_FALSE(f.files().has("c:\\in\\post.uue"));
        EXPECT_EQ(f.files().data("c:\\temp\\post.uue"), text);
        EXPECT_FALSE(f.files().has("c:\\temp\\post.vmt"));
        EXPECT_EQ(f.files().data("c:\\in\\data.bin"), "dumped");
        EXPECT_EQ(f.engine.settings().dump_option, 1); // the caller's value again
    }

    // The input already has the working name of the dump, so the copy would go onto its own
    // source. The move fails with 403 and the input stays, but the decode itself still gives its
    // output.
    TEST(Dump, NeverOverwritesTheInputItself)
    {
        DecodeFixture f;
        f.engine.settings().dump_option = 1;
        std::string text = encode_file("keep me");
        f.files().put("c:\\temp\\post.vmt", text);
        std::uint32_t result = f.decode("c:\\temp\\post.vmt");
        EXPECT_EQ(word_error(result), 403);
        EXPECT_EQ(f.files().data("c:\\temp\\post.vmt"), text);
        EXPECT_EQ(f.files().data("c:\\temp\\data.bin"), "keep me");
    }

    TEST(Dump, FreeSpaceIsMeasuredAgainstTheInputSize)
    {
        DecodeFixture f;
        f.engine.settings().dump_option = 1;
        std::string text = encode_file(pattern_bytes(3000));
        // One byte less than the input needs. The dump must give up with 402, leave the input in
        // place and create no working file.
        f.files().free_bytes = text.size() - 1;
        f.files().put("c:\\in\\post.uue", text);
        std::uint32_t result = f.decode("c:\\in\\post.uue");
        EXPECT_EQ(word_error(result), 402);
        EXPECT_EQ(f.files().data("c:\\in\\post.uue"), text);
        EXPECT_FALSE(f.files().has("c:\\temp\\post.vmt"));
    }

    TEST(Dump, SwappedInputIsMovedWholeAfterTheLastWindow)
    {
        DecodeFixture f;
        f.engine.settings().dump_option = 1;
        f.engine.settings().memory_mode = 1;
        // 600000 bytes encode to about 840000, so the input goes through four windows. The moved
        // file must hold all of them, not just the window in memory at the end.
        f.engine.settings().swap_window_bytes = 256000;
        std::string data = pattern_bytes(600000);
        std::string text = encode_file(data);
        f.files().put("c:\\in\\big.uue", text);
        EXPECT_EQ(f.decode("c:\\in\\big.uue"), 0u);
        EXPECT_TRUE(f.files().data("c:\\temp\\big.uue") == text);
        EXPECT_FALSE(f.files().has("c:\\in\\big.uue"));
        EXPECT_TRUE(f.files().data("c:\\in\\data.bin") == data);
    }

    // ---------------------------------------------------------------- interrupts and input

    TEST(Interrupts, StopEndsTheFileAndQuitTheJob)
    {
        for (bool quit : { false, true }) {
            DecodeFixture f;
            f.engine.settings().code_type = code_number(CodeType::Uue);
            f.files().put("c:\\in\\big.uue", encode_file(pattern_bytes(100000)));
            int pumps = 0;
            f.host.on_pump = [&] {
                // Waits for the second pump, so the interrupt comes after the job has begun to
                // pump.
                if (++pumps == 2)
                    quit ? f.engine.quit() : f.engine.stop();
            };
            std::uint32_t result = f.decode("c:\\in\\big.uue");
            // A stop and a quit have different error words, so a caller can tell a skipped file
            // from an ended job.
            EXPECT_EQ(word_error(result), quit ? kJobQuit : kFileStopped);
            // A stopped file ends its input and the summary follows; a quit ends
            // the job at once.
            if (quit)
                EXPECT_EQ(f.engine.done_text().rfind("Velmora Interrupt: ", 0), 0u) << f.engine.done_text();
            else
                EXPECT_EQ(f.engine.done_text(), "File(s) may not have decoded correctly!");
            EXPECT_TRUE(f.host.reported("<<<Velmora Interrupt: "));
        }
    }

    // The code type is left automatic, so the first pump already comes during detection. The job
    // ends there, before a decoder has created an output.
    TEST(Interrupts, StopDuringDetection)
    {
        DecodeFixture f;
        f.files().put("c:\\in\\post.uue", uu_text());
        f.host.on_pump = [&] { f.engine.stop(); };
        std::uint32_t result = f.decode("c:\\in\\post.uue");
        EXPECT_EQ(word_error(result), kFileStopped);
        EXPECT_EQ(f.engine.done_text(), "Velmora Interrupt during Auto-Detect analysis...");
        EXPECT_FALSE(f.files().has("c:\\in\\data.bin"));
    }

    TEST(Input, EmptyAndMissingInputs)
    {
        DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        f.files().put("c:\\in\\empty.uue", "");
        // An input without bytes gives 422 and one that is not there gives 421. The same engine
        // runs both jobs, so the first error must not show up in the second result.
        EXPECT_EQ(word_error(f.decode("c:\\in\\empty.uue")), 422);
        EXPECT_EQ(word_error(f.decode("c:\\in\\none.uue")), 421);
    }

    // Plays the owner of a data buffer, which answers each request from inside the pump. Blocks of
    // 777 and 16384 bytes take turns, so their edges cut lines at arbitrary places, and the output
    // must still be whole.
    TEST(Input, DataBufferBlocksOfAnySize)
    {
        DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        f.engine.settings().set_directory = "c:\\out\\";
        f.engine.settings().dir_option = 2;
        std::string data = pattern_bytes(30000);
        std::string text = encode_file(data);
        std::size_t at = 0;
        std::size_t piece = 0;
        f.host.on_pump = [&] {
            // Without a pending request there is nothing to answer, and most pumps are not about
            // the buffer.
            if (f.host.buffer_requests.empty())
                return;
            // Cleared before the block is sent, so each request is answered once and a new one
            // made later is seen.
            f.host.buffer_requests.clear();
            // Even pieces have 777 bytes and odd ones 16384, less when the text runs out. After
            // the last byte n is 0, and an empty block is sent.
            std::size_t n = std::min<std::size_t>(piece++ % 2 ? 16384 : 777, text.size() - at);
            f.engine.send_buffer(reinterpret_cast<const unsigned char*>(text.data()) + at, static_cast<int>(n));
            at += n;
        };
        std::string out;
        std::uint32_t result = f.engine.decode_from_buffer(out, 2000);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(out, "c:\\out\\data.bin");
        EXPECT_TRUE(f.files().data("c:\\out\\data.bin") == data);
        EXPECT_EQ(f.engine.done_text(), "File(s) decoded from Data Buffer ok...");
    }

    TEST(Input, ClipboardText)
    {
        DecodeFixture f;
        // Clipboard text has no directory of its own, so the output goes to the one in the
        // settings.
        f.engine.settings().dir_option = 2;
        f.host.clipboard = "Some mail text\r\n\r\n" + encode_file("from the clipboard");
        std::string out;
        // The flag selects the clipboard, and the path is left empty.
        EXPECT_EQ(f.engine.decode_file(true, "", out), 0u);
        EXPECT_EQ(f.files().data("c:\\out\\data.bin"), "from the clipboard");
        EXPECT_EQ(f.engine.done_text(), "File(s) decoded from Clipboard ok...");
    }

} // namespace
} // namespace vme::decode

namespace vme::decode {
namespace {

    // One "%" is replaced by "~", a character without a value in the table. The decoder takes its
    // value from the CharReplace setting, so with 5 there the output comes out undamaged and the
    // job reports nothing.
    TEST(Damage, TildeTakesItsValueFromTheSettingsCounter)
    {
        std::string data = test::pattern_bytes(2000);
        std::vector<std::string> lines = test::split_lines(test::encode_file(data), "\r\n");
        // A data line holding the code character of value 5 ("%").
        std::size_t hit = 0;
        // Starts after the "begin" line and leaves out the last three lines. The loop ends at the
        // first hit, so just one character is changed.
        for (std::size_t i = 1; i + 3 < lines.size() && hit == 0; ++i) {
            // The search starts at 1, as character 0 is the length of the line and not data.
            std::size_t at = lines[i].find('%', 1);
            if (at != std::string::npos) {
                lines[i][at] = '~';
                hit = i;
            }
        }
        // Index 0 is never searched, so it can stand for no hit; without a tilde the test would
        // prove nothing.
        ASSERT_NE(hit, 0u);
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        test::DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        f.host.ini["CharReplace"] = 5;
        f.files().put("c:\\in\\t.uue", text);
        EXPECT_EQ(f.decode("c:\\in\\t.uue"), 0u);
        EXPECT_TRUE(f.files().data("c:\\in\\data.bin") == data);
        // The setting is a counter: once its value has been used, the next one is stored.
        EXPECT_EQ(f.host.ini["CharReplace"], 6);
    }

} // namespace
} // namespace vme::decode

namespace vme::decode {
namespace {

    // Decodes a resent piece into an existing file. The first 3000 bytes are right and the other
    // 2000 are zeros; the input encodes just the missing tail.
    TEST(Repair, DecodedBytesGoIntoTheDamagedFileFromTheRepairOffset)
    {
        std::string data = test::pattern_bytes(5000);
        test::DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        std::string damaged = data.substr(0, 3000) + std::string(2000, '\0');
        f.files().put("c:\\out\\data.bin", damaged);
        f.files().put("c:\\in\\resent.uue", test::encode_file(data.substr(3000)));
        auto file = f.files().open_existing("c:\\out\\data.bin");
        // The position has to be set before the file is handed over, as decoded bytes are written
        // from there on. At offset 0 they would replace the good start.
        ASSERT_TRUE(file->seek(3000));
        // Ownership of the open file passes to the engine. The last argument is the name the
        // "begin" line must have.
        f.engine.begin_repair(std::move(file), "c:\\out\\data.bin", "data.bin");
        EXPECT_EQ(f.decode("c:\\in\\resent.uue"), 0u);
        // Called before the contents are compared, so that the engine is done with the file.
        f.engine.end_repair();
        EXPECT_TRUE(f.files().data("c:\\out\\data.bin") == data);
        EXPECT_EQ(f.last_out, "c:\\out\\data.bin");
        // During a repair no output is created beside the input.
        EXPECT_FALSE(f.files().has("c:\\in\\data.bin"));
    }

    // The header says other.bin while the repair is for data.bin. The job must end with 501,
    // leaving the old bytes alone and creating no file under the other name.
    TEST(Repair, AnotherInternalNameEndsTheScript)
    {
        test::DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        f.files().put("c:\\out\\data.bin", "old");
        test::EncodeOptions o;
        o.name = "other.bin";
        f.files().put("c:\\in\\resent.uue", test::encode_file("new", o));
        f.engine.begin_repair(f.files().open_existing("c:\\out\\data.bin"), "c:\\out\\data.bin", "data.bin");
        EXPECT_EQ(test::word_error(f.decode("c:\\in\\resent.uue")), 501);
        f.engine.end_repair();
        EXPECT_EQ(f.files().data("c:\\out\\data.bin"), "old");
        EXPECT_FALSE(f.files().has("c:\\in\\other.bin"));
    }

} // namespace
} // namespace vme::decode

namespace vme::decode {
namespace {

    // Puts the lines back together; the last one gets a line end too.
    std::string join_lines(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        return text;
    }

    // With line checksums on, the last character of a data line is its check. Two lines get a
    // wrong one, yet the error appears once and no data is lost, since the data characters are
    // right.
    TEST(Damage, WrongLineChecksumIsReportedOnceAndAnalysisStops)
    {
        std::string data = test::pattern_bytes(9000);
        test::EncodeOptions o;
        o.line_checksums = true;
        std::vector<std::string> lines = test::split_lines(test::encode_file(data, o), "\r\n");
        for (std::size_t i : { 50u, 60u }) {
            char& check = lines[i].back();
            // Picks a character that differs from the present one: a check that is already "!"
            // becomes a quotation mark.
            check = check == '!' ? '"' : '!';
        }
        test::DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        f.files().put("c:\\in\\c.uue", join_lines(lines));
        std::uint32_t result = f.decode("c:\\in\\c.uue");
        EXPECT_EQ(test::word_error(result), 503);
        EXPECT_EQ(test::word_warning(result), 501);
        EXPECT_TRUE(f.files().data("c:\\in\\data.bin") == data);
        EXPECT_EQ(std::count_if(f.host.report.begin(), f.host.report.end(),
                      [](const std::string& l) { return l.rfind("ERROR VME0503", 0) == 0; }),
            1);
        EXPECT_TRUE(f.host.reported("Line which may have caused an Error: "));
    }

    // The text carries its own code table. Automatic detection takes it over and decodes the data;
    // with the type fixed to UU the same input must not give the right bytes.
    TEST(Framing, IncludedTableIsUsedUnderAutoDetectionOnly)
    {
        const std::string table = "ZYXWVUTSRQPONMLKJIHGFEDCBA9876543210zyxwvutsrqponmlkjihgfedcba()";
        std::string data = test::pattern_bytes(3000);
        test::EncodeOptions o;
        o.table = table + "(";
        o.uu_blank_as_grave = false;
        o.include_table = true;
        std::string text = test::encode_file(data, o);
        for (CodeType type : { CodeType::Auto1, CodeType::Uue }) {
            test::DecodeFixture f;
            f.engine.settings().code_type = code_number(type);
            f.files().put("c:\\in\\t.usr", text);
            f.decode("c:\\in\\t.usr");
            // Asks for the file first, because the fixed type may leave no output to read.
            bool decoded = f.files().has("c:\\in\\data.bin") && f.files().data("c:\\in\\data.bin") == data;
            EXPECT_EQ(decoded, type == CodeType::Auto1) << code_type_name(type);
        }
    }

    // The mode is not a number, so it is taken as the start of the file name. Its nine characters
    // are cut to eight, "rw-r--r-", and the extension comes from x.bin. The data is decoded all
    // the same, with error 500 reported.
    TEST(Framing, ModeWordThatIsNoNumberBecomesPartOfTheName)
    {
        test::DecodeFixture f;
        test::EncodeOptions o;
        o.mode = "rw-r--r--";
        o.name = "x.bin";
        f.files().put("c:\\in\\m.uue", test::encode_file("mode test", o));
        std::uint32_t result = f.decode("c:\\in\\m.uue");
        EXPECT_EQ(test::word_error(result), 500);
        EXPECT_EQ(f.last_out, "c:\\in\\rw-r--r-.bin");
        EXPECT_EQ(f.files().data("c:\\in\\rw-r--r-.bin"), "mode test");
        EXPECT_TRUE(f.host.reported("Velmora default bypass of Mode value."));
    }

    // A second "begin" arrives while the first file is still open. The first is closed with what
    // it has, the second is decoded whole, and the result carries error 502.
    TEST(Framing, NewBeginBeforeEndClosesTheFirstFile)
    {
        std::string first = test::pattern_bytes(4000);
        test::EncodeOptions o1;
        o1.name = "one.bin";
        std::vector<std::string> lines = test::split_lines(test::encode_file(first, o1), "\r\n");
        lines.resize(lines.size() - 4); // the short line, "`", "end" and "sum" lost
        test::EncodeOptions o2;
        o2.name = "two.bin";
        std::string second = test::pattern_bytes(2500);
        test::DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        f.files().put("c:\\in\\two.uue", join_lines(lines) + test::encode_file(second, o2));
        std::uint32_t result = f.decode("c:\\in\\two.uue");
        EXPECT_EQ(test::word_error(result), 502);
        // 4000 divided by 45 is 88 full lines, so 3960 bytes remain; the 40 of the lost short line
        // are missing.
        EXPECT_EQ(f.files().data("c:\\in\\one.bin"), first.substr(0, (first.size() / 45) * 45));
        EXPECT_TRUE(f.files().data("c:\\in\\two.bin") == second);
        EXPECT_EQ(f.engine.done_text(), "File(s) may not have decoded correctly!");
    }

    // Finding no "begin" line is a warning, not an error, and the output name stays empty.
    TEST(Framing, NothingToDecodeWithAFixedCodeType)
    {
        test::DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        f.files().put("c:\\in\\n.txt", "no encoded data here\r\n");
        std::uint32_t result = f.decode("c:\\in\\n.txt");
        EXPECT_EQ(test::word_warning(result), 502);
        EXPECT_TRUE(f.host.reported("File decode unsuccessful..."));
        EXPECT_EQ(f.last_out, "");
    }

    // Text before, between and after two encoded files is passed over. The second file ends its
    // lines with "\n" alone, so both kinds of line end occur in one input.
    TEST(Framing, SeveralFilesInOneInput)
    {
        test::EncodeOptions a;
        a.name = "a.bin";
        test::EncodeOptions b;
        b.name = "b.bin";
        b.line_end = "\n";
        test::DecodeFixture f;
        f.engine.settings().log_decodes = 1;
        f.files().put("c:\\in\\ab.txt", "Two files:\r\n" + test::encode_file("first file", a) + "\r\nand\r\n"
                + test::encode_file(test::pattern_bytes(7000), b) + "-- \r\nsig\r\n");
        EXPECT_EQ(f.decode("c:\\in\\ab.txt"), 0u);
        EXPECT_EQ(f.files().data("c:\\in\\a.bin"), "first file");
        EXPECT_TRUE(f.files().data("c:\\in\\b.bin") == test::pattern_bytes(7000));
        EXPECT_EQ(f.engine.log().file_text(), "c:\\in\\a.bin *\r\nc:\\in\\b.bin *\r\n");
        // With several outputs the caller gets the name of the last one.
        EXPECT_EQ(f.last_out, "c:\\in\\b.bin");
    }

} // namespace
} // namespace vme::decode

namespace vme::decode {
namespace {

    // A file-name form that hands back whatever it is shown.
    class EchoNameHost : public test::RecordingHost {
    public:
        int asked { 0 };
        std::optional<std::string> ask_file_name(std::string_view name) override
        {
            ++asked;
            return std::string(name);
        }
    };

    // The form returns the name that was just refused. Asking again would go round forever, so the
    // engine must ask once and then build a name itself: six underscores for "../../", then
    // "x.bin".
    TEST(OutputNames, AFormThatEchoesARefusedNameEndsWithAnAutomaticName)
    {
        EchoNameHost host;
        DecodeEngine engine(host);
        uu::add_decode_pass(engine);
        engine.settings().interaction_level = 0;
        test::EncodeOptions o;
        o.name = "../../x.bin";
        host.m_files.put("c:\\in\\post.uue", test::encode_file("payload", o));
        std::string out;
        engine.decode_file(false, "c:\\in\\post.uue", out);
        EXPECT_EQ(host.asked, 1);
        EXPECT_EQ(out, "c:\\in\\______x.bin");
        EXPECT_EQ(host.m_files.data(out), "payload");
    }

} // namespace
} // namespace vme::decode

namespace vme::decode {
namespace {

    // Every write fails, and 60000 bytes fill the output buffer more than once. The failure must
    // still end the file with a single 412 report.
    TEST(Damage, WriteFailureEndsTheFile)
    {
        test::DecodeFixture f;
        f.engine.settings().code_type = code_number(CodeType::Uue);
        f.files().put("c:\\in\\w.uue", test::encode_file(test::pattern_bytes(60000)));
        f.files().fail_writes = true;
        std::uint32_t result = f.decode("c:\\in\\w.uue");
        EXPECT_EQ(test::word_error(result), 412);
        EXPECT_EQ(f.engine.done_text(), "File(s) may not have decoded correctly!");
        EXPECT_EQ(std::count_if(f.host.report.begin(), f.host.report.end(),
                      [](const std::string& l) { return l.find("VME0412") != std::string::npos; }),
            1);
    }

} // namespace
} // namespace vme::decode

namespace vme::decode {
namespace {

    // The pump never sends a block, so the job can only wait. It must keep pumping, or the
    // interrupt would not get through.
    TEST(Input, OwnerThatNeverAnswersWaitsUntilStopOrQuit)
    {
        for (bool quit : { false, true }) {
            test::DecodeFixture f;
            f.engine.settings().code_type = code_number(CodeType::Uue);
            int pumps = 0;
            f.host.on_pump = [&] {
                if (++pumps == 50)
                    quit ? f.engine.quit() : f.engine.stop();
            };
            std::string out;
            std::uint32_t result = f.engine.decode_from_buffer(out, 0);
            // Exactly 50: once the interrupt is set, the wait ends without another pump.
            EXPECT_EQ(pumps, 50);
            EXPECT_EQ(test::word_error(result), quit ? kJobQuit : kFileStopped);
            // One request for the whole wait, not one for each pump. The message number 0 passed
            // above is replaced by the default.
            EXPECT_EQ(f.host.buffer_requests, std::vector<unsigned> { kDefaultDecodeBufferMessage });
        }
    }

} // namespace
} // namespace vme::decode
