// The "combobox" class: a list with an edit field (simple and drop-down)
// or without one (drop-down list), with CBN_ notifications. The list drops
// down on a click on the arrow (anywhere on a drop-down list), on F4 and on
// Alt+Down or Alt+Up, and closes on a choice, the same keys or the loss of
// the focus; the arrow keys step through the items, open or closed. The
// edit field takes Ctrl+C, Ctrl+X and Ctrl+V through the clipboard.
#include "controls.h"
#include "item_list.h"

#include <algorithm>
#include <cctype>

namespace win::detail {

namespace {

// The list, the chosen item and the edit text of one combo box. The choice is -1 for none. The
// selection runs from sel_start up to but not including sel_end, with sel_start <= sel_end <=
// edit.size(); when both are equal they are the caret. Code that shortens the text must move both
// along, since the replace and erase calls rely on it.
struct ComboState {
    ItemList list;
    int current { -1 };
    std::string edit;
    std::size_t sel_start { 0 };
    std::size_t sel_end { 0 };
    std::size_t limit { 30000 };
    bool dropped { false };
    bool extended_ui { false };
    int item_height { 16 };
};

// The low two bits hold the kind as a number, not as flags, so they must be compared whole:
// CBS_DROPDOWNLIST is 3, which contains the bits of both CBS_SIMPLE and CBS_DROPDOWN.
DWORD kind(HWND hwnd) { return style_of(hwnd) & 0x3; }
bool editable(HWND hwnd) { return kind(hwnd) != CBS_DROPDOWNLIST; }
// An owner-drawn box keeps only a 32-bit value per item unless CBS_HASSTRINGS is set. Other boxes
// have strings whatever that bit says.
bool has_strings(HWND hwnd) { return !(style_of(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style_of(hwnd) & CBS_HASSTRINGS); }

// The same lParam is a text pointer or the item's value, depending on the style. A null pointer
// gives an empty text.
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

// Brings the edit text and the window text in line with the chosen item, or empties both when
// there is none. The whole text is selected, so the next typed character replaces it. The parent
// is not notified: callers acting for a person do that afterwards.
void show_selection(HWND hwnd, ComboState& s)
{
    s.edit = s.list.valid(s.current) ? s.list.items[static_cast<std::size_t>(s.current)].text : std::string();
    s.sel_start = 0;
    s.sel_end = s.edit.size();
    if (auto* w = service().window(hwnd))
        w->text = s.edit;
    window_changed(hwnd);
}

// Both copies of the text are updated before the parent hears of it, so its handler reads the new
// one. The chosen item is left as it is, even when the text no longer matches it.
void edit_changed(HWND hwnd, ComboState& s)
{
    if (auto* w = service().window(hwnd))
        w->text = s.edit;
    window_changed(hwnd);
    notify_parent(hwnd, CBN_EDITUPDATE);
    notify_parent(hwnd, CBN_EDITCHANGE);
}

void set_dropped(HWND hwnd, ComboState& s, bool dropped)
{
    // A simple box has its list always in view, so it has no dropped state. Asking for the present
    // state does nothing, which keeps the loss of the focus from sending CBN_CLOSEUP for a closed
    // list.
    if (kind(hwnd) == CBS_SIMPLE || s.dropped == dropped)
        return;
    // Set before notifying, so CB_GETDROPPEDSTATE answers with the new state inside the handler.
    s.dropped = dropped;
    window_changed(hwnd);
    notify_parent(hwnd, dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
}

void choose(HWND hwnd, ComboState& s, int index)
{
    // Stepping past either end arrives here with the current index, or in an empty list with an
    // invalid one, and passes without a notification.
    if (index == s.current || !s.list.valid(index))
        return;
    s.current = index;
    show_selection(hwnd, s);
    notify_parent(hwnd, CBN_SELCHANGE);
}

LRESULT key_down(HWND hwnd, ComboState& s, WPARAM key)
{
    // This is -1 for an empty list; the indexes computed from it then fail the check in choose().
    const int last = s.list.count() - 1;
    switch (key) {
    case VK_F4:
        set_dropped(hwnd, s, !s.dropped);
        return 0;
    case VK_DOWN:
        // With no choice yet, -1 + 1 picks the first item. At item 2 of three items, min(2, 3)
        // stays at 2 and nothing happens.
        choose(hwnd, s, std::min(last, s.current + 1));
        return 0;
    case VK_UP:
        choose(hwnd, s, std::max(0, s.current - 1));
        return 0;
    case VK_HOME:
    case VK_END:
        // In an edit field they move the caret.
        if (!editable(hwnd))
            choose(hwnd, s, key == VK_HOME ? 0 : last);
        else
            s.sel_start = s.sel_end = key == VK_HOME ? 0 : s.edit.size();
        window_changed(hwnd);
        return 0;
    default:
        return 0;
    }
}

void typed(HWND hwnd, ComboState& s, char c)
{
    if (editable(hwnd) && (c == kCopyCode || c == kCutCode)) {
        // A cut goes on only if the text reached the clipboard; otherwise it would be lost. With
        // nothing selected, both keys do nothing.
        if (s.sel_start == s.sel_end || !copy_to_clipboard(hwnd, s.edit.substr(s.sel_start, s.sel_end - s.sel_start)))
            return;
        if (c == kCopyCode)
            return;
        c = '\b'; // a cut deletes the selection
    }
    if (editable(hwnd) && c == kPasteCode) {
        auto text = paste_from_clipboard(hwnd);
        if (!text)
            return;
        // The field has one line, so pasted text ends at its first line break; without one, all of
        // it is taken.
        std::string insert = text->substr(0, text->find_first_of("\r\n"));
        const std::size_t kept = s.edit.size() - (s.sel_end - s.sel_start);
        // The selected text makes room, as it is replaced. With a limit of 10 and 8 characters, 3
        // of them selected, 5 are kept and at most 5 go in. The comparison comes before the
        // subtraction because CB_LIMITTEXT can set a limit below the present length, and the
        // unsigned difference would wrap.
        insert.resize(std::min(insert.size(), s.limit > kept ? s.limit - kept : 0));
        s.edit.replace(s.sel_start, s.sel_end - s.sel_start, insert);
        s.sel_start = s.sel_end = s.sel_start + insert.size();
        edit_changed(hwnd, s);
        return;
    }
    if (!editable(hwnd)) {
        // A key in a drop-down list picks the next item starting with it.
        if (static_cast<unsigned char>(c) < 32)
            return;
        const int found = s.list.find(s.current, std::string(1, c), false);
        // If the search comes back to the item already chosen, nothing has changed and the parent
        // is not notified.
        if (found >= 0 && found != s.current) {
            s.current = found;
            show_selection(hwnd, s);
            notify_parent(hwnd, CBN_SELCHANGE);
        }
        return;
    }
    if (c == '\b') {
        // Without a selection, the character before the caret is made the selection and then
        // erased: in "abc" with the caret at 2, the range becomes 1 to 2 and "ac" is left with the
        // caret at 1.
        if (s.sel_start == s.sel_end && s.sel_start > 0)
            --s.sel_start;
        s.edit.erase(s.sel_start, s.sel_end - s.sel_start);
        s.sel_end = s.sel_start;
        edit_changed(hwnd, s);
        return;
    }
    // The cast matters: with a signed char, accented letters from 128 up would be negative and be
    // dropped with the control codes.
    if (static_cast<unsigned char>(c) < 32)
        return;
    const std::size_t kept = s.edit.size() - (s.sel_end - s.sel_start);
    // A full field still takes a character when something is selected, since the selection does
    // not count as kept.
    if (kept >= s.limit)
        return;
    s.edit.replace(s.sel_start, s.sel_end - s.sel_start, 1, c);
    s.sel_start = s.sel_end = s.sel_start + 1;
    edit_changed(hwnd, s);
}

} // namespace

LRESULT combobox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The shared pointer keeps the state alive for the whole call, even if a parent destroys the
    // window while handling a notification sent from here.
    auto state = control_state<ComboState>(hwnd);
    if (!state)
        return 0;
    auto& s = *state;
    auto& list = s.list;
    // Item indexes travel in the low word and are signed, so 0xFFFF means -1, which stands for no
    // item, or for no starting item in the searches.
    const int index = static_cast<INT16>(wParam);
    switch (message) {
    case WM_CREATE:
        if (auto* w = service().window(hwnd); w && editable(hwnd))
            s.edit = w->text;
        return 0;
    case CB_ADDSTRING: {
        // Sorting needs texts to compare, so CBS_SORT is ignored for items that are only values.
        const int at = list.add(item_from(hwnd, lParam), (style_of(hwnd) & CBS_SORT) && has_strings(hwnd));
        // An item placed at or before the chosen one pushes it down: with 2 chosen, an insertion
        // at 1 makes it 3. No choice stays -1, as positions start at 0.
        if (s.current >= at)
            ++s.current;
        return at;
    }
    case CB_INSERTSTRING: {
        const int at = list.insert(index, item_from(hwnd, lParam));
        if (at < 0)
            return CB_ERR;
        if (s.current >= at)
            ++s.current;
        return at;
    }
    case CB_DELETESTRING:
        if (!list.valid(index))
            return CB_ERR;
        list.items.erase(list.items.begin() + index);
        // Deleting the chosen item leaves no choice. An edit field keeps its text, which may be
        // the person's own; a drop-down list has to clear what it shows.
        if (s.current == index) {
            s.current = -1;
            if (!editable(hwnd))
                show_selection(hwnd, s);
        } else if (s.current > index) {
            --s.current;
        }
        return list.count();
    case CB_RESETCONTENT:
        list.items.clear();
        s.current = -1;
        // Clears the shown text as well, also in an edit field.
        show_selection(hwnd, s);
        return CB_OKAY;
    case CB_GETCOUNT:
        return list.count();
    case CB_GETCURSEL:
        return s.current >= 0 ? s.current : CB_ERR;
    case CB_SETCURSEL:
        // An invalid index such as -1 clears the choice and returns CB_ERR. As the program itself
        // made the change, CBN_SELCHANGE is not sent.
        s.current = list.valid(index) ? index : -1;
        show_selection(hwnd, s);
        return s.current >= 0 ? s.current : CB_ERR;
    case CB_GETLBTEXT: {
        if (!list.valid(index))
            return CB_ERR;
        auto& item = list.items[static_cast<std::size_t>(index)];
        // Without strings, the item's value is written instead of a text, and the answer is its
        // size of 4 bytes.
        if (!has_strings(hwnd)) {
            if (auto* data = win::pointer_from<DWORD>(lParam))
                *data = item.data;
            return 4;
        }
        auto* buffer = win::pointer_from<char>(lParam);
        // The message carries no buffer size, so the full text and its terminator are written: the
        // caller must have room for CB_GETLBTEXTLEN plus 1 bytes.
        return buffer ? copy_text(item.text, buffer, static_cast<int>(item.text.size()) + 1) : CB_ERR;
    }
    case CB_GETLBTEXTLEN:
        if (!list.valid(index))
            return CB_ERR;
        return has_strings(hwnd) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].text.size()) : 4;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
        const char* text = win::pointer_from<const char>(lParam);
        // The index is where the search starts; only CB_FINDSTRINGEXACT asks for a match of the
        // whole text.
        const int found = list.find(index, text ? text : "", message == CB_FINDSTRINGEXACT);
        if (found < 0)
            return CB_ERR;
        if (message == CB_SELECTSTRING) {
            s.current = found;
            show_selection(hwnd, s);
        }
        return found;
    }
    case CB_GETITEMDATA:
        return list.valid(index) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].data) : CB_ERR;
    case CB_SETITEMDATA:
        if (!list.valid(index))
            return CB_ERR;
        list.items[static_cast<std::size_t>(index)].data = static_cast<DWORD>(lParam);
        return CB_OKAY;
    case CB_LIMITTEXT:
        if (!editable(hwnd))
            return CB_ERR;
        // Zero stands for the largest limit, not for a field that takes nothing. Text already
        // longer than a new limit is not cut.
        s.limit = wParam == 0 ? 0xFFFF : wParam;
        return TRUE_;
    case CB_GETEDITSEL:
        if (!editable(hwnd))
            return CB_ERR;
        return MAKELONG(static_cast<WORD>(s.sel_start), static_cast<WORD>(s.sel_end));
    case CB_SETEDITSEL: {
        if (!editable(hwnd))
            return CB_ERR;
        const int from = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam)));
        const int to = static_cast<INT16>(HIWORD(static_cast<DWORD>(lParam)));
        // A negative end means the end of the text and larger values are cut to it. For "hello", 0
        // and -1 select 0 to 5; 4 and 1 are put in order as 1 to 4.
        const std::size_t a = from < 0 ? s.edit.size() : std::min<std::size_t>(static_cast<std::size_t>(from), s.edit.size());
        const std::size_t b = to < 0 ? s.edit.size() : std::min<std::size_t>(static_cast<std::size_t>(to), s.edit.size());
        s.sel_start = std::min(a, b);
        s.sel_end = std::max(a, b);
        return TRUE_;
    }
    case CB_SHOWDROPDOWN:
        set_dropped(hwnd, s, wParam != 0);
        return TRUE_;
    case CB_GETDROPPEDSTATE:
        return s.dropped ? TRUE_ : FALSE_;
    case CB_SETEXTENDEDUI:
        s.extended_ui = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return s.extended_ui ? TRUE_ : FALSE_;
    case CB_GETITEMHEIGHT:
        return s.item_height;
    case CB_SETITEMHEIGHT:
        // Heights from 1 to 255 are accepted.
        if (LOWORD(static_cast<DWORD>(lParam)) == 0 || LOWORD(static_cast<DWORD>(lParam)) > 255)
            return CB_ERR;
        s.item_height = LOWORD(static_cast<DWORD>(lParam));
        return CB_OKAY;
    case CB_GETDROPPEDCONTROLRECT:
        if (auto* rect = win::pointer_from<RECT>(lParam)) {
            GetWindowRect(hwnd, rect);
            // The list adds between one and eight rows below the window: at 16 pixels a row, 3
            // items add 48, 20 items add 128 and an empty list still adds 16.
            rect->bottom += s.item_height * std::min(8, std::max(1, list.count()));
        }
        return CB_OKAY;
    case CB_DIR:
        return CB_ERR;
    // Unlike choose(), this notifies even if the item was already chosen, as picking it in the
    // list is a choice too. The parent hears CBN_SELCHANGE before CBN_CLOSEUP.
    case kComboChooseMessage:
        if (!list.valid(index))
            return FALSE_;
        s.current = index;
        show_selection(hwnd, s);
        notify_parent(hwnd, CBN_SELCHANGE);
        set_dropped(hwnd, s, false);
        return TRUE_;
    case WM_SETTEXT: {
        const char* text = win::pointer_from<const char>(lParam);
        const std::string value = text ? text : "";
        if (!editable(hwnd)) {
            // A drop-down list can show only its items, so a text that matches none is refused and
            // the choice stays.
            const int found = list.find(-1, value, true);
            if (found < 0)
                return CB_ERR;
            s.current = found;
            show_selection(hwnd, s);
            return TRUE_;
        }
        s.edit = value;
        // The caret goes to the start, and the parent gets no edit notifications for a text the
        // program set.
        s.sel_start = s.sel_end = 0;
        if (auto* w = service().window(hwnd))
            w->text = s.edit;
        window_changed(hwnd);
        return TRUE_;
    }
    case WM_GETTEXT:
        return copy_text(s.edit, win::pointer_from<char>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s.edit.size());
    case WM_CHAR:
        typed(hwnd, s, static_cast<char>(wParam));
        return 0;
    case WM_SETFOCUS:
        notify_parent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KEYDOWN:
        return key_down(hwnd, s, wParam);
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            set_dropped(hwnd, s, !s.dropped);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_KILLFOCUS:
        // Closing first lets the parent hear CBN_CLOSEUP before CBN_KILLFOCUS.
        set_dropped(hwnd, s, false);
        notify_parent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        // The arrow is as wide as a scroll bar, at the right of the field.
        RECT client {};
        GetClientRect(hwnd, &client);
        const int x = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam)));
        // With a client width of 100 and an arrow of 16, clicks from x = 84 on toggle the list.
        // Clicks further left in an editable box only give it the focus.
        if (!editable(hwnd) || x >= client.right - GetSystemMetrics(SM_CXVSCROLL))
            set_dropped(hwnd, s, !s.dropped);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace win::detail
