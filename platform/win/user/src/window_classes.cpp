// Window classes: registration, look-up, names.
#include "user_service.h"

using namespace win::detail;

// Keeps the list of window classes held by the shared user service. Registration copies the
// caller's structure into a record of its own and hands out an atom, with zero meaning failure;
// the other calls find that record again by name and instance, or through a window. Windows hold a
// reference to their class, so a class can be removed only when no window uses it.
ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 || wc->cbClsExtra < 0)
        return 0;
    auto& user = service();
    // A name may repeat under different instances, but not within one instance and not against a
    // system class.
    for (auto& c : user.classes)
        if (text::same_text(c->name, wc->lpszClassName) && (c->instance == wc->hInstance || c->system))
            return 0;
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->class_extra = wc->cbClsExtra;
    cls->window_extra = wc->cbWndExtra;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    cls->menu_name = wc->lpszMenuName ? wc->lpszMenuName : "";
    cls->atom = user.next_class_atom++;
    user.classes.push_back(cls);
    return cls->atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance)
{
    if (!className)
        return FALSE_;
    auto& user = service();
    for (auto it = user.classes.begin(); it != user.classes.end(); ++it) {
        auto& c = *it;
        if (c->system || c->instance != instance || !text::same_text(c->name, className))
            continue;
        bool in_use = false;
        user.for_each_window([&](Window& w) { in_use = in_use || w.window_class == c; });
        if (in_use)
            return FALSE_;
        // The erase invalidates both the iterator and c, so the function has to return at once.
        user.classes.erase(it);
        return TRUE_;
    }
    return FALSE_;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc)
{
    if (!className || !wc)
        return FALSE_;
    auto cls = service().find_class(className, instance);
    if (!cls)
        return FALSE_;
    wc->style = cls->style;
    wc->lpfnWndProc = cls->proc;
    wc->cbClsExtra = cls->class_extra;
    wc->cbWndExtra = cls->window_extra;
    wc->hInstance = cls->instance;
    wc->hIcon = cls->icon;
    wc->hCursor = cls->cursor;
    wc->hbrBackground = cls->background;
    // Both names point into the class record, not into a copy, so they last only as long as it
    // does. An empty menu name goes back to null, which registration accepts.
    wc->lpszMenuName = cls->menu_name.empty() ? nullptr : cls->menu_name.c_str();
    wc->lpszClassName = cls->name.c_str();
    return TRUE_;
}

int GetClassName(HWND hwnd, LPSTR buffer, int maxCount)
{
    auto* w = service().window(hwnd);
    if (!w)
        return 0;
    return copy_text(w->window_class ? w->window_class->name : std::string("#32769"), buffer, maxCount);
}
