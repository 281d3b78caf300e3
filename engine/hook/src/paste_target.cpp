// The hooked program to paste into: VMEHOOKCLPBDAPP, the paste sequence and
// what happens after each part encoded into the clipboard.
#include "hook_unit.h"

#include "frame/engine.h"

#include <vmengine.h>
#include <win/profile.h>
#include <win/user.h>

#include <cstdio>

namespace vme::hook {

namespace {

constexpr const char* kHookApp = "Hook App";

// Without an ini path the fallback comes back at once, so an engine with no settings file runs on
// its defaults.
std::string setting(Engine& engine, const char* key, const char* fallback)
{
    if (engine.frame.ini_path.empty())
        return fallback;
    return engine.platform().profile_string(kHookApp, key, fallback, engine.frame.ini_path);
}

// The key is read with an empty fallback, so a missing key and an empty value both end in
// `fallback`.
int setting_number(Engine& engine, const char* key, int fallback)
{
    const std::string text = setting(engine, key, "");
    if (text.empty())
        return fallback;
    try {
        // stoi takes the leading number, so "12 rounds" gives 12; text without a number, or one
        // too large for int, throws and ends in the fallback.
        return std::stoi(text);
    } catch (...) {
        return fallback;
    }
}

std::string caption_of(HWND window)
{
    char text[256] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// A window disabled by a modal dialog still exists but must not be pasted into, so both conditions
// count.
bool target_usable(const HookUnitState& unit) { return IsWindow(unit.target) && IsWindowEnabled(unit.target); }

} // namespace

void pump_rounds(Engine& engine, int n)
{
    for (int i = 0; i < n; ++i)
        engine.platform().pump_messages();
}

// The messages are posted, not sent, so the target acts on them while messages are pumped. The
// first rounds let it bring its menus up to date, since programs often enable or grey Paste at
// that moment; the last rounds let it carry out the command before the caller goes on.
void paste_into_target(Engine& engine)
{
    auto& unit = hook_unit(engine);
    const int rounds = setting_number(engine, "ProcessWinMessage", 10);
    SetFocus(unit.target);
    const HMENU bar = GetMenu(unit.target);
    PostMessage(unit.target, WM_INITMENU, bar, 0);
    // GetMenuItemCount gives -1 for a window without a menu, so the loop then posts nothing.
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        if (const HMENU popup = GetSubMenu(bar, i))
            PostMessage(unit.target, WM_INITMENUPOPUP, popup, MAKELPARAM(static_cast<WORD>(i), 0));
    pump_rounds(engine, rounds);
    PostMessage(unit.target, WM_COMMAND, unit.paste_command, 0);
    pump_rounds(engine, rounds);
}

// False comes back when the target is gone, the script cannot be loaded or fails, or the user
// cancels. A target that is merely disabled is no failure: the paste is skipped and the result
// stays true.
bool run_auto_script_job(Engine& engine, const std::string& name, std::uint32_t part, std::uint32_t total, std::uint32_t size)
{
    auto& unit = hook_unit(engine);
    const HWND owner = engine.frame.owner;
    if (unit.target_set && !IsWindow(unit.target)) {
        PostMessage(owner, kSuiteCommand, 21, kTrustedSender);
        return false;
    }
    const bool auto_script = unit.target_set && setting_number(engine, "AutoScript", 0) != 0;
    // Loading stores the data file's path under HookScriptData, so the load happens at the first
    // part and later parts find the key filled.
    if (auto_script && setting(engine, "HookScriptData", "").empty() && !load_hook_script(engine))
        return false;

    bool result = true;
    // The progress window is taken down while the script works with the focus and put back
    // afterwards. The title, such as "data.bin 2/3", is what script command 12 types.
    const auto run_script = [&] {
        destroy_hook_window(engine);
        char title[320];
        std::snprintf(title, sizeof title, "%s %u/%u", name.c_str(), unsigned(part), unsigned(total));
        result = execute_hook_script(engine, title, part, total);
        create_hook_window(engine);
    };
    const auto ask = [&](const std::string& text) {
        result = VMETELLUSER(owner, text.c_str(), "Velmora", MB_ICONINFORMATION | MB_OKCANCEL, MB_ICONINFORMATION, 0, 0, 2) != IDCANCEL;
        // The target is checked after the box closes, because the user may have closed or blocked
        // it while the box was up.
        if (unit.target_set && result && target_usable(unit))
            paste_into_target(engine);
    };
    const std::string file_lines = std::string("\r\n\r\nFile:\t") + name;
    const std::string size_line = "\r\nSize:\t" + std::to_string(size);
    const std::string section_line = "\r\nSection:\t" + std::to_string(part) + "/" + std::to_string(total);

    // The single-file setting makes a job count as one part even when `total` is larger.
    const bool one_part = engine.settings.encode.single_file != 0 || total <= 1;
    // A plain one-part job goes ahead without asking the user anything.
    if (one_part && !engine.job.use_caller_percent) {
        if (auto_script) {
            run_script();
        } else if (unit.target_set) {
            pump_rounds(engine, setting_number(engine, "ProcessWinMessage", 10));
            if (target_usable(unit))
                paste_into_target(engine);
        }
        return result;
    }
    // One part gets this far only when the caller supplies the percentage, hence the wording about
    // multiple files.
    const char* what = one_part ? "multiple files" : "multi-part file";
    const std::string details = one_part ? file_lines + size_line : file_lines + section_line + size_line;
    if (unit.target_set) {
        destroy_hook_window(engine);
        if (auto_script)
            run_script();
        else
            ask(std::string("NOTIFICATION: Processing ") + what + ": Please switch to the hooked application \"" + caption_of(unit.target)
                + "\" and select a document insertion point before proceeding." + details);
        // run_script has already put the window back on the script path; a second create keeps the
        // existing window.
        create_hook_window(engine);
    } else {
        // With no target `ask` cannot paste, so the user has to save the clipboard by hand before
        // going on; Cancel gives false.
        ask(std::string("NOTIFICATION: Processing ") + what + ": Please COPY the current contents of the Clipboard before proceeding." + details);
    }
    return result;
}

} // namespace vme::hook

using namespace vme;
using namespace vme::hook;

// Returns the paste command when the hook is set and 0 when `target` is no live window. Passing a
// dead or null window is therefore also the way to unhook.
int16_t VMEHOOKCLPBDAPP(VME_HWND target, uint16_t pasteCommand)
{
    auto& unit = hook_unit(engine());
    if (!IsWindow(target)) {
        unit.target_set = false;
        unit.target = 0;
        unit.paste_command = 0;
        return 0;
    }
    unit.target_set = true;
    unit.target = target;
    unit.paste_command = pasteCommand;
    return static_cast<int16_t>(pasteCommand);
}
