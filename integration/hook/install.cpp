// INSTALLHOOK, REMOVEHOOK and HOOKEDINTOWND: the menu hook of mode 0.
#include "hook_state.h"
#include "menu_graft.h"

#include <vmehook.h>
#include <vmengine.h>

#include <desktop/desktop.h>
#include <win/module.h>
#include <win/user.h>

namespace vmehook {

namespace {

// The engine's exports of the hook progress window, when the engine has them.
template <class Proc>
Proc engine_export(const char* name)
{
    // GetModuleHandle finds only a module that is already loaded and does not load it. The lookup
    // is made at each use, so an engine loaded later is still found; until then the result is
    // null, which both callers below test.
    const HMODULE engine = GetModuleHandle("VMENGINE.DLL");
    return engine ? reinterpret_cast<Proc>(GetProcAddress(engine, name)) : nullptr;
}

HookWindowPort engine_hook_window()
{
    HookWindowPort port;
    port.create = [] {
        // An engine without this export counts as a failed create, so hook_window_up stays false.
        auto create = engine_export<int16_t (*)()>("VMECREATEHOOKWND");
        return create && create() != 0;
    };
    port.destroy = [] {
        if (auto destroy = engine_export<void (*)()>("VMEDESTROYHOOKWND"))
            destroy();
    };
    return port;
}

} // namespace

HookState& hook_state()
{
    auto& state = desktop::Desktop::current()->service<HookState>();
    // An empty create marks a port nobody has filled yet. A port put in by a test has one and is
    // left alone.
    if (!state.hook_window.create)
        state.hook_window = engine_hook_window();
    return state;
}

void post_suite_command(const HookState& state, WPARAM code, LPARAM lParam) { PostMessage(state.main_window, kSuiteCommand, code, lParam); }

void open_hook_window(HookState& state)
{
    // The flag takes the result of create: a second open makes no second window, and a failed one
    // is tried again at the next call.
    if (!state.hook_window_up)
        state.hook_window_up = state.hook_window.create && state.hook_window.create();
}

void close_hook_window(HookState& state)
{
    if (state.hook_window_up && state.hook_window.destroy)
        state.hook_window.destroy();
    state.hook_window_up = false;
}

namespace {

void remove_menu_hook(HookState& s)
{
    // The entry can only be taken out while the window exists; the hooks below are removed either
    // way.
    if (IsWindow(s.target_window))
        VMMENUPOS(1);
    if (s.get_message_hook)
        UnhookWindowsHookEx(s.get_message_hook);
    if (s.call_wnd_proc_hook)
        UnhookWindowsHookEx(s.call_wnd_proc_hook);
    s.get_message_hook = 0;
    s.call_wnd_proc_hook = 0;
    s.hooked = false;
    // VMMENUPOS(1) closes the progress window only when it finds the entry. This call covers the
    // other cases and does nothing when the window is already down.
    close_hook_window(s);
}

} // namespace

} // namespace vmehook

using namespace vmehook;

extern "C" int16_t INSTALLHOOK(uint16_t mainWindow, uint16_t targetWindow, uint16_t range)
{
    auto& s = hook_state();
    if (s.mode != HookMode::MenuHook)
        return 0;
    // A hook already in place goes first: one hook pair and one grafted menu at a time.
    if (s.hooked || s.get_message_hook || s.call_wnd_proc_hook)
        remove_menu_hook(s);
    s.hooked = false;
    s.command_posted = false;
    s.host_gone_posted = false;
    s.paste_known = s.copy_known = s.select_all_known = false;
    s.target_paste_id = s.target_copy_id = s.target_select_all_id = 0;
    // Set only after the removal above, which still needs the old target window to take its menu
    // entry out.
    s.main_window = mainWindow;
    s.target_window = targetWindow;
    // Needs target_window set and the known flags cleared: it reads that window's menu bar and
    // sets flags but leaves old ones standing.
    CHOOSEMENURANGE(range);
    // A window without a menu bar gives a count of -1. A bar with no entries gives 0 and passes.
    if (GetMenuItemCount(GetMenu(targetWindow)) == -1) {
        VMETELLUSER(mainWindow, "ERROR VHK0002: The program to be hooked does not seem to have a menu!", "Velmora", 16, 16, 7, 0, 2);
        return 0;
    }
    const HINSTANCE library = library_instance();
    s.get_message_hook = SetWindowsHookEx(WH_GETMESSAGE, &MHOOKPROC1, library, 0);
    if (!s.get_message_hook)
        return 0;
    if (s.double_hooks) {
        s.call_wnd_proc_hook = SetWindowsHookEx(WH_CALLWNDPROC, &MHOOKPROC2, library, 0);
        if (!s.call_wnd_proc_hook) {
            // Both hooks or none: without the second, the first goes too, and hooked stays false.
            UnhookWindowsHookEx(s.get_message_hook);
            s.get_message_hook = 0;
            return 0;
        }
    }
    s.hooked = true;
    VMMENUPOS(0);
    post_suite_command(s, kRefreshMarks, kTrustedSender);
    return 1;
}

extern "C" void REMOVEHOOK(void)
{
    auto& s = hook_state();
    if (s.mode != HookMode::MenuHook)
        return;
    remove_menu_hook(s);
}

extern "C" int16_t HOOKEDINTOWND(uint16_t* window)
{
    const auto& s = hook_state();
    // target_window keeps its last value after a removal, so hooked decides whether it is
    // reported.
    if (window)
        *window = s.hooked ? s.target_window : 0;
    return s.hooked ? 1 : 0;
}
