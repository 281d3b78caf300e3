/*
 * Checks the table format, the type guess and the choice through the form. Most tables here are
 * made with build and read back with parse, so both directions must agree before a pattern can
 * match. Samples are views into strings the test keeps alive, and a lambda stands in for the form;
 * in the main form test it counts its calls and gives the answer set beforehand.
 */
#include <mime/mime.h>

#include <gtest/gtest.h>

using namespace vme::mime;
using namespace std::string_literals;

namespace {

// The size comes from the string, so NUL bytes stay in the sample. The result is only a view: the
// string must outlive it.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

// The positions are used below as expected indexes, such as 2 for PNG and 5 for the wildcard, so
// new entries belong at the end.
const std::vector<MimeTypeEntry> kEntries {
    { "application/zip", "PK\x03\x04"s },
    { "image/gif", "GIF8" },
    { "image/png", "\x89PNG\r\n\x1a\n"s },
    { "video/mpeg", "\x00\x00\x01\xba"s },      // a NUL at the very start
    { "application/x-one", "Z" },              // one character: never matches
    { "text/html", "<ht~>" },
};

} // namespace

TEST(MimeTypeTable, BuiltTableReadsBackWithNulBytesInPatterns)
{
    const MimeTypeTable table = MimeTypeTable::parse(MimeTypeTable::build(kEntries));
    ASSERT_TRUE(table.has_data());
    ASSERT_EQ(table.entries().size(), kEntries.size());
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        EXPECT_EQ(table.entries()[i].content_type, kEntries[i].content_type);
        EXPECT_EQ(table.entries()[i].pattern, kEntries[i].pattern);
    }
}

TEST(MimeTypeTable, DamagedTablesKeepTheirWholePairsOnly)
{
    const std::string whole = MimeTypeTable::build(kEntries);
    // Every cut of the table: only complete pairs before the cut are read, nothing is read beyond the data.
    std::size_t previous = 0;
    // Runs up to and including the full size, so the last round reads the uncut table; cut 0 is
    // the one case without data.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        const MimeTypeTable table = MimeTypeTable::parse(std::string_view(whole).substr(0, cut));
        EXPECT_EQ(table.has_data(), cut > 0);
        // One more byte may complete a pair but must never lose one that was read before.
        ASSERT_GE(table.entries().size(), previous);
        ASSERT_LE(table.entries().size(), kEntries.size());
        for (std::size_t i = 0; i < table.entries().size(); ++i)
            ASSERT_EQ(table.entries()[i].content_type, kEntries[i].content_type);
        previous = table.entries().size();
    }
    EXPECT_EQ(previous, kEntries.size());

    // A length byte beyond the end, and a content type that does not unscramble.
    EXPECT_TRUE(MimeTypeTable::parse("\xff" "abc"s).entries().empty());
    std::string unprintable = whole;
    // Byte 0 is the length, so this spoils the first character of the first scrambled type.
    // Reading stops there, and the five whole pairs behind it are not read either.
    unprintable[1] = '\x07';
    EXPECT_TRUE(MimeTypeTable::parse(unprintable).entries().empty());
    // Only the first 16384 bytes count.
    std::string big(20000, '\0');
    EXPECT_TRUE(MimeTypeTable::parse(big).has_data());
}

TEST(ContentGuess, FromTheFirstFiftyBytes)
{
    const MimeTypeTable table = MimeTypeTable::parse(MimeTypeTable::build(kEntries));
    const MimeTypeTable none;
    struct Case {
        const char* what;
        std::string sample;
        const MimeTypeTable* table;
        int code_type;
        std::string type;
        std::size_t index;
    };
    // 42 bytes, so all of it is in the sample. Its CR LF line ends pass as plain text, while a
    // tab, as in the second case, does not.
    const std::string text = "Plain words of a letter\r\nwith two lines.\r\n";
    // Index 0 goes with the zip match and also with the cases where no pattern was matched. In the
    // third case the tab is byte 51 and is cut off before the check.
    const std::vector<Case> cases {
        { "plain text", text, &table, kCodeBase64, std::string(kPlainText), 0 },
        { "a tab makes it binary", "Name\tValue\r\n", &table, kCodeBase64, std::string(kOctetStream), 0 },
        { "text after byte 50 does not count", std::string(50, 'a') + "\t", &table, kCodeBase64, std::string(kPlainText), 0 },
        { "zip signature", "PK\x03\x04\x14\x00"s, &table, kCodeBase64, "application/zip", 0 },
        { "png with CR LF in the pattern", "\x89PNG\r\n\x1a\n\0\0"s, &table, kCodeBase64, "image/png", 2 },
        { "pattern starting with NUL", "\x00\x00\x01\xba\x44"s, &table, kCodeBase64, "video/mpeg", 3 },
        { "NUL bytes do not end the sample", "\x00\x00\x01\xbb"s, &table, kCodeBase64, std::string(kOctetStream), 0 },
        { "one-character patterns never match", "Zebra", &table, kCodeBase64, std::string(kPlainText), 0 },
        { "wildcard pattern", "<html><body>", &table, kCodeBase64, "text/html", 5 },
        { "without a table text is octet-stream", text, &none, kCodeBase64, std::string(kOctetStream), 0 },
        { "BinHex has its own type", "PK\x03\x04"s, &table, kCodeBinHex, std::string(kBinHexType), 0 },
        { "UU headers use the guess as well", "GIF89a", &table, 0, "image/gif", 1 },
    };
    for (const auto& c : cases) {
        const ContentGuess guess = guess_content_type(*c.table, c.code_type, bytes_of(c.sample));
        EXPECT_EQ(guess.content_type, c.type) << c.what;
        EXPECT_EQ(guess.preselected, c.index) << c.what;
    }
    EXPECT_EQ(guess_content_type(table, kCodeBase64, std::nullopt).content_type, kOctetStream) << "no input loaded";
}

TEST(ContentTypeForm, ShownOnlyWithGuessingOff)
{
    const MimeTypeTable table = MimeTypeTable::parse(MimeTypeTable::build(kEntries));
    const std::string gif = "GIF89a";
    struct Shown {
        std::string caption;
        std::vector<std::string> list;
        // 99 is no valid index here, so a form that was never called cannot pass for one given 0
        // or 1.
        std::size_t preselected { 99 };
        int times { 0 };
    } shown;
    std::optional<std::string> answer;
    // Both variables are held by reference, so setting answer changes what the next call returns,
    // and times goes on counting across calls.
    ContentTypeForm form = [&](const std::string& caption, const std::vector<std::string>& list, std::size_t pre) {
        shown = { caption, list, pre, shown.times + 1 };
        return answer;
    };
    ContentTypeRequest request;
    request.file_name = "pic.gif";
    request.sample = bytes_of(gif);

    EXPECT_EQ(ChooseMimeContentType(request, table, form), "image/gif");
    EXPECT_EQ(shown.times, 0);

    request.guess = false;
    answer = "video/mpeg";
    EXPECT_EQ(ChooseMimeContentType(request, table, form), "video/mpeg");
    EXPECT_EQ(shown.times, 1);
    EXPECT_EQ(shown.caption, "File: pic.gif");
    EXPECT_EQ(shown.list.size(), kEntries.size());
    EXPECT_EQ(shown.preselected, 1u);

    // An answer without a value is a cancel, and the guess image/gif must not be returned in its
    // place.
    answer.reset();
    EXPECT_FALSE(ChooseMimeContentType(request, table, form).has_value()) << "cancel";

    // Without a table the form offers the built-in list.
    answer = "audio/X-wav";
    EXPECT_EQ(ChooseMimeContentType(request, MimeTypeTable {}, form), "audio/X-wav");
    EXPECT_EQ(shown.list, builtin_content_types());
    EXPECT_EQ(shown.list.size(), 13u);
    EXPECT_EQ(shown.list.front(), "application/octet-stream");
    EXPECT_EQ(shown.list.back(), "text/plain; charset=us-ascii");

    // BinHex never asks.
    request.code_type = kCodeBinHex;
    // The form has been called three times by now; the count must stay there even though guessing
    // is still off.
    const int before = shown.times;
    EXPECT_EQ(ChooseMimeContentType(request, table, form), kBinHexType);
    EXPECT_EQ(shown.times, before);
}

TEST(ContentTypeForm, ChoiceCannotBreakTheHeaderLine)
{
    ContentTypeRequest request;
    request.guess = false;
    // The answer has 327 characters with a CR LF after the first ten, so it tests both the cut and
    // the replacement of control characters.
    ContentTypeForm form = [](const std::string&, const std::vector<std::string>&, std::size_t) {
        return std::optional<std::string>("text/plain\r\nX-Injected: yes" + std::string(300, 'x'));
    };
    const auto type = ChooseMimeContentType(request, MimeTypeTable {}, form);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->find_first_of("\r\n"), std::string::npos);
    EXPECT_LE(type->size(), kMaxContentTypeLength);
}

TEST(ContentGuess, TheShippedTable)
{
    const MimeTypeTable table = MimeTypeTable::parse(MimeTypeTable::build(shipped_content_types()));
    // build leaves out entries that do not fit, so equal counts show that none was lost.
    ASSERT_EQ(table.entries().size(), shipped_content_types().size());
    struct Case {
        std::string head;
        std::string type;
    };
    // The BMP pattern wants four NULs after BM and four free bytes; the BMW text has "iver" there
    // and stays plain text. Some literals are split, as in "\x7f" "ELF", because the E would
    // otherwise be read as a further hex digit.
    const std::vector<Case> cases {
        { "PK\x03\x04\x14\x00\x00\x00\x08\x00"s, "application/zip" },
        { "GIF89a\x01\x00\x01\x00"s, "image/gif" },
        { "\xff\xd8\xff\xe0\x00\x10JFIF"s, "image/jpeg" },
        { "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR"s, "image/png" },
        { "RIFF\x24\x08\x00\x00WAVEfmt "s, "audio/X-wav" },
        { "RIFF\x24\x08\x00\x00" "AVI LIST"s, "video/X-msvideo" },
        { "RIFF", "text/plain; charset=us-ascii" },   // too short to be a wave file
        { "%PDF-1.4\n%", "application/pdf" },
        { "%!PS-Adobe-3.0\n", "application/postscript" },
        { "BM\x36\x00\x0c\x00\x00\x00\x00\x00"s, "image/X-bmp" },
        { "BMW drivers club\r\n", "text/plain; charset=us-ascii" },
        { "\x00\x00\x01\xba\x44\x00"s, "video/mpeg" },
        { "<html><head>", "text/html" },
        { "Dear friend,\r\n", "text/plain; charset=us-ascii" },
        { "\x7f" "ELF\x02\x01"s, "application/octet-stream" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(guess_content_type(table, kCodeBase64, bytes_of(c.head)).content_type, c.type) << c.head;
}
