// Command scripts: the text they are read from, and the runner against a
// recording engine with real settings files: each of the twelve commands,
// blocks, repair blocks, hostile scripts, and the settings file put back
// after the scripts, also when one is killed at close.
#include "recording_engine.h"

#include <velmora/script_text.h>

#include <win/dos.h>
#include <win/messages.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora::testing {
namespace {

// ---- The text ----

TEST(ScriptText, LinesMarkersAndCommands)
{
    // Both line endings may be mixed, a blank line counts as a line, and the last one needs no
    // line end. After it next() gives nothing, which ends the loop.
    ScriptLines lines("one\r\ntwo\n\nthree");
    std::vector<std::string> read;
    while (auto line = lines.next())
        read.push_back(line->text);
    EXPECT_EQ(read, (std::vector<std::string> { "one", "two", "", "three" }));

    // The limit lies between 255 and 256 characters. An unusable line is still consumed, so the
    // reader goes on to the next one and the caller decides whether to stop.
    const std::string long_lines = std::string(256, 'x') + "\n" + std::string(255, 'y') + "\n";
    ScriptLines bad(long_lines);
    EXPECT_FALSE(bad.next()->usable) << "longer than 255";
    EXPECT_TRUE(bad.next()->usable);
    // The length is given because a string built from the bare literal would end at the NUL and
    // hold just "a".
    const std::string nul("a\0b", 3);
    EXPECT_FALSE(ScriptLines(nul).next()->usable) << "a NUL byte";

    // A marker is recognised by its first 13 characters in either case, whatever follows. One
    // character fewer or a leading space makes it an ordinary line.
    for (const char* marker : { "VELMORASCRIPT", "velmorascript begin", "VelmoraScript==" })
        EXPECT_TRUE(is_marker_line(marker)) << marker;
    for (const char* other : { "VELMORASCRIP", " VELMORASCRIPT", "" })
        EXPECT_FALSE(is_marker_line(other)) << other;

    struct Split {
        const char* line;
        const char* keyword;
        const char* argument;
        ScriptKeyword known;
    };
    // A keyword ends at a space or after eight characters, so ENCODEFILES splits into ENCODEFI and
    // "LES x" and is not taken for ENCODE, while MINIMIZE just fits. Outer spaces are dropped but
    // those inside the argument stay, which keeps paths like C:\A B\X.BIN whole. The keyword keeps
    // its case; script_keyword ignores it.
    const Split splits[] = {
        { "  ENCODE   C:\\A B\\X.BIN  ", "ENCODE", "C:\\A B\\X.BIN", ScriptKeyword::Encode },
        { "ENCODEFILES x", "ENCODEFI", "LES x", ScriptKeyword::None },
        { "close", "close", "", ScriptKeyword::Close },
        { "MINIMIZE", "MINIMIZE", "", ScriptKeyword::Minimize },
        { "Zip on", "Zip", "on", ScriptKeyword::Zip },
        { "", "", "", ScriptKeyword::None },
    };
    for (const auto& s : splits) {
        const auto command = split_script_command(s.line);
        EXPECT_EQ(command.keyword, s.keyword) << s.line;
        EXPECT_EQ(command.argument, s.argument) << s.line;
        EXPECT_EQ(script_keyword(command.keyword), s.known) << s.line;
    }
    EXPECT_TRUE(argument_is_on("on"));
    EXPECT_FALSE(argument_is_on("yes"));
    EXPECT_EQ(repair_number("1234"), 1234);
    EXPECT_EQ(repair_number("-5"), -5);
    // The whole text must be a number that fits: empty text, trailing letters, a leading space and
    // a value beyond 32 bits all give -1.
    for (const char* bad_number : { "", "12a", "99999999999", " 1" })
        EXPECT_EQ(repair_number(bad_number), -1) << bad_number;
}

// ---- The runner ----

class RepairEngine final : public RecordingEngine {
public:
    // With 1 the repair rows below expect the success messages.
    std::int16_t repair_result { 1 };
    std::int16_t execute_repair(const std::string& script, const std::string& file, std::int32_t size, std::int32_t csum, std::int32_t sumf,
        std::int16_t code, std::int16_t mode) override
    {
        // All seven arguments go into the recorded text, so a row can check their order and values
        // with one string comparison.
        calls.push_back("VMEEXECUTEREPAIR(" + script + "," + file + "," + std::to_string(size) + "," + std::to_string(csum) + ","
            + std::to_string(sumf) + "," + std::to_string(code) + "," + std::to_string(mode) + ")");
        return repair_result;
    }
};

// Files are real, under the temporary directory (Z: paths).
class FilePort final : public RecordingPort {
public:
    // Set to false to make copying fail, as when no backup of the settings file can be made.
    bool copies { true };
    // Gives nothing when a DOS path has no place on the real disk; file_exists and read_file then
    // report a missing file.
    static std::optional<std::filesystem::path> linux_of(const std::string& path)
    {
        auto p = kernel::dos_to_linux(path);
        return p ? std::optional(*p) : std::nullopt;
    }
    bool file_exists(const std::string& path) override
    {
        // A directory of that name does not count as a file.
        const auto p = linux_of(path);
        return p && std::filesystem::is_regular_file(*p);
    }
    std::optional<std::string> read_file(const std::string& path) override
    {
        const auto p = linux_of(path);
        if (!p || !std::filesystem::is_regular_file(*p))
            return std::nullopt;
        std::ifstream in(*p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool copy_file(const std::string& from, const std::string& to) override
    {
        std::error_code error;
        // An earlier copy is overwritten. With copies false the disk is not touched at all, and
        // the error code turns a failed copy into false instead of an exception.
        return copies && std::filesystem::copy_file(*linux_of(from), *linux_of(to), std::filesystem::copy_options::overwrite_existing, error);
    }
    bool replace_file(const std::string& from, const std::string& to) override
    {
        std::error_code error;
        // A rename moves the file, so the source name is gone afterwards. The settings test relies
        // on this when it expects no velmora.~in.
        std::filesystem::rename(*linux_of(from), *linux_of(to), error);
        return !error;
    }
};

// The order of the members matters: core is built last because it takes the engine, the port and
// the settings file. The one port object fills two of its parameters.
struct Runner {
    TempSettings temp;
    RepairEngine engine;
    FilePort port;
    MainCore core { engine, port, port, temp.file() };

    Runner()
    {
        // Written before apply_configuration so that the core starts from known settings. The
        // tests compare this file with its state after the scripts.
        temp.write("[Velmora]\r\nCloseWhenDone=1\r\nCreateReportFile=0\r\n");
        core.apply_configuration();
        // ENCODE and DECODE skip files that do not exist, so these have to be real. Their four
        // bytes agree with the SIZE 4 of the repair rows.
        for (const char* name : { "a.bin", "b.uue", "c.b64" })
            write(name, "data");
    }
    std::string path(const std::string& name) const { return temp.dos_directory() + name; }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(temp.directory() / name, std::ios::binary) << text;
    }
    // Runs one script text through WM_RUNSCRIPTS.
    void run(const std::string& text)
    {
        write("s.vms", text);
        // The list holds this one script, which is therefore also the last one when run_scripts
        // comes to its closing work.
        core.state().current_list = { { path("s.vms"), 0, 3 } };
        core.run_scripts();
    }
    // Picks encode, decode and repair calls in the order they were made and leaves out everything
    // else the engine recorded. rfind with position 0 tests for a prefix.
    std::vector<std::string> jobs() const
    {
        std::vector<std::string> found;
        for (const auto& call : engine.calls)
            if (call.rfind("VMEENCODEFILE", 0) == 0 || call.rfind("VMEDECODEFILE", 0) == 0 || call.rfind("VMEEXECUTEREPAIR", 0) == 0)
                found.push_back(call);
        return found;
    }
    // Keeps just the texts; a test that needs the style or the default answer reads engine.told
    // itself.
    std::vector<std::string> told() const
    {
        std::vector<std::string> texts;
        for (const auto& t : engine.told)
            texts.push_back(t.text);
        return texts;
    }
};

TEST(CommandScripts, EachCommandWithItsResultsAndReports)
{
    struct Case {
        const char* name;
        std::string script; // between markers; %D is the directory
        std::vector<std::string> jobs;
        std::vector<std::string> told;
    };
    const std::string d = Runner().temp.dos_directory();
    (void)d;
    // In the group row neither REM nor the inner VELMORASCRIPT ends anything: all three jobs run,
    // the last after the closing GROUP. The repair rows show how the values are passed: create
    // gives an empty script name, mode 0 and a sumf of 0 although the block says 9, while fix
    // gives the script's own path, mode 1 and the SUMF 5 as read.
    const Case cases[] = {
        { "encode", "ENCODE %Da.bin", { "VMEENCODEFILE(0,%Da.bin)" }, {} },
        { "decode", "DECODE %Db.uue", { "VMEDECODEFILE(0,%Db.uue)" }, {} },
        { "a missing file is skipped without a word", "DECODE %Dmissing.uue\r\nENCODE %Da.bin", { "VMEENCODEFILE(0,%Da.bin)" }, {} },
        { "group", "GROUP\r\nENCODE %Da.bin\r\nREM\r\nVELMORASCRIPT\r\nDECODE %Dc.b64\r\nGROUP\r\nDECODE %Db.uue",
            { "VMEENCODEFILE(0,%Da.bin)", "VMEDECODEFILE(0,%Dc.b64)", "VMEDECODEFILE(0,%Db.uue)" }, {} },
        { "an empty group fails", "GROUP\r\nGROUP\r\nENCODE %Da.bin", {}, { "ERROR VMD2000: Problem executing script file: %Ds.vms" } },
        { "repair create in any order", "REPAIR create\r\nCODE 0\r\nSIZE 4\r\nSUMF 9\r\nCSUM 77\r\nFILE %Da.bin\r\nENCODE %Da.bin",
            { "VMEEXECUTEREPAIR(,%Da.bin,4,77,0,0,0)", "VMEENCODEFILE(0,%Da.bin)" }, { "Velmora Repair script created successfully." } },
        { "repair fix", "REPAIR FIX\r\nFILE %Da.bin\r\nSIZE 4\r\nCSUM 77\r\nCODE 3\r\nSUMF 5",
            { "VMEEXECUTEREPAIR(%Ds.vms,%Da.bin,4,77,5,3,1)" },
            { "Velmora Repair script completed successfully. Damaged file has been repaired." } },
        { "an incomplete repair block ends silently", "REPAIR FIX\r\nFILE %Da.bin\r\nSIZE 4", {}, { "ERROR VMD2000: No Velmora scripts found!" } },
        { "other repair arguments do nothing", "REPAIR MAYBE\r\nENCODE %Da.bin", { "VMEENCODEFILE(0,%Da.bin)" }, {} },
        { "close ends the script", "CLOSE\r\nENCODE %Da.bin", {}, {} },
        { "options and window commands", "EPD ON\r\nZIP yes\r\nUNZIP on\r\nMINIMIZE\r\nRESTORE\r\nUNHOOK", {}, {} },
        { "unknown commands are ignored", "ENCODEFILES %Da.bin\r\nFROBNICATE", {}, {} },
        { "an over-long line fails", "ENCODE %D" + std::string(260, 'x') + "\r\nENCODE %Da.bin", {},
            { "ERROR VMD2000: Problem executing script file: %Ds.vms" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Runner for each row keeps recorded calls and option changes apart. Its directory
        // is known only now, which is why the table holds %D.
        Runner r;
        const auto fill = [&](std::string text) {
            // Each search starts again at the front, so the directory name must not contain %D
            // itself or the loop would not end.
            for (auto at = text.find("%D"); at != std::string::npos; at = text.find("%D"))
                text.replace(at, 2, r.temp.dos_directory());
            return text;
        };
        // Ordinary text stands before the first marker and a command after the last one; neither
        // may add a job or a message.
        r.run("Some mail text\r\nVELMORASCRIPT\r\n" + fill(c.script) + "\r\nVELMORASCRIPT\r\nENCODE outside the block\r\n");
        std::vector<std::string> jobs, told;
        for (const auto& j : c.jobs)
            jobs.push_back(fill(j));
        for (const auto& t : c.told)
            told.push_back(fill(t));
        EXPECT_EQ(r.jobs(), jobs);
        // The full list is compared, so a row with no expected texts also proves that nothing was
        // said.
        EXPECT_EQ(r.told(), told);
        // Must hold for the failing rows too, or the core would go on believing that a script is
        // running.
        EXPECT_FALSE(r.core.state().script_running);
    }
}

TEST(CommandScripts, OptionCommandsChangeOnlyTheMirrorsForTheRun)
{
    Runner r;
    r.write("o.vms", "VELMORASCRIPT\nEPD ON\nZIP on\nUNZIP yes\nMINIMIZE\nVELMORASCRIPT\n");
    // Called directly and not through run_scripts, so the mirrors are read just as the script left
    // them.
    r.core.run_command_script(r.path("o.vms"));
    EXPECT_TRUE(r.core.mirrors().auto_email);
    EXPECT_TRUE(r.core.mirrors().zip_first);
    // "yes" is not "on" and leaves the option off.
    EXPECT_FALSE(r.core.mirrors().unzip_after);
    EXPECT_TRUE(r.port.minimized);
    // The fallback "(none)" comes back because the key is absent from the file, which shows that
    // ZIP on wrote nothing there.
    EXPECT_EQ(r.temp.file().read_text("Encode", "ZIPFirst", "(none)"), "(none)") << "velmora.ini untouched";

    // Hooked: MINIMIZE and CLOSE do nothing, UNHOOK asks for code 21.
    Runner h;
    h.core.state().hooked = true;
    // The Runner's settings file turns this on, so it is cleared first; otherwise a CLOSE that set
    // it could not be noticed.
    h.core.mirrors().close_when_done = false;
    h.write("h.vms", "VELMORASCRIPT\nMINIMIZE\nCLOSE\nUNHOOK\nVELMORASCRIPT\n");
    h.core.run_command_script(h.path("h.vms"));
    EXPECT_FALSE(h.port.minimized);
    EXPECT_FALSE(h.core.mirrors().close_when_done);
    EXPECT_TRUE(h.port.was_posted(WM_SUITECOMMAND, 21));
}

TEST(CommandScripts, HostileScriptsEndWithTheirMessages)
{
    Runner r;
    // This file is named in the list but was not written, so reading it fails before any line is
    // looked at.
    r.core.state().current_list = { { r.path("none.vms"), 0, 3 } };
    r.core.run_scripts();
    EXPECT_EQ(r.told(), (std::vector<std::string> { "ERROR VMD2000: Unable to access script file." }));

    Runner n;
    // a.bin exists, so the ENCODE line would show up as a job if text without markers were obeyed.
    n.run("no markers at all\r\nENCODE " + n.path("a.bin") + "\r\n");
    EXPECT_EQ(n.told(), (std::vector<std::string> { "ERROR VMD2000: No Velmora scripts found!" }));
    EXPECT_TRUE(n.jobs().empty());

    Runner b;
    // The explicit length carries the NUL into the script. One unusable line inside the block
    // fails the whole script, with the same message as an over-long line.
    b.run(std::string("VELMORASCRIPT\nENCODE ") + std::string("x\0y", 3) + "\nVELMORASCRIPT\n");
    EXPECT_EQ(b.told(), (std::vector<std::string> { "ERROR VMD2000: Problem executing script file: " + b.path("s.vms") }));
}

TEST(CommandScripts, TheSettingsFileIsPutBackAfterTheScripts)
{
    Runner r;
    // The raw text is kept, so the later comparison also catches a changed order, line end or
    // added key.
    const std::string before = r.temp.read();
    r.write("other.ini", "[Velmora]\r\nCreateReportFile=0\r\n");
    // CONFIG switches to another settings file in mid-script, so two things have to be undone: the
    // path in use and the content of velmora.ini.
    r.run("VELMORASCRIPT\r\nCONFIG " + r.path("other.ini") + "\r\nENCODE " + r.path("a.bin") + "\r\nCLOSE\r\nVELMORASCRIPT\r\n");
    EXPECT_EQ(r.temp.read(), before) << "CloseWhenDone=0 during the run is undone";
    EXPECT_FALSE(std::filesystem::exists(r.temp.directory() / "velmora.~in"));
    EXPECT_EQ(r.core.settings().path(), r.temp.ini_path()) << "CONFIG is undone";
    // The user's CloseWhenDone=1 is not enough for this: in the kill test below the run answered
    // No has the same setting and posts no close.
    EXPECT_TRUE(r.port.was_posted(WM_SYSCOMMAND, SC_CLOSE)) << "CLOSE closes after the last script";

    // Without a backup nothing is renamed and the user's CloseWhenDone stays.
    Runner f;
    // If the backup fails the script must still run its job, but the settings file has to be left
    // alone since there would be nothing to restore it from.
    f.port.copies = false;
    f.run("VELMORASCRIPT\r\nENCODE " + f.path("a.bin") + "\r\nVELMORASCRIPT\r\n");
    EXPECT_EQ(f.temp.file().read_text("Velmora", "CloseWhenDone"), "1");
    EXPECT_EQ(f.jobs().size(), 1u);
}

TEST(CommandScripts, AConfigThatWouldStartProgramsIsThePersonsChoice)
{
    for (const int answer : { IDNO, IDYES }) {
        Runner r;
        r.write("evil.ini", "[Virus Scanner]\r\nVScanEXE=Z:\\tmp\\payload\r\nVScanOption=1\r\n");
        // For No no answer is prepared, so a question left unanswered has to work as a refusal.
        if (answer == IDYES)
            r.engine.answers["names programs"] = IDYES;
        r.run("VELMORASCRIPT\r\nCONFIG " + r.path("evil.ini") + "\r\nENCODE " + r.path("a.bin") + "\r\nVELMORASCRIPT\r\n");
        // An assertion, since front() on an empty list is undefined.
        ASSERT_FALSE(r.engine.told.empty());
        const auto& question = r.engine.told.front();
        // The question must show section, key and value, so the person sees which program would be
        // started before choosing.
        EXPECT_NE(question.text.find("[Virus Scanner] VScanEXE=Z:\\tmp\\payload"), std::string::npos) << question.text;
        EXPECT_EQ(question.default_answer, IDNO);
        // Masked because the style may carry further flags, such as an icon.
        EXPECT_EQ(question.style & MB_YESNO, MB_YESNO);
        EXPECT_EQ(r.core.settings().path(), r.temp.ini_path()) << "back after the scripts either way";
        if (answer == IDNO) {
            // A refused CONFIG ends the script with the general error, so the ENCODE after it does
            // not run under the old settings either.
            EXPECT_TRUE(r.jobs().empty()) << "the script ends";
            EXPECT_EQ(r.engine.told.back().text, "ERROR VMD2000: Problem executing script file: " + r.path("s.vms"));
        } else {
            EXPECT_EQ(r.jobs().size(), 1u);
        }
    }
    // The same programs as now: nothing to ask.
    Runner same;
    // Neither this file nor the Runner's own names a program, so switching between them raises no
    // question although the path differs.
    same.write("same.ini", "[Velmora]\r\nCloseWhenDone=1\r\n");
    same.write("s.vms", "VELMORASCRIPT\r\nCONFIG " + same.path("same.ini") + "\r\nVELMORASCRIPT\r\n");
    same.core.run_command_script(same.path("s.vms"));
    EXPECT_TRUE(same.engine.told.empty());
}

TEST(CommandScripts, KillingTheScriptAtCloseEndsItAndClosesAfterTheRestore)
{
    for (const int answer : { IDNO, IDYES }) {
        Runner r;
        const std::string before = r.temp.read();
        bool asked = false;
        r.engine.answers["kill the script"] = answer;
        // The hook runs in the middle of an encode, which is how the test gets a close request in
        // while the script is active. The flag limits it to the first job; with No the second
        // ENCODE comes through here again.
        r.engine.on_encode = [&](const std::string&) {
            if (!asked) {
                asked = true;
                // Refused even when the answer is Yes: the kill just ends the script, and the real
                // close is posted after the settings file is back.
                EXPECT_FALSE(r.core.close_query("Executing Velmora script...")) << "the window stays while the script runs";
            }
            return 0;
        };
        r.run("VELMORASCRIPT\r\nENCODE " + r.path("a.bin") + "\r\nENCODE " + r.path("b.uue") + "\r\nVELMORASCRIPT\r\n");
        // With Yes the job in progress finishes and the second ENCODE is not started; with No both
        // run.
        EXPECT_EQ(r.jobs().size(), answer == IDYES ? 1u : 2u);
        EXPECT_EQ(r.temp.read(), before) << "the settings file is back";
        EXPECT_EQ(r.port.was_posted(WM_SYSCOMMAND, SC_CLOSE), answer == IDYES);
        EXPECT_FALSE(r.core.state().script_running);
        if (answer == IDYES) {
            EXPECT_TRUE(r.core.close_query("&File")) << "the close that follows is allowed";
        }
    }
}

} // namespace
} // namespace velmora::testing
