/*
 * Puts a window around a BookEditor: menu handlers pass commands to the editor, then both outlines
 * and the status are rebuilt from what it holds. In the other direction the editor calls back
 * through EditorHost whenever it needs a question answered, a file chosen, read or written, the
 * clipboard, or an entry dialog. The editor owns the book and the selection, and the outlines are
 * only a picture of them, tied to it by equal item numbers. The caption of the name panel also
 * carries the current file out of the window: it is stored in the settings when the form is
 * destroyed and returned to the caller of OpenAddressBookEditor.
 */
#include "daemon/address_book_editor.h"

#include "daemon/book_file.h"
#include "daemon/entry_dialogs.h"

#include <common/utility.h>
#include <common/window_placement.h>
#include <vmehook.h>
#include <vmengine.h>

#include <win/clipboard_text.h>
#include <win/dos.h>

#include <text/ascii.h>

#include <algorithm>

namespace vmesock {

namespace {

constexpr const char* kCaption = "Velmora";
constexpr const char* kBookFilter = "Address Book (*.vab)|*.vab|All Files (*.*)|*.*";
constexpr const char* kDefaultBook = "vmepaddr.vab";
constexpr int kStatusHeight = 22;
constexpr int kItemPanelWidth = 90;
constexpr std::size_t kNotesShown = 10;

// A caption shows '&' as it is, not as a mnemonic.
std::string literal_caption(std::string_view text)
{
    // "Tom & Ann" becomes "Tom && Ann", which a menu draws with a single '&'.
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

// The directory part of a DOS path, with its backslash; empty for none.
std::string directory_part(const std::string& path)
{
    // A colon ends the directory too: "C:\BOOKS\A.VAB" gives "C:\BOOKS\" and "C:A.VAB" gives "C:".
    const auto slash = path.find_last_of("\\:");
    return slash == std::string::npos ? std::string {} : path.substr(0, slash + 1);
}

// The rest of what directory_part returns, so the two joined give the path again. A path without a
// separator is all name, and one that ends in a backslash gives an empty name.
std::string name_part(const std::string& path)
{
    const auto slash = path.find_last_of("\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Pointers to the menu items whose state changes later. The menus own the items; BuildMenus has to
// fill in these pointers before the first UpdateBookStatus, which uses them without a check.
struct TAddressBook::Items {
    vcl::TMenuItem* save {};
    vcl::TMenuItem* save_as {};
    vcl::TMenuItem* view {};
    vcl::TMenuItem* info1 {};
    vcl::TMenuItem* info2 {};
    // The Edit menu's and the short-cut menu's items of each command.
    vcl::TMenuItem* properties[2] {};
    vcl::TMenuItem* cut[2] {};
    vcl::TMenuItem* copy[2] {};
    vcl::TMenuItem* paste[2] {};
    vcl::TMenuItem* del[2] {};
};

// The setup is kept by reference, not copied, so the caller's object must outlive the form.
TAddressBook::TAddressBook(HWND owner, std::string initial_path, const AddressBookEditorSetup& setup)
    : vcl::TForm(nullptr, "TAddressBook")
    , m_owner(owner)
    , m_initial_path(std::move(initial_path))
    , m_setup(setup)
    , m_items(std::make_unique<Items>())
{
    SetName("AddressBook");
    SetCaption("Velmora Address Book");
    SetStyleBits(WS_MINIMIZEBOX, false);
    SetClientSize(360, 320);
    // Comes early because the list's short-cut menu and the status updates rely on the items made
    // here.
    BuildMenus();
    VABDlg.SetFilter(kBookFilter);
    VABDlg.SetOptions(common::ofHideReadOnly);
    AddressList.OnClick = [this](vcl::TObject&) { AddressListClick(); };
    AddressList.SetPopupMenu(&RC_POPUP);
    vcl::TFont font;
    font.Name = "System";
    font.Size = 13;
    font.Bold = true;
    AddressList.SetFont(font);
    StatusNamePanel.SetAlignment(vcl::TAlignment::LeftJustify);
    StatusNamePanel.SetBevelOuter(vcl::TPanelBevel::Lowered);
    StatusItemPanel.SetAlignment(vcl::TAlignment::RightJustify);
    StatusItemPanel.SetBevelOuter(vcl::TPanelBevel::Lowered);
    StatusMainPanel.SetBevelOuter(vcl::TPanelBevel::None);
    OnCreate = [this](vcl::TObject&) { FormCreate(); };
    OnShow = [this](vcl::TObject&) { FormShow(); };
    OnCloseQuery = [this](vcl::TObject&, bool& can_close) { FormCloseQuery(can_close); };
    OnDestroy = [this](vcl::TObject&) { FormDestroy(); };
    // Gives the controls a first layout; later changes of size come through WM_SIZE.
    PlaceControls();
}

// Defined here and not in the header because the unique_ptr member needs the full definition of
// Items to delete it.
TAddressBook::~TAddressBook() = default;

void TAddressBook::BuildMenus()
{
    using Handler = void (TAddressBook::*)();
    // Adds one item and ties it to a member function. A null handler leaves OnClick unset, as for
    // Copy, which only opens a submenu, and a key of 0 means no short cut. The handler is captured
    // by value because the item outlives this call.
    const auto add = [this](vcl::TMenuItem& parent, const char* caption, const char* name, Handler handler, vcl::TShortCut key = 0) -> vcl::TMenuItem& {
        auto& item = parent.Add(caption, name);
        item.SetShortCut(key);
        if (handler)
            item.OnClick = [this, handler](vcl::TObject&) { (this->*handler)(); };
        return item;
    };
    using vcl::scCtrl;
    using vcl::ShortCut;
    auto& file = MAIN_MENU.Items().Add("&File", "mn_File");
    add(file, "&New", "mn_New", &TAddressBook::mn_NewClick, ShortCut('N', scCtrl));
    add(file, "&Open...", "mn_Open", &TAddressBook::mn_OpenClick, ShortCut('O', scCtrl));
    m_items->save = &add(file, "&Save", "mn_Save", &TAddressBook::mn_SaveClick, ShortCut('S', scCtrl));
    m_items->save_as = &add(file, "Save &As...", "mn_SaveAs", &TAddressBook::mn_SaveAsClick, ShortCut('A', scCtrl));
    file.Add("-");
    add(file, "E&xit", "mn_Exit", &TAddressBook::mn_ExitClick);

    // The Edit menu and the short-cut menu hold the same commands.
    const auto edit_commands = [&](vcl::TMenuItem& menu, const char* prefix, bool popup) {
        // Slot 0 is the Edit menu and slot 1 the short-cut menu, the same order UpdateBookStatus
        // walks through.
        const int slot = popup ? 1 : 0;
        const auto name = [prefix](const char* rest) { return std::string(prefix) + rest; };
        // Keys are given to the Edit menu alone, so each key combination belongs to one item.
        const auto key = [popup](vcl::TShortCut k) { return popup ? vcl::TShortCut { 0 } : k; };
        m_items->properties[slot] = &add(menu, "&Properties...", name("Properties").c_str(), &TAddressBook::SharedPropertiesClick, key(ShortCut('P', scCtrl)));
        if (popup)
            menu.Add("-");
        // The Edit menu's item is mn_Ins_New because mn_New is already File, New; the short-cut
        // menu has no such clash and uses rc_pu_New.
        add(menu, "&New...", name(popup ? "New" : "Ins_New").c_str(), &TAddressBook::SharedNewClick, key(ShortCut(VK_INSERT, 0)));
        if (popup)
            menu.Add("-");
        m_items->cut[slot] = &add(menu, popup ? "Cu&t" : "Cut", name("Cut").c_str(), &TAddressBook::SharedCutClick, key(ShortCut('X', scCtrl)));
        // Disabling this parent is enough to close off the three copy commands below it, so only
        // the parent is remembered.
        auto& copy = add(menu, "&Copy", name("Copy").c_str(), nullptr);
        m_items->copy[slot] = &copy;
        add(copy, "E-&Mail && Info", name("EMailInfo").c_str(), &TAddressBook::SharedEMailInfoClick, key(ShortCut('C', scCtrl)));
        add(copy, "&E-Mail", name("EMail").c_str(), &TAddressBook::SharedEMailClick, key(ShortCut('E', scCtrl)));
        add(copy, "&Info", name("Info").c_str(), &TAddressBook::SharedInfoClick, key(ShortCut('I', scCtrl)));
        m_items->paste[slot] = &add(menu, popup ? "P&aste" : "Paste", name("Paste").c_str(), &TAddressBook::SharedPasteClick, key(ShortCut('V', scCtrl)));
        m_items->del[slot] = &add(menu, "&Delete", name("Delete").c_str(), &TAddressBook::SharedDeleteClick, key(ShortCut(VK_DELETE, scCtrl)));
    };
    auto& edit = MAIN_MENU.Items().Add("&Edit", "mn_Edit");
    edit_commands(edit, "mn_", false);
    auto& help = MAIN_MENU.Items().Add("&Help", "mn_Help");
    add(help, "&About...", "mn_About", &TAddressBook::mn_AboutClick, ShortCut('T', scCtrl));
    SetMenu(&MAIN_MENU);

    m_items->view = &add(RC_POPUP.Items(), "&View", "rc_pu_View", &TAddressBook::rc_pu_ViewClick);
    RC_POPUP.Items().Add("-");
    edit_commands(RC_POPUP.Items(), "rc_pu_", true);
    RC_POPUP.OnPopup = [this](vcl::TObject&) { RC_POPUPPopup(); };
    // The captions stay empty until rc_pu_ViewClick fills them with the texts of the selected
    // item.
    m_items->info1 = &add(INFO_POPUP.Items(), "", "i_pu_INFO1", &TAddressBook::i_pu_INFO1Click);
    m_items->info2 = &add(INFO_POPUP.Items(), "", "i_pu_INFO2", &TAddressBook::i_pu_INFO2Click);
}

void TAddressBook::PlaceControls()
{
    RECT client {};
    if (HandleAllocated())
        GetClientRect(Handle(), &client);
    // Without a window the rectangle stays zero, and the lower limits give 40 by 42: the list is
    // then 20 high above the status bar of 22. They also keep sizes from turning negative in a
    // very small window.
    const int width = std::max<int>(client.right - client.left, 40);
    const int height = std::max<int>(client.bottom - client.top, kStatusHeight + 20);
    AddressList.SetBounds(0, 0, width, height - kStatusHeight);
    AddrInfoList.SetBounds(0, 0, width, height - kStatusHeight);
    StatusMainPanel.SetBounds(0, height - kStatusHeight, width, kStatusHeight);
    // At a client width of 360 the name gets 270 and the count 90. At 40 the difference would be
    // -50, so the name is held at 10 and the count takes the other 30.
    const int name_width = std::max(width - kItemPanelWidth, 10);
    StatusNamePanel.SetBounds(0, 0, name_width, kStatusHeight);
    StatusItemPanel.SetBounds(name_width, 0, width - name_width, kStatusHeight);
}

LRESULT TAddressBook::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        // The form handles the new size first, so that PlaceControls measures the client area as
        // it is now.
        const LRESULT result = TForm::WndProc(message, wParam, lParam);
        PlaceControls();
        return result;
    }
    // Paste follows the clipboard whenever a menu opens.
    if (message == WM_INITMENU)
        UpdateBookStatus();
    return TForm::WndProc(message, wParam, lParam);
}

// ---- The form's events ----

void TAddressBook::FormCreate() { AddrInfoList.Hide(); }

void TAddressBook::FormShow()
{
    // The book is loaded and named before anything is drawn, since ShowBook and UpdateBookStatus
    // both read from the editor.
    m_editor.load(m_initial_path);
    m_editor.set_file(m_initial_path);
    ShowBook();
    UpdateBookStatus();
    // Done here because the window handle exists by now; OpenAddressBookEditor frees the slot
    // after the form has gone.
    REGISTEREPDHANDLE(1, Handle());
    common::CenterOverOwner(m_owner, Handle(), 0, 0);
}

void TAddressBook::FormCloseQuery(bool& can_close)
{
    // An unchanged book closes without a question. For a changed one, any answer except a failed
    // save lets the window close.
    can_close = true;
    if (!m_editor.book().changed())
        return;
    // A book whose save failed stays open, so that it can be saved elsewhere.
    can_close = m_editor.ask_save() != SaveAnswer::Failed;
    // The attempt may have changed the file name or the unsaved state, and the window may stay
    // open to show it.
    UpdateBookStatus();
}

void TAddressBook::FormDestroy()
{
    // Reads the file back from the caption that UpdateBookStatus set. A book without a name, or
    // one whose file does not exist, leaves the setting as it was, so the setting is not pointed
    // at a missing file from here.
    const std::string path = StatusNamePanel.Caption();
    if (!path.empty() && !m_setup.settings_path.empty() && FileExists(path))
        common::WriteIniString("E-Mail/Post", "AddressBook", path.c_str(), m_setup.settings_path.c_str());
}

// ---- Showing the book ----

void TAddressBook::ShowBook()
{
    // While this is set AddressListClick ignores clicks, so events raised by the rebuild cannot
    // overwrite the editor's selection with a half-filled list's.
    m_showing_book = true;
    AddressList.BeginUpdate();
    AddrInfoList.BeginUpdate();
    AddressList.Clear();
    AddrInfoList.Clear();
    int folder = 0;
    // Items arrive in book order, each folder before its entries, and both outlines get the same
    // sequence. Row n is therefore item n of the book in either list: Friends, ann, Work become 1,
    // 2, 3, with ann added under row 1. Selecting by number depends on this.
    for (const BookItem& item : m_editor.book().items()) {
        if (item.level == 1) {
            folder = AddressList.AddChild(0, item.text);
            AddrInfoList.AddChild(0, item.info);
        } else {
            AddressList.AddChild(folder, item.text);
            AddrInfoList.AddChild(folder, item.info);
        }
    }
    AddressList.FullExpand();
    AddrInfoList.FullExpand();
    AddressList.EndUpdate();
    AddrInfoList.EndUpdate();
    // Clear dropped the selection, so it is set again from the editor, after the rows exist and
    // while clicks are still ignored.
    AddressList.SetSelectedItem(m_editor.selected());
    m_showing_book = false;
}

template <class Command>
void TAddressBook::Run(Command&& command)
{
    // The redraw follows whether or not the command changed anything, since a cancelled dialog is
    // not reported back here. The list comes first, then the status.
    command();
    ShowBook();
    UpdateBookStatus();
}

void TAddressBook::UpdateBookStatus()
{
    // One snapshot serves the menus and the panels, so they cannot disagree with each other.
    const BookStatus status = m_editor.status();
    m_items->save->SetEnabled(status.save);
    m_items->save_as->SetEnabled(status.save_as);
    for (int i = 0; i < 2; ++i) {
        m_items->properties[i]->SetEnabled(status.properties);
        m_items->cut[i]->SetEnabled(status.cut);
        m_items->copy[i]->SetEnabled(status.copy);
        m_items->del[i]->SetEnabled(status.del);
        m_items->paste[i]->SetEnabled(status.paste);
    }
    m_items->view->SetEnabled(status.view);
    // More than display: FormDestroy and OpenAddressBookEditor take the current file from this
    // caption.
    StatusNamePanel.SetCaption(status.file_name);
    StatusItemPanel.SetCaption(status.item_count);
    // A changed book shows its status in red.
    const gdi::Rgb colour = status.changed ? kChangedColour : gdi::colors::black;
    // Both panels must get the same colour, because StatusRed asks for red on both.
    StatusNamePanel.SetFontColor(colour);
    StatusItemPanel.SetFontColor(colour);
}

void TAddressBook::AddressListClick()
{
    if (m_showing_book)
        return;
    // The row number can be handed over as it is, because ShowBook keeps rows and book items in
    // step.
    m_editor.select(AddressList.SelectedItem());
    UpdateBookStatus();
}

void TAddressBook::AskSaveAddressBook()
{
    // Unlike Run this leaves the outlines alone: saving may change the file name and the unsaved
    // mark, which the status shows.
    m_editor.ask_save();
    UpdateBookStatus();
}

// ---- The menus ----

void TAddressBook::mn_NewClick() { Run([this] { m_editor.file_new(); }); }
void TAddressBook::mn_OpenClick() { Run([this] { m_editor.file_open(); }); }
void TAddressBook::mn_SaveClick() { Run([this] { m_editor.file_save(); }); }
void TAddressBook::mn_SaveAsClick() { Run([this] { m_editor.file_save_as(); }); }
// Goes through FormCloseQuery, so Exit asks about unsaved changes just as closing the window does.
void TAddressBook::mn_ExitClick() { Close(); }

void TAddressBook::mn_AboutClick()
{
    VMETELLUSER(Handle(), "Version: 1.0.0", "About Velmora Address Book", 0x40, 0x40, 0, 0, 2);
}

void TAddressBook::SharedPropertiesClick() { Run([this] { m_editor.properties(); }); }
void TAddressBook::SharedNewClick() { Run([this] { m_editor.new_item(); }); }
void TAddressBook::SharedCutClick() { Run([this] { m_editor.cut(); }); }
// Copying leaves the book as it is, but going through Run also refreshes the status, so Paste can
// become available right after a copy.
void TAddressBook::SharedEMailInfoClick() { Run([this] { m_editor.copy(CopyKind::EMailAndInfo); }); }
void TAddressBook::SharedEMailClick() { Run([this] { m_editor.copy(CopyKind::EMail); }); }
void TAddressBook::SharedInfoClick() { Run([this] { m_editor.copy(CopyKind::Info); }); }
void TAddressBook::SharedPasteClick() { Run([this] { m_editor.paste(); }); }
void TAddressBook::SharedDeleteClick() { Run([this] { m_editor.remove(); }); }

void TAddressBook::RC_POPUPPopup()
{
    if (m_editor.book().empty()) {
        PostMessage(Handle(), WM_LBUTTONDOWN, 0, 0);
    } else {
        // The item under the mouse becomes the selection, as a left click there makes it.
        POINT at {};
        // The cursor is given in screen coordinates, while a mouse message carries positions
        // within the list's own client area.
        GetCursorPos(&at);
        ScreenToClient(AddressList.Handle(), &at);
        const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
        // Sent and not posted, so the list has handled the click and the editor knows the new
        // selection before the status update below decides which items are enabled.
        SendMessage(AddressList.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, where);
        SendMessage(AddressList.Handle(), WM_LBUTTONUP, 0, where);
    }
    UpdateBookStatus();
}

void TAddressBook::rc_pu_ViewClick()
{
    // Works on the editor's selection; on a right click RC_POPUPPopup has already moved that to
    // the item under the mouse.
    const auto [address, info] = m_editor.view_texts();
    m_items->info1->SetCaption(literal_caption(address));
    m_items->info2->SetCaption(literal_caption(info));
    POINT at {};
    GetCursorPos(&at);
    INFO_POPUP.Popup(at.x, at.y);
}

// Copies from the editor and not from the menu caption, so a doubled '&' does not reach the
// clipboard. False is the address and true the info. Neither goes through Run, as book and
// selection stay the same; Paste is brought up to date when a menu next opens.
void TAddressBook::i_pu_INFO1Click() { m_editor.copy_view_text(false); }
void TAddressBook::i_pu_INFO2Click() { m_editor.copy_view_text(true); }

// ---- EditorHost ----

bool TAddressBook::ask(std::string_view question)
{
    // The save question defaults to Yes; overwriting and appending to No.
    const bool save = question == kAskSaveBook;
    // The default is picked by comparing the question's text with kAskSaveBook, so a save question
    // worded differently would default to No. Any result other than IDYES counts as no. The view
    // is copied into a string because the call needs a terminated text.
    return VMETELLUSER(Handle(), std::string(question).c_str(), kCaption, save ? 0x24 : 0x124, 0x20, 9, save ? IDYES : IDNO, 2) == IDYES;
}

void TAddressBook::tell(EditorNotice notice)
{
    // A notice without a case here would show an empty box, so a new EditorNotice value needs its
    // text added to the switch.
    std::string_view text;
    switch (notice) {
    case EditorNotice::FolderFull:
        text = kFolderFull;
        break;
    case EditorNotice::SelectionEmpty:
        text = kSelectionEmpty;
        break;
    case EditorNotice::SaveFailed:
        text = kBookSaveFailed;
        break;
    case EditorNotice::ReadFailed:
        text = kBookReadFailed;
        break;
    }
    VMETELLUSER(Handle(), std::string(text).c_str(), kCaption, 0x30, 0x30, 7, 0, 2);
}

void TAddressBook::tell_not_taken(const std::vector<BookReadNote>& notes)
{
    std::string text = "Address Book lines not taken:";
    for (std::size_t i = 0; i < notes.size() && i < kNotesShown; ++i)
        text += "\n" + (notes[i].line > 0 ? "line " + std::to_string(notes[i].line) + ": " : std::string {}) + notes[i].why;
    if (notes.size() > kNotesShown)
        text += "\nand " + std::to_string(notes.size() - kNotesShown) + " more";
    VMETELLUSER(Handle(), text.c_str(), kCaption, 0x30, 0x30, 7, 0, 2);
}

std::optional<std::string> TAddressBook::choose_file(BookFileDialog dialog, const std::string& current)
{
    const char* title = dialog == BookFileDialog::Open ? "Select a Velmora Address Book"
        : dialog == BookFileDialog::Save                 ? "Save Velmora Address Book"
                                                         : "Save Velmora Address Book As";
    VABDlg.SetTitle(title);
    // The dialog object is reused, so name and directory are reset first; otherwise the last
    // choice would show through when there is no current file.
    VABDlg.SetFileName("*.vab");
    VABDlg.SetInitialDir("");
    // With C:\BOOKS\A.VAB current, the dialogs start in C:\BOOKS\. The two save dialogs also offer
    // A.VAB, while Open keeps the pattern so that it lists the books there.
    if (!current.empty() && FileExists(current)) {
        VABDlg.SetInitialDir(directory_part(current));
        if (dialog != BookFileDialog::Open)
            VABDlg.SetFileName(name_part(current));
    }
    // No value means the user cancelled, which the editor can tell apart from an empty name.
    if (!VABDlg.Execute(Handle(), 0, 0))
        return std::nullopt;
    return VABDlg.FileName();
}

bool TAddressBook::file_exists(const std::string& path) { return FileExists(path); }

std::optional<std::string> TAddressBook::read_file(const std::string& path) { return read_book_file(path); }

bool TAddressBook::write_file(const std::string& path, std::string_view bytes)
{
    // Shows the wait cursor during the write. The former cursor comes back after a failed write
    // too, since failure is a return value here.
    const HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
    const bool written = write_book_file(path, bytes);
    SetCursor(before);
    return written;
}

std::optional<std::string> TAddressBook::clipboard_text() { return win::clipboard_text(Handle()); }

void TAddressBook::set_clipboard_text(const std::string& text) { CopyTextToClipboard(Handle(), text); }

bool TAddressBook::entry_properties(AddressBook& book, int index)
{
    // A dialog supplied in the setup takes precedence; an unset function tests false and leads to
    // the daemon's own dialog. Either way this window is the owner.
    return m_setup.entry_properties ? m_setup.entry_properties(Handle(), book, index) : OpenEntryProperties(Handle(), book, index);
}

int TAddressBook::new_address(AddressBook& book, int index)
{
    return m_setup.new_address ? m_setup.new_address(Handle(), book, index) : OpenNewAddress(Handle(), book, index);
}

// ---- The editor's run ----

bool CopyTextToClipboard(HWND owner, const std::string& text) { return win::copy_text_to_clipboard(owner, text); }

std::string OpenAddressBookEditor(HWND owner, const std::string& path, const AddressBookEditorSetup& setup)
{
    // The fallback is used for an empty path and for one that names no file. It is not itself
    // checked for existence, and the directory must end in a backslash because the name is simply
    // appended.
    const std::string book = !path.empty() && FileExists(path) ? path : setup.program_directory + kDefaultBook;
    std::string current;
    {
        // The inner block ends the form's life before the slot is released; the file name has to
        // be copied out first, as the panel goes with the form.
        auto form = vcl::MakeOwned<TAddressBook>(owner, book, setup);
        form->ShowModal();
        current = form->NamePanel().Caption();
    }
    // Registering happened in FormShow, so this is its counterpart once the modal run is over.
    UNREGISTEREPDHANDLE(1);
    return current;
}

} // namespace vmesock
