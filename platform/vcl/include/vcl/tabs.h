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

// A row of tabs. Choosing a tab, in code or by a click, asks OnChange
// (which may refuse it), then fires OnClick.
class TTabSet : public TControl {
public:
    explicit TTabSet(TWinControl& parent);
    ~TTabSet() override;

    TStrings& Tabs() { return *m_tabs; }
    const TStrings& Tabs() const { return *m_tabs; }
    int TabIndex() const { return m_tab_index; }
    void SetTabIndex(int index);
    // The place of tab `index` in the window's client area (for a click).
    int TabLeft(int index) const { return index * kTabWidth; }
    static constexpr int kTabWidth = 64;

    TTabChangeEvent OnChange;

    void Paint(gdi::Canvas& canvas) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<TStrings> m_tabs;
    int m_tab_index { -1 };
};

} // namespace vcl
