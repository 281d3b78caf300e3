// The drawing layer: a device context over cairo with pango for text, the
// look of every window of the user layer (frames, captions, menu bars,
// popup menus and the built-in controls) and the rendering of a whole
// top-level window into an image, with or without a display.
//
// Windows of other classes draw themselves: the painter sends them
// WM_PAINT with lParam a token of the Canvas (see canvas.h).
#pragma once

#include <win/canvas.h>
#include <win/display.h>
#include <win/user.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace gdi {

// The canvas over a cairo context.
class CairoCanvas final : public Canvas {
public:
    explicit CairoCanvas(cairo_t* cr);
    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    void fill(const RECT& r, Rgb colour) override;
    void frame(const RECT& r, Rgb colour, int width = 1) override;
    void line(int x0, int y0, int x1, int y1, Rgb colour) override;
    void polygon(const std::vector<POINT>& points, Rgb colour) override;
    void bevel(const RECT& r, Rgb light, Rgb dark, int width = 1) override;
    void text(const RECT& r, std::string_view text, Rgb colour, const TextStyle& style = {}) override;
    POINT text_size(std::string_view text, const TextStyle& style = {}, int wrap_width = 0) override;
    void push(int dx, int dy, const RECT& clip) override;
    void restore() override;
    cairo_t* cairo() const override { return m_cr; }

private:
    cairo_t* m_cr;
    int m_depth { 0 };
};

// An image in memory (32-bit RGB).
class Image {
public:
    Image(int width, int height);
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgb pixel(int x, int y) const;
    bool save_png(const std::string& path) const;
    cairo_surface_t* surface() const { return m_surface; }
    // Reads a PNG written by save_png (or any RGB PNG).
    static std::optional<Image> load_png(const std::string& path);

private:
    cairo_surface_t* m_surface { nullptr };
    int m_width { 0 };
    int m_height { 0 };
};

// Where the parts of a window's frame lie, in window coordinates.
struct FrameLayout {
    RECT window;      // 0, 0, width, height
    RECT client;      // the client area
    int border { 0 }; // frame thickness
    std::optional<RECT> caption;
    std::optional<RECT> system_box;
    std::optional<RECT> minimize_box;
    std::optional<RECT> maximize_box;
    std::optional<RECT> menu_bar;
    std::vector<RECT> menu_items; // one per item of the menu bar
};
FrameLayout frame_layout(HWND hwnd);

// The popup of a menu: its size and each item's rectangle (separators too).
struct PopupLayout {
    int width { 0 };
    int height { 0 };
    std::vector<RECT> items;
};
PopupLayout popup_layout(HMENU menu);
void paint_popup(Canvas& canvas, HMENU menu, int highlighted);
Image render_popup(HMENU menu, int highlighted);

// Paints a window and everything inside it with (0, 0) its top-left corner.
// `menu_open` highlights that item of the menu bar.
void paint_window(Canvas& canvas, HWND hwnd, int menu_open = -1);
// The whole window (frame included) drawn into an image.
Image render_window(HWND hwnd, int menu_open = -1);

// A minimised window as the desktop shows it: its icon with its title
// below, lit while the window is active; sizes in pixels from the top left.
struct IconLayout {
    int width { 0 };
    int height { 0 };
    RECT icon;
    RECT label;
};
IconLayout icon_layout(HWND hwnd);
Image render_icon(HWND hwnd);

// The offset into an edit's text of the character boundary nearest a point
// of its client area, as the edit is drawn.
std::size_t edit_offset_at(HWND edit, POINT client_point);

// How much of a multi-line edit's text shows as the edit is drawn: the
// lines of its text area shown whole, and how many characters of `line` (a
// line from the first column shown) fit the area's width.
win::EditFit edit_fit(HWND edit, std::string_view line);

// The list a drop-down combo box shows below itself when dropped: as wide
// as the combo box, up to kDropListItems items tall (a scroll bar for more).
inline constexpr int kDropListItems = 8;
struct DropListLayout {
    int width { 0 };
    int height { 0 };
    int item_height { 0 };
    int visible { 0 }; // items shown at once
    int count { 0 };
};
DropListLayout drop_list_layout(HWND combo);
// The list drawn from item `top`, the current item lit.
Image render_drop_list(HWND combo, int top);
// The item under a point of the list, -1 for none (frame, scroll bar).
int drop_list_item_at(HWND combo, int top, POINT point);

// The text of a menu item or caption without '&' and without the
// accelerator text after a tab; and the character '&' marks (lower case, 0 for none).
std::string plain_text(std::string_view text);
char mnemonic_of(std::string_view text);

// The size of a text in the system font, broken into lines at wrap_width
// when that is not 0 (for laying out windows before they are drawn).
POINT measure_text(std::string_view text, const TextStyle& style = {}, int wrap_width = 0);

// The suite's text is Latin-1 (the system's ANSI set); the display's is
// UTF-8. Characters outside Latin-1 become '?'.
std::string utf8_from_latin1(std::string_view text);
std::string latin1_from_utf8(std::string_view text);

// The deepest visible child of `parent` under a point of its client area
// (`parent` itself when none): where a mouse message goes.
HWND child_at(HWND parent, POINT client_point);

} // namespace gdi
