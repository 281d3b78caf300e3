// The outline: a tree kept in display order, shown through a list box of
// the rows whose parents are expanded.
#include "registry.h"

#include <vcl/outline.h>

#include <text/ascii.h>

#include <stdexcept>

namespace vcl {

namespace {

// LBS_HASSTRINGS makes the list box keep its own copy of each row, so ShowRows can pass temporary
// strings. LBS_NOTIFY brings the selection and double-click codes that Notify handles. LBS_SORT
// must stay out: row numbers have to match the positions in m_rows.
TCreateParams outline_params()
{
    TCreateParams p;
    p.class_name = "listbox";
    p.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
    p.width = 121;
    p.height = 97;
    return p;
}

constexpr int kIndent = 4; // blanks a level

} // namespace

void TOutlineNode::SetText(std::string text)
{
    m_text = std::move(text);
    m_outline->Changed();
}

// Numbers start at 1 and are worked out on demand. They hold only until the next insert, delete or
// move, so keep the node rather than its index across changes.
int TOutlineNode::Index() const
{
    m_outline->Renumber();
    return m_index;
}

// The tree is stored only as order and level, so the parent is the nearest earlier item of a lower
// level. With levels 1, 2, 3, 2, the fourth item passes the third and second and finds the first.
TOutlineNode* TOutlineNode::Parent() const
{
    if (m_level <= 1)
        return nullptr;
    for (int at = Index() - 1; at >= 1; --at) {
        TOutlineNode& node = m_outline->Items(at);
        if (node.m_level < m_level)
            return &node;
    }
    return nullptr;
}

// Children follow their parent directly, so a look at the next item's level is enough.
bool TOutlineNode::HasItems() const
{
    const int next = Index() + 1;
    return next <= m_outline->ItemCount() && m_outline->Items(next).m_level > m_level;
}

// Only the ancestors count: a collapsed item is itself visible if everything above it is expanded.
bool TOutlineNode::IsVisible() const
{
    for (const TOutlineNode* up = Parent(); up; up = up->Parent())
        if (!up->m_expanded)
            return false;
    return true;
}

void TOutlineNode::SetExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    m_outline->Changed();
}

// Sets the flags directly, not through SetExpanded, so the rows are rebuilt once instead of once
// per item.
void TOutlineNode::FullExpand()
{
    const std::size_t at = static_cast<std::size_t>(Index() - 1);
    const std::size_t end = m_outline->SubtreeEnd(at);
    for (std::size_t i = at; i < end; ++i)
        m_outline->m_nodes[i]->m_expanded = true;
    m_outline->Changed();
}

int TOutlineNode::GetFirstChild() const { return HasItems() ? Index() + 1 : 0; }

// Steps from child to child, skipping the levels below them; gives 0 when there are no children.
int TOutlineNode::GetLastChild() const
{
    int last = 0;
    for (int child = GetFirstChild(); child != 0; child = GetNextChild(child))
        last = child;
    return last;
}

// The next child starts where the subtree of the given one ends. With levels 1, 2, 3, 2 and this
// as item 1, index 2 gives 4, and index 4 gives 0 because this item's own subtree ends there.
int TOutlineNode::GetNextChild(int index) const
{
    TOutline& outline = *m_outline;
    if (index <= Index() || index > outline.ItemCount())
        return 0;
    const std::size_t next = outline.SubtreeEnd(static_cast<std::size_t>(index - 1));
    const std::size_t end = outline.SubtreeEnd(static_cast<std::size_t>(Index() - 1));
    return next < end && outline.m_nodes[next]->m_level == m_level + 1 ? static_cast<int>(next) + 1 : 0;
}

std::string TOutlineNode::FullPath() const
{
    const TOutlineNode* up = Parent();
    return up ? up->FullPath() + m_outline->m_separator + m_text : m_text;
}

// Moves the item with its whole subtree. The nodes are the same objects afterwards, so a selection
// among them survives, while indexes change. Returns false, changing nothing, for a destination
// out of range or inside the moved subtree.
bool TOutlineNode::MoveTo(int destination, TAttachMode mode)
{
    TOutline& outline = *m_outline;
    if (destination < 1 || destination > outline.ItemCount())
        return false;
    const std::size_t from = static_cast<std::size_t>(Index() - 1);
    const std::size_t from_end = outline.SubtreeEnd(from);
    const auto dest = static_cast<std::size_t>(destination - 1);
    if (dest >= from && dest < from_end)
        return false;
    // Level and target position are worked out while the list is still whole: Parent and
    // SubtreeEnd read the nodes, and the entries moved out below are null.
    const TOutlineNode& target = *outline.m_nodes[dest];
    int level = target.m_level;
    std::size_t to = dest;
    switch (mode) {
    // Add puts the subtree behind the target's last sibling, which for a top-level target is the
    // end of the list.
    case TAttachMode::Add: {
        const TOutlineNode* parent = target.Parent();
        to = parent ? outline.SubtreeEnd(static_cast<std::size_t>(parent->Index() - 1)) : outline.m_nodes.size();
        break;
    }
    case TAttachMode::AddChild:
        level = target.m_level + 1;
        to = outline.SubtreeEnd(dest);
        break;
    case TAttachMode::Insert:
        break;
    }
    TOutline::Nodes moving;
    for (std::size_t i = from; i < from_end; ++i)
        moving.push_back(std::move(outline.m_nodes[i]));
    outline.m_nodes.erase(outline.m_nodes.begin() + static_cast<std::ptrdiff_t>(from), outline.m_nodes.begin() + static_cast<std::ptrdiff_t>(from_end));
    // The position was counted in the list before the removal. If items 1 to 2 (from 1, from_end
    // 3) go to position 5, two entries before it are gone and it becomes 3.
    if (to > from)
        to -= from_end - from;
    // Taken before the loop, since this node is one of those shifted. A subtree of levels 3 and 4
    // moved to level 1 gets a shift of -2 and becomes 1 and 2, keeping its shape.
    const int shift = level - m_level;
    for (auto& node : moving)
        node->m_level += shift;
    outline.m_nodes.insert(outline.m_nodes.begin() + static_cast<std::ptrdiff_t>(to), std::make_move_iterator(moving.begin()), std::make_move_iterator(moving.end()));
    outline.Changed();
    return true;
}

TOutline::TOutline(TWinControl& parent)
    : TWinControl(parent, outline_params())
{
}

TOutline::~TOutline() = default;

// Unlike the lookups that answer 0 or -1, this throws on a bad index, so callers check the range
// first.
TOutlineNode& TOutline::Items(int index) const
{
    if (index < 1 || index > ItemCount())
        throw std::out_of_range("outline index out of range");
    return *m_nodes[static_cast<std::size_t>(index - 1)];
}

// Gives the 0-based position just past the last descendant; at itself must be valid. For levels 1,
// 2, 3, 2, 1 and at 1 the answer is 3. An item without children gives at + 1.
std::size_t TOutline::SubtreeEnd(std::size_t at) const
{
    const int level = m_nodes[at]->m_level;
    std::size_t end = at + 1;
    while (end < m_nodes.size() && m_nodes[end]->m_level > level)
        ++end;
    return end;
}

// Takes a 0-based position and returns the new item's 1-based index. The caller must pick a level
// that fits the position, because the level alone decides whose child the item becomes.
int TOutline::InsertAt(std::size_t at, int level, const std::string& text, std::uintptr_t data)
{
    auto node = std::unique_ptr<TOutlineNode>(new TOutlineNode(*this));
    node->m_text = text;
    node->m_data = data;
    node->m_level = level;
    m_nodes.insert(m_nodes.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
    Changed();
    return static_cast<int>(at) + 1;
}

// Adds behind the last sibling of the given item. With levels 1, 2, 2, 1, Add(2) makes a level 2
// item at index 4. An index out of range, such as 0, adds a top-level item at the end; AddChild
// and Insert do the same.
int TOutline::Add(int index, const std::string& text, std::uintptr_t data)
{
    if (index < 1 || index > ItemCount())
        return InsertAt(m_nodes.size(), 1, text, data);
    const TOutlineNode& sibling = Items(index);
    const TOutlineNode* parent = sibling.Parent();
    const std::size_t at = parent ? SubtreeEnd(static_cast<std::size_t>(parent->Index() - 1)) : m_nodes.size();
    return InsertAt(at, sibling.m_level, text, data);
}

int TOutline::AddChild(int index, const std::string& text, std::uintptr_t data)
{
    if (index < 1 || index > ItemCount())
        return InsertAt(m_nodes.size(), 1, text, data);
    const auto at = static_cast<std::size_t>(index - 1);
    return InsertAt(SubtreeEnd(at), m_nodes[at]->m_level + 1, text, data);
}

// The new item takes the place and level of the given one, which moves down by one with everything
// after it.
int TOutline::Insert(int index, const std::string& text, std::uintptr_t data)
{
    if (index < 1 || index > ItemCount())
        return InsertAt(m_nodes.size(), 1, text, data);
    return InsertAt(static_cast<std::size_t>(index - 1), Items(index).m_level, text, data);
}

// Removes the item together with everything below it; an index out of range is ignored.
void TOutline::Delete(int index)
{
    if (index < 1 || index > ItemCount())
        return;
    const auto at = static_cast<std::size_t>(index - 1);
    const std::size_t end = SubtreeEnd(at);
    bool lost_selection = false;
    for (std::size_t i = at; i < end; ++i)
        lost_selection = lost_selection || m_nodes[i].get() == m_selected;
    // The selection goes to the row that takes the deleted one's place.
    int row = lost_selection ? RowOfItem(index) : -1;
    // Cleared before the nodes are destroyed, because Changed runs ShowRows, which follows this
    // pointer.
    if (lost_selection)
        m_selected = nullptr;
    m_nodes.erase(m_nodes.begin() + static_cast<std::ptrdiff_t>(at), m_nodes.begin() + static_cast<std::ptrdiff_t>(end));
    Changed();
    // If the last of five rows is deleted, row is 4 but only four rows remain, so row 3 is taken.
    // No Click is fired for this selection.
    if (lost_selection && row >= 0 && RowCount() > 0) {
        if (row >= RowCount())
            row = RowCount() - 1;
        Select(m_rows[static_cast<std::size_t>(row)], false);
    }
}

void TOutline::Clear()
{
    m_selected = nullptr;
    m_nodes.clear();
    Changed();
}

int TOutline::SelectedItem() const { return m_selected ? m_selected->Index() : 0; }

// An index out of range clears the selection. Otherwise the ancestors are expanded first, so that
// the item has a row when Select looks for it; the flags are set directly and EndUpdate rebuilds
// the rows once.
void TOutline::SetSelectedItem(int index)
{
    TOutlineNode* node = index >= 1 && index <= ItemCount() ? &Items(index) : nullptr;
    if (node) {
        BeginUpdate();
        for (TOutlineNode* up = node->Parent(); up; up = up->Parent())
            up->m_expanded = true;
        EndUpdate();
    }
    Select(node, true);
}

// LB_SETCURSEL sends no LBN_SELCHANGE, so Click is called here, and only for a real change.
// m_selected is set first, so handlers already see the new item. An item without a row goes out as
// 0xFFFF, a 16-bit -1, which clears the list box's selection.
void TOutline::Select(TOutlineNode* node, bool fire)
{
    const bool changed = node != m_selected;
    m_selected = node;
    if (Handle()) {
        const int row = node ? RowOfItem(node->Index()) : -1;
        SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(row < 0 ? 0xFFFF : row), 0);
    }
    if (changed && fire)
        Click();
}

int TOutline::GetItem(int x, int y) const
{
    if (!Handle() || x < 0 || y < 0 || x >= Width())
        return 0;
    const LRESULT top = SendMessage(Handle(), LB_GETTOPINDEX, 0, 0);
    const LRESULT height = SendMessage(Handle(), LB_GETITEMHEIGHT, 0, 0);
    if (height <= 0)
        return 0;
    // With top row 3, row height 16 and y 40, this is row 3 + 2 = 5. A point below the last row
    // gives 0 through ItemOfRow.
    return ItemOfRow(static_cast<int>(top + y / height));
}

// Full paths are tried on the whole outline before plain texts, so a path match wins even if an
// item further up has that text. Among equal texts the first in display order is taken, collapsed
// or not; 0 means none.
int TOutline::GetTextItem(std::string_view path) const
{
    for (const auto& node : m_nodes)
        if (text::same_text(node->FullPath(), path))
            return node->Index();
    for (const auto& node : m_nodes)
        if (text::same_text(node->m_text, path))
            return node->Index();
    return 0;
}

void TOutline::FullExpand()
{
    for (auto& node : m_nodes)
        node->m_expanded = true;
    Changed();
}

// Only top-level items keep a row, so ShowRows moves a selection further down up to its top-level
// ancestor.
void TOutline::FullCollapse()
{
    for (auto& node : m_nodes)
        node->m_expanded = false;
    Changed();
}

// Only the outermost call of a nested set rebuilds the rows; a call without a matching BeginUpdate
// is ignored.
void TOutline::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0)
        Changed();
}

int TOutline::ItemOfRow(int row) const
{
    if (row < 0 || row >= RowCount())
        return 0;
    return m_rows[static_cast<std::size_t>(row)]->Index();
}

// Gives -1 for an index out of range and for an item hidden under a collapsed one. Rows are
// matched by node address, so m_rows has to be current.
int TOutline::RowOfItem(int index) const
{
    if (index < 1 || index > ItemCount())
        return -1;
    const TOutlineNode* node = m_nodes[static_cast<std::size_t>(index - 1)].get();
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row] == node)
            return static_cast<int>(row);
    return -1;
}

// The numbering is marked stale even during an update, so Index stays right while the rebuilding
// of the rows is put off.
void TOutline::Changed()
{
    m_renumber = true;
    if (m_updating == 0)
        ShowRows();
}

void TOutline::Renumber() const
{
    if (!m_renumber)
        return;
    m_renumber = false;
    int index = 0;
    for (const auto& node : m_nodes)
        node->m_index = ++index;
}

// Level 1 is not indented and level 3 gets 8 blanks. An item without children gets two blanks in
// place of the sign, so its text lines up with that of its siblings.
std::string TOutline::RowText(const TOutlineNode& node) const
{
    std::string row(static_cast<std::size_t>((node.m_level - 1) * kIndent), ' ');
    if (node.HasItems())
        row += node.m_expanded ? "- " : "+ ";
    else
        row += "  ";
    return row + node.m_text;
}

void TOutline::ShowRows()
{
    Renumber();
    // A collapse hides the rows below: a selection there moves up to its visible parent.
    m_rows.clear();
    int hidden_below = 0; // the level of the collapsed item whose items are hidden, 0 none
    bool selection_hidden = false;
    for (const auto& node : m_nodes) {
        // With levels 1, 2, 3, 1 and the first item collapsed, the second and third are skipped.
        // The fourth is not deeper than 1, so it ends the hiding and gets a row.
        if (hidden_below != 0 && node->m_level > hidden_below) {
            if (node.get() == m_selected)
                selection_hidden = true;
            continue;
        }
        hidden_below = node->m_expanded ? 0 : node->m_level;
        m_rows.push_back(node.get());
    }
    if (selection_hidden) {
        TOutlineNode* up = m_selected->Parent();
        while (up && !up->IsVisible())
            up = up->Parent();
        m_selected = up;
    }
    if (!Handle())
        return;
    // Read before LB_RESETCONTENT, which loses both the scroll position and the selection; both
    // are put back once the rows are in.
    const LRESULT top = SendMessage(Handle(), LB_GETTOPINDEX, 0, 0);
    SendMessage(Handle(), LB_RESETCONTENT, 0, 0);
    for (const TOutlineNode* node : m_rows)
        SendMessage(Handle(), LB_ADDSTRING, 0, win::lparam_from(RowText(*node).c_str()));
    if (top > 0 && top < RowCount())
        SendMessage(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    const int row = m_selected ? RowOfItem(m_selected->Index()) : -1;
    SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(row < 0 ? 0xFFFF : row), 0);
}

// The list box has already changed its selection, so m_selected follows it here and not through
// Select. Without a current row LB_GETCURSEL gives a negative value and node is null: a selection
// change then clears the selection, and a double click does nothing.
void TOutline::Notify(WORD code)
{
    const LRESULT row = Handle() ? SendMessage(Handle(), LB_GETCURSEL, 0, 0) : LB_ERR;
    TOutlineNode* node = row >= 0 && row < RowCount() ? m_rows[static_cast<std::size_t>(row)] : nullptr;
    if (code == LBN_SELCHANGE) {
        m_selected = node;
        Click();
    } else if (code == LBN_DBLCLK && node) {
        if (node->HasItems())
            node->SetExpanded(!node->m_expanded);
        if (OnDblClick)
            OnDblClick(*this);
    }
}

} // namespace vcl
