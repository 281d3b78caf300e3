// The installer's main window, the module's entry and its message loop.
#include <install/installer.h>
#include <install/installer_dialogs.h>
#include <install/installer_drawing.h>
#include <install/options.h>

#include <ctl3d/ctl3d_loader.h>
#include <desktop/task.h>
#include <text/ascii.h>
#include <win/dos.h>
#include <win/gmem.h>
#include <win/module.h>
#include <win/user.h>

namespace install {

namespace {

// The run of the calling task, for its main window's procedure.
struct TaskInstaller {
    // Null outside RunInstaller's run, which makes the window procedure pass everything to
    // DefWindowProc.
    InstallerState* state { nullptr };
    std::optional<gdi::Image> background;
};

// Gives null when no task is current. The data is kept per task, so installers in different tasks
// do not share it.
TaskInstaller* task_installer()
{
    auto* task = desktop::Task::current();
    return task ? &task->local<TaskInstaller>() : nullptr;
}

LRESULT main_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TaskInstaller* run = task_installer();
    InstallerState* state = run ? run->state : nullptr;
    if (!state)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        // Here WM_PAINT carries the canvas in lParam. Without a canvas, or before the background
        // is built, the default handling takes the message.
        if (auto* canvas = win::pointer_from<gdi::Canvas>(lParam); canvas && run->background) {
            paint_background(*canvas, *run->background);
            return 0;
        }
        break;
    case WM_CONTINUESTARTUP:
        ContinueStartup(*state);
        return 0;
    case WM_BUILDGROUP:
        BuildProgramGroup(*state);
        return 0;
    case WM_DDE_ACK:
    case WM_DDE_DATA:
    case WM_DDE_TERMINATE:
        DdeMessage(*state, message, wParam, lParam);
        return 0;
    case WM_CLOSE:
        // Returning 0 in both cases keeps DefWindowProc from destroying the window when CanClose
        // refuses.
        if (CanClose(*state))
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // The handle is cleared so that later code does not use a destroyed window. The quit
        // message then ends the loop in RunInstaller.
        state->main_window = 0;
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Creates the window at full screen size but hidden, as the style lacks WS_VISIBLE; the welcome
// dialog shows it.
HWND create_main_window(InstallerState& state)
{
    win::register_icon_resource(state.instance, "INSTALL");
    WNDCLASS wc;
    wc.lpfnWndProc = main_window_proc;
    wc.hInstance = state.instance;
    wc.hIcon = LoadIcon(state.instance, "INSTALL");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kMainWindowClass;
    RegisterClass(&wc);
    return CreateWindow(kMainWindowClass, kMainCaption, WS_OVERLAPPEDWINDOW, 0, 0, GetSystemMetrics(SM_CXSCREEN),
        GetSystemMetrics(SM_CYSCREEN), 0, 0, state.instance, nullptr);
}

// The package directory: the command line's first word, else the current directory.
std::string source_directory(const std::string& command_line)
{
    const auto words = win::split_command_line(command_line);
    std::string dir;
    if (!words.empty()) {
        auto full = kernel::full_dos_path(words.front());
        // A word that cannot be made a full path is used as typed.
        dir = full ? *full : words.front();
    } else {
        char buffer[260] = {};
        GetCurrentDirectory(sizeof buffer, buffer);
        dir = buffer;
    }
    // File names are appended directly to this directory, so it must end in a backslash. "B:\PKG"
    // becomes "b:\pkg\", while the root "B:\" does not get a second one.
    if (dir.empty() || dir.back() != '\\')
        dir += '\\';
    return text::to_lower(dir);
}

} // namespace

// Sets up the state, the shared group list, the task's data and the window, then runs the message
// loop until the window is destroyed. Returns 1 when the setup or the installation fails, else 0.
// The local guards undo the setup on each return after them, in reverse order.
int RunInstaller(HINSTANCE instance, const std::string& command_line, InstallerSteps steps)
{
    const auto ctl3d = ctl3d::Ctl3dLoad(instance);
    InstallerState state;
    state.instance = instance;
    state.steps = std::move(steps);
    // The log's callback holds a reference to state, so the log must not outlive this function's
    // local state.
    state.log = InstallLog([&state](const std::string& text) { state.box(text, MB_OK, MB_ICONEXCLAMATION); });
    state.group_list = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, kGroupListBytes);
    // The block stays locked for the whole run. If only the lock fails, the block still has to be
    // freed here, because the guard does not exist yet.
    if (!state.group_list || !GlobalLock(state.group_list)) {
        if (state.group_list)
            GlobalFree(state.group_list);
        state.box("ERROR: Not enough memory to run Install!", MB_OK, MB_ICONHAND);
        return 1;
    }
    struct GroupListRelease {
        HGLOBAL block;
        ~GroupListRelease()
        {
            GlobalUnlock(block);
            GlobalFree(block);
        }
    } release { state.group_list };

    // Needs a current desktop task, since the pointer is dereferenced unchecked.
    TaskInstaller& run = *task_installer();
    // Set before the window is created, so that its procedure finds the state from the first
    // message on.
    run.state = &state;
    struct Forget {
        TaskInstaller& run;
        ~Forget()
        {
            run.state = nullptr;
            run.background.reset();
        }
    } forget { run };

    register_installer_dialogs(instance);
    register_group_dialog(instance);
    state.source_dir = source_directory(command_line);
    state.main_window = create_main_window(state);
    if (!state.main_window)
        return 1;
    run.background = build_background(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (!InitializeInstall(state)) {
        // DDE is ended while the main window, which receives the DDE messages, still exists.
        DdeTerminate(state);
        DestroyWindow(state.main_window);
        return 1;
    }
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // An unsuccessful installation ends the command with 1.
    return state.failure ? 1 : 0;
}

// Supplies the two steps of a normal run. The lambda drops the result of RunOptionsDialog, and a
// null command line becomes an empty one because std::string cannot be built from null.
int InstallWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return RunInstaller(instance, commandLine ? commandLine : "", { [](InstallerState& state) { RunOptionsDialog(state); }, &GroupStep });
}

} // namespace install
