#include "daemon_queue.h"

#include <common/utility.h>
#include <win/messages.h>
#include <win/module.h>
#include <win/ticks.h>
#include <win/user.h>

#include <vmehook.h>

namespace velmora {

namespace {

constexpr UINT kEpdNotifyMessage = WM_USER + 4;
constexpr std::uint8_t kQueueSlot = 0;
// A daemon that has not registered its window by then is not coming.
constexpr std::uint32_t kRegisterWaitMs = 10000;

HWND queue_daemon_window()
{
    const HWND window = GETEPDHANDLE(kQueueSlot);
    return window != 0 && IsWindow(window) ? window : 0;
}

} // namespace

bool RequestQueueEditor(const std::string& settings_path, HWND requester)
{
    SETEPDCBHANDLE(kQueueSlot, static_cast<std::uint16_t>(requester));
    // The settings path is one word of the daemon's command line, blanks and all.
    if (!EXECUTEVMESOCK(kQueueSlot, win::join_command_line({ settings_path }).c_str()))
        return false;
    // A daemon just started registers its window once its task has run;
    // each pump lets it run.
    const std::uint32_t start = GetTickCount();
    HWND daemon = queue_daemon_window();
    while (daemon == 0 && GetTickCount() - start < kRegisterWaitMs) {
        common::PumpMessages();
        daemon = queue_daemon_window();
    }
    return daemon != 0 && PostMessage(daemon, kEpdNotifyMessage, static_cast<WPARAM>(requester), 0);
}

} // namespace velmora
