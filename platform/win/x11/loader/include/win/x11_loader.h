// The choice of the display driver at a program's start: the X11 driver
// and the drawing libraries under it are loaded only when the program is
// to draw, so a headless run maps none of them.
#pragma once

#include <string>

namespace x11 {

// Whether this process should draw: DISPLAY is set and neither
// VELMORA_HEADLESS (non-empty, not "0") nor an answer script
// (VELMORA_ANSWERS) asks for the headless driver.
bool display_wanted();

// Loads the X11 driver's library (the one built with the program, else
// libwin_x11.so in the program's directory or its lib/) and installs the
// driver, as x11::install_display_driver does (call with the baton held,
// once the desktop exists). False, with the reason in `why`, when the
// library cannot be loaded or the display cannot be opened; the headless
// driver stays.
bool load_display_driver(std::string* why = nullptr);

} // namespace x11
