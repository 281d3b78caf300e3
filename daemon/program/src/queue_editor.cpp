/*
 * Lets the user page through the queued jobs in a modal dialog and turns the outcome into a
 * verdict: pause, restart or kill. OpenQueueEditor scans the queue, runs the form and reads back
 * its verdict and count, where a count of zero overrides the verdict with Kill. Within the form,
 * m_index selects the job in the queue's list, and CopyQueueToForm reads that job's control data
 * and fills the controls from it. The count must follow the queue whenever it is rescanned, as
 * paging depends on it.
 */
#include "queue_editor.h"

#include "daemon/queue_entry_view.h"

#include "spool/job_io.h"

#include <common/window_placement.h>
#include <vmengine.h>

#include <win/user.h>

namespace vmesock {

namespace {

constexpr const char* kDeleteQuestion = "Are you sure you wish to delete the current queue entry?";
constexpr const char* kQueueEmpty = "E-Mail/Post queue is empty. Shutting down Velmora EPD...";
constexpr const char* kStopped = "Velmora EPD has been stopped. To re-start, either use this dialog explicitly or encode other documents "
                                 "with the Auto E-Mail/Post option enabled.";
constexpr const char* kKillQuestion = "Are you sure you wish to kill the E-Mail/Post queue (ALL queued entries will be deleted and no "
                                      "further messages sent)?";

// OpenQueueEditor calls this directly when the queue is empty and there is no form; the form's own
// messages go through Tell.
int tell(HWND owner, const char* text, UINT style, UINT beep, int sound, int default_answer)
{
    return VMETELLUSER(owner, text, "Velmora EPD", static_cast<std::uint16_t>(style), static_cast<std::uint16_t>(beep),
        static_cast<std::int16_t>(sound), static_cast<std::int16_t>(default_answer), 2);
}

void place(vcl::TControl& control, const char* caption, int left, int top, int width, int height)
{
    control.SetCaption(caption);
    control.SetBounds(left, top, width, height);
}

} // namespace

// The verdict starts as the state the queue is already in, so closing the dialog without pressing
// a queue button leaves that state as it was.
TVMEQueue::TVMEQueue(QueueEditorContext& context, HWND owner, bool active, std::int32_t count)
    : vcl::TForm(nullptr, "TVMEQueue")
    , m_context(context)
    , m_owner(owner)
    , m_active(active)
    , m_count(count)
    , m_verdict(active ? QueueVerdict::Restart : QueueVerdict::Pause)
{
    SetName("VMEQueue");
    SetCaption("Velmora EPD Queue");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetClientSize(510, 330);
    place(Label1, "Data file:", 8, 10, 120, 18);
    place(eq_DataFile, "", 136, 10, 366, 18);
    place(Label3, "Date sent:", 8, 32, 120, 18);
    place(eq_DateSent, "", 136, 32, 120, 18);
    place(Label4, "Queued for send:", 8, 54, 120, 18);
    place(eq_Queued, "", 136, 54, 120, 18);
    place(RCP_GRP, "E-Mail/Post Header", 8, 80, 494, 170);
    place(Label8, "View Info:", 10, 20, 80, 18);
    place(ViewEHF, "E-&Mail", 96, 18, 80, 20);
    place(ViewPHF, "Pos&t", 184, 18, 80, 20);
    EPDHeader.SetBounds(10, 44, 474, 116);
    EPDHeader.SetScrollBars(vcl::TScrollStyle::Both);
    EPDHeader.SetWordWrap(false);
    place(Label6, "Queue entry:", 8, 258, 120, 18);
    place(eq_QueueNum, "", 136, 258, 60, 18);
    place(Label7, "Total queued messages:", 240, 258, 180, 18);
    place(eq_NumQueued, "", 424, 258, 60, 18);
    place(PreviousBtn, "&Previous", 8, 290, 70, 28);
    place(NextBtn, "&Next", 82, 290, 70, 28);
    place(DeleteBtn, "&Delete Entry", 158, 290, 96, 28);
    place(StartStopBtn, "&Start Queue", 260, 290, 96, 28);
    place(KillBtn, "&Kill Queue", 362, 290, 84, 28);
    place(DoneBtn, "Done", 452, 290, 50, 28);
    // Enter and Escape both press Done. There is no way to cancel: a deletion or a changed verdict
    // stands however the dialog is closed.
    DoneBtn.SetDefault(true);
    DoneBtn.SetCancel(true);
    DoneBtn.SetModalResult(vcl::mrOk);
    ViewEHF.OnClick = [this](vcl::TObject&) { ViewEHFClick(); };
    ViewPHF.OnClick = [this](vcl::TObject&) { ViewPHFClick(); };
    PreviousBtn.OnClick = [this](vcl::TObject&) { PreviousBtnClick(); };
    NextBtn.OnClick = [this](vcl::TObject&) { NextBtnClick(); };
    DeleteBtn.OnClick = [this](vcl::TObject&) { DeleteBtnClick(); };
    StartStopBtn.OnClick = [this](vcl::TObject&) { StartStopBtnClick(); };
    KillBtn.OnClick = [this](vcl::TObject&) { KillBtnClick(); };
    OnShow = [this](vcl::TObject&) { FormShow(); };
    eq_NumQueued.SetCaption(std::to_string(m_count));
    // A job is not deleted under a send run that has it in hand.
    DeleteBtn.SetEnabled(!m_context.state.busy);
}

int TVMEQueue::Tell(const char* text, UINT style, UINT beep, int sound, int default_answer, HWND owner)
{
    return tell(owner, text, style, beep, sound, default_answer);
}

void TVMEQueue::FormShow()
{
    // The context holds this handle while the dialog is open; OpenQueueEditor sets it back to 0
    // afterwards.
    m_context.editor_window = Handle();
    m_index = 0;
    CopyQueueToForm();
    ShowStartStopCaption();
    common::CenterWindowOver(m_owner, Handle(), 0, 0);
}

// The caption names what the next press will do, not the present state: an active queue shows
// "P&ause Queue".
void TVMEQueue::ShowStartStopCaption() { StartStopBtn.SetCaption(m_active ? "P&ause Queue" : "&Start Queue"); }

// Returns false, with the controls untouched, when the index is outside the list or the control
// data cannot be read.
bool TVMEQueue::CopyQueueToForm()
{
    const auto& list = m_context.queue.QueueList();
    // The range tests stand first so that the list is not indexed with a bad value.
    // ReadQueueControl has to succeed before queue_entry_view, which works from the queue's
    // control member.
    if (m_index < 0 || m_index >= static_cast<int>(list.size()) || !m_context.queue.ReadQueueControl(list[static_cast<std::size_t>(m_index)]))
        return false;
    const QueueEntryView view = queue_entry_view(list[static_cast<std::size_t>(m_index)], m_context.queue.control, m_index, m_count);
    ViewEHF.SetEnabled(false);
    ViewPHF.SetEnabled(false);
    eq_DataFile.SetCaption(view.data_file);
    eq_DateSent.SetCaption(view.date_sent);
    eq_Queued.SetCaption(view.queued);
    ViewEHF.SetEnabled(view.mail_enabled);
    ViewPHF.SetEnabled(view.news_enabled);
    if (view.shown == HeaderView::Mail) {
        ViewEHF.SetChecked(true);
        // The handler is called directly to clear the other button and load the header text.
        ViewEHFClick();
    } else if (view.shown == HeaderView::News) {
        ViewPHF.SetChecked(true);
        ViewPHFClick();
    } else {
        EPDHeader.Lines().Clear();
    }
    eq_QueueNum.SetCaption(view.queue_number);
    PreviousBtn.SetEnabled(view.previous_enabled);
    NextBtn.SetEnabled(view.next_enabled);
    return true;
}

void TVMEQueue::ShowHeader(const char* extension)
{
    // Cleared before anything can fail, so the header of the entry shown before does not stay
    // under a new one.
    EPDHeader.Lines().Clear();
    const auto& list = m_context.queue.QueueList();
    if (m_index < 0 || m_index >= static_cast<int>(list.size()))
        return;
    // A header that cannot be read leaves the view empty.
    EPDHeader.Lines().LoadFromFile(spool::with_extension(list[static_cast<std::size_t>(m_index)], extension));
}

void TVMEQueue::ViewEHFClick()
{
    ViewPHF.SetChecked(false);
    ShowHeader("EHF");
}

void TVMEQueue::ViewPHFClick()
{
    ViewEHF.SetChecked(false);
    ShowHeader("PHF");
}

void TVMEQueue::PreviousBtnClick()
{
    if (m_index == 0)
        return;
    --m_index;
    CopyQueueToForm();
}

void TVMEQueue::NextBtnClick()
{
    // With three entries the last index is 2, and Next does nothing from there on.
    if (m_index >= m_count - 1)
        return;
    ++m_index;
    CopyQueueToForm();
}

void TVMEQueue::DeleteBtnClick()
{
    if (Tell(kDeleteQuestion, MB_YESNO | MB_ICONQUESTION, MB_ICONQUESTION, 9, IDNO, Handle()) != IDYES)
        return;
    const auto& list = m_context.queue.QueueList();
    if (m_index >= 0 && m_index < static_cast<int>(list.size()))
        m_context.queue.DeleteQueueEntry(list[static_cast<std::size_t>(m_index)]);
    // The count comes from a new scan instead of subtracting one, so jobs that came or went
    // meanwhile are included.
    m_count = m_context.queue.ScanQueue();
    if (m_count > 0) {
        // Deleting the last of three entries leaves a count of 2, and the index falls from 2 to 1.
        // Deleting the first leaves it at 0, still within the list.
        while (m_index > m_count - 1)
            --m_index;
        if (!CopyQueueToForm())
            m_context.display.trace("Error updating the E-Mail/Post queue...");
        eq_NumQueued.SetCaption(std::to_string(m_count));
        return;
    }
    // The count is 0 here, which OpenQueueEditor turns into Kill once the dialog has closed.
    Tell(kQueueEmpty, MB_ICONINFORMATION, MB_ICONINFORMATION, 0, 0, Handle());
    SetModalResult(vcl::mrOk);
}

void TVMEQueue::StartStopBtnClick()
{
    // Nothing is started or stopped here. The press only changes the verdict, which the caller
    // receives after the dialog closes, so pressing twice brings back the first verdict.
    m_active = !m_active;
    ShowStartStopCaption();
    if (m_active) {
        m_verdict = QueueVerdict::Restart;
        return;
    }
    Tell(kStopped, MB_ICONINFORMATION, MB_ICONINFORMATION, 0, 0, Handle());
    m_verdict = QueueVerdict::Pause;
}

void TVMEQueue::KillBtnClick()
{
    if (Tell(kKillQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, MB_ICONQUESTION, 9, IDNO, Handle()) != IDYES)
        return;
    // No entry is deleted here. The zero count is the signal: OpenQueueEditor then skips its
    // second scan and returns Kill.
    m_count = 0;
    SetModalResult(vcl::mrOk);
}

QueueVerdict OpenQueueEditor(QueueEditorContext& context, HWND owner, bool active)
{
    QueueVerdict verdict = active ? QueueVerdict::Restart : QueueVerdict::Pause;
    std::int32_t count = context.queue.ScanQueue();
    if (count > 0) {
        TVMEQueue editor(context, owner, active, count);
        editor.AfterConstruction();
        editor.ShowModal();
        verdict = editor.Verdict();
        count = editor.Count();
    } else {
        tell(owner, kQueueEmpty, MB_ICONINFORMATION, MB_ICONINFORMATION, 0, 0);
    }
    context.editor_window = 0;
    // Scanned again because the queue may have changed while the dialog was open; finding it empty
    // also gives Kill. A count already at 0 is left alone, since a scan could find the entries
    // still there and undo the user's kill.
    if (count != 0)
        count = context.queue.ScanQueue();
    if (count == 0)
        verdict = QueueVerdict::Kill;
    return verdict;
}

} // namespace vmesock
