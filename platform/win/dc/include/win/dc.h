// Device contexts of the platform's drawing calls: what a program asks of
// the screen or of a window (GetDC and ReleaseDC), the size of a text in
// the system font, focus rectangles drawn by inverting, and the system
// colours.
//
// The headless display draws nothing: a device context keeps what was
// drawn on it, so that tests see it (focus_rectangles); a drawing driver
// reads the same record to show it.
#pragma once

#include <win/types.h>

#include <vector>

using HDC = HANDLE;
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// System colours (GetSysColor).
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;

// The colour of the system's default scheme; black for an unknown index.
COLORREF GetSysColor(int index);

// A device context of a window's client area, or of the whole screen for
// window 0. Each must be released; 0 when the window does not exist.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc); // 1 when released

// Width (low word) and height (high word) of `count` characters of the
// text in the system font, as they would be drawn on the context; on the
// headless display, which draws nothing, the font's average cell (7 by 13)
// per character.
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);

// Draws a focus rectangle by inverting its dotted outline: drawing the same
// rectangle again erases it.
BOOL DrawFocusRect(HDC dc, const RECT* rect);

namespace gdi {

// The focus rectangles drawn on a context and not erased yet, oldest first.
std::vector<RECT> focus_rectangles(HDC dc);
// The contexts held (not released) now.
int held_device_contexts();

} // namespace gdi
