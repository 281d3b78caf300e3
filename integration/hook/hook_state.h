// The hook library's one shared record.
#pragma once

#include <win/types.h>

namespace vmehook {

struct HookState {
    bool double_hooks { false };
    HWND main_window { 0 };
};

// One record for the whole desktop, as the library had one data segment.
HookState& hook_state();

} // namespace vmehook
