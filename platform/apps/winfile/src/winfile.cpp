// The File Manager window: its menu bar, file list and status line, the
// messages extensions send it, and its task.
#include "file_manager.h"

#include <apps/standin.h>
#include <apps/winfile.h>

#include <desktop/desktop.h>
#include <win/module.h>
#include <win/user.h>

#include <string>

namespace apps::winfile {

namespace {

constexpr int kStatusHeight = 20;

// The File Manager windows of the desktop.
WindowTable<FileManager>& windows() { return desktop::Desktop::current()->service<WindowTable<FileManager>>(); }

HMENU build_menu_bar()
{
    using win::MenuTemplateItem;
    // The title "&Window" is what insert_position looks for; renaming it would send extension
    // popups to the end of the bar. Tree, View, Options and Window are empty and only give the bar
    // its usual titles.
    const win::MenuTemplate bar {
        MenuTemplateItem::submenu("&File", { MenuTemplateItem::item("E&xit", IDM_EXIT) }),
        MenuTemplateItem::submenu("&Disk", { MenuTemplateItem::item("&Refresh\tF5", IDM_REFRESH) }),
        MenuTemplateItem::submenu("&Tree", {}),
        MenuTemplateItem::submenu("&View", {}),
        MenuTemplateItem::submenu("&Options", {}),
        MenuTemplateItem::submenu("&Window", {}),
        MenuTemplateItem::submenu("&Help", { MenuTemplateItem::item("&About File Manager...", IDM_ABOUT) }),
    };
    return win::LoadMenuIndirect(bar);
}

// The status line takes the bottom 20 pixels and the list the rest: in a client area 300 high the
// list is 280 high and the status line starts at 280. In a window lower than that the list shrinks
// to nothing, never to a negative height.
void lay_out(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    MoveWindow(list_of(hwnd), 0, 0, client.right, std::max(client.bottom - kStatusHeight, 0), TRUE_);
    MoveWindow(status_of(hwnd), 0, std::max(client.bottom - kStatusHeight, 0), client.right, kStatusHeight, TRUE_);
}

void command(FileManager& manager, UINT id)
{
    switch (id) {
    case IDM_EXIT:
        // Posted, so the menu command has returned before the window starts to close.
        PostMessage(manager.window, WM_CLOSE, 0, 0);
        return;
    case IDM_REFRESH:
        list_directory(manager);
        return;
    case IDM_ABOUT:
        MessageBox(manager.window, "File Manager\r\n\r\nThe file window of this desktop.", "About File Manager", MB_OK | MB_ICONINFORMATION);
        return;
    default:
        // Extension identifiers start above 100, so they cannot meet the cases above; one that no
        // extension owns is dropped.
        extension_command(manager, id);
        return;
    }
}

LRESULT file_manager_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null while CreateWindow is still running, because WinFileWinMain enters the window in the
    // table only after it returns. Messages that need the state therefore test it first.
    FileManager* manager = file_manager_of(hwnd);
    switch (message) {
    case WM_CREATE: {
        const HWND list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_EXTENDEDSEL | LBS_NOTIFY,
            0, 0, 0, 0, hwnd, static_cast<HMENU>(kListId), 0, nullptr);
        const HWND status = CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 0, 0, hwnd, static_cast<HMENU>(kStatusId), 0, nullptr);
        // Answering -1 makes CreateWindow fail, and WinFileWinMain then ends with 1.
        if (!list || !status)
            return -1;
        lay_out(hwnd);
        return 0;
    }
    case WM_SIZE:
        lay_out(hwnd);
        return 0;
    case WM_SETFOCUS:
        SetFocus(list_of(hwnd));
        return 0;
    case WM_COMMAND:
        // The low word holds the control's handle and is 0 for a menu command, so notifications
        // from the list box do not run commands.
        if (manager && LOWORD(static_cast<DWORD>(lParam)) == 0)
            command(*manager, wParam);
        return 0;
    case WM_MENUSELECT: {
        const UINT flags = LOWORD(static_cast<DWORD>(lParam));
        // Flags of 0xFFFF mean that the menu was closed. Then, as for File Manager's own items,
        // the text is empty and the status line is cleared.
        const std::string help = manager && flags != 0xFFFF ? extension_help(*manager, wParam, flags) : std::string();
        SetWindowText(status_of(hwnd), help.c_str());
        return 0;
    }
    case FM_GETFOCUS:
        return FMFOCUS_DIR;
    case FM_GETSELCOUNT:
        return manager ? selected_count(*manager) : 0;
    case FM_GETFILESEL: {
        auto* record = win::pointer_from<FMS_GETFILESEL>(lParam);
        if (!manager || !record)
            return 0;
        // Success answers the number of selected files, which is at least 1 here, so 0 is left to
        // mean failure.
        return selected_file(*manager, wParam, *record) ? selected_count(*manager) : 0;
    }
    case FM_REFRESH_WINDOWS:
        if (manager)
            list_directory(*manager);
        return 0;
    case FM_RELOAD_EXTENSIONS:
        if (manager) {
            // Unloading first empties the list, so winfile.ini is read afresh and the deltas start
            // again at 100.
            unload_extensions(*manager);
            load_extensions(*manager);
        }
        return 0;
    case WM_DESTROY:
        // Done while the window handle is still valid and before the quit ends the loop that keeps
        // the state alive.
        if (manager)
            unload_extensions(*manager);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

FileManager* file_manager_of(HWND window) { return windows().find(window); }

HWND list_of(HWND fileManager) { return GetDlgItem(fileManager, kListId); }
HWND status_of(HWND fileManager) { return GetDlgItem(fileManager, kStatusId); }

std::string directory_of(HWND fileManager)
{
    const auto* manager = file_manager_of(fileManager);
    return manager ? manager->directory : std::string();
}

int WinFileWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show)
{
    if (!register_class_once(kWindowClass, file_manager_proc, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW))
        return 1;
    // One File Manager a desktop: a second start brings the first to the front.
    if (bring_running_to_front(kWindowClass))
        return 0;
    // Lives on this task's stack until the message loop ends; the table holds only a pointer to
    // it.
    FileManager manager;
    manager.directory = directory_from_command_line(commandLine ? commandLine : "");
    manager.window = CreateWindow(kWindowClass, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 560, 400, 0, build_menu_bar(), instance, nullptr);
    if (!manager.window)
        return 1;
    // Declared after the state, so it is destroyed first and the table does not point at a dead
    // one. It must come before the extensions load, as they may send this window messages that
    // need the state.
    const auto entry = windows().enter(manager.window, manager);
    list_directory(manager);
    ShowWindow(manager.window, show);
    load_extensions(manager);
    SetFocus(list_of(manager.window));
    return run_message_loop();
}

// Lets the program be started by its module name, as WinExec does.
void register_module() { win::register_module(kModuleName, &WinFileWinMain, win::ModuleHome::Windows); }

} // namespace apps::winfile
