// CLIPBRD, the stand-in clipboard viewer of the desktop (C:\WINDOWS\CLIPBRD.EXE):
// a top-level window of class "Clipboard" whose edit child shows the
// clipboard's text, read again whenever the clipboard changes. WM_CLOSE
// closes it and ends the task.
#pragma once

#include <win/types.h>

namespace apps::clipbrd {

inline constexpr const char* kModuleName = "CLIPBRD";
inline constexpr const char* kWindowClass = "Clipboard";
inline constexpr int kTextId = 10;

int ClipbrdWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Makes CLIPBRD a module of this process.
void register_module();

} // namespace apps::clipbrd
