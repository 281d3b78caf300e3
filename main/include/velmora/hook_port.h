// What the hook modes ask of the desktop, apart from the main window's
// logic: the top-level windows, starting the program to hook, the hook
// library's three modes, File Manager, and the floating menu window. The
// program binds it to the platform and VMEHOOK; tests record it.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct TopLevelWindow {
    HWND window { 0 };
    std::string title;
    bool has_parent { false };
    bool has_menu { false };
    HINSTANCE instance { 0 }; // the instance that made it
};

class HookPort {
public:
    virtual ~HookPort() = default;

    // The top-level windows, topmost first.
    virtual std::vector<TopLevelWindow> top_level_windows() = 0;
    virtual HWND active_window() = 0;
    // Starts a program shown normally from its own directory (the caller's
    // directory is back afterwards): the WinExec result.
    virtual UINT start_program(const std::string& path) = 0;
    // Handles messages for the given time.
    virtual void pump_for(std::uint32_t milliseconds) = 0;

    // VMEHOOK: the menu hook, File Manager mode, floating-menu mode.
    virtual bool install_hook(HWND target, std::uint16_t range) = 0;
    virtual void remove_hook() = 0;
    virtual bool install_extension(HWND file_manager) = 0;
    virtual void remove_extension() = 0;
    virtual bool install_floating_menu() = 0;
    virtual void work_hook_menu(std::uint16_t state) = 0;
    virtual void update_hook_marks(bool auto_email, bool tandrel_first) = 0;
    // VMEFMEXT's UNLOADFMHOOKDLL.
    virtual void unload_file_manager_extension() = 0;
    // FM_RELOAD_EXTENSIONS to File Manager.
    virtual void reload_extensions(HWND file_manager) = 0;

    // The main window's place in the Z order and its normal show.
    virtual void set_topmost(bool topmost) = 0;
    virtual void show_normal() = 0;

    // The floating menu window.
    virtual bool show_floating_menu() = 0;
    virtual void free_floating_menu() = 0;
    virtual void enable_floating_menu(bool enable) = 0;
    virtual bool floating_menu_up() = 0;
    virtual bool floating_menu_enabled() = 0;
};

} // namespace velmora
