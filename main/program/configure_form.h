// TCONFIGURE, "Configure Velmora": the configuration notebook over
// velmora/configuration.h. Made when needed, shown modally and freed.
#pragma once

#include <velmora/main_core.h>

namespace velmora {

// Shows the notebook at a page (outside 0..8: page 0); true when it was
// closed with OK, the settings then saved and applied.
bool OpenConfiguration(MainCore& core, HWND main, int page);

} // namespace velmora
