// A window's extra bytes, styles and window procedure.
#include "user_service.h"

#include <algorithm>

using namespace win::detail;

namespace {

// Reads and writes the per-window data that programs reach by index: named negative indexes select
// fields of the window record, other indexes are byte offsets into its extra bytes. The extra
// bytes are sized by the class at creation, and both helpers check the whole range before touching
// them. Window procedures cross this interface as tokens, not as plain addresses, so a procedure
// read here can be stored back later. Scroll positions live in the same record.
LONG read_extra(const Window& w, int offset, int bytes)
{
    if (offset < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(bytes) > w.extra.size())
        return 0;
    DWORD value = 0;
    // The lowest byte comes first in memory, so reading runs from the last byte down: 78 56 34 12
    // in hex gives 0x12345678.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | w.extra[static_cast<std::size_t>(offset + i)];
    return static_cast<LONG>(value);
}

bool write_extra(Window& w, int offset, int bytes, DWORD value)
{
    // The range is checked as a whole, so a write that would run past the end changes nothing.
    // Four bytes at offset 2 need at least 6 extra bytes.
    if (offset < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(bytes) > w.extra.size())
        return false;
    for (int i = 0; i < bytes; ++i)
        w.extra[static_cast<std::size_t>(offset + i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}

// Turns a procedure into a value that fits a LONG; SetWindowLong resolves it with pointer_target.
LPARAM proc_token(WNDPROC proc) { return win::lparam_from(reinterpret_cast<const void*>(proc)); }

} // namespace

LONG GetWindowLong(HWND hwnd, int index)
{
    auto* w = service().window(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_WNDPROC:
        return proc_token(w->proc);
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->ex_style);
    default:
        // Unknown negative indexes end up here as well and read as zero, because read_extra
        // rejects negative offsets.
        return read_extra(*w, index, 4);
    }
}

// Returns the previous value. Zero is ambiguous: it can be the old value or a failure.
LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    auto* w = service().window(hwnd);
    if (!w)
        return 0;
    LONG old = 0;
    switch (index) {
    case GWL_WNDPROC: {
        old = proc_token(w->proc);
        auto* target = win::pointer_target(value);
        // A value that resolves to no target leaves the current procedure in place.
        if (!target)
            return 0;
        w->proc = reinterpret_cast<WNDPROC>(target);
        return old;
    }
    case GWL_STYLE:
        old = static_cast<LONG>(w->style);
        // The bits are stored as given: changing WS_VISIBLE this way sends no WM_SHOWWINDOW and
        // leaves focus and activation alone, unlike ShowWindow.
        w->style = static_cast<DWORD>(value);
        window_changed(hwnd);
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(w->ex_style);
        w->ex_style = static_cast<DWORD>(value);
        return old;
    default:
        old = read_extra(*w, index, 4);
        // The old value is read before the write and returned only if the write fitted.
        return write_extra(*w, index, 4, static_cast<DWORD>(value)) ? old : 0;
    }
}

WORD GetWindowWord(HWND hwnd, int index)
{
    auto* w = service().window(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWW_ID:
        return w->id;
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        return GetParent(hwnd);
    default:
        return static_cast<WORD>(read_extra(*w, index, 2));
    }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value)
{
    auto* w = service().window(hwnd);
    if (!w)
        return 0;
    WORD old = 0;
    switch (index) {
    case GWW_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWW_HINSTANCE:
        old = w->instance;
        w->instance = value;
        return old;
    case GWW_HWNDPARENT:
        // Only the owner of a top-level window can be changed here; a child keeps its parent.
        if (w->style & WS_CHILD)
            return 0;
        old = w->owner;
        w->owner = value;
        return old;
    default:
        old = static_cast<WORD>(read_extra(*w, index, 2));
        return write_extra(*w, index, 2, value) ? old : 0;
    }
}

// Swaps the procedure directly, without tokens. The caller needs the returned one to pass messages
// on through CallWindowProc; null means nothing was changed.
WNDPROC SubclassWindow(HWND hwnd, WNDPROC proc)
{
    auto* w = service().window(hwnd);
    if (!w || !proc)
        return nullptr;
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    auto* w = service().window(hwnd);
    // The bar doubles as the index into scroll_pos, so other values must be turned away first.
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    return w->scroll_pos[bar];
}

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw)
{
    auto* w = service().window(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    const int old = w->scroll_pos[bar];
    w->scroll_pos[bar] = position;
    // The position is stored in any case; the change is reported only when a redraw is wanted and
    // the value differs.
    if (redraw && old != position)
        window_changed(hwnd);
    return old;
}
