// The engine's hook unit: the hook progress window, the hooked program to
// paste into, and the hook scripts run there. Its state lives in the engine
// object.
#pragma once

#include <hook/hook_progress.h>

#include <win/types.h>

#include <cstdint>
#include <string>

namespace vme {
class Engine;
}

namespace vme::hook {

// WM_SUITECOMMAND and the sender mark of the engine's own notices.
inline constexpr UINT kSuiteCommand = 0x0400 + 2;
inline constexpr LPARAM kTrustedSender = 3;

struct HookUnitState {
    // The progress window.
    bool window_up { false };
    HWND window { 0 };
    ProgressState progress;
    // The hooked program to paste into (VMEHOOKCLPBDAPP).
    bool target_set { false };
    HWND target { 0 };
    std::uint16_t paste_command { 0 };
};

HookUnitState& hook_unit(Engine& engine);

// The progress window, created at most once; false when it cannot be made.
bool create_hook_window(Engine& engine);
void destroy_hook_window(Engine& engine);

// After a part finished into the clipboard: pastes it into the hooked
// program, runs its hook script or asks the user; false stops the job.
bool run_auto_script_job(Engine& engine, const std::string& name, std::uint32_t part, std::uint32_t total, std::uint32_t size);

// The fixed paste sequence into the target.
void paste_into_target(Engine& engine);

// Calls the engine's message pump n times (none for n <= 0).
void pump_rounds(Engine& engine, int n);


// Builds the script's data file (resources, path) for this job.
bool load_hook_script(Engine& engine);
// Runs the script of the data file; false after a bad command (reported).
bool execute_hook_script(Engine& engine, const std::string& title, std::uint32_t part, std::uint32_t total);
// THookSendToDlg: the typed address, empty after Cancel.
std::string ask_send_to_address(Engine& engine);

} // namespace vme::hook
