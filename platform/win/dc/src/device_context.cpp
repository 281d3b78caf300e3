// Device contexts: the screen's and windows', with the focus rectangles
// drawn on them and the text extents of the system font.
#include <win/canvas.h>
#include <win/dc.h>
#include <win/handle_table.h>
#include <win/display.h>
#include <win/user.h>

#include <desktop/desktop.h>

#include <algorithm>
#include <string_view>

namespace {

// Without a display nothing is drawn: texts are laid out in the system
// font's average cell, and the font system is left alone.
constexpr int kHeadlessCharWidth = 7;
constexpr int kHeadlessLineHeight = 13;

// One held context: the window it was got for (0 for the screen) and its focus rectangles in
// drawing order. They go with the table entry when the context is released.
struct DeviceContext {
    HWND window { 0 };
    std::vector<RECT> focus;
};

struct Contexts {
    HandleTable<DeviceContext> table;
};

// The table is a service of the current desktop, so a Desktop must exist before any call that
// takes or looks up a context.
Contexts& contexts() { return desktop::Desktop::current()->service<Contexts>(); }

bool same(const RECT& a, const RECT& b) { return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom; }

// Every successful call adds a new entry, so asking twice for the same window gives two contexts,
// each to be released. Window 0 skips the existence check because it stands for the screen.
HDC make(HWND hwnd)
{
    if (hwnd != 0 && !IsWindow(hwnd))
        return 0;
    auto context = std::make_unique<DeviceContext>();
    context->window = hwnd;
    return contexts().table.add(std::move(context));
}

COLORREF ref(gdi::Rgb c) { return RGB(c.r, c.g, c.b); }

} // namespace

COLORREF GetSysColor(int index)
{
    namespace colors = gdi::colors;
    switch (index) {
    case COLOR_SCROLLBAR:
    case COLOR_MENU:
    case COLOR_BTNFACE: return ref(colors::face);
    case COLOR_BACKGROUND: return ref(colors::desktop);
    case COLOR_ACTIVECAPTION: return ref(colors::active_caption);
    case COLOR_INACTIVECAPTION:
    case COLOR_WINDOW:
    case COLOR_CAPTIONTEXT:
    case COLOR_HIGHLIGHTTEXT: return ref(colors::white);
    case COLOR_HIGHLIGHT: return ref(colors::highlight);
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT: return ref(colors::shadow);
    // Covers unknown indices and also the named ones not listed above, such as COLOR_MENUTEXT and
    // COLOR_WINDOWFRAME.
    default: return ref(colors::black);
    }
}

HDC GetDC(HWND hwnd) { return make(hwnd); }
HDC GetWindowDC(HWND hwnd) { return make(hwnd); }

int ReleaseDC(HWND hwnd, HDC dc)
{
    auto& table = contexts().table;
    const DeviceContext* context = table.find(dc);
    // The window must be the one given to GetDC, 0 for a screen context. After a mismatch the
    // context stays held and can still be released properly.
    if (!context || context->window != hwnd)
        return 0;
    table.remove(dc);
    return 1;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count)
{
    if (!contexts().table.find(dc) || !text || count < 0)
        return 0;
    // Only `count` sets the length and no terminator is looked for, so the caller must supply that
    // many readable characters.
    const std::string_view measured(text, static_cast<std::size_t>(count));
    // The driver's measure wins when it gives one. Otherwise 7 characters take 49 by 13, and an
    // empty text is 0 wide but still 13 high.
    const POINT size = win::display_driver().text_extent(measured).value_or(
        POINT { static_cast<int>(measured.size()) * kHeadlessCharWidth, kHeadlessLineHeight });
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(size.x), static_cast<WORD>(size.y)));
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    DeviceContext* context = contexts().table.find(dc);
    if (!context || !rect)
        return FALSE_;
    // Inverting twice gives the screen back: the same rectangle again erases it.
    const auto it = std::find_if(context->focus.begin(), context->focus.end(), [&](const RECT& r) { return same(r, *rect); });
    // Erasing from the middle keeps the others in order, as focus_rectangles promises oldest
    // first.
    if (it != context->focus.end())
        context->focus.erase(it);
    else
        context->focus.push_back(*rect);
    return TRUE_;
}

namespace gdi {

std::vector<RECT> focus_rectangles(HDC dc)
{
    const DeviceContext* context = contexts().table.find(dc);
    // An unknown or released context gives an empty list, the same as one with nothing drawn on
    // it.
    return context ? context->focus : std::vector<RECT> {};
}

int held_device_contexts() { return static_cast<int>(contexts().table.size()); }

} // namespace gdi
