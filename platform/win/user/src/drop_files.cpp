// Dropped files: an HDROP names the files and the point of the drop.
#include "user_service.h"

using namespace win::detail;

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    auto* w = service().window(hwnd);
    if (!w)
        return;
    if (accept)
        w->ex_style |= WS_EX_ACCEPTFILES;
    else
        w->ex_style &= ~WS_EX_ACCEPTFILES;
}

// Copies one name, or answers a query: index 0xFFFF gives the file count and a null buffer gives
// the name's length. An unknown handle or an index past the end gives 0.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    auto* d = service().drops.find(drop);
    if (!d)
        return 0;
    if (index == 0xFFFF)
        return static_cast<UINT>(d->files.size());
    if (index >= d->files.size())
        return 0;
    const auto& name = d->files[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    return static_cast<UINT>(copy_text(name, buffer, size));
}

BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    auto* d = service().drops.find(drop);
    if (!d || !point)
        return FALSE_;
    *point = d->point;
    // The point is already written by now, so FALSE_ can also mean a drop outside the client area.
    return d->in_client ? TRUE_ : FALSE_;
}

void DragFinish(HDROP drop) { service().drops.remove(drop); }

namespace win {

BOOL drop_files(HWND hwnd, const std::vector<std::string>& files, POINT point)
{
    auto& user = service();
    if (files.empty())
        return FALSE_;
    // The window under the point, or its nearest ancestor that takes files.
    HWND target = hwnd;
    POINT at = point;
    while (auto* w = user.window(target)) {
        if (w->ex_style & WS_EX_ACCEPTFILES)
            break;
        // The climb stops at a window that is not a child or has no parent, before any drop is
        // created.
        if (!(w->style & WS_CHILD) || !w->parent)
            return FALSE_;
        // Convert while target is still the child: with its client origin at (10, 20) in the
        // parent's client area, (5, 5) becomes (15, 25).
        ClientToScreen(target, &at);
        target = w->parent;
        ScreenToClient(target, &at);
    }
    auto* w = user.window(target);
    if (!w)
        return FALSE_;
    auto d = std::make_unique<Drop>();
    d->files = files;
    d->point = at;
    const RECT client = client_rect(*w);
    // Right and bottom are exclusive: in a width of 100, x = 99 is inside and 100 is not.
    d->in_client = at.x >= 0 && at.y >= 0 && at.x < client.right && at.y < client.bottom;
    d->task = w->task;
    const HDROP handle = user.drops.add(std::move(d));
    if (!handle)
        return FALSE_;
    // Once posted, the drop stays in the table until DragFinish; if posting fails, no receiver
    // gets the handle, so it is removed here.
    if (!PostMessage(target, WM_DROPFILES, handle, 0)) {
        user.drops.remove(handle);
        return FALSE_;
    }
    return TRUE_;
}

} // namespace win
