/*
 * Reduces a menu bar to plain text and identifiers, then makes the hook's menu decisions from that
 * copy. view_of does the reading; the title and the target's edit commands are worked out from its
 * result without touching a window. Labels are compared after stripping, so mnemonic marks and
 * tabs do not disturb the match. The suite's own menu is built from a base identifier plus fixed
 * codes, and the base comes from the chosen range.
 */
#include "menu_choice.h"

#include <text/ascii.h>

namespace vmehook {

std::string strip_ampersands(std::string_view text)
{
    constexpr std::size_t kLongest = 32;
    std::string out;
    for (char c : text) {
        // The limit counts characters kept, not characters read. "&Copy\tCtrl+C" becomes
        // "CopyCtrl+C", which still starts with "Copy".
        if (out.size() >= kLongest)
            break;
        if ((c >= ' ' && c <= '%') || (c >= '\'' && c <= '~'))
            out += c;
    }
    return out;
}

MenuBarView view_of(HMENU bar)
{
    MenuBarView view;
    // No menu gives a count of -1, so the loop does not run and the view stays empty.
    const int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        MenuEntry entry;
        char text[256] = {};
        GetMenuString(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        entry.text = text;
        if (const HMENU popup = GetSubMenu(bar, i)) {
            entry.popup = true;
            const int items = GetMenuItemCount(popup);
            for (int j = 0; j < items; ++j) {
                char item[256] = {};
                GetMenuString(popup, static_cast<UINT>(j), item, sizeof item, MF_BYPOSITION);
                entry.items.emplace_back(item, GetMenuItemID(popup, j));
            }
        }
        view.push_back(std::move(entry));
    }
    return view;
}

std::string choose_title(const MenuBarView& bar)
{
    if (bar.empty())
        return "Velmora!";
    const std::string name = "Velmora";
    const auto taken = [&](char letter) {
        for (const auto& entry : bar)
            for (std::size_t i = 0; i + 1 < entry.text.size(); ++i)
                if (entry.text[i] == '&' && text::to_lower(entry.text[i + 1]) == text::to_lower(letter))
                    return true;
        return false;
    };
    // With &File, &Edit, &View and &Help in the bar, V and e are taken and l is free, which gives
    // "Ve&lmora".
    for (std::size_t i = 0; i < name.size(); ++i)
        if (!taken(name[i]))
            return name.substr(0, i) + "&" + name.substr(i);
    return "Velmora&!";
}

EditCommands learn_edit_commands(const MenuBarView& bar)
{
    EditCommands found;
    for (const auto& entry : bar) {
        if (!entry.popup || !text::starts_with_text(strip_ampersands(entry.text), "Edit"))
            continue;
        // Reset for each popup: within one Edit popup the first match wins, while a later Edit
        // popup replaces what an earlier one gave.
        bool select_all = false, copy = false, paste = false;
        for (const auto& [text, id] : entry.items) {
            const std::string plain = strip_ampersands(text);
            if (!select_all && text::starts_with_text(plain, "Select All")) {
                found.select_all = id;
                select_all = true;
            } else if (!copy && text::starts_with_text(plain, "Copy")) {
                found.copy = id;
                copy = true;
            } else if (!paste && text::starts_with_text(plain, "Paste")) {
                found.paste = id;
                paste = true;
            }
        }
        // Tested after each popup, so a Copy found in an earlier Edit popup also keeps Select All.
        if (found.select_all && !found.copy)
            found.select_all.reset();
    }
    return found;
}

MenuRange menu_range(int range)
{
    // The bases lie 1100 apart. A range uses base - 1 for the busy item and codes up to base + 22,
    // for example 1168 to 1191, so the three never overlap.
    switch (range) {
    case 1:
        return { 2269, "HOOK_MENU2" };
    case 2:
        return { 3369, "HOOK_MENU3" };
    default:
        return { 1169, "HOOK_MENU1" };
    }
}

win::MenuTemplate suite_menu(UINT base)
{
    using win::MenuTemplateItem;
    // The codes are a contract with CHOOSEMENURANGE, which works out the identifiers for codes 1,
    // 3, 4, 11, 12 and 22 by itself; renumbering here means changing them there. With base 1169,
    // "&All Text" gets 1173.
    const auto item = [base](const char* text, UINT code) { return MenuTemplateItem::item(text, static_cast<UINT>(base + code)); };
    return {
        MenuTemplateItem::submenu("&Encode", { item("&File...", 0), MenuTemplateItem::separator(), item("&Insert...", 1) }),
        MenuTemplateItem::submenu("&Decode", { item("&File...", 2), MenuTemplateItem::separator(), item("&Selected Text", 3), item("&All Text", 4) }),
        MenuTemplateItem::separator(),
        item("&Script...", 5),
        MenuTemplateItem::separator(),
        MenuTemplateItem::submenu("&Actions", { item("&Join/Split Files...", 6), item("&View A Report File...", 7),
            item("C&lean Directories...", 8), MenuTemplateItem::separator(), item("&Display Velmora Task", 9), item("&Hide Velmora Task", 10) }),
        MenuTemplateItem::submenu("&Options", { item("Auto &E-Mail/Post", 11), item("&Tandrel First", 12), MenuTemplateItem::separator(),
            item("&Configuration...", 13) }),
        MenuTemplateItem::submenu("&Help", { item("&Contents", 14), item("&Search for Help on...", 15), item("&How to Use Help", 16),
            item("&Velmora FAQ", 17), item("C&opyrights", 18), MenuTemplateItem::separator(), item("&About Velmora...", 20) }),
        MenuTemplateItem::separator(),
        item("&UnHook Velmora", 21),
        MenuTemplateItem::separator(),
        item("E&xit Velmora", 22),
    };
}

} // namespace vmehook
