// The X11 driver: one X window per visible top-level window, painted by
// the drawing layer, kept in step with the user layer's windows.
#include "driver.h"

#include <win/x11.h>

#include <desktop/desktop.h>

#include <cairo-xlib.h>
#include <cairo.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace x11 {

namespace detail {

namespace {

// Rounds of one pump before the tasks get their turn.
constexpr int kPumpRounds = 16;

// Errors for windows that went meanwhile are expected; none ends the desktop.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// The vector's address travels through the LPARAM and the callback returns TRUE_ to keep the
// enumeration going. Callers walk the finished list, so sync_windows does its work outside
// EnumWindows.
std::vector<HWND> top_level_windows()
{
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND hwnd, LPARAM token) -> BOOL {
            if (auto* list = win::pointer_from<std::vector<HWND>>(token))
                list->push_back(hwnd);
            return TRUE_;
        },
        win::lparam_from(&windows));
    return windows;
}

// An empty rectangle is held back because X refuses a window of zero width or height. A minimised
// window is excused from that test, since sync_windows swaps its rectangle for the one icon_rect
// gives.
bool should_show(HWND hwnd, const RECT& r)
{
    return IsWindowVisible(hwnd) && (IsIconic(hwnd) || (r.right > r.left && r.bottom > r.top));
}

// Climbs while the window has WS_CHILD and a parent. An owned dialog without WS_CHILD stops the
// climb at itself, so it counts as its own top-level window; 0 in gives 0 out.
HWND top_of(HWND hwnd)
{
    while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && GetParent(hwnd))
        hwnd = GetParent(hwnd);
    return hwnd;
}

} // namespace

// Acquires the display, then the wake descriptor, then builds the driver. A failure gives back
// what was already opened, fills `why` when there is one and returns null.
std::unique_ptr<X11Driver> X11Driver::open(std::string* why)
{
    // Xlib wants this ahead of its other calls when more than one thread may use it.
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (why)
            *why = std::string("cannot open the display ") + (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return nullptr;
    }
    // Non-blocking, because pump() reads until the counter is empty; a blocking descriptor would
    // hang the event thread on the last read.
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        XCloseDisplay(display);
        if (why)
            *why = "cannot make the driver's wake descriptor";
        return nullptr;
    }
    std::unique_ptr<X11Driver> driver(new X11Driver(display, wake));
    driver->start_watching();
    if (auto* desk = desktop::Desktop::current()) {
        // The callback can outlive this driver. The weak pointer expires with m_alive, and it is
        // tested before `self` is touched.
        std::weak_ptr<bool> alive = driver->m_alive;
        X11Driver* self = driver.get();
        desk->on_task_end([desk, alive, self](desktop::Task&) {
            if (!alive.expired() && desk->live_tasks().empty())
                self->stop_watching();
        });
    }
    return driver;
}

X11Driver::X11Driver(Display* display, int wake_fd)
    : m_display(display)
    , m_wake_fd(wake_fd)
{
    // The handler holds for the whole process. Xlib's default one exits the program on an error,
    // such as a request for a window that was just destroyed.
    XSetErrorHandler(ignore_errors);
    // False makes the server create a name it does not know yet, so the atoms can be compared and
    // sent without a test for None.
    m_wm_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
    m_wm_delete = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    m_motif_hints = XInternAtom(m_display, "_MOTIF_WM_HINTS", False);
    const int screen = DefaultScreen(m_display);
    m_screen = { DisplayWidth(m_display, screen), DisplayHeight(m_display, screen) };
    m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    m_targets = XInternAtom(m_display, "TARGETS", False);
    m_text = XInternAtom(m_display, "TEXT", False);
    m_incoming = XInternAtom(m_display, "VELMORA_SELECTION", False);
    m_xdnd_aware = XInternAtom(m_display, "XdndAware", False);
    m_xdnd_enter = XInternAtom(m_display, "XdndEnter", False);
    m_xdnd_position = XInternAtom(m_display, "XdndPosition", False);
    m_xdnd_status = XInternAtom(m_display, "XdndStatus", False);
    m_xdnd_leave = XInternAtom(m_display, "XdndLeave", False);
    m_xdnd_drop = XInternAtom(m_display, "XdndDrop", False);
    m_xdnd_finished = XInternAtom(m_display, "XdndFinished", False);
    m_xdnd_selection = XInternAtom(m_display, "XdndSelection", False);
    m_xdnd_type_list = XInternAtom(m_display, "XdndTypeList", False);
    m_xdnd_action_copy = XInternAtom(m_display, "XdndActionCopy", False);
    m_uri_list = XInternAtom(m_display, "text/uri-list", False);
    // The window the desktop's selections belong to.
    m_clip_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(m_display, m_clip_window, PropertyChangeMask);
}

// Does nothing when already watching; m_x_watch stands for both watches, which come and go
// together. Either descriptor becoming readable leads to the same pump().
void X11Driver::start_watching()
{
    if (m_x_watch)
        return;
    m_x_watch = win::watch_fd(ConnectionNumber(m_display), POLLIN, [this](int, short) { pump(); });
    m_wake_watch = win::watch_fd(m_wake_fd, POLLIN, [this](int, short) { pump(); });
    // A request made while nothing was watched may have left this set. Cleared, it lets the next
    // request_pump() write to the descriptor again.
    m_pump_requested = false;
}

void X11Driver::stop_watching()
{
    if (!m_x_watch)
        return;
    win::unwatch_fd(m_x_watch);
    win::unwatch_fd(m_wake_watch);
    m_x_watch = m_wake_watch = 0;
}

// The watches went when the last task ended (a driver replaced while tasks
// run gives them up here).
X11Driver::~X11Driver()
{
    if (m_x_watch && desktop::Desktop::current() && !desktop::Desktop::current()->live_tasks().empty())
        stop_watching();
    // Closing the connection also makes the server destroy the windows made over it, so m_windows
    // needs no walk here.
    XCloseDisplay(m_display);
    ::close(m_wake_fd);
}

// Many requests before a pump cost one write: the first sets the flag and the others return early.
// The flag falls again at the start of pump().
void X11Driver::request_pump()
{
    // A task started after the last one ended: the display joins the wait again.
    if (!m_x_watch)
        if (auto* desk = desktop::Desktop::current(); desk && !desk->live_tasks().empty())
            start_watching();
    if (m_pump_requested)
        return;
    m_pump_requested = true;
    const std::uint64_t one = 1;
    // An eventfd takes exactly eight bytes and adds them to its counter. The result can be
    // ignored: a write that would block means the counter is full, and the descriptor is then
    // readable anyway.
    [[maybe_unused]] auto n = ::write(m_wake_fd, &one, sizeof one);
}

// A change in a child marks its whole top-level window, since painting is done per X window.
// Nothing is drawn here; sync_windows does that in the next pump.
void X11Driver::window_changed(HWND hwnd)
{
    const HWND top = top_of(hwnd);
    // A window that went is dropped by the next pump; a new one gets its X window there.
    if (auto it = m_windows.find(top); it != m_windows.end())
        it->second.dirty = true;
    request_pump();
}

win::FormAnswer X11Driver::show_form(const win::FormRequest& request)
{
    // Forms run their own modal loop on a driver that draws; a caller that
    // asks anyway gets the default.
    win::FormAnswer answer;
    answer.button = request.default_button;
    return answer;
}

// Counts instead of ringing, as the bell is an X call and belongs in pump(). Three beeps before
// the next pump ring three times there.
void X11Driver::message_beep(UINT)
{
    ++m_beeps;
    request_pump();
}

BOOL X11Driver::play_sound(const std::string&, UINT) { return TRUE_; }

// Gives 0 for X windows outside m_windows, such as menu levels, the drop list and the clipboard
// window. Callers must test for it before indexing m_windows, where operator[] would add an entry
// for 0.
HWND X11Driver::hwnd_of(Window xwin) const
{
    for (const auto& [hwnd, top] : m_windows)
        if (top.xwin == xwin)
            return hwnd;
    return 0;
}

// Asks the server where the window's corner really is, which can differ from TopWindow::rect when
// a window manager placed it. It waits for a reply, so events may land in Xlib's queue meanwhile.
POINT X11Driver::root_origin(const TopWindow& top) const
{
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(m_display, top.xwin, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return { x, y };
}

void X11Driver::pump()
{
    std::uint64_t count;
    // The first read takes the whole count and resets it; the next one fails and ends the loop.
    while (::read(m_wake_fd, &count, sizeof count) > 0) { }
    // Cleared before the work starts, so that a request made during this pump writes to the
    // descriptor again and brings another one.
    m_pump_requested = false;
    // Events first, then the windows as the user layer has them now; what
    // the handling of events changed is drawn in the same pass. A call that
    // waits for the server's reply (focus, coordinates, selection owner)
    // reads every event that came meanwhile into Xlib's queue, where the
    // desktop's poll() cannot see it: such as the release of a click whose
    // press is being handled. The pump goes on until that queue is empty.
    for (int round = 0; round < 2 || XQLength(m_display) > 0; ++round) {
        // Rounds 0 to 15 do the work and the loop stops at 16. The wake descriptor has to be
        // written here, because poll() would not report events that already sit in Xlib's queue.
        if (round == kPumpRounds) {
            request_pump(); // the rest after the tasks had their turn
            break;
        }
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event);
        }
        if (m_clip_claim)
            claim_clipboard();
        if (m_pending_popup) {
            // Copied and cleared before opening, so the slot is free if another popup is asked for
            // while this one opens.
            const auto popup = *m_pending_popup;
            m_pending_popup.reset();
            open_popup(popup.owner, popup.menu, popup.point, false);
        }
        // Windows come before the list: sync_windows closes the list of a window that went, before
        // sync_drop_list looks at it.
        sync_windows();
        sync_drop_list();
        for (; m_beeps > 0; --m_beeps)
            XBell(m_display, 0);
        XFlush(m_display);
    }
}

// Brings the X windows in line with the user layer: creates, moves, names, maps and paints, then
// destroys what is no longer listed, then sets the focus. Each TopWindow remembers what the server
// was last told, so an unchanged window sends no requests for its place, title or mapping.
void X11Driver::sync_windows()
{
    const Window root = DefaultRootWindow(m_display);
    const int screen = DefaultScreen(m_display);
    std::vector<HWND> alive;
    for (HWND hwnd : top_level_windows()) {
        RECT r {};
        GetWindowRect(hwnd, &r);
        const bool show = should_show(hwnd, r);
        const bool iconic = show && IsIconic(hwnd);
        // A minimised window takes its icon's rectangle for the rest of the pass. One that is
        // restored or hidden gives up its place in the icon row.
        if (iconic)
            r = icon_rect(hwnd);
        else
            m_icon_places.erase(hwnd);
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end()) {
            // A window gets its X window the first time it is to be shown; until then it has no
            // entry.
            if (!show)
                continue;
            TopWindow top;
            XSetWindowAttributes attributes;
            attributes.background_pixel = WhitePixel(m_display, screen);
            attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask
                | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
            top.xwin = XCreateWindow(m_display, root, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                static_cast<unsigned>(r.bottom - r.top), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                &attributes);
            // With this protocol announced, a window manager's close button sends a ClientMessage,
            // which handle() turns into SC_CLOSE, instead of cutting the connection.
            XSetWMProtocols(m_display, top.xwin, &m_wm_delete, 1);
            // The window draws its own frame: no decorations from a window manager.
            const long hints[5] = { 2, 0, 0, 0, 0 };
            // Format 32 means an array of C longs to Xlib, even where a long has 64 bits, so the
            // element type must stay long. The process id below follows the same rule.
            XChangeProperty(m_display, top.xwin, m_motif_hints, m_motif_hints, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(hints), 5);
            XSizeHints size {};
            size.flags = USPosition | USSize | PPosition | PSize;
            size.x = r.left;
            size.y = r.top;
            size.width = r.right - r.left;
            size.height = r.bottom - r.top;
            XSetWMNormalHints(m_display, top.xwin, &size);
            const long pid = static_cast<long>(::getpid());
            XChangeProperty(m_display, top.xwin, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(&pid), 1);
            // The fields are plain char pointers, but XSetClassHint only reads them, so casting
            // away const does no harm.
            XClassHint cls { const_cast<char*>("velmora"), const_cast<char*>("Velmora") };
            XSetClassHint(m_display, top.xwin, &cls);
            offer_drop_target(top.xwin);
            if (const HWND owner = GetWindow(hwnd, GW_OWNER))
                if (auto o = m_windows.find(owner); o != m_windows.end())
                    XSetTransientForHint(m_display, top.xwin, o->second.xwin);
            // With the rectangle recorded, a new ordinary window skips the move below. `iconic`
            // still holds false, so a window first shown as an icon goes through that branch once
            // and has its state stored.
            top.rect = r;
            it = m_windows.emplace(hwnd, top).first;
        }
        // Noted before the visibility test, so a hidden window is unmapped but keeps its X window
        // for the next time it is shown.
        alive.push_back(hwnd);
        TopWindow& top = it->second;
        if (!show) {
            if (top.mapped) {
                XUnmapWindow(m_display, top.xwin);
                top.mapped = false;
            }
            continue;
        }
        const int w = r.right - r.left, h = r.bottom - r.top;
        // Sending a window from (10,10) to (30,10) at 100x80 moves it without painting; growing it
        // to 120x80 also marks it dirty.
        if (r.left != top.rect.left || r.top != top.rect.top || w != top.rect.right - top.rect.left || h != top.rect.bottom - top.rect.top
            || iconic != top.iconic) {
            XMoveResizeWindow(m_display, top.xwin, r.left, r.top, static_cast<unsigned>(w), static_cast<unsigned>(h));
            // A move keeps what the window shows; a new size or look is drawn again.
            if (w != top.rect.right - top.rect.left || h != top.rect.bottom - top.rect.top || iconic != top.iconic)
                top.dirty = true;
            top.rect = r;
            top.iconic = iconic;
        }
        const std::string title = [&] {
            // One extra byte for the terminating zero, cut off again by the second resize: "abc"
            // needs 4 bytes, 3 are reported as copied, and the title is 3 long.
            std::string t(static_cast<std::size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
            t.resize(static_cast<std::size_t>(GetWindowText(hwnd, t.data(), static_cast<int>(t.size()))));
            return t;
        }();
        // The test of `mapped` gets the name set before the window appears, even an empty one that
        // equals the initial empty title.
        if (title != top.title || !top.mapped) {
            XStoreName(m_display, top.xwin, title.c_str());
            top.title = title;
        }
        if (!top.mapped) {
            XMapRaised(m_display, top.xwin);
            top.mapped = true;
            // The server need not keep the contents of an unmapped window, so they are painted
            // anew.
            top.dirty = true;
        }
        if (top.dirty)
            paint(hwnd, top);
    }
    // X windows of windows that went or became children.
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (std::find(alive.begin(), alive.end(), it->first) == alive.end()) {
            // The entry is erased below before the server's DestroyNotify is handled. hwnd_of then
            // finds nothing, and the event is not taken for a close by another client.
            XDestroyWindow(m_display, it->second.xwin);
            if (m_menu.active && m_menu.owner == it->first)
                close_menus();
            if (m_drop.combo && top_of(m_drop.combo) == it->first)
                close_drop_list();
            it = m_windows.erase(it);
        } else {
            ++it;
        }
    }
    // The active window is raised and has the keyboard.
    if (auto it = m_windows.find(GetActiveWindow()); it != m_windows.end() && it->second.mapped) {
        Window focus;
        int revert;
        XGetInputFocus(m_display, &focus, &revert);
        // Raising and focusing happen just when the focus is elsewhere; otherwise each pass would
        // restack the window.
        if (focus != it->second.xwin) {
            XRaiseWindow(m_display, it->second.xwin);
            XWindowAttributes attributes;
            // X rejects focus on a window that is not viewable, and a map requested in this pass
            // may not have taken effect. The MapNotify case in handle() sets the focus in that
            // event.
            if (XGetWindowAttributes(m_display, it->second.xwin, &attributes) && attributes.map_state == IsViewable)
                XSetInputFocus(m_display, it->second.xwin, RevertToParent, CurrentTime);
        }
    }
}

// Wraps the X window in a cairo surface for one copy of the image. The default visual is right
// because the windows made in sync_windows copy theirs from the root. The image keeps its own
// surface; the context and target are released here.
void X11Driver::show_image(Window xwin, const gdi::Image& image)
{
    const int screen = DefaultScreen(m_display);
    cairo_surface_t* target = cairo_xlib_surface_create(m_display, xwin, DefaultVisual(m_display, screen), image.width(), image.height());
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

RECT X11Driver::icon_rect(HWND hwnd)
{
    auto place = m_icon_places.find(hwnd);
    if (place == m_icon_places.end()) {
        int free = 0;
        // Finds the lowest free place: with 0 and 2 taken, the new icon gets 1.
        while (std::any_of(m_icon_places.begin(), m_icon_places.end(), [&](const auto& p) { return p.second == free; }))
            ++free;
        place = m_icon_places.emplace(hwnd, free).first;
    }
    const gdi::IconLayout layout = gdi::icon_layout(hwnd);
    const int spacing = GetSystemMetrics(SM_CXICONSPACING);
    // At least one per row, so that a screen narrower than the spacing does not lead to a division
    // by zero.
    const int per_row = std::max(1, static_cast<int>(m_screen.x) / spacing);
    // Rows fill from the left and stack upwards. On an 800x600 screen with spacings of 75 and 72,
    // a row holds 10; place 12 is column 2, row 1, so x is 150 and y is 600 - 144 + 8 = 464.
    const int column = place->second % per_row, row = place->second / per_row;
    const int x = column * spacing;
    const int y = std::max(0, static_cast<int>(m_screen.y) - (row + 1) * GetSystemMetrics(SM_CYICONSPACING) + 8);
    return { x, y, x + layout.width, y + layout.height };
}

void X11Driver::paint(HWND hwnd, TopWindow& top)
{
    // Cleared before rendering, so a change reported while the image is made marks the window for
    // another paint.
    top.dirty = false;
    if (top.iconic) {
        show_image(top.xwin, gdi::render_icon(hwnd));
        return;
    }
    // Passes on which menu bar item is open; -1 stands for none, and also for a popup menu of this
    // window.
    const int menu_open = (m_menu.active && m_menu.owner == hwnd) ? m_menu.bar_index : -1;
    show_image(top.xwin, gdi::render_window(hwnd, menu_open));
}

std::optional<std::size_t> X11Driver::edit_offset_at(HWND edit, POINT client) { return gdi::edit_offset_at(edit, client); }

std::optional<win::EditFit> X11Driver::edit_fit(HWND edit, std::string_view line) { return gdi::edit_fit(edit, line); }

std::optional<POINT> X11Driver::text_extent(std::string_view text)
{
    gdi::TextStyle style;
    style.mnemonic = false;
    return gdi::measure_text(text, style);
}

void X11Driver::paint_level(MenuLevel& level) { show_image(level.xwin, gdi::render_popup(level.menu, level.highlighted)); }

// Top-level windows are just marked dirty here and painted by the sync_windows that follows in the
// same round. Menu levels are painted at once, as that pass does not cover them.
void X11Driver::handle(XEvent& event)
{
    switch (event.type) {
    case Expose:
        // An exposure in several pieces counts down, for example 2, 1, 0. The whole window is
        // redrawn, so waiting for the last piece saves the other paints.
        if (event.xexpose.count == 0) {
            if (const HWND hwnd = hwnd_of(event.xexpose.window))
                m_windows[hwnd].dirty = true;
            if (m_drop.xwin && event.xexpose.window == m_drop.xwin)
                m_drop.exposed = true;
            for (auto& level : m_menu.levels)
                if (level.xwin == event.xexpose.window)
                    paint_level(level);
        }
        break;
    case ConfigureNotify: {
        // A window manager resized the window: the user layer follows.
        const HWND hwnd = hwnd_of(event.xconfigure.window);
        // Skips events sent by a client rather than the server, and icons, whose X window has the
        // icon's size and must not resize the real window.
        if (!hwnd || event.xconfigure.send_event || m_windows[hwnd].iconic)
            break;
        RECT r {};
        GetWindowRect(hwnd, &r);
        // The driver's own resizes come back as this event too; they match the user layer's size
        // and stop here.
        if (event.xconfigure.width != r.right - r.left || event.xconfigure.height != r.bottom - r.top) {
            auto& top = m_windows[hwnd];
            // Stored before MoveWindow, so that sync_windows does not send the same size back. A
            // window at (10,20) made 120x80 gets the rectangle 10, 20, 130, 100.
            top.rect = { r.left, r.top, r.left + event.xconfigure.width, r.top + event.xconfigure.height };
            MoveWindow(hwnd, r.left, r.top, event.xconfigure.width, event.xconfigure.height, TRUE_);
        }
        break;
    }
    case MapNotify:
        if (const HWND hwnd = hwnd_of(event.xmap.window); hwnd && hwnd == GetActiveWindow())
            XSetInputFocus(m_display, event.xmap.window, RevertToParent, CurrentTime);
        break;
    case DestroyNotify:
        // Destroyed by another client: a close request, as from the system menu.
        if (const HWND hwnd = hwnd_of(event.xdestroywindow.window)) {
            // With the entry gone, a window that stays open despite the close request gets a new X
            // window from the next sync_windows.
            m_windows.erase(hwnd);
            PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        break;
    case SelectionNotify:
        // foreign_clipboard_text picks the clipboard's answers out of the queue while it waits, so
        // what arrives here goes to the drag and drop code.
        xdnd_selection(event.xselection);
        break;
    case ClientMessage:
        if (xdnd_message(event.xclient))
            break;
        if (event.xclient.message_type == m_wm_protocols && static_cast<Atom>(event.xclient.data.l[0]) == m_wm_delete)
            if (const HWND hwnd = hwnd_of(event.xclient.window); hwnd && IsWindowEnabled(hwnd))
                PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case SelectionRequest:
        selection_request(event.xselectionrequest);
        break;
    case SelectionClear:
        // Another program copied: reading the clipboard takes its text. A
        // loss older than the suite's last copy is passed over.
        if (event.xselectionclear.selection == m_clipboard && XGetSelectionOwner(m_display, m_clipboard) != m_clip_window)
            m_clip_text.reset();
        break;
    case ButtonPress:
    case ButtonRelease:
        mouse_button(event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify:
        mouse_motion(event.xmotion);
        break;
    case KeyPress:
    case KeyRelease:
        key(event.xkey, event.type == KeyPress);
        break;
    default:
        break;
    }
}

} // namespace detail

// The driver is handed over only once it has opened fully, and ownership goes with it. On failure
// set_display_driver is not called, so the driver in place stays.
bool install_display_driver(std::string* why)
{
    auto driver = detail::X11Driver::open(why);
    if (!driver)
        return false;
    win::set_display_driver(std::move(driver));
    return true;
}

} // namespace x11

// C linkage keeps the name unmangled, so dlsym finds it under kInstallDriverEntry, and default
// visibility exports it even in a build that hides symbols. Name and signature must stay in step
// with x11.h.
extern "C" __attribute__((visibility("default"))) bool velmora_x11_install_driver(std::string* why)
{
    return x11::install_display_driver(why);
}
