// The display driver that draws: every top-level window of the user layer
// is an X window showing what the drawing layer paints, and X input becomes
// the window messages the user layer handles (mouse clicks on controls and
// menus, keys with menu accelerators and mnemonics, focus, expose, close).
// Its X connection is one more descriptor of the desktop's one wait.
// Programs load it only when they draw (x11_loader.h), so that a headless
// run never maps X, cairo, pango or fontconfig.
#pragma once

#include <string>

namespace x11 {

// Opens the display and makes the X11 driver the desktop's driver (call
// with the baton held, once the desktop exists). False, with the reason in
// `why`, when the display cannot be opened; the headless driver stays.
bool install_display_driver(std::string* why = nullptr);

// The entry a program that loads the driver at run time calls
// (x11_loader.h): install_display_driver by a name dlsym finds.
using InstallDriverEntry = bool (*)(std::string* why);
inline constexpr char kInstallDriverEntry[] = "velmora_x11_install_driver";

} // namespace x11

extern "C" bool velmora_x11_install_driver(std::string* why);
