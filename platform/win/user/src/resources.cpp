// Resources of a module: strings, icons and cursors, and the class words
// that name a class's icon and cursor.
#include "user_service.h"

#include <array>

using namespace win::detail;

std::string win::detail::resource_key(LPCSTR name)
{
    if (!name)
        return {};
    // Such a name is a number in the place of a pointer and must not be read as text: 32512 gives
    // "#32512".
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    // Upper case makes lookups ignore case. The text "#32512" ends up at the same key as the
    // number 32512.
    return text::to_upper(name);
}

namespace {

// The system's own icons and cursors, loadable with instance 0.
constexpr std::array<unsigned, 5> kSystemIcons { 32512, 32513, 32514, 32515, 32516 };
constexpr std::array<unsigned, 4> kSystemCursors { 32512, 32513, 32514, 32515 };

void register_system_resources(ResourceTables& tables)
{
    // Both load and register_resource come through here before they touch the table, so an entry
    // of any kind means the system's own are in.
    if (!tables.registered.empty())
        return;
    for (unsigned id : kSystemIcons)
        tables.registered.emplace(std::make_tuple(HINSTANCE { 0 }, "#" + std::to_string(id), false), 0);
    // Icons and cursors share numbers; the last part of the key keeps icon 32512 and cursor 32512
    // apart.
    for (unsigned id : kSystemCursors)
        tables.registered.emplace(std::make_tuple(HINSTANCE { 0 }, "#" + std::to_string(id), true), 0);
}

HANDLE load(HINSTANCE instance, LPCSTR name, bool cursor)
{
    const std::string key = resource_key(name);
    // An empty key comes from a null or empty name and matches no resource.
    if (key.empty())
        return 0;
    auto& tables = service().resources;
    register_system_resources(tables);
    auto it = tables.registered.find(std::make_tuple(instance, key, cursor));
    if (it == tables.registered.end())
        return 0;
    // The first load makes the record and keeps its handle in the table, so later loads of the
    // same name return the same handle.
    if (it->second == 0) {
        auto loaded = std::make_unique<LoadedResource>();
        loaded->instance = instance;
        loaded->name = key;
        loaded->cursor = cursor;
        it->second = tables.loaded.add(std::move(loaded));
    }
    return it->second;
}

void register_resource(HINSTANCE instance, LPCSTR name, bool cursor)
{
    const std::string key = resource_key(name);
    if (key.empty())
        return;
    auto& tables = service().resources;
    register_system_resources(tables);
    // emplace leaves an existing entry alone, so registering a name twice does not lose a handle
    // already given out.
    tables.registered.emplace(std::make_tuple(instance, key, cursor), 0);
}

} // namespace

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    auto& strings = service().resources.strings;
    auto it = strings.find({ instance, id });
    if (it == strings.end()) {
        // The buffer holds a valid empty string even when the id is unknown.
        buffer[0] = '\0';
        return 0;
    }
    return copy_text(it->second, buffer, maxCount);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return load(instance, name, false); }

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { return load(instance, name, true); }

HCURSOR SetCursor(HCURSOR cursor)
{
    auto& tables = service().resources;
    const HCURSOR before = tables.shown_cursor;
    auto* loaded = tables.loaded.find(cursor);
    // Anything but a loaded cursor, an icon's handle included, leaves no cursor shown.
    tables.shown_cursor = (loaded && loaded->cursor) ? cursor : 0;
    return before;
}

WORD GetClassWord(HWND hwnd, int index)
{
    auto* w = service().window(hwnd);
    if (!w || !w->window_class)
        return 0;
    switch (index) {
    case GCW_HICON:
        return w->window_class->icon;
    case GCW_HCURSOR:
        return w->window_class->cursor;
    default:
        return 0;
    }
}

WORD SetClassWord(HWND hwnd, int index, WORD value)
{
    auto* w = service().window(hwnd);
    if (!w || !w->window_class)
        return 0;
    WORD before = 0;
    switch (index) {
    case GCW_HICON:
        before = w->window_class->icon;
        // The class record is shared, so the new icon holds for each window that refers to it, not
        // just for hwnd.
        w->window_class->icon = value;
        break;
    case GCW_HCURSOR:
        before = w->window_class->cursor;
        w->window_class->cursor = value;
        break;
    default:
        // An unknown index changes nothing, so the driver is not told either.
        return 0;
    }
    window_changed(hwnd);
    return before;
}

namespace win {

void register_string_resource(HINSTANCE instance, UINT id, std::string text)
{
    // Registering the same id again replaces the text, unlike icons and cursors, whose first entry
    // stays.
    service().resources.strings[{ instance, id }] = std::move(text);
}

void register_icon_resource(HINSTANCE instance, LPCSTR name) { register_resource(instance, name, false); }

void register_cursor_resource(HINSTANCE instance, LPCSTR name) { register_resource(instance, name, true); }

std::string resource_name(HANDLE iconOrCursor)
{
    auto* loaded = service().resources.loaded.find(iconOrCursor);
    // This is the key form, upper case or "#" and a number, not the spelling the caller used.
    return loaded ? loaded->name : std::string();
}

HCURSOR current_cursor() { return service().resources.shown_cursor; }

} // namespace win
