// Notebooks and tab sets: windows of the library's own container class.
#include "registry.h"

#include <vcl/tabs.h>

#include <win/dc.h>

#include <algorithm>
#include <numeric>

namespace vcl {

namespace {

// Builds notebooks, which show one of several pages, and tab sets, which draw a row of tabs and
// react to clicks. A notebook makes its pages as hidden child windows and swaps their visibility
// when the page index changes. A tab set turns a click into a tab through the edges from Edges,
// then asks OnChange before it moves. The two do not know each other; a program links them through
// their events.
TCreateParams container_params(DWORD visible)
{
    TCreateParams p;
    p.class_name = detail::kContainerClass;
    p.style = WS_CHILD | visible;
    p.width = 400;
    p.height = 300;
    return p;
}

} // namespace

TPage::TPage(TNotebook& notebook, std::string caption)
    : TWinControl(notebook, container_params(0))
    , m_caption(std::move(caption))
{
}

TNotebook::TNotebook(TWinControl& parent)
    : TWinControl(parent, container_params(WS_VISIBLE))
{
}

TPage& TNotebook::AddPage(std::string caption)
{
    auto* page = new TPage(*this, std::move(caption));
    m_pages.push_back(page);
    // The first page is shown directly and not through SetPageIndex, so OnPageChanged does not
    // fire for it. Later pages stay hidden until chosen.
    if (m_page_index < 0) {
        m_page_index = 0;
        page->SetVisible(true);
    }
    return *page;
}

std::vector<std::string> TNotebook::PageCaptions() const
{
    std::vector<std::string> captions;
    for (auto* p : m_pages)
        captions.push_back(p->PageCaption());
    return captions;
}

void TNotebook::SetPageIndex(int index)
{
    // An index out of range or already current changes nothing and fires nothing.
    if (index < 0 || index >= PageCount() || index == m_page_index)
        return;
    if (m_page_index >= 0)
        m_pages[static_cast<std::size_t>(m_page_index)]->SetVisible(false);
    // The index is set before the event, so a handler that asks for ActivePage gets the new page.
    m_page_index = index;
    m_pages[static_cast<std::size_t>(index)]->SetVisible(true);
    if (OnPageChanged)
        OnPageChanged(*this);
}

std::string TNotebook::ActivePage() const
{
    return m_page_index >= 0 ? m_pages[static_cast<std::size_t>(m_page_index)]->PageCaption() : std::string {};
}

// Takes the first page whose caption matches; an unknown caption leaves the current page.
void TNotebook::SetActivePage(std::string_view caption)
{
    for (int i = 0; i < PageCount(); ++i)
        if (SameText(m_pages[static_cast<std::size_t>(i)]->PageCaption(), caption)) {
            SetPageIndex(i);
            return;
        }
}

// Returns one edge more than there are tabs, starting at 0, so tab i spans edges i to i + 1. Roomy
// tabs are tried first; if they pass `width`, the minimum tab width is dropped and the margins
// shrink. Captions of 30 and 50 in a width of 100 leave 20 for four margins, so 5 each and edges
// 0, 40, 100, if kTabMargin allows 5.
std::vector<int> tab_edges(const std::vector<int>& caption_widths, int width)
{
    const int count = static_cast<int>(caption_widths.size());
    std::vector<int> edges { 0 };
    for (const int caption : caption_widths)
        edges.push_back(edges.back() + std::max(TTabSet::kTabWidth, caption + 2 * TTabSet::kTabMargin));
    // The count test also keeps the division below from dividing by zero.
    if (edges.back() <= width || count == 0)
        return edges;
    const int captions = std::accumulate(caption_widths.begin(), caption_widths.end(), 0);
    // A margin of at least 1 stays even when the captions alone are too wide; the last edge then
    // lies beyond `width`.
    const int margin = std::clamp((width - captions) / (2 * count), 1, TTabSet::kTabMargin);
    edges.assign(1, 0);
    for (const int caption : caption_widths)
        edges.push_back(edges.back() + caption + 2 * margin);
    return edges;
}

TTabSet::TTabSet(TWinControl& parent)
    : TControl(parent, [] {
        TCreateParams p;
        p.class_name = detail::kContainerClass;
        p.style = WS_CHILD | WS_VISIBLE;
        p.width = 400;
        p.height = 21;
        return p;
    }())
    , m_tabs(std::make_unique<TStringList>())
{
}

TTabSet::~TTabSet() = default;

void TTabSet::SetTabIndex(int index)
{
    // An index of -1 is allowed and means no tab.
    if (index < -1 || index >= m_tabs->Count() || index == m_tab_index)
        return;
    bool allow = true;
    // The handler runs while the old index still stands and can refuse the move by clearing
    // `allow`.
    if (OnChange)
        OnChange(*this, index, allow);
    if (!allow)
        return;
    m_tab_index = index;
    if (HandleAllocated())
        InvalidateRect(Handle(), nullptr, FALSE_);
    Click();
}

std::vector<int> TTabSet::Edges() const
{
    // Saved edges are used while their number fits the tabs, so clicks match what was drawn.
    // Otherwise the captions are measured on a screen DC.
    if (static_cast<int>(m_drawn_edges.size()) == m_tabs->Count() + 1)
        return m_drawn_edges;
    std::vector<int> captions;
    const HDC dc = GetDC(0);
    for (int i = 0; i < m_tabs->Count(); ++i) {
        const std::string caption = m_tabs->Get(i);
        captions.push_back(LOWORD(GetTextExtent(dc, caption.c_str(), static_cast<int>(caption.size()))));
    }
    ReleaseDC(0, dc);
    return tab_edges(captions, Width());
}

int TTabSet::TabLeft(int index) const
{
    const auto edges = Edges();
    // Edges holds at least the 0, so the clamp has a valid range; an index equal to the tab count
    // gives the right end of the last tab.
    return edges.at(static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(edges.size()) - 1)));
}

int TTabSet::TabAt(int x) const
{
    const auto edges = Edges();
    // A tab owns its left edge but not its right: with edges 0, 40, 100, x = 40 is tab 1 and x =
    // 100 is none.
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
        if (x >= edges[i] && x < edges[i + 1])
            return static_cast<int>(i);
    return -1;
}

LRESULT TTabSet::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        // The cast to a signed 16-bit value keeps a position left of the window negative, so it
        // hits no tab.
        const int x = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam)));
        if (const int tab = TabAt(x); tab >= 0)
            SetTabIndex(tab);
        return 0;
    }
    return TControl::WndProc(message, wParam, lParam);
}

} // namespace vcl
