// Relations between windows: parent, owner, Z order, enumeration, look-up.
#include "user_service.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace win::detail;

// The null handle is refused before the look-up; a nonzero handle counts as a window for as long
// as the service finds one for it.
BOOL IsWindow(HWND hwnd) { return hwnd && service().window(hwnd) ? TRUE_ : FALSE_; }

HWND GetDesktopWindow() { return service().desktop_window(); }

HTASK GetWindowTask(HWND hwnd)
{
    auto* w = service().window(hwnd);
    return w ? w->task : 0;
}

// WS_CHILD decides which link is answered: a child gives its parent, a popup or overlapped window
// gives its owner. Zero comes back for an unknown handle and also for a window with no such link.
HWND GetParent(HWND hwnd)
{
    auto* w = service().window(hwnd);
    if (!w)
        return 0;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

// Moves a window to another sibling list and returns the previous parent. Zero means refusal:
// unknown window, the desktop itself, or a new parent that is unknown, the window itself or one of
// its descendants. That last test keeps the tree free of cycles, which IsChild and
// collect_descendants would follow without end.
HWND SetParent(HWND child, HWND newParent)
{
    auto& user = service();
    auto* w = user.window(child);
    if (!w || child == user.desktop_window() || child == newParent)
        return 0;
    if (newParent && (!user.window(newParent) || IsChild(child, newParent)))
        return 0;
    // A stored parent of 0 stands for top level. The desktop's handle is reported instead, so a
    // successful move from top level differs from the 0 of a refusal.
    const HWND old = w->parent ? w->parent : user.desktop_window();
    // The handle leaves its old list while w still names the old parent; the list is looked up
    // again after the parent has changed.
    std::erase(user.siblings_of(*w), child);
    w->parent = newParent == user.desktop_window() ? 0 : newParent;
    auto& list = user.siblings_of(*w);
    // A child joins at the back, the bottom of the Z order; a window that becomes top level goes
    // to the front, the top.
    if (w->parent)
        list.push_back(child);
    else
        list.insert(list.begin(), child);
    window_changed(child);
    return old;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    auto& user = service();
    if (!user.window(parent))
        return FALSE_;
    // Climbs from hwnd and stops at a window without WS_CHILD, so owner links are not followed.
    // The comparison starts with the first parent, so a window is not its own child.
    for (auto* w = user.window(hwnd); w && (w->style & WS_CHILD) && w->parent; w = user.window(w->parent))
        if (w->parent == parent)
            return TRUE_;
    return FALSE_;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w)
        return 0;
    // The first child and the owner are read from the window itself, so both are answered before
    // the desktop is turned away and the sibling list searched.
    if (relation == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    if (relation == GW_OWNER)
        return (w->style & WS_CHILD) ? 0 : w->owner;
    if (hwnd == user.desktop_window())
        return 0;
    const auto& list = user.siblings_of(*w);
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end())
        return 0;
    switch (relation) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        // Neighbours stop at the ends without wrapping: in a list A, B, C, next after C is 0 and
        // previous before B is A.
        return (it + 1) == list.end() ? 0 : *(it + 1);
    case GW_HWNDPREV:
        return it == list.begin() ? 0 : *(it - 1);
    default:
        return 0;
    }
}

HWND GetTopWindow(HWND parent)
{
    return GetWindow(parent ? parent : GetDesktopWindow(), GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT relation)
{
    if (relation != GW_HWNDNEXT && relation != GW_HWNDPREV)
        return 0;
    return GetWindow(hwnd, relation);
}

HWND GetLastActivePopup(HWND owner)
{
    auto& user = service();
    auto* w = user.window(owner);
    if (!w)
        return 0;
    // The remembered popup may since have been destroyed, given another owner or hidden; in each
    // case the owner itself is the answer.
    if (auto* popup = user.window(w->last_active_popup); popup && popup->owner == owner && (popup->style & WS_VISIBLE))
        return popup->handle;
    return owner;
}

namespace {

// Copies the handles in Z order, so a callback may create, destroy or reorder windows without
// disturbing the loop in enumerate. Task 0 selects the windows of all tasks.
std::vector<HWND> task_top_level(HTASK task)
{
    auto& user = service();
    std::vector<HWND> result;
    for (HWND h : user.top_level())
        if (auto* w = user.window(h); w && (task == 0 || w->task == task))
            result.push_back(h);
    return result;
}

// Lists each child directly before its own descendants: children B and C, with D inside B, give B,
// D, C.
void collect_descendants(UserService& user, HWND parent, std::vector<HWND>& out)
{
    auto* w = user.window(parent);
    if (!w)
        return;
    for (HWND c : w->children) {
        out.push_back(c);
        collect_descendants(user, c, out);
    }
}

BOOL enumerate(const std::vector<HWND>& windows, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE_;
    // Each handle is tested again just before its call, since an earlier callback may have
    // destroyed that window. A callback that stops the walk still leaves the result TRUE_.
    for (HWND h : windows)
        if (IsWindow(h) && !proc(h, lParam))
            break;
    return TRUE_;
}

} // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) { return enumerate(task_top_level(0), proc, lParam); }

BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM lParam)
{
    // Task 0 must be refused here, because task_top_level would take it as all tasks.
    if (!task || !desktop::Desktop::current()->find_task(task))
        return FALSE_;
    return enumerate(task_top_level(task), proc, lParam);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    auto& user = service();
    if (!user.window(parent))
        return FALSE_;
    std::vector<HWND> all;
    collect_descendants(user, parent, all);
    return enumerate(all, proc, lParam);
}

// A null class or window name matches anything; the first match from the top of the Z order wins.
HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    auto& user = service();
    for (HWND h : user.top_level()) {
        auto* w = user.window(h);
        if (!w)
            continue;
        if (className && (!w->window_class || !text::same_text(w->window_class->name, className)))
            continue;
        if (windowName && !text::same_text(w->text, windowName))
            continue;
        return h;
    }
    return 0;
}

HWND GetDlgItem(HWND dialog, int id)
{
    auto& user = service();
    auto* w = user.window(dialog);
    if (!w)
        return 0;
    // Searches direct children and compares 16-bit ids, so an id of -1 finds a control numbered
    // 65535.
    for (HWND c : w->children)
        if (auto* cw = user.window(c); cw && cw->id == static_cast<WORD>(id))
            return c;
    return 0;
}

int GetDlgCtrlID(HWND hwnd)
{
    auto* w = service().window(hwnd);
    return (w && (w->style & WS_CHILD)) ? w->id : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    const HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowText(item, text) : FALSE_;
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount)
{
    const HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing control leaves an empty string, so the caller doesn't read stale buffer
        // contents.
        if (buffer && maxCount > 0)
            buffer[0] = '\0';
        return 0;
    }
    return GetWindowText(item, buffer, maxCount);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char text[16];
    // Signed values are narrowed to 16 bits first: 65535 is written as "-1", unsigned as "65535".
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<INT16>(value)));
    else
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    return SetDlgItemText(dialog, id, text);
}

// A result of 0 may be a real zero or a failure; translated tells them apart and is cleared before
// anything can fail.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE_;
    char text[64] = {};
    if (!GetDlgItem(dialog, id))
        return 0;
    GetDlgItemText(dialog, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ')
        ++p;
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    while (end && *end == ' ')
        ++end;
    // Spaces around the number are accepted, anything else is not: " 12 " gives 12, while "12a"
    // and an empty text fail.
    if (end == p || !end || *end != '\0')
        return 0;
    if (isSigned ? (value < -32768 || value > 32767) : (value < 0 || value > 65535))
        return 0;
    if (translated)
        *translated = TRUE_;
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    const HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE_;
    SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE_;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    const HWND item = GetDlgItem(dialog, id);
    return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

// Sets checkId and clears the rest of the inclusive range; ids without a control are skipped. A
// checkId outside the range leaves the whole range clear.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    if (!IsWindow(dialog))
        return FALSE_;
    for (int id = firstId; id <= lastId; ++id)
        if (HWND item = GetDlgItem(dialog, id))
            SendMessage(item, BM_SETCHECK, id == checkId ? 1 : 0, 0);
    return TRUE_;
}

UINT RegisterWindowMessage(LPCSTR name)
{
    if (!name || !*name)
        return 0;
    auto& user = service();
    // The upper-cased name is the key, so spellings that differ in case share one number.
    const auto key = text::to_upper(name);
    if (auto it = user.registered_messages.find(key); it != user.registered_messages.end())
        return it->second;
    if (user.next_registered_message == 0)
        return 0; // all 16384 numbers are taken
    const UINT number = user.next_registered_message;
    // After 0xFFFF the counter becomes 0, which marks the range as used up; names already
    // registered still get their number.
    user.next_registered_message = static_cast<UINT>(number == 0xFFFF ? 0 : number + 1);
    user.registered_messages[key] = number;
    return number;
}

// Formats and messages share one table, so the same name gives the same number through either
// function.
UINT RegisterClipboardFormat(LPCSTR name) { return RegisterWindowMessage(name); }
