// Panels and radio groups: windows of the library's own container class.
#include "registry.h"

#include <vcl/extctrls.h>

#include <algorithm>
#include <stdexcept>

namespace vcl {

namespace {

// Builds panels and radio groups on the library's own container window class. A radio group keeps
// its captions in a string list and shows each as a bare button window, not as a control; a change
// to the list destroys and remakes all the buttons. Their clicks arrive in the group's WndProc,
// which finds the item by the button's handle. A button's position in m_buttons must therefore
// equal its item's index in the list.
TCreateParams container_params(int width, int height)
{
    TCreateParams p;
    p.class_name = detail::kContainerClass;
    p.style = WS_CHILD | WS_VISIBLE;
    p.width = width;
    p.height = height;
    return p;
}

} // namespace

TPanel::TPanel(TWinControl& parent)
    : TWinControl(parent, container_params(185, 41))
{
}

void TPanel::SetFontColor(gdi::Rgb color)
{
    if (color == m_font_color)
        return;
    m_font_color = color;
    if (HandleAllocated())
        InvalidateRect(Handle(), nullptr, FALSE_);
}

// The items of a radio group; every change makes the buttons again.
class TRadioGroup::GroupItems : public TStrings {
public:
    explicit GroupItems(TRadioGroup& group)
        : m_group(group)
    {
    }
    int Count() const override { return m_list.Count(); }
    std::string Get(int index) const override { return m_list.Get(index); }
    void Put(int index, const std::string& text) override
    {
        // The list changes first, because RebuildButtons reads the captions back from it.
        m_list.Put(index, text);
        m_group.RebuildButtons();
    }
    void Insert(int index, const std::string& text) override
    {
        m_list.Insert(index, text);
        m_group.RebuildButtons();
    }
    void Delete(int index) override
    {
        m_list.Delete(index);
        m_group.RebuildButtons();
    }
    void Clear() override
    {
        m_list.Clear();
        m_group.RebuildButtons();
    }

private:
    TRadioGroup& m_group;
    TStringList m_list;
};

TRadioGroup::TRadioGroup(TWinControl& parent)
    : TWinControl(parent, container_params(185, 105))
    , m_items(std::make_unique<GroupItems>(*this))
{
}

TRadioGroup::~TRadioGroup()
{
    // No control object owns these windows, so the group destroys them itself. IsWindow passes
    // over those that are already gone.
    for (HWND b : m_buttons)
        if (IsWindow(b))
            DestroyWindow(b);
}

HWND TRadioGroup::ButtonHandle(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return 0;
    return m_buttons[static_cast<std::size_t>(index)];
}

void TRadioGroup::SetItemIndex(int index)
{
    // The index is brought into -1 to count - 1: with three buttons, 7 becomes 2 and -5 becomes
    // -1; with no buttons every index ends as -1. No event fires.
    if (index < -1)
        index = -1;
    if (index >= static_cast<int>(m_buttons.size()))
        index = static_cast<int>(m_buttons.size()) - 1;
    m_item_index = index;
    ShowIndex();
}

void TRadioGroup::ShowIndex()
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        SendMessage(m_buttons[i], BM_SETCHECK, static_cast<int>(i) == m_item_index ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioGroup::RebuildButtons()
{
    for (HWND b : m_buttons)
        if (IsWindow(b))
            DestroyWindow(b);
    m_buttons.clear();
    if (!Handle())
        return;
    const int count = m_items->Count();
    // Each column takes its share of the group's width, so long items show whole.
    RECT client {};
    GetClientRect(Handle(), &client);
    // A column is never narrower than 90. A client width of 316 in two columns gives (316 - 16) /
    // 2 = 150, while 185 gives 84, which is raised to 90.
    const int pitch = std::max(90, (client.right - 16) / std::max(1, m_columns));
    for (int i = 0; i < count; ++i) {
        const std::string caption = m_items->Get(i);
        // Items run along the rows: in two columns, item 3 stands in row 1, column 1, at y = 16 +
        // 20 = 36.
        const int row = i / m_columns;
        const int column = i % m_columns;
        const HWND b = CreateWindow("button", caption.c_str(), WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON, 8 + column * pitch,
            16 + row * 20, pitch - 2, 18, Handle(), static_cast<HMENU>(i + 1), 0, nullptr);
        m_buttons.push_back(b);
    }
    // The choice stays with the position, not the caption: with A, B, C and index 1, deleting A
    // moves the mark from B to C. An index past the new end becomes -1.
    if (m_item_index >= count)
        m_item_index = -1;
    ShowIndex();
}

LRESULT TRadioGroup::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(lParam) != 0) {
        const HWND from = LOWORD(lParam);
        for (std::size_t i = 0; i < m_buttons.size(); ++i) {
            if (m_buttons[i] != from)
                continue;
            // SetItemIndex is silent, so Click is called beside it. Clicking the marked button
            // again changes nothing and fires nothing, and other notifications of these buttons
            // end here too.
            if (HIWORD(lParam) == BN_CLICKED && m_item_index != static_cast<int>(i)) {
                SetItemIndex(static_cast<int>(i));
                Click();
            }
            return 0;
        }
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

} // namespace vcl
