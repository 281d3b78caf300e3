// The Decode page of the notebook: what follows a decode, the code type, the
// output directory and who names the files, and the list of extensions the
// decoder takes with its Associate button.
#include "coding_option_forms.h"
#include "control_at.h"
#include "notebook_page.h"

#include <velmora/main_texts.h>

#include <common/utility.h>
#include <vcl/extctrls.h>
#include <vcl/stdctrls.h>
#include <win/messages.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

namespace velmora {

namespace {

constexpr WORD kVkInsert = 0x2D;
constexpr WORD kVkDelete = 0x2E;

// The main program's file, from the instance of its window.
std::string program_path(HWND main)
{
    // Zeroed, so a failed lookup gives an empty string.
    char path[260] = {};
    GetModuleFileName(static_cast<HINSTANCE>(GetWindowWord(main, GWW_HINSTANCE)), path, sizeof path);
    return path;
}

// Holds the page's state in two places. The extension list is edited directly in m_decode, while
// the other settings live in the controls until Values collects them. Nothing here reaches the
// settings file before Save, but the Base64 dialog and Associate write at once.
class DecodePageForm final : public NotebookPage {
public:
    explicit DecodePageForm(PageHost& host)
        : m_host(host)
    {
    }

    void Build(vcl::TGroupBox& g) override
    {
        const auto box = [&g](const char* name, int x, int y, const char* caption) -> vcl::TCheckBox& {
            return at<vcl::TCheckBox>(g, name, x, y, 140, 20, caption);
        };
        de_DumpDirectory = &box("de_DumpDirectory", 10, 18, "Du&mp Files");
        de_RunDecoded = &box("de_RunDecoded", 160, 18, "&Run Decoded");
        de_ForceES = &box("de_ForceES", 10, 40, "Sort b&y Extension");
        de_UNZIPAfter = &box("de_UNZIPAfter", 160, 40, "UN&ZIP After");
        de_TandrelFirst = &box("de_TandrelFirst", 10, 62, "Ta&ndrel First");
        de_DumpDirectory->OnClick = [this](vcl::TObject&) { ExclusiveBoxes(*de_DumpDirectory, *de_TandrelFirst); };
        de_TandrelFirst->OnClick = [this](vcl::TObject&) { ExclusiveBoxes(*de_TandrelFirst, *de_DumpDirectory); };
        de_RunDecoded->OnClick = [this](vcl::TObject&) { RunDecodedClicked(); };
        // Lets other users of the host read or clear this box without knowing the class. The
        // functions capture this page, so they hold only while it lives.
        m_host.links.run_decoded = [this] { return de_RunDecoded->Checked(); };
        m_host.links.clear_run_decoded = [this] { de_RunDecoded->SetChecked(false); };
        at<vcl::TLabel>(g, "Label28", 10, 92, 70, 16, "Code Ty&pe:");
        de_DecCode = &at<vcl::TComboBox>(g, "de_DecCode", 82, 88, 130, 22, nullptr, vcl::TComboBoxStyle::DropDownList);
        // The order is the stored code: Show and DecodeCodeChanged use the index as code_type, so
        // UUE is 0, User Defined 2 and BASE64 3. Inserting an item would change the meaning of
        // saved settings.
        de_DecCode->Items().Assign({ "UUE", "XXE", "User Defined", "BASE64 (MIME)", "BINHEX", "BTOA", "BOO", "Auto-1", "Auto-2" });
        de_DecCode->OnChange = [this](vcl::TObject&) { DecodeCodeChanged(); };
        Decoded_File_Directory = &at<vcl::TRadioGroup>(g, "Decoded_File_Directory", 10, 118, 290, 90, "Decoded File Direc&tory");
        // The index is stored as dir_option: 0 for the input file's location, 1 for asking on
        // decode, 2 for the directory in de_SetDDir.
        Decoded_File_Directory->Items().Assign({ "Def&ault to location of Input file", "User select &on Decode", "&Set: " });
        de_SetDDir = &at<vcl::TEdit>(g, "de_SetDDir", 60, 182, 194, 22, nullptr);
        de_SetDDir->SetMaxLength(255);
        auto& de_QM1 = at<vcl::TButton>(g, "de_QM1", 258, 182, 32, 22, "...");
        de_QM1.OnClick = [this](vcl::TObject&) {
            m_host.browse_directory(*de_SetDDir, "Decoded File Directory");
        };
        // The field and its button lie over the directory choices, beside "Set:".
        de_SetDDir->BringToFront();
        de_QM1.BringToFront();
        auto& names = at<vcl::TGroupBox>(g, "Decoded_File_Name", 10, 212, 290, 64, "Decoded &File Name");
        de_NameVelmora = &at<vcl::TRadioButton>(names, "de_NameVelmora", 8, 20, 130, 20, "&Velmora select");
        de_NameUser = &at<vcl::TRadioButton>(names, "de_NameUser", 148, 20, 130, 20, "&User select");
        auto& ext = at<vcl::TGroupBox>(g, "Decode_Extensions", 308, 14, 146, 262, "Decode E&xtensions (Max = 50)");
        sd_NewDecExt = &at<vcl::TEdit>(ext, "sd_NewDecExt", 8, 20, 60, 22, nullptr);
        sd_NewDecExt->SetMaxLength(4);
        // Uses sd_AddDecExt, which is still null here, so the field's text must not change until
        // that button is made below.
        sd_NewDecExt->OnChange = [this](vcl::TObject&) { sd_AddDecExt->SetEnabled(!sd_NewDecExt->Text().empty()); };
        sd_NewDecExt->OnKeyDown = [this](vcl::TObject&, WORD& key, vcl::TShiftState shift) {
            // A key press bypasses the button, so its enabled state is checked here to keep an
            // empty text out. Insert with Shift, Ctrl or Alt is left to the edit field.
            if (key == kVkInsert && shift == 0 && sd_AddDecExt->Enabled())
                AddExtension();
        };
        sd_AddDecExt = &at<vcl::TButton>(ext, "sd_AddDecExt", 72, 20, 30, 22, "+");
        sd_AddDecExt->OnClick = [this](vcl::TObject&) { AddExtension(); };
        sd_DelDecExt = &at<vcl::TButton>(ext, "sd_DelDecExt", 106, 20, 30, 22, "-");
        sd_DelDecExt->OnClick = [this](vcl::TObject&) { DeleteExtension(); };
        sd_ListDecExt = &at<vcl::TListBox>(ext, "sd_ListDecExt", 8, 48, 128, 150, nullptr);
        sd_ListDecExt->OnDblClick = [this](vcl::TObject&) { TakeSelectedExtension(); };
        sd_ListDecExt->OnKeyDown = [this](vcl::TObject&, WORD& key, vcl::TShiftState) {
            if (key == kVkDelete)
                DeleteExtension();
        };
        at<vcl::TLabel>(ext, "Label3", 8, 204, 70, 16, "Ext. Count:");
        sd_ExtCount = &at<vcl::TLabel>(ext, "sd_ExtCount", 80, 204, 50, 16, nullptr);
        sd_AssociateExt = &at<vcl::TButton>(ext, "sd_AssociateExt", 8, 226, 128, 26, "Assoc&iate");
        sd_AssociateExt->OnClick = [this](vcl::TObject&) { AssociateExtensions(); };
    }

    void Load(const SettingsFile& file) override { Show(load_decode_page(file)); }

    std::optional<PageRefusal> Save(PassContext& pass) const override { return save_decode_page(Values(), pass); }

private:
    void Show(const DecodePage& p)
    {
        // Keeps RunDecodedClicked and DecodeCodeChanged quiet while stored values go into the
        // controls; otherwise loading could open the Base64 dialog or switch the scanner off.
        m_loading = true;
        // The whole record is kept, because Values starts from it and the extension list is edited
        // in it.
        m_decode = p;
        de_DumpDirectory->SetChecked(p.dump_files);
        de_RunDecoded->SetChecked(p.run_decoded);
        de_ForceES->SetChecked(p.sort_by_extension);
        de_UNZIPAfter->SetChecked(p.unzip_after);
        de_TandrelFirst->SetChecked(p.tandrel_first);
        Decoded_File_Directory->SetItemIndex(p.dir_option);
        de_SetDDir->SetText(p.directory);
        de_DecCode->SetItemIndex(p.code_type);
        // The tag holds the last accepted code, which can differ from the shown item while
        // DecodeCodeChanged is still asking.
        de_DecCode->SetTag(p.code_type);
        (p.name_user ? de_NameUser : de_NameVelmora)->SetChecked(true);
        ShowExtensions(-1);
        // Loading does not touch the text of the new extension, so the button is matched to
        // whatever stands there.
        sd_AddDecExt->SetEnabled(!sd_NewDecExt->Text().empty());
        m_loading = false;
    }

    DecodePage Values() const
    {
        // Starting from the copy carries over the extension list, which is not read back from the
        // list box.
        DecodePage p = m_decode;
        p.dump_files = de_DumpDirectory->Checked();
        p.run_decoded = de_RunDecoded->Checked();
        p.sort_by_extension = de_ForceES->Checked();
        p.unzip_after = de_UNZIPAfter->Checked();
        p.tandrel_first = de_TandrelFirst->Checked();
        p.dir_option = static_cast<std::int16_t>(Decoded_File_Directory->ItemIndex());
        p.directory = de_SetDDir->Text();
        // Taken from the tag and not from the item index, so a choice still being checked is not
        // saved.
        p.code_type = static_cast<std::int16_t>(de_DecCode->Tag());
        p.name_user = de_NameUser->Checked();
        return p;
    }

    // Dump Files and Tandrel First are never both checked.
    static void ExclusiveBoxes(vcl::TCheckBox& clicked, vcl::TCheckBox& other)
    {
        // Ticking Dump Files unticks Tandrel First and then disables it; unticking Dump Files
        // enables it again but leaves it unticked. The same holds the other way round.
        if (clicked.Checked())
            other.SetChecked(false);
        other.SetEnabled(!clicked.Checked());
    }

    // Run Decoded and a virus scan of the decoded files exclude each other.
    void RunDecodedClicked()
    {
        // The link is empty until something sets it, so it is tested before it is called. With no
        // scanner link, or with the scanner off, there is no conflict.
        if (m_loading || !de_RunDecoded->Checked() || !m_host.links.scanner_on || !m_host.links.scanner_on())
            return;
        if (m_host.warnings())
            m_host.tell(texts::run_decoded_and_virus_scanning_are_mutually_exclusive,
                "Run Decoded", 6);
        // Runs even when warnings are off and no message was shown. It is called without a test,
        // so whoever sets scanner_on must set disable_scanner too.
        m_host.links.disable_scanner();
    }

    void DecodeCodeChanged()
    {
        if (m_loading)
            return;
        int code = de_DecCode->ItemIndex();
        // The dialog gives no result back: the code stays 3 whether it was closed with OK or
        // Cancel.
        if (code == 3)
            AskBase64Method(m_host.core, m_host.notebook());
        // A user defined code needs one character for each of the 64 six-bit values. With a table
        // of 63, say, the message appears and both the box and the tag go back to 0, UUE.
        if (code == 2 && m_host.core.engine().set(EngineText::AlternateTable, "Status_Return").size() != 64) {
            m_host.tell(texts::you_must_first_create_a_valid_code_table, "Decode Code Type");
            code = 0;
            de_DecCode->SetItemIndex(0);
        }
        de_DecCode->SetTag(code);
    }

    void ShowExtensions(int selection)
    {
        // Assigning replaces the items, so the selection has to be set again afterwards; -1
        // selects none.
        sd_ListDecExt->Items().Assign(m_decode.extensions);
        sd_ListDecExt->SetItemIndex(selection);
        sd_ExtCount->SetCaption(std::to_string(m_decode.extensions.size()));
    }

    void FocusNewExtension()
    {
        sd_NewDecExt->SelectAll();
        sd_NewDecExt->SetFocus();
    }

    void AddExtension()
    {
        // The row number is read before the list is rebuilt, so the same row is selected again
        // afterwards.
        if (add_decode_extension(m_decode.extensions, sd_NewDecExt->Text(), m_host.core.engine()))
            ShowExtensions(sd_ListDecExt->ItemIndex());
        else
            m_host.tell(texts::cant_add_that_to_list, "Decode Extension");
        // Also done after a refusal: the text is selected, so typing replaces it.
        FocusNewExtension();
    }

    void DeleteExtension()
    {
        const auto deleted = delete_decode_extension(m_decode.extensions, sd_ListDecExt->ItemIndex());
        if (!deleted)
            return;
        // The deleted extension goes back into the edit field, where + can add it again.
        sd_NewDecExt->SetText(deleted->text);
        ShowExtensions(deleted->selection);
        FocusNewExtension();
    }

    void TakeSelectedExtension()
    {
        // The index is negative when no row is selected.
        const int index = sd_ListDecExt->ItemIndex();
        if (index < 0)
            return;
        sd_NewDecExt->SetText(sd_ListDecExt->Items()[index]);
        FocusNewExtension();
    }

    void AssociateExtensions()
    {
        // Works from the list as it stands on the page, including changes not yet saved, and
        // writes to WIN.INI at once, so a later Cancel does not undo it.
        for (const Association& entry : extension_associations(m_decode.extensions, program_path(m_host.main)))
            WriteProfileString("Extensions", entry.key.c_str(), entry.value.c_str());
        // Three nulls flush the cached WIN.INI, so programs told by the broadcast below read the
        // new entries.
        WriteProfileString(nullptr, nullptr, nullptr);
        static const char kSection[] = "Extensions";
        // The section name lets receivers ignore changes that do not concern them. SendMessage
        // returns after the top-level windows have handled it.
        SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, win::lparam_from(kSection));
    }

    PageHost& m_host;
    bool m_loading { false };
    DecodePage m_decode;
    vcl::TCheckBox* de_DumpDirectory { nullptr };
    vcl::TCheckBox* de_RunDecoded { nullptr };
    vcl::TCheckBox* de_ForceES { nullptr };
    vcl::TCheckBox* de_UNZIPAfter { nullptr };
    vcl::TCheckBox* de_TandrelFirst { nullptr };
    vcl::TComboBox* de_DecCode { nullptr };
    vcl::TRadioGroup* Decoded_File_Directory { nullptr };
    vcl::TEdit* de_SetDDir { nullptr };
    vcl::TRadioButton* de_NameVelmora { nullptr };
    vcl::TRadioButton* de_NameUser { nullptr };
    vcl::TEdit* sd_NewDecExt { nullptr };
    vcl::TButton* sd_AddDecExt { nullptr };
    vcl::TButton* sd_DelDecExt { nullptr };
    vcl::TListBox* sd_ListDecExt { nullptr };
    vcl::TLabel* sd_ExtCount { nullptr };
    vcl::TButton* sd_AssociateExt { nullptr };
};

} // namespace

std::unique_ptr<NotebookPage> MakeDecodePage(PageHost& host)
{
    return std::make_unique<DecodePageForm>(host);
}

} // namespace velmora
