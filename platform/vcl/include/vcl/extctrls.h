// Panels, radio groups and timers.
#pragma once

#include <vcl/stdctrls.h>

#include <win/canvas.h>

#include <memory>

namespace vcl {

enum class TPanelBevel { None, Lowered, Raised };

class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl& parent);
    TPanelBevel BevelInner() const { return m_bevel_inner; }
    void SetBevelInner(TPanelBevel bevel) { m_bevel_inner = bevel; }
    TPanelBevel BevelOuter() const { return m_bevel_outer; }
    void SetBevelOuter(TPanelBevel bevel) { m_bevel_outer = bevel; }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment) { m_alignment = alignment; }
    // The colour of the caption's text (a disabled panel draws it grey).
    gdi::Rgb FontColor() const { return m_font_color; }
    void SetFontColor(gdi::Rgb color);
    void Paint(gdi::Canvas& canvas) override;

private:
    gdi::Rgb m_font_color { gdi::colors::black };
    TPanelBevel m_bevel_inner { TPanelBevel::None };
    TPanelBevel m_bevel_outer { TPanelBevel::Raised };
    TAlignment m_alignment { TAlignment::Center };
};

// A group of radio buttons, one per item. A person's choice fires OnClick;
// setting ItemIndex does not.
class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TWinControl& parent);
    ~TRadioGroup() override;

    // Changing the items makes the buttons again.
    TStrings& Items() { return *m_items; }
    const TStrings& Items() const { return *m_items; }
    int ItemIndex() const { return m_item_index; }
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int columns) { m_columns = columns < 1 ? 1 : columns; }
    // The window of item `index`'s radio button (0 when there is none).
    HWND ButtonHandle(int index) const;

    void Paint(gdi::Canvas& canvas) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class GroupItems;
    void RebuildButtons();
    void ShowIndex();

    std::unique_ptr<TStrings> m_items;
    std::vector<HWND> m_buttons;
    int m_item_index { -1 };
    int m_columns { 1 };
};

// Fires OnTimer every Interval milliseconds while Enabled and Interval is
// not 0 (on the user layer's SetTimer, through a hidden window of its own).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent& owner);
    ~TTimer() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    UINT Interval() const { return m_interval; }
    void SetInterval(UINT interval);
    bool Running() const { return m_running; }
    HWND Handle() const { return m_window; }

    TNotifyEvent OnTimer;

    void Tick();

private:
    void Update();

    HWND m_window { 0 };
    UINT m_interval { 1000 };
    bool m_enabled { true };
    bool m_running { false };
};

} // namespace vcl
