/*
 * Runs a small topmost window whose panel paints a caption, opens a popup menu on a right click
 * and can be dragged with the left button. A map kept per desktop leads from both window handles
 * to the object, so the class procedures can pass messages to it. A chosen menu item comes back to
 * the outer window as WM_COMMAND, and action turns it into a toggle or a posted code. A drag runs
 * from begin_drag through drag_to to end_drag while the panel holds the mouse capture.
 */
#include "floating_menu.h"

#include <desktop/desktop.h>
#include <win/canvas.h>
#include <win/user.h>

#include <map>

namespace velmora {

namespace {

constexpr const char* kWindowClass = "TFloatingMenu";
constexpr const char* kPanelClass = "TFloatingMenuPanel";
constexpr int kPanelId = 1;

// The floating menus of the desktop by window and panel.
struct Menus {
    // Both handles of one menu lead to the same object; the map does not own it, so the destructor
    // has to erase both entries.
    std::map<HWND, FloatingMenu*> by_window;
};
Menus& menus() { return desktop::Desktop::current()->service<Menus>(); }

FloatingMenu* menu_of(HWND hwnd)
{
    auto& all = menus().by_window;
    const auto it = all.find(hwnd);
    return it == all.end() ? nullptr : it->second;
}

LRESULT window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages sent while CreateWindowEx still runs find no entry yet and get the default
    // handling, as do those sent after the destructor has erased it.
    if (FloatingMenu* menu = menu_of(hwnd); menu && menu->window() == hwnd)
        return menu->window_message(message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT panel_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (FloatingMenu* menu = menu_of(hwnd); menu && menu->panel() == hwnd)
        return menu->panel_message(message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void register_classes()
{
    WNDCLASS existing;
    // Both classes are registered together, so the first one stands for the pair.
    if (GetClassInfo(0, kWindowClass, &existing))
        return;
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = window_proc;
    wc.lpszClassName = kWindowClass;
    RegisterClass(&wc);
    wc.lpfnWndProc = panel_proc;
    wc.lpszClassName = kPanelClass;
    RegisterClass(&wc);
}

// The identifiers are the Item values that come back in WM_COMMAND; an item added here also needs
// a case or a table entry in action.
HMENU build_float_menu()
{
    using Item = win::MenuTemplateItem;
    using M = FloatingMenu;
    return win::LoadMenuIndirect({
        Item::submenu("File", {
            Item::item("&Encode...", M::fl_uuencode),
            Item::item("&Decode...", M::fl_uudecode),
            Item::item("&Script...", M::fl_Script),
        }),
        Item::submenu("Actions", {
            Item::item("&Join/Split Files...", M::fl_JoinSplit),
            Item::item("&View A Report File", M::fl_ViewRPT),
            Item::item("C&lean Directories...", M::fl_CleanTD),
        }),
        Item::submenu("Options", {
            Item::item("Auto &E-Mail/Post", M::fl_EMailOnEncode),
            Item::item("&Tandrel First", M::fl_TandrelFirst),
            Item::item("&Configuration...", M::fl_Configure),
        }),
        Item::submenu("Help", {
            Item::item("&Contents", M::fl_Contents),
            Item::item("&Search for Help on...", M::fl_SearchHelp),
            Item::item("&How to Use Help", M::fl_HowtoHelp),
            Item::item("Velmora &FAQ", M::fl_VMFAQ),
            Item::item("C&opyrights", M::fl_Copyrights),
            Item::item("&About Velmora...", M::fl_About),
        }),
        Item::item("&UnHook Velmora", M::fl_UnHook),
        Item::item("E&xit Velmora", M::fl_ExitVelmora),
    });
}

POINT screen_point(HWND hwnd, LPARAM lParam)
{
    // The halves are signed because a captured mouse can be left of or above the panel: 0xFFFB
    // must read as -5, not 65531.
    POINT p { static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam))), static_cast<INT16>(HIWORD(static_cast<DWORD>(lParam))) };
    ClientToScreen(hwnd, &p);
    return p;
}

gdi::Rgb rgb_of(COLORREF c) { return { GetRValue(c), GetGValue(c), GetBValue(c) }; }

} // namespace

FloatingMenu::FloatingMenu(POINT where, bool newer_shell, Actions actions)
    : m_actions(std::move(actions))
    , m_newer_shell(newer_shell)
{
    register_classes();
    const HDC screen = GetDC(0);
    const int text_width = LOWORD(GetTextExtent(screen, "Velmora", 7));
    ReleaseDC(0, screen);
    // One seventh of the text width is added as margin: a 50 pixel text gives 50 + 7 = 57.
    const int width = text_width + text_width / 7;
    const int height = GetSystemMetrics(SM_CYMENU);
    m_window = CreateWindowEx(WS_EX_TOPMOST, kWindowClass, "Velmora", WS_POPUP, where.x, where.y, width, height, 0, 0, 0, nullptr);
    // Without a window the object stays empty: no panel, no menu, and created returns false.
    if (!m_window)
        return;
    menus().by_window[m_window] = this;
    m_panel = CreateWindow(kPanelClass, "Velmora", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, width, height, m_window,
        static_cast<HMENU>(kPanelId), 0, nullptr);
    if (m_panel)
        menus().by_window[m_panel] = this;
    m_popup = build_float_menu();
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
}

FloatingMenu::~FloatingMenu()
{
    // The test of m_panel matters because with no panel and no capture both sides would be 0 and
    // compare equal.
    if (GetCapture() == m_panel && m_panel)
        ReleaseCapture();
    if (m_screen)
        ReleaseDC(0, m_screen);
    auto& all = menus().by_window;
    // The entries go first, so the messages DestroyWindow sends reach DefWindowProc and not an
    // object being destroyed. The panel goes with its parent.
    all.erase(m_window);
    all.erase(m_panel);
    if (IsWindow(m_window))
        DestroyWindow(m_window);
    if (IsMenu(m_popup))
        DestroyMenu(m_popup);
}

bool FloatingMenu::created() const { return m_window != 0 && IsWindow(m_window); }

void FloatingMenu::enable(bool enable)
{
    m_enabled = enable;
    m_popup_attached = enable;
    EnableWindow(m_window, enable ? TRUE_ : FALSE_);
    // The caption colour follows m_enabled, so the panel has to be painted again.
    InvalidateRect(m_panel, nullptr, TRUE_);
}

void FloatingMenu::action(UINT item)
{
    switch (item) {
    case fl_EMailOnEncode:
        if (m_actions.toggle_email)
            m_actions.toggle_email();
        return;
    case fl_TandrelFirst:
        if (m_actions.toggle_tandrel)
            m_actions.toggle_tandrel();
        return;
    default:
        break;
    }
    // Identifiers and posted codes number differently: fl_JoinSplit is 4 and posts 6. An
    // identifier found in neither the switch nor this table does nothing.
    constexpr std::pair<UINT, WPARAM> kCodes[] = { { fl_uuencode, 0 }, { fl_uudecode, 2 }, { fl_Script, 5 }, { fl_JoinSplit, 6 },
        { fl_ViewRPT, 7 }, { fl_CleanTD, 8 }, { fl_Configure, 13 }, { fl_Contents, 14 }, { fl_SearchHelp, 15 }, { fl_HowtoHelp, 16 },
        { fl_VMFAQ, 17 }, { fl_Copyrights, 18 }, { fl_About, 20 }, { fl_UnHook, 21 }, { fl_ExitVelmora, 22 } };
    for (const auto& [id, code] : kCodes)
        if (id == item && m_actions.post_command)
            m_actions.post_command(code);
}

LRESULT FloatingMenu::window_message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEACTIVATE:
        // It never takes the activation from the program the person works in.
        if (!m_newer_shell)
            return MA_NOACTIVATE;
        DefWindowProc(m_window, message, wParam, lParam);
        return 0;
    case WM_COMMAND:
        action(wParam);
        return 0;
    // 21 is also the code fl_UnHook posts; the window itself is not destroyed here.
    case WM_CLOSE:
        // Always allowed: it means unhook.
        if (m_actions.post_command)
            m_actions.post_command(21);
        return 0;
    default:
        return DefWindowProc(m_window, message, wParam, lParam);
    }
}

LRESULT FloatingMenu::panel_message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEACTIVATE:
        return window_message(message, wParam, lParam);
    case WM_PAINT: {
        // lParam carries the canvas to draw on; without one the default handling runs.
        auto* canvas = win::pointer_from<gdi::Canvas>(lParam);
        if (!canvas)
            return DefWindowProc(m_panel, message, wParam, lParam);
        RECT client;
        GetClientRect(m_panel, &client);
        canvas->fill(client, rgb_of(GetSysColor(COLOR_MENU)));
        gdi::TextStyle style;
        style.align = gdi::Align::Center;
        canvas->text(client, "Velmora", rgb_of(text_colour()), style);
        return 0;
    }
    case WM_RBUTTONUP:
        // A drag clears the first flag until the button comes up. The popup's owner is m_window,
        // so the choice arrives in window_message.
        if (m_popup_attached && m_enabled) {
            const POINT at = screen_point(m_panel, lParam);
            TrackPopupMenu(m_popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_window, nullptr);
        }
        return 0;
    case WM_LBUTTONDOWN:
        begin_drag(screen_point(m_panel, lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == m_panel)
            drag_to(screen_point(m_panel, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == m_panel)
            end_drag(screen_point(m_panel, lParam));
        return 0;
    default:
        return DefWindowProc(m_panel, message, wParam, lParam);
    }
}

// Measures from the start of the drag, so steps do not add up errors: grabbed at (100, 50) and now
// at (130, 45), a window that began at (80, 40) goes to (110, 35).
RECT FloatingMenu::dragged_rect(POINT at) const
{
    const int dx = at.x - m_grab.x;
    const int dy = at.y - m_grab.y;
    return { m_start.left + dx, m_start.top + dy, m_start.right + dx, m_start.bottom + dy };
}

void FloatingMenu::begin_drag(POINT at)
{
    m_popup_attached = false;
    SetCapture(m_panel);
    m_grab = at;
    GetWindowRect(m_window, &m_start);
    m_screen = GetDC(0);
    m_shown = m_start;
    DrawFocusRect(m_screen, &m_shown);
}

void FloatingMenu::drag_to(POINT at)
{
    // DrawFocusRect inverts pixels, so drawing the same rectangle again erases it. m_shown must
    // therefore stay exactly what was last drawn.
    DrawFocusRect(m_screen, &m_shown);
    m_shown = dragged_rect(at);
    DrawFocusRect(m_screen, &m_shown);
}

void FloatingMenu::end_drag(POINT at)
{
    DrawFocusRect(m_screen, &m_shown);
    ReleaseCapture();
    ReleaseDC(0, m_screen);
    // Zero tells the destructor that there is no screen context left to release.
    m_screen = 0;
    const RECT moved = dragged_rect(at);
    // The window itself moves only now; the flags make the zero size ignored and keep its place in
    // the Z order and the activation elsewhere.
    SetWindowPos(m_window, 0, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_popup_attached = m_enabled;
}

} // namespace velmora
