/*
 * Asks the user what to do with a BEGIN line the sorter could not place by itself, and sends the
 * answer back. The question arrives in a global memory block, and AnswerSortQuestion shows its
 * line in TNAME_PART, which may open TIGNOREPT on top of itself. Each form checks its entry in its
 * close query and keeps it in members, from which the result and fields are copied into the block
 * after the modal loop. The sorter's task is then told by a posted message.
 */
#include "sort_question_forms.h"

#include <sorter/sort_question_block.h>

#include <common/window_placement.h>
#include <velmora/messages.h>

#include <win/gmem.h>
#include <win/user.h>

#include <charconv>

namespace velmora {

namespace {

    // The limit has two digits, which fits the two characters that the edit in TIGNOREPT accepts.
    constexpr int kIgnoreMax = 80;

    // The whole text must be a number of at least 1. Parsing stops at the first character that is
    // not a digit, so "12a" fails the end test; an empty text gives an error, and "0" fails the
    // range.
    bool is_part_number(const std::string& text)
    {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size() && value >= 1;
    }

    void place(vcl::TControl& control, int x, int y, int w, int h) { control.SetBounds(x, y, w, h); }

} // namespace

// Gives no value unless the whole text is a number from 1 to 80: "80" gives 80, while "81", "0",
// "7x" and an empty text give none.
std::optional<int> ignore_length(const std::string& typed)
{
    int value = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    if (error != std::errc() || end != typed.data() + typed.size() || typed.empty() || value < 1 || value > kIgnoreMax)
        return std::nullopt;
    return value;
}

TIGNOREPT::TIGNOREPT(HWND owner, std::string line)
    : vcl::TForm(nullptr, "TIGNOREPT")
    , m_owner(owner)
    , m_line(std::move(line))
{
    SetName("IGNOREPT");
    SetCaption("Tandrel - Select an Ignore Stringency");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetBounds(0, 0, 440, 180);
    Prompt.SetCaption("Tandrel will ignore this BEGIN line up to the number of characters indicated:");
    place(Prompt, 8, 8, 420, 32); // two lines
    id_IB_Line.SetReadOnly(true);
    place(id_IB_Line, 8, 44, 420, 22);
    NumCharLabel.SetCaption("&Number of characters to match:");
    place(NumCharLabel, 8, 80, 220, 16);
    id_NumChar.SetMaxLength(2);
    place(id_NumChar, 236, 76, 40, 22);
    id_NumChar.OnChange = [this](vcl::TObject& sender) { id_NumCharChange(sender); };
    OKBtn.SetCaption("OK");
    OKBtn.SetDefault(true);
    OKBtn.SetModalResult(vcl::mrOk);
    place(OKBtn, 130, 114, 80, 26);
    CancelBtn.SetCaption("Cancel");
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(vcl::mrCancel);
    place(CancelBtn, 230, 114, 80, 26);
    OnShow = [this](vcl::TObject& sender) { FormShow(sender); };
    OnCloseQuery = [this](vcl::TObject& sender, bool& can_close) { FormCloseQuery(sender, can_close); };
}

void TIGNOREPT::FormShow(vcl::TObject&)
{
    id_IB_Line.SetText(m_line);
    // The number is still empty at this point, so OK stays off until the first change.
    OKBtn.SetEnabled(false);
    common::CenterWindowOver(m_owner, Handle(), 0, 0);
}

void TIGNOREPT::id_NumCharChange(vcl::TObject&)
{
    // Only emptiness is tested while typing; the range waits for the close query, so a half-typed
    // number brings no complaint.
    OKBtn.SetEnabled(!id_NumChar.Text().empty());
}

void TIGNOREPT::FormCloseQuery(vcl::TObject&, bool& can_close)
{
    can_close = true;
    // Leaving by any way other than OK needs no valid number.
    if (ModalResult() != vcl::mrOk)
        return;
    const std::optional<int> length = ignore_length(id_NumChar.Text());
    if (!length) {
        MessageBeep(MB_ICONEXCLAMATION);
        can_close = false;
        return;
    }
    // The parsed value is stored, not the typed text, so "07" becomes "7".
    m_length = std::to_string(*length);
}

TNAME_PART::TNAME_PART(HWND owner, std::string line)
    : vcl::TForm(nullptr, "TNAME_PART")
    , m_owner(owner)
    , m_line(std::move(line))
{
    SetName("NAME_PART");
    SetCaption("Tandrel - Enter a Filename and Part number");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetBounds(0, 0, 440, 170);
    Prompt.SetCaption("Tandrel found this BEGIN line:");
    place(Prompt, 8, 8, 420, 16);
    id_B_Line.SetReadOnly(true);
    place(id_B_Line, 8, 28, 420, 22);
    NameLabel.SetCaption("&Filename:");
    place(NameLabel, 8, 66, 70, 16);
    id_Name.SetMaxLength(12);
    place(id_Name, 80, 62, 130, 22);
    NumberLabel.SetCaption("&Part Number:");
    place(NumberLabel, 230, 66, 90, 16);
    id_Number.SetMaxLength(4);
    place(id_Number, 324, 62, 60, 22);
    // Both edits share one handler because OK depends on the two together.
    id_Name.OnChange = [this](vcl::TObject& sender) { HaveNameAndPart(sender); };
    id_Number.OnChange = [this](vcl::TObject& sender) { HaveNameAndPart(sender); };
    OKBtn.SetCaption("OK");
    OKBtn.SetDefault(true);
    OKBtn.SetModalResult(vcl::mrOk);
    place(OKBtn, 8, 104, 80, 26);
    IgnoreBtn.SetCaption("&Ignore this BEGIN line...");
    IgnoreBtn.SetModalResult(vcl::mrIgnore);
    place(IgnoreBtn, 100, 104, 220, 26);
    CancelBtn.SetCaption("Cancel");
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(vcl::mrCancel);
    place(CancelBtn, 332, 104, 80, 26);
    OnShow = [this](vcl::TObject& sender) { FormShow(sender); };
    OnCloseQuery = [this](vcl::TObject& sender, bool& can_close) { FormCloseQuery(sender, can_close); };
}

void TNAME_PART::FormShow(vcl::TObject&)
{
    id_B_Line.SetText(m_line);
    OKBtn.SetEnabled(false);
    common::CenterWindowOver(m_owner, Handle(), 0, 0);
}

void TNAME_PART::HaveNameAndPart(vcl::TObject&)
{
    OKBtn.SetEnabled(!id_Name.Text().empty() && !id_Number.Text().empty());
}

// On OK the chosen length goes into m_part, the same member that holds the part number after a
// normal answer. The result code tells which it is: 1 for a part number, 5 for an ignore length.
bool TNAME_PART::AskIgnoreLength()
{
    TIGNOREPT form(Handle(), m_line);
    form.AfterConstruction();
    if (form.ShowModal() != vcl::mrOk)
        return false;
    m_part = form.Length();
    return true;
}

void TNAME_PART::FormCloseQuery(vcl::TObject&, bool& can_close)
{
    const vcl::TModalResult result = ModalResult();
    // Closing is refused unless a case below allows it, so an unexpected modal result keeps the
    // form open.
    can_close = false;
    switch (result) {
    case vcl::mrOk:
        // A part number the sorter can name its part file by.
        if (id_Name.Text().empty() || !is_part_number(id_Number.Text())) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        m_result = 1;
        m_name = id_Name.Text();
        m_part = id_Number.Text();
        can_close = true;
        return;
    case vcl::mrIgnore:
        // If the ignore prompt is cancelled this form stays open with 5 already set. That does no
        // harm, since each case that lets the form close sets the code again.
        m_result = 5;
        can_close = AskIgnoreLength();
        return;
    case vcl::mrCancel:
        m_result = 2;
        can_close = true;
        return;
    default:
        return;
    }
}

void AnswerSortQuestion(HWND main_window, WPARAM block, LPARAM task)
{
    // The answer goes back on every path, so that the sorter never waits for ever.
    struct Answer {
        HTASK task;
        ~Answer() { PostAppMessage(task, WM_SORTQUESTION, 0, 0); }
    } answer { static_cast<HTASK>(LOWORD(task)) };
    const HGLOBAL handle = static_cast<HGLOBAL>(block);
    // A missing or undersized block is not touched, but the sorter still gets its message.
    if (handle == 0 || GlobalSize(handle) < sorter::kQuestionBlockSize)
        return;
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(handle));
    if (!bytes)
        return;
    // Declared after answer and so destroyed before it: the block is unlocked by the time the
    // sorter is told to read it.
    struct Unlock {
        HGLOBAL handle;
        ~Unlock() { GlobalUnlock(handle); }
    } unlock { handle };
    // Cancelled is written before the form opens, so the block already holds a definite result if
    // the form is left early by an exception.
    sorter::write_result(bytes, static_cast<std::uint16_t>(sorter::QuestionResult::Cancelled));
    TNAME_PART form(main_window, sorter::read_field(bytes, sorter::QuestionField::Line));
    form.AfterConstruction();
    form.ShowModal();
    sorter::write_result(bytes, form.Result());
    // A name and part go back for 1, and only the ignore length, in the Part field, for 5. After a
    // cancel the result code alone is written.
    if (form.Result() == 1) {
        sorter::write_field(bytes, sorter::QuestionField::Name, form.Name());
        sorter::write_field(bytes, sorter::QuestionField::Part, form.Part());
    } else if (form.Result() == 5) {
        sorter::write_field(bytes, sorter::QuestionField::Part, form.Part());
    }
}

} // namespace velmora
