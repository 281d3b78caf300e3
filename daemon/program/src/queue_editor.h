// TVMEQueue, "Velmora EPD Queue": the queue editor, a modal dialog in which
// the user pages through the queued jobs, views each job's mail or news
// header, deletes single jobs and decides whether the queue runs on, stays
// paused or is killed. The queue is paused while it is open.
#pragma once

#include "daemon/cs_memo.h"
#include "daemon/run_state.h"
#include "daemon/spool_queue.h"

#include <vcl/forms.h>
#include <vcl/stdctrls.h>

#include <cstdint>

namespace vmesock {

// What the daemon does once the editor has closed.
enum class QueueVerdict : std::uint16_t { Restart = 0, Pause = 1, Kill = 2 };

// The daemon's queue, run state and trace the editor works on, and the
// editor's window while one is open (0 otherwise).
struct QueueEditorContext {
    SpoolQueue& queue;
    const RunState& state;
    DaemonDisplay& display;
    HWND editor_window { 0 };
};

class TVMEQueue final : public vcl::TForm {
public:
    TVMEQueue(QueueEditorContext& context, HWND owner, bool active, std::int32_t count);

    QueueVerdict Verdict() const { return m_verdict; }
    std::int32_t Count() const { return m_count; }
    int Index() const { return m_index; }

    void FormShow();
    // False when the entry's control record cannot be read (nothing changes then).
    bool CopyQueueToForm();
    void ViewEHFClick();
    void ViewPHFClick();
    void PreviousBtnClick();
    void NextBtnClick();
    void DeleteBtnClick();
    void StartStopBtnClick();
    void KillBtnClick();

private:
    void ShowHeader(const char* extension);
    void ShowStartStopCaption();
    int Tell(const char* text, UINT style, UINT beep, int sound, int default_answer, HWND owner);

    QueueEditorContext& m_context;
    HWND m_owner;
    bool m_active;
    std::int32_t m_count;
    int m_index { 0 };
    QueueVerdict m_verdict;

    vcl::TLabel& Label1 = vcl::Make<vcl::TLabel>(*this, "Label1");
    vcl::TLabel& eq_DataFile = vcl::Make<vcl::TLabel>(*this, "eq_DataFile");
    vcl::TLabel& Label3 = vcl::Make<vcl::TLabel>(*this, "Label3");
    vcl::TLabel& eq_DateSent = vcl::Make<vcl::TLabel>(*this, "eq_DateSent");
    vcl::TLabel& Label4 = vcl::Make<vcl::TLabel>(*this, "Label4");
    vcl::TLabel& eq_Queued = vcl::Make<vcl::TLabel>(*this, "eq_Queued");
    vcl::TGroupBox& RCP_GRP = vcl::Make<vcl::TGroupBox>(*this, "RCP_GRP");
    vcl::TLabel& Label8 = vcl::Make<vcl::TLabel>(RCP_GRP, "Label8");
    vcl::TRadioButton& ViewEHF = vcl::Make<vcl::TRadioButton>(RCP_GRP, "ViewEHF");
    vcl::TRadioButton& ViewPHF = vcl::Make<vcl::TRadioButton>(RCP_GRP, "ViewPHF");
    TCSMemo& EPDHeader = vcl::Make<TCSMemo>(RCP_GRP, "EPDHeader");
    vcl::TLabel& Label6 = vcl::Make<vcl::TLabel>(*this, "Label6");
    vcl::TLabel& eq_QueueNum = vcl::Make<vcl::TLabel>(*this, "eq_QueueNum");
    vcl::TLabel& Label7 = vcl::Make<vcl::TLabel>(*this, "Label7");
    vcl::TLabel& eq_NumQueued = vcl::Make<vcl::TLabel>(*this, "eq_NumQueued");
    vcl::TButton& PreviousBtn = vcl::Make<vcl::TButton>(*this, "PreviousBtn");
    vcl::TButton& NextBtn = vcl::Make<vcl::TButton>(*this, "NextBtn");
    vcl::TButton& DeleteBtn = vcl::Make<vcl::TButton>(*this, "DeleteBtn");
    vcl::TButton& StartStopBtn = vcl::Make<vcl::TButton>(*this, "StartStopBtn");
    vcl::TButton& KillBtn = vcl::Make<vcl::TButton>(*this, "KillBtn");
    vcl::TButton& DoneBtn = vcl::Make<vcl::TButton>(*this, "DoneBtn");
};

// Opens the editor for `owner` (the requesting window) over the queue as it
// is now; with an empty queue only the queue-empty box, owned by the
// requester. The verdict: Kill as well when no job is left afterwards.
QueueVerdict OpenQueueEditor(QueueEditorContext& context, HWND owner, bool active);

} // namespace vmesock
