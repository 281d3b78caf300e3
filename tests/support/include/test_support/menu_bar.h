// The titles of a window's menu bar, as the tests compare them.
#pragma once

#include <win/user.h>

#include <string>
#include <vector>

namespace test_support {

inline std::vector<std::string> bar_titles(HWND hwnd)
{
    std::vector<std::string> titles;
    const HMENU bar = GetMenu(hwnd);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        char text[64] = {};
        GetMenuString(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        titles.emplace_back(text);
    }
    return titles;
}

} // namespace test_support
