// Registration of the built-in control classes.
#include "controls.h"

namespace win::detail {

void register_control_classes(UserService& user)
{
    struct Builtin {
        const char* name;
        WNDPROC proc;
    };
    const Builtin builtins[] = {
        { "button", button_proc },
        { "edit", edit_proc },
        { "listbox", listbox_proc },
        { "combobox", combobox_proc },
        { "static", static_proc },
        { "#32770", dialog_proc },
    };
    // Each class gets its own atom from the service's counter, and is held by a shared pointer so
    // that windows can refer to it as well.
    for (auto& b : builtins) {
        auto cls = std::make_shared<WindowClass>();
        cls->name = b.name;
        cls->proc = b.proc;
        cls->system = true;
        cls->style = CS_GLOBALCLASS;
        cls->atom = user.next_class_atom++;
        user.classes.push_back(cls);
    }
}

void notify_parent(HWND control, WORD code)
{
    auto* w = service().window(control);
    // A control without WS_CHILD or without a parent has nobody to tell, so nothing is sent.
    if (!w || !(w->style & WS_CHILD) || !w->parent)
        return;
    // The parent's handler runs before this returns and may destroy the control; callers must not
    // rely on the window afterwards.
    SendMessage(w->parent, WM_COMMAND, w->id, MAKELPARAM(control, code));
}

} // namespace win::detail
