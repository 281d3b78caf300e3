// Menus and menu items over the user layer's menus. Each item with items
// of its own has a popup menu; the native menu of an item's items is made
// again whenever one of them changes.
#include "registry.h"

#include <vcl/forms.h>
#include <vcl/menus.h>

namespace vcl {

// A menu is a tree of items, each able to own further items, and the native menus are a copy built
// from that tree. A change to an item makes its parent empty and refill its native menu, after
// which TMenu redraws the bar of its window. The root item has no parent and uses the handle that
// TMenu creates and destroys; other items make their popup on the first Insert and own it. The
// registry maps command numbers and popup handles back to items, so that window messages and
// shortcuts end in Click.
TMenuItem::TMenuItem(TMenu* menu, TMenuItem* parent, HMENU own)
    : TComponent(nullptr)
    , m_menu(menu)
    , m_parent(parent)
    , m_submenu(own)
    , m_owns_submenu(own == 0)
{
    m_command = detail::allocate_command(this);
    if (m_submenu)
        detail::registry().popups[m_submenu] = this;
}

TMenuItem::~TMenuItem()
{
    OnClick = nullptr;
    // The nested items go first and destroy their own popups. DestroyMenu also takes attached
    // popups with it, which is why handles are tested with IsMenu before they are destroyed.
    m_items.clear();
    detail::release_command(m_command);
    if (m_submenu) {
        detail::registry().popups.erase(m_submenu);
        if (m_owns_submenu && IsMenu(m_submenu))
            DestroyMenu(m_submenu);
    }
}

void TMenuItem::SetCaption(std::string caption)
{
    m_caption = std::move(caption);
    ParentChanged();
}

void TMenuItem::SetChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    ParentChanged();
}

void TMenuItem::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    ParentChanged();
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    if (m_short_cut == shortCut)
        return;
    m_short_cut = shortCut;
    ParentChanged();
}

void TMenuItem::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    ParentChanged();
}

TMenuItem& TMenuItem::Add(std::string caption, std::string name) { return Insert(Count(), std::move(caption), std::move(name)); }

TMenuItem& TMenuItem::Insert(int index, std::string caption, std::string name)
{
    // An index out of range appends instead of failing.
    if (index < 0 || index > Count())
        index = Count();
    auto item = std::unique_ptr<TMenuItem>(new TMenuItem(m_menu, this, 0));
    // Set directly, as SetCaption would rebuild the parent before the item is in its list.
    item->m_caption = std::move(caption);
    item->SetName(std::move(name));
    // Taken before the pointer is moved. The item stays at its address when the vector grows, so
    // the reference holds until the item is deleted.
    TMenuItem& added = *item;
    m_items.insert(m_items.begin() + index, std::move(item));
    // True when this item had no popup so far. Its parent still shows it as a plain command and
    // must be rebuilt. The root has its handle from the start and doesn't need this.
    const bool first = m_items.size() == 1 && !m_submenu;
    if (!m_submenu) {
        m_submenu = CreatePopupMenu();
        m_owns_submenu = true;
        detail::registry().popups[m_submenu] = this;
    }
    Rebuild();
    if (first)
        ParentChanged(); // this item becomes a popup
    return added;
}

void TMenuItem::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_items.erase(m_items.begin() + index);
    Rebuild();
}

void TMenuItem::Clear()
{
    m_items.clear();
    Rebuild();
}

int TMenuItem::IndexOf(const TMenuItem& item) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<std::size_t>(i)].get() == &item)
            return i;
    return -1;
}

// Searches the direct items alone. Ampersands and case don't count, so "file" finds "&File".
TMenuItem* TMenuItem::Find(std::string_view caption) const
{
    const std::string wanted = detail::strip_ampersands(caption);
    for (auto& item : m_items)
        if (SameText(detail::strip_ampersands(item->m_caption), wanted))
            return item.get();
    return nullptr;
}

TComponent* TMenuItem::FindNested(std::string_view name) const
{
    // An item is tested before its own items, and those before its next sibling.
    for (auto& item : m_items) {
        if (SameText(item->Name(), name))
            return item.get();
        if (auto* found = item->FindNested(name))
            return found;
    }
    return nullptr;
}

void TMenuItem::Click()
{
    // Menu commands, opening popups and shortcuts all come through here, so a disabled item stays
    // silent for each of them.
    if (m_enabled && OnClick)
        OnClick(*this);
}

void TMenuItem::Rebuild()
{
    if (!m_submenu || !IsMenu(m_submenu))
        return;
    // RemoveMenu keeps the items' own popups alive.
    for (int n = GetMenuItemCount(m_submenu); n > 0; --n)
        RemoveMenu(m_submenu, 0, MF_BYPOSITION);
    for (auto& item : m_items) {
        // Hidden items are left out of the native menu, so positions there can differ from indexes
        // in m_items.
        if (!item->m_visible)
            continue;
        if (item->IsSeparator()) {
            AppendMenu(m_submenu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING | (item->m_checked ? MF_CHECKED : MF_UNCHECKED) | (item->m_enabled ? MF_ENABLED : MF_GRAYED);
        UINT id = item->m_command;
        if (item->Count() > 0 && item->m_submenu) {
            flags |= MF_POPUP;
            // For a popup, the menu handle takes the place of the command number.
            id = item->m_submenu;
        }
        // The tab sets the shortcut in a column of its own, as in "Save", tab, "Ctrl+S".
        const std::string text = item->m_short_cut ? item->m_caption + "\t" + ShortCutToText(item->m_short_cut) : item->m_caption;
        AppendMenu(m_submenu, flags, id, text.c_str());
    }
    if (m_menu)
        m_menu->Changed();
}

void TMenuItem::ParentChanged()
{
    if (m_parent)
        m_parent->Rebuild();
}

TMenu::TMenu(TComponent& owner, bool bar)
    : TComponent(&owner)
{
    m_handle = bar ? CreateMenu() : CreatePopupMenu();
    m_items = std::unique_ptr<TMenuItem>(new TMenuItem(this, nullptr, m_handle));
    // The handle belongs to this menu, so the root item must not destroy it.
    m_items->m_owns_submenu = false;
}

TMenu::~TMenu()
{
    // The window may have been given another menu since, and that one is left in place.
    if (m_window && IsWindow(m_window) && GetMenu(m_window) == m_handle)
        SetMenu(m_window, 0);
    if (auto* form = dynamic_cast<TForm*>(Owner()); form && form->m_menu == this)
        form->m_menu = nullptr;
    // The items go while the menu handle still exists, so nested popups are destroyed by the items
    // that own them.
    m_items.reset();
    if (IsMenu(m_handle))
        DestroyMenu(m_handle);
}

TComponent* TMenu::FindNested(std::string_view name) const { return m_items->FindNested(name); }

namespace {

TMenuItem* find_short_cut(const TMenuItem& parent, TShortCut shortCut)
{
    for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem& item = parent.Items(i);
        // A disabled or hidden item also shuts off the shortcuts of everything below it.
        if (!item.Enabled() || !item.Visible())
            continue;
        if (item.Count() > 0) {
            if (auto* found = find_short_cut(item, shortCut))
                return found;
        } else if (item.ShortCut() == shortCut) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

bool TMenu::IsShortCut(TShortCut shortCut)
{
    // Zero marks an item without a shortcut, so searching for it would click the first such item.
    if (shortCut == 0)
        return false;
    TMenuItem* item = find_short_cut(*m_items, shortCut);
    if (!item)
        return false;
    item->Click();
    return true;
}

std::string ShortCutToText(TShortCut shortCut)
{
    struct KeyName {
        WORD key;
        const char* name;
    };
    static constexpr KeyName kNames[] = {
        { VK_BACK, "BkSp" }, { VK_TAB, "Tab" }, { VK_RETURN, "Enter" }, { VK_ESCAPE, "Esc" }, { VK_SPACE, "Space" },
        { VK_PRIOR, "PgUp" }, { VK_NEXT, "PgDn" }, { VK_END, "End" }, { VK_HOME, "Home" }, { VK_LEFT, "Left" },
        { VK_UP, "Up" }, { VK_RIGHT, "Right" }, { VK_DOWN, "Down" }, { VK_INSERT, "Ins" }, { VK_DELETE, "Del" },
    };
    // The low byte holds the key and the higher bits hold Shift, Ctrl and Alt. A key without a
    // name gives an empty text, even with modifiers.
    const WORD key = shortCut & 0xFF;
    std::string name;
    for (const auto& k : kNames)
        if (k.key == key)
            name = k.name;
    if (name.empty()) {
        if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
            name = std::string(1, static_cast<char>(key));
        else if (key >= VK_F1 && key < VK_F1 + 12)
            name = "F" + std::to_string(key - VK_F1 + 1);
        else
            return {};
    }
    std::string text;
    if (shortCut & scShift)
        text += "Shift+";
    if (shortCut & scCtrl)
        text += "Ctrl+";
    if (shortCut & scAlt)
        text += "Alt+";
    return text + name;
}

TShortCut ShortCutOfKey(WORD key)
{
    // The high bit of the key state is set while the key is down.
    const auto down = [](WPARAM k) { return (GetKeyState(static_cast<int>(k)) & 0x8000) != 0; };
    // A modifier pressed alone is no shortcut; IsShortCut turns the 0 away.
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU)
        return 0;
    return ShortCut(key, static_cast<TShortCut>((down(VK_SHIFT) ? scShift : 0) | (down(VK_CONTROL) ? scCtrl : 0) | (down(VK_MENU) ? scAlt : 0)));
}

void TMenu::Changed()
{
    if (m_window && IsWindow(m_window))
        DrawMenuBar(m_window);
}

TMainMenu::TMainMenu(TComponent& owner)
    : TMenu(owner, true)
{
    // The first main menu made for a form attaches itself; a later one has to be set by hand.
    if (auto* form = dynamic_cast<TForm*>(&owner); form && !form->Menu())
        form->SetMenu(this);
}

TPopupMenu::TPopupMenu(TComponent& owner)
    : TMenu(owner, false)
{
}

TPopupMenu::~TPopupMenu()
{
    // Controls that still refer to this menu drop it, or they would be left with a pointer to a
    // deleted object.
    for (auto& [hwnd, control] : detail::registry().controls)
        if (control->PopupMenu() == this)
            control->SetPopupMenu(nullptr);
}

void TPopupMenu::Popup(int x, int y)
{
    // Runs before the menu opens, so the handler can still change the items.
    if (OnPopup)
        OnPopup(*this);
    HWND window = 0;
    // The chosen command is sent to this window: the owning form's if it has one, else the
    // application's.
    if (auto* form = dynamic_cast<TForm*>(Owner()); form && form->HandleAllocated())
        window = form->Handle();
    if (!window)
        window = Application().Handle();
    m_window = 0;
    TrackPopupMenu(m_handle, TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, window, nullptr);
}

} // namespace vcl
