/*
 * Checks the fixed 518-byte layout of the e-mail record and the texts built from it. A 16-bit flag
 * and a 32-bit part count, low byte first, are followed by two 256-byte text fields at offsets 6
 * and 262.
 */
#include "encode/email_post_data.h"

#include <gtest/gtest.h>

using namespace vme::encode;

TEST(EMailPostDataRecord, SerialisedByteForByte)
{
    EMailPostData data;
    data.flag = 1;
    data.parts = 0x01020304;
    data.path = "c:\\spool\\o0509120";
    data.subject = "Encoded Document: README.TXT (1/3)";
    const auto bytes = data.serialise();
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 518u);
    EXPECT_EQ((*bytes)[0], 1);
    EXPECT_EQ((*bytes)[1], 0);
    EXPECT_EQ((*bytes)[2], 0x04);
    EXPECT_EQ((*bytes)[3], 0x03);
    EXPECT_EQ((*bytes)[4], 0x02);
    EXPECT_EQ((*bytes)[5], 0x01);
    // Reading up to the first zero byte also shows that the text is terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data() + 6)), data.path);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data() + 262)), data.subject);
    EXPECT_EQ((*bytes)[6 + data.path.size()], 0);
    EXPECT_EQ((*bytes)[517], 0);
    EXPECT_EQ(EMailPostData::parse(*bytes), data);

    // Negative values are kept in two's complement: -2 in 16 bits is FE FF, low byte first.
    data.flag = -2;
    data.parts = -1;
    const auto negative = data.serialise();
    EXPECT_EQ((*negative)[0], 0xFE);
    EXPECT_EQ((*negative)[1], 0xFF);
    EXPECT_EQ(EMailPostData::parse(*negative), data);
}

TEST(EMailPostDataRecord, TextsThatDoNotFitAreRefused)
{
    EMailPostData data;
    // 255 characters leave room for the closing zero in a 256-byte field; 256 do not.
    data.path = std::string(255, 'p');
    EXPECT_TRUE(data.serialise());
    data.path = std::string(256, 'p');
    EXPECT_FALSE(data.serialise());

    // With no zero in the bytes, parsing must stop at the end of each field.
    std::array<std::uint8_t, 518> full {};
    full.fill('x');
    const EMailPostData parsed = EMailPostData::parse(full);
    EXPECT_EQ(parsed.path.size(), 256u);
    EXPECT_EQ(parsed.subject.size(), 256u);
}

TEST(EMailPostDataRecord, PartOneRecordAndPartList)
{
    const EMailPostData record = email_post_record("C:\\SPOOL\\O0509120.dat", "Encoded Document: README.TXT (1/3)", false, 3);
    EXPECT_EQ(record.flag, 1);
    EXPECT_EQ(record.parts, 3);
    EXPECT_EQ(record.path, "c:\\spool\\o0509120");
    // The dot belongs to the directory, so nothing is cut off as an extension.
    EXPECT_EQ(email_post_record("c:\\s.d\\x", "s", true, 1).path, "c:\\s.d\\x");
    EXPECT_EQ(email_post_record("c:\\s\\x.dat", "s", true, 1).flag, 0);

    EXPECT_EQ(part_list_path(record.path), "c:\\spool\\o0509120.PRT");
    EXPECT_EQ(part_list_entry("Encoded Document: README.TXT (2/3)", "C:\\SPOOL\\O0509121.DAT"),
        "Encoded Document: README.TXT (2/3)\r\nc:\\spool\\o0509121.dat\r\n");
    // CR and LF inside the subject become two blanks, which keeps the entry at two lines.
    EXPECT_EQ(part_list_entry("a\r\nb", "p"), "a  b\r\np\r\n");
}
