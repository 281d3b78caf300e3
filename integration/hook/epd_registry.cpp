// The daemon registry's exports and the start of the daemon.
#include "epd_registry.h"

#include <vmehook.h>

#include <desktop/desktop.h>
#include <win/messages.h>
#include <win/module.h>
#include <win/user.h>

#include <algorithm>

namespace vmehook {

namespace {

constexpr const char* kDaemonModule = "VMESOCK";
constexpr const char* kDaemonFile = "vmesock.exe";
constexpr std::size_t kCommandLineMax = 255;

bool valid(std::uint8_t slot) { return slot < kEpdSlots; }

// The window that a modal dialog of the candidate's instance has disabled
// it for: the top-level window whose owner belongs to the candidate's
// instance, followed while the candidate found is disabled.
BOOL move_to_open_dialog(HWND window, LPARAM candidate_token)
{
    HWND* found = win::pointer_from<HWND>(candidate_token);
    if (!found)
        return 0;
    HWND& current = *found;
    const HWND owner = GetParent(window);
    if (owner != 0 && GetWindowWord(current, GWW_HINSTANCE) == GetWindowWord(owner, GWW_HINSTANCE))
        current = window;
    return !IsWindowEnabled(current);
}

} // namespace

EpdRegistry& epd_registry()
{
    if (auto* desk = desktop::Desktop::current())
        return desk->service<EpdRegistry>();
    static EpdRegistry standalone;
    return standalone;
}

std::optional<std::string> daemon_command_tail(int slot, std::string_view args)
{
    std::string tail = std::to_string(slot) + " " + std::string(args);
    // The line the daemon would have had: its path, a blank and the tail.
    char library[256] = {};
    GetModuleFileName(GetModuleHandle("VMEHOOK.DLL"), library, sizeof library);
    std::string line(library);
    const auto slash = line.rfind('\\');
    line = (slash == std::string::npos ? std::string() : line.substr(0, slash + 1)) + kDaemonFile + " " + tail;
    if (line.size() > kCommandLineMax)
        return std::nullopt;
    return tail;
}

} // namespace vmehook

using vmehook::epd_registry;

extern "C" void REGISTEREPDHANDLE(uint8_t slot, uint16_t window)
{
    if (vmehook::valid(slot))
        epd_registry().daemon_window[slot] = window;
}

extern "C" void UNREGISTEREPDHANDLE(uint8_t slot)
{
    if (!vmehook::valid(slot))
        return;
    auto& r = epd_registry();
    r.daemon_window[slot] = 0;
    // The callback is consumed by its notice, so a second unregister posts none.
    const HWND callback = r.callback_window[slot];
    r.callback_window[slot] = 0;
    if (callback != 0 && IsWindow(callback))
        PostMessage(callback, vmehook::kEpdNotifyMessage, slot, 0);
}

extern "C" uint16_t GETEPDHANDLE(uint8_t slot) { return vmehook::valid(slot) ? epd_registry().daemon_window[slot] : 0; }

extern "C" void SETEPDCBHANDLE(uint8_t slot, uint16_t window)
{
    if (vmehook::valid(slot))
        epd_registry().callback_window[slot] = window;
}

extern "C" uint16_t GETEPDCBHANDLE(uint8_t slot) { return vmehook::valid(slot) ? epd_registry().callback_window[slot] : 0; }

extern "C" int16_t VMESOCKEXISTS(void) { return win::is_registered_module(vmehook::kDaemonModule) ? 1 : 0; }

extern "C" int16_t EXECUTEVMESOCK(uint8_t slot, const char* args)
{
    if (!vmehook::valid(slot))
        return 0;
    auto& r = epd_registry();
    const HWND running = r.daemon_window[slot];
    if (running != 0 && IsWindow(running)) {
        if (slot == 0)
            return PostMessage(running, vmehook::kEpdNotifyMessage, 0, 0) ? 1 : 0;
        HWND candidate = running;
        if (!IsWindowEnabled(candidate))
            EnumWindows(vmehook::move_to_open_dialog, win::lparam_from(&candidate));
        BringWindowToTop(candidate);
        return 1;
    }
    // The daemon is a module of the desktop, started by name with its
    // arguments as they are; nothing reaches a shell.
    if (!win::is_registered_module(vmehook::kDaemonModule))
        return 0;
    const auto tail = vmehook::daemon_command_tail(slot, args ? args : "");
    if (!tail)
        return 0;
    return win::start_module(vmehook::kDaemonModule, *tail, SW_SHOWNORMAL, win::current_context()) >= HINSTANCE_ERROR ? 1 : 0;
}

extern "C" uint16_t CLOSEEPDWINDOWS(void)
{
    auto& r = epd_registry();
    const HWND queue = r.daemon_window[0];
    for (int slot : { 1, 2 }) {
        if (r.daemon_window[slot] != 0 && IsWindow(r.daemon_window[slot]))
            PostMessage(r.daemon_window[slot], WM_CLOSE, 0, 0);
        r.callback_window[slot] = 0;
    }
    return queue;
}

extern "C" int16_t EPDINSTANCE(int16_t delta)
{
    auto& r = epd_registry();
    const int count = std::clamp(static_cast<int>(r.instance_count) + delta, 0, 32767);
    r.instance_count = static_cast<int16_t>(count);
    return r.instance_count;
}

extern "C" void HANDLEPASSTHRUDATA(int16_t store, char* text)
{
    auto& r = epd_registry();
    if (store) {
        const std::string value = text ? std::string(text) : std::string();
        r.pass_through = value.substr(0, vmehook::kPassThroughMax);
        return;
    }
    if (!text)
        return;
    // The caller's buffer holds 256 bytes; the stored text is at most 255 characters.
    const std::size_t n = std::min(r.pass_through.size(), vmehook::kPassThroughMax);
    std::copy_n(r.pass_through.data(), n, text);
    text[n] = '\0';
}
