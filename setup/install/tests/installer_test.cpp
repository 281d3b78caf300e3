// INSTALL on a headless desktop: started on a package directory, its boxes
// and dialogs answered by the answer script, install.inf read from the
// working copy, the running suite programs closed, the log written.
#include <install/installer.h>
#include <install/installer_dialogs.h>

#include <apps/notepad.h>
#include <desktop/desktop.h>
#include <win/display.h>
#include <win/dos.h>
#include <win/module.h>
#include <win/gdi.h>
#include <win/user.h>

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include "installer_desktop.h"
#include "setup_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using setup_test::box_texts;
using setup_test::script_of;

// What the step after the welcome saw of the run.
struct SeenRun {
    // Stays false when the run ends before this step, and the fields below then keep their empty
    // defaults.
    bool options_ran { false };
    std::string dest_dir;
    std::string product_ini;
    std::string source_dir;
    std::string rule_key;
    std::string rule_value;
    // Noted during the run, because the working copy is gone once INSTALL has ended.
    bool working_copy_existed { false };
    std::string ctl3d_calls; // the recording library's record while the step ran
    std::optional<gdi::Rgb> corner;   // the main window's client area, top left
};

// The module entry is a plain function and can capture nothing, so the fixture hands its step over
// through this global.
std::function<void(install::InstallerState&)> g_options;

// The entry registered as INSTALL: it runs the real installer, with the test's step in the place
// that follows the welcome.
int test_install_main(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return install::RunInstaller(instance, commandLine ? commandLine : "", { g_options });
}

// The CR LF lines of a log.
std::vector<std::string> log_lines(const fs::path& path)
{
    const std::string text = test_support::read_file(path);
    // An empty log passes as well; otherwise a last line without its CR LF fails here.
    EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << "every line ends with CR LF";
    return setup_test::crlf_lines(text);
}

// Runs INSTALL as a module on the desktop: WinExec reaches test_install_main, RunInstaller does
// its work, and the step set here copies what it sees into m_seen. The step ends the run without
// options or file copying, so the tests judge what comes before it and the closing of the run
// after it.
class Installer : public InstallerDesktop {
protected:
    Installer()
        : InstallerDesktop(&test_install_main)
    {
        // The values are copied out, since the state belongs to the run and the checks are made
        // after its end.
        g_options = [this](install::InstallerState& state) {
            m_seen.options_ran = true;
            m_seen.dest_dir = state.dest_dir;
            m_seen.product_ini = state.product_ini;
            m_seen.source_dir = state.source_dir;
            m_seen.working_copy_existed = FileExists(state.script_path);
            // Goes through the installer's own reader, so a marker byte damaged on the way into
            // the working copy would give no rule and leave both strings empty.
            const auto rule = install::split_rule(install::read_text(state.script(), "NewINI", "1KeyName1", ""));
            if (rule) {
                m_seen.rule_key = rule->key;
                m_seen.rule_value = rule->value;
            }
            // This step replaces the real one, so it also decides how the run ends; the default is
            // an unsuccessful installation.
            state.success = m_success;
            // The record and the picture are taken only for the test that sets m_record.
            if (m_record) {
                // "(none)" tells a library that was never called from one that left an empty
                // record.
                m_seen.ctl3d_calls = fs::exists(*m_record) ? test_support::read_file(*m_record) : std::string("(none)");
                const gdi::Image picture = gdi::render_window(state.main_window);
                RECT window {};
                GetWindowRect(state.main_window, &window);
                // The picture covers the whole window with its frame. The client area's origin on
                // the screen, less the window's own corner, is its place in the picture.
                POINT origin {};
                ClientToScreen(state.main_window, &origin);
                m_seen.corner = picture.pixel(origin.x - window.left, origin.y - window.top);
            }
        };
    }
    // The step captures this fixture and must not be left behind for a later test.
    ~Installer() override { g_options = nullptr; }

    void run_installer(const std::string& answers) { run_install(answers); }

    // The private directories the runs made.
    std::vector<fs::path> private_dirs() const { return setup_test::private_dirs(m_temp.path() / "tmp", "install-"); }

    // Looks a dialog up by its resource name and gives the first one shown, or null if there was
    // none.
    const win::ShownEvent* form(const std::string& name) const
    {
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::Form && e.text == name)
                return &e;
        return nullptr;
    }

    SeenRun m_seen;
    bool m_success { false };
    std::optional<fs::path> m_record;
};

// DefaultDestDir names a section, a key and a fallback: Home in [Velmora] of the product's
// settings file, else d:\app. In [NewINI], byte B0 parts the key from its value. Take care when
// editing: a hex escape swallows every hex digit that follows, so a value beginning with a to f
// would need the literal split after \xB0.
constexpr const char* kPackageInf =
    "[Install]\r\n"
    "INIFile=velmora.ini\r\n"
    "DefaultDestDir=GetFromINI,Velmora,Home,d:\\app\r\n"
    "LogFile=1\r\n"
    "ProgramShutDown=1\r\n"
    "ProgramClassName1=Notepad\r\n"
    "ProgramClassName2=Dummy_Class\r\n"
    "WelcomeTitle=Velmora: Read This First!\r\n"
    "SpaceRequired=1200000\r\n"
    "[NewINI]\r\n"
    "Section1=Velmora\r\n"
    "1KeyName1=HomeDirectory\xB0unused\r\n"
    "[WELCOME]\r\n"
    "Welcome to Velmora \xE9t\xE9.\r\n"
    "Press OK to go on.\r\n";

TEST_F(Installer, APackageRunIsAnsweredReadsTheScriptClosesTheSuitesProgramsAndLogs)
{
    write_inf(kPackageInf);
    // Home here differs from the fallback d:\app, so the destination shows which of the two was
    // used.
    test_support::write_file(c("windows/velmora.ini"), "[Velmora]\r\nHome=e:\\tools\r\n");
    // A running program of the suite's list.
    const UINT notepad = WinExec("C:\\WINDOWS\\NOTEPAD.EXE", SW_SHOWNORMAL);
    ASSERT_GE(notepad, HINSTANCE_ERROR);
    // The window must be up before INSTALL looks for running programs by class name; otherwise
    // there would be nothing to close and no shutdown boxes.
    ASSERT_TRUE(win::pump_messages_until([] { return FindWindow("Notepad", nullptr) != 0; }));

    // Only the welcome and the log question have a line here. The two shutdown boxes have none,
    // but they are still expected among the boxes below.
    run_installer("dialog name=WELCOME answer=OK\n"
                  "box text=\"display the Install Log\" answer=No\n");

    // The usage count falls to 0 only when the task has really ended, which is more than its
    // window being gone.
    EXPECT_EQ(GetModuleUsage(notepad), 0) << "the running program was closed";
    const std::vector<std::string> expected_boxes = {
        "Part of the program you are trying to install is currently running. The Tavrek Installer will attempt to close "
        "the application(s). If this fails, please quit all applications manually before proceeding with the new "
        "installation.",
        "Application(s) shutdown successful.",
        "Do you want to display the Install Log file?",
    };
    // Compared as a whole, so an additional box or another order fails too.
    EXPECT_EQ(box_texts(), expected_boxes);
    for (const auto& e : win::shown_events()) {
        if (e.kind == win::ShownEvent::Kind::MessageBox) {
            EXPECT_EQ(e.caption, "Install");
        }
    }

    const auto* welcome = form("WELCOME");
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->caption, "Velmora: Read This First!");
    EXPECT_TRUE(welcome->scripted);

    ASSERT_TRUE(m_seen.options_ran) << "OK in the welcome goes on";
    EXPECT_EQ(m_seen.dest_dir, "e:\\tools\\") << "from the product settings file";
    EXPECT_EQ(m_seen.product_ini, "velmora.ini");
    EXPECT_EQ(m_seen.source_dir, "c:\\package\\");
    EXPECT_TRUE(m_seen.working_copy_existed);
    EXPECT_EQ(m_seen.rule_key, "HomeDirectory") << "the marker byte above 127 read from the working copy";
    EXPECT_EQ(m_seen.rule_value, "unused");

    // One private directory: the log stays, the working copy is gone.
    const auto dirs = private_dirs();
    // One run makes one directory. A second would mean that the log and the working copy were kept
    // apart.
    ASSERT_EQ(dirs.size(), 1u);
    // All permission bits are compared: the owner has every right, group and others have none.
    EXPECT_EQ(fs::status(dirs[0]).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(dirs[0] / "install.inf"));
    ASSERT_TRUE(fs::exists(dirs[0] / "install.log"));
    const auto lines = log_lines(dirs[0] / "install.log");
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Tavrek Installer v2.1.1 Log File:");
    EXPECT_EQ(lines[1], std::string(33, '-'));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "NOTE: This file is NOT automatically deleted...");
    // TEMP lies beside the directory of drive C:, not inside it, so the log's place is told
    // through drive Z:.
    EXPECT_TRUE(lines[4].starts_with("(Location of this file: z:\\")) << lines[4];
    EXPECT_TRUE(lines[4].ends_with("\\install.log)")) << lines[4];
    EXPECT_EQ(lines[6], "The program you are trying to install is currently running.");
    EXPECT_EQ(lines[7], "The Tavrek Installer will attempt to close the application(s).");
    // The last line of the log, with nothing written after the shutdown although the installation
    // did not succeed.
    EXPECT_EQ(lines.back(), "Application(s) shutdown successful.");
}

TEST_F(Installer, MalformedOrMissingScriptsEndWithTheirMessages)
{
    struct Case {
        const char* name;
        std::optional<std::string> inf; // nullopt: no install.inf
        // The exact boxes of the run, in order; an empty list means that none may appear.
        std::vector<std::string> boxes;
        bool options_ran;
        std::string dest_dir;
        // The title of the welcome, or nullopt where the welcome must not be shown at all.
        std::optional<std::string> welcome_caption;
        bool log;
    };
    const std::string missing = "ERROR: INSTALL.INF is missing...I don't know what to do!?!";
    const std::string log_question = "Do you want to display the Install Log file?";
    // Without usable settings the run still goes on: the destination is c:\, the welcome has its
    // standard title, and the log question comes unless LogFile=0. A destination without a drive
    // is taken from the root of C:, so apps\tool becomes c:\apps\tool\. Only a missing script
    // stops the run before the next step.
    const Case cases[] = {
        { "no install.inf", std::nullopt, { missing }, false, "", std::nullopt, true },
        { "bytes that are no settings file", std::string("\x01\xFF\xFE garbage\r\n=\r\n[\r\n\xB5\xDF\r\n", 24), { log_question }, true,
            "c:\\", std::string("Read This First!"), true },
        { "no log wanted: no question at the end", std::string("[Install]\nLogFile=0\nSkipWelcome=1\n"), {}, true, "c:\\",
            std::nullopt, false },
        { "GetFromINI with too few commas", std::string("[Install]\nDefaultDestDir=GetFromINI,Paths\nSkipWelcome=1\n"),
            { log_question }, true, "c:\\", std::nullopt, true },
        { "a relative destination", std::string("[Install]\nDefaultDestDir=apps\\tool\nSkipWelcome=1\n"), { log_question },
            true, "c:\\apps\\tool\\", std::nullopt, true },
        { "shutdown asked with no class named", std::string("[Install]\nProgramShutDown=1\nSkipWelcome=1\n"),
            { log_question }, true, "c:\\", std::nullopt, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case needs the file absent, and no case may find the script of the one before.
        fs::remove(this->c("package/install.inf"));
        if (c.inf)
            write_inf(*c.inf);
        win::clear_shown_events();
        m_seen = {};
        // One script serves all cases; a line whose dialog or box does not come up in a case is
        // simply not used.
        run_installer("dialog name=WELCOME answer=OK\nbox text=\"Install Log\" answer=No\n");
        EXPECT_EQ(box_texts(), c.boxes);
        EXPECT_EQ(m_seen.options_ran, c.options_ran);
        // The destination is known only if the step ran.
        if (c.options_ran) {
            EXPECT_EQ(m_seen.dest_dir, c.dest_dir);
        }
        const auto* welcome = form("WELCOME");
        EXPECT_EQ(welcome != nullptr, c.welcome_caption.has_value());
        if (welcome && c.welcome_caption) {
            EXPECT_EQ(welcome->caption, *c.welcome_caption);
        }
    }
    // The missing script is logged before the end; no run leaves a working copy.
    bool missing_logged = false;
    // The directories of all the cases gather in TEMP, so they are looked through together after
    // the loop.
    for (const auto& dir : private_dirs()) {
        EXPECT_FALSE(fs::exists(dir / "install.inf")) << dir;
        if (fs::exists(dir / "install.log")) {
            const auto lines = log_lines(dir / "install.log");
            if (lines.size() >= 9 && lines[6] == "INSTALL.INF is missing..." && lines[7] == ""
                && lines[8] == "Installation terminated...")
                missing_logged = true;
        }
    }
    EXPECT_TRUE(missing_logged);
}

TEST_F(Installer, TheWelcomeTextComesFromItsFileOrTheScriptsBlock)
{
    struct Case {
        const char* name;
        std::string inf;
        std::optional<std::string> readme; // package/readme.txt
        std::string text;
    };
    // The file's LF comes back as CR LF. Section names match in either case. An empty file counts
    // like a missing one, so the text falls back to the block in the script.
    const Case cases[] = {
        { "the whole block", "[Install]\r\n[WELCOME]\r\nline one\r\nline two\r\n", std::nullopt, "line one\r\nline two\r\n" },
        { "the named file", "[Welcome]\r\nFilename=readme.txt\r\n[WELCOME]\r\nline one\r\n", std::string("from the file\n"),
            "from the file\r\n" },
        // The block starts at the section's header: its first line is the Filename key.
        { "a missing file: the block without its first line", "[Install]\r\n[Welcome]\r\nFilename=readme.txt\r\nhead\r\nbody\r\n",
            std::nullopt, "head\r\nbody\r\n" },
        { "an empty file: the same", "[Install]\r\n[Welcome]\r\nFilename=readme.txt\r\nhead\r\nbody\r\n", std::string(),
            "head\r\nbody\r\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_inf(c.inf);
        // Removing a file that is not there is no error, so this also holds for the first case.
        fs::remove(this->c("package/readme.txt"));
        if (c.readme)
            test_support::write_file(this->c("package/readme.txt"), *c.readme);
        // No run takes place in this loop: welcome_text is called on a state filled by hand, with
        // the package's own script instead of a working copy.
        install::InstallerState state;
        state.source_dir = "C:\\PACKAGE\\";
        state.script_path = "C:\\PACKAGE\\INSTALL.INF";
        state.settings = install::read_install_section(state.script());
        EXPECT_EQ(install::welcome_text(state), c.text);
    }
    install::InstallerState state;
    state.script_path = "C:\\PACKAGE\\GONE.INF";
    // A script that cannot be read gives this message as the text to show, not an empty welcome.
    EXPECT_EQ(install::welcome_text(state), "I/O ERROR: Reading Welcome Message");

    // Cancel in the welcome ends the run with its log line and no next step.
    write_inf("[Install]\r\n[WELCOME]\r\ntext\r\n");
    // The only run of this test, which is why exactly one private directory is expected below.
    run_installer("dialog name=WELCOME answer=Cancel\nbox text=\"Install Log\" answer=No\n");
    EXPECT_FALSE(m_seen.options_ran);
    const auto dirs = private_dirs();
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(log_lines(dirs[0] / "install.log").back(), "Installation cancelled...");
}

// Two runs of the same package differ only in whether the library path holds the recorder. The
// calls are read twice, once by the step during the run and once after it, which places the
// registration before the dialogs and the unregistration at the end.
TEST_F(Installer, Ctl3dIsRegisteredAroundTheRunWhenPresentAndTheRunIsTheSameWithout)
{
    const fs::path with = m_temp.path() / "with";
    const fs::path without = m_temp.path() / "without";
    fs::create_directories(with);
    fs::create_directories(without);
    // The recorder is copied under the library's own name, the one by which INSTALL is to find it.
    fs::copy_file(CTL3D_RECORDER, with / "libctl3dv2.so");
    // Setting this also makes the step read the record and take the picture of the main window.
    m_record = m_temp.path() / "ctl3d.txt";
    ::setenv("CTL3D_RECORD_FILE", m_record->c_str(), 1);
    // With neither a welcome nor a log question there is nothing to answer, so the runs get an
    // empty script.
    write_inf("[Install]\r\nSkipWelcome=1\r\nLogFile=0\r\n");

    std::vector<std::vector<std::string>> boxes;
    for (const fs::path& dir : { with, without }) {
        SCOPED_TRACE(dir.filename().string());
        // The path holds a single directory, so the second run cannot find the library left in the
        // first.
        win::set_library_path({ dir.string() });
        win::clear_shown_events();
        // Drops the record of the run before; otherwise the run without the library would seem to
        // have called it.
        fs::remove(*m_record);
        m_seen = {};
        run_installer("");
        EXPECT_TRUE(m_seen.options_ran);
        boxes.push_back(box_texts());
        // The picture is taken inside the step, so its absence means that the step was not
        // reached.
        ASSERT_TRUE(m_seen.corner);
        EXPECT_EQ(*m_seen.corner, (gdi::Rgb { 0, 0, 252 })) << "the blue background in the main window";
        if (dir == with) {
            const std::string calls = m_seen.ctl3d_calls;
            ASSERT_TRUE(calls.starts_with("CTL3DREGISTER ")) << calls;
            // "CTL3DREGISTER " is 14 characters long; the rest of the line is the instance, which
            // the other calls must repeat.
            const std::string instance = calls.substr(14, calls.find('\n') - 14);
            // Compared as a whole: at this moment there are two calls, and the unregistration is
            // not yet among them.
            EXPECT_EQ(calls, "CTL3DREGISTER " + instance + "\nCTL3DAUTOSUBCLASS " + instance + "\n") << "registered while the dialogs run";
            EXPECT_EQ(test_support::read_file(*m_record), calls + "CTL3DUNREGISTER " + instance + "\n") << "unregistered at the end";
        } else {
            EXPECT_EQ(m_seen.ctl3d_calls, "(none)");
            EXPECT_FALSE(fs::exists(*m_record));
        }
    }
    EXPECT_EQ(boxes[0], boxes[1]) << "the run is the same without the library";
    // The library path holds for the whole process, so it is emptied again for the tests that
    // follow.
    win::set_library_path({});
    ::unsetenv("CTL3D_RECORD_FILE");
}

} // namespace

namespace {

// The install command as a user runs it without a display.
TEST(InstallCommand, ARunOnAPackageDirectoryAndAMissingScript)
{
    // Starts the built program as a process of its own, so the root, TEMP and the answers reach it
    // through its environment, and the result is its exit code, its output and its log.
    test_support::TempDir temp("velmora-install-cmd-");
    for (const char* dir : { "c", "run", "tmp", "package", "empty", "broken" })
        fs::create_directories(temp.path() / dir);
    // The XDG rules want the runtime directory open to its owner alone.
    fs::permissions(temp.path() / "run", fs::perms::owner_all);
    test_support::write_file(temp.path() / "package/install.inf", "[Install]\r\nSkipWelcome=0\r\n[WELCOME]\r\nHello.\r\n");
    // A file the package does not hold: the installation is unsuccessful.
    test_support::write_file(temp.path() / "broken/install.inf",
        "[Install]\r\nSkipWelcome=1\r\nDefaultDestDir=c:\\app\r\nFileNum=1\r\nFile1=missing.txt\r\n");
    std::vector<std::string> env = { "VELMORA_ROOT=" + (temp.path() / "c").string(), "XDG_RUNTIME_DIR=" + (temp.path() / "run").string(),
        "HOME=" + temp.path().string(), "TEMP=" + (temp.path() / "tmp").string(), "PATH=/usr/bin:/bin" };
    // Sanitizer options are handed on only if set, since a std::string must not be built from a
    // null pointer.
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
        env.push_back(std::string("ASAN_OPTIONS=") + asan);
    struct Case {
        const char* package;
        const char* answers;
        int code;
        // Looked for anywhere in the output; an empty text is always found and so checks nothing.
        const char* said;
        // Searched together with its CR LF. With the empty default, any finished line in the log
        // will do.
        const char* logged { "" }; // a line the run's log holds
    };
    // Cancelling the options ends with code 0, whereas a missing script or a file that could not
    // be copied gives 1. The third package names a destination that does not exist yet, so it
    // meets NEW_DIR_SELECT and the question about creating it, then fails on missing.txt and is
    // left with Exit.
    const Case cases[] = {
        { "package",
            "dialog name=WELCOME answer=OK\ndialog name=DIR_SELECT answer=Cancel\ndialog name=OPTIONS answer=Cancel\n"
            "box text=\"display the Install Log\" answer=No\n",
            0, "" },
        { "empty", "box text=\"display the Install Log\" answer=No\n", 1, "ERROR: INSTALL.INF is missing" },
        { "broken",
            "dialog name=NEW_DIR_SELECT answer=OK\nbox text=\"create it\" answer=Yes\ndialog name=OPTIONS answer=Install\n"
            "box text=\"Problem accessing file\" answer=OK\ndialog name=OPTIONS answer=Exit\n"
            "box text=\"display the Install Log\" answer=No\n",
            1, "", "Installation Unsuccessful!" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        const fs::path out = temp.path() / "out.txt";
        const fs::path answers = temp.path() / "answers.txt";
        test_support::write_file(answers, c.answers);
        // The runs share one TEMP. What is there beforehand is noted, so that only the log of the
        // new run is searched below.
        std::set<fs::path> before;
        for (const auto& entry : fs::directory_iterator(temp.path() / "tmp"))
            before.insert(entry.path());
        auto run_env = env;
        // The child cannot see a script set inside this process; it gets the path of the answer
        // file instead.
        run_env.push_back("VELMORA_ANSWERS=" + answers.string());
        // Both output streams go to one file, so a message is found whichever of them it was
        // written to.
        const int code = test_support::run_program({ INSTALL_EXE, (temp.path() / c.package).string() },
            { .stdout_file = out, .stderr_file = out, .environment = run_env });
        const std::string said = test_support::read_file(out);
        EXPECT_EQ(code, c.code) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        for (const auto& entry : fs::directory_iterator(temp.path() / "tmp"))
            if (!before.contains(entry.path())) {
                const std::string log = test_support::read_file(entry.path() / "install.log");
                EXPECT_NE(log.find(std::string(c.logged) + "\r\n"), std::string::npos) << log;
            }
    }
    // Each run made its own private directory with its log; no working copy is left.
    int logs = 0;
    for (const auto& entry : fs::directory_iterator(temp.path() / "tmp")) {
        EXPECT_FALSE(fs::exists(entry.path() / "install.inf"));
        logs += fs::exists(entry.path() / "install.log") ? 1 : 0;
    }
    // One log for each of the three cases, even the one without a script; a new case raises this
    // number.
    EXPECT_EQ(logs, 3);
}

} // namespace
