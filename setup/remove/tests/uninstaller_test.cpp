// VMREMOVE on an installed suite (a temporary C: drive holding every file
// the installation disk installs): LIST, MOVE and FULL with their logs shown
// in Notepad, the main program closed first, and the files it must leave
// alone left alone; and the vmremove command.
#include <remove/package_lists.h>
#include <remove/uninstaller.h>

#include <apps/notepad.h>
#include <desktop/desktop.h>
#include <win/display.h>
#include <win/dos.h>
#include <win/module.h>
#include <win/user.h>

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include "disk_files.h"
#include "setup_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using setup_test::box_texts;
using setup_test::script_of;
using vmremove_test::DiskFile;
using vmremove_test::files_the_disk_installs;

// Compares the whole installed path, so a file of the same name in a sub-directory does not count
// as the uninstaller's own.
bool is_own_program(const DiskFile& file)
{
    return std::any_of(vmremove::kOwnProgramFiles.begin(), vmremove::kOwnProgramFiles.end(),
        [&](const char* name) { return file.path == name; });
}

// The text carries the file's own path, so that after a MOVE the tests can tell which file arrived
// under a name.
std::string package_content(const DiskFile& file) { return "package file " + file.path; }

// A driver that reaches a person, so that the log goes to Notepad; boxes
// are still answered from the answer script.
class PersonDriver : public win::HeadlessDriver {
public:
    // show_log() asks this to choose between Notepad and standard output; true sends the run down
    // the Notepad way.
    bool reaches_a_person() const override { return true; }
};

// The main program's stand-in: a TVelmoraWin window that closes on
// SC_CLOSE, or, when `g_refuse_close` is set, never.
bool g_refuse_close = false;

LRESULT fake_main_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Swallowing the request keeps the window alive until close_window() gives up, which brings
    // UIS0004. Only SC_CLOSE is held back, so DestroyWindow still works when a test tidies up.
    if (message == WM_SYSCOMMAND && wParam == SC_CLOSE && g_refuse_close)
        return 0;
    if (message == WM_DESTROY) {
        // Ends the loop in fake_main_winmain(), so the module's usage count falls to 0, which the
        // tests take as the sign that the program has ended.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int fake_main_winmain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASS wc;
    wc.lpfnWndProc = fake_main_proc;
    wc.hInstance = instance;
    // The class name is what counts: the tests pass 0 as the window, so work() has to find this
    // one through FindWindow.
    wc.lpszClassName = vmremove::kMainProgramClass;
    RegisterClass(&wc);
    CreateWindow(vmremove::kMainProgramClass, "Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, instance, nullptr);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
    return 0;
}

std::string window_text(HWND hwnd)
{
    // Room for 65536 characters, the terminator included, so that a whole log fits; the resize
    // then cuts the string to the length that was read.
    std::string s(0x10000, '\0');
    s.resize(static_cast<std::size_t>(GetWindowText(hwnd, s.data(), static_cast<int>(s.size()))));
    return s;
}

using setup_test::has_line;

std::vector<std::string> lines_of(const std::string& text) { return setup_test::crlf_lines(text); }

class Uninstaller : public ::testing::Test {
protected:
    Uninstaller()
    {
        for (const char* dir : { "c/velmora/help", "c/windows/system", "c/outside", "tmp" })
            fs::create_directories(m_temp.path() / dir);
        ::setenv("VELMORA_ROOT", (m_temp.path() / "c").c_str(), 1);
        ::setenv("TEMP", (m_temp.path() / "tmp").c_str(), 1);
        // WinExec finds programs by these names, so the modules are registered before any test
        // starts one.
        win::register_module("VMREMOVE", &vmremove::VmRemoveWinMain);
        win::register_module("FAKEMAIN", &fake_main_winmain);
        apps::notepad::register_module();
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "HOST");
        win::set_display_driver(std::make_unique<PersonDriver>());
        // Answers, recorded boxes and the refusal flag outlive a single test in this process; left
        // as they were, they would leak from one test into the next.
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
        g_refuse_close = false;
        install_suite();
    }
    ~Uninstaller() override
    {
        // The task goes first because it was made on the desktop.
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
        ::unsetenv("TEMP");
    }

    // Maps a path on the drive to the real file: velmora/chime.wav is what the uninstaller calls
    // c:\velmora\chime.wav.
    fs::path c(const std::string& relative) const { return m_temp.path() / "c" / relative; }
    void write(const std::string& relative, const std::string& text) const { test_support::write_file(c(relative), text); }
    // The directories need their closing slash, since installed_at() joins them to the name
    // without adding one.
    fs::path installed(const DiskFile& file) const
    {
        return file.installed_at(c("velmora/").string(), c("windows/").string(), c("windows/system/").string(), '/');
    }

    // An installed suite: what the installation disk installs, and more
    // files of the package and files that are not.
    void install_suite()
    {
        for (const auto& file : files_the_disk_installs())
            test_support::write_file(installed(file), package_content(file));
        write("velmora/vmremove.exe", "the uninstaller itself");
        write("velmora/mydata.txt", "the user's own file");
        // This and the next are near misses: a longer name and a deeper directory, which would be
        // lost if the uninstaller matched by prefix or searched sub-directories.
        write("velmora/libvmengine.so.1", "a name the package's begins");
        write("velmora/spool/libvmengine.so", "a package's name in a sub-directory");
        // Shares its name with the sound in the help directory below. FULL deletes both, but MOVE
        // puts everything into one directory, where only the first finds the name free.
        write("velmora/chime.wav", "a sound of the suite");
        write("velmora/help/velmora.hlp", "help");
        write("velmora/help/chime.wav", "a second sound of the same name");
        write("windows/system/libvmhlpkey.so", "help key library");
        // Named as Snd2 in the settings below, so it is listed, yet it must not be touched.
        write("outside/decoy.wav", "another program's sound");
        write("outside/secret.txt", "not the suite's");
        // A link in the suite's directory named as a package file, to a file outside.
        fs::create_symlink(c("outside/secret.txt"), c("velmora/license.txt"));
        // A directory named as a package file.
        fs::create_directories(c("velmora/arcvane.dat"));
        // The settings file the runs are given, itself part of the package. Snd1 lies in the own
        // directory, Snd2 outside the suite and Snd4 in the help directory, so the sounds cover
        // both the removable and the refused case.
        write("velmora/velmora.ini",
            "[Multimedia]\r\nSnd1=chime.wav\r\nSnd2=C:\\OUTSIDE\\DECOY.WAV\r\nSnd4=c:\\velmora\\help\\chime.wav\r\n"
            "[HelpFile]\r\nDirectory=c:\\velmora\\help\\\r\n");
    }

    struct Run {
        // Stays empty when no Notepad opened, which is how the error test knows that the run ended
        // early.
        std::vector<std::string> log;   // as Notepad showed it
        bool log_existed_while_shown { false };
        std::string notepad_caption;
    };

    // Runs VMREMOVE to its end, closing the Notepad it opens on its log.
    Run run(const std::string& command, const std::string& answers)
    {
        Run result;
        // An empty script leaves a box to its default button, which for the confirmation is No.
        win::set_answer_script(script_of(answers));
        // Afterwards box_texts() holds the boxes of this run alone.
        win::clear_shown_events();
        const UINT instance = WinExec(("VMREMOVE " + command).c_str(), SW_SHOWNORMAL);
        EXPECT_GE(instance, HINSTANCE_ERROR);
        HWND notepad = 0;
        // Waits for whichever comes first: a failing run ends without Notepad, while a successful
        // one stays in show_log() until its Notepad is closed below.
        win::pump_messages_until(
            [&] { return GetModuleUsage(instance) == 0 || (notepad = FindWindow("Notepad", nullptr)) != 0; }, 20000);
        if (notepad) {
            // Notepad reads the file once its window is there.
            std::string shown;
            // The window can be found before its text is loaded, so this polls until the edit
            // field has something in it.
            win::pump_messages_until([&] { return !(shown = window_text(apps::notepad::edit_of(notepad))).empty(); });
            result.log = lines_of(shown);
            result.notepad_caption = window_text(notepad);
            // Has to be looked at while Notepad is open, since work() deletes the log as soon as
            // it has closed.
            for (const auto& dir : private_dirs())
                result.log_existed_while_shown = result.log_existed_while_shown || fs::exists(dir / "vmremove.log");
            // Notepad still shows it: the uninstaller waits.
            win::pump_messages_until([] { return false; }, 100);
            // The condition above never holds, so the full 100 ms are spent pumping; an
            // uninstaller that did not wait would have ended by now.
            EXPECT_NE(GetModuleUsage(instance), 0) << "the uninstaller waits for Notepad";
            // Notepad's end lets the loop in show_log() finish, after which the uninstaller
            // deletes its log and ends.
            PostMessage(notepad, WM_CLOSE, 0, 0);
        }
        EXPECT_TRUE(win::pump_messages_until([&] { return GetModuleUsage(instance) == 0; }, 20000)) << "VMREMOVE ends";
        return result;
    }

    // What is left under TEMP. The uninstaller makes its log directory there, so an empty result
    // means that it cleaned up after itself.
    std::vector<fs::path> private_dirs() const { return setup_test::private_dirs(m_temp.path() / "tmp", ""); }

    // Declared first and so destroyed last, after the desktop and the task that may still use its
    // files.
    test_support::TempDir m_temp { "velmora-vmremove-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};

// In upper case, while the log is expected to show the same path in lower case.
constexpr const char* kSettings = "C:\\VELMORA\\VELMORA.INI";

TEST_F(Uninstaller, ListReportsTheDirectoriesAndFilesAndChangesNothing)
{
    // Runs through the whole test, because only MOVE and FULL reach close_programs().
    const UINT main_program = WinExec("FAKEMAIN", SW_SHOWNORMAL);
    ASSERT_TRUE(win::pump_messages_until([] { return FindWindow(vmremove::kMainProgramClass, nullptr) != 0; }));
    const Run result = run(std::string("LIST ") + kSettings + " 0", "");

    EXPECT_NE(GetModuleUsage(main_program), 0) << "LIST closes nothing";
    EXPECT_TRUE(box_texts().empty()) << "LIST asks nothing";
    ASSERT_FALSE(result.log.empty());
    EXPECT_TRUE(result.log_existed_while_shown);
    // Eight directories follow the heading. Seven are the own one: Snd1 is a bare name and the
    // others have no setting. The eighth comes from the HelpFile section. The last line here is
    // the first entry of the package table.
    const std::vector<std::string> head = { "Velmora UnInstaller Log File:", std::string(29, '-'), "", "NOTES:",
        " - The UnInstaller does NOT move/delete directories.", " - The UnInstaller does NOT move/delete itself (vmremove.exe).",
        " - This log file is automatically DELETED. If you would like", "   a copy, save it NOW with a different name.", "",
        "Directories used by Velmora:", "(Note: Some of these may be the same but all are listed...)", "",
        "c:\\velmora\\", "c:\\velmora\\", "c:\\velmora\\", "c:\\velmora\\", "c:\\velmora\\", "c:\\velmora\\",
        "c:\\velmora\\", "c:\\velmora\\help\\", "", "Files included in Velmora Package:",
        "(Note: Not all files may exist on YOUR system...)", "", "c:\\velmora\\velmora" };
    // Asserted first, as the comparison below reaches head.size() lines into the log and must not
    // run past its end.
    ASSERT_GE(result.log.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(result.log.begin(), result.log.begin() + static_cast<long>(head.size())), head);
    EXPECT_TRUE(has_line(result.log, "c:\\velmora\\help\\velmora.hlp"));
    EXPECT_TRUE(has_line(result.log, "c:\\velmora\\libvelmora_platform.so"));
    EXPECT_TRUE(has_line(result.log, "c:\\windows\\system\\libvmhlpkey.so"));
    EXPECT_TRUE(has_line(result.log, "c:\\velmora\\velmora.ini"));
    EXPECT_TRUE(has_line(result.log, "c:\\velmora\\chime.wav"));
    // Listed although FULL would leave it alone: the list shows what the settings name, and
    // may_remove() is asked only when files are taken away.
    EXPECT_TRUE(has_line(result.log, "c:\\outside\\decoy.wav"));
    EXPECT_EQ(result.log.back(), "---EOF---");
    EXPECT_FALSE(has_line(result.log, "UnInstalling Velmora Package:"));
    // Nothing changed; the log and its directory are gone.
    for (const char* name : { "velmora/velmora.ini", "velmora/help/velmora.hlp", "windows/system/libvmhlpkey.so" })
        EXPECT_TRUE(fs::exists(c(name))) << name;
    for (const auto& file : files_the_disk_installs())
        EXPECT_TRUE(fs::exists(installed(file))) << file.path;
    // The log was the only file in the private directory, so once it was deleted remove_if_empty()
    // could take the directory too.
    EXPECT_TRUE(private_dirs().empty());
    PostMessage(FindWindow(vmremove::kMainProgramClass, nullptr), WM_CLOSE, 0, 0);
    win::pump_messages_until([&] { return GetModuleUsage(main_program) == 0; });
}

TEST_F(Uninstaller, FullDeletesOnlyThePackagesRegularFilesAfterClosingTheMainProgram)
{
    const UINT main_program = WinExec("FAKEMAIN", SW_SHOWNORMAL);
    ASSERT_TRUE(win::pump_messages_until([] { return FindWindow(vmremove::kMainProgramClass, nullptr) != 0; }));
    // The script must say Yes, since the default is No and would end the run with UIS0006.
    const Run result = run(std::string("FULL ") + kSettings + " 0", "box caption=Confirmation text=DELETE answer=Yes\n");

    EXPECT_EQ(GetModuleUsage(main_program), 0) << "the main program was closed first";
    // Exactly one box: the confirmation, with no error after it.
    EXPECT_EQ(box_texts(), (std::vector<std::string> { "Are you SURE you want to UNINSTALL (DELETE) Velmora?\n\r(last chance to back out :-)" }));
    // Every program, library and data file the disk installed is gone.
    for (const auto& file : files_the_disk_installs())
        EXPECT_EQ(fs::exists(installed(file)), is_own_program(file)) << file.path;
    for (const char* gone : { "velmora/chime.wav", "velmora/help/velmora.hlp", "velmora/help/chime.wav", "windows/system/libvmhlpkey.so",
             "velmora/velmora.ini" })
        EXPECT_FALSE(fs::exists(c(gone))) << gone;
    // What is not the package's stays: the user's files, the uninstaller, a
    // sound named outside, the target of a link, the link, a directory.
    for (const char* kept : { "velmora/mydata.txt", "velmora/libvmengine.so.1", "velmora/spool/libvmengine.so", "velmora/vmremove.exe",
             "velmora/vmremove", "outside/decoy.wav", "outside/secret.txt", "velmora/arcvane.dat" })
        EXPECT_TRUE(fs::exists(c(kept))) << kept;
    // fs::exists() would follow the link to its target; this looks at the link itself.
    EXPECT_TRUE(fs::is_symlink(c("velmora/license.txt")));
    EXPECT_EQ(test_support::read_file(c("outside/secret.txt")), "not the suite's");

    EXPECT_TRUE(has_line(result.log, "UnInstalling Velmora Package:"));
    EXPECT_TRUE(has_line(result.log, "c:\\velmora\\velmora uninstalled."));
    EXPECT_TRUE(has_line(result.log, "c:\\velmora\\libvelmora_platform.so uninstalled."));
    // In the package table but not put on this drive, so it takes the branch for missing files.
    EXPECT_TRUE(has_line(result.log, "c:\\velmora\\helpme.hlp not found."));
    EXPECT_TRUE(has_line(result.log, "c:\\outside\\decoy.wav lies outside the suite's directories and was left in place."));
    EXPECT_TRUE(has_line(result.log, "c:\\velmora\\license.txt is no regular file and was left in place."));
    EXPECT_TRUE(has_line(result.log, "c:\\velmora\\arcvane.dat is no regular file and was left in place."));
    // Missing files, those outside and those that are not regular do not spoil the result, because
    // take_away() returns true for them.
    EXPECT_TRUE(has_line(result.log, "UnInstall Successful!"));
    EXPECT_TRUE(private_dirs().empty()) << "the log is deleted once Notepad has ended";
}

TEST_F(Uninstaller, MoveTakesThePackageIntoANewPrivateDirectoryWithoutOverwriting)
{
    const Run result = run(std::string("MOVE ") + kSettings + " 0", "box caption=Confirmation text=MOVE answer=Yes\n");
    const auto dirs = private_dirs();
    // Asserted, as dirs[0] is read next. Unlike LIST and FULL, a MOVE leaves its directory behind
    // because the files are in it.
    ASSERT_EQ(dirs.size(), 1u) << "the moved files stay in the private directory";
    const fs::path target = dirs[0];
    // Mode 0700: nobody but the owner can get at the moved files.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_all);
    // Every file the disk installed moved as it was, the uninstaller aside.
    for (const auto& file : files_the_disk_installs()) {
        // Only the file name survives the move, sub-directories do not. Files of one name from
        // different directories therefore compete for one place.
        const fs::path moved = target / fs::path(installed(file)).filename();
        // Checked at both ends: a package file is gone from its old place and present in the new
        // one, and for the uninstaller's own program it is the reverse.
        EXPECT_EQ(fs::exists(installed(file)), is_own_program(file)) << file.path;
        EXPECT_EQ(fs::exists(moved), !is_own_program(file)) << file.path;
        // A file that did not arrive has already been reported above, so its content is not read.
        if (!is_own_program(file) && fs::exists(moved)) {
            EXPECT_EQ(test_support::read_file(moved), package_content(file));
        }
    }
    for (const char* name : { "velmora.hlp", "velmora.ini" })
        EXPECT_TRUE(fs::exists(target / name)) << name;
    // The log lay among the moved files and was deleted by name, while its directory stayed.
    EXPECT_FALSE(fs::exists(target / "vmremove.log"));
    EXPECT_TRUE(fs::exists(c("velmora/libvmengine.so.1")));
    EXPECT_TRUE(fs::exists(c("velmora/spool/libvmengine.so")));
    // The help-key library of the system directory not over the one moved before.
    EXPECT_EQ(test_support::read_file(c("windows/system/libvmhlpkey.so")), "help key library");
    // The table's entries come before the system directory's library in the list, so the copy in
    // the own directory had already taken the name.
    EXPECT_TRUE(has_line(result.log, "c:\\windows\\system\\libvmhlpkey.so could not be moved!"));
    // Two sounds of one name: the first moved, the second not over it.
    EXPECT_EQ(test_support::read_file(target / "chime.wav"), "a sound of the suite");
    EXPECT_TRUE(fs::exists(c("velmora/help/chime.wav")));
    EXPECT_TRUE(has_line(result.log, "c:\\velmora\\help\\chime.wav could not be moved!"));
    // The two refused files are enough for this verdict, although the others were moved and stay
    // moved.
    EXPECT_TRUE(has_line(result.log, "Move Unsuccessful (see above)."));
    EXPECT_TRUE(fs::exists(c("outside/decoy.wav")));
    EXPECT_TRUE(fs::exists(c("outside/secret.txt")));
    EXPECT_FALSE(fs::exists(target / "secret.txt"));
    EXPECT_FALSE(fs::exists(target / "license.txt")) << "a link is not followed";
    EXPECT_TRUE(fs::exists(c("velmora/vmremove.exe")));
    EXPECT_TRUE(fs::exists(c("velmora/vmremove")));
    bool moving_line = false;
    // The directory's name differs from run to run, so only the beginning, with the drive the
    // temporary directory appears on, and the closing backslash, quote and colon are compared.
    for (const auto& line : result.log)
        moving_line = moving_line || (line.starts_with("Moving Velmora Package to \"z:\\") && line.ends_with("\\\":"));
    EXPECT_TRUE(moving_line);
}

TEST_F(Uninstaller, ErrorsEndWithTheirCodeAndTheLogGone)
{
    // box holds only the beginning of the expected message, because the text for UIS0001 goes on
    // with examples of use.
    struct Case {
        const char* name;
        std::string command;
        std::string answers;
        bool refuse_close;
        std::string box;
    };
    // All of these end before the first file is taken away, so one installed suite serves them
    // all. In the third case the scripted Yes is never used: closing the programs comes before the
    // question.
    const Case cases[] = {
        { "a mode in lower case", std::string("full ") + kSettings + " 0", "", false, "ERROR UIS0001: Improper commandline." },
        { "two words", "LIST velmora.ini", "", false, "ERROR UIS0001: Improper commandline." },
        { "the main program stays", std::string("FULL ") + kSettings + " 0", "box text=DELETE answer=Yes\n", true,
            "ERROR UIS0004: Velmora is currently active. UnInstall aborted." },
        { "the user says No", std::string("FULL ") + kSettings + " 0", "box text=DELETE answer=No\n", false,
            "ERROR UIS0006: UnInstall cancelled by User!" },
        { "no answer: No is the default", std::string("MOVE ") + kSettings + " 0", "", false,
            "ERROR UIS0006: UnInstall cancelled by User!" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_refuse_close = c.refuse_close;
        UINT main_program = 0;
        // Only this case needs a running main program; in the others FindWindow finds none and
        // nothing has to be closed.
        if (c.refuse_close) {
            main_program = WinExec("FAKEMAIN", SW_SHOWNORMAL);
            ASSERT_TRUE(win::pump_messages_until([] { return FindWindow(vmremove::kMainProgramClass, nullptr) != 0; }));
        }
        // With the window refusing, close_window() uses up its 3000 ms before UIS0004 appears,
        // well within the 20000 ms that run() allows.
        const Run result = run(c.command, c.answers);
        EXPECT_TRUE(result.log.empty()) << "no Notepad";
        const auto boxes = box_texts();
        ASSERT_FALSE(boxes.empty());
        // The last box is the error. In the cases that get as far as the confirmation, that box
        // comes before it.
        EXPECT_TRUE(boxes.back().starts_with(c.box)) << boxes.back();
        EXPECT_EQ(win::shown_events().back().caption, "Velmora UnInstall");
        EXPECT_EQ(win::shown_events().back().style, MB_OK | MB_ICONWARNING);
        // Written with this-> because the loop variable c hides the fixture's function of that
        // name.
        EXPECT_TRUE(fs::exists(this->c("velmora/velmora"))) << "nothing deleted";
        // For UIS0001 no directory was ever made; for the other codes fail() has deleted the log
        // and the emptied directory.
        EXPECT_TRUE(private_dirs().empty()) << "the log deleted";
        // The window must be gone before the next case, whose search by class would otherwise find
        // it.
        if (main_program) {
            g_refuse_close = false;
            DestroyWindow(FindWindow(vmremove::kMainProgramClass, nullptr));
            win::pump_messages_until([&] { return GetModuleUsage(main_program) == 0; });
        }
    }
}

// The command as a user runs it without a display: the log on standard output.
TEST(VmremoveCommand, ListPrintsTheLogAndABadLineEndsNonZero)
{
    // Runs the built program as a process of its own, so this test does without the fixture's
    // desktop and registered modules.
    test_support::TempDir temp("velmora-vmremove-cmd-");
    for (const char* dir : { "c/velmora", "run", "tmp" })
        fs::create_directories(temp.path() / dir);
    // The XDG base directory rules want the runtime directory open to its owner alone.
    fs::permissions(temp.path() / "run", fs::perms::owner_all);
    test_support::write_file(temp.path() / "c/velmora/velmora", "x");
    // The complete environment, with nothing inherited from the test's caller. Being headless, the
    // program has nobody to show Notepad to, so show_log() prints the log.
    std::vector<std::string> env = { "VELMORA_ROOT=" + (temp.path() / "c").string(), "XDG_RUNTIME_DIR=" + (temp.path() / "run").string(),
        "HOME=" + temp.path().string(), "TEMP=" + (temp.path() / "tmp").string(), "PATH=/usr/bin:/bin", "VELMORA_HEADLESS=1" };
    // Would otherwise be lost with the caller's environment, and the program would run without the
    // sanitizer options set for the test.
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
        env.push_back(std::string("ASAN_OPTIONS=") + asan);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    // The codes are what work() and fail() return. The first expected text ends in a line break,
    // so it matches a whole path and not just the start of a longer one.
    const Case cases[] = {
        { { "LIST", "C:\\VELMORA\\VELMORA.INI", "0" }, 0, "c:\\velmora\\velmora\r\n" },
        { { "list", "velmora.ini", "0" }, 1, "ERROR UIS0001" },
    };
    for (const auto& c : cases) {
        const fs::path out = temp.path() / "out.txt";
        std::vector<std::string> argv = { VMREMOVE_EXE };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Both streams go into one file, so the expected text is found whichever of them it was
        // written to, and a failure shows everything that was said.
        const int code = test_support::run_program(argv, { .stdout_file = out, .stderr_file = out, .environment = env });
        const std::string said = test_support::read_file(out);
        EXPECT_EQ(code, c.code) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_TRUE(fs::is_empty(temp.path() / "tmp")) << "no log left behind";
    }
    EXPECT_TRUE(fs::exists(temp.path() / "c/velmora/velmora"));
}

} // namespace
