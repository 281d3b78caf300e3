/*
 * Keeps the windows and other user state of one desktop, which the rest of the layer reaches
 * through service(). The constructor makes the desktop window first, because the list of top-level
 * windows is that window's children, and then hooks into task end and shutdown. When a task ends,
 * what it owned is cleared away and tasks waiting on a send to it get their reply. Message queues
 * live in each task's local storage instead, reached by own_queue or, from a handle, by queue_of.
 */
#include "user_service.h"

#include <win/ticks.h>

#include <algorithm>
#include <cctype>

namespace win::detail {

namespace {

constexpr HWND kReservedHandles[] = { HWND_BOTTOM, HWND_NOTOPMOST, HWND_TOPMOST };

bool reserved(HWND h) { return std::find(std::begin(kReservedHandles), std::end(kReservedHandles), h) != std::end(kReservedHandles); }

} // namespace

UserService::UserService()
    : m_desktop(*desktop::Desktop::current())
    , m_events(m_desktop)
{
    auto desk = std::make_unique<Window>();
    desk->style = WS_VISIBLE;
    desk->rect = { 0, 0, 1024, 768 };
    desk->text = "";
    m_desktop_window = add_window(std::move(desk));
    register_control_classes(*this);
    m_desktop.on_task_end([this](desktop::Task& task) { on_task_end(task); });
    m_desktop.on_shutdown_request([this] { on_shutdown_request(); });
}

UserService::~UserService() = default;

Window* UserService::window(HWND hwnd) const
{
    Window* w = m_windows.find(hwnd);
    return w;
}

HWND UserService::add_window(std::unique_ptr<Window> window)
{
    for (;;) {
        const HWND h = m_windows.add(std::move(window));
        if (h == 0)
            return 0;
        if (!reserved(h)) {
            m_windows.find(h)->handle = h;
            return h;
        }
        // The value means something else to SetWindowPos and broadcasts;
        // the table walks forward, so the next try gets another one.
        window = m_windows.take(h);
    }
}

// The lookup first makes an unknown handle give null.
std::unique_ptr<Window> UserService::take_window(HWND hwnd) { return window(hwnd) ? m_windows.take(hwnd) : nullptr; }

std::vector<HWND>& UserService::siblings_of(Window& w)
{
    // Top-level windows have parent 0 and sit in the desktop window's list.
    Window* parent = window(w.parent ? w.parent : m_desktop_window);
    return parent->children;
}

// Returns a copy, so callers can destroy windows or run procedures while walking it.
std::vector<HWND> UserService::top_level() const { return window(m_desktop_window)->children; }

void UserService::for_each_window(const std::function<void(Window&)>& f) const
{
    m_windows.for_each([&](HWND, Window& w) { f(w); });
}

std::shared_ptr<WindowClass> UserService::find_class(const std::string& name, HINSTANCE instance) const
{
    std::shared_ptr<WindowClass> any;
    for (auto& c : classes) {
        if (!text::same_text(c->name, name))
            continue;
        if (c->instance == instance)
            return c;
        // Without a class of the same instance, the first with the name is the fallback, and a
        // later system or CS_GLOBALCLASS one takes its place.
        if (!any || c->system || (c->style & CS_GLOBALCLASS))
            any = c;
    }
    return any;
}

void UserService::on_task_end(desktop::Task& task)
{
    const HTASK h = task.handle();
    // The task's code is gone: its windows go without calling their procedures.
    std::vector<HWND> doomed;
    for (HWND top : top_level())
        if (auto* w = window(top); w && w->task == h)
            doomed.push_back(top);
    for (HWND hwnd : doomed)
        destroy_window_silently(hwnd);
    std::vector<HWND> children;
    // Catches what the top-level pass left, such as a child inside another task's window. Handles
    // are collected first, so the table does not change while it is walked.
    for_each_window([&](Window& w) {
        if (w.task == h && w.handle != m_desktop_window)
            children.push_back(w.handle);
    });
    for (HWND hwnd : children)
        destroy_window_silently(hwnd);

    m_events.kill_timers_of_task(h);
    std::erase_if(hooks, [&](const Hook& hook) { return hook.owner == h; });

    // Menus the task made and left unattached.
    std::vector<HMENU> attached;
    // The task's own windows are gone by now, so a menu counted here hangs on a window that
    // remains or is the popup of another menu.
    for_each_window([&](Window& w) {
        attached.push_back(w.menu);
        attached.push_back(w.system_menu);
    });
    menus.for_each([&](HMENU, Menu& m) {
        for (auto& item : m.items)
            if (item.popup)
                attached.push_back(item.popup);
    });
    std::vector<HMENU> loose;
    menus.for_each([&](HMENU hm, Menu& m) {
        if (m.task == h && std::find(attached.begin(), attached.end(), hm) == attached.end())
            loose.push_back(hm);
    });
    for (HMENU hm : loose)
        DestroyMenu(hm);

    std::vector<HDROP> drops_left;
    drops.for_each([&](HDROP hd, Drop& d) {
        if (d.task == h)
            drops_left.push_back(hd);
    });
    for (HDROP hd : drops_left)
        drops.remove(hd);

    if (clipboard.open && clipboard.open_task == h) {
        clipboard.open = false;
        clipboard.open_window = 0;
        clipboard.open_task = 0;
    }

    // Whoever waits on a send to this task gets 0.
    auto& q = own_queue(task);
    for (auto& sent : q.incoming) {
        // The reply is filled in before the wake, as the sender's loop in SendMessage tests
        // replied when it runs again.
        sent->replied = true;
        sent->result = 0;
        if (sent->sender)
            m_desktop.scheduler().wake(*sent->sender);
    }
    q.incoming.clear();
    q.posted.clear();
}

void UserService::on_shutdown_request()
{
    // Posted and not sent, so each task handles WM_CLOSE in its own message loop and this call
    // does not wait for it.
    for (HWND hwnd : top_level())
        PostMessage(hwnd, WM_CLOSE, 0, 0);
}

UserService& service() { return desktop::Desktop::current()->service<UserService>(); }

TaskQueue& own_queue(desktop::Task& task) { return task.local<TaskQueue>(); }

TaskQueue* queue_of(HTASK task)
{
    auto* t = desktop::Desktop::current()->find_task(task);
    // An ended task counts as unknown, so nothing more is posted to it.
    if (!t || t->ended())
        return nullptr;
    return &t->local<TaskQueue>();
}

int copy_text(const std::string& text, LPSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    // One byte is kept for the NUL: "window" with a maxCount of 5 copies "wind" and returns 4.
    const int n = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = '\0';
    return n;
}

DWORD message_time() { return GetTickCount(); }

void window_changed(HWND hwnd)
{
    auto& user = service();
    if (user.driver)
        user.driver->window_changed(hwnd);
}

} // namespace win::detail
