// Input as other tools and mail transport leave it.
#include "decode_fixture.h"
#include "memory_source.h"
#include "peer.h"
#include "reference_encoder.h"

#include <gtest/gtest.h>

namespace vme::decode {
namespace {

    using test::DecodeFixture;
    using test::pattern_bytes;
    using test::ScratchDir;
    using test::word_error;

    // Puts '\r' before each '\n' and checks nothing else, so "a\nb" becomes "a\r\nb" but text that
    // already has CRLF would get "\r\r\n". Pass it text with bare LF ends only.
    std::string to_crlf(const std::string& lf)
    {
        std::string out;
        for (char c : lf) {
            if (c == '\n')
                out += '\r';
            out += c;
        }
        return out;
    }

    // Overwrites bytes 0, 97, 194 and so on. A size of 0 skips the loop and gives whatever
    // pattern_bytes(0) returns.
    std::string data_of_size(std::size_t size)
    {
        std::string data = pattern_bytes(size);
        for (std::size_t i = 0; i < size; i += 97)
            data[i] = ' '; // blanks in the data make blanks (or "`") in the text
        return data;
    }

    // One run of an outside encoder and the decoder settings to read its output with. argv[0]
    // decides both whether the case can run and where its output is looked for; crlf converts that
    // output before it is decoded.
    struct PeerCase {
        const char* name;
        std::vector<std::string> argv; // "data.bin" is the input file
        std::size_t size;
        CodeType code_type;
        bool crlf;
    };

    class Peers : public ::testing::TestWithParam<PeerCase> { };

    TEST_P(Peers, DecodeToTheOriginalBytes)
    {
        const PeerCase& c = GetParam();
        // A missing tool skips the case instead of failing it, so the suite also runs where the
        // encoders are not installed.
        if (!test::have_tool(c.argv[0]))
            GTEST_SKIP() << c.argv[0] << " is not installed (scripts/setup.sh installs sharutils and uudeview)";
        ScratchDir dir;
        ASSERT_FALSE(dir.path().empty());
        std::string data = data_of_size(c.size);
        dir.write("data.bin", data);
        // With "-od" the encoder writes its own numbered files; in the other cases the text comes
        // from standard output and is caught in out.txt. The empty name in the next call belongs
        // to the numbered files.
        bool to_stdout = c.argv[0] == "uuencode" || std::find(c.argv.begin(), c.argv.end(), "-od") == c.argv.end();
        ASSERT_TRUE(test::run_tool(dir, c.argv, to_stdout ? "out.txt" : ""));

        DecodeFixture f;
        f.engine.settings().code_type = code_number(c.code_type);
        std::string first;
        if (to_stdout) {
            std::string text = *dir.read("out.txt");
            f.files().put("c:\\in\\post.txt", c.crlf ? to_crlf(text) : text);
            first = "c:\\in\\post.txt";
        } else {
            // Takes data.001, data.002 and so on until the first number that is missing, at most
            // 99 files. If data.001 itself is missing, first stays empty and the assertion after
            // the branches stops the test.
            for (int part = 1; part < 100; ++part) {
                char name[16];
                std::snprintf(name, sizeof name, "data.%03d", part);
                std::optional<std::string> text = dir.read(name);
                if (!text)
                    break;
                f.files().put(std::string("c:\\in\\") + name, c.crlf ? to_crlf(*text) : *text);
                if (part == 1)
                    first = std::string("c:\\in\\") + name;
            }
        }
        ASSERT_FALSE(first.empty());
        // Only the first name is handed over. In the cases with several parts the decoder has to
        // find the others by itself, or the bytes compared below would fall short.
        std::uint32_t result = f.decode(first);
        ASSERT_TRUE(f.files().has("c:\\in\\data.bin")) << ::testing::PrintToString(f.host.report);
        // Comparing inside EXPECT_TRUE keeps up to 40000 binary bytes out of the failure message.
        EXPECT_TRUE(f.files().data("c:\\in\\data.bin") == data);
        EXPECT_EQ(result, 0u) << ::testing::PrintToString(f.host.report);
        EXPECT_EQ(f.engine.done_text(), "File(s) decoded ok...");
    }

    // The 10-byte case fits in one short data line. At 45 bytes a line, 40000 bytes make 889 data
    // lines, so a limit of 300 lines needs at least three files. The case name becomes part of the
    // test name, so it must be unique and hold only letters, digits and underscores.
    INSTANTIATE_TEST_SUITE_P(Tools, Peers,
        ::testing::Values(PeerCase { "sharutils_uuencode", { "uuencode", "data.bin", "data.bin" }, 20000, CodeType::Auto1, false },
            PeerCase { "sharutils_uuencode_crlf", { "uuencode", "data.bin", "data.bin" }, 20000, CodeType::Auto1, true },
            PeerCase { "sharutils_uuencode_small", { "uuencode", "data.bin", "data.bin" }, 10, CodeType::Uue, false },
            PeerCase { "uuenview_uu_one_part", { "uuenview", "-u", "data.bin" }, 30000, CodeType::Auto1, false },
            PeerCase { "uuenview_xx_one_part", { "uuenview", "-x", "data.bin" }, 30000, CodeType::Auto1, false },
            PeerCase { "uuenview_xx_one_part_crlf", { "uuenview", "-x", "data.bin" }, 3000, CodeType::Auto2, true },
            PeerCase { "uuenview_uu_parts", { "uuenview", "-u", "-300", "-od", ".", "data.bin" }, 40000, CodeType::Auto1, false },
            PeerCase { "uuenview_uu_parts_crlf", { "uuenview", "-u", "-300", "-od", ".", "data.bin" }, 40000, CodeType::Uue, true },
            PeerCase { "uuenview_xx_parts", { "uuenview", "-x", "-300", "-od", ".", "data.bin" }, 40000, CodeType::Auto1, false }),
        [](const auto& case_info) { return std::string(case_info.param.name); });

    // Splits one encoding over two mails. 9000 bytes at 45 a line are 200 data lines; lines[0] is
    // the begin line, so i <= 100 gives part 1 that line and 100 data lines. Part 2 gets the other
    // 100, the zero-length line, "end" and the sum line.
    TEST(RealWorld, MailHeadersAndSignaturesAroundTheParts)
    {
        std::string data = data_of_size(9000);
        test::EncodeOptions o;
        // The encoder's default is CRLF. Bare LF is needed here because the text is split at "\n"
        // and to_crlf() later adds the '\r' itself.
        o.line_end = "\n";
        o.name = "pic.gif";
        std::string encoded = test::encode_file(data, o);
        std::vector<std::string> lines = test::split_lines(encoded, "\n");
        // Part 1 ends after 100 data lines, part 2 holds the rest.
        std::string part1 = "From: joe@example.com\nSubject: pic.gif (1/2)\n\nHere it is:\n\n";
        std::string part2 = "From: joe@example.com\nSubject: pic.gif (2/2)\nX-Face: abc\n\n";
        for (std::size_t i = 0; i < lines.size(); ++i)
            (i <= 100 ? part1 : part2) += lines[i] + "\n";
        part1 += "\n-- \nJoe, who signs every mail\n";
        part2 += "\n-- \nJoe\n";
        // A fresh fixture for each kind of line end, so pic.gif from the first round cannot
        // satisfy the checks of the second.
        for (bool crlf : { false, true }) {
            DecodeFixture f;
            f.files().put("c:\\in\\pic1.uue", crlf ? to_crlf(part1) : part1);
            f.files().put("c:\\in\\pic2.uue", crlf ? to_crlf(part2) : part2);
            std::uint32_t result = f.decode("c:\\in\\pic1.uue");
            ASSERT_TRUE(f.files().has("c:\\in\\pic.gif"));
            EXPECT_TRUE(f.files().data("c:\\in\\pic.gif") == data) << crlf;
            EXPECT_EQ(result, 0u) << ::testing::PrintToString(f.host.report);
        }
    }

    TEST(RealWorld, LineEndsConvertedTwice)
    {
        std::string data = data_of_size(8000);
        test::EncodeOptions o;
        // "\r\r\n" is what an LF to CRLF conversion leaves when the text had CRLF already. Each of
        // these must count as one line end, not as a line followed by an empty one.
        o.line_end = "\r\r\n";
        DecodeFixture f;
        f.files().put("c:\\in\\post.uue", test::encode_file(data, o));
        EXPECT_EQ(f.decode("c:\\in\\post.uue"), 0u);
        EXPECT_TRUE(f.files().data("c:\\in\\data.bin") == data);
    }

    TEST(RealWorld, TrailingBlanksStrippedInTransit)
    {
        std::string data = data_of_size(5000);
        // Zeroes the last byte of each 45-byte line: 44, 89 and so on, so its last character is
        // code 0, a blank. The final line starts at 4995, and 5039 is past the end, so its first
        // byte is zeroed instead; its 5 bytes are padded with a zero, which gives the closing
        // blank anyway.
        for (std::size_t i = 0; i < data.size(); i += 45)
            data[i + 44 < data.size() ? i + 44 : i] = '\0'; // lines whose last group codes as blanks
        test::EncodeOptions o;
        // With "`" written for blanks there would be nothing at the line ends to strip.
        o.uu_blank_as_grave = false;
        o.line_end = "\n";
        std::string encoded = test::encode_file(data, o);
        std::string stripped;
        for (const std::string& line : test::split_lines(encoded, "\n")) {
            std::string l = line;
            // The zero-length line before "end" is a single blank in this encoding, so it becomes
            // an empty line here.
            while (!l.empty() && l.back() == ' ')
                l.pop_back();
            stripped += l + "\n";
        }
        // Guards the test itself: if no line had lost a blank, the decode below would prove
        // nothing.
        ASSERT_NE(stripped, encoded);
        DecodeFixture f;
        f.files().put("c:\\in\\post.uue", stripped);
        std::uint32_t result = f.decode("c:\\in\\post.uue");
        ASSERT_TRUE(f.files().has("c:\\in\\data.bin"));
        EXPECT_TRUE(f.files().data("c:\\in\\data.bin") == data);
        // Holds only word_error() of the result to 0, where the other tests in this file expect
        // the whole result to be 0.
        EXPECT_EQ(word_error(result), 0);
    }

} // namespace
} // namespace vme::decode
