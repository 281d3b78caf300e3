/*
 * Builds the daemon's console, starts and ends its session, routes its output and keeps its
 * run-state keys. FormCreate registers the window and, in queue mode, resets leftover state, loads
 * the transfer settings and marks the session active; FormDestroy takes this down again. The keys
 * ActiveSession, MailInProgress, LogFile and TraceWindow are asked from m_settings at each query,
 * so no member mirrors the flags. The setters of the first two go through sync_timer, which
 * decides whether the mail timer ticks. Text coming in through DisplayTrace and reply goes to the
 * status window and to the log, each under its own key.
 */
#include "queue_form.h"

#include "daemon/send_schedule.h"
#include "daemon/server_reply.h"

#include <vmehook.h>
#include <vmengine.h>

#include <win/kernel.h>
#include <win/messages.h>
#include <win/ticks.h>
#include <win/user.h>

namespace vmesock {

// Index 0 holds the main menu's item and index 1 its twin in the popup, so UpdateMenuItems can set
// both in one loop. The about item exists in the main menu only.
struct TVMESockQueue::MenuItems {
    vcl::TMenuItem* log_file[2] {};
    vcl::TMenuItem* trace[2] {};
    vcl::TMenuItem* modify[2] {};
    vcl::TMenuItem* start[2] {};
    vcl::TMenuItem* pause[2] {};
    vcl::TMenuItem* kill[2] {};
    vcl::TMenuItem* about { nullptr };
};

// Members are initialized in the order the class declares them. m_settings and m_queue take their
// paths from m_start, so it must stay declared before them; the parameter start has been moved
// from by then.
TVMESockQueue::TVMESockQueue(DaemonStart start)
    : vcl::TForm(nullptr, "TVMESockQueue")
    , m_start(std::move(start))
    , m_settings(m_start.settings_path)
    , m_queue(m_start.spool_directory)
    , m_dialog(m_client, m_state, *this)
    , m_run(m_dialog, m_queue, m_state, *this, m_settings, m_transfer)
    , m_items(std::make_unique<MenuItems>())
{
    SetName("VMESockQueue");
    SetCaption("Velmora E-Mail/Post Daemon (active)");
    SetPosition(vcl::TPosition::ScreenCenter);
    SetBounds(0, 0, 480, 300);

    m_hint_panel = &vcl::Make<vcl::TPanel>(*this, "HintBarPanel");
    m_hint_panel->SetBounds(0, 252, 480, 22);
    m_hint_bar = &vcl::Make<vcl::TPanel>(static_cast<vcl::TWinControl&>(*m_hint_panel), "HintBar");
    m_hint_bar->SetBounds(0, 0, 330, 22);
    m_hint_bar->SetAlignment(vcl::TAlignment::LeftJustify);
    m_hint_bar->SetCaption("");
    m_progress_panel = &vcl::Make<vcl::TPanel>(static_cast<vcl::TWinControl&>(*m_hint_panel), "ProgressBarPanel");
    // The two panels share the 480 wide hint panel: 330 for the hint text plus 150 for the gauge.
    // The status window ends at 252, where the hint panel begins.
    m_progress_panel->SetBounds(330, 0, 150, 22);
    m_progress_bar = &vcl::Make<vcl::TGauge>(static_cast<vcl::TWinControl&>(*m_progress_panel), "ProgressBar");
    m_progress_bar->SetBounds(2, 2, 146, 18);
    m_progress_bar->SetKind(vcl::TGaugeKind::HorizontalBar);
    m_progress_bar->SetMinValue(0);
    m_progress_bar->SetMaxValue(100);
    m_status_window = &vcl::Make<TCSMemo>(*this, "StatusWindow");
    m_status_window->SetBounds(0, 0, 480, 252);
    m_status_window->SetScrollBars(vcl::TScrollStyle::Both);
    m_status_window->SetWordWrap(false);
    m_mail_timer = &vcl::Make<vcl::TTimer>(*this, "MailTimer");
    // Stays off until sync_timer finds work for it. The 1000 ms only set how often the schedule is
    // checked; the gap between runs comes from spool_interval_ms.
    m_mail_timer->SetEnabled(false);
    m_mail_timer->SetInterval(1000);
    m_mail_timer->OnTimer = [this](vcl::TObject&) { MailTimerTimer(); };
    build_menus();
}

// FormDestroy guards itself with m_created and m_destroyed, so it does no harm if it has already
// run.
TVMESockQueue::~TVMESockQueue() { FormDestroy(); }

// The callback keeps a bare this, so an item must not fire once the form is gone.
vcl::TMenuItem& TVMESockQueue::add_item(vcl::TMenuItem& parent, const char* caption, const char* name, void (TVMESockQueue::*handler)())
{
    vcl::TMenuItem& item = parent.Add(caption, name);
    item.OnClick = [this, handler](vcl::TObject&) { (this->*handler)(); };
    return item;
}

void TVMESockQueue::build_menus()
{
    m_main_menu = &vcl::Make<vcl::TMainMenu>(*this, "MAIN_MENU");
    auto& file = m_main_menu->Items().Add("&File", "qm_File");
    m_items->log_file[0] = &add_item(file, "L&og File...\tCtrl+O", "qm_LogFile", &TVMESockQueue::qm_LogFileClick);
    file.Add("-");
    add_item(file, "E&xit", "qm_AEExit", &TVMESockQueue::ExitWindow);
    auto& edit = m_main_menu->Items().Add("&Edit", "qm_Edit");
    add_item(edit, "&Copy\tCtrl+X", "qm_CopyBuffer", &TVMESockQueue::qm_CopyBufferClick);
    add_item(edit, "C&lear\tCtrl+L", "qm_ClearBuffer", &TVMESockQueue::qm_ClearBufferClick);
    auto& queue = m_main_menu->Items().Add("&Queue", "qm_Queue");
    m_items->trace[0] = &add_item(queue, "&Trace\tCtrl+T", "qm_TraceStats", &TVMESockQueue::qm_TraceStatsClick);
    m_items->modify[0] = &add_item(queue, "&Modify...\tCtrl+M", "qm_ModifyQueue", &TVMESockQueue::qm_ModifyQueueClick);
    m_items->start[0] = &add_item(queue, "&Start\tCtrl+S", "qm_StartQueue", &TVMESockQueue::qm_StartQueueClick);
    m_items->pause[0] = &add_item(queue, "&Pause\tCtrl+P", "qm_PauseQueue", &TVMESockQueue::qm_PauseQueueClick);
    m_items->kill[0] = &add_item(queue, "&Kill\tCtrl+K", "qm_KillQueue", &TVMESockQueue::qm_KillQueueClick);
    auto& help = m_main_menu->Items().Add("&Help", "qm_Help");
    m_items->about = &add_item(help, "&About...\tCtrl+A", "qm_AboutQueue", &TVMESockQueue::qm_AboutQueueClick);
    SetMenu(m_main_menu);

    m_popup_menu = &vcl::Make<vcl::TPopupMenu>(*this, "POPUP_MENU");
    auto& popup = m_popup_menu->Items();
    m_items->log_file[1] = &add_item(popup, "L&og File...", "qp_LogFile", &TVMESockQueue::qm_LogFileClick);
    popup.Add("-");
    add_item(popup, "&Copy", "qp_CopyBuffer", &TVMESockQueue::qm_CopyBufferClick);
    add_item(popup, "C&lear", "qp_ClearBuffer", &TVMESockQueue::qm_ClearBufferClick);
    popup.Add("-");
    m_items->trace[1] = &add_item(popup, "&Trace", "qp_TraceStats", &TVMESockQueue::qm_TraceStatsClick);
    popup.Add("-");
    m_items->modify[1] = &add_item(popup, "&Modify...", "qp_ModifyQueue", &TVMESockQueue::qm_ModifyQueueClick);
    popup.Add("-");
    m_items->start[1] = &add_item(popup, "&Start", "qp_StartQueue", &TVMESockQueue::qm_StartQueueClick);
    m_items->pause[1] = &add_item(popup, "&Pause", "qp_PauseQueue", &TVMESockQueue::qm_PauseQueueClick);
    m_items->kill[1] = &add_item(popup, "&Kill", "qp_KillQueue", &TVMESockQueue::qm_KillQueueClick);
    popup.Add("-");
    add_item(popup, "E&xit", "qp_AEExit", &TVMESockQueue::ExitWindow);
    // UpdateMenuItems sets m_current_popup to null during a run; m_popup_menu keeps the menu so
    // that it can be put back.
    m_current_popup = m_popup_menu;
}

// Works in a fixed order: the progress flag is cleared and the transfer settings are read before
// ActiveSessionIs(true), because that call may start the timer, whose tick relies on both.
bool TVMESockQueue::FormCreate()
{
    m_state = RunState {};
    m_mail_timer->SetEnabled(false);
    REGISTEREPDHANDLE(static_cast<std::uint8_t>(m_start.line.mode), Handle());
    // Set ahead of the mode check so that FormDestroy also unregisters the handle in the other
    // modes.
    m_created = true;
    if (m_start.line.mode != EpdMode::QueueDaemon)
        return true;
    // The flag lives in the settings and can outlast a process that ended during a run; left at 1
    // it would keep the timer off for good.
    MailInProgressIs(false);
    m_transfer = read_transfer_settings(m_settings);
    // Whole seconds, rounded down: 30500 ms become 30, and anything below 1000 ms becomes 0.
    m_client.TimeOut = static_cast<std::uint16_t>(m_transfer.time_out_ms / 1000);
    const std::uint32_t now = GetTickCount();
    // MailTimerTimer measures the interval from this mark. With queue_waits set, the first run
    // therefore waits a full interval from now.
    m_last_run = m_transfer.queue_waits ? now : due_now(now, m_transfer.spool_interval_ms);
    // Recipients a stopped run left in transaction are pending again.
    m_queue.ResetStaleRecipients();
    ActiveSessionIs(true);
    if (IsLogEnabled()) {
        // An existing log is opened for appending; if opening fails, logging is switched off and
        // the start goes on.
        const bool exists = VMEFILEEXISTS(m_log_path.c_str()) != 0;
        if (!m_log.open(m_log_path, exists))
            LogEnabledIs(false);
    }
    return true;
}

void TVMESockQueue::FormDestroy()
{
    if (!m_created || m_destroyed)
        return;
    m_destroyed = true;
    m_mail_timer->SetEnabled(false);
    if (m_start.line.mode == EpdMode::QueueDaemon) {
        m_dialog.Close();
        m_client.ReleaseWinsock();
        m_log.close();
        MailInProgressIs(false);
    }
    UNREGISTEREPDHANDLE(static_cast<std::uint8_t>(m_start.line.mode));
}

// Takes the notify message and the right click for itself and leaves the rest to TForm.
LRESULT TVMESockQueue::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kEpdNotifyMessage) {
        HandleEpdNotify(wParam);
        return 0;
    }
    if (message == WM_RBUTTONUP && m_current_popup) {
        // The halves of lParam are signed coordinates: 0xFFFE must become -2, not 65534.
        POINT at { static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) };
        ClientToScreen(Handle(), &at);
        m_current_popup->Popup(at.x, at.y);
        return 0;
    }
    return TForm::WndProc(message, wParam, lParam);
}

// ---- Output ----

void TVMESockQueue::log_line(std::string_view text)
{
    // This call also reloads m_log_path, which the open below uses.
    if (!IsLogEnabled())
        return;
    // Reopens in append mode, so lines already in the file are kept. A failed open or write erases
    // the LogFile key, and later lines then return at the first check instead of failing again.
    if (!m_log.is_open() && !m_log.open(m_log_path, true)) {
        LogEnabledIs(false);
        return;
    }
    if (!m_log.write_line(text))
        LogEnabledIs(false);
}

void TVMESockQueue::DisplayTrace(std::string_view text)
{
    // The window and the log add lines of their own, so trailing line ends are cut: "abc\r\n"
    // becomes "abc". An empty text still yields an empty line.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    if (IsTracingStats())
        m_status_window->Lines().Add(std::string(text));
    // Logging does not depend on TraceWindow; with the trace off, lines still reach the log.
    log_line(text);
}

void TVMESockQueue::reply(std::string_view text)
{
    for (const auto& line : printable_lines(text)) {
        if (IsTracingStats())
            m_status_window->Lines().Add(line);
        log_line(line);
    }
}

void TVMESockQueue::hint(std::string_view text) { m_hint_bar->SetCaption(std::string(text)); }

void TVMESockQueue::progress(int percent) { m_progress_bar->SetProgress(percent); }

void TVMESockQueue::tell(const std::string& text, UINT style, UINT beep, int sound, int default_answer, HWND owner)
{
    VMETELLUSER(owner, text.c_str(), "Velmora EPD", static_cast<std::uint16_t>(style), static_cast<std::uint16_t>(beep),
        static_cast<std::int16_t>(sound), static_cast<std::int16_t>(default_answer), 2);
}

int TVMESockQueue::ask(const std::string& text)
{
    // Callers compare the result with IDNO only, so any other answer counts as consent.
    return VMETELLUSER(Handle(), text.c_str(), "Velmora EPD", 0x124, 0x20, 9, IDNO, 2);
}

// ---- Run-state keys ----

void TVMESockQueue::sync_timer()
{
    // The timer runs while the queue is active, or a request waits for the
    // tick after a run, and never while a run is in progress.
    const bool active = m_settings.number(kEMailPost, "ActiveSession", 0) != 0;
    const bool running = m_settings.number(kEMailPost, "MailInProgress", 0) != 0;
    // While m_in_timer is set this switches the timer off, so a tick must call sync_timer again
    // once it has cleared the flag. With the session paused and a Pause request deferred, the
    // timer runs just to deliver that request.
    m_mail_timer->SetEnabled(!m_in_timer && !running && (active || m_state.deferred != DeferredRequest::None));
}

bool TVMESockQueue::IsActiveSession()
{
    const bool active = m_settings.number(kEMailPost, "ActiveSession", 0) != 0;
    // The query has a side effect: it brings the timer in line with the keys. Code that wants the
    // bare value reads the key through m_settings.
    sync_timer();
    return active;
}

void TVMESockQueue::ActiveSessionIs(bool active)
{
    m_settings.write(kEMailPost, "ActiveSession", active ? "1" : "0");
    sync_timer();
    // Cleared on pausing as well as on starting, so read error_count before calling this.
    m_state.error_count = 0;
}

bool TVMESockQueue::IsMailInProgress()
{
    const bool running = m_settings.number(kEMailPost, "MailInProgress", 0) != 0;
    sync_timer();
    return running;
}

void TVMESockQueue::MailInProgressIs(bool running)
{
    m_settings.write(kEMailPost, "MailInProgress", running ? "1" : "0");
    sync_timer();
}

bool TVMESockQueue::IsLogEnabled()
{
    // A non-empty path is what enables logging. Each call overwrites m_log_path, so a newly chosen
    // path must be stored with LogEnabledIs(true) before the next query.
    m_log_path = m_settings.text(kEMailPost, "LogFile");
    return !m_log_path.empty();
}

void TVMESockQueue::LogEnabledIs(bool enabled)
{
    if (enabled) {
        m_settings.write(kEMailPost, "LogFile", m_log_path);
        return;
    }
    // Erasing the key forgets the path too; switching logging on again needs a new one in
    // m_log_path.
    m_settings.erase(kEMailPost, "LogFile");
    m_log.close();
}

bool TVMESockQueue::IsTracingStats() { return m_settings.number(kEMailPost, "TraceWindow", 0) != 0; }

void TVMESockQueue::TracingStatsIs(bool on) { m_settings.write(kEMailPost, "TraceWindow", on ? "1" : "0"); }

// ---- Menus ----

void TVMESockQueue::UpdateMenuItems()
{
    const bool logging = IsLogEnabled();
    const bool tracing = IsTracingStats();
    const bool active = IsActiveSession();
    for (int i = 0; i < 2; ++i) {
        m_items->log_file[i]->SetChecked(logging);
        m_items->trace[i]->SetChecked(tracing);
        // Pause and Kill need an active session, while Modify, Start and About need a paused one.
        m_items->pause[i]->SetEnabled(active);
        m_items->kill[i]->SetEnabled(active);
        m_items->modify[i]->SetEnabled(!active);
        m_items->start[i]->SetEnabled(!active);
    }
    m_items->about->SetEnabled(!active);
    SetCaption(active ? "Velmora EPD (active)" : "Velmora EPD (paused)");
    // With no popup set, WndProc passes right clicks on to TForm until the run is over.
    m_current_popup = IsMailInProgress() ? nullptr : m_popup_menu;
}

} // namespace vmesock
