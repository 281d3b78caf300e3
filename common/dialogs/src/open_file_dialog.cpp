// The open-file dialog the suite's file choosers run: a title, the file
// name edit, OK and Cancel. It is task-modal: every enabled window of the
// task is disabled while it runs, and so is the owner even when it is hidden.
#include <common/dialogs.h>

#include <common/window_placement.h>

#include <desktop/task.h>
#include <win/dos.h>
#include <win/messages.h>
#include <win/user.h>

#include <algorithm>
#include <vector>

namespace common {

namespace {

    // The dialog's form: a title, the file name edit, OK and Cancel.
    class TOpenFileForm final : public vcl::TForm {
    public:
        explicit TOpenFileForm(const OpenFileRequest& request)
            : vcl::TForm(nullptr, "TKZDialog")
            , m_request(request)
        {
            SetName("KZDialog");
            SetCaption(request.title.empty() ? "Open" : request.title);
            SetBorderStyle(vcl::TFormBorderStyle::Dialog);
            SetBounds(0, 0, 420, 140);
            SetClientSize(420, 140);
            DirLabel.SetBounds(8, 8, 400, 16);
            FileName.SetBounds(8, 30, 400, 22);
            OKBtn.SetCaption("OK");
            OKBtn.SetBounds(240, 100, 80, 26);
            OKBtn.SetDefault(true);
            OKBtn.SetModalResult(vcl::mrOk);
            CancelBtn.SetCaption("Cancel");
            CancelBtn.SetBounds(328, 100, 80, 26);
            CancelBtn.SetCancel(true);
            CancelBtn.SetModalResult(vcl::mrCancel);
            OnShow = [this](vcl::TObject&) {
                FileName.SetText(m_request.file_name);
                DirLabel.SetCaption(directory());
                if (m_request.on_init_dialog)
                    m_request.on_init_dialog(Handle());
            };
            OnCloseQuery = [this](vcl::TObject&, bool& can_close) { can_close = ModalResult() != vcl::mrOk || accept(); };
        }

        const std::optional<std::string>& chosen() const { return m_chosen; }

    private:
        std::string directory() const
        {
            if (!m_request.initial_dir.empty())
                return m_request.initial_dir;
            return GetDir(0);
        }

        bool accept()
        {
            std::string text = FileName.Text();
            if (text.empty() || text.find_first_of("*?") != std::string::npos) {
                MessageBeep(MB_ICONEXCLAMATION);
                return false;
            }
            const bool absolute = text.size() >= 2 && (text[1] == ':' || text[0] == '\\');
            std::string dir = directory();
            if (!absolute && !dir.empty())
                text = (dir.back() == '\\' ? dir : dir + "\\") + text;
            auto full = kernel::full_dos_path(text);
            if (!full) {
                MessageBeep(MB_ICONEXCLAMATION);
                return false;
            }
            std::string path = *full;
            const std::size_t name_start = path.find_last_of('\\') + 1;
            if (!m_request.default_ext.empty() && path.find('.', name_start) == std::string::npos)
                path += "." + m_request.default_ext;
            // A path the caller's field cannot hold is refused, not cut.
            if (path.size() > m_request.max_file) {
                BeepMessageBox(Handle(), "The path is too long for this field.", Caption().c_str(), MB_ICONEXCLAMATION,
                    MB_ICONEXCLAMATION);
                return false;
            }
            if ((m_request.options & ofFileMustExist) && !FileExists(path)) {
                BeepMessageBox(Handle(), (path + "\r\nFile not found.\r\nPlease verify the correct file name was given.").c_str(),
                    Caption().c_str(), MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
                return false;
            }
            if ((m_request.options & ofPathMustExist) && !DirectoryExists(path.substr(0, std::max<std::size_t>(name_start, 3)))) {
                MessageBeep(MB_ICONEXCLAMATION);
                return false;
            }
            m_chosen = path;
            return true;
        }

        const OpenFileRequest& m_request;
        std::optional<std::string> m_chosen;
        vcl::TLabel& DirLabel = vcl::Make<vcl::TLabel>(*this, "DirLabel");
        vcl::TEdit& FileName = vcl::Make<vcl::TEdit>(*this, "FileName");
        vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
        vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
    };

    // Disables the task's enabled windows (and the owner, visible or not)
    // for the dialog's run; enables them again and reactivates the window
    // that was active.
    class TaskModal {
    public:
        explicit TaskModal(HWND owner)
            : m_active(GetActiveWindow())
        {
            if (auto* task = desktop::Task::current()) {
                EnumTaskWindows(
                    task->handle(),
                    [](HWND hwnd, LPARAM token) -> BOOL {
                        auto* list = win::pointer_from<std::vector<HWND>>(token);
                        if (list && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
                            list->push_back(hwnd);
                        return TRUE_;
                    },
                    win::lparam_from(&m_windows));
            }
            if (owner && IsWindow(owner) && IsWindowEnabled(owner)
                && std::find(m_windows.begin(), m_windows.end(), owner) == m_windows.end())
                m_windows.push_back(owner);
            for (HWND hwnd : m_windows)
                EnableWindow(hwnd, FALSE_);
        }
        ~TaskModal()
        {
            for (HWND hwnd : m_windows)
                if (IsWindow(hwnd))
                    EnableWindow(hwnd, TRUE_);
            if (m_active && IsWindow(m_active))
                SetActiveWindow(m_active);
        }
        TaskModal(const TaskModal&) = delete;
        TaskModal& operator=(const TaskModal&) = delete;

    private:
        HWND m_active { 0 };
        std::vector<HWND> m_windows;
    };

} // namespace

std::optional<std::string> GetOpenFileName(const OpenFileRequest& request)
{
    TaskModal modal(request.owner);
    TOpenFileForm form(request);
    form.AfterConstruction();
    if (form.ShowModal() != vcl::mrOk)
        return std::nullopt;
    return form.chosen();
}

} // namespace common
