// TAddressView "Select Address": the address selection of daemon mode 2.
// The user picks one address, or a folder for all its entries, from the
// address book named by [E-Mail/Post] AddressBook; Load... shows another
// book and Address Book opens the editor. While it is shown the dialog
// holds slot 2 of the daemon registry; its end notifies the main program.
//
// A headless desktop answers it from its answer script (the item by its
// number, its text or its path "Folder\entry"):
//   form name="TAddressView" answer=OK field.AddrViewList="Friends"
#pragma once

#include "daemon/address_selection.h"

#include <common/dialogs.h>
#include <vcl/forms.h>
#include <vcl/outline.h>
#include <vcl/stdctrls.h>

#include <win/types.h>

#include <functional>
#include <string>

namespace vmesock {

struct AddressViewSettings {
    std::string settings_path;     // the suite's settings file
    std::string program_directory; // with its trailing backslash
    // The address-book editor over a book file; the path of the book it
    // closed with. Unset: the Address Book button says there is none.
    std::function<std::string(HWND owner, const std::string& path)> open_editor;
};

// Shows the selection over `owner`. True when it closed with OK; `result`
// then holds the chosen addresses joined by "," (at most
// kSelectionResultMax characters), otherwise it is empty. Unregisters
// slot 2 afterwards.
bool OpenAddressView(HWND owner, std::string& result, const AddressViewSettings& settings);

inline constexpr const char* kTransferQuestion = "Transfer new data from Address Book?";
inline constexpr const char* kNoAddressBookEditor =
    "The E-Mail/Post address book editor is not available in this version of Velmora EPD.";

class TAddressView final : public vcl::TForm {
public:
    TAddressView(HWND owner, std::string& result, const AddressViewSettings& settings);

    // Shows the book at `path`; true when the file was read (a book that
    // cannot be read shows an empty list).
    bool LoadAddressList(const std::string& path);

    const std::string& CurrentPath() const { return m_path; }
    const SelectionRows& Rows() const { return m_rows; }
    vcl::TOutline& List() { return AddrViewList; }
    vcl::TButton& Ok() { return OkBtn; }

private:
    void FormShow();
    void FormCloseQuery(bool& can_close);
    void AddrViewListClick();
    void LoadBtnClick();
    void AddrBookBtnClick();
    std::string SelectedResult() const;

    HWND m_owner;
    std::string& m_result;
    const AddressViewSettings& m_settings;
    std::string m_path;
    SelectionRows m_rows;

    vcl::TOutline& AddrViewList = vcl::Make<vcl::TOutline>(*this, "AddrViewList");
    vcl::TButton& OkBtn = vcl::Make<vcl::TButton>(*this, "OkBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
    vcl::TButton& LoadBtn = vcl::Make<vcl::TButton>(*this, "LoadBtn");
    vcl::TButton& AddrBookBtn = vcl::Make<vcl::TButton>(*this, "AddrBookBtn");
    common::TKZDialog VABDlg;
};

} // namespace vmesock
