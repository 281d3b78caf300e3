// Spool job records and header text against fixtures written from the
// record and header tables: byte for byte, plus the lists, the wrapping
// and values that try to start a header line of their own.
#include "spool/header_text.h"
#include "spool/records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace spool;

namespace {

// A file that cannot be opened gives an empty string and no error of its own, so a missing fixture
// shows up as a failed comparison in the test that uses it.
std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(VELMORA_SPOOL_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Takes size() as a byte count, so it fits only arrays of one-byte elements. The explicit length
// keeps NUL bytes, which a plain C string conversion would end at.
std::string bytes_of(const auto& array) { return std::string(reinterpret_cast<const char*>(array.data()), array.size()); }

// The padded number makes each address exactly 10 characters long, 11 with its comma. The wrapping
// tests count on this width.
std::vector<std::string> twenty_addresses()
{
    std::vector<std::string> out;
    for (int i = 1; i <= 20; ++i)
        out.push_back((i < 10 ? "u0" : "u") + std::to_string(i) + "@ex.org");
    return out;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& i : items)
        out += (out.empty() ? "" : ",") + i;
    return out;
}

// Sets the fields for mail and for news at once, so both kinds can be built from the same values.
// Tests that need a gap or an odd value change their own copy.
HeaderInput both_input(HeaderKind kind)
{
    HeaderInput in;
    in.kind = kind;
    in.stamp = "STAMP";
    in.date = { 2026, 12, 27, 14, 5, 9, 0 };
    in.return_address = "sender@example.org";
    in.time_zone = "EST";
    in.your_name = "Pat Sender";
    in.organization = "Example Org";
    in.reply_to = "replies@example.org";
    in.subject = "Encoded Document: DATA.BIN (1/1)";
    in.to = joined(twenty_addresses());
    in.cc = "c1@x.org";
    in.newsgroups = "alt.test,misc.test";
    return in;
}

TEST(QueueRecord, BytesAsTheTableLaysThemOut)
{
    QueueRecord record { 1, 0, 0, 3, "20261227", "140509" };
    EXPECT_EQ(bytes_of(encode_queue_record(record)), fixture("both.mqd"));
    const auto back = decode_queue_record(fixture("both.mqd"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->header_flag, 1);
    EXPECT_EQ(back->action, 3);
    EXPECT_EQ(back->date_queued, "20261227");
    EXPECT_EQ(back->time_queued, "140509");

    // Only the first record counts; a short file has none.
    EXPECT_TRUE(decode_queue_record(fixture("both.mqd") + "extra"));
    // The second length byte is at offset 17 and 8 characters follow it, so a record ends after 26
    // bytes and 25 are one too few.
    EXPECT_FALSE(decode_queue_record(fixture("both.mqd").substr(0, 25)));

    // Length bytes beyond the field are clamped to its 8 characters.
    std::string bad = fixture("both.mqd");
    bad[8] = static_cast<char>(0xFF);
    bad[17] = static_cast<char>(9);
    const auto clamped = decode_queue_record(bad);
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->date_queued, "20261227");
    // The time holds six digits, so reading it at the clamped length of 8 also brings in two
    // padding NULs. The length argument is needed, as the literal alone would end at the first
    // NUL.
    EXPECT_EQ(clamped->time_queued, std::string("140509\0\0", 8));

    // Negative counters keep their sign.
    record.attempts = -2;
    EXPECT_EQ(decode_queue_record(bytes_of(encode_queue_record(record)))->attempts, -2);
}

TEST(RecipientRecord, BytesTextLimitsAndLineBreaks)
{
    const std::string file = fixture("both.rcp");
    const auto records = decode_recipient_file(file);
    // Stops the test on a wrong count, because records[20] below would otherwise read past the
    // end.
    ASSERT_EQ(records.size(), 24u);
    std::string rebuilt;
    for (const auto& r : records)
        rebuilt += bytes_of(encode_recipient_record(r));
    // Decoding and encoding again must give back the whole file, which also checks the order of
    // the records and the bytes behind each text.
    EXPECT_EQ(rebuilt, file);
    EXPECT_EQ(records[20].kind, kKindCc);
    EXPECT_EQ(records[20].text, "c1@x.org");

    struct Case {
        const char* name;
        std::string text;
        std::string stored;
    };
    const Case cases[] = {
        { "300 characters keep 255", std::string(300, 'a'), std::string(255, 'a') },
        { "CR LF becomes one blank", "a@x.org\r\nRCPT TO:<b@y.org>", "a@x.org RCPT TO:<b@y.org>" },
        { "a lone LF too", "a@x.org\nDATA", "a@x.org DATA" },
        { "blanks are kept", " a@x.org ", " a@x.org " },
    };
    for (const auto& c : cases) {
        const auto bytes = bytes_of(encode_recipient_record({ 0, 1, c.text }));
        // Stops here on a wrong size, since the next check reads byte 259, the last of the 260.
        ASSERT_EQ(bytes.size(), kRecipientRecordSize) << c.name;
        EXPECT_EQ(bytes[259], '\0') << c.name;
        EXPECT_EQ(decode_recipient_record(bytes).text, c.stored) << c.name;
    }

    // A record whose text has no NUL gives its 255 characters, never more.
    std::string full(kRecipientRecordSize, 'z');
    EXPECT_EQ(decode_recipient_record(full).text.size(), 255u);
    // A cut record at the end of a file is not a record.
    EXPECT_EQ(decode_recipient_file(file.substr(0, 2 * 260 + 100)).size(), 2u);
}

TEST(RecipientLists, SplitAndJoin)
{
    // Empty items vanish, wherever the stray comma stands, but blanks around an item stay part of
    // it.
    const std::pair<const char*, std::vector<std::string>> splits[] = {
        { "a,,b", { "a", "b" } },
        { "a,b,", { "a", "b" } },
        { ",", {} },
        { "", {} },
        { " a , b", { " a ", " b" } },
    };
    for (const auto& [list, items] : splits)
        EXPECT_EQ(split_list(list), items) << list;

    // The second number is the kind, tested as bits against the mask. Mask 3 takes kinds 1, 2 and
    // 15 but not 4, while mask 8 takes only 15. The record with empty text adds neither an item
    // nor a comma.
    const std::vector<RecipientRecord> records = { { 0, 1, "one" }, { 0, 4, "two" }, { 2, 2, "three" }, { 1, 15, "four" }, { 0, 1, "" } };
    EXPECT_EQ(join_recipients(records, 3), "one,three,four") << "status is not looked at";
    EXPECT_EQ(join_recipients(records, 8), "four");
    EXPECT_EQ(join_recipients(records, 0), "");
    // Within a limit, whole items only.
    EXPECT_EQ(join_recipients(records, 3, 9), "one,three");
    // "one,three" needs 9 characters and does not fit in 8. "one,four" would fit exactly, yet
    // joining ends at the first item that is too long.
    EXPECT_EQ(join_recipients(records, 3, 8), "one") << "no item after one that did not fit";
    EXPECT_EQ(join_recipients(records, 3, 2), "");
}

TEST(HeaderText, WrapsListsAtColumn76)
{
    // The first argument is the column the list starts at, 4 after "To: ". Six addresses with
    // commas take 66 characters and end at column 70; a seventh would pass 76. Later lines start
    // with four blanks, so they hold six as well.
    const auto text = wrap_list(4, joined(twenty_addresses()));
    const std::string expected = "u01@ex.org,u02@ex.org,u03@ex.org,u04@ex.org,u05@ex.org,u06@ex.org,\r\n"
                                 "    u07@ex.org,u08@ex.org,u09@ex.org,u10@ex.org,u11@ex.org,u12@ex.org,\r\n"
                                 "    u13@ex.org,u14@ex.org,u15@ex.org,u16@ex.org,u17@ex.org,u18@ex.org,\r\n"
                                 "    u19@ex.org,u20@ex.org\r\n";
    EXPECT_EQ(text, expected);
    // After "Newsgroups: " the first line holds less.
    EXPECT_EQ(wrap_list(12, joined(twenty_addresses())).substr(0, 61), "u01@ex.org,u02@ex.org,u03@ex.org,u04@ex.org,u05@ex.org,\r\n    ");
    EXPECT_EQ(wrap_list(4, "one"), "one\r\n");
    // An item longer than a line stands on a line of its own.
    EXPECT_EQ(wrap_list(4, "a," + std::string(80, 'l') + ",b"), "a,\r\n    " + std::string(80, 'l') + ",\r\n    b\r\n");
}

TEST(HeaderText, MailAndNewsHeadersAsFixtures)
{
    // build_header returns an optional. Comparing it directly makes an empty one fail the check,
    // where dereferencing it would be undefined.
    EXPECT_EQ(build_header(both_input(HeaderKind::Mail)), fixture("both.ehf"));
    EXPECT_EQ(build_header(both_input(HeaderKind::News)), fixture("both.phf"));
    // The last number fits the weekday counted from Sunday as 0, so 4 is Thursday. The year has
    // two digits and the text ends in a blank.
    EXPECT_EQ(header_date({ 2026, 12, 27, 14, 5, 9, 0 }), "Sun, 27 Dec 26 14:05:09 ");
    EXPECT_EQ(header_date({ 2000, 2, 3, 4, 5, 6, 4 }), "Thu, 03 Feb 00 04:05:06 ");
    // The domain comes from the part of the address after "@"; an address without one gets the
    // fixed domain.
    EXPECT_EQ(message_id("vm1", "user@host.org"), "<vm1@host.org>");
    EXPECT_EQ(message_id("vm1", "user"), "<vm1@velmora.localhost>");

    auto no_to = both_input(HeaderKind::Mail);
    // A lone comma is not an empty string but splits into no items, so it must count as no
    // recipient.
    no_to.to = ",";
    EXPECT_FALSE(build_header(no_to)) << "Cc alone is no mail";
    auto no_groups = both_input(HeaderKind::News);
    no_groups.newsgroups.clear();
    EXPECT_FALSE(build_header(no_groups));

    auto bare = both_input(HeaderKind::Mail);
    bare.your_name.clear();
    bare.organization.clear();
    bare.reply_to.clear();
    bare.cc.clear();
    const auto text = *build_header(bare);
    // Finding Subject directly after From shows that the empty Organization and Reply-To leave no
    // line behind, and that an empty name leaves the bare address.
    EXPECT_NE(text.find("From: sender@example.org\r\nSubject: "), std::string::npos);
    EXPECT_EQ(text.find("Cc:"), std::string::npos);
    EXPECT_EQ(text.find("Organization:"), std::string::npos);
}

TEST(HeaderText, NoValueStartsAHeaderLineOfItsOwn)
{
    // The values cover CR LF, a lone CR, a lone LF, two LFs in a row and a break at the very end.
    auto in = both_input(HeaderKind::Mail);
    in.subject = "Hi\r\nBcc: victim@example.net";
    in.your_name = "Pat\rX-Injected: 1";
    in.organization = "Org\n\nBody";
    in.reply_to = "r@x.org\r\n";
    in.to = "a@x.org\r\nBcc: b@y.org";
    in.cc = "c@x.org\nX: y";
    in.return_address = "s@x.org\r\nX: z";
    const auto text = *build_header(in);
    std::istringstream lines(text);
    std::string line;
    const std::vector<std::string> starts = { "Message-ID: ", "Date: ", "From: ", "Organization: ", "Reply-To: ", "Subject: ",
        "To: ", "Cc: ", "    " };
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // An empty line would end the header and begin the body. The check must also stop the
        // test, because back() on an empty string is undefined.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << "every line ends in CR LF";
        line.pop_back();
        // getline splits only at LF, so a lone CR left inside a value has to be looked for
        // separately.
        EXPECT_EQ(line.find('\r'), std::string::npos);
        bool known = false;
        for (const auto& s : starts)
            known = known || line.rfind(s, 0) == 0;
        EXPECT_TRUE(known) << line;
    }
    // The count catches what the list of starts cannot, such as an extra line beginning with "To:
    // ". Eight headers are expected, each on a single line, as neither list is long enough to
    // wrap.
    EXPECT_EQ(count, 8);
    EXPECT_NE(text.find("Subject: Hi Bcc: victim@example.net\r\n"), std::string::npos);
    // A run of line breaks becomes one blank, not one for each break.
    EXPECT_NE(text.find("Organization: Org Body\r\n"), std::string::npos);
}

} // namespace
