// The list of a drop-down combo box while it is dropped: an X window of
// its own below the combo box (above it where the screen ends), kept in
// step with the combo box's items and current item. A release of the
// button on an item chooses it; the arrows of its scroll bar, the wheel
// and the arrow keys scroll; Enter or Escape, or a press anywhere else,
// close it.
#include "driver.h"

#include <text/ascii.h>

#include <X11/keysym.h>
#include <cairo.h>

#include <algorithm>

namespace x11::detail {

namespace {

bool dropped_combo(HWND hwnd)
{
    char cls[32] = {};
    GetClassName(hwnd, cls, sizeof cls);
    return text::same_text(cls, "combobox") && SendMessage(hwnd, CB_GETDROPPEDSTATE, 0, 0);
}

} // namespace

void X11Driver::sync_drop_list()
{
    const HWND focus = GetFocus();
    const bool dropped = focus && IsWindowVisible(focus) && dropped_combo(focus);
    if (m_drop.combo && (m_drop.combo != focus || !dropped))
        close_drop_list();
    if (!dropped)
        return;
    const gdi::DropListLayout layout = gdi::drop_list_layout(focus);
    RECT combo {};
    GetWindowRect(focus, &combo);
    POINT origin { combo.left, combo.bottom };
    if (origin.y + layout.height > m_screen.y)
        origin.y = std::max(0, static_cast<int>(combo.top) - layout.height);
    origin.x = std::max(0, std::min<int>(origin.x, m_screen.x - layout.width));
    // The current item stays in sight.
    const int current = static_cast<int>(SendMessage(focus, CB_GETCURSEL, 0, 0));
    if (m_drop.combo != focus)
        m_drop.top = current >= 0 ? current : 0;
    if (current >= 0 && current != m_drop.current) {
        if (current < m_drop.top)
            m_drop.top = current;
        else if (current >= m_drop.top + layout.visible)
            m_drop.top = current - layout.visible + 1;
    }
    m_drop.current = current;
    m_drop.top = std::clamp(m_drop.top, 0, std::max(0, layout.count - layout.visible));
    if (!m_drop.xwin) {
        XSetWindowAttributes attributes;
        attributes.override_redirect = True;
        attributes.save_under = True;
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
        m_drop.xwin = XCreateWindow(m_display, DefaultRootWindow(m_display), origin.x, origin.y, static_cast<unsigned>(std::max(1, layout.width)),
            static_cast<unsigned>(layout.height), 0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWSaveUnder | CWEventMask,
            &attributes);
        XStoreName(m_display, m_drop.xwin, "List");
        XMapRaised(m_display, m_drop.xwin);
        m_drop.combo = focus;
    } else if (origin.x != m_drop.origin.x || origin.y != m_drop.origin.y || layout.width != m_drop.layout.width
        || layout.height != m_drop.layout.height) {
        XMoveResizeWindow(m_display, m_drop.xwin, origin.x, origin.y, static_cast<unsigned>(std::max(1, layout.width)),
            static_cast<unsigned>(layout.height));
    }
    m_drop.origin = origin;
    m_drop.layout = layout;
    // Drawn on every pass while open, and put on the screen when the drawing
    // changed or the server lost the window's contents.
    const gdi::Image image = gdi::render_drop_list(focus, m_drop.top);
    cairo_surface_flush(image.surface());
    const auto* data = cairo_image_surface_get_data(image.surface());
    const std::size_t size = static_cast<std::size_t>(cairo_image_surface_get_stride(image.surface())) * static_cast<std::size_t>(image.height());
    if (m_drop.exposed || m_drop.shown.size() != size || !std::equal(data, data + size, m_drop.shown.begin())) {
        show_image(m_drop.xwin, image);
        m_drop.shown.assign(data, data + size);
        m_drop.exposed = false;
    }
}

void X11Driver::close_drop_list()
{
    if (m_drop.xwin)
        XDestroyWindow(m_display, m_drop.xwin);
    const HWND combo = m_drop.combo;
    m_drop = {};
    if (IsWindow(combo) && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0))
        SendMessage(combo, CB_SHOWDROPDOWN, FALSE_, 0);
}

bool X11Driver::drop_list_button(const XButtonEvent& event, bool press)
{
    if (!m_drop.combo)
        return false;
    if (!IsWindow(m_drop.combo)) {
        close_drop_list();
        return false;
    }
    const gdi::DropListLayout& layout = m_drop.layout;
    if (event.window == m_drop.xwin) {
        const POINT p { event.x, event.y };
        const int scroll = std::max(0, layout.count - layout.visible);
        if (press && (event.button == Button4 || event.button == Button5)) {
            m_drop.top = std::clamp(m_drop.top + (event.button == Button4 ? -1 : 1), 0, scroll);
            request_pump();
            return true;
        }
        if (event.button != Button1)
            return true;
        const int item = gdi::drop_list_item_at(m_drop.combo, m_drop.top, p);
        if (item < 0 && press && scroll > 0 && p.x >= layout.width - 1 - gdi::kScrollWidth) {
            // The scroll bar: its arrows step by one, the rest of it by a page.
            const int arrow = gdi::kScrollWidth;
            const int step = p.y < arrow ? -1 : p.y >= layout.height - arrow ? 1 : p.y < layout.height / 2 ? -layout.visible : layout.visible;
            m_drop.top = std::clamp(m_drop.top + step, 0, scroll);
            request_pump();
        } else if (item >= 0 && !press) {
            const HWND combo = m_drop.combo;
            win::choose_combo_item(combo, item);
            SendMessage(combo, CB_SHOWDROPDOWN, FALSE_, 0);
        }
        return true;
    }
    if (!press)
        return false;
    // A press on the combo box itself reaches it (it closes the list);
    // anywhere else the list closes first.
    if (const HWND top = hwnd_of(event.window)) {
        const gdi::FrameLayout frame = gdi::frame_layout(top);
        const HWND under = gdi::child_at(top, { event.x - frame.client.left, event.y - frame.client.top });
        if (under == m_drop.combo)
            return false;
    }
    close_drop_list();
    return false;
}

bool X11Driver::drop_list_key(KeySym sym)
{
    if (!m_drop.combo || (sym != XK_Return && sym != XK_KP_Enter && sym != XK_Escape))
        return false;
    close_drop_list();
    return true;
}

} // namespace x11::detail
