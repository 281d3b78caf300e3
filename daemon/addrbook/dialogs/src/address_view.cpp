/*
 * Runs the modal dialog in which an entry or folder of an address book is picked. OpenAddressView
 * owns the form for one run; FormShow takes the book path from the settings, and LoadAddressList
 * fills m_rows and the outline together, so that the selected item can be turned into a result.
 * The Load and Address Book buttons can replace the path and refill the list. FormCloseQuery
 * stores the path and puts the selection straight into the caller's string.
 */
#include "daemon/address_view.h"

#include "daemon/book_file.h"

#include <common/utility.h>
#include <common/window_placement.h>
#include <text/ascii.h>
#include <vmehook.h>
#include <vmengine.h>

#include <win/user.h>

namespace vmesock {

namespace {

constexpr std::uint8_t kSelectionSlot = 2;
constexpr const char* kSection = "E-Mail/Post";
constexpr const char* kBookKey = "AddressBook";
constexpr const char* kDefaultBook = "vmepaddr.vab";

// Keeps the separator: "C:\books\a.vab" gives "C:\books\", "C:a.vab" gives "C:", and a bare file
// name gives an empty string.
std::string directory_of(const std::string& path)
{
    const auto slash = path.find_last_of("\\:");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Puts the earlier cursor back on every way out of a scope; a copy would put it back a second
// time, so copying is deleted.
class WaitCursor {
public:
    WaitCursor()
        : m_before(SetCursor(LoadCursor(0, IDC_WAIT)))
    {
    }
    ~WaitCursor() { SetCursor(m_before); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_before;
};

} // namespace

TAddressView::TAddressView(HWND owner, std::string& result, const AddressViewSettings& settings)
    : vcl::TForm(nullptr, "TAddressView")
    , m_owner(owner)
    , m_result(result)
    , m_settings(settings)
{
    SetName("AddressView");
    SetCaption("Select Address");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetClientSize(400, 300);
    AddrViewList.SetBounds(8, 8, 284, 284);
    vcl::TFont font = AddrViewList.Font();
    font.Name = "System";
    font.Size = 13;
    font.Bold = true;
    AddrViewList.SetFont(font);
    AddrViewList.OnClick = [this](vcl::TObject&) { AddrViewListClick(); };
    OkBtn.SetCaption("OK");
    OkBtn.SetDefault(true);
    OkBtn.SetModalResult(vcl::mrOk);
    OkBtn.SetBounds(304, 8, 88, 28);
    CancelBtn.SetCaption("Cancel");
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(vcl::mrCancel);
    CancelBtn.SetBounds(304, 44, 88, 28);
    LoadBtn.SetCaption("Load...");
    LoadBtn.SetBounds(304, 96, 88, 28);
    LoadBtn.OnClick = [this](vcl::TObject&) { LoadBtnClick(); };
    AddrBookBtn.SetCaption("Address Book");
    AddrBookBtn.SetBounds(304, 132, 88, 28);
    AddrBookBtn.OnClick = [this](vcl::TObject&) { AddrBookBtnClick(); };
    VABDlg.SetFilter("Address Book (*.vab)|*.vab|All Files (*.*)|*.*");
    VABDlg.SetTitle("Select a Velmora Address Book");
    VABDlg.SetOptions(common::ofHideReadOnly);
    OnShow = [this](vcl::TObject&) { FormShow(); };
    OnCloseQuery = [this](vcl::TObject&, bool& can_close) { FormCloseQuery(can_close); };
}

// Rows enter the outline in the order of m_rows, because SelectedResult matches the outline's
// selected item against m_rows. Keep the two in step, or the wrong address is handed back.
bool TAddressView::LoadAddressList(const std::string& path)
{
    AddrViewList.Clear();
    m_rows.clear();
    WaitCursor wait;
    const auto bytes = read_book_file(path);
    m_rows = selection_rows(bytes ? *bytes : std::string());
    AddrViewList.BeginUpdate();
    // Outline index of the latest level 1 row; the rows of other levels that follow become its
    // children.
    int folder = 0;
    for (const SelectionRow& row : m_rows) {
        if (row.level == 1)
            folder = AddrViewList.Add(0, row.text);
        else
            AddrViewList.AddChild(folder, row.text);
    }
    AddrViewList.EndUpdate();
    // Refilling the list is not a click, so the state of OK is worked out again here.
    AddrViewListClick();
    return bytes.has_value();
}

std::string TAddressView::SelectedResult() const { return selection_result(m_rows, AddrViewList.SelectedItem()); }

void TAddressView::AddrViewListClick()
{
    // OK only while the selected item gives an address the daemon can send to.
    OkBtn.SetEnabled(!SelectedResult().empty());
}

void TAddressView::FormShow()
{
    m_path = common::ReadIniStr(kSection, kBookKey, m_settings.program_directory + kDefaultBook, 256, m_settings.settings_path);
    LoadAddressList(m_path);
    REGISTEREPDHANDLE(kSelectionSlot, static_cast<std::uint16_t>(Handle()));
    common::CenterOverOwner(m_owner, Handle(), 0, 0);
}

void TAddressView::LoadBtnClick()
{
    VABDlg.SetFileName("*.vab");
    if (common::FileExistsStr(m_path))
        VABDlg.SetInitialDir(directory_of(m_path));
    // Cancelling leaves both the list and the path as they were.
    if (!VABDlg.Execute(Handle(), 0, 0))
        return;
    const std::string chosen = VABDlg.FileName();
    LoadAddressList(chosen);
    m_path = chosen;
}

void TAddressView::AddrBookBtnClick()
{
    if (!m_settings.open_editor) {
        VMETELLUSER(Handle(), kNoAddressBookEditor, "Velmora", MB_ICONINFORMATION, MB_ICONINFORMATION, 0, 0, 2);
    } else {
        const std::string edited = m_settings.open_editor(Handle(), m_path);
        // The question comes only when the editor closed with another book, compared without case.
        // On No the old path stays, yet the list is read again below, since the editor may have
        // changed that file.
        if (!edited.empty() && !text::same_text(edited, m_path)
            && VMETELLUSER(Handle(), kTransferQuestion, "Velmora", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, MB_ICONQUESTION, 9,
                   IDNO, 2)
                == IDYES)
            m_path = edited;
    }
    LoadAddressList(m_path);
}

// The path is stored before the modal result is looked at, so Cancel keeps the last book too; a
// path with no file behind it is not written.
void TAddressView::FormCloseQuery(bool& can_close)
{
    can_close = true;
    m_result.clear();
    if (common::FileExistsStr(m_path))
        common::WriteIniStr(kSection, kBookKey, m_path, m_settings.settings_path);
    if (ModalResult() != vcl::mrOk)
        return;
    WaitCursor wait;
    m_result = SelectedResult();
    // OK may come by other ways than the button (the Enter key, a script):
    // with nothing to hand back the dialog stays open.
    can_close = !m_result.empty();
}

bool OpenAddressView(HWND owner, std::string& result, const AddressViewSettings& settings)
{
    result.clear();
    bool chosen = false;
    {
        // The form holds `result` and `settings` by reference, so both must outlive it. The inner
        // block destroys the form before the slot is given up.
        TAddressView view(owner, result, settings);
        view.AfterConstruction();
        chosen = view.ShowModal() == vcl::mrOk;
    }
    if (!chosen)
        result.clear();
    UNREGISTEREPDHANDLE(kSelectionSlot);
    return chosen;
}

} // namespace vmesock
