/*
 * Keeps a memo's text near a maximum length by putting a limiting string list in front of the
 * memo's plain lines. Add drops old lines before it inserts a new one, while the load path cuts
 * and converts bytes and then sets the text as a whole. The other list calls pass straight through
 * without a length check.
 */
#include "daemon/cs_memo.h"

#include <win/dos.h>
#include <win/messages.h>
#include <win/user.h>

namespace vmesock {

namespace {

constexpr WPARAM kScrollLineUp = 0; // SB_LINEUP

} // namespace

std::string memo_text_from_bytes(std::string_view bytes, std::size_t limit)
{
    // The limit counts bytes before conversion, so the result can be longer: with limit 6,
    // "abc\ndef" becomes the seven characters "abc\r\nde".
    bytes = bytes.substr(0, limit);
    bytes = bytes.substr(0, bytes.find('\0'));
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool next_is_lf = i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (static_cast<unsigned char>(c) == 0xEC && next_is_lf) {
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && next_is_lf)
                ++i;
            continue;
        }
        out += c;
    }
    return out;
}

TCSMemoStrings::TCSMemoStrings(TCSMemo& memo)
    : m_memo(memo)
{
}

// This must be PlainLines(): the memo's Lines() returns this same object, and each forwarded call
// would call itself without end.
vcl::TStrings& TCSMemoStrings::lines() const { return m_memo.PlainLines(); }

int TCSMemoStrings::Count() const { return lines().Count(); }
std::string TCSMemoStrings::Get(int index) const { return lines().Get(index); }
void TCSMemoStrings::Put(int index, const std::string& text) { lines().Put(index, text); }
void TCSMemoStrings::Insert(int index, const std::string& text) { lines().Insert(index, text); }
void TCSMemoStrings::Delete(int index) { lines().Delete(index); }
void TCSMemoStrings::Clear() { lines().Clear(); }

int TCSMemoStrings::Add(const std::string& text)
{
    const HWND window = m_memo.Handle();
    // Redrawing is off while lines are dropped and on again before the insert.
    SendMessage(window, WM_SETREDRAW, 0, 0);
    const std::size_t limit = m_memo.Limit();
    // A line longer than the limit on its own is cut, so dropping lines ends.
    const std::string line = text.substr(0, limit);
    int dropped = 0;
    while (limit < m_memo.Text().size() + line.size() && Count() > 0) {
        Delete(0);
        // The first drop sends no scroll; three drops send two.
        if (++dropped >= 2)
            SendMessage(window, WM_VSCROLL, kScrollLineUp, 0);
    }
    SendMessage(window, WM_SETREDRAW, 1, 0);
    // Counted after the drops, which move the remaining lines down to lower indexes.
    const int index = Count();
    Insert(index, line);
    return index;
}

void TCSMemoStrings::LoadFromBytes(std::string_view bytes)
{
    const std::string text = memo_text_from_bytes(bytes, m_memo.Limit());
    if (text != m_memo.Text())
        m_memo.SetText(text);
}

bool TCSMemoStrings::LoadFromFile(const std::string& dos_path)
{
    const auto bytes = kernel::read_whole_dos_file(dos_path, m_memo.Limit());
    if (!bytes)
        return false;
    LoadFromBytes(*bytes);
    return true;
}

TCSMemo::TCSMemo(vcl::TWinControl& parent)
    : TMemo(parent)
    , m_lines(std::make_unique<TCSMemoStrings>(*this))
{
    SetReadOnly(true);
    SetBounds(Left(), Top(), 185, 89);
}

} // namespace vmesock
