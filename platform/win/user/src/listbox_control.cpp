// The "listbox" class: single, multiple and extended selection, sorted or
// in insertion order, LBN_ notifications when a person changes it.
#include "controls.h"
#include "item_list.h"

#include <algorithm>

namespace win::detail {

namespace {

// Keeps one list box's items and selection and answers its messages through listbox_proc, which
// fetches this state anew for each message. A single-selection list stores its choice in
// `current`, while multiple and extended lists use the `selected` flag of the items, so selection
// code has to ask multi() first. Mouse presses and arrow keys both end in clicked(), which changes
// the selection, calls window_changed and then sends LBN_SELCHANGE. The LB_ messages change the
// same state without that notification. Since `current` is an index, inserting and deleting have
// to shift it.
struct ListBoxState {
    ItemList list;
    int current { -1 }; // single selection
    int caret { 0 };
    // The fixed end of a Shift range: plain and Ctrl clicks move it, Shift clicks leave it.
    int anchor { 0 };
    // Index of the item whose rectangle starts at y = 0; mouse hits and LB_GETITEMRECT count from
    // it.
    int top { 0 };
    // Has to stay above zero because a click divides by it; LB_SETITEMHEIGHT accepts 1 to 255.
    int item_height { 16 };
};

DWORD style(HWND hwnd) { return style_of(hwnd); }
bool multi(HWND hwnd) { return (style(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
// A list that is not owner-drawn has strings whatever LBS_HASSTRINGS says; an owner-drawn one
// needs that style, or its items carry just a DWORD.
bool has_strings(HWND hwnd) { return !(style(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (style(hwnd) & LBS_HASSTRINGS); }

void notify(HWND hwnd, WORD code)
{
    if (style(hwnd) & LBS_NOTIFY)
        notify_parent(hwnd, code);
}

// The style decides what lParam is: a text pointer, with null taken as an empty string, or the
// item's DWORD itself, which must not be followed as a pointer.
ListItem item_from(HWND hwnd, LPARAM lParam)
{
    ListItem item;
    if (has_strings(hwnd)) {
        const char* text = win::pointer_from<const char>(lParam);
        item.text = text ? text : "";
    } else {
        item.data = static_cast<DWORD>(lParam);
    }
    return item;
}

// Keeps `current` on the same item after an insertion at or above it: with 2 selected, inserting
// at 1 or 2 makes it 3. With no selection, -1 is below any `at` and stays.
void after_insert(ListBoxState& s, int at)
{
    if (s.current >= at)
        ++s.current;
}

void clicked(HWND hwnd, ListBoxState& s, int index, WPARAM keys)
{
    // Callers may pass a row below the last item; such a click changes nothing and sends nothing.
    if (!s.list.valid(index))
        return;
    const DWORD st = style(hwnd);
    if (st & LBS_EXTENDEDSEL) {
        // Shift wins over Ctrl and replaces the whole selection. With the anchor at 2, a Shift
        // click on 5 selects 2 to 5, and one on 0 after that selects 0 to 2.
        if (keys & MK_SHIFT) {
            const int a = std::min(s.anchor, index);
            const int b = std::max(s.anchor, index);
            for (int i = 0; i < s.list.count(); ++i)
                s.list.items[static_cast<std::size_t>(i)].selected = (i >= a && i <= b);
        } else if (keys & MK_CONTROL) {
            auto& item = s.list.items[static_cast<std::size_t>(index)];
            item.selected = !item.selected;
            s.anchor = index;
        } else {
            for (auto& item : s.list.items)
                item.selected = false;
            s.list.items[static_cast<std::size_t>(index)].selected = true;
            s.anchor = index;
        }
    } else if (st & LBS_MULTIPLESEL) {
        auto& item = s.list.items[static_cast<std::size_t>(index)];
        item.selected = !item.selected;
    } else {
        s.current = index;
    }
    s.caret = index;
    window_changed(hwnd);
    // Sent last, so a parent that queries the list in its handler sees the new selection and
    // caret.
    notify(hwnd, LBN_SELCHANGE);
}

} // namespace

LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto state = control_state<ListBoxState>(hwnd);
    if (!state)
        return 0;
    auto& s = *state;
    auto& list = s.list;
    // The signed 16-bit cast turns 0xFFFF into -1, which means append for LB_INSERTSTRING, search
    // from the top for LB_FINDSTRING and no selection for LB_SETCURSEL.
    const int index = static_cast<INT16>(wParam);
    switch (message) {
    case LB_ADDSTRING: {
        // Items without strings have no text to order by, so LBS_SORT is ignored for them and they
        // are appended.
        const bool sorted = (style(hwnd) & LBS_SORT) && has_strings(hwnd);
        const int at = list.add(item_from(hwnd, lParam), sorted);
        after_insert(s, at);
        window_changed(hwnd);
        return at;
    }
    case LB_INSERTSTRING: {
        const int at = list.insert(index, item_from(hwnd, lParam));
        if (at < 0)
            return LB_ERR;
        after_insert(s, at);
        window_changed(hwnd);
        return at;
    }
    case LB_DELETESTRING:
        if (!list.valid(index))
            return LB_ERR;
        list.items.erase(list.items.begin() + index);
        // Deleting the selected item leaves no selection; deleting one above it moves the index up
        // by one to stay on the same item.
        if (s.current == index)
            s.current = -1;
        else if (s.current > index)
            --s.current;
        // The inner max keeps the upper bound at 0 for a list that has just become empty, as
        // std::clamp needs a bound not below the lower one.
        s.caret = std::clamp(s.caret, 0, std::max(0, list.count() - 1));
        window_changed(hwnd);
        return list.count();
    case LB_RESETCONTENT:
        list.items.clear();
        s.current = -1;
        s.caret = s.anchor = s.top = 0;
        window_changed(hwnd);
        return 0;
    case LB_GETCOUNT:
        return list.count();
    case LB_GETTEXT: {
        if (!list.valid(index))
            return LB_ERR;
        auto& item = list.items[static_cast<std::size_t>(index)];
        if (!has_strings(hwnd)) {
            auto* data = win::pointer_from<DWORD>(lParam);
            if (data)
                *data = item.data;
            // The size in bytes of the DWORD stored, returned even when the pointer is null.
            return 4;
        }
        auto* buffer = win::pointer_from<char>(lParam);
        if (!buffer)
            return LB_ERR;
        // The message carries no buffer size, so the limit comes from the item: the caller must
        // have room for LB_GETTEXTLEN characters plus the terminator.
        return copy_text(item.text, buffer, static_cast<int>(item.text.size()) + 1);
    }
    case LB_GETTEXTLEN:
        if (!list.valid(index))
            return LB_ERR;
        return has_strings(hwnd) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].text.size()) : 4;
    case LB_SETCURSEL:
        if (multi(hwnd))
            return LB_ERR;
        // Passing -1 is how a caller clears the selection; it takes effect although the result is
        // LB_ERR.
        if (!list.valid(index)) {
            s.current = -1;
            window_changed(hwnd);
            return LB_ERR;
        }
        s.current = s.caret = index;
        window_changed(hwnd);
        return index;
    case LB_GETCURSEL:
        // With multiple selection there is no single choice, so the caret's index is returned,
        // selected or not.
        if (multi(hwnd))
            return list.count() ? s.caret : LB_ERR;
        return s.current >= 0 ? s.current : LB_ERR;
    case LB_GETSEL:
        if (!list.valid(index))
            return LB_ERR;
        return multi(hwnd) ? (list.items[static_cast<std::size_t>(index)].selected ? 1 : 0) : (index == s.current ? 1 : 0);
    case LB_SETSEL: {
        if (!multi(hwnd))
            return LB_ERR;
        // Here wParam is the on/off state and the item is in the low word of lParam, so `index`
        // does not apply. An item of -1 sets the whole list and leaves the caret alone.
        const int which = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam)));
        if (which == -1) {
            for (auto& item : list.items)
                item.selected = wParam != 0;
        } else if (list.valid(which)) {
            list.items[static_cast<std::size_t>(which)].selected = wParam != 0;
            s.caret = which;
        } else {
            return LB_ERR;
        }
        window_changed(hwnd);
        return 0;
    }
    case LB_SELITEMRANGE: {
        if (!multi(hwnd))
            return LB_ERR;
        const int first = LOWORD(static_cast<DWORD>(lParam));
        const int last = HIWORD(static_cast<DWORD>(lParam));
        // Both ends are included and the end is cut to the list: with 5 items, first 3 and last 9
        // change items 3 and 4. If first is above last, nothing changes and the result is still 0.
        for (int i = std::max(0, first); i <= last && i < list.count(); ++i)
            list.items[static_cast<std::size_t>(i)].selected = wParam != 0;
        window_changed(hwnd);
        return 0;
    }
    case LB_GETSELCOUNT:
        if (!multi(hwnd))
            return LB_ERR;
        return static_cast<LRESULT>(std::count_if(list.items.begin(), list.items.end(), [](const ListItem& i) { return i.selected; }));
    case LB_GETSELITEMS: {
        if (!multi(hwnd))
            return LB_ERR;
        auto* out = win::pointer_from<int>(lParam);
        if (!out)
            return LB_ERR;
        int n = 0;
        // wParam is the capacity of the caller's array in ints; the indexes come out in ascending
        // order and the result is how many were written.
        for (int i = 0; i < list.count() && n < static_cast<int>(wParam); ++i)
            if (list.items[static_cast<std::size_t>(i)].selected)
                out[n++] = i;
        return n;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        const char* text = win::pointer_from<const char>(lParam);
        if (message == LB_SELECTSTRING && multi(hwnd))
            return LB_ERR;
        // `index` is the item to start after, and it is itself tried last. Null text becomes an
        // empty prefix, which matches the very next item.
        const int found = list.find(index, text ? text : "", message == LB_FINDSTRINGEXACT);
        if (found < 0)
            return LB_ERR;
        if (message == LB_SELECTSTRING) {
            s.current = s.caret = found;
            window_changed(hwnd);
        }
        return found;
    }
    case LB_GETITEMDATA:
        return list.valid(index) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!list.valid(index))
            return LB_ERR;
        list.items[static_cast<std::size_t>(index)].data = static_cast<DWORD>(lParam);
        return 0;
    case LB_GETTOPINDEX:
        return s.top;
    case LB_SETTOPINDEX:
        // Index 0 is accepted for an empty list too, so resetting the scroll position there is no
        // error.
        if (!list.valid(index) && !(index == 0 && list.count() == 0))
            return LB_ERR;
        s.top = index;
        return 0;
    case LB_GETCARETINDEX:
        return s.caret;
    case LB_SETCARETINDEX:
        if (!list.valid(index))
            return LB_ERR;
        s.caret = index;
        return 0;
    case LB_GETITEMHEIGHT:
        return s.item_height;
    case LB_SETITEMHEIGHT:
        if (LOWORD(static_cast<DWORD>(lParam)) == 0 || LOWORD(static_cast<DWORD>(lParam)) > 255)
            return LB_ERR;
        s.item_height = LOWORD(static_cast<DWORD>(lParam));
        return 0;
    case LB_GETITEMRECT: {
        auto* rect = win::pointer_from<RECT>(lParam);
        if (!list.valid(index) || !rect)
            return LB_ERR;
        // Rows are relative to `top`: with top 2 and height 16, item 5 spans y 48 to 64. Items
        // above `top` get negative coordinates.
        RECT client;
        GetClientRect(hwnd, &client);
        *rect = { 0, (index - s.top) * s.item_height, client.right, (index - s.top + 1) * s.item_height };
        return 0;
    }
    case LB_SETTABSTOPS:
        return TRUE_;
    case LB_SETHORIZONTALEXTENT:
    case LB_SETCOLUMNWIDTH:
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return 0;
    case LB_DIR:
        return LB_ERR;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        const int y = static_cast<INT16>(HIWORD(static_cast<DWORD>(lParam)));
        // A negative y is dropped first, because integer division would round -5 / 16 to 0 and hit
        // the top row. With top 3 and height 16, y 40 gives item 5.
        if (y >= 0)
            clicked(hwnd, s, s.top + y / s.item_height, wParam);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        notify(hwnd, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN: {
        if (multi(hwnd) || list.count() == 0)
            return 0;
        // With no selection `current` is -1, so both Down and Up lead to item 0. At either end the
        // index stays put, but clicked() still sends LBN_SELCHANGE.
        int next = s.current;
        if (wParam == VK_DOWN)
            next = std::min(list.count() - 1, s.current + 1);
        else if (wParam == VK_UP)
            next = std::max(0, s.current - 1);
        else if (wParam == VK_HOME)
            next = 0;
        else if (wParam == VK_END)
            next = list.count() - 1;
        else
            return 0;
        clicked(hwnd, s, next, 0);
        return 0;
    }
    case WM_SETFOCUS:
        notify(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        notify(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // Asks a dialog to leave the arrow keys to the list, which WM_KEYDOWN needs for moving the
        // selection.
        return 0x0001; // DLGC_WANTARROWS
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace win::detail
