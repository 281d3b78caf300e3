// TVMEUpgrade, "Auto Request Velmora Upgrades": the requests to the
// maker's mail auto-responders, written into the working directory and
// queued as e-mails for the daemon.
#pragma once

#include <velmora/main_core.h>

#include <win/types.h>

namespace velmora {

// Shows the form modally, placed over `owner` (the configuration notebook),
// and frees it.
void OpenUpgradeRequest(MainCore& core, HWND owner);

} // namespace velmora
