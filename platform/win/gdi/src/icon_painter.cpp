// A minimised window as the desktop shows it: a picture of a window (the
// suite's classes carry no icon images) with the window's title below it,
// lit while the window is active, on the desktop's colour.
#include "painter.h"

#include <cairo.h>

#include <algorithm>

namespace gdi {

using namespace detail;

namespace {

constexpr int kIconSize = 32;
constexpr int kLabelGap = 2;

TextStyle label_style()
{
    TextStyle style;
    style.align = Align::Center;
    style.middle = false;
    style.mnemonic = false;
    style.bold = false;
    style.wrap = true;
    return style;
}

} // namespace

IconLayout icon_layout(HWND hwnd)
{
    IconLayout layout;
    layout.width = GetSystemMetrics(SM_CXICONSPACING);
    const int left = (layout.width - kIconSize) / 2;
    layout.icon = { left, 0, left + kIconSize, kIconSize };
    const std::string title = window_text(hwnd);
    const POINT size = measure_text(title.empty() ? " " : title, label_style(), layout.width - 4);
    const int label_width = std::min(layout.width, static_cast<int>(size.x) + 4);
    const int label_left = (layout.width - label_width) / 2;
    layout.label = { label_left, kIconSize + kLabelGap, label_left + label_width, kIconSize + kLabelGap + static_cast<int>(size.y) + 2 };
    layout.height = layout.label.bottom;
    return layout;
}

Image render_icon(HWND hwnd)
{
    const IconLayout layout = icon_layout(hwnd);
    const bool active = GetActiveWindow() == hwnd;
    Image image(layout.width, layout.height);
    cairo_t* cr = cairo_create(image.surface());
    {
        CairoCanvas canvas(cr);
        canvas.fill({ 0, 0, layout.width, layout.height }, colors::desktop);
        // A little window: frame, caption, a few lines of text.
        const RECT& i = layout.icon;
        const RECT body { i.left + 2, i.top + 3, i.right - 2, i.bottom - 3 };
        canvas.fill(body, colors::white);
        canvas.frame(body, colors::black);
        canvas.fill({ body.left + 1, body.top + 1, body.right - 1, body.top + 7 }, colors::active_caption);
        canvas.fill({ body.left + 1, body.top + 7, body.right - 1, body.top + 8 }, colors::black);
        for (int y = body.top + 11; y + 2 < body.bottom; y += 4)
            canvas.fill({ body.left + 4, y, body.right - 4 - (y % 8 == 0 ? 6 : 0), y + 1 }, colors::shadow);
        canvas.fill(layout.label, active ? colors::active_caption : colors::desktop);
        canvas.text({ layout.label.left + 2, layout.label.top + 1, layout.label.right - 2, layout.label.bottom }, window_text(hwnd), colors::white,
            label_style());
    }
    cairo_destroy(cr);
    return image;
}

} // namespace gdi
