// The test's own connection to its display: top-level windows found by
// their name, and a close request sent as a window manager sends one.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace display_test {

// The top-level window of that name; 0 for none.
inline Window top_level_named(Display* display, const std::string& name)
{
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title && name == title)
            found = children[i];
        if (title)
            XFree(title);
    }
    if (children)
        XFree(children);
    return found;
}

// WM_DELETE_WINDOW to the window, handed to the server before this returns.
inline void send_close_request(Display* display, Window window)
{
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &request);
    XSync(display, False);
}

} // namespace display_test
