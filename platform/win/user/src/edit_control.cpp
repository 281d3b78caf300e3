// The "edit" class: single- and multi-line text with a selection, a limit,
// undo of the last change and EN_ notifications to the parent. The
// selection follows the arrow keys (with Shift it grows from its anchor)
// and the mouse (a click places the caret, a drag or a Shift+click selects,
// a double click takes a word); Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z and the
// keys Ctrl+Ins, Shift+Del, Shift+Ins go through the clipboard. A
// multi-line edit scrolls by lines and by characters (WM_VSCROLL,
// WM_HSCROLL, EM_LINESCROLL, a click on its scroll bars); its positions
// are its scroll bars' (GetScrollPos). It keeps its caret in view: after
// a change, a caret move and EM_SETSEL (unless its wParam says not to) it
// scrolls to the caret's line and column when they are out of view.
#include "controls.h"

#include <win/display.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace win::detail {

namespace {

constexpr std::size_t kDefaultLimit = 30000;

struct EditState {
    std::string text;
    std::size_t start { 0 }; // selection, start <= end; the caret is at end
    std::size_t end { 0 };
    bool caret_at_start { false }; // a selection made leftwards: its anchor is end
    bool dragging { false };       // the left button selects
    std::size_t limit { kDefaultLimit };
    bool modified { false };
    std::optional<std::string> undo;
    char password { 0 };
};

bool multiline(HWND hwnd) { return (style_of(hwnd) & ES_MULTILINE) != 0; }

void sync_window_text(HWND hwnd, const EditState& s)
{
    if (auto* w = service().window(hwnd))
        w->text = s.text;
    window_changed(hwnd);
}

void show_caret(HWND hwnd, const EditState& s);

void changed(HWND hwnd, EditState& s)
{
    // The view shows the caret, inside the text when it got shorter.
    show_caret(hwnd, s);
    sync_window_text(hwnd, s);
    notify_parent(hwnd, EN_UPDATE);
    notify_parent(hwnd, EN_CHANGE);
}

// Start offsets of the lines (multi-line text breaks at "\r\n").
std::vector<std::size_t> line_starts(const std::string& text)
{
    std::vector<std::size_t> starts { 0 };
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n')
            starts.push_back(i + 2);
    return starts;
}

std::size_t line_of(const std::string& text, std::size_t index)
{
    const auto starts = line_starts(text);
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), index) - starts.begin()) - 1;
}

std::size_t line_length(const std::string& text, const std::vector<std::size_t>& starts, std::size_t line)
{
    if (line >= starts.size())
        return 0;
    const std::size_t from = starts[line];
    const std::size_t to = line + 1 < starts.size() ? starts[line + 1] - 2 : text.size();
    return to - from;
}

std::size_t line_length(const std::string& text, std::size_t line) { return line_length(text, line_starts(text), line); }

std::size_t widest_line(const std::string& text)
{
    std::size_t widest = 0;
    const auto starts = line_starts(text);
    for (std::size_t line = 0; line < starts.size(); ++line)
        widest = std::max(widest, line_length(text, starts, line));
    return widest;
}

// Shows the text from `line` and `column` on, kept inside the text.
void scroll_to(HWND hwnd, const EditState& s, long line, long column)
{
    const long last_line = static_cast<long>(line_starts(s.text).size()) - 1;
    const long last_column = static_cast<long>(widest_line(s.text));
    SetScrollPos(hwnd, SB_VERT, static_cast<int>(std::clamp(line, 0L, last_line)), TRUE_);
    SetScrollPos(hwnd, SB_HORZ, static_cast<int>(std::clamp(column, 0L, last_column)), TRUE_);
}

// Without a driver that draws, an edit's text fills its client area in
// cells of the system font's size.
constexpr long kCellWidth = 8;
constexpr long kCellHeight = 16;

// How much of a multi-line edit's text shows; `line` runs from the first
// column shown.
EditFit fit_of(HWND hwnd, std::string_view line)
{
    if (const auto fit = display_driver().edit_fit(hwnd, line))
        return *fit;
    RECT client {};
    GetClientRect(hwnd, &client);
    return { static_cast<int>(std::max(1L, static_cast<long>(client.bottom - client.top) / kCellHeight)),
        static_cast<std::size_t>(std::max(0L, static_cast<long>(client.right - client.left) / kCellWidth)) };
}

// The lines a page of the edit holds.
long page_lines(HWND hwnd) { return fit_of(hwnd, {}).lines; }

std::size_t caret(const EditState& s) { return s.caret_at_start ? s.start : s.end; }

// Scrolls a multi-line edit to its caret: to the caret's line when that is
// above or below the lines shown, sideways when its column lies left of the
// first column shown or past the width. The view stays inside the text.
void show_caret(HWND hwnd, const EditState& s)
{
    long first = GetScrollPos(hwnd, SB_VERT);
    long left = GetScrollPos(hwnd, SB_HORZ);
    if (multiline(hwnd)) {
        const auto starts = line_starts(s.text);
        const std::size_t at = std::min(caret(s), s.text.size());
        const auto line = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
        const std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 2 : s.text.size();
        const std::string_view text = std::string_view(s.text).substr(starts[line], end - starts[line]);
        const long column = static_cast<long>(at - starts[line]);
        left = std::max(0L, left);
        const auto fits_from = [&](long from) {
            const auto shown = static_cast<std::size_t>(std::min<long>(from, static_cast<long>(text.size())));
            return static_cast<std::size_t>(column - from) <= fit_of(hwnd, text.substr(shown)).columns;
        };
        const EditFit fit = fit_of(hwnd, text.substr(static_cast<std::size_t>(std::min<long>(left, static_cast<long>(text.size())))));
        if (static_cast<long>(line) < first)
            first = static_cast<long>(line);
        else if (static_cast<long>(line) >= first + fit.lines)
            first = static_cast<long>(line) - fit.lines + 1;
        if (column < left) {
            left = column;
        } else if (!fits_from(left)) {
            // The first column from which the caret still fits.
            long low = left + 1, high = column;
            while (low < high) {
                const long mid = low + (high - low) / 2;
                if (fits_from(mid))
                    high = mid;
                else
                    low = mid + 1;
            }
            left = low;
        }
    }
    scroll_to(hwnd, s, first, left);
}

constexpr long kPageColumns = 8;

// Where a scroll request moves a position of `now`, in steps of one and `page`.
long scrolled(WPARAM request, LPARAM lParam, long now, long page, long last)
{
    switch (request) {
    case SB_LINEUP: return now - 1;
    case SB_LINEDOWN: return now + 1;
    case SB_PAGEUP: return now - page;
    case SB_PAGEDOWN: return now + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return static_cast<long>(LOWORD(static_cast<DWORD>(lParam)));
    case SB_TOP: return 0;
    case SB_BOTTOM: return last;
    default: return now;
    }
}

// A click on a scroll bar of a multi-line edit: the request it makes, as
// WM_VSCROLL or WM_HSCROLL; false for a click on the text.
bool scroll_bar_click(HWND hwnd, LPARAM lParam)
{
    const DWORD style = style_of(hwnd);
    if (!(style & ES_MULTILINE))
        return false;
    RECT c {};
    GetClientRect(hwnd, &c);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const int x = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam)));
    const int y = static_cast<INT16>(HIWORD(static_cast<DWORD>(lParam)));
    const int text_right = (style & WS_VSCROLL) ? c.right - bar : c.right;
    const int text_bottom = (style & WS_HSCROLL) ? c.bottom - bar : c.bottom;
    if ((style & WS_VSCROLL) && x >= text_right && y < text_bottom) {
        const WPARAM request = y < c.top + bar ? SB_LINEUP : y >= text_bottom - bar ? SB_LINEDOWN
            : y < (c.top + text_bottom) / 2                                         ? SB_PAGEUP
                                                                                    : SB_PAGEDOWN;
        SendMessage(hwnd, WM_VSCROLL, request, 0);
        return true;
    }
    if ((style & WS_HSCROLL) && y >= text_bottom && x < text_right) {
        const WPARAM request = x < c.left + bar ? SB_LINELEFT : x >= text_right - bar ? SB_LINERIGHT
            : x < (c.left + text_right) / 2                                          ? SB_PAGELEFT
                                                                                     : SB_PAGERIGHT;
        SendMessage(hwnd, WM_HSCROLL, request, 0);
        return true;
    }
    return x >= text_right || y >= text_bottom; // the corner between two bars
}

// Puts `insert` in place of the selection, within the limit. Returns false
// when nothing could change.
bool replace_selection(HWND hwnd, EditState& s, std::string insert, bool can_undo)
{
    if (!multiline(hwnd)) {
        // One line only: a line break ends what is inserted.
        if (auto brk = insert.find_first_of("\r\n"); brk != std::string::npos)
            insert.erase(brk);
    }
    const std::size_t kept = s.text.size() - (s.end - s.start);
    const std::size_t room = s.limit > kept ? s.limit - kept : 0;
    bool truncated = false;
    if (insert.size() > room) {
        insert.resize(room);
        truncated = true;
    }
    if (insert.empty() && s.start == s.end) {
        if (truncated)
            notify_parent(hwnd, EN_MAXTEXT);
        return false;
    }
    if (can_undo)
        s.undo = s.text;
    s.text.replace(s.start, s.end - s.start, insert);
    s.start = s.end = s.start + insert.size();
    s.modified = true;
    changed(hwnd, s);
    if (truncated)
        notify_parent(hwnd, EN_MAXTEXT);
    return true;
}

void typed(HWND hwnd, EditState& s, char c)
{
    switch (c) {
    case kCopyCode:
        SendMessage(hwnd, WM_COPY, 0, 0);
        return;
    case kCutCode:
        SendMessage(hwnd, WM_CUT, 0, 0);
        return;
    case kPasteCode:
        SendMessage(hwnd, WM_PASTE, 0, 0);
        return;
    case kUndoCode:
        SendMessage(hwnd, EM_UNDO, 0, 0);
        return;
    default:
        break;
    }
    if (style_of(hwnd) & ES_READONLY)
        return;
    if (c == '\b') {
        if (s.start == s.end && s.start > 0) {
            // A line break goes as a whole.
            const bool crlf = s.start >= 2 && s.text.compare(s.start - 2, 2, "\r\n") == 0;
            s.start -= crlf ? 2 : 1;
        }
        replace_selection(hwnd, s, {}, true);
        return;
    }
    if (c == '\r') {
        if (multiline(hwnd))
            replace_selection(hwnd, s, "\r\n", true);
        return;
    }
    if (c == '\t' && !multiline(hwnd))
        return;
    if (static_cast<unsigned char>(c) < 32 && c != '\t')
        return;
    const DWORD style = style_of(hwnd);
    if (style & ES_UPPERCASE)
        c = text::to_upper(c);
    else if (style & ES_LOWERCASE)
        c = text::to_lower(c);
    replace_selection(hwnd, s, std::string(1, c), true);
}

std::size_t anchor(const EditState& s) { return s.caret_at_start ? s.end : s.start; }

// Moves the caret; with `extend` the selection runs from its anchor to it.
void move_caret(HWND hwnd, EditState& s, std::size_t to, bool extend)
{
    const std::size_t from = extend ? anchor(s) : to;
    s.start = std::min(from, to);
    s.end = std::max(from, to);
    s.caret_at_start = to < from;
    show_caret(hwnd, s);
    window_changed(hwnd);
}

bool held(WPARAM key) { return GetKeyState(static_cast<int>(key)) < 0; }

// One character before or after an offset; a line break counts as one.
std::size_t step_back(const std::string& text, std::size_t at)
{
    if (at == 0)
        return 0;
    return at >= 2 && text.compare(at - 2, 2, "\r\n") == 0 ? at - 2 : at - 1;
}

std::size_t step_forward(const std::string& text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    return text.compare(at, 2, "\r\n") == 0 ? at + 2 : at + 1;
}

// The caret on the line above (-1) or below (+1), in the same column where it fits.
std::size_t line_step(const std::string& text, std::size_t at, int direction)
{
    const auto starts = line_starts(text);
    const std::size_t line = line_of(text, at);
    if ((direction < 0 && line == 0) || (direction > 0 && line + 1 >= starts.size()))
        return at;
    const std::size_t column = at - starts[line];
    const std::size_t target = direction < 0 ? line - 1 : line + 1;
    return starts[target] + std::min(column, line_length(text, target));
}

bool word_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0xC0; }

void select_word(HWND hwnd, EditState& s, std::size_t at)
{
    std::size_t from = std::min(at, s.text.size());
    std::size_t to = from;
    while (from > 0 && word_character(s.text[from - 1]))
        --from;
    while (to < s.text.size() && word_character(s.text[to]))
        ++to;
    s.start = from;
    s.end = to;
    s.caret_at_start = false;
    show_caret(hwnd, s);
    window_changed(hwnd);
}

// Where the mouse points in the text, as the display draws it.
std::optional<std::size_t> offset_at(HWND hwnd, const EditState& s, LPARAM lParam)
{
    const POINT point { static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam))), static_cast<INT16>(HIWORD(static_cast<DWORD>(lParam))) };
    const auto at = display_driver().edit_offset_at(hwnd, point);
    if (!at)
        return std::nullopt;
    return std::min(*at, s.text.size());
}

LRESULT key_down(HWND hwnd, EditState& s, WPARAM key)
{
    const bool shift = held(VK_SHIFT);
    const std::size_t at = caret(s);
    switch (key) {
    case VK_DELETE:
        if (shift) {
            SendMessage(hwnd, WM_CUT, 0, 0);
            return 0;
        }
        if (style_of(hwnd) & ES_READONLY)
            return 0;
        if (s.start == s.end)
            s.end = step_forward(s.text, s.end);
        replace_selection(hwnd, s, {}, true);
        return 0;
    case VK_INSERT:
        if (held(VK_CONTROL))
            SendMessage(hwnd, WM_COPY, 0, 0);
        else if (shift)
            SendMessage(hwnd, WM_PASTE, 0, 0);
        return 0;
    case VK_LEFT:
        // Without Shift a selection collapses to its start.
        move_caret(hwnd, s, !shift && s.start != s.end ? s.start : step_back(s.text, at), shift);
        return 0;
    case VK_RIGHT:
        move_caret(hwnd, s, !shift && s.start != s.end ? s.end : step_forward(s.text, at), shift);
        return 0;
    case VK_UP:
    case VK_DOWN:
        if (multiline(hwnd))
            move_caret(hwnd, s, line_step(s.text, at, key == VK_UP ? -1 : 1), shift);
        return 0;
    case VK_HOME:
        move_caret(hwnd, s, line_starts(s.text)[line_of(s.text, at)], shift);
        return 0;
    case VK_END: {
        const std::size_t line = line_of(s.text, at);
        move_caret(hwnd, s, line_starts(s.text)[line] + line_length(s.text, line), shift);
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace

LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto state = control_state<EditState>(hwnd);
    if (!state)
        return 0;
    auto& s = *state;
    switch (message) {
    case WM_CREATE:
        if (auto* w = service().window(hwnd))
            s.text = w->text;
        if (style_of(hwnd) & ES_PASSWORD)
            s.password = '*';
        return 0;
    case WM_SETTEXT: {
        const char* text = win::pointer_from<const char>(lParam);
        s.text = text ? text : "";
        SetScrollPos(hwnd, SB_VERT, 0, FALSE_);
        SetScrollPos(hwnd, SB_HORZ, 0, FALSE_);
        s.start = s.end = 0;
        s.modified = false;
        s.undo.reset();
        changed(hwnd, s);
        return TRUE_;
    }
    case WM_GETTEXT:
        return copy_text(s.text, win::pointer_from<char>(lParam), wParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s.text.size());
    case EM_GETSEL:
        return MAKELONG(static_cast<WORD>(s.start), static_cast<WORD>(s.end));
    case EM_SETSEL: {
        const int from = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam)));
        const int to = static_cast<INT16>(HIWORD(static_cast<DWORD>(lParam)));
        const std::size_t size = s.text.size();
        if (from < 0) {
            s.start = s.end = caret(s); // no selection, the caret stays
            s.caret_at_start = false;
            window_changed(hwnd);
            return TRUE_;
        }
        std::size_t a = std::min<std::size_t>(static_cast<std::size_t>(from), size);
        std::size_t b = to < 0 ? size : std::min<std::size_t>(static_cast<std::size_t>(to), size);
        s.start = std::min(a, b);
        s.end = std::max(a, b);
        s.caret_at_start = false;
        if (wParam == 0) // 1: the caret is not scrolled into view
            show_caret(hwnd, s);
        window_changed(hwnd);
        return TRUE_;
    }
    case EM_REPLACESEL: {
        const char* text = win::pointer_from<const char>(lParam);
        replace_selection(hwnd, s, text ? text : "", true);
        return 0;
    }
    case EM_GETLINECOUNT:
        return multiline(hwnd) ? static_cast<LRESULT>(line_starts(s.text).size()) : 1;
    case EM_LINEINDEX: {
        const auto starts = line_starts(s.text);
        const std::size_t line = static_cast<INT16>(wParam) < 0 ? line_of(s.text, s.end) : wParam;
        return line < starts.size() ? static_cast<LRESULT>(starts[line]) : -1;
    }
    case EM_LINEFROMCHAR: {
        const std::size_t index = static_cast<INT16>(wParam) < 0 ? s.end : std::min<std::size_t>(wParam, s.text.size());
        return static_cast<LRESULT>(line_of(s.text, index));
    }
    case EM_LINELENGTH: {
        const std::size_t index = static_cast<INT16>(wParam) < 0 ? s.end : std::min<std::size_t>(wParam, s.text.size());
        return static_cast<LRESULT>(line_length(s.text, line_of(s.text, index)));
    }
    case EM_GETLINE: {
        auto* buffer = win::pointer_from<char>(lParam);
        const auto starts = line_starts(s.text);
        if (!buffer || wParam >= starts.size())
            return 0;
        WORD room = 0;
        std::memcpy(&room, buffer, sizeof room);
        const std::size_t n = std::min<std::size_t>(line_length(s.text, wParam), room);
        std::memcpy(buffer, s.text.data() + starts[wParam], n);
        return static_cast<LRESULT>(n);
    }
    case EM_LIMITTEXT:
        s.limit = wParam == 0 ? 0xFFFF : wParam;
        return 0;
    case EM_GETMODIFY:
        return s.modified ? TRUE_ : FALSE_;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_CANUNDO:
        return s.undo ? TRUE_ : FALSE_;
    case EM_UNDO:
    case WM_UNDO:
        if (!s.undo)
            return FALSE_;
        std::swap(s.text, *s.undo);
        s.start = s.end = std::min(s.end, s.text.size());
        s.modified = true;
        changed(hwnd, s);
        return TRUE_;
    case EM_EMPTYUNDOBUFFER:
        s.undo.reset();
        return 0;
    case EM_SETREADONLY:
        if (auto* w = service().window(hwnd))
            w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
        return TRUE_;
    case EM_SETPASSWORDCHAR:
        s.password = static_cast<char>(wParam);
        return 0;
    case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(s.password);
    case EM_GETFIRSTVISIBLELINE:
        return multiline(hwnd) ? GetScrollPos(hwnd, SB_VERT) : 0;
    case EM_LINESCROLL:
        // LOWORD(lParam) lines down, HIWORD(lParam) characters right (either signed).
        if (!multiline(hwnd))
            return FALSE_;
        scroll_to(hwnd, s, GetScrollPos(hwnd, SB_VERT) + static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam))),
            GetScrollPos(hwnd, SB_HORZ) + static_cast<INT16>(HIWORD(static_cast<DWORD>(lParam))));
        return TRUE_;
    case WM_VSCROLL:
        if (multiline(hwnd)) {
            const long last = static_cast<long>(line_starts(s.text).size()) - 1;
            scroll_to(hwnd, s, scrolled(wParam, lParam, GetScrollPos(hwnd, SB_VERT), page_lines(hwnd), last), GetScrollPos(hwnd, SB_HORZ));
        }
        return 0;
    case WM_HSCROLL:
        if (multiline(hwnd)) {
            const long last = static_cast<long>(widest_line(s.text));
            scroll_to(hwnd, s, GetScrollPos(hwnd, SB_VERT), scrolled(wParam, lParam, GetScrollPos(hwnd, SB_HORZ), kPageColumns, last));
        }
        return 0;
    case EM_GETHANDLE:
    case EM_GETTHUMB:
        return 0;
    case EM_FMTLINES:
        return static_cast<LRESULT>(wParam);
    case EM_SETTABSTOPS:
        return TRUE_;
    case WM_CHAR:
        typed(hwnd, s, static_cast<char>(wParam));
        return 0;
    case WM_KEYDOWN:
        return key_down(hwnd, s, wParam);
    case WM_CLEAR:
        if (!(style_of(hwnd) & ES_READONLY))
            replace_selection(hwnd, s, {}, true);
        return 0;
    case WM_COPY:
    case WM_CUT:
        if (s.start == s.end || s.password)
            return 0;
        if (!copy_to_clipboard(hwnd, s.text.substr(s.start, s.end - s.start)))
            return 0;
        if (message == WM_CUT && !(style_of(hwnd) & ES_READONLY))
            replace_selection(hwnd, s, {}, true);
        return 0;
    case WM_PASTE:
        if (style_of(hwnd) & ES_READONLY)
            return 0;
        if (auto text = paste_from_clipboard(hwnd))
            replace_selection(hwnd, s, *text, true);
        return 0;
    case WM_SETFOCUS:
        notify_parent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        notify_parent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return 0x0080 | 0x0008 | 0x0001 | (multiline(hwnd) ? 0x0004 : 0); // WANTCHARS HASSETSEL WANTARROWS [WANTALLKEYS]
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        if (scroll_bar_click(hwnd, lParam))
            return 0;
        if (auto at = offset_at(hwnd, s, lParam)) {
            move_caret(hwnd, s, *at, (wParam & MK_SHIFT) != 0);
            s.dragging = true;
            SetCapture(hwnd);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (s.dragging && (wParam & MK_LBUTTON))
            if (auto at = offset_at(hwnd, s, lParam))
                move_caret(hwnd, s, *at, true);
        return 0;
    case WM_LBUTTONUP:
        if (s.dragging) {
            s.dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (auto at = offset_at(hwnd, s, lParam))
            select_word(hwnd, s, *at);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace win::detail
