// String lists.
#include <text/ascii.h>
#include <vcl/classes.h>

#include <algorithm>
#include <stdexcept>

namespace vcl {

namespace {

// Implements string lists in two layers: TStrings builds its operations from Count, Get, Insert
// and Delete, and TStringList stores the strings in a vector and can keep them sorted. Order and
// equality in a sorted list come from this comparison, which ignores case, compares bytes as
// unsigned and puts a shorter string before a longer one that starts with it. SetSorted, Find and
// the sorted branch of Add must all use it, or the binary search would miss strings.
int compare_text(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(text::to_lower(a[i]));
        const auto y = static_cast<unsigned char>(text::to_lower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

void TStrings::Put(int index, const std::string& text)
{
    // Deleting first leaves `index` valid for Insert even for the last string, where it then
    // equals Count().
    Delete(index);
    Insert(index, text);
}

int TStrings::Add(const std::string& text)
{
    const int index = Count();
    Insert(index, text);
    return index;
}

void TStrings::Clear()
{
    // Going from the end keeps the remaining indexes valid while strings are removed.
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
}

int TStrings::IndexOf(std::string_view text) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(Get(i), text))
            return i;
    return -1;
}

// Each string gets a line end, the last one too: "a" and "b" give "a\r\nb\r\n", and an empty list
// gives an empty text.
std::string TStrings::Text() const
{
    std::string text;
    for (int i = 0; i < Count(); ++i)
        text += Get(i) + "\r\n";
    return text;
}

// Accepts CR, LF and the CR LF pair as line ends, so "a\r\nb\nc" gives three lines. A line end at
// the very end adds no empty line, so the result of Text() reads back as the same list. The lines
// are copied before Assign clears the list.
void TStrings::SetText(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    Assign(lines);
}

std::vector<std::string> TStrings::ToVector() const
{
    std::vector<std::string> out;
    for (int i = 0; i < Count(); ++i)
        out.push_back(Get(i));
    return out;
}

void TStrings::Assign(const std::vector<std::string>& strings)
{
    Clear();
    AddStrings(strings);
}

void TStrings::AddStrings(const std::vector<std::string>& strings)
{
    for (const auto& s : strings)
        Add(s);
}

TStringList::TStringList(std::initializer_list<std::string> strings)
{
    for (const auto& s : strings)
        Add(s);
}

std::string TStringList::Get(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("string list index out of range");
    return m_strings[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, const std::string& text)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("string list index out of range");
    // A sorted list places the new text by its value, so it may end up at another index than the
    // one given.
    if (m_sorted) {
        Delete(index);
        Add(text);
        return;
    }
    m_strings[static_cast<std::size_t>(index)] = text;
}

int TStringList::Add(const std::string& text)
{
    if (!m_sorted) {
        m_strings.push_back(text);
        return Count() - 1;
    }
    // Find sets `index` even when it finds nothing. With "apple", "Fig", "pear", adding "fig"
    // gives 1, and the loop moves on to 2.
    int index = 0;
    Find(text, index);
    // Equal strings go after the ones already there.
    while (index < Count() && compare_text(m_strings[static_cast<std::size_t>(index)], text) == 0)
        ++index;
    m_strings.insert(m_strings.begin() + index, text);
    return index;
}

void TStringList::Insert(int index, const std::string& text)
{
    if (index < 0 || index > Count())
        throw std::out_of_range("string list index out of range");
    m_strings.insert(m_strings.begin() + index, text);
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("string list index out of range");
    m_strings.erase(m_strings.begin() + index);
}

void TStringList::SetSorted(bool sorted)
{
    // Sorting is needed only when the flag goes on; the stable sort keeps equal strings in their
    // earlier order. Switching it off leaves the strings as they stand.
    if (sorted && !m_sorted)
        std::stable_sort(m_strings.begin(), m_strings.end(), [](const std::string& a, const std::string& b) { return compare_text(a, b) < 0; });
    m_sorted = sorted;
}

// Finds the first string not less than `text`; the list must already be in compare_text order.
// Looking for "kiwi" in "apple", "fig", "pear" moves lo to 2, then hi to 2, so `index` is 2, the
// place to insert it, and the result is false.
bool TStringList::Find(std::string_view text, int& index) const
{
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compare_text(m_strings[static_cast<std::size_t>(mid)], text) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    index = lo;
    return lo < Count() && compare_text(m_strings[static_cast<std::size_t>(lo)], text) == 0;
}

} // namespace vcl
