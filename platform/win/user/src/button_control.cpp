// The "button" class: push buttons, check boxes, radio buttons, group boxes.
#include "controls.h"

namespace win::detail {

namespace {

// Kept per window and fetched by button_proc through control_state. pressed records a mouse press
// awaiting its release, while highlighted can also be set from outside with BM_SETSTATE, so it
// alone never leads to a click.
struct ButtonState {
    int check { BST_UNCHECKED };
    bool highlighted { false };
    bool pressed { false };
};

// The low four bits hold one number, not separate flags, so kinds are compared with == and never
// tested bit by bit.
DWORD kind_of(HWND hwnd) { return style_of(hwnd) & 0x0F; }

bool is_checkable(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

// The auto radio buttons of this button's group: siblings from the nearest
// WS_GROUP at or before it up to the next WS_GROUP.
void uncheck_group(HWND hwnd)
{
    auto& user = service();
    auto* w = user.window(hwnd);
    if (!w || !w->parent)
        return;
    // A copy of the list, because the SendMessage calls below run window procedures that could
    // change the parent's children during the loop.
    const auto siblings = user.window(w->parent)->children;
    std::size_t self = 0;
    while (self < siblings.size() && siblings[self] != hwnd)
        ++self;
    std::size_t first = self;
    // With siblings A (WS_GROUP), B, C, D (WS_GROUP) and a click on C, first goes from 2 down to
    // 0, and the loop below visits A, B and C and stops at D. The i > first test keeps A's own
    // WS_GROUP from ending the loop at once.
    while (first > 0 && !(style_of(siblings[first]) & WS_GROUP))
        --first;
    for (std::size_t i = first; i < siblings.size(); ++i) {
        if (i > first && (style_of(siblings[i]) & WS_GROUP))
            break;
        if (siblings[i] != hwnd && kind_of(siblings[i]) == BS_AUTORADIOBUTTON)
            SendMessage(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The check changes before the parent is notified, so a BN_CLICKED handler that asks for it gets
// the new value. Kinds without "auto" reach the default case: the parent is told, but the check
// stays until someone sends BM_SETCHECK.
void clicked(HWND hwnd, ButtonState& state)
{
    switch (kind_of(hwnd)) {
    case BS_AUTOCHECKBOX:
        state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        state.check = (state.check + 1) % 3;
        break;
    case BS_AUTORADIOBUTTON:
        state.check = BST_CHECKED;
        uncheck_group(hwnd);
        break;
    case BS_GROUPBOX:
        return; // a frame, never clicked
    default:
        break;
    }
    window_changed(hwnd);
    notify_parent(hwnd, BN_CLICKED);
}

} // namespace

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto state = control_state<ButtonState>(hwnd);
    if (!state)
        return 0;
    switch (message) {
    case BM_GETCHECK:
        return is_checkable(kind_of(hwnd)) ? state->check : 0;
    case BM_SETCHECK:
        if (is_checkable(kind_of(hwnd))) {
            const DWORD kind = kind_of(hwnd);
            const bool three = kind == BS_3STATE || kind == BS_AUTO3STATE;
            // Values beyond the kind's range count as checked: 2 sent to a two-state box stores 1,
            // while a three-state box keeps 2 and turns 3 into 1.
            state->check = wParam > (three ? 2u : 1u) ? BST_CHECKED : static_cast<int>(wParam);
            window_changed(hwnd);
        }
        return 0;
    case BM_GETSTATE:
        // The check fills the low two bits, so a checked button that has the focus and no
        // highlight answers 1 + 8 = 9.
        return state->check | (state->highlighted ? 4 : 0) | (GetFocus() == hwnd ? 8 : 0);
    case BM_SETSTATE:
        state->highlighted = wParam != 0;
        return 0;
    case BM_SETSTYLE:
        // Only the low 16 bits are replaced; the window's general style bits above them, WS_GROUP
        // among them, survive.
        if (auto* w = service().window(hwnd))
            w->style = (w->style & ~0xFFFFu) | (wParam & 0xFFFF);
        window_changed(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        if (kind_of(hwnd) != BS_GROUPBOX) {
            state->pressed = true;
            state->highlighted = true;
        }
        return 0;
    case WM_LBUTTONUP:
        if (state->pressed) {
            // Both flags are cleared before clicked runs, since the parent's handler may send this
            // button further messages and should find the press finished.
            state->pressed = false;
            state->highlighted = false;
            clicked(hwnd, *state);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE)
            clicked(hwnd, *state);
        return 0;
    case WM_GETDLGCODE: {
        const DWORD kind = kind_of(hwnd);
        if (kind == BS_DEFPUSHBUTTON)
            return 0x0010; // DLGC_DEFPUSHBUTTON
        if (kind == BS_PUSHBUTTON)
            return 0x0020; // DLGC_UNDEFPUSHBUTTON
        if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
            return 0x0040; // DLGC_RADIOBUTTON
        return kind == BS_GROUPBOX ? 0x0100 : 0x2000; // DLGC_STATIC, DLGC_BUTTON
    }
    case WM_ENABLE:
        window_changed(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace win::detail
