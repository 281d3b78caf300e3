// ShowModal: the modal loop, and the answers of a headless desktop.
#include "registry.h"

#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/outline.h>

#include <desktop/task.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace vcl {

namespace {

// A scripted answer that keeps being vetoed is not asked for ever.
constexpr int kMaxAnswers = 20;

// Visits depth first: a component comes before the components it holds, and the root itself is not
// visited. The visitor must leave the component it is given alive, since the walk goes on into it
// afterwards.
template <class Visit>
void for_each_component(const TComponent& root, Visit&& visit)
{
    for (int i = 0; i < root.ComponentCount(); ++i) {
        TComponent* c = root.Components(i);
        visit(*c);
        for_each_component(*c, visit);
    }
}

// The task's other top-level windows are disabled while a form is modal.
class DisabledWindows {
public:
    // Only windows that are enabled now are recorded, so one that was already disabled stays so
    // when the destructor runs. With nested modal forms, the inner call disables the outer form
    // and gives back just what it took. Outside a task the list stays empty and nothing is
    // disabled.
    explicit DisabledWindows(HWND modal)
    {
        auto* task = desktop::Task::current();
        if (!task)
            return;
        struct Walk {
            HWND modal;
            std::vector<HWND>* list;
        } walk { modal, &m_windows };
        // The walk only gathers handles; disabling waits until it is over, because EnableWindow
        // sends messages whose handlers could change the windows being enumerated.
        EnumTaskWindows(
            task->handle(),
            [](HWND hwnd, LPARAM token) -> BOOL {
                auto* w = win::pointer_from<Walk>(token);
                if (w && hwnd != w->modal && IsWindowEnabled(hwnd))
                    w->list->push_back(hwnd);
                return TRUE_;
            },
            win::lparam_from(&walk));
        for (HWND hwnd : m_windows)
            EnableWindow(hwnd, FALSE_);
    }
    ~DisabledWindows()
    {
        // A recorded window may have been destroyed while the modal loop ran, so each handle is
        // checked before use.
        for (HWND hwnd : m_windows)
            if (IsWindow(hwnd))
                EnableWindow(hwnd, TRUE_);
    }
    // A copy would enable the same windows a second time, and as soon as the first of the two went
    // out of scope.
    DisabledWindows(const DisabledWindows&) = delete;
    DisabledWindows& operator=(const DisabledWindows&) = delete;

private:
    std::vector<HWND> m_windows;
};

struct ResultName {
    TModalResult result;
    const char* name;
};
constexpr ResultName kResults[] = {
    { mrOk, "OK" }, { mrCancel, "Cancel" }, { mrAbort, "Abort" }, { mrRetry, "Retry" },
    { mrIgnore, "Ignore" }, { mrYes, "Yes" }, { mrNo, "No" },
};

// Takes a result with or without its prefix: "Cancel" and "mrCancel" both give mrCancel. An
// unknown or empty name gives mrNone, which AnswerHeadless reads as "not a result name".
TModalResult result_named(std::string_view name)
{
    for (const auto& r : kResults)
        if (SameText(name, r.name) || SameText(name, std::string("mr") + r.name))
            return r.result;
    return mrNone;
}

// Three outcomes: "on" gives true, "off" gives false, and a word such as "maybe" gives nullopt, so
// that set_field can refuse it instead of clearing the box.
std::optional<bool> flag_of(std::string_view value)
{
    for (const char* yes : { "1", "true", "yes", "on", "checked" })
        if (SameText(value, yes))
            return true;
    for (const char* no : { "0", "false", "no", "off", "unchecked" })
        if (SameText(value, no))
            return false;
    return std::nullopt;
}

// The whole string has to be a number: "12" gives 12, while "12a", "abc" and an empty string give
// nullopt, so that callers can go on to try the value as text.
std::optional<int> number_of(const std::string& value)
{
    if (value.empty())
        return std::nullopt;
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    if (*end != '\0')
        return std::nullopt;
    return static_cast<int>(n);
}

// An index given as a number or as an item's text.
std::optional<int> index_of(const TStrings& items, const std::string& value)
{
    // A number wins over a text: "3" means index 3 even if some item reads "3". The number is
    // passed on without a range check here.
    if (auto n = number_of(value))
        return *n;
    const int i = items.IndexOf(value);
    return i >= 0 ? std::optional<int>(i) : std::nullopt;
}

// The value a field shows to the answer script; nullopt for no field.
std::optional<std::string> field_value(const TComponent& c)
{
    // The types tested here are the same as in set_field, so whatever is shown to the script can
    // also be set by it. AnswerHeadless relies on this when it uses a value as the sign that a
    // component is a field.
    if (auto* e = dynamic_cast<const TCustomEdit*>(&c))
        return e->Text();
    if (auto* b = dynamic_cast<const TCheckBox*>(&c))
        return std::string(b->Checked() ? "1" : "0");
    if (auto* r = dynamic_cast<const TRadioButton*>(&c))
        return std::string(r->Checked() ? "1" : "0");
    if (auto* l = dynamic_cast<const TListBox*>(&c))
        return std::to_string(l->ItemIndex());
    if (auto* o = dynamic_cast<const TOutline*>(&c))
        return o->SelectedItem() > 0 ? o->Items(o->SelectedItem()).FullPath() : std::string {};
    if (auto* g = dynamic_cast<const TRadioGroup*>(&c))
        return std::to_string(g->ItemIndex());
    // A drop-down list can hold only one of its items, so its index says it all. The other styles
    // may hold typed text that matches no item, so they show the text.
    if (auto* cb = dynamic_cast<const TComboBox*>(&c))
        return cb->ComboStyle() == TComboBoxStyle::DropDownList ? std::to_string(cb->ItemIndex()) : cb->Text();
    return std::nullopt;
}

// Sets a field as code would, firing what that fires; false when the value does not fit.
bool set_field(TComponent& c, const std::string& value)
{
    if (auto* e = dynamic_cast<TCustomEdit*>(&c)) {
        e->SetText(value);
        return true;
    }
    if (auto* b = dynamic_cast<TCheckBox*>(&c)) {
        // An unreadable flag leaves the box as it was and is reported to the caller as false.
        auto on = flag_of(value);
        if (on)
            b->SetChecked(*on);
        return on.has_value();
    }
    if (auto* r = dynamic_cast<TRadioButton*>(&c)) {
        auto on = flag_of(value);
        if (on)
            r->SetChecked(*on);
        return on.has_value();
    }
    if (auto* l = dynamic_cast<TListBox*>(&c)) {
        auto i = index_of(l->Items(), value);
        if (i)
            l->SetItemIndex(*i);
        return i.has_value();
    }
    if (auto* o = dynamic_cast<TOutline*>(&c)) {
        // An item's number, its full path or its text.
        auto n = number_of(value);
        // A text that names no item comes back as 0 and fails the same range test as a number
        // outside 1 to ItemCount. In both cases the selection is left alone.
        const int i = n ? *n : o->GetTextItem(value);
        if (i >= 1 && i <= o->ItemCount())
            o->SetSelectedItem(i);
        return i >= 1 && i <= o->ItemCount();
    }
    if (auto* g = dynamic_cast<TRadioGroup*>(&c)) {
        auto i = index_of(g->Items(), value);
        if (i)
            g->SetItemIndex(*i);
        return i.has_value();
    }
    if (auto* cb = dynamic_cast<TComboBox*>(&c)) {
        if (cb->ComboStyle() != TComboBoxStyle::DropDownList) {
            cb->SetText(value);
            return true;
        }
        auto i = index_of(cb->Items(), value);
        if (i)
            cb->SetItemIndex(*i);
        return i.has_value();
    }
    return false;
}

} // namespace

// The three local guards are destroyed in reverse order, also on an exception: first the form is
// hidden, then the other windows are enabled, then the earlier window is activated. Reactivate has
// to come last because it skips a window that is still disabled. The TForm object must outlive the
// call, as ModalEnd still writes to it after the loop.
TModalResult TForm::ShowModal()
{
    // A form that is already modal, or that has no window, is not run; the caller gets mrNone.
    if (m_modal || !HandleAllocated())
        return mrNone;
    AfterConstruction();
    // The window that was active before is again once the form is gone
    // and the others are enabled again.
    struct Reactivate {
        HWND form;
        HWND was;
        ~Reactivate()
        {
            // Activation moves only if no window is active or the form still is. If a handler has
            // activated some other window meanwhile, that choice stands.
            const HWND now = GetActiveWindow();
            if (IsWindow(was) && IsWindowVisible(was) && IsWindowEnabled(was) && (now == 0 || now == form))
                SetActiveWindow(was);
        }
    } reactivate { Handle(), GetActiveWindow() };
    DisabledWindows disabled(Handle());
    m_modal = true;
    // Reset before Show, so that a result set while the form is being shown is not wiped here and
    // ends the loop at its first pass.
    m_modal_result = mrNone;
    m_unanswered = 0;
    m_forced_close = false;
    struct ModalEnd {
        TForm& form;
        ~ModalEnd()
        {
            form.m_modal = false;
            form.Hide();
        }
    } end { *this };
    Show();
    return RunModalLoop();
}

// Each pass empties the message queue, then looks at what came of it: window gone, program
// quitting, no result yet, or a result to close with. Without a result it either sleeps until the
// next message or plays one headless answer. CloseModal may refuse a result, and then the loop
// goes on.
TModalResult TForm::RunModalLoop()
{
    // Asked again at every pass: a form may stop answering while it waits
    // for another program, and answer again once that has replied.
    const auto headless = [this] {
        return m_answers_headless && dynamic_cast<win::HeadlessDriver*>(&win::display_driver()) != nullptr;
    };
    auto& app = Application();
    int attempt = 0;
    for (;;) {
        bool quit = false;
        MSG msg;
        // The result is tested before the next message is taken, so messages behind the one that
        // ended the form stay queued for whoever runs next.
        while (m_modal_result == mrNone && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            // PM_REMOVE has already taken WM_QUIT off the queue, so it is posted again with its
            // exit code. Peeking must stop here, or this loop would fetch its own quit over and
            // over.
            if (msg.message == WM_QUIT) {
                // The program is ending: leave the quit for the loop outside.
                PostQuitMessage(static_cast<int>(msg.wParam));
                quit = true;
                break;
            }
            app.Dispatch(msg);
        }
        // A handler may have destroyed the window during dispatch. There is nothing left to close,
        // so a result already set is returned as it is, and otherwise mrCancel.
        if (!HandleAllocated())
            return m_modal_result == mrNone ? mrCancel : m_modal_result;
        // What CloseModal returns is ignored on purpose: a form that refuses to close cannot hold
        // up the end of the program.
        if (quit) {
            m_modal_result = mrCancel;
            CloseModal();
            return mrCancel;
        }
        if (m_modal_result == mrNone) {
            // Waiting does not count as an attempt. After the wake-up, headless() is asked again,
            // once the new messages have been handled.
            if (!headless()) {
                m_waiting = true;
                WaitMessage();
                m_waiting = false;
                continue;
            }
            // attempt counts all answers of this modal run and is not reset by a veto. Answers 0
            // to 19 are played; after that the form ends with mrCancel even if CloseModal refuses.
            if (attempt >= kMaxAnswers) {
                std::fprintf(stderr, "form %s: no answer closes it; ending with Cancel\n", m_form_class.c_str());
                m_modal_result = mrCancel;
                CloseModal();
                return mrCancel;
            }
            AnswerHeadless(attempt++);
            continue; // the press may have queued messages; the close follows below
        }
        // Copied first, so the value returned does not depend on what CloseModal leaves in the
        // member.
        const TModalResult result = m_modal_result;
        if (CloseModal())
            return result;
        // AnswerHeadless gave up on the form, so a refusal is overruled; otherwise the next pass
        // would ask again.
        if (m_forced_close) {
            std::fprintf(stderr, "form %s: no answer closes it; ending with Cancel\n", m_form_class.c_str());
            return mrCancel;
        }
    }
}

// Plays one round: describe the form, get an answer, set its fields, then press something. It does
// not close the form itself; RunModalLoop acts on the result left in m_modal_result, or asks again
// if there is none.
void TForm::AnswerHeadless(int attempt)
{
    win::FormRequest request;
    request.window = Handle();
    // The class name identifies the form unless it is empty or plain "TForm"; then the component
    // name is used if there is one. A "TForm" named "Setup" is asked for as "Setup".
    request.name = m_form_class.empty() || m_form_class == "TForm" ? (Name().empty() ? m_form_class : Name()) : m_form_class;
    request.caption = Caption();
    std::vector<TButton*> buttons;
    for_each_component(*this, [&](TComponent& c) {
        // A component without a name cannot be addressed by an answer, so it is left out, both as
        // a field and as a button.
        if (c.Name().empty())
            return;
        if (auto value = field_value(c))
            request.fields.emplace_back(c.Name(), *value);
        if (auto* b = dynamic_cast<TButton*>(&c); b && b->Visible()) {
            buttons.push_back(b);
            request.buttons.push_back(b->Name());
        }
    });
    TButton* fallback = DefaultButton();
    if (!fallback)
        fallback = CancelButton();
    request.default_button = fallback ? fallback->Name() : std::string {};
    // After an unanswered try the form stayed open: the next one cancels.
    if (attempt > 0 && m_unanswered > 0)
        if (auto* cancel = CancelButton())
            request.default_button = cancel->Name();

    const win::FormAnswer answer = win::show_modal_form(request);
    // Unscripted answers are counted over the whole modal run. The first two are carried out like
    // scripted ones; the third makes the count 3, is dropped, and forces mrCancel.
    if (!answer.scripted) {
        if (++m_unanswered > 2) {
            m_modal_result = mrCancel;
            m_forced_close = true;
            return;
        }
    }
    // The answered fields are set in the form's order of its components.
    std::vector<std::string> unused;
    for (const auto& field : answer.fields)
        unused.push_back(field.first);
    for_each_component(*this, [&](TComponent& c) {
        if (c.Name().empty() || !field_value(c))
            return;
        // Each answered name is used up by the first component that matches, so a second one of
        // the same name gets nothing. What remains afterwards matched no field and is reported.
        for (auto it = unused.begin(); it != unused.end(); ++it) {
            if (!SameText(*it, c.Name()))
                continue;
            const std::string& value = answer.fields.at(*it);
            // A disabled field is reported and keeps its value, but its name still counts as used,
            // so it is not reported again as missing.
            if (auto* control = dynamic_cast<TControl*>(&c); control && !control->Enabled())
                std::fprintf(stderr, "form %s: field %s is disabled\n", request.name.c_str(), it->c_str());
            else if (!set_field(c, value))
                std::fprintf(stderr, "form %s: field %s cannot take \"%s\"\n", request.name.c_str(), it->c_str(), value.c_str());
            // Erasing invalidates the iterator, so the loop has to be left at once.
            unused.erase(it);
            break;
        }
    });
    for (const auto& name : unused)
        std::fprintf(stderr, "form %s: no field %s to set\n", request.name.c_str(), name.c_str());
    // Setting fields fires their handlers, and one of them may have closed the window. Then there
    // is nothing left to press.
    if (!HandleAllocated())
        return;

    // Separate passes set the precedence: all names are tried before any caption, and captions
    // before modal results. In a single pass, an earlier button's caption could win over a later
    // button's name.
    TButton* pressed = nullptr;
    for (auto* b : buttons)
        if (!pressed && SameText(b->Name(), answer.button))
            pressed = b;
    // Ampersands are stripped on both sides, so the answer "Yes" finds a button captioned "&Yes".
    for (auto* b : buttons)
        if (!pressed && SameText(detail::strip_ampersands(b->Caption()), detail::strip_ampersands(answer.button)))
            pressed = b;
    const TModalResult named = result_named(answer.button);
    for (auto* b : buttons)
        if (!pressed && named != mrNone && b->ModalResult() == named)
            pressed = b;
    // The state is read now, because the handlers of the fields just set may have disabled or
    // hidden the button since the list was made.
    if (pressed && pressed->Enabled() && pressed->Visible()) {
        pressed->Click();
        return;
    }
    // A result name needs no button: it is stored directly, and the loop closes the form with it.
    if (named != mrNone) {
        m_modal_result = named;
        return;
    }
    // A form without buttons (an editor) is answered with its menu commands.
    if (auto* item = answer.button.empty() ? nullptr : Find<TMenuItem>(answer.button)) {
        // A menu command need not end the form. If it leaves no result, the loop asks for another
        // answer, which counts towards the limit.
        if (item->Enabled() && item->Visible())
            item->Click();
        else
            std::fprintf(stderr, "form %s: menu item %s is disabled\n", request.name.c_str(), answer.button.c_str());
        return;
    }
    if (!answer.button.empty())
        std::fprintf(stderr, "form %s: no button %s to press\n", request.name.c_str(), answer.button.c_str());
    // Nothing to press: the form is closed as by its close box.
    Close();
}

} // namespace vcl
