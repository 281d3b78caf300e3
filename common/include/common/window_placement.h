// Placing dialogs over their owner, and the message box behind the
// engine's message routine.
#pragma once

#include <win/types.h>

#include <cstdint>

namespace common {

// Moves `window` to the centre of `reference` (the desktop when the
// reference is iconic, hidden or not a window), kept on the screen; made
// topmost when the reference is.
void CenterWindowOver(HWND reference, HWND window, std::int16_t dx, std::int16_t dy);

// As CenterWindowOver, but over the hooked window while the suite is hooked.
void CenterOverOwner(HWND reference, HWND window, std::int16_t dx, std::int16_t dy);

// MessageBeep(beep) when beep >= 0, then the platform's message box; 0
// without a box when text is nullptr.
std::uint16_t BeepMessageBox(HWND owner, const char* text, const char* caption, std::uint16_t style, std::int32_t beep);

} // namespace common
