/*
 * Checks how decoded files get their names: header names made into valid short ones, the next
 * part's name worked out from a numbered one, outputs recorded in a log, and file types told from
 * the first characters of encoded text. Most tests call these functions directly, many with tables
 * of cases; the last runs a whole decode that finds its signature table among the fixture's files.
 * Signature tables always go through build_signature_table first, so lookups work on the stored
 * form read back.
 */
#include <decode/decode_log.h>
#include <decode/dos_names.h>
#include <decode/output_naming.h>
#include <decode/part_sequence.h>
#include <decode/signature_table.h>

#include <gtest/gtest.h>

#include <set>

namespace vme::decode {
namespace {

    TEST(OutputNames, HostileAndOddHeaderNamesNeverPassAsTheyAre)
    {
        // Names that would leave the output directory or break the 8.3 rule.
        for (const char* name : { "../x", "..\\x", "c:\\windows\\win.ini", "a/b", "/etc/passwd", "a\\b.txt", "x:y",
                 ".profile", "my file!.text", "toolongname.txt", "a.b.c", "" }) {
            EXPECT_FALSE(is_valid_file_name(name)) << name;
            // The made name goes back through the same validity check, so the two functions must
            // agree on the rule. The separator check below stands apart from it and would still
            // catch a path if that rule were loosened.
            std::string automatic = auto_create_name(name, "input");
            EXPECT_TRUE(is_valid_file_name(automatic)) << name << " -> " << automatic;
            EXPECT_EQ(automatic.find_first_of("\\/:"), std::string::npos) << automatic;
        }
        // Names that must be accepted as they are; without them a check that refuses everything
        // would pass.
        for (const char* name : { "a.exe", "readme", "pic_1.gif", "x~1.z" })
            EXPECT_TRUE(is_valid_file_name(name)) << name;
    }

    TEST(OutputNames, AutomaticNames)
    {
        struct Case {
            const char* name;
            const char* expected;
        };
        // The last dot splits base from extension, unfit characters become "_", and the parts are
        // cut to 8 and 3. So "c:\windows\win" becomes "c__windows_win" and then "c__windo", and
        // "../x" splits into "." and "/x", giving "_._x". With an empty base the extension is not
        // kept either: ".profile" ends in ".dat", not ".pro".
        const Case cases[] = {
            { ".profile", "input.dat" },          // empty base
            { "my file!.text", "my_file!.tex" },  // blank made "_", extension cut
            { "c:\\windows\\win.ini", "c__windo.ini" },
            { "../x", "_._x" },
            { "longfilename", "longfile.001" },    // no dot: ".001"
            { "a.b.c", "a_b.c" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(auto_create_name(c.name, "input"), c.expected) << c.name;
    }

    TEST(OutputNames, TakenNamesGetANumberThatKeepsTheBaseShort)
    {
        // With "name" the number is appended, and 1 is taken, so 2 is used. "abcdefgh" already
        // fills its eight characters, so the "h" gives way to the number.
        std::set<std::string> taken { "name.ext", "name1.ext", "abcdefgh.txt", "abcdefg1.txt" };
        auto exists = [&](const std::string& n) { return taken.count(n) > 0; };
        EXPECT_EQ(auto_create_name("name.ext", "in", exists), "name2.ext");
        EXPECT_EQ(auto_create_name("abcdefgh.txt", "in", exists), "abcdefg2.txt");
        EXPECT_EQ(strip_name_quotes("\"a b.txt\""), "a b.txt");
    }

    TEST(PartSequence, SplitAndFollow)
    {
        struct Case {
            const char* name;
            const char* extension;
            bool by_extension;
            const char* base;
            unsigned number;
            const char* next;
        };
        // Leading zeros stay in the base: "part01" is "part0" and 1. When 9 becomes 10 and the
        // name would grow too long, a zero goes: "longna0" and 10 would be nine characters, so
        // "longna10" follows, and "post.009" leads to "post.010". With no number at all, as in
        // "report.uue", the part counts as 1 and the next number replaces the last character.
        const Case cases[] = {
            { "part1", ".uue", false, "part", 1, "part2.uue" },
            { "part01", ".uue", false, "part0", 1, "part02.uue" },
            { "longna09", ".uue", false, "longna0", 9, "longna10.uue" },
            { "post", ".001", true, "post.00", 1, "post.002" },
            { "post", ".009", true, "post.00", 9, "post.010" },
            { "post", ".001", false, "post.00", 1, "post.002" }, // no number in the name
            { "report", ".uue", false, "report.uue", 1, "report.uu2" },
            { "pic1", ".001", true, "pic1.00", 1, "pic1.002" },  // sorted by extension
            { "pic1", ".001", false, "pic", 1, "pic2.001" },
        };
        for (const Case& c : cases) {
            PartName part = split_part_number(c.name, c.extension, c.by_extension);
            EXPECT_EQ(part.base, c.base) << c.name << c.extension;
            EXPECT_EQ(part.number, c.number) << c.name << c.extension;
            // Only the first candidate is compared here; the next test covers the second.
            EXPECT_EQ(next_part_candidates(part, c.extension).front().file_name, c.next) << c.name << c.extension;
        }
    }

    TEST(PartSequence, DroppedDigitIsTheSecondCandidate)
    {
        // The base is "part0" and the next number 10. "part010" still fits in eight characters and
        // comes first; "part10", with the zero dropped, comes second and carries the base "part",
        // as "part0" no longer spells it.
        PartName part = split_part_number("part09", ".uue", false);
        auto candidates = next_part_candidates(part, ".uue");
        ASSERT_EQ(candidates.size(), 2u);
        EXPECT_EQ(candidates[0].file_name, "part010.uue");
        EXPECT_EQ(candidates[1].file_name, "part10.uue");
        EXPECT_EQ(candidates[1].base, "part");
    }

    TEST(DecodeLog, OpenedThenCompletedEntries)
    {
        // The first add of a name opens an entry and the second completes it, whatever the case of
        // the letters. The completed entry, marked " *", moves behind b.exe, which is still open.
        // A third add finds no open a.exe and so opens a new entry.
        DecodeLog log;
        log.add("C:\\IN\\A.EXE");
        log.add("c:\\in\\b.exe");
        log.add("c:\\in\\a.exe");
        EXPECT_EQ(log.file_text(), "c:\\in\\b.exe\r\nc:\\in\\a.exe *\r\n");
        // The same output decoded again without clearing: both entries stay.
        log.add("c:\\in\\a.exe");
        EXPECT_EQ(log.entries().size(), 3u);
        log.clear();
        EXPECT_EQ(log.file_text(), "");
    }

    TEST(Signatures, StoredTableReadBackAndLookup)
    {
        // The first pattern serves Uue and the third Base64. The Uue patterns include the length
        // character "M" that begins a full line.
        std::vector<SignatureGroup> groups {
            { ".zip", "ZIP Archive", { "M4$L#!", "h0GJ1", "UEsDB", "" } },
            { ".gif", "GIF Image", { "M1TE&.#~A", "~~", "R0lGOD", "" } },
        };
        std::vector<SignatureGroup> read = parse_signature_table(build_signature_table(groups));
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[1].patterns[0], "M1TE&.#~A");
        EXPECT_EQ(detect_file_type(read, CodeType::Uue, "M4$L#!!0````").extension, ".zip");
        EXPECT_EQ(detect_file_type(read, CodeType::Base64, "R0lGODlhAQAB").description, "GIF Image");
        // The "~" in the stored pattern stands for any one character, here "E".
        EXPECT_EQ(detect_file_type(read, CodeType::Uue, "M1TE&.#EA").extension, ".gif");
        EXPECT_EQ(detect_file_type(read, CodeType::Uue, "Mxyz").extension, ".dat");
        // This text would match .zip as Uue, but for the User type no lookup is made and the
        // default description comes back.
        FileType none = detect_file_type(read, CodeType::User, "M4$L#!");
        EXPECT_FALSE(none.looked_up);
        EXPECT_EQ(none.description, "Application Data");
        // A record cut short ends the table.
        std::string bytes = build_signature_table(groups);
        EXPECT_EQ(parse_signature_table(bytes.substr(0, bytes.size() - 3)).size(), 1u);
    }

} // namespace
} // namespace vme::decode

#include "decode_fixture.h"
#include "memory_source.h"
#include "reference_encoder.h"

namespace vme::decode {
namespace {

    // Encodes whole groups of three bytes and drops one or two left over, with no padding, which
    // is enough for a lookup on leading characters. "GIF" becomes "R0lG".
    std::string base64_of(std::string_view data)
    {
        static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i + 2 < data.size(); i += 3) {
            // The casts keep bytes such as 0x89 from being sign-extended into the other bits where
            // char is signed.
            unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8)
                | static_cast<unsigned char>(data[i + 2]);
            for (int k = 3; k >= 0; --k)
                out.push_back(t[(v >> (6 * k)) & 63]);
        }
        return out;
    }

    TEST(Signatures, ShippedTableNamesEncodedFilesByTheirLeadingBytes)
    {
        std::vector<SignatureGroup> groups = parse_signature_table(build_signature_table(default_signature_groups()));
        ASSERT_EQ(groups.size(), default_signature_groups().size());
        struct Case {
            std::string head;
            const char* extension;
        };
        // Heads with a zero byte need an explicit length, or the string would end there. The AVI
        // literal is split because "\x00A" would read the "A" as another hex digit. Both RIFF
        // heads differ in bytes 4 to 7, so the type has to come from what follows.
        const Case cases[] = {
            { std::string("PK\x03\x04\x14\x00", 6), ".zip" },
            { "GIF89a", ".gif" },
            { std::string("\x89PNG\r\n\x1a\n", 8), ".png" },
            { "%PDF-1.4", ".pdf" },
            { std::string("RIFF\x10\x20\x30\x00WAVEfmt ", 16), ".wav" },
            { std::string("RIFF\x99\x88\x77\x00" "AVI LIST", 16), ".avi" },
            { std::string("\x12\x34-lh5-", 7), ".lzh" },
            { "MZ\x90", ".exe" },
            { "plain text file", ".dat" },
        };
        for (const Case& c : cases) {
            // The added bytes fill up the first encoded line even for the three-byte "MZ" head.
            std::string data = c.head + test::pattern_bytes(200);
            for (CodeType type : { CodeType::Uue, CodeType::Xxe }) {
                test::EncodeOptions o = type == CodeType::Xxe ? test::xx_options() : test::EncodeOptions {};
                std::vector<std::string> lines = test::split_lines(test::encode_file(data, o), "\r\n");
                // lines[0] is the begin line, so the first data line is lines[1].
                EXPECT_EQ(detect_file_type(groups, type, lines[1]).extension, c.extension) << c.head << " " << code_type_name(type);
            }
            EXPECT_EQ(detect_file_type(groups, CodeType::Base64, base64_of(data)).extension, c.extension) << c.head;
        }
    }

    TEST(Signatures, NamelessFileIsNamedByItsType)
    {
        test::DecodeFixture f;
        f.files().put("c:\\velmora\\vmedcsig.dat", build_signature_table(default_signature_groups()));
        test::EncodeOptions o;
        // With no name in the header, the base comes from the input "post" and the extension from
        // the detected type.
        o.name = "";
        std::string text = test::encode_file("GIF89a" + test::pattern_bytes(500), o);
        f.files().put("c:\\in\\post.uue", text);
        f.decode("c:\\in\\post.uue");
        EXPECT_EQ(f.last_out, "c:\\in\\post.gif");
        EXPECT_TRUE(f.host.reported("Detected File Type: GIF Image"));
    }

} // namespace
} // namespace vme::decode
