// Forms and the application object of a task.
//
// ShowModal runs a modal loop on the user layer's message waits, so the
// other tasks keep running, and returns ModalResult. A button with a
// ModalResult closes the modal form; Enter presses the default button,
// Escape the cancel button; OnCloseQuery may veto the close.
//
// Under the headless display driver nobody presses anything: once the
// form's messages are handled, the form asks the desktop's answer script
// (win::show_modal_form with its name, caption, fields and buttons), sets
// the answered fields as code would (firing their events), and presses the
// answered button, or chooses the answered item of its menus (by the
// item's name). Without an answer it presses the default button, then,
// if the form stays open, the cancel button; a form that still refuses to
// close ends with mrCancel rather than waiting for ever.
#pragma once

#include <vcl/menus.h>
#include <vcl/stdctrls.h>

#include <optional>
#include <string>

namespace vcl {

enum class TCloseAction { None, Hide, Free, Minimize };
enum class TFormBorderStyle { None, Single, Sizeable, Dialog };
enum class TPosition { Designed, Default, ScreenCenter };

using TCloseQueryEvent = std::function<void(TObject& sender, bool& canClose)>;
using TCloseEvent = std::function<void(TObject& sender, TCloseAction& action)>;

class TForm : public TWinControl {
public:
    // formClass names the form to the answer script and in what is shown.
    explicit TForm(TComponent* owner = nullptr, std::string formClass = "TForm");
    explicit TForm(TComponent& owner, std::string formClass = "TForm")
        : TForm(&owner, std::move(formClass))
    {
    }
    ~TForm() override;

    const std::string& FormClass() const { return m_form_class; }

    TModalResult ShowModal();
    TModalResult ModalResult() const { return m_modal_result; }
    // A result while the form is modal ends its loop (after the close query).
    void SetModalResult(TModalResult result);
    bool Modal() const { return m_modal; }
    // A form that closes itself (on a timer, a reply) turns this off: a
    // headless desktop then waits for it as a display does, asking no script.
    bool AnswersHeadless() const { return m_answers_headless; }
    void SetAnswersHeadless(bool on) { m_answers_headless = on; }

    // Asks OnCloseQuery, then OnClose; hides the form (a modal form ends
    // with mrCancel), or deletes it later for caFree.
    void Close();
    bool CloseQuery();
    // Deletes the form once the messages now queued are handled (a form
    // without an owner, which its holder deletes, is only hidden).
    void Release();
    void SetVisible(bool visible) override;

    TButton* DefaultButton() const;
    TButton* CancelButton() const;
    TControl* ActiveControl() const;
    void SetActiveControl(TControl* control);

    TMainMenu* Menu() const { return m_menu; }
    void SetMenu(TMainMenu* menu);

    TFormBorderStyle BorderStyle() const { return m_border_style; }
    // The frame the style names: Sizeable a thick frame, Single a thin
    // one, Dialog a dialog frame without minimise and maximise boxes.
    void SetBorderStyle(TFormBorderStyle style);
    // Sizes the form so that its client area is width by height.
    void SetClientSize(int width, int height);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }

    // Handles Enter and Escape for the form's controls; true when handled.
    bool DialogKey(HWND target, WPARAM key);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    TNotifyEvent OnDestroy;

    void AfterConstruction() override;
    void BeforeDestruction() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool MenuCommand(UINT id) override;

private:
    friend class TMenu;
    friend class TMainMenu;
    bool CloseModal();
    TControl* FirstTabStop() const;
    void AnswerHeadless(int attempt);
    TModalResult RunModalLoop();

    std::string m_form_class;
    TMainMenu* m_menu { nullptr };
    TControl* m_active_control { nullptr };
    TModalResult m_modal_result { mrNone };
    TFormBorderStyle m_border_style { TFormBorderStyle::Sizeable };
    std::optional<POINT> m_client_size;
    TPosition m_position { TPosition::Designed };
    int m_unanswered { 0 };      // headless tries without a scripted answer
    bool m_forced_close { false };
    bool m_waiting { false };    // the modal loop waits for a message
    bool m_answers_headless { true };
    bool m_modal { false };
    bool m_created { false };
    bool m_destroying { false };
};

// The application of a task: its title, its main form, its message loop.
// Forms made with CreateForm belong to it and go when the task ends.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    const std::string& Title() const { return m_title; }
    void SetTitle(std::string title);
    // A hidden window of the application (popup menus report to it); the
    // engine sets it to its owner window.
    HWND Handle();
    void SetHandle(HWND hwnd);

    TForm* MainForm() const { return m_main_form; }
    void SetMainForm(TForm* form) { m_main_form = form; }
    template <class T, class... Args>
    T& CreateForm(Args&&... args)
    {
        auto& form = Make<T>(*this, std::string {}, std::forward<Args>(args)...);
        if (!m_main_form)
            m_main_form = &form;
        return form;
    }

    // Shows the main form and handles messages until Terminate, WM_QUIT or
    // the main form is closed.
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // Handles every message waiting now (yielding to the other tasks once).
    void ProcessMessages();
    // Handles one message, waiting for one when none is there.
    void HandleMessage();
    // Handles one message taken from the queue: dialog keys, then dispatch.
    void Dispatch(const MSG& msg);

private:
    bool ProcessMessage();

    std::string m_title;
    TForm* m_main_form { nullptr };
    HWND m_handle { 0 };
    bool m_own_handle { false };
    bool m_terminated { false };
};

// The application of the running task.
TApplication& Application();

} // namespace vcl
