// The main program's file tools: TFILETOOLS (join and split) and TCLEANDIR
// (Clean Directories). Each is made when needed, shown modally and freed.
// Headless, the answer script fills their fields and presses their buttons
// one answer at a time (an arrow button of the join page by its name, e.g.
// answer=ft_SeqAdd); the page shown first is [Join/Split] LastActivePage.
#pragma once

#include <velmora/main_core.h>

namespace velmora {

void OpenFileTools(MainCore& core, HWND main);
void OpenCleanDirs(MainCore& core, HWND main);

} // namespace velmora
