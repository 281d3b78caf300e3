/*
 * Feeds header values in mixed case and order to the three readers and compares the parsed fields.
 * Each test is a table of cases, and a failing row prints its header value.
 */
#include <mime/message_headers.h>

#include <gtest/gtest.h>

using namespace vme::mime;

TEST(MessageHeaders, PartialMessages)
{
    struct Case {
        const char* value;
        std::optional<PartialMessage> partial;
    };
    // A missing total stays 0. 99999 is held at 65535, while junk gives 0. A bare message/partial
    // is still a partial message with default fields; other types give no value.
    const Case cases[] = {
        { "message/partial id=\"abc@host\" number=2 total=5", PartialMessage { "abc@host", 2, 5 } },
        { "MESSAGE/PARTIAL  Number=3 ID=x", PartialMessage { "x", 3, 0 } },
        { "message/partial id=x number=99999 total=junk", PartialMessage { "x", 65535, 0 } },
        { "message/partial", PartialMessage {} },
        { "multipart/mixed boundary=b", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        const auto got = read_partial(c.value);
        // Fatal, so a wrong result stops before the comparison below reads a partial that is not
        // there.
        ASSERT_EQ(got.has_value(), c.partial.has_value()) << c.value;
        if (got) {
            EXPECT_EQ(got->id, c.partial->id) << c.value;
            EXPECT_EQ(got->number, c.partial->number) << c.value;
            EXPECT_EQ(got->total, c.partial->total) << c.value;
        }
    }
}

TEST(MessageHeaders, ContentTypes)
{
    using Kind = ContentTypeValue::Kind;
    struct Case {
        const char* value;
        Kind kind;
        bool has_boundary;
        const char* name;
    };
    const Case cases[] = {
        { "application/octet-stream  name=\"pic.gif\"", Kind::Single, false, "pic.gif" },
        { "image/gif  NAME=a.gif  name=b.gif", Kind::Single, false, "a.gif" }, // the first NAME wins
        { "text/plain  charset=us-ascii", Kind::Single, false, "" },
        { "multipart/mixed  boundary=\"--xyz\"", Kind::Multipart, true, "" },
        { "multipart/mixed", Kind::Multipart, false, "" },
        { "message/partial id=a number=1 total=2", Kind::Partial, false, "" },
    };
    for (const Case& c : cases) {
        const ContentTypeValue got = read_content_type(c.value);
        EXPECT_EQ(got.kind, c.kind) << c.value;
        EXPECT_EQ(got.has_boundary, c.has_boundary) << c.value;
        EXPECT_EQ(got.name, c.name) << c.value;
    }
}

TEST(MessageHeaders, Dispositions)
{
    struct Case {
        const char* value;
        bool applies;
        // No value means that no file name parameter was read, while an empty string means that
        // the last one was empty.
        std::optional<std::string> last_file_name;
        const char* file_name;
        std::size_t attribute_tags;
    };
    // The second row tells the two name fields apart: a.txt stays in file_name while
    // last_file_name becomes empty. form-data is neither attachment nor inline, so its file name
    // is not read.
    const Case cases[] = {
        { "attachment  filename=\"a b.zip\"", true, "a b.zip", "a b.zip", 0 },
        { "inline  filename=a.txt  filename=\"\"", true, "", "a.txt", 0 }, // a later empty name
        { "attachment  x-dos-attributes=[rh]", true, std::nullopt, "", 1 },
        { "form-data  filename=a", false, std::nullopt, "", 0 },
    };
    for (const Case& c : cases) {
        const DispositionValue got = read_disposition(c.value);
        EXPECT_EQ(got.applies, c.applies) << c.value;
        EXPECT_EQ(got.last_file_name, c.last_file_name) << c.value;
        EXPECT_EQ(got.file_name, c.file_name) << c.value;
        EXPECT_EQ(got.attributes.size(), c.attribute_tags) << c.value;
    }
    const DispositionValue tagged = read_disposition("attachment  x-dos-attributes=[rh]");
    ASSERT_EQ(tagged.attributes.size(), 1u);
    // Masked, so that only the two low bits count: both must be set for [rh], whatever else is.
    EXPECT_EQ(tagged.attributes[0].attributes & 3, 3);
}
