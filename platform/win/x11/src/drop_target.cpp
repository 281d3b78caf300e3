// Files dropped from other X programs (the XDND protocol, version 5): every
// top-level X window of the desktop is a drop target; a drop over a window
// that accepts files (DragAcceptFiles, or an ancestor that does) becomes
// WM_DROPFILES with the files' DOS names, as a drop from the File Manager.
#include "driver.h"

#include <win/module.h>

#include <X11/Xatom.h>

#include <cctype>

namespace x11::detail {

namespace {

constexpr long kVersion = 5;

// Returns -1 for anything but a hex digit, so the caller can tell a broken escape from a zero
// digit. The cast to unsigned char keeps tolower defined for bytes above 0x7F.
int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

// Local files of a text/uri-list ("file:///path" or "file://localhost/path",
// percent-escapes decoded); other schemes and comments are left out.
std::vector<std::string> files_of_uri_list(const std::string& list)
{
    std::vector<std::string> files;
    std::size_t pos = 0;
    while (pos < list.size()) {
        // A last line without a newline runs to the end of the text; pos then becomes size() + 1,
        // which ends the loop.
        std::size_t end = list.find('\n', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::string path;
        if (line.rfind("file:///", 0) == 0)
            path = line.substr(7);
        else if (line.rfind("file://localhost/", 0) == 0)
            path = line.substr(16);
        else
            continue;
        std::string decoded;
        bool valid = true;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '%') {
                // An escape needs two more characters after the percent sign. "%20" gives 2 * 16 +
                // 0 = 32, a space. A cut-off or non-hex escape, or "%00", which would put a
                // terminator inside the name, drops this file only; the rest of the list is still
                // read.
                const int hi = i + 2 < path.size() ? hex(path[i + 1]) : -1;
                const int lo = i + 2 < path.size() ? hex(path[i + 2]) : -1;
                if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
                    valid = false;
                    break;
                }
                decoded += static_cast<char>(hi * 16 + lo);
                i += 2;
            } else {
                decoded += path[i];
            }
        }
        if (valid && !decoded.empty())
            files.push_back(decoded);
    }
    return files;
}

} // namespace

void X11Driver::offer_drop_target(Window xwin)
{
    // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so the
    // version is held in an Atom and not in a 32-bit integer.
    const Atom version = kVersion;
    XChangeProperty(m_display, xwin, m_xdnd_aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
}

// The window that would take a drop at a screen point, or 0. A top window that is disabled or not
// in m_windows takes none. A point on the frame, outside the client area, starts the search at the
// top window itself.
HWND X11Driver::drop_target_at(HWND top, POINT screen) const
{
    auto it = m_windows.find(top);
    if (it == m_windows.end() || !IsWindowEnabled(top))
        return 0;
    const gdi::FrameLayout frame = gdi::frame_layout(top);
    POINT in_window { screen.x - it->second.rect.left, screen.y - it->second.rect.top };
    HWND hwnd = top;
    if (in_window.x >= frame.client.left && in_window.y >= frame.client.top && in_window.x < frame.client.right && in_window.y < frame.client.bottom)
        hwnd = gdi::child_at(top, { in_window.x - frame.client.left, in_window.y - frame.client.top });
    // Climbs from the window under the point to the first one that accepts files. The climb ends
    // at a window without WS_CHILD, so a popup does not inherit acceptance from its owner.
    for (; hwnd; hwnd = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : 0)
        if (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
            return hwnd;
    return 0;
}

// The first data slot carries our own window, by which the source knows who answers; l1 to l4 fill
// the other four, and their meaning depends on the message type.
void X11Driver::send_xdnd(Window to, Atom type, long l1, long l2, long l3, long l4, Window from)
{
    XEvent reply {};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = m_display;
    reply.xclient.window = to;
    reply.xclient.message_type = type;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(from);
    reply.xclient.data.l[1] = l1;
    reply.xclient.data.l[2] = l2;
    reply.xclient.data.l[3] = l3;
    reply.xclient.data.l[4] = l4;
    XSendEvent(m_display, to, False, NoEventMask, &reply);
}

bool X11Driver::xdnd_message(const XClientMessageEvent& message)
{
    const HWND top = hwnd_of(message.window);
    if (message.message_type == m_xdnd_enter) {
        // A new drag starts from a clean state, so nothing of an earlier one that ended without a
        // leave or a drop carries over.
        m_drag = Drag {};
        m_drag.source = static_cast<Window>(message.data.l[0]);
        m_drag.window = message.window;
        bool uri_list = false;
        if (message.data.l[1] & 1) {
            // More than three types: they are on the source's XdndTypeList.
            Atom type;
            int format;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, m_drag.source, m_xdnd_type_list, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) == Success && data) {
                const auto* atoms = reinterpret_cast<const Atom*>(data);
                for (unsigned long i = 0; i < count; ++i)
                    uri_list = uri_list || atoms[i] == m_uri_list;
            }
            if (data)
                XFree(data);
        } else {
            for (int i = 2; i < 5; ++i)
                uri_list = uri_list || static_cast<Atom>(message.data.l[i]) == m_uri_list;
        }
        m_drag.files = uri_list;
        return true;
    }
    if (message.message_type == m_xdnd_position) {
        // The root position comes packed in one long, x in the high 16 bits and y in the low:
        // 0x00640032 is (100, 50).
        const POINT screen { static_cast<int>((message.data.l[2] >> 16) & 0xFFFF), static_cast<int>(message.data.l[2] & 0xFFFF) };
        m_drag.point = screen;
        m_drag.target = m_drag.files ? drop_target_at(top, screen) : 0;
        // Bit 0 accepts the drop and bit 1 asks for further position messages, so 3 is yes and 2
        // is no. The empty rectangle and bit 1 keep positions coming, as the next control may
        // answer differently.
        send_xdnd(static_cast<Window>(message.data.l[0]), m_xdnd_status, m_drag.target ? 3 : 2, 0, 0,
            m_drag.target ? static_cast<long>(m_xdnd_action_copy) : 0, message.window);
        return true;
    }
    if (message.message_type == m_xdnd_leave) {
        m_drag = Drag {};
        return true;
    }
    if (message.message_type == m_xdnd_drop) {
        const Window source = static_cast<Window>(message.data.l[0]);
        // The target may have been destroyed since the last position message. The source still
        // gets its finished message, with the accepted bit clear, so that it does not wait.
        if (!m_drag.target || !IsWindow(m_drag.target)) {
            send_xdnd(source, m_xdnd_finished, 0, 0, 0, 0, message.window);
            m_drag = Drag {};
            return true;
        }
        m_drag.dropping = true;
        // The file list arrives later, as a selection event for xdnd_selection. Until then m_drag
        // must keep its source, target and point; the time is the one the source sent with the
        // drop.
        XConvertSelection(m_display, m_xdnd_selection, m_uri_list, m_xdnd_selection, message.window, static_cast<Time>(message.data.l[2]));
        return true;
    }
    return false;
}

void X11Driver::xdnd_selection(const XSelectionEvent& event)
{
    if (!m_drag.dropping || event.requestor != m_drag.window)
        return;
    std::vector<std::string> files;
    // No property means the source could not convert the data; the list stays empty and the drop
    // is reported as refused below.
    if (event.property != None) {
        Atom type;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 1 << 22 allows 16 MB. The True deletes the property
        // once it has been read to its end.
        if (XGetWindowProperty(m_display, event.requestor, event.property, 0, 1 << 22, True, AnyPropertyType, &type, &format, &count, &after, &data) == Success
            && format == 8 && data)
            files = files_of_uri_list(std::string(reinterpret_cast<const char*>(data), count));
        if (data)
            XFree(data);
    }
    const bool accepted = !files.empty() && IsWindow(m_drag.target);
    if (accepted) {
        for (auto& file : files)
            file = win::dos_argument(file);
        POINT point = m_drag.point;
        // The point is the one of the last position message, in screen coordinates; the target
        // gets it relative to its own client area.
        ScreenToClient(m_drag.target, &point);
        win::drop_files(m_drag.target, files, point);
    }
    send_xdnd(m_drag.source, m_xdnd_finished, accepted ? 1 : 0, accepted ? static_cast<long>(m_xdnd_action_copy) : 0, 0, 0, m_drag.window);
    m_drag = Drag {};
}

} // namespace x11::detail
