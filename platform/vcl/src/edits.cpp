// Edits and memos on the "edit" class.
#include "registry.h"

#include <vcl/stdctrls.h>

#include <algorithm>
#include <stdexcept>

namespace vcl {

namespace {

// Single-line edits and memos are thin layers over one native edit window. Settings such as the
// length limit and the read-only flag are kept in fields and sent on when a window exists, while
// the text and the modified flag live in the window itself. A memo's lines are not stored either:
// MemoLines splits the window text afresh on a call, alters that copy and writes the whole text
// back, then places the caret. Changes reach OnChange through TextChanged, which Notify skips
// while SetText is at work so that one change is not reported twice.
TCreateParams edit_params(DWORD style)
{
    TCreateParams p;
    p.class_name = "edit";
    p.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | style;
    return p;
}

// A memo's lines: the window text split at line ends. A change to a line
// leaves the caret where the change ended, scrolled into view as after an
// edit there: an added line shows. Lines set as a whole show from the
// start.
class MemoLines : public TStrings {
public:
    explicit MemoLines(TMemo& memo)
        : m_memo(memo)
    {
    }

    int Count() const override { return static_cast<int>(lines().size()); }
    std::string Get(int index) const override
    {
        const auto all = lines();
        if (index < 0 || index >= static_cast<int>(all.size()))
            throw std::out_of_range("memo line index out of range");
        return all[static_cast<std::size_t>(index)];
    }
    void Put(int index, const std::string& text) override
    {
        auto all = lines();
        if (index < 0 || index >= static_cast<int>(all.size()))
            throw std::out_of_range("memo line index out of range");
        all[static_cast<std::size_t>(index)] = text;
        // The caret lands behind the last character of the new text, before the line end that
        // follows it.
        store(all, offset_of(all, index) + text.size());
    }
    void Insert(int index, const std::string& text) override
    {
        auto all = lines();
        // An index equal to the line count is valid here and appends, unlike in Put and Delete.
        if (index < 0 || index > static_cast<int>(all.size()))
            throw std::out_of_range("memo line index out of range");
        all.insert(all.begin() + index, text);
        store(all, offset_of(all, index) + text.size());
    }
    void Delete(int index) override
    {
        auto all = lines();
        if (index < 0 || index >= static_cast<int>(all.size()))
            throw std::out_of_range("memo line index out of range");
        all.erase(all.begin() + index);
        // The caret goes to the start of the line that moved up. When the last line was deleted
        // the offset lies past the end: deleting "c" from "ab", "c" gives 4 for a text of 2
        // characters, and store cuts it back to 2.
        store(all, offset_of(all, index));
    }
    void Clear() override { m_memo.SetText(""); }
    void Assign(const std::vector<std::string>& strings) override
    {
        // The base class may move the caret while it fills the memo, so the caret is set to the
        // start afterwards.
        TStrings::Assign(strings);
        place_caret(0);
    }

private:
    std::vector<std::string> lines() const
    {
        TStringList list;
        list.SetText(m_memo.Text());
        return list.ToVector();
    }
    // Where line `index` starts in the stored text.
    static std::size_t offset_of(const std::vector<std::string>& all, int index)
    {
        std::size_t offset = 0;
        for (int i = 0; i < index && i < static_cast<int>(all.size()); ++i)
            offset += all[static_cast<std::size_t>(i)].size() + 2;
        return offset;
    }
    void store(const std::vector<std::string>& all, std::size_t caret)
    {
        // Lines are separated by CR LF; the last one has no line end.
        std::string text;
        // An empty list and a list of one empty line both give an empty text, so they can't be
        // told apart when read back.
        for (std::size_t i = 0; i < all.size(); ++i)
            text += (i ? "\r\n" : "") + all[i];
        m_memo.SetText(text);
        place_caret(std::min(caret, text.size()));
    }
    void place_caret(std::size_t caret)
    {
        // A selection's offsets are 16-bit and signed.
        if (m_memo.HandleAllocated() && caret <= 0x7FFF)
            SendMessage(m_memo.Handle(), EM_SETSEL, 0, MAKELPARAM(static_cast<WORD>(caret), static_cast<WORD>(caret)));
    }

    TMemo& m_memo;
};

} // namespace

TCustomEdit::TCustomEdit(TWinControl& parent, const TCreateParams& params)
    : TWinControl(parent, params)
{
}

void TCustomEdit::SetMaxLength(int length)
{
    // A limit of 0 asks the edit window for its own maximum, and negative lengths are treated the
    // same.
    m_max_length = length < 0 ? 0 : length;
    if (HandleAllocated())
        SendMessage(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(m_max_length), 0);
}

void TCustomEdit::SetReadOnly(bool on)
{
    m_read_only = on;
    if (HandleAllocated())
        SendMessage(Handle(), EM_SETREADONLY, on ? TRUE_ : FALSE_, 0);
}

bool TCustomEdit::Modified() const { return HandleAllocated() && SendMessage(Handle(), EM_GETMODIFY, 0, 0) != 0; }

void TCustomEdit::SetModified(bool on)
{
    if (HandleAllocated())
        SendMessage(Handle(), EM_SETMODIFY, on ? TRUE_ : FALSE_, 0);
}

void TCustomEdit::SelectAll()
{
    // The end 0xFFFF is -1 as a signed 16-bit offset, which the edit window takes as the end of
    // the text.
    if (HandleAllocated())
        SendMessage(Handle(), EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void TCustomEdit::TextChanged()
{
    if (OnChange)
        OnChange(*this);
}

void TCustomEdit::Notify(WORD code)
{
    // A change made by SetText was announced there already.
    if (code == EN_CHANGE && !SettingText())
        TextChanged();
}

TEdit::TEdit(TWinControl& parent)
    : TCustomEdit(parent, edit_params(ES_AUTOHSCROLL))
{
}

void TEdit::SetPasswordChar(char c)
{
    m_password_char = c;
    // Without the step through unsigned char, a character above 0x7F would be sign-extended where
    // char is signed. A zero character turns masking off.
    if (HandleAllocated())
        SendMessage(Handle(), EM_SETPASSWORDCHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
}

TMemo::TMemo(TWinControl& parent)
    : TCustomEdit(parent, edit_params(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN))
    , m_lines(std::make_unique<MemoLines>(*this))
{
}

TMemo::~TMemo() = default;

void TMemo::SetScrollBars(TScrollStyle style)
{
    m_scroll_bars = style;
    // Both bits are cleared first, so that going from Both to Vertical drops the horizontal bar.
    SetStyleBits(WS_HSCROLL | WS_VSCROLL, false);
    if (style == TScrollStyle::Horizontal || style == TScrollStyle::Both)
        SetStyleBits(WS_HSCROLL, true);
    if (style == TScrollStyle::Vertical || style == TScrollStyle::Both)
        SetStyleBits(WS_VSCROLL, true);
}

} // namespace vcl
