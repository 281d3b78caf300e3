// The queue daemon's scheduler: the timer that starts the send runs, the
// interrupt protocol through which the user's requests wait for a run to
// stop, and the queue's notifications and menu commands.
#include "queue_form.h"

#include "daemon/send_schedule.h"

#include <common/dialogs.h>
#include <vmengine.h>

#include <win/kernel.h>
#include <win/messages.h>
#include <win/ticks.h>
#include <win/user.h>

namespace vmesock {

namespace {

constexpr const char* kBusyQuestion = "Velmora EPD is currently busy processing data. The requested action will interrupt the "
                                      "message queue. Do you still wish to continue?";
constexpr const char* kKillQuestion = "Are you sure you wish to kill the E-Mail/Post queue (ALL queued entries will be deleted "
                                      "and no further messages sent)?";
constexpr const char* kPausedNotice = "Velmora EPD has been stopped. To re-start, either use this menu explicitly or encode other "
                                      "documents with the Auto E-Mail/Post option enabled.";

long now_hhmmss()
{
    const auto now = kernel::local_date_time();
    return time_of_day_number(now.hour, now.minute, now.second);
}

} // namespace

// Each tick does one of two things: it carries out a request put off during a run, or it starts a
// run if the session is active, the time lies in the sending window and the interval has passed.
void TVMESockQueue::MailTimerTimer()
{
    if (m_in_timer)
        return;
    struct InTimer {
        TVMESockQueue& form;
        explicit InTimer(TVMESockQueue& f)
            : form(f)
        {
            // Keeps a second tick from entering if messages are dispatched while this one is still
            // at work.
            form.m_in_timer = true;
        }
        ~InTimer()
        {
            // The flag must fall before sync_timer, which would otherwise leave the timer off.
            // Being in the destructor, this covers every return.
            form.m_in_timer = false;
            form.sync_timer();
        }
    } in_timer { *this };

    if (!m_state.busy && m_state.interrupt && m_state.deferred != DeferredRequest::None) {
        m_state.interrupt = false;
        const DeferredRequest request = m_state.deferred;
        // Copied and cleared first, because the handler sets deferred itself and RequestInterrupt
        // may clear it or leave it for another tick.
        m_state.deferred = DeferredRequest::None;
        m_in_timer = false;
        switch (request) {
        case DeferredRequest::LogFile: qm_LogFileClick(); break;
        case DeferredRequest::Exit: ExitWindow(); break;
        case DeferredRequest::ModifyQueue: qm_ModifyQueueClick(); break;
        case DeferredRequest::Pause: qm_PauseQueueClick(); break;
        case DeferredRequest::Kill: qm_KillQueueClick(); break;
        case DeferredRequest::None: break;
        }
        return;
    }
    if (!IsActiveSession() || IsMailInProgress())
        return;
    if (!inside_sending_window(m_transfer.start_time, m_transfer.stop_time, now_hhmmss()))
        return;
    if (!interval_passed(GetTickCount(), m_last_run, m_transfer.spool_interval_ms))
        return;
    // Set before the scan so that the timer stays off and the menus show a run in progress; each
    // way out below has to clear it.
    MailInProgressIs(true);
    if (m_queue.ScanQueue() == 0) {
        ActiveSessionIs(false);
        MailInProgressIs(false);
        // An empty queue ends the daemon: KillQueue closes the window through ExitWindow.
        KillQueue();
        return;
    }
    UpdateMenuItems();
    hint("");
    progress(0);
    // Zero means success, and only then is there a Winsock to release. A failure still moves
    // m_last_run, so the next try waits a full interval.
    if (m_client.InitializeWinsock() == 0) {
        m_run.MailOutTime();
        m_client.ReleaseWinsock();
    }
    hint("");
    progress(0);
    // Taken after the run, so the interval counts from its end: with 60 s and a run of 20 s,
    // starts lie about 80 s apart.
    m_last_run = GetTickCount();
    // With the default of 10, the tenth error pauses the session. ActiveSessionIs(false) then
    // resets the count, so a restart begins at zero.
    if (m_state.error_count >= m_settings.number(kEMailPost, "SocketErrors", 10)) {
        DisplayTrace("");
        DisplayTrace("WARNING: Maximum Socket/Data Errors encountered...disabling current session.");
        DisplayTrace("         Please verify Winsock setup and Data status before proceeding.");
        DisplayTrace("");
        ActiveSessionIs(false);
    }
    // A deferred request is only carried out when busy is false, so this must be cleared before
    // the next tick.
    m_state.busy = false;
    MailInProgressIs(false);
    UpdateMenuItems();
    // The quit is posted last, after the progress flag in the settings has been cleared.
    if (m_state.quit)
        PostQuitMessage(m_state.quit_code);
}

// Callers store their request in m_state.deferred first. True means no run is busy, the session is
// now paused and the caller may go on. False means the caller must return: the request waits for a
// later tick, or the user has cancelled it.
bool TVMESockQueue::RequestInterrupt()
{
    if (m_state.busy) {
        DisplayTrace("Queue interrupt requested...");
        // Once an interrupt is pending the question is not repeated, and the newest request
        // replaces the older one: Pause followed by Kill leaves only Kill.
        if (m_state.interrupt || ask(kBusyQuestion) != IDNO) {
            m_state.interrupt = true;
            DisplayTrace("Attempting to interrupt e-mail/post queue...");
        } else {
            m_state.interrupt = false;
            m_state.deferred = DeferredRequest::None;
            DisplayTrace("Interrupt request cancelled...");
        }
        return false;
    }
    m_state.interrupt = true;
    m_state.deferred = DeferredRequest::None;
    ActiveSessionIs(false);
    return true;
}

void TVMESockQueue::RestartQueue()
{
    // Restarting with nothing queued closes the daemon instead of leaving it idle.
    if (m_queue.ScanQueue() == 0) {
        KillQueue();
        return;
    }
    m_state.interrupt = false;
    const std::uint32_t now = GetTickCount();
    // Reads the Queue key afresh: nonzero makes the first run wait a full interval from now.
    m_last_run = m_settings.number(kTcpIp, "Queue", 0) != 0 ? now : due_now(now, m_transfer.spool_interval_ms);
    ActiveSessionIs(true);
}

bool TVMESockQueue::KillQueue()
{
    // Setting interrupt beforehand keeps RequestInterrupt from asking its busy question. If a run
    // is busy, the later tick goes through qm_KillQueueClick, which still asks for confirmation.
    m_state.interrupt = true;
    m_state.deferred = DeferredRequest::Kill;
    if (!RequestInterrupt())
        return false;
    ActiveSessionIs(false);
    // Only the jobs of the list go: a body the main program is writing
    // into the spool directory has no .MQD yet and stays.
    m_queue.DeleteListedEntries();
    ExitWindow();
    return true;
}

void TVMESockQueue::HandleEpdNotify(WPARAM requester)
{
    const HWND window = static_cast<HWND>(requester);
    if (window != 0 && IsWindow(window)) {
        if (m_editor.editor_window != 0 && IsWindow(m_editor.editor_window)) {
            BringWindowToTop(m_editor.editor_window);
            return;
        }
        // Read before RequestInterrupt, which clears the key, so the editor learns whether the
        // queue had been active.
        const bool active = m_settings.number(kEMailPost, "ActiveSession", 0) != 0;
        m_state.deferred = DeferredRequest::ModifyQueue;
        // A requester other than this window hears when the editor has
        // closed, or that its request was put off.
        const auto answer_requester = [&] {
            // The answer is the notify message with a zero requester. Posted to this window it
            // would count as a start request and could undo a Pause just chosen.
            if (window != Handle() && IsWindow(window))
                PostMessage(window, kEpdNotifyMessage, 0, 0);
        };
        if (!RequestInterrupt()) {
            answer_requester();
            return;
        }
        const QueueVerdict verdict = OpenQueueEditor(m_editor, window, active);
        answer_requester();
        switch (verdict) {
        case QueueVerdict::Restart:
            RestartQueue();
            break;
        case QueueVerdict::Pause:
            RequestInterrupt();
            break;
        case QueueVerdict::Kill:
            KillQueue();
            // KillQueue ends in ExitWindow, so the menus are not refreshed.
            return;
        }
        UpdateMenuItems();
        return;
    }
    // A zero or dead requester asks for a start; an active session keeps its schedule and its
    // m_last_run.
    if (m_settings.number(kEMailPost, "ActiveSession", 0) != 0)
        return;
    RestartQueue();
    UpdateMenuItems();
}

// ---- Menu handlers ----

void TVMESockQueue::qm_LogFileClick()
{
    // Must be read before RequestInterrupt pauses the session; it decides whether the queue
    // resumes at the end.
    const bool was_active = m_settings.number(kEMailPost, "ActiveSession", 0) != 0;
    m_state.deferred = DeferredRequest::LogFile;
    if (!RequestInterrupt())
        return;
    if (IsLogEnabled()) {
        LogEnabledIs(false);
    } else {
        common::TKZDialog dialog;
        dialog.SetFilter("Log Files (*.log)|*.log|All Files (*.*)|*.*");
        dialog.SetTitle("Select a Log File");
        dialog.SetOptions(common::ofHideReadOnly);
        dialog.SetFileName("*.log");
        if (dialog.Execute(Handle(), 0, 0)) {
            // Stored at once, because the IsLogEnabled below reloads m_log_path from the settings.
            m_log_path = dialog.FileName();
            LogEnabledIs(true);
        }
    }
    if (IsLogEnabled()) {
        bool opened = false;
        if (VMEFILEEXISTS(m_log_path.c_str())) {
            const int answer = VMETELLUSER(Handle(), ("The log file " + m_log_path + " exists. Append to it (Yes) or write it anew (No)?").c_str(),
                "Velmora EPD", MB_YESNOCANCEL | MB_ICONQUESTION, MB_ICONQUESTION, 9, IDYES, 2);
            if (answer == IDCANCEL)
                LogEnabledIs(false);
            else
                opened = m_log.open(m_log_path, answer == IDYES);
        } else {
            opened = m_log.open(m_log_path, false);
        }
        // Cancel and a failed open end alike, with the LogFile key erased.
        if (!opened)
            LogEnabledIs(false);
    }
    if (was_active)
        RestartQueue();
    UpdateMenuItems();
}

void TVMESockQueue::qm_CopyBufferClick()
{
    SendMessage(m_status_window->Handle(), WM_COPY, 0, 0);
}

void TVMESockQueue::qm_ClearBufferClick() { m_status_window->Lines().Clear(); }

void TVMESockQueue::qm_TraceStatsClick()
{
    TracingStatsIs(!IsTracingStats());
    UpdateMenuItems();
}

// Passing its own handle makes this window the editor's owner, and no answer is posted.
void TVMESockQueue::qm_ModifyQueueClick() { HandleEpdNotify(Handle()); }

void TVMESockQueue::qm_StartQueueClick()
{
    RestartQueue();
    UpdateMenuItems();
}

void TVMESockQueue::qm_PauseQueueClick()
{
    m_state.deferred = DeferredRequest::Pause;
    if (!RequestInterrupt())
        return;
    tell(kPausedNotice, MB_ICONINFORMATION, MB_ICONINFORMATION, 0, 0, Handle());
    UpdateMenuItems();
}

void TVMESockQueue::qm_KillQueueClick()
{
    // The session is paused before the question appears, so no run starts while the box is open.
    m_state.deferred = DeferredRequest::Kill;
    if (!RequestInterrupt())
        return;
    if (ask(kKillQuestion) != IDNO)
        KillQueue();
}

void TVMESockQueue::qm_AboutQueueClick()
{
    MessageBeep(MB_ICONASTERISK);
    tell("Velmora E-Mail/Post Daemon Version 2.0 Rev. 2 Build a", MB_ICONINFORMATION, 0, 0, 0, Handle());
}

void TVMESockQueue::ExitWindow()
{
    // During a run the exit is only noted; a later tick calls this again.
    m_state.deferred = DeferredRequest::Exit;
    if (!RequestInterrupt())
        return;
    if (CloseQuery())
        Close();
}

} // namespace vmesock
