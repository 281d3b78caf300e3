/*
 * Pins down the exact text that surrounds encoded data: section lines, subjects, MIME headers,
 * attribute tags, message stamps and spool file names. The functions are called directly with
 * fixed times and names, so the expected strings are spelled out in full. Header functions return
 * a list of lines, and the tests compare whole lists where order and folding matter. Several cases
 * feed in line breaks and quotes to hold the rule that a file name stays inside its own header
 * line.
 */
#include "encode/layout.h"

#include <gtest/gtest.h>

#include <set>

using namespace vme::encode;

TEST(Layout, SectionLineStampAndSpoolName)
{
    EXPECT_EQ(WriteSectionLine(2, 5, "readme.txt"), "section 2/5   file readme.txt   [ Velmora 2.7.3 ]");
    const LocalTime t { 2026, 3, 7, 14, 5, 9, 120 };
    // The fixed part is vm, then date, time, milliseconds and tick count, closed by a dot: 2 + 8 +
    // 6 + 3 + 6 + 1 = 26 characters. What follows the dot varies, so only the first 26 are
    // compared.
    const std::string stamp = MakeMessageIdStamp(t, 987654);
    EXPECT_EQ(stamp.substr(0, 26), "vm20260307140509120987654.") << stamp;
    // Two stamps of one millisecond and tick count still differ.
    EXPECT_NE(MakeMessageIdStamp(t, 987654), stamp);
    // The hour becomes a letter counted from A, so 14 gives O and 23 gives X; minutes, seconds and
    // milliseconds follow as 05, 09 and 120. That keeps the base at eight characters, with no room
    // for the date.
    EXPECT_EQ(spool_base_name(t), "O0509120.dat");
    EXPECT_EQ(spool_base_name({ 2026, 1, 1, 0, 0, 0, 0 }), "A0000000.dat");
    EXPECT_EQ(spool_base_name({ 2026, 1, 1, 23, 59, 59, 999 }), "X5959999.dat");
}

TEST(Layout, SpoolNameIsMadeAgainUntilFree)
{
    int ms = 0;
    // Moves on by a millisecond per call, so the names tried end in 000, 001 and 002; the first
    // two are taken.
    const auto clock = [&] { return LocalTime { 2026, 1, 1, 1, 2, 3, ms++ }; };
    const std::set<std::string> taken = { "B0203000.dat", "B0203001.dat" };
    const auto exists = [&](const std::string& n) { return taken.count(n) > 0; };
    EXPECT_EQ(free_spool_base_name(clock, exists), "B0203002.dat");

    // A clock that never moves cannot make a free name: give up, do not hang.
    const auto frozen = [] { return LocalTime { 2026, 1, 1, 1, 2, 3, 0 }; };
    // The third argument bounds the tries, and nullopt tells the caller that no free name was
    // found.
    EXPECT_EQ(free_spool_base_name(frozen, exists, 50), std::nullopt);
}

TEST(Layout, AttributeTags)
{
    // Letters appear in the order s, h, r, a, so 39 = 32 + 4 + 2 + 1 gives [shra]. Without bit 32
    // the a is left out, except that 0 still gives [a]. Values with bit 8 or 16 also give plain
    // [a], even 17, where the read-only bit is set.
    const std::vector<std::pair<int, std::string>> cases = {
        { 0, "[a]" }, { 32, "[a]" }, { 1, "[r]" }, { 2, "[h]" }, { 3, "[hr]" }, { 4, "[s]" }, { 5, "[sr]" },
        { 6, "[sh]" }, { 7, "[shr]" }, { 33, "[ra]" }, { 34, "[ha]" }, { 35, "[hra]" }, { 36, "[sa]" },
        { 37, "[sra]" }, { 38, "[sha]" }, { 39, "[shra]" }, { 16, "[a]" }, { 17, "[a]" }, { 8, "[a]" },
    };
    for (const auto& [attributes, tag] : cases)
        EXPECT_EQ(attribute_tag(static_cast<std::uint8_t>(attributes)), tag) << attributes;
}

TEST(Layout, SubjectTemplates)
{
    EXPECT_EQ(expand_subject("Encoded Document: \\f (\\p/\\t)", "readme.txt", 2, 5), "Encoded Document: README.TXT (2/5)");
    // Only the first \p is replaced; a second one stays in the text as written.
    EXPECT_EQ(expand_subject("\\p of \\t, again \\p", "a", 1, 3), "1 of 3, again \\p");
    EXPECT_EQ(expand_subject("no placeholders", "a", 1, 3), "no placeholders");
    // CR and LF each become one space, so a template cannot start a new header line; two blanks
    // remain where the pair stood.
    EXPECT_EQ(expand_subject("evil\r\nBcc: x \\f", "a.b", 1, 1), "evil  Bcc: x A.B");
    EXPECT_EQ(expand_subject(std::string(300, 's'), "a", 1, 1).size(), 255u);
}

TEST(Layout, NewMessageHeadOfPartOneOfThree)
{
    MessageHead head;
    head.code_type = 0;
    head.subject_name = "readme.txt";
    head.message_stamp = "vm1";
    head.part = 1;
    head.total = 3;
    head.partial_id = "vm2";
    const HeaderLines expected = {
        { "Message-ID: <vm1@velmora.localhost>" },
        { "MIME-Version: 1.0" },
        { "Content-Description: \"UU encode of readme.txt by Velmora 2.7.3\"" },
        { "Content-Type: message/partial;" },
        { "     id=\"vm2\";" },
        { "     number=1; total=3" },
        { "", false },
    };
    EXPECT_EQ(mime_message_head(head), expected);

    // Email mode drops the Message-ID line, and a total of 1 drops the message/partial lines and
    // the blank line after them. Code type 3 names Base64 where 0 named UU.
    head.email_mode = true;
    head.total = 1;
    head.code_type = 3;
    const HeaderLines single = {
        { "MIME-Version: 1.0" },
        { "Content-Description: \"Base64 encode of readme.txt by Velmora 2.7.3\"" },
    };
    EXPECT_EQ(mime_message_head(head), single);

    const HeaderLines later = {
        { "MIME-Version: 1.0" },
        { "Content-Type: message/partial;" },
        { "     id=\"vm2\";" },
        { "     number=2; total=3" },
    };
    // The partial id vm2 is the one from part 1, since a mail reader joins the parts by it; vm9 is
    // this part's own stamp and shows only outside email mode.
    EXPECT_EQ(mime_later_part_head(true, "vm9", "vm2", 2, 3), later);
    EXPECT_EQ(mime_later_part_head(false, "vm9", "vm2", 2, 3).front().text, "Message-ID: <vm9@velmora.localhost>");
}

TEST(Layout, FileHeadersFoldLongNames)
{
    // Code type 0 brings the X-uuencode transfer line; the case with type 4 below expects no such
    // line.
    FileHeaders short_name { "Content-Type: application/octet-stream;", "a.zip", 0, std::nullopt };
    const HeaderLines one_line = {
        { "Content-Type: application/octet-stream; name=\"a.zip\"" },
        { "Content-Transfer-Encoding: X-uuencode" },
        { "Content-Disposition: attachment; filename=\"a.zip\"" },
    };
    EXPECT_EQ(mime_file_headers(short_name), one_line);

    // A name of 60 characters moves to a continuation line, which must begin with blanks to count
    // as part of the header above. The attribute tag then adds another parameter, so the filename
    // line ends in a semicolon.
    const std::string long_name(60, 'n');
    FileHeaders folded { "Content-Type: application/octet-stream;", long_name, 4, std::string("[ra]") };
    const HeaderLines lines = {
        { "Content-Type: application/octet-stream;" },
        { "     name=\"" + long_name + "\"" },
        { "Content-Disposition: attachment;" },
        { "     filename=\"" + long_name + "\";" },
        { "     X-DOS-Attributes=\"[ra]\"" },
    };
    EXPECT_EQ(mime_file_headers(folded), lines);
}

TEST(Layout, NamesCannotBreakHeaders)
{
    FileHeaders evil { "Content-Type: text/plain;", "my \"best\"\r\nX-Evil: 1\\", 1, std::nullopt };
    const HeaderLines lines = mime_file_headers(evil);
    for (const auto& line : lines) {
        EXPECT_EQ(line.text.find('\r'), std::string::npos);
        EXPECT_EQ(line.text.find('\n'), std::string::npos);
    }
    // Quotes and backslashes get a backslash in front, so the closing quote stays the last
    // character; CR and LF turn into one space each.
    EXPECT_EQ(lines[0].text, "Content-Type: text/plain; name=\"my \\\"best\\\"  X-Evil: 1\\\\\"");

    MessageHead head;
    head.subject_name = "a\"b\nc";
    head.message_stamp = "s";
    // A head outside email mode starts with Message-ID and MIME-Version, which puts the
    // description at index 2.
    EXPECT_EQ(mime_message_head(head)[2].text, "Content-Description: \"UU encode of a\\\"b c by Velmora 2.7.3\"");
    EXPECT_EQ(WriteSectionLine(1, 1, "x\ry"), "section 1/1   file x y   [ Velmora 2.7.3 ]");
}

TEST(Layout, MultipartHeadAndClosingBoundary)
{
    // The boundary is declared bare but used with two dashes in front, and the closing one has two
    // more behind. The empty line ends the headers before the first boundary.
    const HeaderLines expected = {
        { "Content-Type: multipart/mixed; boundary=\"vm7\"" },
        { "", false },
        { "--vm7", false },
    };
    EXPECT_EQ(mime_multipart_head("vm7"), expected);
    EXPECT_EQ(mime_closing_boundary("vm7"), "--vm7--");
}
