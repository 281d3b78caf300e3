// The library's per-desktop state and its window procedures.
#include "registry.h"

#include <vcl/forms.h>

#include <desktop/desktop.h>

#include <cctype>

namespace vcl::detail {

// Routes window messages to the objects behind the windows, using maps kept in the current
// desktop's Registry. control_proc looks a window up in `controls` and falls back to the procedure
// saved in `class_procs`; utility_proc does the same for hidden windows and their targets. A
// window with no entry gets default handling, which covers messages that arrive before it is
// registered or after it is released. Menu commands map to their items in the same Registry, and
// the Find functions return null for an unknown key.
Registry& registry() { return desktop::Desktop::current()->service<Registry>(); }

void register_classes()
{
    // The flag lives in the desktop's Registry, so classes are registered once per desktop and
    // later calls return at once.
    auto& reg = registry();
    if (reg.classes_registered)
        return;
    for (const char* name : { kContainerClass, kGaugeClass }) {
        WNDCLASS wc;
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = name;
        RegisterClass(&wc);
    }
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = utility_proc;
    wc.lpszClassName = kUtilityClass;
    RegisterClass(&wc);
    reg.classes_registered = true;
}

std::string form_window_class(const std::string& formClass)
{
    const std::string name = formClass.empty() ? std::string("TForm") : formClass;
    WNDCLASS existing;
    // The recursion goes one level at most, because "TForm" is accepted whatever its procedure is.
    if (GetClassInfo(0, name.c_str(), &existing))
        // A form never takes a class of another kind (a control's, a program's own).
        return existing.lpfnWndProc == DefWindowProc || name == "TForm" ? name : form_window_class("TForm");
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = name.c_str();
    RegisterClass(&wc);
    return name;
}

LRESULT control_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& reg = registry();
    WNDPROC original = DefWindowProc;
    if (auto it = reg.class_procs.find(hwnd); it != reg.class_procs.end())
        original = it->second;
    // The original procedure runs first, while the window's entries still exist. That call can
    // change the maps, so the control is looked up afresh afterwards instead of through an
    // iterator taken earlier. HandleDestroyed must leave this window's entry in place, since the
    // iterator is used again to erase it.
    if (message == WM_NCDESTROY) {
        const LRESULT result = CallWindowProc(original, hwnd, message, wParam, lParam);
        auto& r = registry();
        if (auto it = r.controls.find(hwnd); it != r.controls.end()) {
            it->second->HandleDestroyed();
            r.controls.erase(it);
        }
        r.class_procs.erase(hwnd);
        return result;
    }
    if (auto it = reg.controls.find(hwnd); it != reg.controls.end())
        return it->second->WndProc(message, wParam, lParam);
    return CallWindowProc(original, hwnd, message, wParam, lParam);
}

HWND create_utility_window(std::unique_ptr<UtilityTarget> target, const char* title)
{
    register_classes();
    const HWND hwnd = CreateWindow(kUtilityClass, title, WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
    // Messages sent during CreateWindow come before this entry and get utility_proc's default
    // handling. If creation fails, the target is destroyed on return and the caller gets 0.
    if (hwnd)
        registry().utilities[hwnd] = std::move(target);
    return hwnd;
}

// Zero and unknown handles are ignored, so a second release does nothing. The target is held in a
// local and outlives the DestroyWindow call.
void release_utility_window(HWND hwnd)
{
    if (!hwnd)
        return;
    auto& reg = registry();
    auto it = reg.utilities.find(hwnd);
    if (it == reg.utilities.end())
        return;
    // The window's last messages (WM_DESTROY) go to the default procedure.
    auto target = std::move(it->second);
    reg.utilities.erase(it);
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
}

LRESULT utility_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& reg = registry();
    if (auto it = reg.utilities.find(hwnd); it != reg.utilities.end())
        return it->second->Message(hwnd, message, wParam, lParam);
    if (message == WM_CLOSE)
        return 0; // a hidden window stays until its object goes
    return DefWindowProc(hwnd, message, wParam, lParam);
}

UINT allocate_command(TMenuItem* item)
{
    auto& reg = registry();
    // Commands below 0x100 are left to the programs' own menus; the range
    // up to 0xEFFF keeps clear of the system commands.
    for (int tries = 0; tries < 0xEF00; ++tries) {
        // The search resumes after the last number given out, so a released command is not reused
        // at once. 0x0100 to 0xEFFF is 0xEF00 numbers, so the loop tries each one once; 0 means
        // all are taken.
        const UINT id = reg.next_command;
        reg.next_command = id >= 0xEFFF ? 0x0100 : id + 1;
        if (!reg.commands.count(id)) {
            reg.commands[id] = item;
            return id;
        }
    }
    return 0;
}

void release_command(UINT command) { registry().commands.erase(command); }

// Turns a menu or button caption into plain text: "&File" gives "File", "Save && Exit" gives "Save
// & Exit", and a lone ampersand at the end is dropped.
std::string strip_ampersands(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace vcl::detail

namespace vcl {

TControl* FindControl(HWND hwnd)
{
    auto& reg = detail::registry();
    auto it = reg.controls.find(hwnd);
    return it == reg.controls.end() ? nullptr : it->second;
}

TMenuItem* FindMenuItem(UINT command)
{
    auto& reg = detail::registry();
    auto it = reg.commands.find(command);
    return it == reg.commands.end() ? nullptr : it->second;
}

TMenuItem* FindMenuItemOfPopup(HMENU menu)
{
    auto& reg = detail::registry();
    auto it = reg.popups.find(menu);
    return it == reg.popups.end() ? nullptr : it->second;
}

} // namespace vcl
