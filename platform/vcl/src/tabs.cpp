// Notebooks and tab sets: windows of the library's own container class.
#include "registry.h"

#include <vcl/tabs.h>

namespace vcl {

namespace {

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
    if (index < 0 || index >= PageCount() || index == m_page_index)
        return;
    if (m_page_index >= 0)
        m_pages[static_cast<std::size_t>(m_page_index)]->SetVisible(false);
    m_page_index = index;
    m_pages[static_cast<std::size_t>(index)]->SetVisible(true);
    if (OnPageChanged)
        OnPageChanged(*this);
}

std::string TNotebook::ActivePage() const
{
    return m_page_index >= 0 ? m_pages[static_cast<std::size_t>(m_page_index)]->PageCaption() : std::string {};
}

void TNotebook::SetActivePage(std::string_view caption)
{
    for (int i = 0; i < PageCount(); ++i)
        if (SameText(m_pages[static_cast<std::size_t>(i)]->PageCaption(), caption)) {
            SetPageIndex(i);
            return;
        }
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
    if (index < -1 || index >= m_tabs->Count() || index == m_tab_index)
        return;
    bool allow = true;
    if (OnChange)
        OnChange(*this, index, allow);
    if (!allow)
        return;
    m_tab_index = index;
    if (HandleAllocated())
        InvalidateRect(Handle(), nullptr, FALSE_);
    Click();
}

LRESULT TTabSet::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        const int x = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam)));
        if (x >= 0 && x / kTabWidth < m_tabs->Count())
            SetTabIndex(x / kTabWidth);
        return 0;
    }
    return TControl::WndProc(message, wParam, lParam);
}

} // namespace vcl
