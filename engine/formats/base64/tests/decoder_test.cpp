/*
 * Checks how whole Base64 messages become files: where a body ends, what damage leaves behind,
 * which header names the output and how the parts of a split message are joined. A test puts its
 * input on a fresh DosDisk, runs a Decoder over it and compares the error and warning halves of
 * the result, the report lines and the bytes written. Inputs are built from repeatable sample
 * bytes, so the expected output after a failure is usually a prefix of the sample. Method 0 goes
 * with MIME messages and method 1 with raw input, which the auto-detection test uses by starting
 * from 1 and expecting 0.
 */
#include "base64_fixture.h"

#include <codecs/base64.h>
#include <decode/decode_session.h>

#include <gtest/gtest.h>

using namespace mime_test;

namespace {

// Lines of 76 characters carry 57 bytes, so sample lengths that are multiples of 57 fill whole
// lines. The last line is ended by CR LF too, and cases that append another line directly after
// this text depend on that.
std::string b64(const std::string& bytes)
{
    return *codecs::base64::EncodeText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        { 76, codecs::base64::LineEnd::CrLf });
}

// The body follows the empty line that closes the headers. Anything in extra stands before that
// line, so it must be whole header lines with their own CR LF.
std::string mime_message(const std::string& name, const std::string& body, const std::string& extra = "")
{
    return "MIME-Version: 1.0\r\nContent-Type: application/octet-stream; name=\"" + name +
        "\"\r\nContent-Transfer-Encoding: base64\r\n" + extra + "\r\n" + body;
}

} // namespace

// Covers the ways a body can stop, and which bytes survive each of them. A clean end gives error
// 0, an illegal character 203 and an input that stops inside a group 205.
TEST(Base64Decoder, BodyEndsAndDamage)
{
    const std::string data = sample(300); // a multiple of 3: no pad
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
        std::uint16_t error;
    };
    // Apart from blanks and line ends this text is letters only, all legal Base64 characters, so
    // nothing but the pad before it can keep it out of the output.
    const std::string footer = "\r\nTo unsubscribe write to list at example dot org\r\n";
    // A cut group still gives its complete bytes: QUI is 010000 010100 001000, which holds
    // 01000001 01000010, "AB", and two spare bits. With the asterisk, the good group QUJD in front
    // of it is lost as well, because the whole line is dropped and only the two lines before it,
    // 114 bytes, remain. The two footers differ in their first line: dashes end the body quietly,
    // while the exclamation mark in "List footer!" is an illegal character and gives 203.
    const std::vector<Case> cases {
        { "one byte", "QQ==\r\n", "A", 0 },
        { "two bytes", "QUI=\r\n", "AB", 0 },
        { "cut after QQ", "QQ", "A", 205 },
        { "cut after QUI", "QUI", "AB", 205 },
        { "boundary ends the body", "QUJD\r\n--xyz--\r\n", "ABC", 0 },
        { "text after the pad is not decoded", "QQ==" + footer, "A", 0 },
        { "the next message after the pad", "QUI=\r\n\r\nFrom someone else\r\nQUJD\r\n", "AB", 0 },
        { "an asterisk drops its line only", b64(data.substr(0, 114)) + "QUJD*QUJD\r\n", data.substr(0, 114), 203 },
        { "a footer after unpadded data keeps every byte", b64(data) + "\r\n-------\r\nList footer!\r\n", data, 0 },
        { "an illegal line after unpadded data keeps every byte", b64(data) + "List footer!\r\n", data, 203 },
        { "blanks and tabs inside the body", "QU JD\tRE VG\r\n", "ABCDEF", 0 },
    };
    for (const auto& c : cases) {
        DosDisk disk;
        std::filesystem::create_directories(disk.local("c:\\in\\"));
        Decoder dec(disk, 0);
        const auto result = dec.decode(disk.put("c:\\in\\mail.txt", mime_message("a.zip", c.body)));
        EXPECT_EQ(error_of(result), c.error) << c.what;
        // Stops here when there is no output, since the next check reads that file.
        ASSERT_TRUE(disk.has("c:\\in\\a.zip")) << c.what;
        EXPECT_EQ(disk.get("c:\\in\\a.zip"), c.expected) << c.what;
        // The line number is left out of the expected text because it differs between the cases:
        // the asterisk is in the third body line, the illegal footer in the seventh.
        if (c.error == 203) {
            EXPECT_TRUE(dec.host.reported("ERROR VME0203: Illegal character at line # ")) << c.what;
        }
        if (c.error == 205) {
            EXPECT_TRUE(dec.host.reported("ERROR VME0205: Premature EOF at line # 1 of file \"mail.txt\"")) << c.what;
        }
    }
}

TEST(Base64Decoder, DataLinesThatLookLikeHeadersAreData)
{
    // Bytes whose Base64 lines begin with "M" and "c": neither is a header line.
    const std::string data = std::string("1") + sample(200, 3);
    // The first character encodes the top six bits of the first byte. "1" is 00110001, so 001100 =
    // 12 gives M, as in MIME-Version; "s" is 01110011, so 011100 = 28 gives c, as in content-type.
    const std::string more = std::string("s") + sample(50, 4);
    for (const std::string& bytes : { data, more }) {
        DosDisk disk;
        Decoder dec(disk, 0);
        const std::string body = b64(bytes);
        // Guards the premise: with another first character the test would pass without checking
        // anything.
        ASSERT_TRUE(body[0] == 'M' || body[0] == 'c');
        // No empty line before the body and the data line follows the headers directly.
        const std::string text = "Content-Type: application/octet-stream; name=x.bin\r\nContent-Transfer-Encoding: base64\r\n"
                                 "MIME-Version: 1.0\r\n\r\n" + body;
        EXPECT_EQ(error_of(dec.decode(disk.put("c:\\in\\m.txt", text))), 0u);
        EXPECT_EQ(disk.get("c:\\in\\x.bin"), bytes);
    }
}

// The same eleven bytes under different headers. The headers decide the file name, the DOS
// attributes and the warning, and none of the variants may stop the decoding.
TEST(Base64Decoder, HeaderVariants)
{
    const std::string body = b64("hello world");
    struct Case {
        const char* what;
        std::string text;
        std::string file;
        std::uint16_t warning;
        // DOS attribute bits: 32 is archive, the value expected when the message asks for nothing,
        // and 3 is read-only (1) plus hidden (2), from [rh].
        int attributes;
    };
    // Header names and the encoding's name appear in several spellings, so matching must ignore
    // case. In the second case both headers name a file and b.zip from the disposition is
    // expected. An unknown MIME version and a missing one give warnings 200 and 202, but the file
    // is still written in full.
    const std::vector<Case> cases {
        { "name from the content type",
            "MIME-Version: 1.0\r\nContent-Type: application/octet-stream; name=\"a.zip\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + body
                + "\r\n--xyz--\r\n",
            "a.zip", 0, 32 },
        { "disposition before the content type wins",
            "MIME-Version: 1.0\r\nContent-Disposition: attachment; filename=\"b.zip\"\r\nContent-Type: application/octet-stream; "
            "name=\"a.zip\"\r\nContent-Transfer-Encoding: BASE64\r\n\r\n" + body,
            "b.zip", 0, 32 },
        { "folded parameters and attributes",
            "Mime-Version: 1.0\r\ncontent-type: application/octet-stream;\r\n     name=\"x.exe\"\r\ncontent-transfer-encoding: "
            "Base64\r\nContent-Disposition: attachment; filename=x.exe;\r\n     x-dos-attributes=[rh]\r\n\r\n" + body,
            "x.exe", 0, 3 },
        { "MIME version 1.1", "MIME-Version: 1.1\r\nContent-Type: text/plain; name=v.txt\r\nContent-Transfer-Encoding: base64\r\n\r\n" + body,
            "v.txt", 200, 32 },
        { "no MIME version", "Content-Type: text/plain; name=w.txt\r\nContent-Transfer-Encoding: base64\r\n\r\n" + body, "w.txt", 202,
            32 },
    };
    for (const auto& c : cases) {
        DosDisk disk;
        Decoder dec(disk, 0);
        const auto result = dec.decode(disk.put("c:\\in\\msg.txt", c.text));
        EXPECT_EQ(error_of(result), 0u) << c.what;
        EXPECT_EQ(warning_of(result), c.warning) << c.what;
        EXPECT_EQ(disk.get("c:\\in\\" + c.file), "hello world") << c.what;
        EXPECT_EQ(dec.host.m_files.attributes("c:\\in\\" + c.file), c.attributes) << c.what;
    }
}

// Name and encoding belong to one body part and must be forgotten at the next boundary. The word
// "preamble" is eight legal Base64 characters, yet none of it may turn up in first.bin.
TEST(Base64Decoder, EachAttachmentHasItsOwnHeaders)
{
    // The second body part names no file and the third is not Base64: neither inherits from the first.
    const std::string text = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\npreamble\r\n"
                             "--b1\r\nContent-Type: application/octet-stream; name=\"first.bin\"\r\n"
                             "Content-Transfer-Encoding: base64\r\n\r\n" + b64("first") + "\r\n"
                             "--b1\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                             + b64("second") + "\r\n"
                             "--b1\r\nContent-Type: text/plain; name=\"third.txt\"\r\n\r\nPlain words, not Base64.\r\n"
                             "--b1--\r\n";
    DosDisk disk;
    Decoder dec(disk, 0);
    const auto result = dec.decode(disk.put("c:\\in\\post.msg", text));
    EXPECT_EQ(error_of(result), 0u);
    EXPECT_EQ(disk.get("c:\\in\\first.bin"), "first");
    // The unnamed one gets a name of its own (the input's base name), not "first.bin".
    EXPECT_EQ(disk.get("c:\\in\\post.dat"), "second");
    // A part that is not Base64 leaves no file here, even though it names one.
    EXPECT_FALSE(disk.has("c:\\in\\third.txt"));
}

// A message split into three files must be joined by id and part number, not merely by file name.
// Decoding stops at the first file that does not fit and keeps what was already joined.
TEST(Base64Decoder, PartialMessagesInPartOrder)
{
    // A part holds 570 bytes, ten full lines and a multiple of 3. No part therefore ends in a pad,
    // which would end the body.
    const std::string data = sample(3 * 570);
    // Builds one message of the set. Only part 1 carries the inner headers with the file name and
    // the encoding; the others go from the outer headers straight to data.
    auto part = [&](int number, const std::string& id, const std::string& chunk, bool first) {
        std::string text = "Message-ID: <p" + std::to_string(number) + "@x>\r\nMIME-Version: 1.0\r\nContent-Type: message/partial;\r\n"
                           "     id=\"" + id + "\";\r\n     number=" + std::to_string(number) + "; total=3\r\n\r\n";
        if (first)
            text += "Content-Type: application/octet-stream; name=\"whole.bin\"\r\nContent-Transfer-Encoding: Base64\r\n\r\n";
        return text + b64(chunk);
    };
    struct Case {
        const char* what;
        std::vector<int> numbers;    // part numbers held by msg1, msg2, msg3
        std::vector<std::string> ids;
        std::uint16_t error;
        std::size_t bytes;
    };
    // In the second case msg2 holds part 3, and part 2 waiting in msg3 is not fetched out of turn.
    // In the third the number fits but the id does not. Both leave the 570 bytes of part 1. The
    // 202 here is in the error half; the warning 202 of a missing MIME version is a separate
    // number.
    const std::vector<Case> cases {
        { "in order", { 1, 2, 3 }, { "abc", "abc", "abc" }, 0, data.size() },
        { "part 3 after part 1", { 1, 3, 2 }, { "abc", "abc", "abc" }, 202, 570 },
        { "another message's part", { 1, 2, 3 }, { "abc", "zzz", "abc" }, 202, 570 },
    };
    for (const auto& c : cases) {
        DosDisk disk;
        Decoder dec(disk, 0);
        // The file number and the part number are independent: the chunk is chosen by part, so
        // part 3 carries the bytes from 1140 on whichever file holds it.
        for (int f = 0; f < 3; ++f) {
            const int n = c.numbers[static_cast<std::size_t>(f)];
            disk.put("c:\\in\\msg" + std::to_string(f + 1) + ".b64",
                part(n, c.ids[static_cast<std::size_t>(f)], data.substr(static_cast<std::size_t>(n - 1) * 570, 570), n == 1));
        }
        // Only the first file is named; the decoder has to find msg2 and msg3 by itself.
        const auto result = dec.decode("c:\\in\\msg1.b64");
        EXPECT_EQ(error_of(result), c.error) << c.what;
        EXPECT_EQ(disk.get("c:\\in\\whole.bin"), data.substr(0, c.bytes)) << c.what;
    }
}

// The raw counterpart of the partial messages: sections are matched by the number and the file
// name in their section lines.
TEST(Base64Decoder, RawSectionsInPartOrder)
{
    const std::string data = sample(3 * 570);
    // The section line stands both before and after the data, and only the first section has the
    // "base64 file" line that starts an output.
    auto part = [&](int number, const std::string& name, bool first) {
        const std::string section = "section " + std::to_string(number) + "/3   file " + name + "   [ Velmora 2.7.3 ]\r\n";
        std::string text = section + "\r\n";
        if (first)
            text += "base64 file " + name + "\r\n";
        return text + b64(data.substr(static_cast<std::size_t>(number - 1) * 570, 570)) + "\r\n" + section;
    };
    struct Case {
        const char* what;
        std::string second;
        std::uint16_t error;
        std::size_t bytes;
    };
    // The second file varies while the first and third stay correct. A wrong section or the start
    // of another file gives error 202, and x.gif keeps the 570 bytes of section 1.
    const std::vector<Case> cases {
        { "section 2/3 after 1/3", part(2, "x.gif", false), 0, data.size() },
        { "section 3/3 of another file", part(3, "y.gif", false), 202, 570 },
        { "a new base64 file", "base64 file z.gif\r\n" + b64("zzz"), 202, 570 },
    };
    for (const auto& c : cases) {
        DosDisk disk;
        Decoder dec(disk, 1);
        disk.put("c:\\in\\x1.b64", part(1, "x.gif", true));
        disk.put("c:\\in\\x2.b64", c.second);
        disk.put("c:\\in\\x3.b64", part(3, "x.gif", false));
        const auto result = dec.decode("c:\\in\\x1.b64");
        EXPECT_EQ(error_of(result), c.error) << c.what;
        EXPECT_EQ(disk.get("c:\\in\\x.gif"), data.substr(0, c.bytes)) << c.what;
    }
}

// Plain text must end in a warning and not an error, whichever method is set. The note starts with
// two dashes, as a boundary line does, without any body to end.
TEST(Base64Decoder, NothingToDecode)
{
    for (int method : { 0, 1 }) {
        DosDisk disk;
        Decoder dec(disk, method);
        const auto result = dec.decode(disk.put("c:\\in\\note.txt", "-- just a note --\r\n"));
        EXPECT_EQ(warning_of(result), 201u) << method;
        EXPECT_TRUE(dec.host.reported("WARNING VME0201: Nothing to Decode!")) << method;
    }
}

// Whatever path a header gives, the output must land beside the input, here two levels down in
// c:\in\deep.
TEST(Base64Decoder, NamesFromHeadersStayInTheOutputDirectory)
{
    // Steps upward, a drive with a path, a path with forward slashes, and a plain subdirectory.
    const std::vector<std::string> names { "..\\..\\evil.exe", "c:\\windows\\evil.exe", "/etc/evil.exe", "a\\evil.exe" };
    for (const auto& name : names) {
        DosDisk disk;
        Decoder dec(disk, 0);
        dec.decode(disk.put("c:\\in\\deep\\m.txt", mime_message(name, b64("payload"))));
        std::vector<std::filesystem::path> written;
        // Searches the whole temporary directory and not just the expected place, so a file that
        // landed elsewhere in it would be found. The input is skipped by its name.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(disk.temp.path()))
            if (entry.is_regular_file() && entry.path().filename() != "m.txt")
                written.push_back(entry.path());
        ASSERT_EQ(written.size(), 1u) << name;
        // The x is only a filler leaf: its parent is the mapped form of c:\in\deep.
        EXPECT_EQ(written[0].parent_path(), disk.local("c:\\in\\deep\\x").parent_path()) << name;
        EXPECT_EQ(read_file(written[0]), "payload") << name;
    }
}

TEST(Base64Decoder, AutoDetectionHandsMimeToThisPass)
{
    DosDisk disk;
    Decoder dec(disk, 1);
    // Replaces the code type set by the Decoder constructor. The method was set to 1 above, so the
    // 0 expected at the end can only come from the detection.
    dec.engine.settings().code_type = 7;
    const auto result = dec.decode(disk.put("c:\\in\\auto.txt", "Subject: file\r\n" + mime_message("auto.bin", b64("detected"))));
    EXPECT_EQ(error_of(result), 0u);
    EXPECT_EQ(disk.get("c:\\in\\auto.bin"), "detected");
    EXPECT_EQ(dec.engine.settings().base64_method, 0) << "a MIME marker selects the MIME method";
}

// Input comes from the host's block queue and announces two parts, but the queue runs dry after
// the first.
TEST(Base64Decoder, DataBufferEndingBeforeTheLastPart)
{
    DosDisk disk;
    // A buffer has no input file whose directory could take the output, so a directory is made and
    // set explicitly.
    std::filesystem::create_directories(disk.local("c:\\out\\"));
    Decoder dec(disk, 0);
    dec.engine.settings().dir_option = 2;
    dec.engine.settings().set_directory = "c:\\out\\";
    // The headers and the body arrive in separate blocks. The next request returns 0 while part 2
    // is still due, which gives warning 204 and not an error; the twelve bytes already decoded are
    // kept.
    dec.host.buffer_blocks = { "MIME-Version: 1.0\r\nContent-Type: message/partial; id=\"q\"; number=1; total=2\r\n\r\n"
                               "Content-Type: application/octet-stream; name=\"buf.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n",
        b64("first half!!") };
    std::string out;
    const auto result = dec.engine.decode_from_buffer(out, 0);
    EXPECT_EQ(warning_of(result), 204u);
    EXPECT_TRUE(dec.host.reported("WARNING VME0204: Encoded data incomplete..."));
    EXPECT_EQ(disk.get("c:\\out\\buf.bin"), "first half!!");
    EXPECT_EQ(dec.engine.done_text(), "File(s) may not have decoded correctly!");
}

// A raw file that was damaged or refused must not make the decoder pick up the rest of the same
// input as something new.
TEST(Base64Decoder, RawInputAfterADamagedOrRefusedFile)
{
    const std::string data = sample(570, 8);
    // Two good lines (114 bytes), one damaged line, then eight good lines (456 bytes). Those eight
    // would decode by themselves, which is what makes them a temptation to start a second output.
    const std::string text = "base64 file r.bin\r\n" + b64(data.substr(0, 114)) + "QUJD*QUJD\r\n" + b64(data.substr(114));
    {
        // The lines behind the damage make no second file.
        DosDisk disk;
        Decoder dec(disk, 1);
        EXPECT_EQ(error_of(dec.decode(disk.put("c:\\in\\r.b64", text))), 203u);
        EXPECT_EQ(disk.get("c:\\in\\r.bin"), data.substr(0, 114));
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(disk.local("c:\\in\\")))
            files += entry.is_regular_file() ? 1 : 0;
        // The input r.b64 and the output r.bin.
        EXPECT_EQ(files, 2u);
    }
    {
        // An output that exists and is skipped: the job ends, the file stays as it was.
        DosDisk disk;
        Decoder dec(disk, 1);
        // With these two settings the existing r.bin is left alone. The result of decode() is not
        // checked, only the contents of the file.
        dec.engine.settings().auto_overwrite = 0;
        dec.engine.settings().interaction_level = 0;
        disk.put("c:\\in\\r.bin", "keep");
        dec.decode(disk.put("c:\\in\\r.b64", "base64 file r.bin\r\n" + b64(data)));
        EXPECT_EQ(disk.get("c:\\in\\r.bin"), "keep");
    }
}

namespace {

// The Base64 text of bytes as one unbroken run.
std::string b64_run(const std::string& bytes)
{
    // The encoder breaks its output into lines, so the widest width used here is not enough for
    // one run; the line ends are erased afterwards.
    std::string text = *codecs::base64::EncodeText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        { 4096, codecs::base64::LineEnd::Lf });
    std::erase(text, '\n');
    return text;
}

// The run cut into lines of `width` characters (groups split across lines),
// each ended by `end`, with a blank after every `blank_every` characters.
std::string reshaped(const std::string& run, std::size_t width, const std::string& end, std::size_t blank_every = 0)
{
    // The width counts Base64 characters only, so added blanks make a line longer: 76 characters
    // with a blank every 13 become 81.
    std::string text;
    for (std::size_t at = 0; at < run.size(); at += width) {
        const std::string line = run.substr(at, width);
        for (std::size_t k = 0; k < line.size(); ++k) {
            text += line[k];
            // Blanks and tabs alternate when the step is odd: with 13 they follow k = 12 (blank),
            // 25 (tab), 38 (blank) and so on. None is put at the end of a line.
            if (blank_every > 0 && (k + 1) % blank_every == 0 && k + 1 < line.size())
                text += k % 2 == 0 ? ' ' : '\t';
        }
        text += end;
    }
    return text;
}

} // namespace

TEST(Base64Decoder, LineShapesAcrossBlocksAndWindows)
{
    // Groups split across lines, blocks and swap windows; lines longer than
    // the output buffer; blanks inside lines.
    const std::string data = sample(60001, 11);
    // 60001 bytes are 20000 groups and one byte more, so the run has 80004 characters and ends in
    // "==".
    const std::string run = b64_run(data);
    struct Shape {
        const char* what;
        std::string body;
    };
    // Widths 75 and 4093 are not multiples of 4, so groups straddle line ends. The line without an
    // end still gives no premature EOF, because its pad closes the data.
    const std::vector<Shape> shapes {
        { "lines of 75 with CR LF", reshaped(run, 75, "\r\n") },
        { "lines of 76 with CR LF", reshaped(run, 76, "\r\n") },
        { "lines of 76 with LF", reshaped(run, 76, "\n") },
        { "lines of 64 with CR CR LF", reshaped(run, 64, "\r\r\n") },
        { "one character a line", reshaped(run, 1, "\n") },
        { "lines of 4093 with CR", reshaped(run, 4093, "\r") },
        { "one line without an end", run },
        { "one line, then the boundary", run + "\r\n--xyz--\r\n" },
        { "blanks and tabs every 13 characters", reshaped(run, 76, "\r\n", 13) },
    };
    for (const auto& shape : shapes) {
        // The body alone has over 80000 characters, so a window of 20000 bytes has to be moved
        // several times, and its edges fall at different places in the different shapes.
        for (const bool swapping : { false, true }) {
            SCOPED_TRACE(std::string(shape.what) + (swapping ? ", swapping" : ""));
            DosDisk disk;
            Decoder dec(disk, 0);
            if (swapping) {
                dec.engine.settings().memory_mode = 1;
                dec.engine.settings().swap_window_bytes = 20000;
            }
            EXPECT_EQ(error_of(dec.decode(disk.put("c:\\in\\mail.txt", mime_message("a.bin", shape.body)))), 0u);
            // Compared with == inside EXPECT_TRUE so that a failure does not print 60001 bytes
            // twice.
            EXPECT_TRUE(disk.get("c:\\in\\a.bin") == data);
        }
    }
}

TEST(Base64Decoder, DamageInALineLongerThanTheOutputBuffer)
{
    // What was written out before the damage stays; the rest of the line is dropped.
    const std::string data = sample(60000, 12);
    std::string run = b64_run(data);
    const std::size_t bytes_before = 45000;
    // 45000 bytes are 15000 groups, so the asterisk goes in at character 60000, exactly between
    // two groups.
    run.insert(bytes_before / 3 * 4, "*");
    DosDisk disk;
    Decoder dec(disk, 1);
    EXPECT_EQ(error_of(dec.decode(disk.put("c:\\in\\long.b64", run + "\r\n"))), 203u);
    // Integer division rounds down to a multiple of the flush mark. Bytes decoded after the last
    // flush belong to the damaged line and go with it, though they came before the asterisk.
    const std::size_t flushed = bytes_before / vme::decode::kOutputFlushMark * vme::decode::kOutputFlushMark;
    // Raw input without a "base64 file" line takes the input's base name with .dat.
    EXPECT_TRUE(disk.get("c:\\in\\long.dat") == data.substr(0, flushed));
    EXPECT_TRUE(dec.host.reported("ERROR VME0203: Illegal character at line # 1 of file \"long.b64\""));
}

// The odd line has the same length as its neighbours, so length alone cannot tell it from data and
// its characters must be examined.
TEST(Base64Decoder, DamageAndEndsInARunOfEqualLines)
{
    // Lines of the length of the ones before them that are not plain data
    // lines: each ends the run where it stands.
    const std::string data = sample(57 * 300, 13);
    const std::string body = b64(data);
    std::vector<std::string> lines;
    // The step of 78 is 76 characters plus CR LF, giving 300 lines without their ends.
    for (std::size_t at = 0; at < body.size(); at += 78)
        lines.push_back(body.substr(at, 76));
    auto joined = [&](const std::vector<std::string>& some) {
        std::string text;
        for (const auto& line : some)
            text += line + "\r\n";
        return text;
    };
    // Works on a copy, so the cases do not affect each other.
    auto with_line = [&](std::size_t index, const std::string& line) {
        std::vector<std::string> some = lines;
        some[index] = line;
        return joined(some);
    };
    // Replacing characters of a data line changes the bytes it stands for, so the expected output
    // comes from the codec and not from the sample.
    auto decoded = [](const std::string& text) {
        const auto result = codecs::base64::DecodeText(text);
        return std::string(result.bytes.begin(), result.bytes.end());
    };
    // After 39 untouched lines comes one of 75 characters and a blank, again 76 long. It holds one
    // data character fewer, so from there on groups are split across line ends.
    std::string blank_inside = joined(std::vector<std::string>(lines.begin(), lines.begin() + 39));
    const std::string rest = b64_run(data.substr(39 * 57));
    blank_inside += rest.substr(0, 30) + " " + rest.substr(30, 45) + "\r\n" + reshaped(rest.substr(75), 76, "\r\n");
    // The last line holds 56 bytes: 18 full groups and one with a single pad, 76 characters in
    // all.
    const std::string padded = sample(57 * 50 + 56, 14);
    // It has 65 characters and the case adds 11 more. It must not grow beyond 76, because the
    // filler length is an unsigned difference.
    const std::string header = "Content-Description: the second of two files, in the same message";
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
        std::uint16_t error;
        std::uint32_t bad_line;
    };
    // Damage keeps the lines before it: 39 * 57 = 2223 bytes in the first case. After the boundary
    // and the header line a valid data line follows, and it must not be decoded. CONTENT and
    // section are seven letters put over seven characters, so the length stays 76; they only look
    // like the start of a header or section line and must be decoded as data.
    const std::vector<Case> cases {
        { "an asterisk inside line 40", with_line(39, lines[39].substr(0, 30) + "*" + lines[39].substr(31)), data.substr(0, 39 * 57), 203,
            40 },
        { "an asterisk in the line after the flush mark", with_line(283, "*" + lines[283].substr(1)), data.substr(0, 283 * 57), 203, 284 },
        { "a blank inside a line", blank_inside, data, 0, 0 },
        { "the pad in a last line as long as the others", b64(padded) + "\r\nbye\r\n", padded, 0, 0 },
        { "a boundary line as long as the others", body + "--" + std::string(74, 'b') + "\r\n" + lines[0] + "\r\n", data, 0, 0 },
        { "a header line as long as the others", body + header + std::string(76 - header.size(), 'x') + "\r\n" + lines[0] + "\r\n", data,
            0, 0 },
        { "a data line beginning with CONTENT", with_line(39, "CONTENT" + lines[39].substr(7)),
            decoded(with_line(39, "CONTENT" + lines[39].substr(7))), 0, 0 },
        { "a data line beginning with section", with_line(39, "section" + lines[39].substr(7)),
            decoded(with_line(39, "section" + lines[39].substr(7))), 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a first line of exactly 76 characters the case would not test lines of equal
        // length.
        ASSERT_EQ(c.body.find("\r\n"), 76u);
        DosDisk disk;
        Decoder dec(disk, 0);
        EXPECT_EQ(error_of(dec.decode(disk.put("c:\\in\\mail.txt", mime_message("a.bin", c.body)))), c.error);
        EXPECT_TRUE(disk.get("c:\\in\\a.bin") == c.expected);
        if (c.error == 203) {
            EXPECT_TRUE(dec.host.reported("ERROR VME0203: Illegal character at line # " + std::to_string(c.bad_line) + " of file \"mail.txt\""));
        }
    }
}
