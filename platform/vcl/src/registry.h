// The library's shared state in the desktop: which control object a window
// belongs to, the window procedures it replaced, menu commands, and its own
// window classes.
#pragma once

#include <vcl/controls.h>
#include <vcl/menus.h>

#include <map>
#include <memory>

namespace vcl::detail {

inline constexpr const char* kContainerClass = "VclContainer";
inline constexpr const char* kGaugeClass = "VclGauge";
inline constexpr const char* kUtilityClass = "VclUtility";

// Timers and the application window find their object through this.
struct UtilityTarget {
    virtual ~UtilityTarget() = default;
    virtual LRESULT Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

struct Registry {
    std::map<HWND, TControl*> controls;
    std::map<HWND, WNDPROC> class_procs; // the procedure each window had before
    std::map<UINT, TMenuItem*> commands;
    std::map<HMENU, TMenuItem*> popups;
    UINT next_command { 0x0100 };
    UINT release_message { 0 };
    bool dialog_key_taken { false }; // the last Enter/Escape pressed a button
    std::map<HWND, std::unique_ptr<UtilityTarget>> utilities;
    bool classes_registered { false };
};

Registry& registry();
void register_classes();
// Each kind of form has a window class of its own name ("TVelmoraWin"),
// registered on first use, so that FindWindow finds a form by its class.
std::string form_window_class(const std::string& formClass);

// The procedure of every window this library makes or takes over.
LRESULT control_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure of the library's hidden windows (timers, the application).
LRESULT utility_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

UINT allocate_command(TMenuItem* item);
void release_command(UINT command);

// A hidden top-level window whose messages go to `target` (kept until released).
HWND create_utility_window(std::unique_ptr<UtilityTarget> target, const char* title);
// Destroys the window (when it is still there) and its target.
void release_utility_window(HWND hwnd);

std::string strip_ampersands(std::string_view text);

} // namespace vcl::detail
