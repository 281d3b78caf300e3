// The uninstaller's run: the parameters, the log, the lists, the closing of
// the main program and the help viewer, the confirmation, the work, the log
// in Notepad.
#include <remove/package_files.h>
#include <remove/package_lists.h>
#include <remove/uninstaller.h>

#include <ctl3d/ctl3d_loader.h>
#include <desktop/task.h>
#include <setup/setup_support.h>

#include <text/ascii.h>
#include <win/display.h>
#include <win/dos.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <cstdio>
#include <optional>

namespace vmremove {

namespace {

// The longest close_window() waits for one window to vanish, in milliseconds. Several help windows
// each get the whole span.
constexpr int kCloseWaitMs = 3000;
constexpr int kProgressWidth = 200;
constexpr int kProgressHeight = 20;

// An ending with a UIS code: the box, then the clean-up.
struct UninstallError {
    // Picks the message in uis_text() and tells fail() whether to clean up: 7 and 8 leave the log
    // and its directory in place.
    int code;
    std::string text;
};

// log_path appears only in the texts for 8 and 9, where the user needs to know which file to look
// for.
std::string uis_text(int code, const std::string& log_path)
{
    switch (code) {
    case 1:
        return "ERROR UIS0001: Improper commandline. Either run from within Velmora Configuration or use one of the following: "
               "\r\n\r\nvmremove LIST velmora.ini 0\r\n\r\nvmremove MOVE velmora.ini 0\r\n\r\nvmremove FULL velmora.ini 0";
    case 2:
        return "ERROR UIS0002: Unable to create to log file!  UnInstall aborted.";
    case 3:
        return "ERROR UIS0003: Unable to write to log file!  UnInstall aborted.";
    case 4:
        return "ERROR UIS0004: Velmora is currently active. UnInstall aborted.";
    case 5:
        return "ERROR UIS0005: Windows Help cannot be active during UnInstall. UnInstall aborted.";
    case 6:
        return "ERROR UIS0006: UnInstall cancelled by User!";
    case 7:
        return "ERROR UIS0007: Unable to create temporary directory! Move aborted.";
    case 8:
        return "ERROR UIS0008: Unable to execute Notepad. Please check UnInstaller Log: " + log_path;
    case 9:
        return "ERROR UIS0009: Unable to delete UnInstaller Log: " + log_path;
    case 10:
        return "ERROR UIS0010: Unable to load Directory info!";
    default:
        return "ERROR UIS0011: Unable to load File info!";
    }
}

// The small captioned window that turns while the work goes on.
class ProgressWindow {
public:
    // Registers the class only. The window itself waits for show(), so a LIST run never has one.
    explicit ProgressWindow(HINSTANCE instance)
        : m_instance(instance)
    {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = kProgressClass;
        m_registered = RegisterClass(&wc) != 0;
    }
    // The window has to go before its class: a class cannot be unregistered while a window of it
    // exists.
    ~ProgressWindow()
    {
        close();
        if (m_registered)
            UnregisterClass(kProgressClass, m_instance);
    }
    // A copy would destroy the same window and unregister the same class a second time.
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void show()
    {
        // A second call while a window is held does nothing, so its handle is not overwritten and
        // lost.
        if (!m_registered || m_window)
            return;
        // Centred on the screen: a width of 640 gives x = (640 - 200) / 2 = 220.
        const int x = (GetSystemMetrics(SM_CXSCREEN) - kProgressWidth) / 2;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - kProgressHeight) / 2;
        m_window = CreateWindowEx(WS_EX_TOPMOST, kProgressClass, caption().c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE, x, y,
            kProgressWidth, kProgressHeight, 0, 0, m_instance, nullptr);
    }
    void step()
    {
        // Stays within 0 to 3, the valid indexes into the four characters that caption() picks
        // from.
        m_turn = (m_turn + 1) % 4;
        if (m_window)
            SetWindowText(m_window, caption().c_str());
    }
    void close()
    {
        // The handle is cleared afterwards because close() may run twice, once from work() or
        // fail() and again from the destructor.
        if (m_window && IsWindow(m_window))
            DestroyWindow(m_window);
        m_window = 0;
    }

private:
    std::string caption() const { return std::string("UnInstaller Working... ") + "|/-\\"[m_turn]; }

    HINSTANCE m_instance;
    bool m_registered { false };
    HWND m_window { 0 };
    int m_turn { 0 };
};

// Handles the messages waiting now and returns without blocking, so that windows stay alive
// between two files.
void pump()
{
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        // The quit message is posted again for the next message loop, and this one must end here:
        // going on would fetch the same message over and over.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Asks a window to close (when it is enabled) and waits until it is gone.
bool close_window(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return true;
    // Posted, not sent, so that the timed wait below starts at once. A disabled window, such as
    // one behind a modal dialog, gets no request but still has the same time to go.
    if (IsWindowEnabled(hwnd))
        PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return win::pump_messages_until([&] { return !IsWindow(hwnd); }, kCloseWaitMs);
}

// One run of the program. work() takes the steps in order and throws UninstallError at the first
// obstacle; run() hands that to fail(), which shows the box and cleans up. m_log_path ties the
// steps together: it is set once the log exists and emptied when the log is no longer this
// object's to write or delete.
class Uninstaller {
public:
    Uninstaller(HINSTANCE instance, std::string command_line)
        : m_instance(instance)
        , m_command_line(std::move(command_line))
        , m_progress(instance)
    {
    }

    // Only UninstallError is caught. The TaskExit that show_log() throws on a quit message passes
    // through to the caller.
    int run()
    {
        try {
            return work();
        } catch (const UninstallError& error) {
            return fail(error);
        }
    }

private:
    // Tested at each use, since close_programs() normally turns m_main into a dead handle before
    // the confirmation; the box then has no owner.
    HWND owner() const { return IsWindow(m_main) ? m_main : 0; }

    // Opens, appends and closes for each line, so the file on disk is complete up to the last
    // step. A failure at any point, closing included, ends the run as UIS0003.
    void log(const std::string& line)
    {
        if (!m_log_path)
            return;
        std::string text = line + "\r\n";
        auto file = kernel::DosFile::open(*m_log_path, kernel::DosFile::Access::Write);
        // Origin 2 seeks from the end of the file; without it each line would overwrite the
        // beginning.
        if (!file || !file->seek(0, 2) || file->write(text.data(), text.size()) != kernel::DosError::None
            || file->close() != kernel::DosError::None)
            throw UninstallError { 3, {} };
    }

    // The second button, No, is the default, so pressing Enter alone removes nothing.
    int confirm(const char* what)
    {
        MessageBeep(MB_ICONQUESTION);
        const std::string text = std::string("Are you SURE you want to UNINSTALL (") + what + ") Velmora?\n\r(last chance to back out :-)";
        return MessageBox(owner(), text.c_str(), kConfirmCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    }

    int work()
    {
        // Comes before anything is created, so a bad command line leaves no directory or log to
        // clean up.
        const auto parsed = parse_command_line(m_command_line);
        if (!parsed)
            throw UninstallError { 1, {} };
        // A window of 0 on the command line means a search by class. If that finds nothing either,
        // m_main stays 0 and close_programs() passes over it.
        m_main = parsed->window ? parsed->window : FindWindow(kMainProgramClass, nullptr);
        char own_path[260] = {};
        GetModuleFileName(m_instance, own_path, sizeof own_path);
        const std::string own_file = own_path;
        // Keeps the last backslash, so C:\VELMORA\VMREMOVE.EXE gives c:\velmora\. Without a
        // backslash npos + 1 wraps to 0 and the directory is empty.
        m_own_dir = text::to_lower(own_file.substr(0, own_file.find_last_of('\\') + 1));

        m_temp = setup::PrivateTempDir::make("vmremove-");
        if (m_temp)
            m_log_path = m_temp->create_file("vmremove.log");
        // Covers both failures, the directory and the file, as either leaves m_log_path empty.
        if (!m_log_path)
            throw UninstallError { 2, {} };

        // uninstaller_test.cpp compares this heading line by line; change both together.
        for (const char* line : { "Velmora UnInstaller Log File:", "-----------------------------", "", "NOTES:",
                 " - The UnInstaller does NOT move/delete directories.",
                 " - The UnInstaller does NOT move/delete itself (vmremove.exe).",
                 " - This log file is automatically DELETED. If you would like", "   a copy, save it NOW with a different name.",
                 "", "Directories used by Velmora:", "(Note: Some of these may be the same but all are listed...)", "" })
            log(line);

        char windows[144] = {}, system[144] = {};
        GetWindowsDirectory(windows, sizeof windows);
        GetSystemDirectory(system, sizeof system);
        const std::string settings_path = settings_file_path(parsed->settings_path, windows);
        // Looks up one key at a time for the list builders. The buffer cuts a value to 255
        // characters.
        const SettingsReader settings = [&](const std::string& section, const std::string& key, const std::string& fallback) {
            char buffer[256] = {};
            GetPrivateProfileString(section.c_str(), key.c_str(), fallback.c_str(), buffer, sizeof buffer, settings_path.c_str());
            return std::string(buffer);
        };
        const auto directories = directory_list(m_own_dir, settings);
        for (const auto& dir : directories)
            log(dir);
        log("");
        for (const char* line : { "Files included in Velmora Package:", "(Note: Not all files may exist on YOUR system...)", "" })
            log(line);
        const auto files = file_list(m_own_dir, directories[kHelpDirectory], system, settings_path, settings);
        // Logs each entry, even one that take_away() will later refuse because it lies outside the
        // suite's directories.
        for (const auto& file : files)
            log(file.path);
        log("");

        bool successful = true;
        if (parsed->mode != Mode::List) {
            // Programs are closed before the question is asked, so a user who answers No finds
            // them closed all the same.
            close_programs();
            const bool full = parsed->mode == Mode::Full;
            if (confirm(full ? "DELETE" : "MOVE") != IDYES)
                throw UninstallError { 6, {} };
            m_progress.show();
            log("---------");
            log("");
            log(full ? "UnInstalling Velmora Package:" : "Moving Velmora Package to \"" + text::to_lower(m_temp->dos_path()) + "\":");
            log("");
            // take_away() stands to the left of &&, so it still runs after an earlier failure; the
            // other way round, the first failure would skip all the files after it.
            for (const auto& file : files)
                successful = take_away(file, full, directories[kHelpDirectory]) && successful;
            log("");
            if (full)
                log(successful ? "UnInstall Successful!" : "UnInstall Unsuccessful (see above).");
            else
                log(successful ? "Move Successful!" : "Move Unsuccessful (see above).");
            log("");
            m_progress.close();
        }
        log("---EOF---");
        show_log();
        // Only now may the log go: show_log() returns after Notepad has ended or the text has been
        // printed.
        if (!DeleteFile(m_log_path->c_str()))
            throw UninstallError { 9, {} };
        m_log_path.reset();
        // After LIST or FULL the directory is empty and goes; after MOVE it holds the moved files
        // and stays.
        m_temp->remove_if_empty();
        // 1 means that at least one file could not be deleted or moved. Missing files and those
        // left in place do not count.
        return successful ? 0 : 1;
    }

    void close_programs()
    {
        if (m_main && !close_window(m_main))
            throw UninstallError { 4, {} };
        if (GetModuleHandle("VMHLPKEY.DLL") == 0)
            return;
        // Searches again after each closing, since several help windows may be open. One that will
        // not close ends the loop by the exception.
        for (HWND help; (help = FindWindow(kHelpWindowClass, nullptr)) != 0;)
            if (!close_window(help))
                throw UninstallError { 5, {} };
    }

    // One file deleted (full) or moved, with its log line; false when it could not be.
    bool take_away(const PackageFile& file, bool full, const std::string& help_dir)
    {
        // Only a failed deletion or move makes this false; the branches that leave a file alone
        // keep it true.
        bool ok = true;
        const FileState state = file_state(file.path);
        if (state == FileState::Missing) {
            log(file.path + " not found.");
        } else if (!may_remove(file, m_own_dir, help_dir)) {
            log(file.path + " lies outside the suite's directories and was left in place.");
        } else if (state == FileState::NotRegular) {
            log(file.path + " is no regular file and was left in place.");
        } else if (full) {
            ok = delete_package_file(file.path);
            log(file.path + (ok ? " uninstalled." : " could not be uninstalled!"));
        } else {
            ok = MovePackageFile(file.path, m_temp->linux_path(), [this] {
                m_progress.step();
                pump();
            });
            log(file.path + (ok ? " moved." : " could not be moved!"));
        }
        m_progress.step();
        pump();
        return ok;
    }

    // Notepad on the log until it ends; nobody to read it: standard output.
    void show_log()
    {
        if (!win::display_driver().reaches_a_person()) {
            // A log that cannot be read prints as nothing and raises no error.
            const std::string text = kernel::read_whole_dos_file(*m_log_path).value_or(std::string());
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
            return;
        }
        const UINT notepad = setup::start_notepad(*m_log_path, SW_SHOWNORMAL);
        // Results below HINSTANCE_ERROR are error codes, not instances. fail() keeps the log for
        // this code, because the message sends the user to it.
        if (notepad < HINSTANCE_ERROR)
            throw UninstallError { 8, {} };
        // A timer wakes the wait now and then to look whether Notepad has ended.
        const UINT timer = SetTimer(0, 0, 100, nullptr);
        // Stops the timer on each way out, the thrown TaskExit included.
        struct TimerEnd {
            UINT id;
            ~TimerEnd() { KillTimer(0, id); }
        } timer_end { timer };
        MSG msg;
        while (GetModuleUsage(notepad) != 0) {
            if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    // Leaving now: the log stays for the Notepad that still shows it.
                    m_log_path.reset();
                    throw desktop::TaskExit { static_cast<int>(msg.wParam) };
                }
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            } else {
                WaitMessage();
            }
        }
    }

    // The box comes before the clean-up, while m_log_path still holds the path that its text may
    // name.
    int fail(const UninstallError& error)
    {
        MessageBeep(MB_ICONEXCLAMATION);
        const std::string path = m_log_path.value_or(std::string());
        MessageBox(owner(), uis_text(error.code, path).c_str(), kCaption, MB_OK | MB_ICONWARNING);
        m_progress.close();
        if (m_log_path && error.code != 7 && error.code != 8)
            DeleteFile(m_log_path->c_str());
        // Files already moved keep the directory alive, for example when writing the log fails
        // halfway through a MOVE.
        if (m_temp && error.code != 7 && error.code != 8)
            m_temp->remove_if_empty();
        return 1;
    }

    HINSTANCE m_instance;
    std::string m_command_line;
    ProgressWindow m_progress;
    HWND m_main { 0 };
    // Lower case with a closing backslash, ready to have a file name appended.
    std::string m_own_dir;
    std::optional<setup::PrivateTempDir> m_temp;
    std::optional<std::string> m_log_path;
};

} // namespace

int VmRemoveWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    // Stays in scope until run() has returned and its last box is closed.
    const auto ctl3d = ctl3d::Ctl3dLoad(instance);
    // A null command line becomes an empty one, which parse_command_line() rejects, so the run
    // ends with UIS0001.
    return Uninstaller(instance, commandLine ? commandLine : "").run();
}

} // namespace vmremove
