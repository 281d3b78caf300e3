// Menus over the user layer's menus: a menu bar for a form (TMainMenu), a
// popup menu (TPopupMenu), and their items (TMenuItem). An item with items
// of its own is a popup; its OnClick fires when that popup opens.
//
// An item's short-cut (Ctrl+N) is shown after its caption; the key pressed
// in the form of a main menu chooses the item when it and its popups are
// enabled and visible.
#pragma once

#include <vcl/classes.h>

#include <win/user.h>

#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TMenu;

// A key with the modifier bits: ShortCut('N', scCtrl), ShortCut(VK_INSERT, 0).
using TShortCut = WORD;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut ShortCut(WORD key, TShortCut modifiers) { return static_cast<TShortCut>((key & 0xFF) | modifiers); }
// "Ctrl+N", "Ins", "Ctrl+Del"; empty for none.
std::string ShortCutToText(TShortCut shortCut);
// The short-cut of a key pressed now, with the modifier keys held down.
TShortCut ShortCutOfKey(WORD key);

class TMenuItem : public TComponent {
public:
    ~TMenuItem() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);   // "-" makes a separator
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool IsSeparator() const { return m_caption == "-"; }
    TShortCut ShortCut() const { return m_short_cut; }
    void SetShortCut(TShortCut shortCut);

    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem& Items(int index) const { return *m_items.at(static_cast<std::size_t>(index)); }
    TMenuItem& operator[](int index) const { return Items(index); }
    // A new item at the end or at `index`; the item belongs to this one.
    TMenuItem& Add(std::string caption, std::string name = {});
    TMenuItem& Insert(int index, std::string caption, std::string name = {});
    // Deletes item `index` (and its items).
    void Delete(int index);
    void Clear();
    int IndexOf(const TMenuItem& item) const;
    // An item of this one by caption, ignoring '&' and case.
    TMenuItem* Find(std::string_view caption) const;
    TMenuItem* Parent() const { return m_parent; }

    UINT Command() const { return m_command; }
    // The popup menu of an item that has items (0 otherwise).
    HMENU Handle() const { return m_submenu; }

    // Fires OnClick when the item is enabled.
    void Click();
    TNotifyEvent OnClick;

protected:
    TMenuItem(TMenu* menu, TMenuItem* parent, HMENU own);
    TComponent* FindNested(std::string_view name) const override;

private:
    friend class TMenu;

    void Rebuild();          // the native menu of this item's items
    void ParentChanged();    // an item property changed: rebuild the parent
    HMENU NativeMenu() const { return m_submenu; }

    TMenu* m_menu { nullptr };
    TMenuItem* m_parent { nullptr };
    std::vector<std::unique_ptr<TMenuItem>> m_items;
    std::string m_caption;
    HMENU m_submenu { 0 };
    bool m_owns_submenu { true };
    UINT m_command { 0 };
    bool m_checked { false };
    bool m_enabled { true };
    bool m_visible { true };
    TShortCut m_short_cut { 0 };
};

class TMenu : public TComponent {
public:
    ~TMenu() override;
    TMenuItem& Items() { return *m_items; }
    HMENU Handle() const { return m_handle; }
    // The window the menu is shown on (the form of a main menu).
    HWND WindowHandle() const { return m_window; }
    // Chooses the enabled, visible item of this short-cut; false when there is none.
    bool IsShortCut(TShortCut shortCut);

protected:
    TMenu(TComponent& owner, bool bar);
    TComponent* FindNested(std::string_view name) const override;

private:
    friend class TMenuItem;
    friend class TForm;
    friend class TPopupMenu;
    void Changed();

    HMENU m_handle { 0 };
    HWND m_window { 0 };
    std::unique_ptr<TMenuItem> m_items;
};

class TMainMenu : public TMenu {
public:
    // Becomes the menu bar of its owner when that is a form without one.
    explicit TMainMenu(TComponent& owner);
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent& owner);
    // Controls that pop this menu up lose it.
    ~TPopupMenu() override;
    // Fires OnPopup, then shows the menu at screen point (x, y) through
    // TrackPopupMenu; the chosen item's OnClick runs when its command arrives.
    void Popup(int x, int y);
    TNotifyEvent OnPopup;
};

// The item of a menu command, or nullptr.
TMenuItem* FindMenuItem(UINT command);
// The item whose popup is `menu`, or nullptr.
TMenuItem* FindMenuItemOfPopup(HMENU menu);

} // namespace vcl
