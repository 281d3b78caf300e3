// The reply reader takes whole replies however they arrive, and the judge
// checks each against the code its command waits for.
#include "daemon/server_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vmesock;

namespace {

std::vector<ServerReply> read_in_pieces(const std::string& bytes, std::size_t piece)
{
    ReplyReader reader;
    std::vector<ServerReply> replies;
    // Replies are taken until none is left after each feed, since one piece can complete several
    // of them. The last piece may be shorter than the others: substr stops at the end of the
    // bytes.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.feed(std::string_view(bytes).substr(at, piece));
        while (auto r = reader.take())
            replies.push_back(*r);
    }
    return replies;
}

} // namespace

// Sizes 1 to 7 cut the 72-byte stream inside codes, texts and CR LF pairs, while 1000 hands over
// everything in one feed, so that take() must give four replies in a row. The replies have to come
// out the same each time.
TEST(ReplyReaderTest, WholeRepliesAcrossPiecesAndLines)
{
    const std::string stream = "220 ready\r\n250-mail.example\r\n250-SIZE 100\r\n250 HELP\r\n354 go on\r\n250 O"
                               "K\r\n";
    for (std::size_t piece : { 1, 2, 3, 7, 1000 }) {
        SCOPED_TRACE(piece);
        const auto replies = read_in_pieces(stream, piece);
        // An assertion that ends the test here, because the checks below index up to replies[3].
        ASSERT_EQ(replies.size(), 4u);
        EXPECT_EQ(replies[0].code, "220");
        EXPECT_EQ(replies[1].code, "250");
        EXPECT_EQ(replies[1].text, "250-mail.example\r\n250-SIZE 100\r\n250 HELP\r\n") << "a reply of three lines is one";
        EXPECT_EQ(replies[2].code, "354");
        EXPECT_EQ(replies[3].text, "250 OK\r\n") << "a reply split inside its text";
    }
    ReplyReader reader;
    reader.feed("250 no end yet");
    EXPECT_FALSE(reader.has_reply()) << "a line is whole only with its line end";
    reader.feed("\n");
    EXPECT_EQ(reader.take()->code, "250");
    // The hyphen after the code says that more lines follow, so this line end completes a line but
    // not the reply. Without the clear() below, the line would still be held when the 221 arrives.
    reader.feed("250-first\r\n");
    EXPECT_FALSE(reader.has_reply()) << "a reply with more lines to come";
    reader.clear();
    reader.feed("221 bye\r\n");
    EXPECT_EQ(reader.take()->text, "221 bye\r\n") << "clear forgets the half reply";

    // A flood without a line end stays within the limit and ends as one reply.
    reader.feed("250 " + std::string(100000, 'x'));
    // The line end comes in a feed of its own, after the flood, and must still complete the reply.
    reader.feed("\r\n");
    const auto big = reader.take();
    ASSERT_TRUE(big);
    EXPECT_LE(big->text.size(), kReplyLimit);
    EXPECT_EQ(big->code, "250");
}

// Each row gives a protocol, what the command waits for, the reply, and the two flags expected in
// the verdict. The same code can be judged differently: 437 to an article is accepted under NNTP
// but not under SMTP.
TEST(ReplyJudgeTest, EachCommandItsCode)
{
    struct Case {
        Protocol protocol;
        Expect expect;
        const char* reply;
        bool accepted;
        bool for_good;
    };
    // An article refused for good counts as accepted with the second flag set, as for 435 and 437.
    // A bare 441 is a plain failure, but 441 followed by 437 in its text is judged like 437
    // itself. A code with a letter in it, 2x0, is not accepted although it starts with 2.
    const Case cases[] = {
        { Protocol::Smtp, Expect::Greeting, "220 ready\r\n", true, false },
        { Protocol::Smtp, Expect::Greeting, "421 busy\r\n", false, false },
        { Protocol::Smtp, Expect::Greeting, "554 go away\r\n", false, false },
        { Protocol::Smtp, Expect::Greeting, "120 wait\r\n", false, false },
        { Protocol::Smtp, Expect::Completion, "250 ok\r\n", true, false },
        { Protocol::Smtp, Expect::Completion, "251 forwarded\r\n", true, false },
        { Protocol::Smtp, Expect::Completion, "354 go on\r\n", false, false },
        { Protocol::Smtp, Expect::Completion, "550 no such user\r\n", false, false },
        { Protocol::Smtp, Expect::Intermediate, "354 go on\r\n", true, false },
        { Protocol::Smtp, Expect::Intermediate, "250 ok\r\n", false, false },
        { Protocol::Smtp, Expect::Article, "437 rejected\r\n", false, false },
        { Protocol::Smtp, Expect::Completion, "2x0 odd\r\n", false, false },
        { Protocol::Nntp, Expect::Greeting, "200 posting ok\r\n", true, false },
        { Protocol::Nntp, Expect::Greeting, "201 no posting\r\n", false, false },
        { Protocol::Nntp, Expect::Intermediate, "340 send article\r\n", true, false },
        { Protocol::Nntp, Expect::Intermediate, "440 posting not allowed\r\n", false, false },
        { Protocol::Nntp, Expect::Article, "240 article posted\r\n", true, false },
        { Protocol::Nntp, Expect::Article, "441 437 Article rejected\r\n", true, true },
        { Protocol::Nntp, Expect::Article, "437 rejected\r\n", true, true },
        { Protocol::Nntp, Expect::Article, "435 not wanted\r\n", true, true },
        { Protocol::Nntp, Expect::Article, "441 posting failed\r\n", false, false },
        { Protocol::Nntp, Expect::Completion, "205 bye\r\n", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // A new reader for each row keeps bytes of one reply from reaching the next.
        ReplyReader reader;
        reader.feed(c.reply);
        const auto reply = reader.take();
        ASSERT_TRUE(reply);
        const auto verdict = judge_reply(c.protocol, c.expect, *reply);
        EXPECT_EQ(verdict.accepted, c.accepted);
        EXPECT_EQ(verdict.article_refused_for_good, c.for_good);
    }
    EXPECT_STREQ(protocol_name(Protocol::Smtp), "SMTP");
    EXPECT_STREQ(protocol_name(Protocol::Nntp), "NNTP");
}

TEST(ReplyReaderTest, ControlCharactersNeverReachTheLog)
{
    // Only the escape byte itself goes, so the harmless rest of the sequence, [2J, stays as text.
    // The literal is split before "fine" because f is a hex digit and would otherwise be read as
    // part of \x07.
    EXPECT_EQ(printable_lines("250 ok\x1b[2J\r\n250 \x07" "fine\r\n"), (std::vector<std::string> { "250 ok[2J", "250 fine" }));
    // A last line without a line end is still returned, and an empty text gives no lines at all,
    // not one empty line.
    EXPECT_EQ(printable_lines("no end"), (std::vector<std::string> { "no end" }));
    EXPECT_EQ(printable_lines(""), (std::vector<std::string> {}));
}
