// The suite's entry in the hooked program's menu bar: found by its shown
// text, grafted before Help, swapped for a grayed busy item and back.
#pragma once

#include "hook_state.h"

#include <string>

namespace vmehook {

// The library's module handle, whose resources hold the suite's menus.
HINSTANCE library_instance();

// The suite's popup loaded from the state's menu resource.
HMENU load_suite_menu(HookState& state);

// The text of the bar's entry at a position ("" when there is none).
std::string entry_text(HMENU bar, int position);

// Replaces the entry at `position` by the suite's popup titled menuTitle,
// or by a grayed plain item busyId showing `busy_text`.
void put_suite_popup(HookState& state, int position);
void put_busy_item(HookState& state, int position, const std::string& busy_text);

} // namespace vmehook
