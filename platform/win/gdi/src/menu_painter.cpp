// Popup menus: items with their check marks, accelerator texts on the
// right, separators, grayed items and the highlighted item.
#include "painter.h"

#include <cairo.h>

#include <algorithm>

namespace gdi {

using namespace detail;

namespace {

// Turns a menu handle into rectangles and pixels. popup_items reads the menu's entries and
// popup_layout stacks one rectangle per item, as wide as the widest label and accelerator need.
// paint_popup runs both again and pairs rectangle i with item i, while render_popup first asks
// popup_layout for the image size and then paints into it. No layout is kept between calls, so a
// changed menu gets new rectangles the next time.
constexpr int kItemHeight = 17;
constexpr int kSeparatorHeight = 8;
constexpr int kLeftMargin = 16; // room for the check mark
constexpr int kRightMargin = 14;
constexpr int kAcceleratorGap = 22;

struct PopupItem {
    std::string label;       // up to the tab, '&' kept
    std::string accelerator; // after the tab
    UINT state { 0 };
};

std::vector<PopupItem> popup_items(HMENU menu)
{
    std::vector<PopupItem> items;
    for (const auto& entry : menu_entries(menu)) {
        PopupItem item;
        item.state = entry.state;
        item.label = item_label(entry.text);
        if (auto tab = entry.text.find('\t'); tab != std::string::npos)
            item.accelerator = entry.text.substr(tab + 1);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

PopupLayout popup_layout(HMENU menu)
{
    PopupLayout layout;
    const auto items = popup_items(menu);
    Measure measure;
    int label_width = 0;
    int accelerator_width = 0;
    for (const auto& item : items) {
        label_width = std::max(label_width, measure.canvas().text_size(item.label).x);
        if (!item.accelerator.empty())
            accelerator_width = std::max(accelerator_width, measure.canvas().text_size(item.accelerator, { Align::Left, true, false }).x);
    }
    // The accelerator column and its gap count only if some item has an accelerator. A label of 50
    // and an accelerator of 40 give 16 + 50 + 22 + 40 + 14 + 2 = 144, without accelerators 82. The
    // last 2 is the frame, a pixel on each side.
    layout.width = kLeftMargin + label_width + (accelerator_width ? kAcceleratorGap + accelerator_width : 0) + kRightMargin + 2;
    // Row 0 belongs to the frame. An item followed by a separator takes rows 1 to 18 and 18 to 26,
    // and the height becomes 27 with the bottom frame line.
    int y = 1;
    for (const auto& item : items) {
        const int h = (item.state & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        layout.items.push_back({ 1, y, layout.width - 1, y + h });
        y += h;
    }
    layout.height = y + 1;
    return layout;
}

void paint_popup(Canvas& canvas, HMENU menu, int highlighted)
{
    const PopupLayout layout = popup_layout(menu);
    const auto items = popup_items(menu);
    const RECT all { 0, 0, layout.width, layout.height };
    canvas.fill(all, colors::white);
    canvas.frame(all, colors::black);
    // Items and layout come from two separate readings of the menu, so the index is checked
    // against both.
    for (std::size_t i = 0; i < items.size() && i < layout.items.size(); ++i) {
        const RECT& r = layout.items[i];
        const auto& item = items[i];
        if (item.state & MF_SEPARATOR) {
            const int mid = (r.top + r.bottom) / 2;
            canvas.fill({ r.left, mid, r.right, mid + 1 }, colors::black);
            continue;
        }
        // A highlighted index of -1 matches no item. Separators have already been skipped, so they
        // are never lit.
        const bool lit = static_cast<int>(i) == highlighted;
        const bool grayed = item.state & (MF_GRAYED | MF_DISABLED);
        if (lit)
            canvas.fill(r, colors::highlight);
        const Rgb ink = lit ? colors::white : (grayed ? colors::shadow : colors::black);
        if (item.state & MF_CHECKED) {
            const int cy = (r.top + r.bottom) / 2;
            // The same tick is drawn twice, the second time a pixel lower, which makes its strokes
            // thicker.
            for (int t = 0; t < 2; ++t) {
                canvas.line(r.left + 4, cy + t - 1, r.left + 6, cy + t + 1, ink);
                canvas.line(r.left + 6, cy + t + 1, r.left + 11, cy + t - 4, ink);
            }
        }
        canvas.text({ r.left + kLeftMargin, r.top, r.right - kRightMargin, r.bottom }, item.label, ink);
        if (!item.accelerator.empty())
            canvas.text({ r.left + kLeftMargin, r.top, r.right - kRightMargin, r.bottom }, item.accelerator, ink, { Align::Right, true, false });
        if (item.state & MF_POPUP)
            paint_arrow(canvas, { r.right - kRightMargin, r.top, r.right, r.bottom }, 1, ink);
    }
}

Image render_popup(HMENU menu, int highlighted)
{
    const PopupLayout layout = popup_layout(menu);
    Image image(layout.width, layout.height);
    cairo_t* cr = cairo_create(image.surface());
    {
        // The inner block ends the canvas before the context it draws through is destroyed.
        CairoCanvas canvas(cr);
        paint_popup(canvas, menu, highlighted);
    }
    cairo_destroy(cr);
    return image;
}

} // namespace gdi
