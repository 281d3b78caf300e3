// The installer's start-up (InitializeInstall), the closing of running
// programs, the continuation after the start and the closing questions.
#include <install/installer.h>
#include <install/installer_dialogs.h>

#include <common/window_placement.h>
#include <text/ascii.h>
#include <win/dos.h>
#include <win/help.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/ticks.h>
#include <win/user.h>

namespace install {

namespace {

// Applies to each window class in turn: three programs that refuse to close take up to nine
// seconds.
constexpr int kShutdownWaitMs = 3000;
constexpr std::size_t kCopyBlock = 2048;

// A missing source is kept apart from other failures because InitializeInstall reports it with its
// own message.
enum class CopyResult { Copied, SourceMissing, Failed };

// install.inf copied in 2,048-byte blocks into the new working copy.
CopyResult copy_script(const std::string& source, const std::string& target)
{
    // A failure further down can leave a partly written target; the caller deletes it.
    auto in = kernel::DosFile::open(source, kernel::DosFile::Access::Read);
    if (!in)
        return CopyResult::SourceMissing;
    auto out = kernel::DosFile::open(target, kernel::DosFile::Access::Write);
    if (!out)
        return CopyResult::Failed;
    char block[kCopyBlock];
    for (;;) {
        auto n = in->read(block, sizeof block);
        if (!n)
            return CopyResult::Failed;
        // Zero bytes is the end of the file; a failed read has no value and was caught above.
        if (*n == 0)
            break;
        if (out->write(block, *n) != kernel::DosError::None)
            return CopyResult::Failed;
    }
    // Closed by hand so that an error at closing counts as a failed copy, and before the
    // attributes are changed.
    if (out->close() != kernel::DosError::None)
        return CopyResult::Failed;
    // The copy must be writable: the group dialog stores its name in it, and CanClose deletes it,
    // which Windows refuses for a read-only file.
    const int attributes = FileGetAttr(target);
    if (attributes < 0 || FileSetAttr(target, attributes & ~faReadOnly) != 0)
        return CopyResult::Failed;
    return CopyResult::Copied;
}

// The null title matches any window title, so the class alone decides.
HWND window_of_class(const std::string& name) { return FindWindow(name.c_str(), nullptr); }

bool start_notepad_on(InstallerState& state, const std::string& path)
{
    // Results below HINSTANCE_ERROR are error codes, not instances.
    if (setup::start_notepad(path, SW_SHOWNORMAL) >= HINSTANCE_ERROR)
        return true;
    state.box("ERROR: Problem executing Windows Notepad! You'll have to open the file yourself...the complete path/name is:"
              "\r\n\r\n" + text::to_lower(path), MB_OK, MB_ICONASTERISK);
    return false;
}

} // namespace

int InstallerState::box(const std::string& text, UINT buttons, UINT icon) const
{
    return common::BeepMessageBox(main_window, text.c_str(), kBoxCaption, static_cast<std::uint16_t>(buttons | icon),
        static_cast<std::int32_t>(icon));
}

// Prepares everything the later steps read: DDE link, temporary directory, destination, log,
// working script and settings. The log is started before the script is copied, so that a failed
// copy can be logged. False means the user has already been told why.
bool InitializeInstall(InstallerState& state)
{
    SetWindowText(state.main_window, "Initializing Install...");
    ShowWindow(state.main_window, SW_SHOWMINIMIZED);
    state.success = false;
    DdeInitiate(state);

    state.temp = setup::PrivateTempDir::make("install-");
    const std::string original = state.source_dir + "install.inf";
    const TextScript none("");
    const ProfileScript source_script(original);
    // A missing script is replaced by an empty one, so the reads below yield their defaults; the
    // error itself is reported after the log is open.
    const ScriptSource& early = FileExists(original) ? static_cast<const ScriptSource&>(source_script) : none;
    state.product_ini = read_text(early, "Install", "INIFile", "ERROR.INI");
    const ProfileScript product(state.product_ini);
    // The value may point into the product's INI file: "GetFromINI,Paths,Home,d:\app" takes Home
    // from its [Paths] section and falls back to d:\app.
    state.dest_dir = destination_directory(read_text(early, "Install", "DefaultDestDir", "c:\\"),
        [&](const std::string& section, const std::string& key, const std::string& fallback) {
            return product.read(section, key, fallback);
        });

    // Logging is on unless the script says 0, and failing to start it only warns.
    if (read_number(early, "Install", "LogFile", 1) != 0) {
        const auto log_path = state.temp ? state.temp->create_file("install.log") : std::nullopt;
        if (!log_path || !state.log.start(*log_path))
            state.box("WARNING: Unable to create Install Log!", MB_OK, MB_ICONHAND);
    }

    const auto working_copy = state.temp ? state.temp->create_file("install.inf") : std::nullopt;
    // Without a temporary file the copy counts as failed, so past the two checks below
    // working_copy holds a path.
    const CopyResult copied = working_copy ? copy_script(original, *working_copy) : CopyResult::Failed;
    if (copied == CopyResult::SourceMissing) {
        if (working_copy)
            DeleteFile(working_copy->c_str());
        state.box("ERROR: INSTALL.INF is missing...I don't know what to do!?!", MB_OK, MB_ICONHAND);
        state.log.write_lines({ "INSTALL.INF is missing...", "", "Installation terminated..." });
        return false;
    }
    if (copied == CopyResult::Failed) {
        if (working_copy)
            DeleteFile(working_copy->c_str());
        state.box("ERROR: Problem initializing Install!", MB_OK, MB_ICONEXCLAMATION);
        state.log.write_line("Problem initializing Install!");
        return false;
    }
    // Set only after a complete copy. From here on state.script() reads the copy, and CanClose
    // knows there is a file to delete.
    state.script_path = *working_copy;
    state.settings = read_install_section(state.script());
    if (state.settings.program_shutdown)
        CloseRunningPrograms(state);
    // Posted rather than sent, so the rest of the start runs after this function has returned to
    // its caller.
    PostMessage(state.main_window, WM_CONTINUESTARTUP, 0, 0);
    return true;
}

// Tells the user, asks the programs to close and reports the result. It returns nothing: the
// installation goes on even if some stay open.
void CloseRunningPrograms(InstallerState& state)
{
    const auto& classes = state.settings.program_classes;
    bool running = false;
    for (const auto& name : classes)
        if (window_of_class(name)) {
            running = true;
            break;
        }
    if (!running)
        return;
    state.box("Part of the program you are trying to install is currently running. The Tavrek Installer will attempt to "
              "close the application(s). If this fails, please quit all applications manually before proceeding with the "
              "new installation.",
        MB_OK, MB_ICONASTERISK);
    state.log.write_lines({ "The program you are trying to install is currently running.",
        "The Tavrek Installer will attempt to close the application(s).",
        "If this fails, please quit all applications manually before proceeding with the new installation." });
    for (const auto& name : classes) {
        HWND asked = 0;
        win::pump_messages_until(
            [&] {
                // Looked up afresh each time, so when one window closes, another of the same class
                // is found and asked in turn.
                const HWND hwnd = window_of_class(name);
                if (!hwnd)
                    return true;
                // Each window is asked once; the pump lets its program close it.
                if (hwnd != asked && IsWindowEnabled(hwnd)) {
                    // Posted, so a program that hangs cannot block the installer. A disabled
                    // window, as under a modal dialog, is not asked until it is enabled again.
                    PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                    asked = hwnd;
                }
                return false;
            },
            kShutdownWaitMs);
    }
    // Counts classes that still have a window, not windows.
    int left = 0;
    for (const auto& name : classes)
        if (window_of_class(name))
            ++left;
    if (left == 0) {
        state.box("Application(s) shutdown successful.", MB_OK, MB_ICONASTERISK);
        state.log.write_line("Application(s) shutdown successful.");
    } else {
        state.box("ERROR: Application(s) shutdown unsuccessful. Please exit all program(s) manually. Press OK when ready...",
            MB_OK, MB_ICONEXCLAMATION);
        state.log.write_line("Application(s) shutdown unsuccessful. Please exit all program manually...");
    }
}

// Runs after InitializeInstall through WM_CONTINUESTARTUP. The options step follows a skipped or
// confirmed welcome, and every path ends by closing the main window.
void ContinueStartup(InstallerState& state)
{
    auto options = [&] {
        // The step may be unset; calling an empty std::function would throw.
        if (state.steps.options)
            state.steps.options(state);
    };
    if (state.settings.skip_welcome) {
        // With no welcome step to run, the title is set and the window, minimized by
        // InitializeInstall, is brought up here.
        SetWindowText(state.main_window, state.settings.installer_title.c_str());
        ShowWindow(state.main_window, SW_SHOWMAXIMIZED);
        options();
    } else if (RunWelcome(state) == IDOK) {
        options();
    } else {
        state.log.write_line("Installation cancelled...");
    }
    SendMessage(state.main_window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Ends the conversation and the help window, asks the closing questions and removes the working
// script. It never refuses: failures are shown, and the result is true.
bool CanClose(InstallerState& state)
{
    const InstallSection& s = state.settings;
    DdeTerminate(state);
    WinHelp(state.main_window, (state.source_dir + s.help_file).c_str(), HELP_QUIT, 0);
    // Only one branch runs: after a successful installation with view_readme the log's place is
    // merely named, otherwise the user may open the log.
    if (s.view_readme && state.success) {
        if (state.log.on())
            state.box("There is an Install Log file located at:\r\n\r\n" + text::to_lower(state.log.path())
                    + "\r\n\r\nNOTE: This file is NOT automatically deleted...",
                MB_OK, MB_ICONASTERISK);
        if (state.box(s.readme_text, MB_YESNO, MB_ICONQUESTION) == IDYES && s.readme_file != kNoReadMe)
            start_notepad_on(state, state.dest_dir + s.readme_file);
    } else if (state.log.on()) {
        if (state.box("Do you want to display the Install Log file?", MB_YESNO, MB_ICONQUESTION) == IDYES)
            start_notepad_on(state, state.log.path());
    }
    if (!state.script_path.empty() && !DeleteFile(state.script_path.c_str()))
        state.box("ERROR: Problem deleting temp INF file!", MB_OK, MB_ICONASTERISK);
    // Emptied so that a second call does not try to delete the file again.
    state.script_path.clear();
    return true;
}

} // namespace install
