// Pieces the window painter shares with the control and menu painters.
#pragma once

#include <win/gdi.h>

#include <string>
#include <vector>

namespace gdi::detail {

// The heights of a caption (with its line) and of a menu bar (with its line).
inline constexpr int kCaptionHeight = 19;
inline constexpr int kMenuBarHeight = 18;

// A menu item's or caption's text up to the accelerator text after a tab, '&' kept.
inline std::string item_label(std::string_view text) { return std::string(text.substr(0, text.find('\t'))); }

std::string window_text(HWND hwnd);
std::string class_name(HWND hwnd);
DWORD window_style(HWND hwnd);
// The window's rectangle in the client coordinates of its parent.
RECT rect_in_parent(HWND hwnd);
RECT client_of(HWND hwnd);

// A menu's items in order: the full text (with '&' and accelerator) and state.
struct MenuEntry {
    std::string text;
    UINT state { 0 };
};
std::vector<MenuEntry> menu_entries(HMENU menu);

// Paints the client area of a built-in control; false for other classes.
bool paint_control(Canvas& canvas, HWND hwnd);

// A raised box of the system's buttons (caption boxes, scroll arrows).
void paint_raised_box(Canvas& canvas, const RECT& r);
// A triangle pointing up (direction -1) or down (1) centred in r.
void paint_arrow(Canvas& canvas, const RECT& r, int direction, Rgb colour);
// A vertical scroll bar in r: arrows at both ends, the thumb at `position`
// of `range` (no thumb when range is 0).
void paint_vertical_scroll_bar(Canvas& canvas, const RECT& r, int position, int range);
// The same bar lying along r, arrows pointing left and right.
void paint_horizontal_scroll_bar(Canvas& canvas, const RECT& r, int position, int range);

// A scratch context for measuring text outside a paint.
class Measure {
public:
    Measure();
    ~Measure();
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    Canvas& canvas() { return *m_canvas; }

private:
    Image m_image;
    cairo_t* m_cr;
    Canvas* m_canvas;
};

inline bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
inline RECT shrink(const RECT& r, int by) { return { r.left + by, r.top + by, r.right - by, r.bottom - by }; }

} // namespace gdi::detail
