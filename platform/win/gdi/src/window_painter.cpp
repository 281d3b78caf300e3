// Windows as the system draws them: the frame, caption, system menu and
// minimise/maximise boxes, the menu bar, then the client area and the
// children from the bottom of the Z order up.
#include "painter.h"

#include <cairo.h>

#include <algorithm>

namespace gdi {

namespace detail {

// Works out where the parts of a window lie, paints them and goes on into its children.
// frame_layout reads the rectangles from the live window; paint_tree passes them to paint_frame,
// moves the canvas to the client area and calls paint_client, which comes back to paint_tree for
// each visible child. Every window is drawn from its own corner at 0, 0, so each push needs its
// restore before the next sibling. render_window wraps this in an image, and child_at searches the
// same children from the top of the Z order down.
std::string window_text(HWND hwnd)
{
    const int length = GetWindowTextLength(hwnd);
    // One byte more than the length leaves room for the terminator, so a title of 5 characters
    // gets 6 bytes. The string is then cut to the count really copied.
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    const int got = GetWindowText(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return text;
}

std::string class_name(HWND hwnd)
{
    // The zeroed buffer makes the name empty if nothing is written to it.
    char name[128] = {};
    GetClassName(hwnd, name, sizeof name);
    return name;
}

DWORD window_style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

RECT rect_in_parent(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    // Only a WS_CHILD window is placed relative to its parent. For a popup GetParent can return
    // the owner, so such windows get a rectangle at 0, 0 with their own size.
    const HWND parent = (window_style(hwnd) & WS_CHILD) ? GetParent(hwnd) : 0;
    if (!parent)
        return { 0, 0, r.right - r.left, r.bottom - r.top };
    // Converting the corner is enough, because the size is the same in screen and client
    // coordinates.
    POINT a { r.left, r.top };
    ScreenToClient(parent, &a);
    return { a.x, a.y, a.x + (r.right - r.left), a.y + (r.bottom - r.top) };
}

RECT client_of(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    return r;
}

// One pixel of image will do, since nothing is drawn, only measured. The members are initialised
// in the order of their declaration, and each needs the one before it: image, context, canvas.
Measure::Measure()
    : m_image(1, 1)
    , m_cr(cairo_create(m_image.surface()))
    , m_canvas(new CairoCanvas(m_cr))
{
}

Measure::~Measure()
{
    // The reverse of construction: the canvas goes before its context, and the image is destroyed
    // last, after this body.
    delete m_canvas;
    cairo_destroy(m_cr);
}

std::vector<MenuEntry> menu_entries(HMENU menu)
{
    std::vector<MenuEntry> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Texts beyond 255 characters are cut. An entry without text, such as a separator, leaves
        // the zeroed buffer as an empty string.
        char text[256] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        items.push_back({ text, GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) });
    }
    return items;
}

void paint_raised_box(Canvas& canvas, const RECT& r)
{
    canvas.fill(r, colors::face);
    canvas.bevel(r, colors::white, colors::shadow, 1);
}

void paint_arrow(Canvas& canvas, const RECT& r, int direction, Rgb colour)
{
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    // A quarter of the shorter side, but never under 2, so that the triangle stays visible in tiny
    // boxes. A box of 18 by 18 gives 4.
    const int half = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    if (direction < 0)
        canvas.polygon({ { cx - half, cy + half / 2 + 1 }, { cx + half + 1, cy + half / 2 + 1 }, { cx, cy - half / 2 - 1 } }, colour);
    else
        canvas.polygon({ { cx - half, cy - half / 2 }, { cx + half + 1, cy - half / 2 }, { cx, cy + half / 2 + 2 } }, colour);
}

void paint_vertical_scroll_bar(Canvas& canvas, const RECT& r, int position, int range)
{
    const int w = r.right - r.left;
    canvas.fill(r, colors::face);
    canvas.frame(r, colors::black);
    const RECT up { r.left, r.top, r.right, r.top + w };
    const RECT down { r.left, r.bottom - w, r.right, r.bottom };
    for (const RECT& box : { up, down }) {
        paint_raised_box(canvas, shrink(box, 1));
        canvas.frame(box, colors::black);
    }
    paint_arrow(canvas, up, -1, colors::black);
    paint_arrow(canvas, down, 1, colors::black);
    // The thumb is a square of side w, so its top can travel the space between the arrow boxes
    // less w. A bar 16 wide and 100 high has a track of (84 - 16) - 16 = 52, and position 5 of 10
    // puts the thumb at 16 + 52 * 5 / 10 = 42.
    const int track = (down.top - up.bottom) - w;
    // A range of 0 would divide by zero below, and a track of 0 or less means that the thumb has
    // no room to move.
    if (range > 0 && track > 0) {
        const int y = up.bottom + track * std::clamp(position, 0, range) / range;
        const RECT thumb { r.left, y, r.right, y + w };
        paint_raised_box(canvas, shrink(thumb, 1));
        canvas.frame(thumb, colors::black);
    }
}

void paint_horizontal_scroll_bar(Canvas& canvas, const RECT& r, int position, int range)
{
    const int h = r.bottom - r.top;
    canvas.fill(r, colors::face);
    canvas.frame(r, colors::black);
    const RECT left { r.left, r.top, r.left + h, r.bottom };
    const RECT right { r.right - h, r.top, r.right, r.bottom };
    for (const RECT& box : { left, right }) {
        paint_raised_box(canvas, shrink(box, 1));
        canvas.frame(box, colors::black);
    }
    const int cy = (r.top + r.bottom) / 2;
    const int half = std::max(2, h / 4);
    const int lx = (left.left + left.right) / 2;
    const int rx = (right.left + right.right) / 2;
    // paint_arrow only points up or down, so both triangles are built here with the roles of x and
    // y exchanged.
    canvas.polygon({ { lx + half / 2 + 1, cy - half }, { lx + half / 2 + 1, cy + half + 1 }, { lx - half / 2 - 1, cy } }, colors::black);
    canvas.polygon({ { rx - half / 2, cy - half }, { rx - half / 2, cy + half + 1 }, { rx + half / 2 + 2, cy } }, colors::black);
    const int track = (right.left - left.right) - h;
    if (range > 0 && track > 0) {
        const int x = left.right + track * std::clamp(position, 0, range) / range;
        const RECT thumb { x, r.top, x + h, r.bottom };
        paint_raised_box(canvas, shrink(thumb, 1));
        canvas.frame(thumb, colors::black);
    }
}

} // namespace detail

using namespace detail;

namespace {

constexpr int kBoxWidth = 18;
constexpr int kMenuItemPad = 7;

bool is_active(HWND hwnd)
{
    const HWND active = GetActiveWindow();
    return active == hwnd;
}

void paint_frame(Canvas& canvas, HWND hwnd, const FrameLayout& f, int menu_open)
{
    const DWORD style = window_style(hwnd);
    const RECT& w = f.window;
    const bool active = is_active(hwnd);
    // A border of 1 is a single black line. A wider one is a black line, a band of border - 2 and
    // another black line: with 4, the band covers offsets 1 and 2 and the inner line lies at 3. A
    // border of 0 draws nothing.
    if (f.border == 1) {
        canvas.frame(w, colors::black);
    } else if (f.border > 1) {
        canvas.frame(w, colors::black);
        const Rgb band = (style & WS_THICKFRAME) ? colors::face : (active ? colors::active_caption : colors::white);
        canvas.frame(shrink(w, 1), band, f.border - 2);
        canvas.frame(shrink(w, f.border - 1), colors::black);
    }
    if (f.caption) {
        const RECT& c = *f.caption;
        canvas.fill(c, active ? colors::active_caption : colors::white);
        // This line is the row just below the caption rectangle, the one row of kCaptionHeight
        // that frame_layout leaves out of it.
        canvas.fill({ c.left, c.bottom, c.right, c.bottom + 1 }, colors::black);
        RECT text_area = c;
        if (f.system_box) {
            const RECT& s = *f.system_box;
            canvas.fill(s, colors::face);
            canvas.fill({ s.right, s.top, s.right + 1, s.bottom }, colors::black);
            // The system menu box: a bar like a space bar with its shadow.
            const int mid = (s.top + s.bottom) / 2;
            const RECT bar { s.left + 3, mid - 2, s.right - 3, mid + 1 };
            canvas.fill({ bar.left + 1, bar.top + 1, bar.right + 1, bar.bottom + 1 }, colors::black);
            canvas.fill(bar, colors::white);
            canvas.frame(bar, colors::black);
            text_area.left = s.right + 1;
        }
        // Each box present pulls in the right edge of the title's area, past the box and the black
        // line on its left, so the title is centred in what remains.
        const std::pair<const std::optional<RECT>*, int> boxes[] = { { &f.maximize_box, -1 }, { &f.minimize_box, 1 } };
        for (auto [box, direction] : boxes) {
            if (!*box)
                continue;
            const RECT& b = **box;
            canvas.fill({ b.left - 1, b.top, b.left, b.bottom }, colors::black);
            paint_raised_box(canvas, b);
            paint_arrow(canvas, b, direction, colors::black);
            text_area.right = std::min(text_area.right, b.left - 1);
        }
        if (f.maximize_box && IsZoomed(hwnd)) {
            // Restore box: both arrows.
            const RECT& b = *f.maximize_box;
            // The loop above has already put a single arrow here. The box is painted afresh to
            // cover it before the two arrows go into its upper and lower halves.
            paint_raised_box(canvas, b);
            const int mid = (b.top + b.bottom) / 2;
            paint_arrow(canvas, { b.left, b.top, b.right, mid + 1 }, -1, colors::black);
            paint_arrow(canvas, { b.left, mid, b.right, b.bottom }, 1, colors::black);
        }
        TextStyle title;
        title.align = Align::Center;
        title.mnemonic = false;
        canvas.text(text_area, window_text(hwnd), active ? colors::white : colors::black, title);
    }
    if (f.menu_bar) {
        const RECT& m = *f.menu_bar;
        canvas.fill(m, colors::white);
        canvas.fill({ m.left, m.bottom - 1, m.right, m.bottom }, colors::black);
        const auto items = menu_entries(GetMenu(hwnd));
        // The menu is read again here, after the layout was taken, so the index is checked against
        // both lists.
        for (std::size_t i = 0; i < items.size() && i < f.menu_items.size(); ++i) {
            const RECT& r = f.menu_items[i];
            // A menu_open of -1 leaves every item unlit.
            const bool open = static_cast<int>(i) == menu_open;
            if (open)
                canvas.fill(r, colors::highlight);
            const bool grayed = items[i].state & (MF_GRAYED | MF_DISABLED);
            canvas.text(r, item_label(items[i].text), open ? colors::white : (grayed ? colors::shadow : colors::black), { Align::Center });
        }
    }
}

void paint_tree(Canvas& canvas, HWND hwnd, int menu_open);

void paint_client(Canvas& canvas, HWND hwnd)
{
    if (!paint_control(canvas, hwnd)) {
        canvas.fill(client_of(hwnd), colors::face);
        // The window procedure finds the address of the canvas in lParam. SendMessage returns only
        // when the message has been handled, so the canvas outlives its use there.
        SendMessage(hwnd, WM_PAINT, 0, win::lparam_from(&canvas));
    }
    // Children, bottom of the Z order first.
    std::vector<HWND> children;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one beneath it. The list therefore runs
    // from top to bottom and is walked backwards, so that upper siblings paint over lower ones.
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Skipping a hidden child skips its descendants too, as they are reached only through it.
        if (!IsWindowVisible(*it))
            continue;
        const RECT r = rect_in_parent(*it);
        canvas.push(r.left, r.top, { 0, 0, r.right - r.left, r.bottom - r.top });
        // An open menu belongs to the window the caller named, so children get -1.
        paint_tree(canvas, *it, -1);
        canvas.restore();
    }
}

void paint_tree(Canvas& canvas, HWND hwnd, int menu_open)
{
    const FrameLayout f = frame_layout(hwnd);
    paint_frame(canvas, hwnd, f, menu_open);
    canvas.push(f.client.left, f.client.top, { 0, 0, f.client.right - f.client.left, f.client.bottom - f.client.top });
    paint_client(canvas, hwnd);
    canvas.restore();
}

} // namespace

// Drops the accelerator and the mnemonic marks: "&Open\tCtrl+O" becomes "Open". A doubled '&'
// yields one, so "A && B" becomes "A & B", and a lone '&' at the very end is kept.
std::string plain_text(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t')
            break;
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Finds the first '&' that is not doubled and returns the character after it in lower case, or 0
// if there is none. "Save && E&xit" gives 'x', because the pair is stepped over as a whole.
char mnemonic_of(std::string_view text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

FrameLayout frame_layout(HWND hwnd)
{
    FrameLayout f;
    RECT outer;
    GetWindowRect(hwnd, &outer);
    f.window = { 0, 0, outer.right - outer.left, outer.bottom - outer.top };
    POINT origin { 0, 0 };
    ClientToScreen(hwnd, &origin);
    const RECT client = client_of(hwnd);
    // GetClientRect starts at 0, 0, so its right and bottom are the width and height to add to the
    // client's offset inside the window.
    f.client = { origin.x - outer.left, origin.y - outer.top, origin.x - outer.left + client.right, origin.y - outer.top + client.bottom };
    // The border is read off the client's left offset and then used for the top and right sides as
    // well.
    f.border = f.client.left;
    const DWORD style = window_style(hwnd);
    int top = f.border;
    // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME. Both bits must be set, or a window with a
    // plain border would get a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        f.caption = RECT { f.border, top, f.window.right - f.border, top + kCaptionHeight - 1 };
        RECT c = *f.caption;
        if (style & WS_SYSMENU)
            f.system_box = RECT { c.left, c.top, c.left + kBoxWidth, c.bottom };
        int right = c.right;
        if (style & WS_MAXIMIZEBOX) {
            f.maximize_box = RECT { right - kBoxWidth, c.top, right, c.bottom };
            // The extra pixel is the black line paint_frame draws left of the box. With a right
            // edge of 316 the maximise box spans 298 to 316 and the minimise box 279 to 297.
            right -= kBoxWidth + 1;
        }
        if (style & WS_MINIMIZEBOX)
            f.minimize_box = RECT { right - kBoxWidth, c.top, right, c.bottom };
        top += kCaptionHeight;
    }
    // For a child window the menu slot holds the control's id, which must not be taken for a menu.
    const HMENU menu = (style & WS_CHILD) ? 0 : GetMenu(hwnd);
    // A bar is laid out only if the client area starts low enough to leave room for it below the
    // caption.
    if (menu && f.client.top - top >= kMenuBarHeight) {
        f.menu_bar = RECT { f.border, top, f.window.right - f.border, top + kMenuBarHeight };
        Measure measure;
        int x = f.border;
        for (const auto& item : menu_entries(menu)) {
            const int width = measure.canvas().text_size(item_label(item.text)).x + 2 * kMenuItemPad;
            // The items stop one row above the bar's bottom, so an open item's highlight leaves
            // the line there intact.
            f.menu_items.push_back({ x, top, x + width, top + kMenuBarHeight - 1 });
            x += width;
        }
    }
    return f;
}

void paint_window(Canvas& canvas, HWND hwnd, int menu_open)
{
    // A handle that is no window leaves the canvas as it was.
    if (IsWindow(hwnd))
        paint_tree(canvas, hwnd, menu_open);
}

Image render_window(HWND hwnd, int menu_open)
{
    RECT r {};
    GetWindowRect(hwnd, &r);
    Image image(r.right - r.left, r.bottom - r.top);
    cairo_t* cr = cairo_create(image.surface());
    {
        CairoCanvas canvas(cr);
        canvas.fill({ 0, 0, image.width(), image.height() }, colors::desktop);
        paint_window(canvas, hwnd, menu_open);
    }
    cairo_destroy(cr);
    return image;
}

POINT measure_text(std::string_view text, const TextStyle& style, int wrap_width)
{
    Measure measure;
    return measure.canvas().text_size(text, style, wrap_width);
}

HWND child_at(HWND parent, POINT p)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const RECT r = rect_in_parent(child);
        if (!inside(r, p))
            continue;
        // The child's client area can start inside a frame of its own, so the point goes through
        // screen coordinates instead of having r's corner subtracted. The first visible child hit,
        // the topmost, decides; siblings beneath it are not tried.
        POINT screen = p;
        ClientToScreen(parent, &screen);
        POINT local = screen;
        ScreenToClient(child, &local);
        return child_at(child, local);
    }
    return parent;
}

} // namespace gdi
