/*
 * Runs the two modal forms that edit an address book in place, holding the book by reference and
 * naming items by index. Both check their texts on each change to switch OK, and again in
 * FormCloseQuery, where the book is written. A new top-level address passes through both:
 * TNewAddress adds it, opens TNewEntryEdit on it, and takes it out again if that form is
 * cancelled.
 */
#include "daemon/entry_dialogs.h"

#include <common/window_placement.h>

namespace vmesock {

namespace {

constexpr int kTextMax = static_cast<int>(kMaxBookText);
constexpr const char* kPlaceholderEntry = "empty";

void place_buttons(vcl::TButton& ok, vcl::TButton& cancel, int y)
{
    ok.SetCaption("OK");
    ok.SetDefault(true);
    ok.SetModalResult(vcl::mrOk);
    ok.SetBounds(152, y, 88, 28);
    cancel.SetCaption("Cancel");
    cancel.SetCancel(true);
    cancel.SetModalResult(vcl::mrCancel);
    cancel.SetBounds(248, y, 88, 28);
}

// The kind is passed in because the item's level does not settle it: a top-level address just made
// by TNewAddress is checked as an address, while OpenEntryProperties checks a top-level item as a
// folder name.
bool run_entry_properties(HWND owner, AddressBook& book, int index, EntryTextKind kind)
{
    if (!book.item(index))
        return false;
    TNewEntryEdit form(owner, book, index, kind);
    form.AfterConstruction();
    return form.ShowModal() == vcl::mrOk;
}

} // namespace

// ------------------------------------------------------------ TNewEntryEdit

TNewEntryEdit::TNewEntryEdit(HWND owner, AddressBook& book, int index, EntryTextKind kind)
    : vcl::TForm(nullptr, "TNewEntryEdit")
    , m_owner(owner)
    , m_book(book)
    , m_index(index)
    , m_kind(kind)
{
    SetName("NewEntryEdit");
    SetCaption("Address Properties");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetClientSize(344, 112);
    Label2.SetCaption("Address:");
    Label2.SetBounds(8, 12, 64, 18);
    AEAddr.SetBounds(76, 8, 260, 24);
    AEAddr.SetMaxLength(kTextMax);
    Label1.SetCaption("Info:");
    Label1.SetBounds(8, 44, 64, 18);
    AEInfo.SetBounds(76, 40, 260, 24);
    AEInfo.SetMaxLength(kTextMax);
    place_buttons(OkBtn, CancelBtn, 76);
    AEAddr.OnChange = [this](vcl::TObject&) { CheckTexts(); };
    AEInfo.OnChange = [this](vcl::TObject&) { CheckTexts(); };
    OnShow = [this](vcl::TObject&) { FormShow(); };
    OnCloseQuery = [this](vcl::TObject&, bool& can_close) { FormCloseQuery(can_close); };
}

void TNewEntryEdit::FormShow()
{
    if (const BookItem* item = m_book.item(m_index)) {
        AEAddr.SetText(item->text);
        AEInfo.SetText(item->info);
    }
    // Sets OK for the starting texts, whether or not an item was found to fill them.
    CheckTexts();
    common::CenterOverOwner(m_owner, Handle(), 0, 0);
}

bool TNewEntryEdit::TextsAcceptable() const { return entry_texts_acceptable(m_kind, AEAddr.Text(), AEInfo.Text()); }

void TNewEntryEdit::CheckTexts() { OkBtn.SetEnabled(TextsAcceptable()); }

// The order of the && matters: the book is edited only with texts that passed the check, and a
// refusal by the book also keeps the form open.
void TNewEntryEdit::FormCloseQuery(bool& can_close)
{
    can_close = true;
    if (ModalResult() != vcl::mrOk)
        return;
    // OK may come by other ways than the button (the Enter key, a script):
    // texts the book cannot take keep the dialog open.
    can_close = TextsAcceptable() && m_book.edit_item(m_index, AEAddr.Text(), AEInfo.Text()) == BookRefusal::None;
}

bool OpenEntryProperties(HWND owner, AddressBook& book, int index)
{
    const BookItem* item = book.item(index);
    if (!item)
        return false;
    return run_entry_properties(owner, book, index, item->level == 2 ? EntryTextKind::Address : EntryTextKind::FolderName);
}

// -------------------------------------------------------------- TNewAddress

TNewAddress::TNewAddress(HWND owner, AddressBook& book, int index)
    : vcl::TForm(nullptr, "TNewAddress")
    , m_owner(owner)
    , m_book(book)
    , m_index(index)
{
    SetName("NewAddress");
    SetCaption("Create New Address Entry");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetClientSize(344, 104);
    NewAddrEntry.SetBounds(8, 8, 328, 24);
    NewAddrEntry.SetMaxLength(kTextMax);
    IsFolder.SetCaption("&Folder");
    IsFolder.SetBounds(8, 40, 120, 20);
    place_buttons(OkBtn, CancelBtn, 68);
    NewAddrEntry.OnChange = [this](vcl::TObject&) { NewAddrEntryChange(); };
    // A new item is an address unless it is a folder, and is checked as one.
    IsFolder.OnClick = [this](vcl::TObject&) { NewAddrEntryChange(); };
    OnShow = [this](vcl::TObject&) { FormShow(); };
    OnCloseQuery = [this](vcl::TObject&, bool& can_close) { FormCloseQuery(can_close); };
}

void TNewAddress::FormShow()
{
    // An index above 0 renames an existing folder: the box is ticked so that the text is checked
    // as a folder name, and locked so that this cannot be switched.
    if (m_index > 0) {
        SetCaption("Folder Properties");
        if (const BookItem* item = m_book.item(m_index))
            NewAddrEntry.SetText(item->text);
        IsFolder.SetChecked(true);
        IsFolder.SetEnabled(false);
    }
    NewAddrEntryChange();
    common::CenterOverOwner(m_owner, Handle(), 0, 0);
}

bool TNewAddress::TextAcceptable() const
{
    const EntryTextKind kind = IsFolder.Checked() ? EntryTextKind::FolderName : EntryTextKind::Address;
    return entry_texts_acceptable(kind, NewAddrEntry.Text(), "");
}

void TNewAddress::NewAddrEntryChange() { OkBtn.SetEnabled(TextAcceptable()); }

// Does the work while the form is still open and leaves the outcome in m_result: an item made at
// index 5 gives 5 for a folder and -5 for an address. The reset to 0 comes first, so Cancel
// reports that nothing was made.
void TNewAddress::FormCloseQuery(bool& can_close)
{
    can_close = true;
    m_result = 0;
    if (ModalResult() != vcl::mrOk)
        return;
    if (!TextAcceptable()) {
        can_close = false;
        return;
    }
    const std::string text = NewAddrEntry.Text();
    if (m_index > 0) {
        const BookItem* item = m_book.item(m_index);
        // The item's own info is handed back so that a rename leaves it alone.
        if (item && m_book.edit_item(m_index, text, item->info) == BookRefusal::None)
            m_result = m_index;
        return;
    }
    // Must be read before add_item, so that undoing the addition can also put back the earlier
    // changed state.
    const bool was_changed = m_book.changed();
    const auto made = m_book.add_item(text, "");
    if (!made)
        return;
    const int n = *made;
    if (IsFolder.Checked()) {
        m_book.add_child(n, kPlaceholderEntry, "");
        m_result = n;
        return;
    }
    // The address must already be in the book here, since the second form edits an item by its
    // index. This form's window is its owner.
    if (run_entry_properties(Handle(), m_book, n, EntryTextKind::Address)) {
        m_book.set_changed(true);
        m_result = -n;
        return;
    }
    // The second form was cancelled: the item goes, m_result stays 0, and this form closes too.
    m_book.delete_item(n);
    m_book.set_changed(was_changed);
}

int OpenNewAddress(HWND owner, AddressBook& book, int index)
{
    if (index > 0 && !book.item(index))
        return 0;
    TNewAddress form(owner, book, index);
    form.AfterConstruction();
    form.ShowModal();
    // The modal result alone could not tell a folder from an address, nor give the index, so the
    // outcome is taken from the form.
    return form.Result();
}

} // namespace vmesock
