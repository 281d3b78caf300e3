// The entry and folder dialogs of the address-book editor, over the
// editor's book:
//
//   TNewEntryEdit "Address Properties": an item's address (or a top-level
//     item's name) and its info;
//   TNewAddress "Create New Address Entry" / "Folder Properties": a new
//     folder (with the placeholder entry "empty") or a new top-level
//     address, or the name of an existing folder.
//
// OK is enabled only while the texts can stand in the book and, for an
// address, can be named to a mail server: no control characters, blanks,
// "<" or ">". A headless desktop answers them from its answer script:
//   form name="TNewEntryEdit" answer=OK field.AEAddr="ann@example.org" field.AEInfo="Ann"
//   form name="TNewAddress" answer=OK field.NewAddrEntry="Work" field.IsFolder=1
#pragma once

#include "daemon/address_book.h"
#include "daemon/address_selection.h"

#include <vcl/forms.h>
#include <vcl/stdctrls.h>

#include <win/types.h>

namespace vmesock {

// Address Properties of the item at `index`: true when OK wrote the edited
// address and info into the book.
bool OpenEntryProperties(HWND owner, AddressBook& book, int index);

// index 0: a new item. Returns 0 when nothing was made (cancelled), the
// index of the new folder, or minus the index of a new top-level address.
// index above 0: Folder Properties of that folder; returns the index when
// its name was changed, 0 when cancelled.
int OpenNewAddress(HWND owner, AddressBook& book, int index);

class TNewEntryEdit final : public vcl::TForm {
public:
    // `kind` says how the item's text is checked: entries hold addresses;
    // a top-level item is written as a folder line, so it holds a name.
    TNewEntryEdit(HWND owner, AddressBook& book, int index, EntryTextKind kind);

    vcl::TEdit& Address() { return AEAddr; }
    vcl::TEdit& Info() { return AEInfo; }
    vcl::TButton& Ok() { return OkBtn; }

private:
    void FormShow();
    void FormCloseQuery(bool& can_close);
    void CheckTexts();
    bool TextsAcceptable() const;

    HWND m_owner;
    AddressBook& m_book;
    int m_index;
    EntryTextKind m_kind;

    vcl::TLabel& Label2 = vcl::Make<vcl::TLabel>(*this, "Label2");
    vcl::TEdit& AEAddr = vcl::Make<vcl::TEdit>(*this, "AEAddr");
    vcl::TLabel& Label1 = vcl::Make<vcl::TLabel>(*this, "Label1");
    vcl::TEdit& AEInfo = vcl::Make<vcl::TEdit>(*this, "AEInfo");
    vcl::TButton& OkBtn = vcl::Make<vcl::TButton>(*this, "OkBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

class TNewAddress final : public vcl::TForm {
public:
    TNewAddress(HWND owner, AddressBook& book, int index);

    // After the form closed: 0, a folder's index, or minus a new address's index.
    int Result() const { return m_result; }
    vcl::TEdit& Entry() { return NewAddrEntry; }
    vcl::TCheckBox& Folder() { return IsFolder; }
    vcl::TButton& Ok() { return OkBtn; }

private:
    void FormShow();
    void FormCloseQuery(bool& can_close);
    void NewAddrEntryChange();
    bool TextAcceptable() const;

    HWND m_owner;
    AddressBook& m_book;
    int m_index;
    int m_result { 0 };

    vcl::TEdit& NewAddrEntry = vcl::Make<vcl::TEdit>(*this, "NewAddrEntry");
    vcl::TCheckBox& IsFolder = vcl::Make<vcl::TCheckBox>(*this, "IsFolder");
    vcl::TButton& OkBtn = vcl::Make<vcl::TButton>(*this, "OkBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

} // namespace vmesock
