// The extensions of a File Manager window: loaded from winfile.ini
// [AddOns], their popups in the menu bar before Window, their commands and
// help texts, and their unloading.
#include "file_manager.h"

#include <apps/winfile.h>

#include <text/ascii.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <algorithm>
#include <cstring>

namespace apps::winfile {

namespace {

constexpr const char* kSettings = "winfile.ini";
constexpr WORD kDeltaStep = 100;

// A null key name asks for the names of the whole section, which arrive one after another, each
// ended by a NUL. Each step skips a name and its NUL: keys "A" and "Bc" are read at offsets 0 and
// 2.
std::vector<std::string> addon_keys()
{
    std::vector<char> buffer(4096);
    const int length = GetPrivateProfileString("AddOns", nullptr, "", buffer.data(), static_cast<int>(buffer.size()), kSettings);
    std::vector<std::string> keys;
    for (int at = 0; at < length && buffer[static_cast<std::size_t>(at)] != '\0';) {
        keys.emplace_back(buffer.data() + at);
        at += static_cast<int>(keys.back().size()) + 1;
    }
    return keys;
}

// The first delta no loaded extension uses.
WORD free_delta(const FileManager& manager)
{
    // Tries 100, 200, 300 and so on; with 100 and 200 taken the answer is 300. It ends because
    // load_extensions stops at kMostExtensions, so a free step is found long before a WORD
    // overflows.
    for (WORD delta = kDeltaStep;; delta = static_cast<WORD>(delta + kDeltaStep))
        if (std::none_of(manager.extensions.begin(), manager.extensions.end(), [&](const Extension& e) { return e.delta == delta; }))
            return delta;
}

// Each item's identifier moved by the delta, popups inside too.
void add_delta(HMENU menu, WORD delta)
{
    // Goes through the menu once and changes it in place, so it must run once for a popup: a
    // second run would add the delta again.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (const HMENU sub = GetSubMenu(menu, i)) {
            add_delta(sub, delta);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (id == 0 || id == 0xFFFF || (state & MF_SEPARATOR))
            continue;
        char text[128] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // ModifyMenu replaces an item's flags along with its identifier, so the grayed, disabled
        // and checked bits are read first and passed back. With delta 100, item 2 becomes 102.
        ModifyMenu(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
            static_cast<UINT>(id + delta), text);
    }
}

// The position of Window in the bar, where extensions go before.
UINT insert_position(HMENU bar)
{
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        char text[64] = {};
        GetMenuString(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (text::same_text(text, "&Window"))
            return static_cast<UINT>(i);
    }
    // Without a Window title the popup goes to the end of the bar. The lower bound keeps a count
    // of -1 for a bad menu from turning into a huge position.
    return static_cast<UINT>(std::max(GetMenuItemCount(bar), 0));
}

// RemoveMenu detaches the popup without destroying it, so the handle is still valid when the
// extension hears of its unloading. The walk runs backwards so that a removal does not shift
// positions still to be visited.
void take_popup_out(HWND window, const Extension& extension)
{
    const HMENU bar = GetMenu(window);
    for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i)
        if (GetSubMenu(bar, i) == extension.popup)
            RemoveMenu(bar, static_cast<UINT>(i), MF_BYPOSITION);
}

bool load_one(FileManager& manager, const std::string& key)
{
    char library_name[256] = {};
    GetPrivateProfileString("AddOns", key.c_str(), "", library_name, sizeof library_name, kSettings);
    if (library_name[0] == '\0')
        return false;
    const HINSTANCE library = LoadLibrary(library_name);
    // Values below HINSTANCE_ERROR are error codes and not handles, so there is nothing to free.
    if (library < HINSTANCE_ERROR)
        return false;
    auto proc = reinterpret_cast<FM_EXT_PROC>(GetProcAddress(library, "FMExtensionProc"));
    if (!proc) {
        FreeLibrary(library);
        return false;
    }
    FMS_LOAD load;
    // Set before the call, as the extension may read its delta while it loads. A library that is
    // turned away is not recorded, so the next one gets the same delta.
    load.wMenuDelta = free_delta(manager);
    const LONG answer = proc(manager.window, FMEVENT_LOAD, win::lparam_from(&load));
    // The extension's own code has just run, so besides its answer the menu it left in the record
    // and the window itself are checked again.
    if (answer == 0 || !IsMenu(load.hMenu) || !IsWindow(manager.window)) {
        FreeLibrary(library);
        return false;
    }
    // The extension wrote this text; the last byte is forced to NUL so that InsertMenu stops
    // within the array.
    load.szMenuName[MENU_TEXT_LEN - 1] = '\0';
    // Moves the identifiers above File Manager's own, which stay below 100, and into a range no
    // other loaded extension uses.
    add_delta(load.hMenu, load.wMenuDelta);
    const HMENU bar = GetMenu(manager.window);
    InsertMenu(bar, insert_position(bar), MF_BYPOSITION | MF_POPUP, load.hMenu, load.szMenuName);
    DrawMenuBar(manager.window);
    manager.extensions.push_back({ key, library, proc, load.hMenu, load.wMenuDelta });
    return true;
}

} // namespace

// The limit counts loaded extensions, so a key that fails to load takes up no place. Keys are
// compared without regard to case, and one already loaded is skipped.
void load_extensions(FileManager& manager)
{
    for (const auto& key : addon_keys()) {
        if (static_cast<int>(manager.extensions.size()) >= kMostExtensions)
            break;
        const bool loaded = std::any_of(manager.extensions.begin(), manager.extensions.end(), [&](const Extension& e) { return text::same_text(e.key, key); });
        if (!loaded)
            load_one(manager, key);
    }
}

void unload_extensions(FileManager& manager)
{
    // The list is taken first: an extension may post or send while it unloads.
    std::vector<Extension> extensions;
    // From here the window has no extensions, so a command or a second unload that arrives during
    // the calls below finds nothing to act on.
    extensions.swap(manager.extensions);
    for (const auto& extension : extensions) {
        // The popup goes first, so the user cannot choose from it any more; the library goes last,
        // because the procedure called in between lives in it.
        take_popup_out(manager.window, extension);
        extension.proc(manager.window, FMEVENT_UNLOAD, 0);
        FreeLibrary(extension.library);
    }
    if (IsWindow(manager.window))
        DrawMenuBar(manager.window);
}

bool extension_command(FileManager& manager, UINT id)
{
    for (const auto& extension : manager.extensions) {
        // The delta itself belongs to no item; commands start one above it. With delta 200,
        // identifier 202 reaches the extension as command 2.
        if (id > extension.delta && id <= extension.delta + FMMENU_LAST) {
            // The command may make the window reload its extensions, which replaces the list being
            // walked. The procedure is copied out and the loop is left right after the call, so
            // the old entry is not touched again.
            const FM_EXT_PROC proc = extension.proc;
            proc(manager.window, static_cast<WORD>(id - extension.delta), 0);
            return true;
        }
    }
    return false;
}

std::string extension_help(FileManager& manager, UINT item, UINT flags)
{
    for (const auto& extension : manager.extensions) {
        FMS_HELPSTRING help;
        if (flags & MF_POPUP) {
            // For a popup the item is a menu handle and not an identifier, so it is compared with
            // the popup and asked about as command -1.
            if (static_cast<HMENU>(item) != extension.popup)
                continue;
            help.idCommand = -1;
        } else if (item > extension.delta && item <= extension.delta + FMMENU_LAST) {
            help.idCommand = static_cast<INT16>(item - extension.delta);
        } else {
            continue;
        }
        help.hMenu = extension.popup;
        extension.proc(manager.window, FMEVENT_HELPSTRING, win::lparam_from(&help));
        help.szHelp[sizeof help.szHelp - 1] = '\0';
        return help.szHelp;
    }
    return {};
}

std::vector<std::string> loaded_extensions(HWND fileManager)
{
    std::vector<std::string> keys;
    if (const auto* manager = file_manager_of(fileManager))
        for (const auto& extension : manager->extensions)
            keys.push_back(extension.key);
    return keys;
}

} // namespace apps::winfile
