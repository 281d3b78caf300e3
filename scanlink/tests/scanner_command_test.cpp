// Virus scanning as a user meets it: velmora decodes, SCWLINK hands each
// decoded file to SCDLINK, SCDLINK runs the scanner (ClamAV's clamscan with
// a one-entry signature database, or a scripted stand-in) and the verdict
// is shown and written into the decode report.
#include "../../main/tests/velmora_command_fixture.h"

#include <test_support/uu_posting.h>
#include <text/ascii.h>

#include <sys/stat.h>

namespace {

using namespace velmora_cli;
using test_support::uu_parts;

// The EICAR test file: harmless bytes every scanner is made to find.
const std::string kEicar = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

class ScannerCommand : public VelmoraCommand {
protected:
    void SetUp() override
    {
        VelmoraCommand::SetUp();
        // The links' files in the suite's home, as an installation puts them.
        fs::create_directories(home());
        // The program is installed without ".exe"; SCWLINK accepts either name.
        fs::copy_file(SCDLINK_EXE, home() / "scdlink");
        // SCWLINK starts SCDLINK through this file and stops with an error when it is missing.
        write_file(home() / "scdlink.pif", "scdlink.exe\n");
        std::string dat = read_file(SCDLINK_DAT);
        dat += "STANDIN,0,Stand-in: nothing found.\r\nSTANDIN,3,Stand-in: found three.\r\n";
        write_file(home() / "scdlink.dat", dat);
        fs::create_directories(dir("tools"));
    }

    // The programs see this directory as c:\velmora.
    fs::path home() const { return dir("c") / "velmora"; }
    fs::path report() const { return dir("decoded") / "vm_d_001.rpt"; }

    // scanner_keys goes last so that its lines fall into the [Virus Scanner] section. RunDecoded
    // starts as 1 so that a test can see it turned off, and VScanOption=1 asks for a scan of each
    // file. An empty decoded_directory stands for the usual "decoded" directory.
    void scanner_settings(const std::string& scanner_keys, const std::string& decoded_directory = {})
    {
        const std::string out = decoded_directory.empty() ? dos_path(dir("decoded"), true) : decoded_directory;
        write_file(settings_file(),
            "[Velmora]\nInteractiveMode=2\nSoundEffects=0\nCloseWhenDone=1\nCreateReportFile=1\n[Decode]\nDirOption=2\nDirectory=" + out
                + "\nRunDecoded=1\n[Virus Scanner]\nVScanOption=1\n" + scanner_keys);
    }

    // clamscan with a database that knows the EICAR file by its MD5.
    std::string clamscan_keys()
    {
        // The entry is hash, size and name. The size follows kEicar but the hash is a constant, so
        // a change to the bytes needs a new hash as well.
        write_file(dir("tools") / "eicar.hdb", md5_of_eicar() + ":" + std::to_string(kEicar.size()) + ":Eicar-Test-Signature\n");
        return "VScanEXE=z:\\usr\\bin\\clamscan\nCLAMSCAN=-d " + dos_path(dir("tools") / "eicar.hdb") + " --no-summary [filespec]\n";
    }

    // A stand-in scanner: records its arguments, then does what `act` says.
    std::string standin_keys(const std::string& act)
    {
        // One argument a line makes a split argument show up as an extra line. The file is written
        // anew at each start, so it holds the arguments of the last run only.
        const fs::path script = dir("tools") / "standin";
        write_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (dir("tools") / "args").string() + "\"\n" + act + "\n");
        fs::permissions(script, fs::perms::owner_all);
        return "VScanEXE=" + dos_path(script) + "\nSTANDIN=--scan [filespec]\n";
    }

    // Posts just the first part that uu_parts makes, so the data has to be short enough to fit
    // into one.
    Outcome decode(const std::string& name, const std::string& data)
    {
        write_file(dir("in") / "file.uue", uu_parts(name, data)[0]);
        return run({ settings_word(), (dir("in") / "file.uue").string() });
    }

    static std::string md5_of_eicar()
    {
        // md5sum of the 68 bytes above.
        return "44d88612fea8a8f36de82e1278abb02f";
    }
};

TEST_F(ScannerCommand, ClamscanFindsTheTestVirusAndPassesACleanFile)
{
    struct Case {
        const char* name;
        std::string data;
        const char* verdict;
    } cases[] = {
        { "eicar.com", kEicar, "WARNING: One or more viruses found!" },
        { "clean.txt", "nothing to find here\n", "No virus found." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the directory makes sure that the file and the report checked below come from
        // this case and not from the one before.
        fs::remove_all(dir("decoded"));
        fs::create_directories(dir("decoded"));
        scanner_settings(clamscan_keys());
        const Outcome outcome = decode(c.name, c.data);
        EXPECT_EQ(outcome.code, 0) << outcome.said;
        // Stops here if decoding failed, because a verdict on a missing or damaged file would
        // prove nothing.
        ASSERT_EQ(read_file(dir("decoded") / c.name), c.data);
        // The scan list carries the name in lower case, and the caption repeats it as listed.
        const std::string entry = text::to_lower(dos_path(dir("decoded") / c.name));
        EXPECT_NE(outcome.said.find("Scan of " + entry), std::string::npos) << outcome.said;
        EXPECT_NE(outcome.said.find(c.verdict), std::string::npos) << outcome.said;
        EXPECT_NE(read_file(report()).find("Scan of " + entry + ": " + c.verdict), std::string::npos) << read_file(report());
        // With scanning on, a decoded file is never run.
        EXPECT_EQ(outcome.said.find("Do you really want to run"), std::string::npos) << outcome.said;
        // The settings were written with RunDecoded=1, so the 0 was put there during the run.
        EXPECT_NE(read_file(settings_file()).find("RunDecoded=0"), std::string::npos);
        // SCWLINK deletes the log once it has read it and the exchange file after each scan; one
        // left behind could be taken for the next batch's.
        EXPECT_FALSE(fs::exists(home() / "vmedcode.dat"));
        EXPECT_FALSE(fs::exists(home() / "scdlink.inf"));
    }
}

TEST_F(ScannerCommand, StandInExitCodesAndSignalsGiveTheirResults)
{
    // In the signal cases the shell sends the signal to itself, so the scanner really ends by it
    // instead of exiting with a code.
    struct Case {
        const char* act;
        const char* result;
    } cases[] = {
        { "exit 0", "Stand-in: nothing found." },
        { "exit 3", "Stand-in: found three." },
        { "exit 7", "WARNING SCL0001: Virus Scanner terminated with unknown exit code (7)." },
        { "exit 259", "Stand-in: found three." }, // the low byte
        { "kill -INT $$", "ERROR SCL0011: User Interrupt (Ctrl-C)." },
        { "kill -TERM $$", "ERROR SCL0011: User Interrupt (Ctrl-C)." },
        { "kill -SEGV $$", "ERROR SCL0012: Device error." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act);
        fs::remove_all(dir("decoded"));
        fs::create_directories(dir("decoded"));
        scanner_settings(standin_keys(c.act));
        const Outcome outcome = decode("data.bin", "some data\n");
        // The leading ": " ties the result to the end of a "Scan of ..." line in the report.
        EXPECT_NE(read_file(report()).find(": " + std::string(c.result)), std::string::npos) << outcome.said;
        // Exactly two arguments arrive, and the entry has become a Linux path although the log and
        // the captions use DOS paths.
        EXPECT_EQ(read_file(dir("tools") / "args"), "--scan\n" + (dir("decoded") / "data.bin").string() + "\n");
    }
}

TEST_F(ScannerCommand, ScannersThatCannotStartAreReportedNotJudged)
{
    struct Case {
        const char* name;
        // The settings come from a function because making them also writes the script. Called
        // while the table is built, the second case would have overwritten the script of the first
        // before either ran.
        std::function<std::string()> keys;
        const char* result;
    } cases[] = {
        { "not executable", [this] {
             // standin_keys makes the script executable, so the permission has to be taken away
             // after it.
             const std::string keys = standin_keys("exit 0");
             fs::permissions(dir("tools") / "standin", fs::perms::owner_read | fs::perms::owner_write);
             return keys;
         },
            "ERROR SCL0005: Access to the Virus Scanner program denied." },
        { "no program inside", [this] {
             const std::string keys = standin_keys("exit 0");
             // The file can still be executed but holds neither a script line nor a program, so
             // the start fails with a format error instead of a denied access.
             write_file(dir("tools") / "standin", "no shell line, no program\n");
             return keys;
         },
            "ERROR SCL0009: Invalid format." },
        { "gone", [this] { return "VScanEXE=" + dos_path(dir("tools") / "nothing") + "\n"; }, "ERROR SWL0004: Virus Scanner does not exist." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir("decoded"));
        fs::create_directories(dir("decoded"));
        scanner_settings(c.keys());
        const Outcome outcome = decode("data.bin", "some data\n");
        // A missing scanner is noticed by SCWLINK itself, before SCDLINK is started, hence the SWL
        // code in the last case against SCL in the others.
        EXPECT_NE(outcome.said.find(c.result), std::string::npos) << outcome.said;
        // A scan that did not take place must not read like one that found nothing.
        EXPECT_EQ(outcome.said.find("nothing found"), std::string::npos) << outcome.said;
    }
}

TEST_F(ScannerCommand, NamesReachTheScannerWholeAndRunNothing)
{
    // A directory whose name holds blanks, quotes, ";" and "$(...)".
    const fs::path odd = dir("decoded") / "a b 'q' ; $(touch pwned) `touch pwned2`";
    fs::create_directories(odd);
    scanner_settings(standin_keys("exit 0"), dos_path(odd, true));
    const Outcome outcome = decode("data.bin", "some data\n");
    ASSERT_EQ(read_file(odd / "data.bin"), "some data\n") << outcome.said;
    // The whole name arrives as one argument; blanks in it would otherwise give further lines.
    EXPECT_EQ(read_file(dir("tools") / "args"), "--scan\n" + (odd / "data.bin").string() + "\n") << outcome.said;
    // Had a shell read the name on the way, touch would have run and left one of these files.
    for (const auto& entry : fs::recursive_directory_iterator(m_root))
        EXPECT_FALSE(entry.path().filename() == "pwned" || entry.path().filename() == "pwned2") << entry.path();
    EXPECT_NE(outcome.said.find("Stand-in: nothing found."), std::string::npos) << outcome.said;

    // By directory: the directory itself, not a wildcard.
    fs::remove(odd / "data.bin");
    write_file(settings_file(), read_file(settings_file()) + "");
    std::string ini = read_file(settings_file());
    // 13 is the length of "VScanOption=1". Editing the text in place keeps everything else in the
    // settings as the first run left it.
    ini.replace(ini.find("VScanOption=1"), 13, "VScanOption=2");
    write_file(settings_file(), ini);
    decode("data.bin", "some data\n");
    // The directory keeps its closing separator, turned from a backslash into a slash.
    EXPECT_EQ(read_file(dir("tools") / "args"), "--scan\n" + odd.string() + "/\n");
}

TEST_F(ScannerCommand, ScannerNamedWithoutDirectoryLivesInTheHome)
{
    // Called just for the script it writes; the settings below name the scanner without a
    // directory, so the returned lines are not used.
    standin_keys("exit 3");
    fs::copy_file(dir("tools") / "standin", home() / "standin");
    scanner_settings("VScanEXE=standin\nSTANDIN=--scan [filespec]\n");
    const Outcome outcome = decode("data.bin", "some data\n");
    EXPECT_NE(outcome.said.find("Stand-in: found three."), std::string::npos) << outcome.said;
}

TEST_F(ScannerCommand, LinkWithoutItsFilesSaysWhich)
{
    // No scdlink.exe was installed either, so both names that SCWLINK tries are missing.
    fs::remove(home() / "scdlink");
    scanner_settings(standin_keys("exit 0"));
    const Outcome outcome = decode("data.bin", "some data\n");
    EXPECT_NE(outcome.said.find("ERROR SWL0002: Cannot find file \"c:\\velmora\\scdlink.exe\""), std::string::npos) << outcome.said;
    EXPECT_TRUE(fs::exists(home() / "vmedcode.dat")); // left for a link that can run
}

TEST_F(ScannerCommand, ScwlinkFromAShellWantsTheSettingsFileOnly)
{
    // No argument and two arguments: the link wants exactly one.
    for (const std::vector<std::string>& args : { std::vector<std::string> {}, std::vector<std::string> { "a.ini", "b.ini" } }) {
        std::vector<std::string> argv { SCWLINK_EXE };
        argv.insert(argv.end(), args.begin(), args.end());
        // Both runs append to one log, which is why the message is looked for twice below.
        test_support::Process scwlink(argv, { .stdout_file = log(), .stderr_file = log(), .append_output = true, .environment = environment() });
        EXPECT_EQ(scwlink.wait(std::chrono::seconds(30)), 0);
    }
    const std::string said = read_file(log());
    const std::size_t first = said.find("ERROR SWL0003: Improper Velmora SCWLink execution...");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_NE(said.find("ERROR SWL0003", first + 1), std::string::npos) << said;
}

TEST_F(ScannerCommand, ScdlinkOnItsOwn)
{
    // SCDLINK runs here in a directory of its own, with no scdlink.dat beside it. That is why
    // /bin/true, which exits with 0, gets the warning about an unknown code.
    const fs::path link = dir("tools");
    fs::copy_file(SCDLINK_EXE, link / "scdlink");
    const auto run_scdlink = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv { (link / "scdlink").string() };
        argv.insert(argv.end(), args.begin(), args.end());
        test_support::Process process(argv, { .stdout_file = log(), .stderr_file = log(), .append_output = true });
        return process.wait(std::chrono::seconds(30));
    };
    // Asking for the version must leave a waiting request alone.
    write_file(link / "scdlink.inf", "untouched\r\n");
    EXPECT_EQ(run_scdlink({ "-v" }), 0);
    EXPECT_EQ(read_file(link / "scdlink.inf"), "untouched\r\n");
    EXPECT_NE(read_file(log()).find("scdlink: version 1.1.0.a"), std::string::npos);

    struct Case {
        const char* name;
        std::string inf;
        const char* result;
    } cases[] = {
        { "no exchange file", "", "ERROR SCL0001: Cannot access SCDLink Data file." },
        { "two lines", "a\r\nb\r\n", "ERROR SCL0002: Unable to read SCDLink Data." },
        { "a line too long", "/bin/true\r\n" + std::string(300, 'x') + "\r\nTRUE\r\n", "ERROR SCL0002: Unable to read SCDLink Data." },
        { "a bare name not here", "scan.exe\r\n/A\r\nSCAN.EXE\r\n", "ERROR SCL0003: Virus Scanner program not found." },
        { "a missing directory", "/nowhere/at/all/scan\r\n/A\r\nSCAN\r\n", "ERROR SCL0004: Virus Scanner path not found." },
        { "exit 0 without a line", "/bin/true\r\n\r\nTRUE\r\n", "WARNING SCL0001: Virus Scanner terminated with unknown exit code (0)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer to the previous case still lies here. An empty inf then means that no file is
        // written at all.
        fs::remove(link / "scdlink.inf");
        if (!c.inf.empty())
            write_file(link / "scdlink.inf", c.inf);
        // SCDLINK returns 0 even when it reports an error; the result travels in the file alone.
        EXPECT_EQ(run_scdlink({ link.string() + "/" }), 0);
        // The request is replaced by one single line, the form that SCWLINK accepts as an answer.
        EXPECT_EQ(read_file(link / "scdlink.inf"), std::string(c.result) + "\r\n");
    }

    // Double quotes (which no DOS name holds) travel doubled inside a quoted word.
    standin_keys("exit 0");
    // The quoted word holds a "dq" ; $(touch pwned) once each doubled quote is read as one, and it
    // has to arrive as one argument after -x.
    write_file(link / "scdlink.inf", (link / "standin").string() + "\r\n-x \"a \"\"dq\"\" ; $(touch pwned)\"\r\nSTANDIN\r\n");
    EXPECT_EQ(run_scdlink({ link.string() + "/" }), 0);
    EXPECT_EQ(read_file(link / "args"), "-x\na \"dq\" ; $(touch pwned)\n");
    EXPECT_FALSE(fs::exists(link / "pwned"));
}

} // namespace
