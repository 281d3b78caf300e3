// The dialog manager: dialog windows from templates, their default
// procedure, the modal loop and the answers of a desktop without a person.
#include "controls.h"

#include <win/dialog.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace win::detail {

namespace {

// The system font's cell: dialog units are a quarter of its width and an
// eighth of its height.
constexpr int kBaseUnitX = 8;
// With cells of 8 by 16, one dialog unit is 2 pixels in both directions.
constexpr int kBaseUnitY = 16;
// Tries of the answer script before a dialog that will not end is ended.
constexpr int kMaxAnswers = 20;
// Counts answers that came from no script; the third one ends the dialog.
constexpr int kMaxUnanswered = 2;

// What the manager keeps for each dialog window. EndDialog only fills in ended and result; the
// modal loop acts on them.
struct DialogState {
    DLGPROC proc { nullptr };
    void* data { nullptr };
    bool ended { false };
    int result { 0 };
};

// Templates by instance and upper-case name, so two programs can use the same name.
struct DialogResources {
    std::map<std::pair<HINSTANCE, std::string>, DialogTemplate> templates;
};

DialogResources& resources() { return service().desk().service<DialogResources>(); }

std::shared_ptr<DialogState> dialog_state(HWND hwnd)
{
    auto* w = service().window(hwnd);
    // The class is checked first because control_state casts the stored pointer without knowing
    // its type: on a button or an edit field it would hand out that control's state as a dialog's.
    if (!w || !w->window_class || w->window_class->name != "#32770")
        return nullptr;
    return control_state<DialogState>(hwnd);
}

std::string class_of(HWND hwnd)
{
    auto* w = service().window(hwnd);
    return w && w->window_class ? text::to_lower(w->window_class->name) : std::string();
}

bool is_push_button(HWND hwnd)
{
    if (class_of(hwnd) != "button")
        return false;
    // The low four bits hold the button's type as a number, so they are compared whole and not
    // tested as flags.
    const DWORD kind = style_of(hwnd) & 0x0F;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

bool is_check_button(HWND hwnd)
{
    if (class_of(hwnd) != "button")
        return false;
    const DWORD kind = style_of(hwnd) & 0x0F;
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_3STATE
        || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
}

std::vector<HWND> children_of(HWND dialog)
{
    // The handles are collected first, so callers can send messages to the children without
    // walking a chain that may change.
    std::vector<HWND> list;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        list.push_back(child);
    return list;
}

HWND default_button(HWND dialog)
{
    for (HWND child : children_of(dialog))
        if (class_of(child) == "button" && (style_of(child) & 0x0F) == BS_DEFPUSHBUTTON)
            return child;
    return 0;
}

std::string window_text(HWND hwnd)
{
    // One byte more than the text for the terminator; the string is then cut to the number of
    // characters really copied.
    std::string s(static_cast<std::size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    s.resize(static_cast<std::size_t>(GetWindowText(hwnd, s.data(), static_cast<int>(s.size()))));
    return s;
}

std::string without_ampersands(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An ampersand that marks the next letter is dropped, and a doubled one leaves one:
        // "&Save" gives "Save" and "A&&B" gives "A&B". One at the very end stays.
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&')
            continue;
        out += s[i];
    }
    return out;
}

// Presses the control as a person would (the dialog hears BN_CLICKED), or,
// for a command without a button, sends it.
void press(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    // A button that exists but is disabled or hidden is not pressed, and no command is sent in its
    // place.
    if (button && IsWindowEnabled(button) && IsWindowVisible(button)) {
        click_button(button);
        return;
    }
    if (!button)
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

// Enter, Escape and Tab inside a dialog; true when the key was used.
bool dialog_key(HWND dialog, const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || (msg.hwnd != dialog && !IsChild(dialog, msg.hwnd)))
        return false;
    switch (msg.wParam) {
    case VK_RETURN: {
        // Only an edit field with both styles keeps Enter for itself; a multi-line one without
        // ES_WANTRETURN lets it press the default button.
        if (class_of(msg.hwnd) == "edit" && (style_of(msg.hwnd) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
            return false;
        // A push button that has the focus goes before the default button.
        if (is_push_button(msg.hwnd)) {
            press(dialog, GetDlgCtrlID(msg.hwnd));
            return true;
        }
        const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        // The high word tells an answer from none: if DC_HASDEFID is missing, Enter means IDOK.
        // The question goes through the dialog's own procedure, which may name another button.
        press(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
        return true;
    }
    case VK_ESCAPE:
        press(dialog, IDCANCEL);
        return true;
    case VK_TAB:
        // From the dialog itself the walk starts at the first control; Shift makes it go
        // backwards. The key counts as used even if there is no control to go to.
        if (HWND next = GetNextDlgTabItem(dialog, msg.hwnd == dialog ? 0 : msg.hwnd, GetKeyState(VK_SHIFT) < 0))
            SetFocus(next);
        return true;
    default:
        return false;
    }
}

// The value a control shows the answer script; false for none.
bool field_value(HWND control, std::string& value)
{
    // Check boxes and lists show a number, edit fields their text. List answers are cut to 16
    // signed bits, so no selection appears as -1. Push buttons and static texts give no value.
    const std::string cls = class_of(control);
    if (cls == "edit")
        value = window_text(control);
    else if (cls == "button" && is_check_button(control))
        value = std::to_string(SendMessage(control, BM_GETCHECK, 0, 0));
    else if (cls == "listbox")
        value = std::to_string(static_cast<int>(static_cast<short>(SendMessage(control, LB_GETCURSEL, 0, 0))));
    else if (cls == "combobox")
        value = (style_of(control) & 0x03) == CBS_DROPDOWNLIST
            ? std::to_string(static_cast<int>(static_cast<short>(SendMessage(control, CB_GETCURSEL, 0, 0))))
            : window_text(control);
    else
        return false;
    return true;
}

std::optional<int> number_of(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "12" is accepted, while "12a" gives nothing.
    if (*end != '\0')
        return std::nullopt;
    return static_cast<int>(n);
}

// Sets a control as a person would; false when the value does not fit.
bool set_field(HWND control, const std::string& value)
{
    const std::string cls = class_of(control);
    if (cls == "edit" || (cls == "combobox" && (style_of(control) & 0x03) != CBS_DROPDOWNLIST)) {
        SetWindowText(control, value.c_str());
        return true;
    }
    // For lists a number is taken as an index and other text as an item's exact text, so an item
    // called "3" is reached by its index and not by its name.
    const auto n = number_of(value);
    if (cls == "button" && is_check_button(control)) {
        if (!n)
            return false;
        // A person clicks until the box shows the wanted state.
        for (int i = 0; i < 3 && SendMessage(control, BM_GETCHECK, 0, 0) != *n; ++i)
            click_button(control);
        // Three clicks go once round a three-state box. A button that does not get there by
        // clicks, for example one whose state its program sets, is given the state directly,
        // without the BN_CLICKED of a click.
        if (SendMessage(control, BM_GETCHECK, 0, 0) != *n)
            SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(*n), 0);
        return true;
    }
    if (cls == "listbox") {
        // The search starts before the first item. Its error value becomes -1 through the cast to
        // short and is refused below.
        int index = n ? *n : static_cast<int>(static_cast<short>(SendMessage(control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lparam_from(value.c_str()))));
        return index >= 0 && click_list_item(control, index);
    }
    if (cls == "combobox") {
        int index = n ? *n : static_cast<int>(static_cast<short>(SendMessage(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lparam_from(value.c_str()))));
        return index >= 0 && choose_combo_item(control, index);
    }
    return false;
}

// The command an answer names: a push button's text, an identifier, or a
// standard button's name.
std::optional<int> command_named(HWND dialog, const std::string& answer)
{
    const std::string wanted = without_ampersands(answer);
    // The captions of the dialog's own buttons go before the standard names, so a button labelled
    // like a standard one is found under its own identifier.
    for (HWND child : children_of(dialog))
        if (is_push_button(child) && text::same_text(without_ampersands(window_text(child)), wanted))
            return GetDlgCtrlID(child);
    if (const int id = button_named(answer))
        return id;
    return std::nullopt;
}

// Answers one running dialog when nobody sits at the desktop. It is made by the modal loop and
// keeps the count of unscripted answers from one round to the next.
class ModalDialog {
public:
    ModalDialog(HWND dialog, std::string name)
        : m_dialog(dialog)
        , m_name(std::move(name))
    {
    }

    // One answer to a dialog that waits for a person on a desktop without one.
    void answer(int attempt)
    {
        FormRequest request;
        request.window = m_dialog;
        request.name = m_name;
        request.caption = window_text(m_dialog);
        for (HWND child : children_of(m_dialog)) {
            std::string value;
            const int id = GetDlgCtrlID(child);
            // Controls without a usable identifier are left out, because an answer names its
            // fields by identifier.
            if (id > 0 && id != 0xFFFF && field_value(child, value))
                request.fields.emplace_back(std::to_string(id), value);
            if (is_push_button(child) && IsWindowVisible(child))
                request.buttons.push_back(without_ampersands(window_text(child)));
        }
        HWND fallback = default_button(m_dialog);
        // The first round offers the default button. If an unscripted answer did not end the
        // dialog, later rounds offer Cancel, so the same button is not pressed over and over.
        if (!fallback || (attempt > 0 && m_unanswered > 0))
            fallback = GetDlgItem(m_dialog, IDCANCEL);
        request.default_button = fallback ? without_ampersands(window_text(fallback)) : std::string("Cancel");

        const FormAnswer answer = show_modal_form(request);
        // With no script, the first round presses the default button, the second Cancel, and the
        // third raises the count to 3, above the limit of 2, and ends the dialog. A scripted
        // answer leaves the count as it is.
        if (!answer.scripted && ++m_unanswered > kMaxUnanswered) {
            force_end();
            return;
        }
        for (const auto& [field, value] : answer.fields) {
            const auto id = number_of(field);
            HWND control = id ? GetDlgItem(m_dialog, *id) : 0;
            if (!control)
                std::fprintf(stderr, "dialog %s: no control %s to set\n", m_name.c_str(), field.c_str());
            else if (!IsWindowEnabled(control))
                std::fprintf(stderr, "dialog %s: control %s is disabled\n", m_name.c_str(), field.c_str());
            else if (!set_field(control, value))
                std::fprintf(stderr, "dialog %s: control %s cannot take \"%s\"\n", m_name.c_str(), field.c_str(), value.c_str());
            // Setting a field notifies the dialog, whose procedure may destroy it; the remaining
            // fields then have nowhere to go.
            if (!IsWindow(m_dialog))
                return;
        }
        const std::string button = answer.button.empty() ? request.default_button : answer.button;
        if (auto id = command_named(m_dialog, button)) {
            HWND control = GetDlgItem(m_dialog, *id);
            // A command without a control in the dialog is still sent, through press(). A control
            // that is disabled or hidden is only reported, and the next round tries again.
            if (control && (!IsWindowEnabled(control) || !IsWindowVisible(control)))
                std::fprintf(stderr, "dialog %s: button %s cannot be pressed\n", m_name.c_str(), button.c_str());
            else
                press(m_dialog, *id);
            return;
        }
        std::fprintf(stderr, "dialog %s: no button %s to press\n", m_name.c_str(), button.c_str());
        // With no such button, the dialog is asked to close, which DefDlgProc turns into the
        // Cancel command.
        SendMessage(m_dialog, WM_CLOSE, 0, 0);
    }

    void force_end()
    {
        std::fprintf(stderr, "dialog %s: no answer ends it; ending with Cancel\n", m_name.c_str());
        // Ends the dialog without asking its procedure, so this works even if the procedure
        // refuses every command.
        EndDialog(m_dialog, IDCANCEL);
    }

private:
    HWND m_dialog;
    std::string m_name;
    int m_unanswered { 0 };
};

// Converts both corners from dialog units: position 10, 20 with size 50, 14 gives left 20, top 40,
// right 120 and bottom 68.
RECT pixels_of(int x, int y, int cx, int cy)
{
    return { x * kBaseUnitX / 4, y * kBaseUnitY / 8, (x + cx) * kBaseUnitX / 4, (y + cy) * kBaseUnitY / 8 };
}

HWND create_dialog(HINSTANCE instance, const DialogTemplate& dialog, HWND owner, DLGPROC proc, LPARAM param)
{
    const RECT client = pixels_of(dialog.x, dialog.y, dialog.cx, dialog.cy);
    const bool captioned = (dialog.style & WS_CAPTION) == WS_CAPTION;
    // The template gives the size of the client area, so the frame on both sides and the caption
    // are added around it.
    const int width = client.right - client.left + 2 * kFrame;
    const int height = client.bottom - client.top + 2 * kFrame + (captioned ? kCaption : 0);
    // The window starts hidden, whatever the template says, so that nobody sees it before its
    // procedure has filled in the controls. It is always a popup, never a child.
    const DWORD style = (dialog.style & ~WS_VISIBLE & ~WS_CHILD) | WS_POPUP;
    HWND hwnd = CreateWindowEx(WS_EX_DLGMODALFRAME, "#32770", dialog.caption.c_str(), style, client.left, client.top, width,
        height, owner, 0, instance, nullptr);
    if (!hwnd)
        return 0;
    // Set only after the window exists, so messages sent during its creation get the default
    // handling and do not reach the program's procedure.
    control_state<DialogState>(hwnd)->proc = proc;
    for (const auto& item : dialog.items) {
        const RECT r = pixels_of(item.x, item.y, item.cx, item.cy);
        const auto id = static_cast<HMENU>(static_cast<WORD>(item.id));
        if (!CreateWindow(item.class_name.c_str(), item.text.c_str(), item.style | WS_CHILD, r.left, r.top,
                r.right - r.left, r.bottom - r.top, hwnd, id, instance, nullptr)) {
            std::fprintf(stderr, "dialog \"%s\": control %d of class %s cannot be made\n", dialog.caption.c_str(), item.id,
                item.class_name.c_str());
            // A dialog missing one control is not shown at all: destroying the window takes the
            // controls already made with it, and the caller gets 0.
            DestroyWindow(hwnd);
            return 0;
        }
    }
    // Sent once all controls exist, so the procedure can reach each of them. A nonzero answer lets
    // the manager put the focus on the first tab stop; zero means the procedure has placed it. The
    // procedure may also have destroyed the window, hence the checks.
    if (SendMessage(hwnd, WM_INITDIALOG, 0, param) && IsWindow(hwnd))
        if (HWND first = GetNextDlgTabItem(hwnd, 0, FALSE_))
            SetFocus(first);
    return IsWindow(hwnd) ? hwnd : 0;
}

} // namespace

LRESULT dialog_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The shared pointer keeps the state valid if the procedure destroys the window during the
    // call.
    auto state = control_state<DialogState>(hwnd);
    if (state && state->proc) {
        const BOOL handled = state->proc(hwnd, message, wParam, lParam);
        // For other messages 0 means not handled and goes on to the default. For WM_INITDIALOG it
        // is a real answer about the focus and must reach create_dialog.
        if (handled || message == WM_INITDIALOG)
            return handled;
    }
    return DefDlgProc(hwnd, message, wParam, lParam);
}

} // namespace win::detail

namespace win {

void register_dialog_resource(HINSTANCE instance, const std::string& name, DialogTemplate dialog)
{
    // Names are stored in upper case, and registering the same name again for an instance replaces
    // the template.
    detail::resources().templates[{ instance, text::to_upper(name) }] = std::move(dialog);
}

void set_dialog_data(HWND dialog, void* data)
{
    // Ignored for a window that is not a dialog. Only the pointer is kept; the caller still owns
    // what it points to.
    if (auto state = detail::dialog_state(dialog))
        state->data = data;
}

void* dialog_data(HWND dialog)
{
    auto state = detail::dialog_state(dialog);
    return state ? state->data : nullptr;
}

} // namespace win

using namespace win::detail;

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // A disabled Cancel button means the dialog may not be closed now. If there is no such
        // button, the command is still sent, with a control handle of 0.
        if (cancel && !IsWindowEnabled(cancel))
            return 0;
        SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case DM_GETDEFID:
        // Puts the button's identifier in the low word and the marker in the high word. Without a
        // default button the answer is 0, which dialog_key takes as IDOK.
        if (HWND def = default_button(dialog))
            return MAKELONG(static_cast<WORD>(GetDlgCtrlID(def)), DC_HASDEFID);
        return 0;
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}

// Only marks the dialog as ended and hides it; the modal loop sees the mark and destroys the
// window. That lets the dialog's procedure call it in the middle of a message, even in
// WM_INITDIALOG. If it is called twice, the later result counts.
BOOL EndDialog(HWND dialog, int result)
{
    auto state = dialog_state(dialog);
    if (!state)
        return FALSE_;
    state->ended = true;
    state->result = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE_;
}

// Changes the rectangle in place from dialog units to pixels: 4 by 8 units at the origin become 8
// by 16.
BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    if (!rect || !IsWindow(dialog))
        return FALSE_;
    *rect = pixels_of(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return TRUE_;
}

DWORD GetDialogBaseUnits() { return MAKELONG(kBaseUnitX, kBaseUnitY); }

int DialogBoxIndirectParam(HINSTANCE instance, const win::DialogTemplate& dialog, const std::string& name, HWND owner,
    DLGPROC proc, LPARAM initParam)
{
    HWND hwnd = create_dialog(instance, dialog, owner, proc, initParam);
    if (!hwnd)
        return -1;
    // Held for the whole loop, because the result is still read from it after the window may be
    // gone.
    auto state = dialog_state(hwnd);
    // An owner that was already disabled, for example by an outer dialog, must stay so afterwards;
    // only what is disabled here is enabled again.
    const bool owner_was_enabled = owner && IsWindowEnabled(owner);
    if (owner_was_enabled)
        EnableWindow(owner, FALSE_);
    // A dialog ended during WM_INITDIALOG never appears, and the loop below does not run.
    if (!state->ended)
        ShowWindow(hwnd, SW_SHOW);
    const bool headless = dynamic_cast<win::HeadlessDriver*>(&win::display_driver()) != nullptr;
    ModalDialog modal(hwnd, name);
    int attempt = 0;
    bool quit = false;
    int quit_code = 0;
    while (!state->ended && IsWindow(hwnd)) {
        MSG msg;
        bool handled_any = false;
        // The mark is checked after each message, so those still queued when the dialog ends are
        // left for the next loop.
        while (!state->ended && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            handled_any = true;
            if (msg.message == WM_QUIT) {
                quit = true;
                quit_code = static_cast<int>(msg.wParam);
                // A quit ends the dialog as cancelled. Its code is kept, since PeekMessage has
                // already removed the message from the queue.
                EndDialog(hwnd, IDCANCEL);
                break;
            }
            // Dialog keys are taken out before translation, so Enter or Tab does not also reach
            // the control as a character.
            if (!dialog_key(hwnd, msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        // The loop waits or answers only after a pass that found the queue empty, so an answer
        // meets a dialog that has finished its pending work.
        if (state->ended || !IsWindow(hwnd) || handled_any)
            continue;
        if (!headless) {
            WaitMessage();
            continue;
        }
        // Tries 0 to 19 are answered; after that the dialog is ended, so a script whose answers
        // never close it cannot keep the program here for ever.
        if (attempt >= kMaxAnswers) {
            modal.force_end();
            continue;
        }
        modal.answer(attempt++);
    }
    // A window destroyed without EndDialog counts as cancelled.
    const int result = IsWindow(hwnd) ? state->result : (state->ended ? state->result : IDCANCEL);
    // The owner is enabled before the dialog is destroyed, as a disabled window could not take the
    // activation back.
    if (owner_was_enabled && IsWindow(owner))
        EnableWindow(owner, TRUE_);
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    if (owner && IsWindow(owner))
        SetActiveWindow(owner);
    // The program is ending: the quit is left for the loop outside.
    if (quit)
        PostQuitMessage(quit_code);
    return result;
}

// Gives -1 for an unknown template, the same answer as for a dialog that could not be created.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam)
{
    const std::string key = resource_key(templateName);
    auto& templates = resources().templates;
    auto it = templates.find({ instance, key });
    if (it == templates.end())
        return -1;
    // A copy: the dialog's procedure may register templates while it runs.
    const win::DialogTemplate dialog = it->second;
    return DialogBoxIndirectParam(instance, dialog, key, owner, proc, initParam);
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc)
{
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}
