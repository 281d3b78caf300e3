// The daemon's start and end: the instance count, the command line, the
// settings file, the form, the message loop.
#include "daemon/vmesock.h"

#include "queue_form.h"

#include <desktop/host.h>
#include <vcl/vcl.h>
#include <vmehook.h>
#include <vmengine.h>

#include <win/dos.h>
#include <win/messages.h>
#include <win/user.h>

namespace vmesock {

namespace {

void tell_improper(const char* text)
{
    VMETELLUSER(0, text, "Velmora EPD", MB_ICONINFORMATION, MB_ICONINFORMATION, 0, 0, 2);
}

// Keeps the trailing backslash, so a file name can be appended directly: "C:\VM\A.EXE" gives
// "C:\VM\", and a path without a backslash gives an empty string.
std::string directory_of(const std::string& path)
{
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The settings file as named, else the name in the Windows directory.
std::optional<std::string> settings_file(const std::string& argument)
{
    if (VMEFILEEXISTS(argument.c_str()))
        return argument;
    char windows[256] = {};
    GetWindowsDirectory(windows, sizeof windows);
    VMENORMALIZEDIR(windows, 1);
    // The argument is joined on as it stands, so this second try finds a bare file name or a path
    // relative to the Windows directory.
    const std::string path = std::string(windows) + argument;
    if (path.size() > 256 || !VMEFILEEXISTS(path.c_str()))
        return std::nullopt;
    return path;
}

// Every way out of the program gives back the instance it counted.
struct InstanceCount {
    InstanceCount() { EPDINSTANCE(1); }
    ~InstanceCount() { EPDINSTANCE(-1); }
    InstanceCount(const InstanceCount&) = delete;
    InstanceCount& operator=(const InstanceCount&) = delete;
};

} // namespace

int VmesockWinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    // As the first local it is destroyed last, after the form, and it also covers the early
    // returns with code 2.
    InstanceCount counted;
    const auto parsed = parse_epd_command_line(command_line ? command_line : "");
    if (!parsed.line) {
        tell_improper(command_line_error_text(parsed.error));
        return 2;
    }
    DaemonStart start;
    start.line = *parsed.line;
    const auto settings = settings_file(start.line.settings);
    if (!settings) {
        tell_improper("ERROR VMS0003: Improper Velmora EPD execution...");
        return 2;
    }
    start.settings_path = *settings;
    char exe[256] = {};
    GetModuleFileName(instance, exe, sizeof exe);
    start.program_directory = directory_of(exe);
    start.spool_directory = SettingsAccess(start.settings_path).text(kEMailPost, "SpoolDir", start.program_directory + "~mqueue\\");
    // File names are joined straight onto this directory. An empty value is left alone, since
    // back() may not be called on an empty string.
    if (!start.spool_directory.empty() && start.spool_directory.back() != '\\')
        start.spool_directory += '\\';

    vcl::Application().SetTitle("Velmora EPD");
    TVMESockQueue form(start);
    form.AfterConstruction();
    if (!form.Handle() || !form.FormCreate())
        return 0;
    vcl::Application().SetMainForm(&form);
    // Declared after the form, so it is destroyed first and the application lets go of the form
    // while the form still exists.
    struct MainFormRelease {
        ~MainFormRelease() { vcl::Application().SetMainForm(nullptr); }
    } release;
    if (start.line.mode == EpdMode::QueueDaemon)
        ShowWindow(form.Handle(), SW_SHOWMINNOACTIVE);
    form.FormShow();

    MSG msg;
    int code = 0;
    bool quit = false;
    while (!quit && GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        // The form may note a quit while a handler is still running. Looking after each dispatch
        // ends the loop without a WM_QUIT having to arrive here.
        if (form.state().quit) {
            code = form.state().quit_code;
            quit = true;
        }
    }
    // GetMessage ended the loop, so the message is WM_QUIT and its wParam is the exit code.
    if (!quit)
        code = static_cast<int>(msg.wParam);
    form.FormDestroy();
    // A nonzero quit code wins; with 0 the form's own exit code is returned.
    return code != 0 ? code : form.exit_code();
}

void register_vmesock_module()
{
    desktop::register_module("VMESOCK", &VmesockWinMain, win::ModuleHome::Suite, desktop::StartReply::WhenEnded);
}

} // namespace vmesock
