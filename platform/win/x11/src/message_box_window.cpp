// The message box of a driver that draws: a dialog window of the user
// layer with the text, an icon mark and one push button per answer, run
// modally on the calling task. Enter presses the focused (else the
// default) button, Escape Cancel (or OK when that is the only one), the
// arrow keys and Tab move between the buttons, an underlined letter
// presses its button; closing the box answers as Escape does.
#include "driver.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace x11::detail {

namespace {

// Lays out a box from the measured text, creates it with its static and button children, and runs
// a message loop in message_box until an answer is set. The state shared between that loop and
// box_proc is the BoxState kept in boxes() under the window's handle. A button press comes back as
// WM_COMMAND to box_proc, which only records the result; the loop then ends, and message_box
// removes the state, destroys the window and restores the focus. Keys are handled in the loop
// before they are dispatched.
constexpr const char* kBoxClass = "VmMessageBox";
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 24;
constexpr int kGap = 8;
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 420;

// buttons and ids run in parallel, so one index serves both. A result of 0 means the box is still
// open, and an escape of 0 means it cannot be dismissed without choosing a button.
struct BoxState {
    std::vector<HWND> buttons;
    std::vector<int> ids;
    int result { 0 };
    int escape { 0 };
};

// Elements of a std::map stay in place when others are added or erased, so a reference to one
// box's state survives another box opening or closing.
std::map<HWND, BoxState>& boxes()
{
    static std::map<HWND, BoxState> all; // windows of the boxes open now, on the desktop's tasks
    return all;
}

// The ampersand marks the letter that presses the button; OK and Cancel have none and answer to
// Enter and Escape.
const char* caption_of(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "?";
    }
}

// The icon's letter and the static class's frame style for it.
const char* icon_mark(UINT style)
{
    switch (style & 0x00F0) {
    case MB_ICONSTOP: return "X";
    case MB_ICONQUESTION: return "?";
    case MB_ICONEXCLAMATION: return "!";
    case MB_ICONASTERISK: return "i";
    default: return nullptr;
    }
}

// Messages that arrive before message_box stores the state, or after it erases it, go straight to
// DefWindowProc.
LRESULT box_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = boxes().find(hwnd);
    if (it != boxes().end()) {
        BoxState& box = it->second;
        // The notification code travels in the high word of lParam and the button's id in wParam.
        // Ids the box does not offer are ignored.
        if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(lParam)) == BN_CLICKED) {
            if (std::find(box.ids.begin(), box.ids.end(), static_cast<int>(wParam)) != box.ids.end())
                box.result = static_cast<int>(wParam);
            return 0;
        }
        if (message == WM_CLOSE || (message == WM_SYSCOMMAND && wParam == SC_CLOSE)) {
            if (box.escape)
                box.result = box.escape;
            // Swallowed even when there is no escape answer: DefWindowProc would destroy the
            // window, which is left to message_box.
            return 0;
        }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void register_box_class()
{
    WNDCLASS existing;
    if (GetClassInfo(0, kBoxClass, &existing))
        return;
    WNDCLASS wc;
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = box_proc;
    wc.lpszClassName = kBoxClass;
    RegisterClass(&wc);
}

// Presses a button as a click does, so that it shows pressed and notifies the box.
void press(HWND button) { win::click_button(button); }

} // namespace

// Needs at least one button in the request, since the first one is the fallback for focus and
// Enter.
win::BoxAnswer X11Driver::message_box(const win::MessageBoxRequest& request)
{
    register_box_class();
    const int buttons = static_cast<int>(request.buttons.size());
    const char* mark = icon_mark(request.style);
    gdi::TextStyle text_style;
    // An ampersand in the text is measured as a plain character, matching SS_NOPREFIX on the
    // static below.
    text_style.mnemonic = false;
    const POINT text = gdi::measure_text(request.text, text_style, kMaxTextWidth);
    const int text_left = kMargin + (mark ? kIconSize + kMargin : 0);
    const int row = buttons * kButtonWidth + (buttons - 1) * kGap;
    // The widest need wins. With an icon, text 200 wide and three buttons, the text needs 64 + 200
    // + 16 = 280 and the row 244 + 32 = 276, so the client area is 280 wide.
    const int client_width = std::max({ text_left + text.x + kMargin, row + 2 * kMargin, 160 });
    const int body = std::max<int>(text.y, mark ? kIconSize : 0);
    const int client_height = kMargin + body + kMargin + kButtonHeight + kMargin;
    // Dialog frame (4) on both sides, caption (19) on top.
    const int width = client_width + 8;
    const int height = client_height + 8 + 19;
    RECT around { 0, 0, m_screen.x, m_screen.y };
    if (request.owner && IsWindowVisible(request.owner))
        GetWindowRect(request.owner, &around);
    // Centred over the visible owner, else on the screen; the max keeps the left edge from going
    // off it.
    const int x = std::max(0, (around.left + around.right - width) / 2);
    const int y = std::max(0, (around.top + around.bottom - height) / 2);

    const HWND previous_focus = GetFocus();
    const HWND hwnd = CreateWindowEx(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kBoxClass, request.caption.c_str(),
        WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, width, height, request.owner, 0, 0, nullptr);
    // Without a window nobody can be asked, so the default button is the answer.
    if (!hwnd)
        return { request.default_button, false };
    BoxState state;
    state.ids = request.buttons;
    for (int id : request.buttons)
        if (id == IDCANCEL)
            state.escape = IDCANCEL;
    if (!state.escape && buttons == 1 && request.buttons[0] == IDOK)
        state.escape = IDOK;
    if (mark) {
        const HWND icon = CreateWindow("static", mark, WS_CHILD | WS_VISIBLE | SS_CENTER | WS_BORDER, kMargin, kMargin, kIconSize,
            kIconSize, hwnd, 0, 0, nullptr);
        (void)icon;
    }
    // Centres the text against the icon: 13 high in a body of 32 puts it (32 - 13) / 2 = 9 below
    // the margin.
    CreateWindow("static", request.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, text_left,
        kMargin + (body - text.y) / 2, text.x + 4, text.y, hwnd, 0, 0, nullptr);
    int bx = (client_width - row) / 2;
    const int by = kMargin + body + kMargin;
    HWND default_hwnd = 0;
    for (int id : request.buttons) {
        const DWORD kind = id == request.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // For a child window the menu argument is its id, which returns as wParam of WM_COMMAND.
        const HWND b = CreateWindow("button", caption_of(id), WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, bx, by, kButtonWidth,
            kButtonHeight, hwnd, static_cast<HMENU>(id), 0, nullptr);
        state.buttons.push_back(b);
        if (id == request.default_button)
            default_hwnd = b;
        bx += kButtonWidth + kGap;
    }
    // Stored before the loop starts, so that box_proc can record an answer.
    boxes()[hwnd] = state;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetActiveWindow(hwnd);
    SetFocus(default_hwnd ? default_hwnd : state.buttons.front());

    auto& box = boxes()[hwnd];
    auto button_index = [&](HWND b) {
        auto it = std::find(box.buttons.begin(), box.buttons.end(), b);
        return it == box.buttons.end() ? -1 : static_cast<int>(it - box.buttons.begin());
    };
    MSG msg;
    bool quit = false;
    int quit_code = 0;
    // Also ends when something else destroys the window; the result is then still 0 and the
    // default button is used.
    while (IsWindow(hwnd) && boxes()[hwnd].result == 0) {
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            quit = true;
            quit_code = static_cast<int>(msg.wParam);
            // A quit answers like Escape, or with the default button where there is no escape. It
            // is posted again once the box is gone, for the outer loop.
            boxes()[hwnd].result = boxes()[hwnd].escape ? boxes()[hwnd].escape : request.default_button;
            break;
        }
        const bool in_box = msg.hwnd == hwnd || IsChild(hwnd, msg.hwnd);
        if (in_box && msg.message == WM_KEYDOWN) {
            auto& b = boxes()[hwnd];
            const int at = button_index(GetFocus());
            // The continue statements below go on to the next message, so a key handled here never
            // reaches the focused button.
            switch (msg.wParam) {
            case VK_RETURN:
                press(at >= 0 ? b.buttons[static_cast<std::size_t>(at)] : (default_hwnd ? default_hwnd : b.buttons.front()));
                continue;
            case VK_ESCAPE:
                if (b.escape)
                    b.result = b.escape;
                continue;
            case VK_TAB:
            case VK_RIGHT:
            case VK_LEFT:
            case VK_UP:
            case VK_DOWN: {
                const int n = static_cast<int>(b.buttons.size());
                const int step = (msg.wParam == VK_LEFT || msg.wParam == VK_UP) ? n - 1 : 1;
                // Moves around the ring: of three buttons, Left from 0 gives (0 + 2) % 3 = 2 and
                // Right from 2 gives 0. With no button focused, counting starts at 0.
                SetFocus(b.buttons[static_cast<std::size_t>(((at < 0 ? 0 : at) + step) % n)]);
                continue;
            }
            default: {
                const char typed = static_cast<char>(std::tolower(static_cast<int>(msg.wParam)));
                bool pressed = false;
                for (std::size_t i = 0; i < b.ids.size() && !pressed; ++i)
                    if (gdi::mnemonic_of(caption_of(b.ids[i])) == typed) {
                        press(b.buttons[i]);
                        pressed = true;
                    }
                if (pressed)
                    continue;
                break;
            }
            }
        }
        if (in_box && msg.message == WM_KEYUP && msg.wParam == VK_SPACE) {
            DispatchMessage(&msg);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    const int result = boxes()[hwnd].result ? boxes()[hwnd].result : request.default_button;
    // Erased first, so the messages sent during DestroyWindow get default handling. The reference
    // box is dead from here on.
    boxes().erase(hwnd);
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    if (IsWindow(previous_focus))
        SetFocus(previous_focus);
    if (quit)
        PostQuitMessage(quit_code);
    return { result, false };
}

} // namespace x11::detail
