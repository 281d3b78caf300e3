// The built-in controls drawn from the state their messages report:
// buttons, check boxes, radio buttons, group boxes, edits with caret and
// selection, list boxes and combo boxes with scroll bars, static text.
#include "painter.h"

#include <cairo.h>

#include <text/ascii.h>

#include <algorithm>
#include <cstring>

namespace gdi::detail {

namespace {

// Paints the built-in controls from what their windows answer to messages at that moment, keeping
// no state between calls. paint_control picks the painter by class name. Edits go through
// edit_layout, which edit_offset_at and edit_fit also use, so that a point is matched to the text
// where it was drawn. List boxes and combo lists share paint_items, with the messages to send
// passed in. drop_list_layout gives the size of a dropped list to both its rendering and its hit
// test.
constexpr int kCheckSize = 12;
// The gap at the sides of edit text and before the text of list items, in pixels.
constexpr int kTextPad = 2;

Rgb text_colour(HWND hwnd) { return IsWindowEnabled(hwnd) ? colors::black : colors::shadow; }

void focus_rect(Canvas& canvas, const RECT& r)
{
    cairo_t* cr = canvas.cairo();
    // The dash pattern would otherwise stay on the context and break up lines drawn later.
    cairo_save(cr);
    const double dash[] = { 1.0 };
    cairo_set_dash(cr, dash, 1, 0);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The half pixel and the size less one put the stroke on the outermost pixels inside r: a
    // width of 10 runs from 0.5 to 9.5.
    cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void paint_push_button(Canvas& canvas, HWND hwnd, const RECT& c, DWORD kind)
{
    const LRESULT state = SendMessage(hwnd, BM_GETSTATE, 0, 0);
    // The state word also holds the check state and the focus, so the pushed bit is picked out.
    const bool pushed = state & 4;
    const bool focused = GetFocus() == hwnd;
    canvas.fill(c, colors::face);
    // The face and the text area are derived from this width, so the thicker outline narrows them
    // instead of growing outwards.
    const int outline = (kind == BS_DEFPUSHBUTTON || focused) ? 2 : 1;
    canvas.frame(c, colors::black, outline);
    const RECT face = shrink(c, outline);
    if (pushed)
        canvas.frame(face, colors::shadow);
    else
        canvas.bevel(face, colors::white, colors::shadow, 2);
    RECT text = shrink(face, 2);
    // Moving the left edge by two shifts the centred text by one pixel to the right, following the
    // pressed face.
    if (pushed) {
        text.left += 2;
        text.top += 2;
    }
    TextStyle style;
    style.align = Align::Center;
    canvas.text(text, window_text(hwnd), text_colour(hwnd), style);
    if (focused) {
        // Measured without the centring, which does not change the size. The rectangle is then
        // held within the text area, so a long caption cannot push it over the bevel.
        const POINT size = canvas.text_size(window_text(hwnd));
        const int cx = (text.left + text.right) / 2;
        const int cy = (text.top + text.bottom) / 2;
        focus_rect(canvas, { std::max(text.left, cx - size.x / 2 - 2), std::max(text.top, cy - size.y / 2 - 1),
                               std::min(text.right, cx + size.x / 2 + 3), std::min(text.bottom, cy + size.y / 2 + 1) });
    }
}

void paint_check_or_radio(Canvas& canvas, HWND hwnd, const RECT& c, DWORD kind)
{
    const LRESULT check = SendMessage(hwnd, BM_GETCHECK, 0, 0);
    const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    const bool left_text = window_style(hwnd) & BS_LEFTTEXT;
    // Centres the box in the height: in a client area 20 high it starts at 4.
    const int top = (c.top + c.bottom - kCheckSize) / 2;
    const int left = left_text ? c.right - kCheckSize - 1 : c.left + 1;
    const RECT box { left, top, left + kCheckSize, top + kCheckSize };
    if (radio) {
        cairo_t* cr = canvas.cairo();
        cairo_save(cr);
        // The canvas turns smoothing off for its straight edges; a circle this small needs it, and
        // the save and restore keep the change local.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        const double cx = box.left + kCheckSize / 2.0, cy = box.top + kCheckSize / 2.0;
        // Half a pixel less than the box's half width leaves room for the outline: 5.5 plus half a
        // line makes 6.
        cairo_arc(cr, cx, cy, kCheckSize / 2.0 - 0.5, 0, 6.2832);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Keeps the path, so that the same circle can be outlined.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        if (check) {
            cairo_arc(cr, cx, cy, kCheckSize / 4.0, 0, 6.2832);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    } else {
        // The indeterminate state is not zero either, so it gets the cross below as well, but on
        // the face colour.
        canvas.fill(box, check == BST_INDETERMINATE ? colors::face : colors::white);
        canvas.frame(box, colors::black);
        if (check) {
            // Both strokes run from pixel 2 to pixel 9 of the 12, leaving two free on each side.
            canvas.line(box.left + 2, box.top + 2, box.right - 3, box.bottom - 3, colors::black);
            canvas.line(box.right - 3, box.top + 2, box.left + 2, box.bottom - 3, colors::black);
        }
    }
    // The text takes what the box leaves, with a gap of four pixels, on whichever side the box is
    // not.
    RECT text = c;
    if (left_text)
        text.right = box.left - 4;
    else
        text.left = box.right + 4;
    canvas.text(text, window_text(hwnd), text_colour(hwnd));
    if (GetFocus() == hwnd) {
        const POINT size = canvas.text_size(window_text(hwnd));
        const int cy = (c.top + c.bottom) / 2;
        focus_rect(canvas, { text.left - 1, cy - size.y / 2 - 1, std::min(text.right, text.left + size.x + 2), cy + size.y / 2 + 1 });
    }
}

void paint_group_box(Canvas& canvas, HWND hwnd, const RECT& c)
{
    const std::string text = window_text(hwnd);
    // An empty caption is measured as "X", so that the frame's top line lies at the same height
    // with or without a caption.
    const POINT size = canvas.text_size(text.empty() ? "X" : text);
    const int line_y = c.top + size.y / 2;
    canvas.frame({ c.left, line_y, c.right, c.bottom }, colors::black);
    if (!text.empty()) {
        // The label covers the frame's line behind the caption, so it is filled after the frame. A
        // text 30 wide in a box at 0 gives a label from 8 to 42 with the text at 10; the cap
        // leaves a piece of the line at the right.
        const RECT label { c.left + 8, c.top, std::min(c.right - 4, c.left + 8 + size.x + 4), c.top + size.y };
        canvas.fill(label, colors::face);
        canvas.text({ label.left + 2, label.top, label.right, label.bottom }, text, text_colour(hwnd));
    }
}

void paint_button(Canvas& canvas, HWND hwnd, const RECT& c)
{
    // The low four bits hold the kind of button; flags such as BS_LEFTTEXT lie above them. Kinds
    // not listed below are drawn as check boxes or radio buttons.
    const DWORD kind = window_style(hwnd) & 0x0F;
    switch (kind) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_USERBUTTON:
    case BS_OWNERDRAW:
        paint_push_button(canvas, hwnd, c, kind);
        break;
    case BS_GROUPBOX:
        paint_group_box(canvas, hwnd, c);
        break;
    default:
        paint_check_or_radio(canvas, hwnd, c, kind);
        break;
    }
}

// Drawing, the caret, the selection and hit testing must share this style: another weight or '&'
// handling would move the measured offsets away from the drawn characters. An '&' in edit text
// stands for itself.
TextStyle edit_text_style()
{
    TextStyle plain;
    plain.mnemonic = false;
    plain.bold = false;
    plain.align = Align::Left;
    return plain;
}

// One line of edit text with its selection and caret; offsets into the line.
void paint_edit_line(Canvas& canvas, const RECT& r, const std::string& line, int sel_start, int sel_end, int caret, bool enabled)
{
    const TextStyle plain = edit_text_style();
    // Measures the whole beginning of the line rather than adding up characters, so kerning and
    // the like are included. Offsets outside the line are taken to its nearest end.
    auto x_of = [&](int offset) {
        return r.left + canvas.text_size(line.substr(0, static_cast<std::size_t>(std::clamp(offset, 0, static_cast<int>(line.size())))), plain).x;
    };
    canvas.text(r, line, enabled ? colors::black : colors::shadow, plain);
    // The line is drawn in full first, then the band and the selected part go over it in white.
    // That part may run to r.right, so its last character is not cut at the band's edge. sel_start
    // must lie within the line, since substr throws beyond its end.
    if (sel_start < sel_end) {
        const RECT band { x_of(sel_start), r.top, x_of(sel_end), r.bottom };
        canvas.fill(band, colors::highlight);
        canvas.text({ band.left, r.top, r.right, r.bottom },
            line.substr(static_cast<std::size_t>(sel_start), static_cast<std::size_t>(sel_end - sel_start)), colors::white, plain);
    }
    // A negative caret means none is shown.
    if (caret >= 0) {
        const int x = x_of(caret);
        canvas.fill({ x, r.top + 1, x + 1, r.bottom - 1 }, colors::black);
    }
}

// How an edit lays out its text: where the lines go, how tall one is, and
// each line shown with the offset of its start in the text.
struct EditLine {
    // Counts the columns scrolled out on the left too, so adding a position in text to it gives an
    // offset into the whole text.
    int offset { 0 };
    std::string text;
};

struct EditLayout {
    RECT area;             // where the first shown line starts, padding excluded
    RECT scroll_bar;       // empty without one
    RECT horizontal_bar;   // empty without one
    int line_height { 0 };
    int first { 0 };       // the first line shown
    int first_column { 0 }; // the characters scrolled out of view on the left
    // Taken before the columns on the left are cut off, so it does not shrink while scrolling
    // sideways.
    int widest { 0 };      // the longest shown line's length
    std::vector<EditLine> lines; // from the first line shown, from its first column shown
};

EditLayout edit_layout(Canvas& canvas, HWND hwnd, const RECT& c)
{
    const DWORD style = window_style(hwnd);
    std::string text = window_text(hwnd);
    const char password = static_cast<char>(SendMessage(hwnd, EM_GETPASSWORDCHAR, 0, 0));
    // One mask character for each real one keeps the length, so selection and caret offsets still
    // fit.
    if (password && (style & ES_PASSWORD))
        std::fill(text.begin(), text.end(), password);
    EditLayout layout;
    layout.line_height = canvas.text_size("Xy", edit_text_style()).y + 1;
    // A single line takes the full client height as its line height, so edit_fit counts one line
    // and scrolling does not enter into it.
    if (!(style & ES_MULTILINE)) {
        layout.area = { c.left + kTextPad, c.top, c.right - kTextPad, c.bottom };
        layout.line_height = c.bottom - c.top;
        layout.lines.push_back({ 0, text });
        return layout;
    }
    RECT area = c;
    // Both bars are taken off the area before either is placed, so each stops short of the corner
    // where they would meet.
    if (style & WS_VSCROLL)
        area.right -= kScrollWidth;
    if (style & WS_HSCROLL)
        area.bottom -= kScrollWidth;
    if (style & WS_VSCROLL)
        layout.scroll_bar = { area.right, c.top, c.right, area.bottom };
    if (style & WS_HSCROLL)
        layout.horizontal_bar = { c.left, area.bottom, area.right, c.bottom };
    layout.area = { area.left + kTextPad, area.top + 1, area.right - kTextPad, area.bottom };
    layout.first = static_cast<int>(SendMessage(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0));
    // The horizontal scroll position is counted in characters, not pixels.
    layout.first_column = std::max(0, GetScrollPos(hwnd, SB_HORZ));
    int index = 0;
    std::size_t pos = 0;
    // Counts lines from the start of the text, since the first visible one is known by number
    // alone. Empty text yields one empty line, and text ending in a newline has an empty last
    // line: "ab\n" gives "ab" at 0 and "" at 3.
    for (;;) {
        const std::size_t nl = text.find('\n', pos);
        const bool last = nl == std::string::npos;
        if (index >= layout.first) {
            // A line that fits in part is still taken; the first one starting at or below the
            // bottom ends the walk. An area without height therefore yields no lines.
            if (layout.area.top + (index - layout.first) * layout.line_height >= layout.area.bottom)
                break;
            std::string line = text.substr(pos, last ? std::string::npos : nl - pos);
            // The '\r' is not shown but still counts in the offsets: in "ab\r\ncd" the second line
            // starts at 4.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            layout.widest = std::max(layout.widest, static_cast<int>(line.size()));
            // A line shorter than the scrolled columns becomes empty with its offset at its end:
            // "abc" at 10 with five columns hidden gives offset 13.
            const std::size_t cut = std::min<std::size_t>(static_cast<std::size_t>(layout.first_column), line.size());
            layout.lines.push_back({ static_cast<int>(pos + cut), line.substr(cut) });
        }
        if (last)
            break;
        pos = nl + 1;
        ++index;
    }
    return layout;
}

void paint_edit(Canvas& canvas, HWND hwnd, const RECT& c)
{
    canvas.fill(c, IsWindowEnabled(hwnd) ? colors::white : colors::face);
    const EditLayout layout = edit_layout(canvas, hwnd, c);
    if (layout.scroll_bar.right > layout.scroll_bar.left) {
        const int lines = static_cast<int>(SendMessage(hwnd, EM_GETLINECOUNT, 0, 0));
        paint_vertical_scroll_bar(canvas, layout.scroll_bar, layout.first, std::max(0, lines - 1));
    }
    // The range reaches at least to the current column, as the shown lines may all be shorter than
    // the distance scrolled.
    if (layout.horizontal_bar.right > layout.horizontal_bar.left)
        paint_horizontal_scroll_bar(canvas, layout.horizontal_bar, layout.first_column, std::max(layout.widest, layout.first_column));
    // With both bars present neither covers the corner between them.
    if (layout.scroll_bar.right > layout.scroll_bar.left && layout.horizontal_bar.right > layout.horizontal_bar.left)
        canvas.fill({ layout.scroll_bar.left, layout.horizontal_bar.top, c.right, c.bottom }, colors::face);
    // The answer packs the start of the selection in the low word and its end in the high word;
    // the caret is drawn at the end.
    const LRESULT sel = SendMessage(hwnd, EM_GETSEL, 0, 0);
    const int start = LOWORD(static_cast<DWORD>(sel));
    const int end = HIWORD(static_cast<DWORD>(sel));
    const bool focused = GetFocus() == hwnd;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const auto& line = layout.lines[i];
        const int y = layout.area.top + static_cast<int>(i) * layout.line_height;
        const int len = static_cast<int>(line.text.size());
        // Maps a text offset into this line. For a line at 10 with 5 characters, a selection from
        // 3 to 12 becomes 0 to 2; one that misses the line gets equal ends and so draws no band.
        auto local = [&](int o) { return std::clamp(o - line.offset, 0, len); };
        // Both ends count, so the caret can stand after the last character. The line break lies
        // between one line's end and the next one's start, so they do not both claim it.
        const bool caret_here = focused && end >= line.offset && end <= line.offset + len;
        paint_edit_line(canvas, { layout.area.left, y, layout.area.right, y + layout.line_height }, line.text, focused ? local(start) : 0,
            focused ? local(end) : 0, caret_here ? end - line.offset : -1, IsWindowEnabled(hwnd));
    }
}

struct ListView {
    int count { 0 };
    int top { 0 };
    int item_height { 16 };
    // The selected item, or in a list box with multiple selection the one with the caret, which
    // need not be selected.
    int current { -1 };
    bool multiple { false };
};

void paint_items(Canvas& canvas, HWND hwnd, const RECT& c, const ListView& v, UINT get_text, UINT get_len, UINT get_sel)
{
    canvas.fill(c, colors::white);
    RECT area = c;
    // Counts whole rows, at least one: 100 pixels with rows of 16 show 6, and ten items then give
    // the bar a range of 4.
    const int visible = std::max(1, (c.bottom - c.top) / std::max(1, v.item_height));
    if (v.count > visible || (window_style(hwnd) & WS_VSCROLL)) {
        area.right -= kScrollWidth;
        paint_vertical_scroll_bar(canvas, { area.right, c.top, c.right, c.bottom }, v.top, std::max(0, v.count - visible));
    }
    const bool focused = GetFocus() == hwnd;
    for (int i = v.top; i < v.count; ++i) {
        const int y = area.top + (i - v.top) * v.item_height;
        // A row cut by the bottom edge is still drawn; the first one wholly below it ends the
        // loop.
        if (y >= area.bottom)
            break;
        const LRESULT len = SendMessage(hwnd, get_len, static_cast<WPARAM>(i), 0);
        // An error comes back as a negative length and leaves an empty text. The extra byte holds
        // the terminator that the message writes.
        std::string text(static_cast<std::size_t>(std::max<LRESULT>(len, 0)) + 1, '\0');
        SendMessage(hwnd, get_text, static_cast<WPARAM>(i), win::lparam_from(text.data()));
        text.resize(std::strlen(text.c_str()));
        // Without a selection message the current item is the selected one. With one, just a
        // positive answer counts, so an error is not taken for a selection.
        const bool selected = get_sel ? SendMessage(hwnd, get_sel, static_cast<WPARAM>(i), 0) > 0 : i == v.current;
        const RECT row { area.left, y, area.right, y + v.item_height };
        if (selected)
            canvas.fill(row, colors::highlight);
        TextStyle style;
        style.mnemonic = false;
        style.bold = false;
        canvas.text({ row.left + kTextPad, row.top, row.right, row.bottom }, text, selected ? colors::white : text_colour(hwnd), style);
        // In a multiple selection this marks the caret's item, whether it is selected or not.
        if (focused && i == v.current)
            focus_rect(canvas, row);
    }
}

void paint_listbox(Canvas& canvas, HWND hwnd, const RECT& c)
{
    ListView v;
    v.count = static_cast<int>(SendMessage(hwnd, LB_GETCOUNT, 0, 0));
    v.top = static_cast<int>(SendMessage(hwnd, LB_GETTOPINDEX, 0, 0));
    // At least one, since a height of zero would leave the rows in paint_items on the same spot
    // and the loop would not reach the bottom edge.
    v.item_height = std::max(1, static_cast<int>(SendMessage(hwnd, LB_GETITEMHEIGHT, 0, 0)));
    v.multiple = window_style(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
    // With multiple selection the current item just carries the focus mark, and LB_GETSEL is asked
    // about each row drawn.
    v.current = v.multiple ? static_cast<int>(SendMessage(hwnd, LB_GETCARETINDEX, 0, 0)) : static_cast<int>(SendMessage(hwnd, LB_GETCURSEL, 0, 0));
    paint_items(canvas, hwnd, c, v, LB_GETTEXT, LB_GETTEXTLEN, v.multiple ? LB_GETSEL : 0);
}

// A combo box's list in r, framed, from item `top`.
void paint_combo_list(Canvas& canvas, HWND hwnd, const RECT& r, int top)
{
    // A simple combo box no taller than its field has no room for a list.
    if (r.bottom <= r.top)
        return;
    ListView v;
    v.count = static_cast<int>(SendMessage(hwnd, CB_GETCOUNT, 0, 0));
    v.top = top;
    v.item_height = std::max(1, static_cast<int>(SendMessage(hwnd, CB_GETITEMHEIGHT, 0, 0)));
    v.current = static_cast<int>(SendMessage(hwnd, CB_GETCURSEL, 0, 0));
    // The items keep one pixel inside r for the frame, which drop_list_layout allows for in its
    // height.
    paint_items(canvas, hwnd, shrink(r, 1), v, CB_GETLBTEXT, CB_GETLBTEXTLEN, 0);
    canvas.frame(r, colors::black);
}

void paint_combobox(Canvas& canvas, HWND hwnd, const RECT& c)
{
    const DWORD kind = window_style(hwnd) & 0x3;
    const int item_height = std::max(1, static_cast<int>(SendMessage(hwnd, CB_GETITEMHEIGHT, 0, 0)));
    // The field is one item high plus room for borders, but no higher than the client area; a
    // simple combo box uses the rest below for its list.
    const int field_height = std::min<int>(c.bottom - c.top, item_height + 6);
    const RECT field { c.left, c.top, c.right, c.top + field_height };
    RECT text_area = field;
    if (kind != CBS_SIMPLE) {
        const RECT button { field.right - kScrollWidth - 1, field.top, field.right, field.bottom };
        paint_raised_box(canvas, shrink(button, 1));
        canvas.frame(button, colors::black);
        paint_arrow(canvas, button, 1, colors::black);
        // The text area ends where the button starts, so their two frames lie side by side without
        // overlapping.
        text_area.right = button.left;
    }
    canvas.fill(shrink(text_area, 1), IsWindowEnabled(hwnd) ? colors::white : colors::face);
    canvas.frame(text_area, colors::black);
    const bool focused = GetFocus() == hwnd;
    const std::string text = window_text(hwnd);
    const RECT inner { text_area.left + 1 + kTextPad, text_area.top + 1, text_area.right - 1, text_area.bottom - 1 };
    // This kind has no edit field, so focus is shown by highlighting the whole field instead of by
    // a caret.
    if (kind == CBS_DROPDOWNLIST) {
        TextStyle style;
        style.mnemonic = false;
        style.bold = false;
        if (focused) {
            const RECT band = shrink({ text_area.left + 1, text_area.top + 1, text_area.right - 1, text_area.bottom - 1 }, 1);
            canvas.fill(band, colors::highlight);
            canvas.text(inner, text, colors::white, style);
        } else {
            canvas.text(inner, text, text_colour(hwnd), style);
        }
    } else {
        const LRESULT sel = SendMessage(hwnd, CB_GETEDITSEL, 0, 0);
        const int start = LOWORD(static_cast<DWORD>(sel));
        const int end = HIWORD(static_cast<DWORD>(sel));
        // Without the focus the equal ends and the -1 suppress both selection and caret.
        paint_edit_line(canvas, inner, text, focused ? start : 0, focused ? end : 0, focused ? end : -1, IsWindowEnabled(hwnd));
    }
    // A drop-down's list is a window of its own below (drop_list_layout).
    if (kind == CBS_SIMPLE)
        paint_combo_list(canvas, hwnd, { c.left, field.bottom, c.right, c.bottom }, 0);
}

void paint_static(Canvas& canvas, HWND hwnd, const RECT& c)
{
    const DWORD kind = window_style(hwnd) & 0x0F;
    // The rectangle and frame kinds fill the client area with their shape and leave before any
    // text is drawn.
    switch (kind) {
    case SS_BLACKRECT:
        canvas.fill(c, colors::black);
        return;
    case SS_GRAYRECT:
        canvas.fill(c, colors::shadow);
        return;
    case SS_WHITERECT:
        canvas.fill(c, colors::white);
        return;
    case SS_BLACKFRAME:
        canvas.frame(c, colors::black);
        return;
    case SS_GRAYFRAME:
        canvas.frame(c, colors::shadow);
        return;
    case SS_WHITEFRAME:
        canvas.frame(c, colors::white);
        return;
    case SS_ICON:
        return;
    default:
        break;
    }
    TextStyle style;
    style.align = kind == SS_CENTER ? Align::Center : kind == SS_RIGHT ? Align::Right : Align::Left;
    style.middle = false;
    // The remaining kinds break their text at the control's width; these two keep it on one line,
    // cut off by the clip.
    style.wrap = kind != SS_LEFTNOWORDWRAP && kind != SS_SIMPLE;
    style.mnemonic = !(window_style(hwnd) & SS_NOPREFIX);
    canvas.text(c, window_text(hwnd), text_colour(hwnd), style);
}

} // namespace

// Returns false, with nothing drawn, when the class is not one of the five, so the caller can tell
// that the window is still unpainted.
bool paint_control(Canvas& canvas, HWND hwnd)
{
    const std::string name = class_name(hwnd);
    const RECT c = client_of(hwnd);
    auto is = [&](const char* cls) { return text::same_text(name, cls); };
    if (is("button"))
        paint_button(canvas, hwnd, c);
    else if (is("edit"))
        paint_edit(canvas, hwnd, c);
    else if (is("listbox"))
        paint_listbox(canvas, hwnd, c);
    else if (is("combobox"))
        paint_combobox(canvas, hwnd, c);
    else if (is("static"))
        paint_static(canvas, hwnd, c);
    else
        return false;
    return true;
}

} // namespace gdi::detail

namespace gdi {

using namespace detail;

// Lays the text out just as painting does, on a canvas meant for measuring, then finds the line by
// height and the character boundary by width.
std::size_t edit_offset_at(HWND edit, POINT point)
{
    Measure measure;
    Canvas& canvas = measure.canvas();
    const EditLayout layout = edit_layout(canvas, edit, client_of(edit));
    const std::string text = window_text(edit);
    // Happens when the area has no height or the first visible line lies past the end of the text.
    if (layout.lines.empty())
        return text.size();
    // The row counts from the first line shown. Points above the area go to that line and points
    // below the text to the last one.
    const int row = std::clamp((point.y - layout.area.top) / std::max(1, layout.line_height), 0, static_cast<int>(layout.lines.size()) - 1);
    const EditLine& line = layout.lines[static_cast<std::size_t>(point.y < layout.area.top ? 0 : row)];
    // The widths of the line's beginnings grow with their length: the
    // boundary nearest the point by bisection.
    const TextStyle style = edit_text_style();
    auto x_of = [&](std::size_t n) { return layout.area.left + canvas.text_size(std::string_view(line.text).substr(0, n), style).x; };
    std::size_t low = 0, high = line.text.size();
    while (low < high) {
        // Rounded up so that the search moves on: with low 3 and high 4 the middle is 4, while
        // rounding down would give 3 again and not end.
        const std::size_t mid = (low + high + 1) / 2;
        if (x_of(mid) <= point.x)
            low = mid;
        else
            high = mid - 1;
    }
    std::size_t at = low;
    // low is the last boundary not right of the point; the next one wins if it is nearer. With
    // boundaries at 20 and 28, a point at 25 goes to 28 and one at 24 stays at 20.
    if (at < line.text.size() && point.x - x_of(at) > x_of(at + 1) - point.x)
        ++at;
    // The line's offset brings in the earlier lines and the columns scrolled out on the left.
    return static_cast<std::size_t>(line.offset) + at;
}

win::EditFit edit_fit(HWND edit, std::string_view line)
{
    Measure measure;
    Canvas& canvas = measure.canvas();
    const EditLayout layout = edit_layout(canvas, edit, client_of(edit));
    win::EditFit fit;
    // Whole lines alone count here, unlike in painting, and at least one is reported.
    fit.lines = std::max(1, (layout.area.bottom - layout.area.top) / std::max(1, layout.line_height));
    // The widths of the line's beginnings grow with their length: the
    // longest that fits by bisection.
    const TextStyle style = edit_text_style();
    const int width = layout.area.right - layout.area.left;
    std::size_t low = 0, high = line.size();
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        // The middle is at least 1, so low stays 0 when not even the first character fits. With
        // characters 8 wide and a width of 50, the result is 6.
        if (canvas.text_size(line.substr(0, mid), style).x <= width)
            low = mid;
        else
            high = mid - 1;
    }
    fit.columns = low;
    return fit;
}

DropListLayout drop_list_layout(HWND combo)
{
    // Zeroed, so a failed call leaves a width of 0, which render_drop_list raises to 1 for its
    // image.
    RECT r {};
    GetWindowRect(combo, &r);
    DropListLayout layout;
    layout.count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    layout.item_height = std::max(1, static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0)));
    // An empty combo box still drops a list one row high; a long one is cut at kDropListItems and
    // scrolls.
    layout.visible = std::clamp(layout.count, 1, kDropListItems);
    layout.width = r.right - r.left;
    // The two extra pixels are the frame's top and bottom lines: five rows of 16 make 82.
    layout.height = layout.visible * layout.item_height + 2;
    return layout;
}

Image render_drop_list(HWND combo, int top)
{
    const DropListLayout layout = drop_list_layout(combo);
    Image image(std::max(1, layout.width), layout.height);
    cairo_t* cr = cairo_create(image.surface());
    {
        // The inner block ends the canvas before its context is destroyed, as the canvas's
        // destructor may still restore states on it.
        CairoCanvas canvas(cr);
        paint_combo_list(canvas, combo, { 0, 0, layout.width, layout.height }, top);
    }
    cairo_destroy(cr);
    return image;
}

int drop_list_item_at(HWND combo, int top, POINT point)
{
    const DropListLayout layout = drop_list_layout(combo);
    // When the list scrolls, the strip at the right belongs to the bar and hits no item.
    const int scroll = layout.count > layout.visible ? kScrollWidth : 0;
    // The outermost pixel on each side is the frame and counts as outside.
    if (point.x < 1 || point.x >= layout.width - 1 - scroll || point.y < 1 || point.y >= layout.height - 1)
        return -1;
    // With rows of 16 and item 3 at the top, a point at 40 lies in the third row: 39 / 16 is 2,
    // which gives item 5. A row past the last item gives -1.
    const int index = top + (point.y - 1) / layout.item_height;
    return index < layout.count ? index : -1;
}

} // namespace gdi
