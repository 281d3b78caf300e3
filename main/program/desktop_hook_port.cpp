/*
 * Carries out the hook modes' requests with Windows calls and the two hook libraries. Most methods
 * pass straight through, with the main window as the one the hooks, the extension and the floating
 * menu are installed for. The port owns at most one floating menu window: show_floating_menu makes
 * it, free_floating_menu destroys it, and the methods in between accept that there is none.
 */
#include "desktop_hook_port.h"

#include <common/utility.h>

#include <vmefmext.h>
#include <vmehook.h>

#include <win/dos.h>
#include <win/file_manager.h>
#include <win/module.h>
#include <win/ticks.h>
#include <win/user.h>

namespace velmora {

DesktopHookPort::DesktopHookPort(HWND main, bool newer_shell, FloatingMenu::Actions actions)
    : m_main(main)
    , m_newer_shell(newer_shell)
    , m_actions(std::move(actions))
{
}

std::vector<TopLevelWindow> DesktopHookPort::top_level_windows()
{
    std::vector<TopLevelWindow> windows;
    EnumWindows(
        [](HWND hwnd, LPARAM list) {
            // The parameter carries the address of the local vector, which is still alive because
            // EnumWindows makes its callbacks before it returns. Titles are cut to 255 characters.
            auto& into = *win::pointer_from<std::vector<TopLevelWindow>>(list);
            char title[256] = {};
            GetWindowText(hwnd, title, sizeof title);
            into.push_back({ hwnd, title, GetParent(hwnd) != 0, GetMenu(hwnd) != 0, static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE)) });
            return TRUE_;
        },
        win::lparam_from(&windows));
    return windows;
}

HWND DesktopHookPort::active_window() { return GetActiveWindow(); }

UINT DesktopHookPort::start_program(const std::string& path)
{
    // Started from its own directory, the caller's directory back afterwards.
    const std::string before = GetDir(0);
    const auto cut = path.find_last_of('\\');
    // The root keeps its backslash: C:\APP.EXE is cut at 2 and gives C:\, while C:\TOOLS\APP.EXE
    // is cut at 8 and gives C:\TOOLS. A path without a backslash changes no directory.
    if (cut != std::string::npos)
        ChDir(path.substr(0, cut == 2 ? 3 : cut));
    const UINT started = WinExec(win::join_command_line({ path }).c_str(), SW_SHOWNORMAL);
    // Done whether or not the start succeeded; the caller judges the WinExec result, where values
    // below 32 are errors.
    ChDir(before);
    return started;
}

void DesktopHookPort::pump_for(std::uint32_t milliseconds)
{
    const DWORD start = GetTickCount();
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    win::pump_messages_until([&] { return GetTickCount() - start >= milliseconds; }, static_cast<int>(milliseconds) + 10);
}

bool DesktopHookPort::install_hook(HWND target, std::uint16_t range) { return INSTALLHOOK(m_main, target, range) != 0; }
void DesktopHookPort::remove_hook() { REMOVEHOOK(); }
bool DesktopHookPort::install_extension(HWND file_manager) { return INSTALLEXTENSION(m_main, file_manager) != 0; }
void DesktopHookPort::remove_extension() { REMOVEEXTENSION(); }
bool DesktopHookPort::install_floating_menu() { return INSTALLFLOATMENU(m_main) != 0; }
void DesktopHookPort::work_hook_menu(std::uint16_t state) { WORKHOOKMENU(state); }
void DesktopHookPort::update_hook_marks(bool auto_email, bool tandrel_first) { UPDATEHOOKMENUMARKS(auto_email ? 1 : 0, tandrel_first ? 1 : 0); }
void DesktopHookPort::unload_file_manager_extension() { UNLOADFMHOOKDLL(); }

void DesktopHookPort::reload_extensions(HWND file_manager)
{
    // The window may have closed since its handle was taken. Posting avoids waiting for File
    // Manager to reload.
    if (IsWindow(file_manager))
        PostMessage(file_manager, FM_RELOAD_EXTENSIONS, 0, 0);
}

void DesktopHookPort::set_topmost(bool topmost)
{
    SetWindowPos(m_main, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void DesktopHookPort::show_normal() { ShowWindow(m_main, SW_SHOWNORMAL); }

bool DesktopHookPort::show_floating_menu()
{
    RECT main {};
    GetWindowRect(m_main, &main);
    // Opens at the main window's top left corner. An earlier menu is destroyed once the new one
    // has been constructed.
    m_floating = std::make_unique<FloatingMenu>(POINT { main.left, main.top }, m_newer_shell, m_actions);
    // A menu whose window was not created is dropped, so floating_menu() then gives null.
    if (!m_floating->created()) {
        m_floating.reset();
        return false;
    }
    return true;
}

void DesktopHookPort::free_floating_menu() { m_floating.reset(); }

void DesktopHookPort::enable_floating_menu(bool enable)
{
    if (m_floating)
        m_floating->enable(enable);
}

bool DesktopHookPort::floating_menu_up() { return m_floating && m_floating->created(); }
bool DesktopHookPort::floating_menu_enabled() { return m_floating && m_floating->enabled(); }

} // namespace velmora
