// The built-in control classes' window procedures and shared helpers.
#pragma once

#include "user_service.h"

namespace win::detail {

LRESULT button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT listbox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT combobox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT static_proc(HWND, UINT, WPARAM, LPARAM);
// The dialog class "#32770" (the dialog manager).
LRESULT dialog_proc(HWND, UINT, WPARAM, LPARAM);

// The combo box's own message for a choice made in its list.
inline constexpr UINT kComboChooseMessage = 0x03F0;

// Sends WM_COMMAND (id, MAKELONG(control, code)) to the control's parent.
void notify_parent(HWND control, WORD code);

// The control codes Ctrl makes of C, V, X and Z: the edit keys for the clipboard and undo.
inline constexpr char kCopyCode = 0x03;
inline constexpr char kPasteCode = 0x16;
inline constexpr char kCutCode = 0x18;
inline constexpr char kUndoCode = 0x1A;

// CF_TEXT through the clipboard for the edit control's WM_COPY and WM_PASTE.
bool copy_to_clipboard(HWND owner, const std::string& text);
std::optional<std::string> paste_from_clipboard(HWND owner);

// The control state kept with the window (created on first use).
template <class T>
std::shared_ptr<T> control_state(HWND hwnd)
{
    auto* w = service().window(hwnd);
    if (!w)
        return nullptr;
    if (!w->control)
        w->control = std::make_shared<T>();
    return std::static_pointer_cast<T>(w->control);
}

inline DWORD style_of(HWND hwnd)
{
    auto* w = service().window(hwnd);
    return w ? w->style : 0;
}

} // namespace win::detail
