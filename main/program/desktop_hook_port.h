// The hook modes on the desktop: its windows, VMEHOOK, VMEFMEXT, File
// Manager and the floating menu window.
#pragma once

#include "floating_menu.h"

#include <velmora/hook_port.h>

#include <memory>

namespace velmora {

class DesktopHookPort final : public HookPort {
public:
    // `main` is the main window; the floating menu's items act through `actions`.
    DesktopHookPort(HWND main, bool newer_shell, FloatingMenu::Actions actions);

    std::vector<TopLevelWindow> top_level_windows() override;
    HWND active_window() override;
    UINT start_program(const std::string& path) override;
    void pump_for(std::uint32_t milliseconds) override;
    bool install_hook(HWND target, std::uint16_t range) override;
    void remove_hook() override;
    bool install_extension(HWND file_manager) override;
    void remove_extension() override;
    bool install_floating_menu() override;
    void work_hook_menu(std::uint16_t state) override;
    void update_hook_marks(bool auto_email, bool tandrel_first) override;
    void unload_file_manager_extension() override;
    void reload_extensions(HWND file_manager) override;
    void set_topmost(bool topmost) override;
    void show_normal() override;
    bool show_floating_menu() override;
    void free_floating_menu() override;
    void enable_floating_menu(bool enable) override;
    bool floating_menu_up() override;
    bool floating_menu_enabled() override;

    FloatingMenu* floating_menu() { return m_floating.get(); }

private:
    HWND m_main;
    bool m_newer_shell;
    FloatingMenu::Actions m_actions;
    std::unique_ptr<FloatingMenu> m_floating;
};

} // namespace velmora
