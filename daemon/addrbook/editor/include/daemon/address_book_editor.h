// TAddressBook "Velmora Address Book": the address-book editor of daemon
// mode 1 and of the address selection's Address Book button. A book is a
// tree of folders and entries in the outline AddressList, the info texts
// in the hidden outline AddrInfoList of the same shape; the menus and the
// short-cut menu RC_POPUP (a right click on the list) edit it through the
// editor's commands (daemon/book_editor.h), the status bar names the
// current file and counts the items, red while there are unsaved changes.
// While it is shown the editor holds slot 1 of the daemon registry.
//
// A headless desktop answers it from its answer script with its commands
// by the names of its menu items, the selection as a field of the list:
//   form name="TAddressBook" answer=rc_pu_Delete field.AddressList="Work\ann@example.org"
//   form name="TAddressBook" answer=mn_Exit
#pragma once

#include "daemon/book_editor.h"

#include <common/dialogs.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/menus.h>
#include <vcl/outline.h>

#include <win/types.h>

#include <functional>
#include <string>

namespace vmesock {

struct AddressBookEditorSetup {
    std::string settings_path;     // the suite's settings file ([E-Mail/Post] AddressBook)
    std::string program_directory; // with its trailing backslash: the default book's directory
    // The entry dialogs (Address Properties; the new item and Folder
    // Properties dialog), over the editor's book; unset, the daemon's own
    // TNewEntryEdit and TNewAddress.
    std::function<bool(HWND owner, AddressBook& book, int index)> entry_properties;
    std::function<int(HWND owner, AddressBook& book, int index)> new_address;
};

// Runs the editor modally over `owner` on the book at `path` (the default
// book when that names no file). Returns the file current when it closed
// (lower case, empty for a book without one); unregisters slot 1 afterwards.
std::string OpenAddressBookEditor(HWND owner, const std::string& path, const AddressBookEditorSetup& setup);

// Empties the clipboard and puts `text` on it as plain text.
bool CopyTextToClipboard(HWND owner, const std::string& text);

// The status bar's text colour while the book holds unsaved changes.
inline constexpr gdi::Rgb kChangedColour { 255, 0, 0 };

class TAddressBook final : public vcl::TForm, private EditorHost {
public:
    TAddressBook(HWND owner, std::string initial_path, const AddressBookEditorSetup& setup);
    ~TAddressBook() override;

    BookEditor& Editor() { return m_editor; }
    vcl::TOutline& List() { return AddressList; }
    vcl::TOutline& InfoList() { return AddrInfoList; }
    vcl::TPanel& NamePanel() { return StatusNamePanel; }
    vcl::TPanel& ItemPanel() { return StatusItemPanel; }
    // The status texts are red: the book has unsaved changes.
    bool StatusRed() const { return StatusNamePanel.FontColor() == kChangedColour && StatusItemPanel.FontColor() == kChangedColour; }

    // The handlers of the menus.
    void mn_NewClick();
    void mn_OpenClick();
    void mn_SaveClick();
    void mn_SaveAsClick();
    void mn_ExitClick();
    void mn_AboutClick();
    void SharedPropertiesClick();
    void SharedNewClick();
    void SharedCutClick();
    void SharedEMailInfoClick();
    void SharedEMailClick();
    void SharedInfoClick();
    void SharedPasteClick();
    void SharedDeleteClick();
    void rc_pu_ViewClick();
    void i_pu_INFO1Click();
    void i_pu_INFO2Click();
    void RC_POPUPPopup();
    void AddressListClick();

    void AskSaveAddressBook();
    void UpdateBookStatus();

    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Items;
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& can_close);
    void FormDestroy();
    void BuildMenus();
    void PlaceControls();
    // Shows the book in both outlines and selects the editor's item.
    void ShowBook();
    // Runs an editor command, then shows the book and its state.
    template <class Command>
    void Run(Command&& command);

    // EditorHost.
    bool ask(std::string_view question) override;
    void tell(EditorNotice notice) override;
    void tell_not_taken(const std::vector<BookReadNote>& notes) override;
    std::optional<std::string> choose_file(BookFileDialog dialog, const std::string& current) override;
    bool file_exists(const std::string& path) override;
    std::optional<std::string> read_file(const std::string& path) override;
    bool write_file(const std::string& path, std::string_view bytes) override;
    std::optional<std::string> clipboard_text() override;
    void set_clipboard_text(const std::string& text) override;
    bool entry_properties(AddressBook& book, int index) override;
    int new_address(AddressBook& book, int index) override;

    HWND m_owner;
    std::string m_initial_path;
    const AddressBookEditorSetup& m_setup;
    BookEditor m_editor { *this };
    bool m_showing_book { false };
    std::unique_ptr<Items> m_items;

    vcl::TMainMenu& MAIN_MENU = vcl::Make<vcl::TMainMenu>(*this, "MAIN_MENU");
    vcl::TPopupMenu& RC_POPUP = vcl::Make<vcl::TPopupMenu>(*this, "RC_POPUP");
    vcl::TPopupMenu& INFO_POPUP = vcl::Make<vcl::TPopupMenu>(*this, "INFO_POPUP");
    vcl::TOutline& AddressList = vcl::Make<vcl::TOutline>(*this, "AddressList");
    vcl::TOutline& AddrInfoList = vcl::Make<vcl::TOutline>(*this, "AddrInfoList");
    vcl::TPanel& StatusMainPanel = vcl::Make<vcl::TPanel>(*this, "StatusMainPanel");
    vcl::TPanel& StatusNamePanel = vcl::Make<vcl::TPanel>(static_cast<vcl::TWinControl&>(StatusMainPanel), "StatusNamePanel");
    vcl::TPanel& StatusItemPanel = vcl::Make<vcl::TPanel>(static_cast<vcl::TWinControl&>(StatusMainPanel), "StatusItemPanel");
    common::TKZDialog VABDlg;
};

} // namespace vmesock
