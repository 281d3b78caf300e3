// Driver and test entries for mouse and keyboard input on controls.
#include "controls.h"

#include <chrono>
#include <thread>

namespace win {

// Both messages are handled before this returns, so the effects of the click are already visible
// to the caller. TRUE_ says that the click was sent, not that the button acted on it.
BOOL click_button(HWND hwnd)
{
    if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd))
        return FALSE_;
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    return TRUE_;
}

BOOL click_list_item(HWND hwnd, int index, WPARAM keys, bool double_click)
{
    if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd) || index < 0)
        return FALSE_;
    const LRESULT top = SendMessage(hwnd, LB_GETTOPINDEX, 0, 0);
    const LRESULT height = SendMessage(hwnd, LB_GETITEMHEIGHT, 0, 0);
    const LRESULT count = SendMessage(hwnd, LB_GETCOUNT, 0, 0);
    if (index >= count || height <= 0)
        return FALSE_;
    // Aims one pixel inside the item's row: item 5 with item 2 on top and a height of 16 gives (5
    // - 2) * 16 + 1 = 49.
    const auto y = static_cast<WORD>((index - top) * height + 1);
    SendMessage(hwnd, WM_LBUTTONDOWN, static_cast<WPARAM>(MK_LBUTTON | keys), MAKELPARAM(2, y));
    SendMessage(hwnd, WM_LBUTTONUP, keys, MAKELPARAM(2, y));
    // A double click follows a complete first click, whose handlers may already have closed the
    // window.
    if (double_click && IsWindow(hwnd)) {
        SendMessage(hwnd, WM_LBUTTONDBLCLK, static_cast<WPARAM>(MK_LBUTTON | keys), MAKELPARAM(2, y));
        SendMessage(hwnd, WM_LBUTTONUP, keys, MAKELPARAM(2, y));
    }
    return TRUE_;
}

BOOL choose_combo_item(HWND hwnd, int index)
{
    if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd))
        return FALSE_;
    const LRESULT count = SendMessage(hwnd, CB_GETCOUNT, 0, 0);
    if (index < 0 || index >= count)
        return FALSE_;
    // A private message of the combo box: the list's choice made by a person.
    return SendMessage(hwnd, detail::kComboChooseMessage, static_cast<WPARAM>(index), 0) ? TRUE_ : FALSE_;
}

// Fails if the window goes away while characters are left; those before it have then been
// delivered.
BOOL type_text(HWND hwnd, const std::string& text)
{
    if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd))
        return FALSE_;
    for (char c : text) {
        if (!IsWindow(hwnd))
            return FALSE_;
        // Without the unsigned cast a byte above 0x7F would be sign-extended where char is signed,
        // and 0xE9 would not arrive as 233.
        SendMessage(hwnd, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    }
    return TRUE_;
}

// The condition is tested before the deadline, so one that already holds succeeds even with ms at
// 0. The deadline is checked between messages, and a slow handler can therefore overrun it.
bool pump_messages_until(const std::function<bool()>& done, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    MSG msg;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            // Sleeps only when the queue is empty, so waiting messages are handled without delay
            // and an idle wait does not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

} // namespace win
