// The main program's way to the daemon's queue editor: the daemon is
// started or woken, and once its window is registered it is asked to open
// the editor for the requesting window (EpdNotifyMessage with the window
// in wParam). The requester is the callback window of slot 0 and hears
// EpdNotifyMessage (0, 0) when the editor has closed or the request was put off.
#pragma once

#include <win/types.h>

#include <string>

namespace velmora {

// False when the daemon could not be started or did not register its
// window in time (the caller reports it).
bool RequestQueueEditor(const std::string& settings_path, HWND requester);

} // namespace velmora
