// LoadHookScript and ExecuteHookScript: a hook script's resources into the
// job's data file, and its commands carried out on the hooked program.
#include "hook_unit.h"

#include <hook/hook_script.h>

#include "frame/engine.h"

#include <common/window_placement.h>
#include <file_port/whole_file.h>
#include <text/ascii.h>

#include <vcl/forms.h>
#include <vcl/stdctrls.h>
#include <vmengine.h>
#include <win/dos.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <cstdlib>

namespace vme::hook {

namespace {

// A script's offsets have 24 bits: no longer file is one.
constexpr std::size_t kLongestScript = (1u << 24) + 0x10000;

// The job's data file of the script ([Hook App] HookScriptData).
class DataFile {
public:
    explicit DataFile(std::string path)
        : m_path(std::move(path))
    {
    }
    // Values are cut to the 255 characters that fit beside the terminator; a missing key gives
    // `fallback`.
    std::string get(const char* section, const std::string& key, const char* fallback = "") const
    {
        char value[256] = {};
        GetPrivateProfileString(section, key.c_str(), fallback, value, sizeof value, m_path.c_str());
        return value;
    }
    void put(const char* section, const std::string& key, const std::string& value) const
    {
        WritePrivateProfileString(section, key.c_str(), value.c_str(), m_path.c_str());
    }
    // A null key makes WritePrivateProfileString remove the whole section with all its keys.
    void erase_section(const char* section) const { WritePrivateProfileString(section, nullptr, nullptr, m_path.c_str()); }

private:
    std::string m_path;
};

std::string data_file_path(Engine& engine)
{
    if (engine.frame.ini_path.empty())
        return {};
    return engine.platform().profile_string("Hook App", "HookScriptData", "", engine.frame.ini_path);
}

// The target's program without directory and extension ("notepad").
std::string module_of(HWND window)
{
    char path[MAX_DOS_PATH + 1] = {};
    // GetModuleFileName takes an instance handle as well as a module handle, so the window's own
    // instance leads to its program file.
    const auto instance = static_cast<HINSTANCE>(GetWindowWord(window, GWW_HINSTANCE));
    if (GetModuleFileName(instance, path, sizeof path) <= 0)
        return {};
    std::string name = path;
    // "C:\WINDOWS\NOTEPAD.EXE" first becomes "NOTEPAD.EXE" and then "NOTEPAD". The colon in the
    // set covers a path like "C:NOTEPAD.EXE"; the cut is at the first dot, so "A.B.EXE" gives "A".
    if (const auto slash = name.find_last_of("\\:/"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

void warn(Engine& engine, const std::string& text)
{
    VMETELLUSER(engine.frame.owner, text.c_str(), "Velmora", MB_ICONEXCLAMATION, MB_ICONEXCLAMATION, 6, 0, 2);
}

std::string class_of(HWND window)
{
    char name[64] = {};
    GetClassName(window, name, sizeof name);
    return name;
}

std::string caption_of(HWND window)
{
    char text[256] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// What one run of a script works on.
class ScriptRun {
public:
    // The target is copied here, so one run keeps to the same window to its end. `data` is held by
    // reference and must outlive the run.
    ScriptRun(Engine& engine, const DataFile& data, const std::string& title, std::uint32_t part, std::uint32_t total)
        : m_engine(engine)
        , m_data(data)
        , m_title(title)
        , m_part(part)
        , m_total(total)
        , m_target(hook_unit(engine).target)
    {
    }

    // False for a command the script may not give.
    bool carry_out(const ScriptCommand& c)
    {
        // Commands 3 to 5 share this layout: p1 message, p2 wParam, p3 lParam. Messages and
        // wParams are 16 bits wide, so a parameter of -1 arrives as 0xFFFF.
        const auto message = static_cast<UINT>(c.p1 & 0xFFFF);
        const auto wparam = static_cast<WPARAM>(c.p2 & 0xFFFF);
        switch (c.command) {
        case 1:
            // SetFocus returns the previous focus window, which may be 0, so the comma drops that
            // result and the command counts as done.
            return confirmed(m_target) && (SetFocus(m_target), true);
        case 2:
            // A count of 0 or less pumps nothing and still succeeds.
            pump_rounds(m_engine, c.p1);
            return true;
        case 3:
            return post(m_target, message, wparam, c.p3);
        case 4:
            // With no focus window this is 0, which `confirmed` refuses, so the command fails
            // instead of posting to nobody.
            return post(GetParent(GetFocus()), message, wparam, c.p3);
        case 5:
            return post(GetFocus(), message, wparam, c.p3);
        case 6:
            // The tab count takes p1, so message, wParam and lParam each move up by one parameter.
            return post(tab_from_focus(c.p1), static_cast<UINT>(c.p2 & 0xFFFF), static_cast<WPARAM>(c.p3 & 0xFFFF), c.p4);
        case 7: {
            const HWND reached = tab_from_focus(c.p1);
            return confirmed(reached) && (SetFocus(reached), true);
        }
        case 8:
            return open_menus();
        case 9:
            return menu_command(c);
        case 10:
            return send_to(c);
        case 11:
            // The address is the one command 10 stored; if it is empty, `type` fails and the
            // script ends.
            return type(m_data.get("Data", "SendTo"));
        case 12:
            return type(m_title);
        case 13:
            show("An Auto-Script PAUSE has been detected. This pause allows you to confirm application settings which can not be automated...");
            return true;
        case 14:
            // p2 picks the part at which the text appears: 0 the first, 1 every part, 2 the last.
            // In a job of three parts, p2 = 2 shows it at part 3. Other values show nothing, and
            // the command succeeds either way.
            if ((c.p2 == 0 && m_part == 1) || c.p2 == 1 || (c.p2 == 2 && m_part == m_total))
                show(m_data.get("Data", resource_key(c.p1), "oops?"));
            return true;
        case 15:
            return confirm_with(c);
        default:
            return false;
        }
    }

private:
    // load_hook_script writes the same "Resource" plus number keys, so both places must change
    // together.
    static std::string resource_key(std::int32_t number) { return "Resource" + std::to_string(number); }

    // ConfirmTargetWindow: whether the script may act on `w`.
    bool confirmed(HWND w) const
    {
        // Once the hooked window is gone, no other window is accepted either, even one that still
        // has the focus.
        if (!IsWindow(m_target))
            return false;
        // The target itself needs only to be enabled; the conditions set by command 15 are not
        // applied to it.
        if (w == m_target)
            return IsWindowEnabled(m_target) != 0;
        if (!IsWindow(w) || !IsWindowEnabled(w))
            return false;
        const HWND parent = GetParent(w);
        if (parent && !IsWindowEnabled(parent))
            return false;
        // Set by command 15. An empty ClassName or Title means that condition was not asked for.
        if (m_data.get("Confirm", "Confirm") == "1") {
            const std::string cls = m_data.get("Confirm", "ClassName");
            if (!cls.empty() && !text::same_text(cls, class_of(w)))
                return false;
            const std::string title = m_data.get("Confirm", "Title");
            // The title is compared with the caption of the parent, so for a control in a dialog
            // it is the dialog's title that counts.
            if (!title.empty() && !text::same_text(title, caption_of(parent)))
                return false;
        }
        return true;
    }

    // Commands 3 to 6 all post through here. The window is checked first, then may_post judges
    // whether the lParam may travel with this message; a refusal or a failed PostMessage gives
    // false, which ends the script.
    bool post(HWND w, UINT message, WPARAM wparam, LPARAM lparam) const
    {
        return confirmed(w) && may_post(message, lparam) && PostMessage(w, message, wparam, lparam);
    }

    // Finds the control without moving the focus. A count of 2 goes two tab stops forward, -2 two
    // back, and 0 stays at the focus window, as does a window without a parent.
    HWND tab_from_focus(std::int32_t steps) const
    {
        HWND w = GetFocus();
        const HWND parent = GetParent(w);
        for (std::int32_t i = 0; parent && i < std::abs(steps); ++i)
            w = GetNextDlgTabItem(parent, w, steps < 0 ? TRUE_ : FALSE_);
        return w;
    }

    // The messages are only posted, so a script has to pump with command 2 before it can rely on
    // the menus being up to date.
    bool open_menus() const
    {
        if (!confirmed(m_target))
            return false;
        const HMENU bar = GetMenu(m_target);
        PostMessage(m_target, WM_INITMENU, bar, 0);
        for (int i = 0; i < GetMenuItemCount(bar); ++i)
            if (const HMENU popup = GetSubMenu(bar, i))
                PostMessage(m_target, WM_INITMENUPOPUP, popup, MAKELPARAM(static_cast<WORD>(i), 0));
        return true;
    }

    // The parameters are a path of positions counted from 0 and closed by -1. With 1, 4, -1 the
    // first round steps into the submenu at position 1; the second sees -1 next, takes the item at
    // position 4 there and posts its id as WM_COMMAND.
    bool menu_command(const ScriptCommand& c) const
    {
        if (!confirmed(m_target))
            return false;
        HMENU menu = GetMenu(m_target);
        const std::int32_t path[] = { c.p1, c.p2, c.p3, c.p4 };
        for (std::size_t level = 0; level < 3; ++level) {
            const int position = static_cast<INT16>(path[level] & 0xFFFF);
            const bool last = static_cast<INT16>(path[level + 1] & 0xFFFF) == -1;
            // A window without a menu has a count of -1, so this check refuses a null menu as
            // well.
            if (position < 0 || position >= GetMenuItemCount(menu))
                return false;
            if (last) {
                const UINT id = GetMenuItemID(menu, position);
                // A popup has no id of its own and reports 0xFFFF, and a separator is nothing to
                // choose; neither may be the end of a path.
                if (id == 0xFFFF || (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR))
                    return false;
                return PostMessage(m_target, WM_COMMAND, static_cast<WPARAM>(id), 0) != 0;
            }
            menu = GetSubMenu(menu, position);
            if (!menu)
                return false;
        }
        return false; // a path of four positions needs p4 = -1 after the third
    }

    bool send_to(const ScriptCommand&) const
    {
        // The question comes at part 1 and only while no address is stored; later parts read the
        // stored one. A cancelled dialog stores an empty text, so the command fails and ends the
        // script.
        if (m_data.get("Data", "SendTo").empty() && m_part == 1)
            m_data.put("Data", "SendTo", ask_send_to_address(m_engine));
        return !m_data.get("Data", "SendTo").empty();
    }

    bool type(const std::string& text) const
    {
        // The focus window is taken once, so the whole text goes to the window that was checked
        // even if the focus moves during the pumping.
        const HWND focus = GetFocus();
        if (text.empty() || !confirmed(focus))
            return false;
        for (char ch : text) {
            // Going through unsigned char keeps a byte such as 0xE4 at 228; a signed char would
            // extend it to a negative value.
            PostMessage(focus, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 0);
            // Pumping after each character lets the program take it before the next is posted, so
            // a long text does not pile up in the queue.
            m_engine.platform().pump_messages();
        }
        return true;
    }

    void show(const std::string& text) const
    {
        VMETELLUSER(m_engine.frame.owner, text.c_str(), "Velmora", MB_ICONINFORMATION, MB_ICONINFORMATION, 0, 0, 2);
    }

    // p2 = 0 makes the text a class name to match and 1 a parent title. Two such commands in a row
    // with keep 0 add up, because the section survives the second one too.
    bool confirm_with(const ScriptCommand& c) const
    {
        const std::string text = m_data.get("Data", resource_key(c.p1));
        // An empty text would switch the check on with nothing to compare, so it is refused.
        if (text.empty() || (c.p2 != 0 && c.p2 != 1))
            return false;
        m_data.put("Confirm", c.p2 == 0 ? "ClassName" : "Title", text);
        m_data.put("Confirm", "Confirm", "1");
        return true;
    }

    Engine& m_engine;
    const DataFile& m_data;
    std::string m_title;
    std::uint32_t m_part;
    std::uint32_t m_total;
    HWND m_target;
};

} // namespace

bool load_hook_script(Engine& engine)
{
    const auto fail = [&] {
        warn(engine, "WARNING VME2300: Unable to create temporary script resources.");
        return false;
    };
    char temp[MAX_DOS_PATH + 1] = {};
    // A unique number of 0 lets GetTempFileName pick a free name and create the file. The "hks"
    // prefix belongs to the name pattern that is_script_data_file accepts, so changing it would
    // stop the file from being recognised as the engine's own.
    if (engine.frame.ini_path.empty() || !GetTempFileName(0, "hks", 0, temp))
        return fail();
    const std::string data_path = text::to_lower(temp);
    // The path is recorded before the script is read, so the file can still be found through the
    // ini when a later step fails.
    WritePrivateProfileString("Hook App", "HookScriptData", data_path.c_str(), engine.frame.ini_path.c_str());
    const DataFile data(data_path);
    const std::string module = module_of(hook_unit(engine).target);
    if (module.empty())
        return fail();
    // Notepad as the target gives "notepad.hks". No separator is added, so the library directory
    // has to end in one.
    const std::string script = text::to_lower(engine.library_directory() + module + ".hks");
    data.put("Data", "Script", script);
    const auto bytes = read_whole_file(engine.platform().file_port(), script, kLongestScript);
    if (!bytes)
        return fail();
    const auto resources = read_resources(*bytes);
    // Only the resources are read here. A file with sound resources but bad commands passes and
    // fails later in execute_hook_script, with the other warning.
    if (!resources)
        return fail();
    // If a number occurs twice, the later text replaces the earlier one.
    for (const auto& r : *resources)
        data.put("Data", "Resource" + std::to_string(r.number), r.text);
    return true;
}

// Commands run in order until the end command or the first failure. What earlier commands posted
// is not taken back, so a failed script may have done part of its work.
bool execute_hook_script(Engine& engine, const std::string& title, std::uint32_t part, std::uint32_t total)
{
    // Declared before `run`, which keeps a reference to it.
    const DataFile data(data_file_path(engine));
    const std::string script = data.get("Data", "Script");
    const auto fail = [&] {
        warn(engine, "WARNING VME2301: Bad script command in \"" + script + "\"...");
        return false;
    };
    // The file is read again at each part from the path stored by load_hook_script. A missing
    // path, an unreadable file and a bad command list all end in the same warning.
    const auto bytes = script.empty() ? std::nullopt : read_whole_file(engine.platform().file_port(), script, kLongestScript);
    const auto commands = bytes ? read_commands(*bytes) : std::nullopt;
    if (!commands)
        return fail();
    ScriptRun run(engine, data, title, part, total);
    for (const auto& c : *commands) {
        if (c.command == kEndCommand)
            return true;
        // The outcome is kept while the confirmation is erased, so a failing command does not
        // leave its condition behind for the next part.
        const bool done = run.carry_out(c);
        // A confirmation set by command 15 (keep 0) holds for the next other command only.
        if (!(c.command == 15 && c.keep_confirm == 0))
            data.erase_section("Confirm");
        if (!done)
            return fail();
    }
    return true;
}

} // namespace vme::hook
