// TVMESockQueue, the daemon's main form: in mode 0 a small console (trace
// window, hint bar with progress gauge, menus, the timer MailTimer that
// starts the send runs); in the other modes a hidden window that does the
// mode's work and closes. It holds the daemon's run state and shows what
// the send run traces.
#pragma once

#include "log_file.h"
#include "queue_editor.h"

#include "daemon/cs_memo.h"
#include "daemon/daemon_settings.h"
#include "daemon/epd_command_line.h"
#include "daemon/run_state.h"
#include "daemon/send_run.h"
#include "daemon/server_dialog.h"
#include "daemon/spool_queue.h"
#include "daemon/ws_client.h"

#include <vcl/vcl.h>

#include <memory>
#include <string>

namespace vmesock {

// What the start worked out.
struct DaemonStart {
    EpdCommandLine line;
    std::string settings_path;
    std::string program_directory; // with its trailing backslash
    std::string spool_directory;   // with its trailing backslash
};

inline constexpr UINT kEpdNotifyMessage = 0x0400 + 4; // WM_USER + 4

class TVMESockQueue final : public vcl::TForm, public DaemonDisplay {
public:
    explicit TVMESockQueue(DaemonStart start);
    ~TVMESockQueue() override;
    TVMESockQueue(const TVMESockQueue&) = delete;
    TVMESockQueue& operator=(const TVMESockQueue&) = delete;

    // The form's events. FormCreate is false when the program must end at once.
    bool FormCreate();
    void FormShow();
    void FormDestroy();

    // The modes' work.
    void DoAddrBook();
    void DoAddrView();
    bool DoTestSrvrs();

    // The scheduler.
    void MailTimerTimer();
    bool RequestInterrupt();
    void RestartQueue();
    bool KillQueue();
    void UpdateMenuItems();
    void DisplayTrace(std::string_view text);
    void HandleEpdNotify(WPARAM requester);

    // The menus' handlers.
    void qm_LogFileClick();
    void qm_CopyBufferClick();
    void qm_ClearBufferClick();
    void qm_TraceStatsClick();
    void qm_ModifyQueueClick();
    void qm_StartQueueClick();
    void qm_PauseQueueClick();
    void qm_KillQueueClick();
    void qm_AboutQueueClick();
    void ExitWindow();

    // The run-state keys of the settings file.
    bool IsActiveSession();
    void ActiveSessionIs(bool active);
    bool IsMailInProgress();
    void MailInProgressIs(bool running);
    bool IsLogEnabled();
    void LogEnabledIs(bool enabled);
    bool IsTracingStats();
    void TracingStatsIs(bool on);

    // DaemonDisplay.
    void trace(std::string_view line) override { DisplayTrace(line); }
    void reply(std::string_view text) override;
    void hint(std::string_view text) override;
    void progress(int percent) override;

    RunState& state() { return m_state; }
    SpoolQueue& queue() { return m_queue; }
    TWSClient& client() { return m_client; }
    const DaemonStart& start() const { return m_start; }
    // The queue editor's window while it is open, else 0.
    HWND QueueEditorWindow() const { return m_editor.editor_window; }
    TransferSettings& transfer() { return m_transfer; }
    std::uint32_t& last_run() { return m_last_run; }
    vcl::TTimer& MailTimer() { return *m_mail_timer; }
    TCSMemo& StatusWindow() { return *m_status_window; }
    vcl::TPanel& HintBar() { return *m_hint_bar; }
    vcl::TGauge& ProgressBar() { return *m_progress_bar; }
    vcl::TMainMenu& MainMenu() { return *m_main_menu; }
    vcl::TPopupMenu* CurrentPopup() const { return m_current_popup; }
    // The program's exit code (mode 3: the test's result).
    int exit_code() const { return m_exit_code; }

    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct MenuItems;
    void build_menus();
    vcl::TMenuItem& add_item(vcl::TMenuItem& parent, const char* caption, const char* name, void (TVMESockQueue::*handler)());
    void tell(const std::string& text, UINT style, UINT beep, int sound, int default_answer, HWND owner);
    int ask(const std::string& text);
    void log_line(std::string_view text);
    void sync_timer();

    DaemonStart m_start;
    SettingsAccess m_settings;
    TransferSettings m_transfer;
    RunState m_state;
    SpoolQueue m_queue;
    QueueEditorContext m_editor { m_queue, m_state, *this };
    TWSClient m_client;
    ServerDialog m_dialog;
    SendRun m_run;
    LogFile m_log;
    std::string m_log_path;
    std::uint32_t m_last_run { 0 };
    bool m_in_timer { false };
    int m_exit_code { 0 };
    bool m_created { false };
    bool m_destroyed { false };

    TCSMemo* m_status_window { nullptr };
    vcl::TPanel* m_hint_panel { nullptr };
    vcl::TPanel* m_hint_bar { nullptr };
    vcl::TPanel* m_progress_panel { nullptr };
    vcl::TGauge* m_progress_bar { nullptr };
    vcl::TTimer* m_mail_timer { nullptr };
    vcl::TMainMenu* m_main_menu { nullptr };
    vcl::TPopupMenu* m_popup_menu { nullptr };
    vcl::TPopupMenu* m_current_popup { nullptr };
    std::unique_ptr<MenuItems> m_items;
};

} // namespace vmesock
