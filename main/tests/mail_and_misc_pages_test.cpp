// The TCP/IP, E-Mail/Post and Misc. pages: loaded, changed and saved key by
// key, their refusals, Defaults, and the server test's arguments.
#include "notebook_pass.h"

#include <velmora/email_post_page.h>
#include <velmora/misc_page.h>
#include <velmora/tcpip_page.h>

#include <text/ascii.h>
#include <win/module.h>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::testing {
namespace {

// Takes three settings pages through load, edit and OK against a temporary settings file and
// compares the keys that end up in it. A page struct holds the fields as shown; its load function
// fills it from the file, the test edits it, and an ok helper runs its save function through
// NotebookPass, which supplies the PassContext. A refused save must leave the file's text
// unchanged, so those tests keep the text from before the save to compare with. The page numbers
// identify the page to NotebookPass, in a refusal and to erase_page_defaults.
constexpr int kTcpIpPage = 6;
constexpr int kEMailPostPage = 7;
constexpr int kMiscPage = 8;

// The lambda captures the page by value, so the save works on the fields as they were at this
// call. The save itself runs inside notebook.ok, which hands it the pass context.
SaveOutcome ok_tcpip(NotebookPass& notebook, const TcpIpPage& page)
{
    return notebook.ok(kTcpIpPage, [page](PassContext& pass) { return save_tcpip_page(page, pass); });
}

SaveOutcome ok_email(NotebookPass& notebook, const EMailPostPage& page)
{
    return notebook.ok(kEMailPostPage, [page](PassContext& pass) { return save_email_post_page(page, pass); });
}

SaveOutcome ok_misc(NotebookPass& notebook, const MiscPage& page)
{
    return notebook.ok(kMiscPage, [page](PassContext& pass) { return save_misc_page(page, pass); });
}

// One row of a page test: the file's text, a check of the loaded page, an edit, and the keys
// expected after OK. The edit also gets the settings file, because scanner_changed on the Misc.
// page needs it to look up a scanner's parameters.
template <class Page>
struct PageCase {
    const char* name;
    std::string ini;
    std::function<void(const Page&)> loaded;
    std::function<void(Page&, const SettingsFile&)> change;
    // The list may be partial: the second TCP/IP row leaves out Delay(secs) and Spool(mins),
    // though the fresh-file row expects a save to write both.
    Keys after;
};

// Page has to be named at the call, as in run_cases<TcpIpPage>, because a braced list gives the
// compiler nothing to deduce it from. Load and Ok are deduced, so lambdas and plain functions both
// fit.
template <class Page, class Load, class Ok>
void run_cases(const std::vector<PageCase<Page>>& cases, Load load, Ok ok)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new notebook for each row keeps the applied count and the messages of one row out of
        // the next.
        NotebookPass notebook;
        notebook.temp.write(c.ini);
        Page page = load(notebook.file());
        // The loaded values are checked before the edit, since both work on the same page object
        // and the edit would overwrite them.
        c.loaded(page);
        c.change(page, notebook.file());
        EXPECT_EQ(ok(notebook, page).result, SaveResult::Saved);
        // A successful OK applies the settings exactly once and shows no message.
        EXPECT_EQ(notebook.applied, 1);
        EXPECT_TRUE(notebook.told.empty());
        notebook.expect_keys(c.after);
    }
}

TEST(TcpIpPage, LoadsChangesAndSavesKeyByKey)
{
    // run_cases passes only the file to the loader, so this lambda fixes the time separator. The
    // expected times below are therefore written with colons.
    const auto load = [](const SettingsFile& file) { return load_tcpip_page(file, ":"); };
    run_cases<TcpIpPage>(
        {
            { "fresh_file_writes_the_built_in_values", "",
                [](const TcpIpPage& p) {
                    EXPECT_EQ(p.smtp_server, "mail");
                    // Number fields are held as text, so an empty or non-numeric entry can reach
                    // the save and be refused there. Only block mode and the queue choice have
                    // types of their own.
                    EXPECT_EQ(p.smtp_port, "25");
                    EXPECT_EQ(p.nntp_server, "news");
                    EXPECT_EQ(p.nntp_port, "119");
                    EXPECT_EQ(p.time_out, "120");
                    EXPECT_EQ(p.breathe, "0");
                    EXPECT_EQ(p.transfer_block, "1024");
                    EXPECT_FALSE(p.block_mode);
                    EXPECT_EQ(p.queue, 1);
                    // Times have two forms: the page shows 00:00:00 while the file stores the six
                    // digits 000000.
                    EXPECT_EQ(p.start_time, "00:00:00");
                    EXPECT_EQ(p.stop_time, "00:00:00");
                    EXPECT_EQ(p.delay, "60");
                    EXPECT_EQ(p.spool, "15");
                    EXPECT_EQ(p.warn, "4");
                    EXPECT_EQ(p.fail, "5");
                },
                [](TcpIpPage&, const SettingsFile&) {},
                { { "TCP/IP.SMTPServer", "mail" }, { "TCP/IP.SMTPPort", "25" }, { "TCP/IP.NNTPServer", "news" }, { "TCP/IP.NNTPPort", "119" },
                    { "TCP/IP.TimeOut(sec)", "120" }, { "TCP/IP.BreatheTime(msec)", "0" }, { "TCP/IP.TransferBlock", "1024" },
                    { "TCP/IP.BlockMode", "0" }, { "TCP/IP.Queue", "1" }, { "TCP/IP.StartTime", "000000" }, { "TCP/IP.StopTime", "000000" },
                    { "TCP/IP.Delay(secs)", "60" }, { "TCP/IP.Spool(mins)", "15" }, { "TCP/IP.Warn(hrs)", "4" }, { "TCP/IP.Fail(days)", "5" } } },
            { "file_values_load_and_edits_are_written_as_typed",
                "[TCP/IP]\r\nSMTPServer=127.0.0.1\r\nSMTPPort=2525\r\nBlockMode=1\r\nQueue=0\r\nStartTime=093000\r\nStopTime=1730\r\n"
                "TimeOut(sec)=30\r\n",
                [](const TcpIpPage& p) {
                    EXPECT_EQ(p.smtp_server, "127.0.0.1");
                    EXPECT_EQ(p.smtp_port, "2525");
                    EXPECT_TRUE(p.block_mode);
                    EXPECT_EQ(p.queue, 0);
                    EXPECT_EQ(p.start_time, "09:30:00");
                    // StopTime=1730 is not taken as 17:30. A stored time needs six digits, as in
                    // 093000 for 09:30:00, and this one falls back to midnight.
                    EXPECT_EQ(p.stop_time, "00:00:00") << "a stored time of four characters";
                    EXPECT_EQ(p.time_out, "30");
                },
                [](TcpIpPage& p, const SettingsFile&) {
                    // The missing seconds become zero and the single-digit hour is padded, so 9:30
                    // is stored as 093000.
                    p.start_time = "9:30";
                    p.stop_time = "17:45:10";
                    // 65535 here, and 16384, 3600000 and 23 below, are the highest values their
                    // fields accept. The refusal test further down takes the next number for the
                    // port, the breathe time and the warn hours.
                    p.smtp_port = "65535";
                    p.nntp_port = "1119";
                    p.transfer_block = "16384";
                    p.breathe = "3600000";
                    p.warn = "23";
                    // The range check sees 7, but the text is written as typed, so the leading
                    // zeros stay in the file.
                    p.fail = "007";
                    p.queue = 1;
                    p.block_mode = false;
                },
                { { "TCP/IP.SMTPServer", "127.0.0.1" }, { "TCP/IP.SMTPPort", "65535" }, { "TCP/IP.NNTPPort", "1119" },
                    { "TCP/IP.StartTime", "093000" }, { "TCP/IP.StopTime", "174510" }, { "TCP/IP.TransferBlock", "16384" },
                    { "TCP/IP.BreatheTime(msec)", "3600000" }, { "TCP/IP.Warn(hrs)", "23" }, { "TCP/IP.Fail(days)", "007" },
                    { "TCP/IP.Queue", "1" }, { "TCP/IP.BlockMode", "0" }, { "TCP/IP.TimeOut(sec)", "30" } } },
        },
        load, ok_tcpip);
}

// Covers both directions of the time conversion: shown_time turns stored digits into text for the
// page, and stored_time turns typed text back into digits or returns nothing when it must be
// refused.
TEST(TcpIpPage, TimesFollowTheTimeSeparator)
{
    EXPECT_EQ(shown_time("213000", "."), "21.30.00");
    struct Case {
        const char* typed;
        const char* separator;
        const char* stored; // nullptr: refused
    };
    // A time needs two or three fields split by the given separator, with hours up to 23 and
    // minutes and seconds up to 59. Outer spaces are dropped, so " 09:30:05 " gives 093005. One
    // field (12), four fields (12:30:00:00), a three-digit hour (123:00), a sign, a letter or the
    // wrong separator (9:30 when it is a dot) are all refused.
    for (const Case& c : std::vector<Case> { { "9:30", ":", "093000" }, { " 09:30:05 ", ":", "093005" }, { "23:59:59", ":", "235959" },
             { "0:0", ":", "000000" }, { "21.05", ".", "210500" }, { "25:00", ":", nullptr }, { "24:00", ":", nullptr }, { "12:60", ":", nullptr },
             { "12:30:60", ":", nullptr }, { "12", ":", nullptr }, { "12:30:00:00", ":", nullptr }, { "9:30", ".", nullptr },
             { "", ":", nullptr }, { "a:30", ":", nullptr }, { "-1:30", ":", nullptr }, { "123:00", ":", nullptr } }) {
        const auto stored = stored_time(c.typed, c.separator);
        // A null pointer cannot be turned into a std::string, so the refused rows only check that
        // the result is empty.
        if (c.stored)
            EXPECT_EQ(stored, std::optional<std::string>(c.stored)) << c.typed;
        else
            EXPECT_FALSE(stored) << c.typed;
    }
}

// Each row spoils a single field of an otherwise valid page, so the message and caption can come
// only from that field.
TEST(TcpIpPage, RefusalsShowTheirMessageAndLeaveTheFileAsItWas)
{
    struct Case {
        std::function<void(TcpIpPage&)> change;
        const char* text;
        const char* caption;
    };
    // Most bad numbers lie one step outside the range: 65536 and 0 for a port, 255 for the
    // transfer block, 24 for the warn hours. Empty text is refused too, even for the spool value,
    // where 0 would be allowed.
    const std::vector<Case> cases = {
        { [](TcpIpPage& p) { p.smtp_port = "65536"; }, "Invalid SMTP Port Value!\r\n(Range = 1 to 65535)...", "TCP/IP SMTP Port" },
        { [](TcpIpPage& p) { p.smtp_port = ""; }, "Invalid SMTP Port Value!\r\n(Range = 1 to 65535)...", "TCP/IP SMTP Port" },
        { [](TcpIpPage& p) { p.nntp_port = "0"; }, "Invalid NNTP Port Value!\r\n(Range = 1 to 65535)...", "TCP/IP NNTP Port" },
        { [](TcpIpPage& p) { p.time_out = "32768"; }, "Invalid TimeOut Value!\r\n(Range = 0 to 32767)...", "TCP/IP TimeOut" },
        { [](TcpIpPage& p) { p.time_out = "abc"; }, "Invalid TimeOut Value!\r\n(Range = 0 to 32767)...", "TCP/IP TimeOut" },
        { [](TcpIpPage& p) { p.breathe = "3600001"; }, "Invalid Breathe Time Value!\r\n(Range = 0 to 3600000)...", "TCP/IP BreatheTime" },
        { [](TcpIpPage& p) { p.transfer_block = "255"; }, "Invalid Transfer-Block Value!\r\n(Range = 256 to 16384)...", "TCP/IP Transfer-Block" },
        { [](TcpIpPage& p) { p.start_time = "25:00"; }, "Invalid Start Time Value.", "E-Mail/Post Start Time" },
        { [](TcpIpPage& p) { p.stop_time = "12:60"; }, "Invalid Stop Time Value.", "E-Mail/Post Stop Time" },
        { [](TcpIpPage& p) { p.delay = "-1"; }, "Invalid E-Mail/Post Delay Value!\r\n(Range = 0 to 32767)...", "E-Mail/Post Delay" },
        { [](TcpIpPage& p) { p.spool = ""; }, "Invalid E-Mail/Post Spool Value!\r\n(Range = 0 to 32767)...", "E-Mail/Post Spool" },
        { [](TcpIpPage& p) { p.warn = "24"; }, "Invalid E-Mail/Post Warn Value!\r\n(Range = 0 to 23)...", "E-Mail/Post Warn" },
        { [](TcpIpPage& p) { p.fail = "32768"; }, "Invalid E-Mail/Post Fail Value!\r\n(Range = 0 to 32767)...", "E-Mail/Post Fail" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NotebookPass notebook;
        // Block mode off: the transfer block is checked all the same.
        const std::string before = "[TCP/IP]\r\nSMTPServer=old\r\nBlockMode=0\r\n";
        notebook.temp.write(before);
        TcpIpPage page = load_tcpip_page(notebook.file(), ":");
        // A valid edit goes in beside the bad one. If the save wrote keys before it had checked
        // every field, SMTPServer=new would turn up in the file and the comparison with the old
        // text would fail.
        page.smtp_server = "new";
        c.change(page);
        const SaveOutcome outcome = ok_tcpip(notebook, page);
        notebook.expect_refused(outcome, before, c.text, c.caption);
        // ASSERT stops the test here, because the next line dereferences the refusal.
        ASSERT_TRUE(outcome.refusal);
        // The times, delay, spool, warn and fail fields have E-Mail/Post captions but sit on the
        // TCP/IP page, so the refusal must name page 6 for them as well.
        EXPECT_EQ(outcome.refusal->page, kTcpIpPage);
        EXPECT_EQ(notebook.told.back().style, static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(notebook.told.back().sound, 8);
    }
}

// The server test gets four words: the settings path, 0 for SMTP or 1 for NNTP, the server and the
// port. Whatever was typed in a field must not spill into the next word.
TEST(TcpIpPage, TheServerTestGetsEachFieldAsOneWord)
{
    struct Case {
        ServerTest test;
        const char* server;
        const char* port;
    };
    // The last row puts spaces and quotes in the server and a space in the port. Without quoting,
    // the receiving program would see more than four words.
    for (const Case& c : std::vector<Case> { { ServerTest::Smtp, "mail.example.org", "25" }, { ServerTest::Nntp, "news", "119" },
             { ServerTest::Smtp, "evil 1 2 \"x\"", "25 9" } }) {
        const std::string line = server_test_arguments("Z:\\tmp\\my settings\\velmora.ini", c.test, c.server, c.port);
        // The line is split again and compared word by word, so the test does not depend on how
        // the quoting is written.
        EXPECT_EQ(win::split_command_line(line),
            (std::vector<std::string> { "Z:\\tmp\\my settings\\velmora.ini", c.test == ServerTest::Smtp ? "0" : "1", c.server, c.port }))
            << line;
    }
    // When no word needs quoting, the line is plain text without quotes, and this exact form is
    // fixed here.
    EXPECT_EQ(server_test_arguments("C:\\WINDOWS\\velmora.ini", ServerTest::Nntp, "news", "119"), "C:\\WINDOWS\\velmora.ini 1 news 119");

    // The test is ready only with a server and a port filled in and the last argument false. When
    // that argument is true, complete fields do not help.
    EXPECT_TRUE(server_test_ready("mail", "25", false));
    EXPECT_FALSE(server_test_ready("mail", "25", true));
    EXPECT_FALSE(server_test_ready("", "25", false));
    EXPECT_FALSE(server_test_ready("mail", "", false));
}

TEST(EMailPostPage, LoadsChangesAndSavesKeyByKey)
{
    run_cases<EMailPostPage>(
        {
            { "fresh_file_writes_the_built_in_values_and_turns_auto_mail_off", "[Encode]\r\nAutoEMail=1\r\n",
                [](const EMailPostPage& p) {
                    EXPECT_EQ(p.your_name, "Velmora User");
                    // The address stays empty through the save, and that is why Encode.AutoEMail
                    // goes from 1 to 0, although the key belongs to another section.
                    EXPECT_EQ(p.return_address, "");
                    EXPECT_EQ(p.organization, "FOOBAR Inc.");
                    EXPECT_EQ(p.reply_to, "");
                    // The doubled backslashes are C++ escapes: the setting holds \f, \p and \t as
                    // two characters each, not as control characters.
                    EXPECT_EQ(p.subject_format, "Encoded Document: \\f (\\p/\\t)");
                    EXPECT_EQ(p.time_zone, "EST");
                },
                [](EMailPostPage&, const SettingsFile&) {},
                { { "E-Mail/Post.YourName", "Velmora User" }, { "E-Mail/Post.ReturnAddress", "" }, { "E-Mail/Post.Organization", "FOOBAR Inc." },
                    { "E-Mail/Post.ReplyTo", "" }, { "E-Mail/Post.PartsSubject", "Encoded Document: \\f (\\p/\\t)" },
                    { "E-Mail/Post.TimeZone", "EST" }, { "Encode.AutoEMail", "0" } } },
            { "a_return_address_keeps_auto_mail", "[Encode]\r\nAutoEMail=1\r\n[E-Mail/Post]\r\nYourName=Jo\r\nSpoolDir=c:\\spool\\\r\n",
                [](const EMailPostPage& p) { EXPECT_EQ(p.your_name, "Jo"); },
                [](EMailPostPage& p, const SettingsFile&) {
                    p.your_name = "J. Q. Public";
                    // With a return address given, the stored AutoEMail=1 is left at 1.
                    p.return_address = "jq@example.org";
                    p.reply_to = "replies@example.org";
                    p.subject_format = "\\f part \\p";
                    // The time zone is stored in upper case, so pst becomes PST. SpoolDir is not
                    // among the fields checked here, and the save has to leave it as it was.
                    p.time_zone = "pst";
                },
                { { "E-Mail/Post.YourName", "J. Q. Public" }, { "E-Mail/Post.ReturnAddress", "jq@example.org" },
                    { "E-Mail/Post.ReplyTo", "replies@example.org" }, { "E-Mail/Post.PartsSubject", "\\f part \\p" },
                    { "E-Mail/Post.TimeZone", "PST" }, { "Encode.AutoEMail", "1" }, { "E-Mail/Post.SpoolDir", "c:\\spool\\" } } },
        },
        load_email_post_page, ok_email);
}

TEST(EMailPostPage, ANameWithAddressCharactersIsRefused)
{
    // Looping over a std::string and not over the literal matters: a literal is a char array whose
    // closing null would be tried as a twelfth character.
    for (const char bad : std::string("()<>,:;=@!/")) {
        NotebookPass notebook;
        const std::string before = "[E-Mail/Post]\r\nYourName=Old\r\n";
        notebook.temp.write(before);
        EMailPostPage page = load_email_post_page(notebook.file());
        // The character stands in the middle, as in "Jo ( Public", where trimming the ends could
        // not remove it.
        page.your_name = std::string("Jo ") + bad + " Public";
        // A return address is filled in so that the name is the only thing wrong with the page.
        page.return_address = "jo@example.org";
        notebook.expect_refused(ok_email(notebook, page), before,
            "Invalid characters in Your Name. The following characters are not allowed: ( ) < > , : @ ! / = ;", "Your Name");
    }
}

TEST(MiscPage, LoadsChangesAndSavesKeyByKey)
{
    // The loader also takes a viewer choice and the Windows directory. With an empty file they
    // show through directly: which_viewer is 1, and the viewer is notepad.exe in that directory,
    // in lower case.
    const auto load = [](const SettingsFile& file) { return load_misc_page(file, 1, "C:\\WINDOWS"); };
    run_cases<MiscPage>(
        {
            { "fresh_file_shows_the_engine_viewer_and_the_default_scanner", "",
                [](const MiscPage& p) {
                    EXPECT_EQ(p.which_viewer, 1);
                    EXPECT_EQ(p.viewer, "c:\\windows\\notepad.exe");
                    EXPECT_EQ(p.scanner, "z:\\usr\\bin\\clamscan");
                    EXPECT_EQ(p.parameters, "--no-summary [filespec]");
                    EXPECT_EQ(p.scan_option, 0);
                },
                [](MiscPage&, const SettingsFile&) {},
                { { "Velmora.WhichViewer", "1" }, { "Velmora.Viewer", "c:\\windows\\notepad.exe" },
                    { "Virus Scanner.VScanEXE", "z:\\usr\\bin\\clamscan" }, { "Virus Scanner.CLAMSCAN", "--no-summary [filespec]" },
                    { "Virus Scanner.VScanOption", "0" } } },
            { "a_named_scanner_takes_its_proposal_and_values_are_lower_cased",
                "[Velmora]\r\nViewer=C:\\TOOLS\\VIEW.EXE\r\n[Virus Scanner]\r\nVScanEXE=c:\\scan\\scan.exe\r\nSCAN.EXE=/stored\r\nVScanOption=7\r\n",
                [](const MiscPage& p) {
                    EXPECT_EQ(p.viewer, "c:\\tools\\view.exe");
                    // The scanner is c:\scan\scan.exe, so its parameters come from the key
                    // SCAN.EXE.
                    EXPECT_EQ(p.parameters, "/stored");
                    EXPECT_EQ(p.scan_option, 0) << "an unknown choice shows Disabled";
                },
                [](MiscPage& p, const SettingsFile& file) {
                    p.which_viewer = 2;
                    p.viewer = "C:\\OTHER\\LIST.EXE";
                    p.scanner = "C:\\FP\\F-PROT.EXE";
                    // This has to follow the change of the scanner, because it looks up the
                    // parameters for the name now in the page. F-PROT.EXE has no key in the file
                    // and gets a built-in proposal, while the old SCAN.EXE=/stored stays for a
                    // later return to that scanner.
                    scanner_changed(p, file);
                    EXPECT_EQ(p.parameters, "/nomem /command /silent");
                    p.scan_option = 2;
                },
                { { "Velmora.WhichViewer", "2" }, { "Velmora.Viewer", "c:\\other\\list.exe" }, { "Virus Scanner.VScanEXE", "c:\\fp\\f-prot.exe" },
                    { "Virus Scanner.F-PROT.EXE", "/nomem /command /silent" }, { "Virus Scanner.SCAN.EXE", "/stored" },
                    { "Virus Scanner.VScanOption", "2" } } },
            { "an_unknown_scanner_keeps_the_typed_parameters", "",
                [](const MiscPage&) {},
                [](MiscPage& p, const SettingsFile& file) {
                    // The parameters are typed before the scanner changes. OTHER.EXE has neither a
                    // stored key nor a proposal, so -R must survive the call; the save then writes
                    // it in lower case as -r.
                    p.parameters = "-R";
                    p.scanner = "C:\\AV\\OTHER.EXE";
                    scanner_changed(p, file);
                    EXPECT_EQ(p.parameters, "-R");
                    p.scan_option = 1;
                },
                { { "Virus Scanner.OTHER.EXE", "-r" }, { "Virus Scanner.VScanOption", "1" } } },
            { "a_scanner_named_as_a_key_of_the_section_overwrites_nothing", "",
                [](const MiscPage&) {},
                [](MiscPage& p, const SettingsFile&) {
                    // Key names in a settings file ignore case, so the parameter key for this
                    // program would be VScanEXE itself. Writing x there would destroy the scanner
                    // path saved under the same key, so the path must win.
                    p.scanner = "C:\\VSCANEXE";
                    p.parameters = "x";
                },
                { { "Virus Scanner.VScanEXE", "c:\\vscanexe" } } },
        },
        load, ok_misc);
}

// Both names leave nothing after the last backslash, so there is no file name to use as the
// parameter key.
TEST(MiscPage, AnEmptyScannerNameWritesNoKeyWithAnEmptyName)
{
    for (const char* scanner : { "", "C:\\TOOLS\\" }) {
        NotebookPass notebook;
        MiscPage page = load_misc_page(notebook.file(), 0, "C:\\WINDOWS");
        page.scanner = scanner;
        scanner_changed(page, notebook.file());
        EXPECT_EQ(ok_misc(notebook, page).result, SaveResult::Saved);
        const std::string written = notebook.temp.read();
        // A key with an empty name would show as a line that starts with the equals sign.
        EXPECT_EQ(written.find("\n="), std::string::npos) << written;
        // The scanner path is still saved as typed, in lower case, even when it names no program.
        notebook.expect_keys({ { "Virus Scanner.VScanEXE", text::to_lower(scanner) } });
    }
}

TEST(NotebookDefaults, TheMailAndMiscPagesEraseTheirKeysAndShowTheBuiltInValues)
{
    NotebookPass notebook;
    // Besides keys of all three pages the text holds Warnings, SpoolDir and SCAN.EXE, to show how
    // far each erase reaches beyond the visible fields.
    const std::string ini = "[Velmora]\r\nWhichViewer=2\r\nViewer=c:\\v.exe\r\nWarnings=1\r\n[TCP/IP]\r\nSMTPPort=2525\r\n"
                            "[E-Mail/Post]\r\nYourName=Jo\r\nSpoolDir=c:\\spool\\\r\n[Virus Scanner]\r\nVScanOption=1\r\nSCAN.EXE=/x\r\n";
    // Each erase starts from the full text again; otherwise keys erased for one page would be
    // missing when the next page is checked.
    const auto fresh = [&] {
        notebook.temp.write(ini);
        return notebook.file();
    };
    erase_page_defaults(fresh(), kTcpIpPage, "", "");
    EXPECT_EQ(load_tcpip_page(notebook.file(), ":").smtp_port, "25");
    notebook.expect_keys({ { "E-Mail/Post.YourName", "Jo" }, { "Velmora.WhichViewer", "2" } });

    erase_page_defaults(fresh(), kEMailPostPage, "", "");
    EXPECT_EQ(load_email_post_page(notebook.file()).your_name, "Velmora User");
    notebook.expect_keys({ { "E-Mail/Post.SpoolDir", "<none>" }, { "TCP/IP.SMTPPort", "2525" } });

    erase_page_defaults(fresh(), kMiscPage, "", "");
    const MiscPage misc = load_misc_page(notebook.file(), 0, "C:\\WINDOWS");
    EXPECT_EQ(misc.viewer, "c:\\windows\\notepad.exe");
    EXPECT_EQ(misc.scan_option, 0);
    // The Velmora section is shared, so only the viewer keys go and Warnings stays. In the scanner
    // section the parameters stored for single scanners are erased too.
    notebook.expect_keys({ { "Velmora.WhichViewer", "<none>" }, { "Velmora.Warnings", "1" }, { "Virus Scanner.SCAN.EXE", "<none>" } });
}

} // namespace
} // namespace velmora::testing
