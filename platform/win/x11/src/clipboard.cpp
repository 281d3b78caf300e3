// The desktop's clipboard text as the display's CLIPBOARD selection: what
// the suite copies is offered to every X program (UTF8_STRING, STRING,
// TEXT), and what another program copied is read when the suite reads the
// clipboard. The suite's text is Latin-1 (the system's ANSI set).
#include "driver.h"

#include <X11/Xatom.h>

#include <chrono>
#include <poll.h>

namespace x11::detail {

namespace {

constexpr auto kFetchLimit = std::chrono::milliseconds(1500);

} // namespace

void X11Driver::clipboard_changed(const std::optional<std::string>& text)
{
    // Taken at once, so that a paste right after the copy finds it; the
    // pump handles whatever the request leaves queued.
    m_clip_text = text;
    m_clip_claim = true;
    claim_clipboard();
    XFlush(m_display);
    request_pump();
}

void X11Driver::claim_clipboard()
{
    m_clip_claim = false;
    if (m_clip_text)
        XSetSelectionOwner(m_display, m_clipboard, m_clip_window, CurrentTime);
    else if (XGetSelectionOwner(m_display, m_clipboard) == m_clip_window)
        XSetSelectionOwner(m_display, m_clipboard, None, CurrentTime);
}

void X11Driver::selection_request(const XSelectionRequestEvent& request)
{
    XSelectionEvent reply {};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    const Atom property = request.property != None ? request.property : request.target;
    if (request.selection == m_clipboard && m_clip_text) {
        if (request.target == m_targets) {
            const Atom targets[] = { m_targets, m_utf8, XA_STRING, m_text };
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(targets), 4);
            reply.property = property;
        } else if (request.target == m_utf8 || request.target == m_text || request.target == XA_STRING) {
            const std::string bytes = request.target == XA_STRING ? *m_clip_text : gdi::utf8_from_latin1(*m_clip_text);
            XChangeProperty(m_display, request.requestor, property, request.target == XA_STRING ? XA_STRING : m_utf8, 8,
                PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
            reply.property = property;
        }
    }
    XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

std::optional<std::string> X11Driver::foreign_clipboard_text()
{
    // Called from a task: events this reads stay queued for the next pump.
    struct PumpAfter {
        X11Driver& driver;
        ~PumpAfter() { driver.request_pump(); }
    } pump_after { *this };
    const Window owner = XGetSelectionOwner(m_display, m_clipboard);
    if (owner == None || owner == m_clip_window)
        return std::nullopt;
    for (Atom target : { m_utf8, XA_STRING }) {
        XDeleteProperty(m_display, m_clip_window, m_incoming);
        XConvertSelection(m_display, m_clipboard, target, m_incoming, m_clip_window, CurrentTime);
        XFlush(m_display);
        const auto deadline = std::chrono::steady_clock::now() + kFetchLimit;
        XEvent event;
        bool answered = false;
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            if (XCheckTypedWindowEvent(m_display, m_clip_window, SelectionNotify, &event)) {
                answered = true;
                break;
            }
            pollfd fd { ConnectionNumber(m_display), POLLIN, 0 };
            ::poll(&fd, 1, 20);
            XEventsQueued(m_display, QueuedAfterReading);
        }
        if (!answered || event.xselection.property == None)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<std::string> text;
        if (XGetWindowProperty(m_display, m_clip_window, m_incoming, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after, &data)
                == Success
            && format == 8 && data) {
            const std::string bytes(reinterpret_cast<const char*>(data), count);
            text = type == m_utf8 ? gdi::latin1_from_utf8(bytes) : bytes;
        }
        if (data)
            XFree(data);
        if (text)
            return text;
    }
    return std::nullopt;
}

} // namespace x11::detail
