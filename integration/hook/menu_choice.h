// What the hook library reads from a menu bar, apart from any window: the
// title the suite's popup gets, the target's own Edit commands, and the
// suite's menu with its command identifiers.
#pragma once

#include <win/user.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vmehook {

// Keeps only the characters from blank to '%' and from '\'' to '~', at most
// 32 of them: drops '&', tabs and other control characters.
std::string strip_ampersands(std::string_view text);

// A menu bar's top-level entries as the library looks at them.
struct MenuEntry {
    std::string text;
    bool popup { false };
    std::vector<std::pair<std::string, UINT>> items; // a popup's items: text, identifier
};
using MenuBarView = std::vector<MenuEntry>;

// The menu bar of a menu handle (empty for no menu).
MenuBarView view_of(HMENU bar);

// The title for the suite's popup: "&Velmora" with the '&' before the first
// letter of "Velmora" that no entry of the bar uses after an '&' (compared
// ignoring case); "Velmora&!" when every letter is taken; "Velmora!" for a
// bar without entries.
std::string choose_title(const MenuBarView& bar);

// The target's Select All, Copy and Paste, from its Edit popups. Select All
// counts only together with Copy.
struct EditCommands {
    std::optional<UINT> select_all;
    std::optional<UINT> copy;
    std::optional<UINT> paste;
};
EditCommands learn_edit_commands(const MenuBarView& bar);

// Identifiers of a menu range (0, 1 or 2; any other value as 0).
struct MenuRange {
    UINT base { 0 };
    const char* resource { nullptr };
};
MenuRange menu_range(int range);

// The suite's menu, its identifiers from `base` (code = identifier - base).
win::MenuTemplate suite_menu(UINT base);

} // namespace vmehook
