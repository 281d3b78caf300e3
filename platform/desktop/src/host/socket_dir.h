// Where the desktop of a user and display listens: a Unix socket in a
// directory only the user can enter.
#pragma once

#include <optional>
#include <string>

namespace desktop::host {

// $XDG_RUNTIME_DIR/velmora, else /tmp/velmora-<uid>.
std::string socket_directory();
// "desktop-<display>.sock" for $DISPLAY, or for "headless" without one;
// characters other than letters, digits, '.', '-' and '_' are escaped.
std::string socket_file_name(const char* display);

// Creates the directory (mode 0700) when missing and checks it: a real
// directory (not a link), owned by this user, with no access for group or
// others. Answers the reason when it must not be used.
std::optional<std::string> prepare_private_directory(const std::string& path);

} // namespace desktop::host
