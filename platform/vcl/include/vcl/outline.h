// An outline: a tree of items shown as an indented list, each item with a
// text, a number of data, a level (1 at the top) and an expanded state.
//
// Items are numbered from 1 in display order, every item followed by the
// items below it, whether they are shown or not; a change to the tree
// numbers the items again. Only the items whose parents are all expanded
// are rows of the list (a window of the user layer's list box class); a
// new item is collapsed. A person's click on a row selects its item and
// fires OnClick, a double click expands or collapses it and fires
// OnDblClick. Setting SelectedItem fires OnClick as well when the
// selection changes, as moving the list's current row does.
#pragma once

#include <vcl/graphics.h>
#include <vcl/stdctrls.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TOutline;

// Where MoveTo puts an item: after the last sibling of the destination, as
// its last child, or before it.
enum class TAttachMode { Add, AddChild, Insert };

class TOutlineNode {
public:
    const std::string& Text() const { return m_text; }
    void SetText(std::string text);
    std::uintptr_t Data() const { return m_data; }
    void SetData(std::uintptr_t data) { m_data = data; }
    int Level() const { return m_level; }
    int Index() const;
    // The item this one is below, nullptr at the top level.
    TOutlineNode* Parent() const;
    bool HasItems() const;
    // Every parent is expanded.
    bool IsVisible() const;
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool expanded);
    void Expand() { SetExpanded(true); }
    void Collapse() { SetExpanded(false); }
    // Expands this item and every item below it.
    void FullExpand();
    // Indexes of the items right below this one (0 when there is none).
    int GetFirstChild() const;
    int GetLastChild() const;
    // The next item of this one's level and parent after child `index`, 0 for none.
    int GetNextChild(int index) const;
    // The texts from the top level down, joined by the outline's separator.
    std::string FullPath() const;
    // Moves the item with the items below it; false when the destination
    // is no item, or is the item or one below it.
    bool MoveTo(int destination, TAttachMode mode);

private:
    friend class TOutline;
    explicit TOutlineNode(TOutline& outline)
        : m_outline(&outline)
    {
    }

    TOutline* m_outline;
    std::string m_text;
    std::uintptr_t m_data { 0 };
    int m_level { 1 };
    int m_index { 0 };
    bool m_expanded { false };
};

class TOutline : public TWinControl {
public:
    explicit TOutline(TWinControl& parent);
    ~TOutline() override;

    int ItemCount() const { return static_cast<int>(m_nodes.size()); }
    // The item numbered `index`; std::out_of_range for none.
    TOutlineNode& Items(int index) const;
    TOutlineNode& operator[](int index) const { return Items(index); }

    // A new item after the last sibling of item `index` (0: at the end of
    // the top level); its index.
    int Add(int index, const std::string& text, std::uintptr_t data = 0);
    // A new last child of item `index` (0: at the end of the top level).
    int AddChild(int index, const std::string& text, std::uintptr_t data = 0);
    // A new item before item `index`, at its level (0 or no item: at the end).
    int Insert(int index, const std::string& text, std::uintptr_t data = 0);
    // Deletes the item with the items below it; nothing for an index that names none.
    void Delete(int index);
    void Clear();

    // The selected item, 0 for none.
    int SelectedItem() const;
    // Selects an item (expanding its parents), or none with 0.
    void SetSelectedItem(int index);
    // The item of the row at a point of the client area, 0 for none.
    int GetItem(int x, int y) const;
    // The item whose full path (or, failing that, whose own text) is `path`,
    // compared without regard to case; 0 for none.
    int GetTextItem(std::string_view path) const;
    void FullExpand();
    void FullCollapse();

    // Between the two the list is not redrawn; EndUpdate shows the tree once.
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();

    const std::string& ItemSeparator() const { return m_separator; }
    void SetItemSeparator(std::string separator) { m_separator = std::move(separator); }
    const TFont& Font() const { return m_font; }
    TFont& Font() { return m_font; }
    void SetFont(const TFont& font) { m_font = font; }

    // The shown rows: their number, the item of a row (0-based), the row of an item (-1 hidden).
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ItemOfRow(int row) const;
    int RowOfItem(int index) const;

    void Notify(WORD code) override;

private:
    friend class TOutlineNode;
    using Nodes = std::vector<std::unique_ptr<TOutlineNode>>;

    // One past the last item below the item at position `at` (0-based).
    std::size_t SubtreeEnd(std::size_t at) const;
    int InsertAt(std::size_t at, int level, const std::string& text, std::uintptr_t data);
    void Changed();
    void Renumber() const;
    void ShowRows();
    std::string RowText(const TOutlineNode& node) const;
    void Select(TOutlineNode* node, bool fire);

    Nodes m_nodes;
    std::vector<TOutlineNode*> m_rows;
    TOutlineNode* m_selected { nullptr };
    mutable bool m_renumber { false };
    int m_updating { 0 };
    std::string m_separator { "\\" };
    TFont m_font;
};

} // namespace vcl
