// The hook modes: the menu hook into a program found or started, File
// Manager's extension and the floating menu; the settings suspended while
// hooked, the exclusion lists and win_list.rpt.
#include <velmora/main_core.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>
#include <win/messages.h>

#include <string>

namespace velmora {

namespace {

constexpr const char* kWinFile = "winfile.ini";
constexpr const char* kWindowList = "win_list.rpt";
constexpr const char* kActiveApplications = "Active Applications by Handle";
constexpr const char* kHookResults = "Hook Results";

// Also splits at a slash and at a drive colon, so "C:edit.exe" gives "edit.exe". A path that ends
// in a separator gives an empty string.
std::string file_name_of(const std::string& path)
{
    const auto cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

// Windows with a parent or without a menu are rejected before the title is considered. Unless an
// exact match is asked for, the title need only begin with the name, so "Editor" also finds
// "Editor - notes.txt".
bool HookMatch::matches(const TopLevelWindow& window) const
{
    if (window.has_parent || !window.has_menu)
        return false;
    if (exact)
        return window.title == name;
    return text::starts_with_text(window.title, name);
}

SettingsFile MainCore::window_list() const
{
    return SettingsFile(m_settings.read_dir("Velmora", "Directory") + kWindowList, m_settings.home_directory());
}

// Turns 1 into 2 in the settings file, which lets resume_settings() tell a suspended setting from
// one that was off. A 0 stays 0, and a second call finds no 1 left to change.
void MainCore::suspend_settings()
{
    for (const char* key : { "AlwaysOnTop", "CloseWhenDone" })
        if (m_settings.read_int("Velmora", key) == 1)
            m_settings.write_int("Velmora", key, 2);
    m_mirrors.close_when_done = false;
}

void MainCore::resume_settings()
{
    // Read before it is restored, because it also decides the topmost state below: hooking made
    // the window topmost, and that has to end when the user's own setting was not on.
    const bool on_top = m_settings.read_int("Velmora", "AlwaysOnTop") == 2;
    if (on_top)
        m_settings.write_int("Velmora", "AlwaysOnTop", 1);
    m_hook->set_topmost(on_top);
    if (m_settings.read_int("Velmora", "CloseWhenDone") == 2) {
        m_settings.write_int("Velmora", "CloseWhenDone", 1);
        m_mirrors.close_when_done = true;
    }
}

// Prefers a matching window that is already open and otherwise starts the program and searches
// again. File Manager is started in either case. A result of 0 means that no window was found or
// the start failed.
HWND MainCore::find_target()
{
    const bool file_manager = m_settings.read_flag("Hook App", "FMExtension");
    const bool list = m_settings.read_flag("Hook App", "CreateWindowList");
    const HookMatch match { m_settings.read_text("Hook App", "AppName", "!!!"), m_settings.read_flag("Hook App", "ExactMatch") };
    const SettingsFile window_list_file = window_list();
    if (list) {
        window_list_file.erase_section(kActiveApplications);
        window_list_file.erase_section(kHookResults);
    }
    HWND target = 0;
    // There is no early exit after a match, because the window list needs the remaining titles
    // too; the first match is kept.
    for (const auto& window : m_hook->top_level_windows()) {
        if (list && !window.title.empty())
            window_list_file.write(kActiveApplications, std::to_string(window.window).c_str(), window.title);
        if (!target && match.matches(window))
            target = window.window;
    }
    if (target && !file_manager)
        return target;

    // Not running (or File Manager, which loads the extension when it starts): start it.
    std::uint32_t delay_ms = 0;
    if (file_manager) {
        // File Manager must not start with old entries in place. hook() writes them again once it
        // has a window.
        const SettingsFile winfile(kWinFile, m_settings.home_directory());
        winfile.erase_key("Settings", "velmora.exe");
        winfile.erase_key("AddOns", "Velmora_Engine_Extension");
    } else {
        // The setting is in seconds. A negative value is raised to 0 first, since the unsigned
        // conversion would turn it into a huge wait.
        delay_ms = static_cast<std::uint32_t>(std::max(m_settings.read_int("Hook App", "Delay", 1), 0)) * 1000;
    }
    const UINT started = m_hook->start_program(m_settings.read_text("Hook App", "AppPath", "!!!"));
    // The window active right after the start serves as a hint. It is set to 0, meaning no hint,
    // if it is this program's own window or if the first window is to be skipped.
    HWND guess = m_hook->active_window();
    if (guess == m_port.window() || m_settings.read_flag("Hook App", "SkipFirstWindow"))
        guess = 0;
    show_hooked_ui();
    m_hook->pump_for(delay_ms);
    idle_ui();
    // A start result below 32 means failure. It is tested after idle_ui() so that the hooked
    // display shown for the wait is undone on this path too.
    if (started < 32)
        return 0;
    // The first pass wants the instance just started and, if there is a hint, exactly that window.
    // The second accepts a matching title alone, so the new program is preferred to another copy
    // already open.
    target = 0;
    for (const auto& window : m_hook->top_level_windows())
        if (window.instance == started && (guess == 0 || window.window == guess) && match.matches(window)) {
            target = window.window;
            break;
        }
    if (!target)
        for (const auto& window : m_hook->top_level_windows())
            if (match.matches(window)) {
                target = window.window;
                break;
            }
    return target;
}

// Moves the current target into the exclusion lists. With ExcludeNameNum at 2, the name becomes
// ExcludeName3 and the count 3. Of the path just the file name is stored. Since AppName and
// AppPath are erased, the next attempt at a menu hook ends at the checks for empty values.
void MainCore::add_to_exclusion_lists()
{
    const std::string name = m_settings.read_text("Hook App", "AppName");
    if (!name.empty()) {
        const int n = m_settings.read_int("Hook App", "ExcludeNameNum") + 1;
        m_settings.write_int("Hook App", "ExcludeNameNum", n);
        m_settings.write("Hook App", ("ExcludeName" + std::to_string(n)).c_str(), name);
        m_settings.erase_key("Hook App", "AppName");
    }
    const std::string path = m_settings.read_text("Hook App", "AppPath");
    if (!path.empty()) {
        const int n = m_settings.read_int("Hook App", "ExcludePathNum") + 1;
        m_settings.write_int("Hook App", "ExcludePathNum", n);
        m_settings.write("Hook App", ("ExcludePath" + std::to_string(n)).c_str(), file_name_of(path));
        m_settings.erase_key("Hook App", "AppPath");
    }
}

// Tries the floating menu first, then File Manager's extension, then the menu hook, as the
// settings ask. The result tells whether a hook is in force on return; an existing hook or an
// active hook command leaves everything as it is.
bool MainCore::hook()
{
    if (!m_hook || m_state.hooked || m_state.hook_command_active)
        return m_state.hooked;
    if (m_settings.read_flag("Hook App", "FloatingMenu")) {
        if (!m_hook->install_floating_menu())
            return false;
        m_port.hide();
        suspend_settings();
        m_hook->set_topmost(true);
        // These flags are set before the menu is shown because a failure goes through unhook(),
        // which takes things down just when hooked is true and chooses the removal call by
        // floating_menu_mode.
        m_state.hooked = true;
        m_port.accept_drops(false);
        m_state.floating_menu_mode = true;
        if (m_hook->show_floating_menu())
            update_toggle_marks();
        else
            unhook();
        return m_state.hooked;
    }
    if (m_settings.read_flag("Hook App", "FMExtension")) {
        m_state.hooked_window = find_target();
        if (m_state.hooked_window) {
            const SettingsFile winfile(kWinFile, m_settings.home_directory());
            winfile.write("Settings", "velmora.exe", m_settings.read_text("Hook App", "velmora.exe"));
            winfile.write("AddOns", "Velmora_Engine_Extension", m_settings.read_text("Hook App", "Velmora_Engine_Extension"));
            // File Manager loads the extension, which answers with code 40.
            m_hook->reload_extensions(m_state.hooked_window);
        } else {
            tell(texts::error_1628_cannot_execute_file_manager_to_install, MB_YESNO | MB_ICONEXCLAMATION, 7, IDNO, 2);
        }
        // False even when the reload was requested: hooked becomes true later, in
        // start_file_manager_mode().
        return false;
    }
    m_state.hooked = false;
    m_state.hook_command_active = false;
    if (m_settings.read_text("Hook App", "AppName").empty()) {
        tell(texts::error_1629_cannot_establish_menu_hook_no_application, MB_ICONEXCLAMATION, 7, 0, 2);
        return false;
    }
    if (m_settings.read_text("Hook App", "AppPath").empty()) {
        tell(texts::error_1630_cannot_establish_menu_hook_application_path, MB_ICONEXCLAMATION, 7, 0, 2);
        return false;
    }
    const HWND target = find_target();
    m_state.hooked_window = target;
    // The title search can also find this program's own window, so the handle is compared before a
    // hook is installed.
    if (target && target == m_port.window()) {
        tell(texts::error_1631_velmora_cannot_hook_itself, MB_ICONEXCLAMATION, 7, 0, 2);
        return false;
    }
    const bool list = m_settings.read_flag("Hook App", "CreateWindowList");
    int answer = IDNO;
    if (target) {
        if (m_hook->install_hook(target, static_cast<std::uint16_t>(m_settings.read_int("Hook App", "HookRange", 0)))) {
            // Settings are suspended after the hook is in place, so a failed installation leaves
            // them as they were.
            suspend_settings();
            m_hook->set_topmost(true);
            m_port.minimize();
            if (m_settings.read_flag("Hook App", "HideHook"))
                m_port.hide();
            m_state.hooked = true;
            m_port.accept_drops(false);
            show_hooked_ui();
            m_port.bring_to_top(target);
            if (list)
                window_list().write(kHookResults, "ApplicationHandle", std::to_string(target));
            return true;
        }
        answer = tell(texts::error_1632_cannot_establish_menu_hook_add_this, MB_YESNO | MB_ICONQUESTION, 9, IDYES, 2);
    } else {
        answer = tell(texts::error_1633_cannot_establish_menu_hook_add_this, MB_YESNO | MB_ICONEXCLAMATION, 7, IDYES, 2);
    }
    if (answer == IDYES)
        add_to_exclusion_lists();
    if (list)
        window_list().write(kHookResults, "ApplicationHandle", "Hook Failed!");
    return false;
}

// After a successful hook, messages are handled for the delay and the window is then hidden or
// minimized again, so it ends up out of the way even if one of them showed it.
void MainCore::auto_hook()
{
    if (!hook())
        return;
    m_hook->pump_for(static_cast<std::uint32_t>(std::max(m_settings.read_int("Hook App", "Delay", 1), 0)) * 1000);
    if (m_settings.read_flag("Hook App", "HideHook"))
        m_port.hide();
    else
        m_port.minimize();
}

void MainCore::unhook()
{
    if (!m_hook)
        return;
    if (m_state.hooked) {
        if (m_hook->floating_menu_up())
            m_hook->free_floating_menu();
        // The floating menu is removed by the same call as the File Manager extension. The mode
        // flags must therefore be read here, before they are cleared.
        if (m_state.file_manager_mode || m_state.floating_menu_mode)
            m_hook->remove_extension();
        else
            m_hook->remove_hook();
        m_state.file_manager_mode = false;
        m_state.floating_menu_mode = false;
        m_state.hooked = false;
        // Tested before the flag is cleared below, so that an active hook command gets the job
        // display instead of the idle one.
        if (m_state.hook_command_active)
            show_job_ui();
        else
            idle_ui();
        m_state.hook_command_active = false;
        resume_settings();
    }
    m_hook->show_normal();
}

void MainCore::start_file_manager_mode(HWND file_manager)
{
    if (!m_hook)
        return;
    m_state.hooked = false;
    m_state.file_manager_mode = false;
    m_state.hook_command_active = false;
    m_state.hooked_window = file_manager;
    // If the installation fails, the entries are taken out of winfile.ini and File Manager is told
    // to reload. Nothing has been suspended or hidden at that point, so there is no more to undo.
    if (!m_hook->install_extension(file_manager)) {
        const SettingsFile winfile(kWinFile, m_settings.home_directory());
        winfile.erase_key("Settings", "velmora.exe");
        winfile.erase_key("AddOns", "Velmora_Engine_Extension");
        m_hook->reload_extensions(file_manager);
        return;
    }
    suspend_settings();
    m_hook->set_topmost(true);
    m_port.minimize();
    m_port.hide();
    m_state.hooked = true;
    m_state.file_manager_mode = true;
    m_port.accept_drops(false);
    m_port.bring_to_top(file_manager);
}

} // namespace velmora
