/*
 * Checks log parsing, scan lists, argument building, the exchange form and the result wording on
 * literal values, without a scanner or a file. The cases sit mostly on the edges: a star with
 * nothing before it, a line of 255 against 256 characters, a code that is the beginning of
 * another. The conversion passed to scanner_arguments is a small lambda, so what happens to each
 * word can be read from the expected list.
 */
#include <scanlink/scan_exchange.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace scanlink {
namespace {

TEST(ScanExchange, CompletedFilesOfTheDecodeLog)
{
    // Three lines must drop out: one without a star, a star alone, and a star with no blank before
    // it. The repeated a.exe stays, since removing repeats is left to the directory list.
    const std::vector<std::string> log = { "c:\\in\\a.exe *", "c:\\in\\half.bin", "*", "c:\\in\\nospace*", "c:\\out\\b.zip *",
        "c:\\in\\a.exe *", "x *" };
    EXPECT_EQ(completed_files(log), (std::vector<std::string> { "c:\\in\\a.exe", "c:\\out\\b.zip", "c:\\in\\a.exe", "x" }));
    EXPECT_TRUE(completed_files({ "no star here" }).empty());
}

TEST(ScanExchange, ScanListsByOption)
{
    // The third file differs from the first in the case of its directory, so "C:\IN\" must merge
    // into the "c:\in\" already listed.
    const std::vector<std::string> files = { "c:\\in\\a.exe", "c:\\out\\b.zip", "C:\\IN\\c.txt", "c:\\in\\a.exe" };
    EXPECT_EQ(scan_list(files, ScanOption::Files), files);
    // Each directory once, as a directory: no "*.*" reaches the scanner.
    EXPECT_EQ(scan_list(files, ScanOption::Directories), (std::vector<std::string> { "c:\\in\\", "c:\\out\\" }));
    EXPECT_EQ(scan_option_of(0), ScanOption::Directories);
    EXPECT_EQ(scan_option_of(1), ScanOption::Files);
    EXPECT_EQ(scan_option_of(7), ScanOption::Directories);
}

TEST(ScanExchange, KeysTemplatesAndArguments)
{
    EXPECT_EQ(scanner_key("c:\\tools\\f-prot.exe"), "F-PROT.EXE");
    EXPECT_EQ(scanner_key("z:\\usr\\bin\\clamscan"), "CLAMSCAN");
    EXPECT_EQ(with_filespec("/A"), "/A [filespec]");
    EXPECT_EQ(with_filespec("/NOMEM [filespec] /SUB"), "/NOMEM [filespec] /SUB");
    // Leaves words as they are, so the result shows the substitution alone.
    const auto same = [](const std::string& w) { return w; };
    EXPECT_EQ(scanner_arguments({ "/NOMEM", "[filespec]", "/SUB" }, "c:\\in\\a.zip", same),
        (std::vector<std::string> { "/NOMEM", "c:\\in\\a.zip", "/SUB" }));
    // A name with blanks, quotes and shell characters stays one argument;
    // only the first "[filespec]" is the entry.
    const std::string odd = "c:\\in\\a b \"q\" ; $(touch x) `id`.bin";
    // The placeholder may be part of a word: "--file=" stays in front of the entry. The second
    // placeholder comes through as plain text.
    EXPECT_EQ(scanner_arguments({ "--file=[filespec]", "[filespec]" }, odd, same),
        (std::vector<std::string> { "--file=" + odd, "[filespec]" }));
    // The brackets mark what went through the conversion: plain words and the entry, once each.
    const auto upper = [](const std::string& w) { return "<" + w + ">"; };
    EXPECT_EQ(scanner_arguments({ "-d", "[filespec]" }, "e", upper), (std::vector<std::string> { "<-d>", "<e>" }));
}

TEST(ScanExchange, ExchangeFileLines)
{
    const ScanRequest request { "/usr/bin/clamscan", "--no-summary \"/tmp/a b\"", "CLAMSCAN" };
    EXPECT_EQ(exchange_text(request), "/usr/bin/clamscan\r\n--no-summary \"/tmp/a b\"\r\nCLAMSCAN\r\n");
    ScanRequest too_long = request;
    too_long.parameters = std::string(256, 'x');
    // 256 is one more than kLineMax; the 255 below is just allowed.
    EXPECT_FALSE(exchange_text(too_long));
    too_long.parameters = std::string(255, 'x');
    EXPECT_TRUE(exchange_text(too_long));
    ScanRequest broken = request;
    broken.parameters = "a\nb";
    // A lone line feed is enough for a refusal, as it would make four lines out of three.
    EXPECT_FALSE(exchange_text(broken));
    EXPECT_FALSE(read_request({ "a", "b" }));
    EXPECT_FALSE(read_request({ "a", std::string(256, 'b'), "c" }));
    // The fourth line does not make the request invalid.
    EXPECT_EQ(read_request({ "a", "b", "c", "d" })->key, "c");
}

TEST(ScanExchange, ResultLines)
{
    // The row for 10 stands before the row for 1, so comparing only the beginning of the code
    // would give "Scanner stopped" for exit code 1. The other rows vary the case of the key and
    // use a blank and an "x" as separators.
    const std::vector<std::string> dat = { "SCAN.EXE,10,Scanner stopped", "scan.exe,1,One or more viruses found", "SCAN.EXE 2xTwo",
        "SCAN.EXE,100,Hundred" };
    struct Case {
        ScanOutcome outcome;
        const char* key;
        const char* line;
    } cases[] = {
        { { ScanOutcome::Kind::Exited, 1 }, "SCAN.EXE", "One or more viruses found" },
        { { ScanOutcome::Kind::Exited, 10 }, "SCAN.EXE", "Scanner stopped" },
        { { ScanOutcome::Kind::Exited, 2 }, "SCAN.EXE", "Two" },
        { { ScanOutcome::Kind::Exited, 100 }, "SCAN.EXE", "Hundred" },
        { { ScanOutcome::Kind::Exited, 0 }, "SCAN.EXE", "WARNING SCL0001: Virus Scanner terminated with unknown exit code (0)." },
        { { ScanOutcome::Kind::Exited, 1 }, "OTHER.EXE", "WARNING SCL0001: Virus Scanner terminated with unknown exit code (1)." },
        { { ScanOutcome::Kind::Exited, 257 }, "SCAN.EXE", "One or more viruses found" },
        { { ScanOutcome::Kind::Interrupted }, "SCAN.EXE", "ERROR SCL0011: User Interrupt (Ctrl-C)." },
        { { ScanOutcome::Kind::Crashed }, "SCAN.EXE", "ERROR SCL0012: Device error." },
        { { ScanOutcome::Kind::NotStarted, 0, 2 }, "SCAN.EXE", "ERROR SCL0003: Virus Scanner program not found." },
        { { ScanOutcome::Kind::NotStarted, 0, 11 }, "SCAN.EXE", "ERROR SCL0009: Invalid format." },
    };
    // The table has no row for code 0 or for OTHER.EXE, so both end in the warning, while 257
    // finds the row for 1.
    for (const auto& c : cases)
        EXPECT_EQ(result_line(c.outcome, dat, c.key), c.line) << c.line;
}

TEST(ScanExchange, DosErrorsOfFailedStarts)
{
    // ENOENT is the one error whose result depends on the second argument.
    EXPECT_EQ(dos_error_of(ENOENT, true), 2);
    EXPECT_EQ(dos_error_of(ENOENT, false), 3);
    EXPECT_EQ(dos_error_of(ENOTDIR, true), 3);
    EXPECT_EQ(dos_error_of(EACCES, true), 5);
    EXPECT_EQ(dos_error_of(ENOMEM, true), 8);
    EXPECT_EQ(dos_error_of(E2BIG, true), 10);
    EXPECT_EQ(dos_error_of(ENAMETOOLONG, true), 10);
    EXPECT_EQ(dos_error_of(ENOEXEC, true), 11);
}

} // namespace
} // namespace scanlink
