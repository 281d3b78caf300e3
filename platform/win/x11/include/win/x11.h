// The display driver that draws: every top-level window of the user layer
// is an X window showing what the drawing layer paints, and X input becomes
// the window messages the user layer handles (mouse clicks on controls and
// menus, keys with menu accelerators and mnemonics, focus, expose, close).
// Its X connection is one more descriptor of the desktop's one wait.
#pragma once

#include <string>

namespace x11 {

// Whether this process should draw: DISPLAY is set and neither
// VELMORA_HEADLESS (non-empty, not "0") nor an answer script
// (VELMORA_ANSWERS) asks for the headless driver.
bool display_wanted();

// Opens the display and makes the X11 driver the desktop's driver (call
// with the baton held, once the desktop exists). False, with the reason in
// `why`, when the display cannot be opened; the headless driver stays.
bool install_display_driver(std::string* why = nullptr);

} // namespace x11
