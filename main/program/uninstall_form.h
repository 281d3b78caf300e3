// TVMEUnInstall, "Velmora UnInstall": the uninstaller's option, asked by the
// configuration notebook's UnInstall... button.
#pragma once

#include <win/types.h>

#include <cstdint>

namespace velmora {

// Shows the dialog over owner: 0 Full, 1 Move, 2 List, -1 Cancel.
std::int16_t AskUnInstallOption(HWND owner);

} // namespace velmora
