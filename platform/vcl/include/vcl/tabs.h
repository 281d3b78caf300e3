// Notebooks of pages and the tab sets that switch them.
#pragma once

#include <vcl/controls.h>

#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TNotebook;

// One page of a notebook: controls are placed on it.
class TPage : public TWinControl {
public:
    TPage(TNotebook& notebook, std::string caption);
    const std::string& PageCaption() const { return m_caption; }

private:
    std::string m_caption;
};

// Pages of which one is shown at a time.
class TNotebook : public TWinControl {
public:
    explicit TNotebook(TWinControl& parent);

    TPage& AddPage(std::string caption);
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    TPage& Page(int index) const { return *m_pages.at(static_cast<std::size_t>(index)); }
    std::vector<std::string> PageCaptions() const;
    int PageIndex() const { return m_page_index; }
    // Shows page `index` (an index outside the pages is ignored) and fires
    // OnPageChanged when the page changes.
    void SetPageIndex(int index);
    std::string ActivePage() const;
    void SetActivePage(std::string_view caption);

    TNotifyEvent OnPageChanged;

private:
    std::vector<TPage*> m_pages;
    int m_page_index { -1 };
};

using TTabChangeEvent = std::function<void(TObject& sender, int newTab, bool& allowChange)>;

// The edges of a row of tabs (one more than the tabs, the first 0) for
// captions `caption_widths` wide in a row `width` wide: each tab at least
// kTabWidth wide with a margin of kTabMargin about its caption; where that
// row is too wide, tabs as wide as their captions with the margins narrowed
// (to 1 at the least), so that every caption is shown whole.
std::vector<int> tab_edges(const std::vector<int>& caption_widths, int width);

// A row of tabs. Choosing a tab, in code or by a click, asks OnChange
// (which may refuse it), then fires OnClick. Captions are drawn in the
// regular weight of the system font.
class TTabSet : public TControl {
public:
    explicit TTabSet(TWinControl& parent);
    ~TTabSet() override;

    TStrings& Tabs() { return *m_tabs; }
    const TStrings& Tabs() const { return *m_tabs; }
    int TabIndex() const { return m_tab_index; }
    void SetTabIndex(int index);
    // The place of tab `index` in the window's client area (for a click),
    // as the tabs were last drawn (before that, as the display measures).
    int TabLeft(int index) const;
    static constexpr int kTabWidth = 64;
    static constexpr int kTabMargin = 6;

    TTabChangeEvent OnChange;

    void Paint(gdi::Canvas& canvas) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::vector<int> Edges() const;
    // The tab under x of the client area, -1 for none.
    int TabAt(int x) const;

    std::unique_ptr<TStrings> m_tabs;
    int m_tab_index { -1 };
    std::vector<int> m_drawn_edges; // as the last paint laid the tabs out
};

} // namespace vcl
