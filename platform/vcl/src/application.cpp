// The application object of each task and its message loop.
#include "registry.h"

#include <vcl/forms.h>

#include <desktop/desktop.h>

#include <stdexcept>

namespace vcl {

namespace {

struct ApplicationTarget : detail::UtilityTarget {
    LRESULT Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Commands of popup menus shown without a form.
        if (message == WM_COMMAND && lParam == 0)
            if (auto* item = FindMenuItem(wParam)) {
                item->Click();
                return 0;
            }
        if (message == WM_INITMENUPOPUP)
            if (auto* item = FindMenuItemOfPopup(wParam))
                item->Click();
        if (message == WM_CLOSE)
            return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

// Each task's application, deleted when the task ends (its forms with it).
struct ApplicationSlot {
    std::unique_ptr<TApplication> application;
};

struct ApplicationCleanup {
    ApplicationCleanup()
    {
        desktop::Desktop::current()->on_task_end([](desktop::Task& task) { task.local<ApplicationSlot>().application.reset(); });
    }
};

} // namespace

TApplication& Application()
{
    auto* task = desktop::Task::current();
    if (!task)
        throw std::logic_error("the application object exists only inside a task");
    auto& slot = task->local<ApplicationSlot>();
    if (!slot.application) {
        desktop::Desktop::current()->service<ApplicationCleanup>();
        slot.application = std::make_unique<TApplication>();
    }
    return *slot.application;
}

TApplication::TApplication()
    : TComponent(nullptr)
{
}

TApplication::~TApplication()
{
    m_main_form = nullptr;
    DestroyComponents();
    if (m_own_handle)
        detail::release_utility_window(m_handle);
}

void TApplication::SetTitle(std::string title)
{
    m_title = std::move(title);
    if (m_own_handle && IsWindow(m_handle))
        SetWindowText(m_handle, m_title.c_str());
}

HWND TApplication::Handle()
{
    if (!m_handle) {
        m_handle = detail::create_utility_window(std::make_unique<ApplicationTarget>(), m_title.c_str());
        m_own_handle = m_handle != 0;
    }
    return m_handle;
}

void TApplication::SetHandle(HWND hwnd)
{
    if (m_own_handle)
        detail::release_utility_window(m_handle);
    m_own_handle = false;
    m_handle = hwnd;
}

void TApplication::Run()
{
    if (m_main_form && !m_main_form->Visible())
        m_main_form->Show();
    while (!m_terminated) {
        if (m_main_form && !m_main_form->HandleAllocated())
            break;
        HandleMessage();
    }
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::ProcessMessages()
{
    while (ProcessMessage()) {
    }
}

void TApplication::HandleMessage()
{
    if (!ProcessMessage() && !m_terminated)
        WaitMessage();
}

bool TApplication::ProcessMessage()
{
    MSG msg;
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        m_terminated = true;
        return true;
    }
    Dispatch(msg);
    return true;
}

void TApplication::Dispatch(const MSG& msg)
{
    // Enter and Escape on a control of a form press its buttons (the
    // control's own procedure sees them first); no character follows them.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
        if (FindControl(msg.hwnd)) {
            auto& reg = detail::registry();
            reg.dialog_key_taken = false;
            DispatchMessage(&msg);
            if (!reg.dialog_key_taken)
                TranslateMessage(&msg); // a memo's line end
            return;
        }
        // A window inside a control (a radio group's button): its form decides.
        for (HWND up = GetParent(msg.hwnd); up; up = GetParent(up))
            if (auto* control = FindControl(up)) {
                if (auto* form = control->ParentForm(); form && form->DialogKey(msg.hwnd, msg.wParam))
                    return;
                break;
            }
    }
    // A short-cut of the form's menu bar chooses its item; the key goes no further.
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        for (HWND up = msg.hwnd; up; up = GetParent(up))
            if (auto* control = FindControl(up)) {
                auto* form = control->ParentForm();
                if (form && form->Menu() && IsWindowEnabled(form->Handle()) && form->Menu()->IsShortCut(ShortCutOfKey(static_cast<WORD>(msg.wParam))))
                    return;
                break;
            }
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

} // namespace vcl
