#include "configure_form.h"
#include "control_at.h"

#include <velmora/configuration.h>

#include <common/utility.h>
#include <common/window_placement.h>
#include <text/ascii.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/stdctrls.h>
#include <vcl/tabs.h>
#include <win/messages.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <vmhlpkey.h>

namespace velmora {

namespace {

constexpr const char* kPageCaptions[kNotebookPages] = { "Encode", "Decode", "Velmora", "Tandrel", "ZIP/UNZIP", "Hook App", "TCP/IP", "E-Mail/Post",
    "Misc." };
constexpr const char* kGroupNames[kNotebookPages] = { "EncodeConfig", "DecodeConfig", "VelmoraConfig", "TandrelConfig", "ZIPUNZIPConfig",
    "HookAppConfig", "TCPIPConfig", "EMailPostConfig", "MiscConfig" };
constexpr const char* kGroupCaptions[kNotebookPages] = { "Encode Options", "Decode Options", "Velmora Options", "Tandrel Options",
    "ZIP/UNZIP Options", "Hook Application Options", "TCP/IP Options", "E-Mail/Post Options", "Miscellaneous Options" };
constexpr const char* kDirectoryChoices[] = { "Def&ault to location of Input file", "User select &on Encode", "&Set: " };
constexpr WORD kVkInsert = 0x2D;
constexpr WORD kVkDelete = 0x2E;

// The main program's file, from the instance of its window.
std::string program_path(HWND main)
{
    char path[260] = {};
    GetModuleFileName(static_cast<HINSTANCE>(GetWindowWord(main, GWW_HINSTANCE)), path, sizeof path);
    return path;
}

class TCONFIGURE final : public vcl::TForm {
public:
    TCONFIGURE(MainCore& core, HWND main, int page)
        : vcl::TForm(nullptr, "TCONFIGURE")
        , m_core(core)
        , m_main(main)
        , m_start_page(notebook_start_page(page))
    {
        SetName("CONFIGURE");
        SetCaption("Configure Velmora");
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 573, 313);
        SetClientSize(573, 313);
        VelmoraNotebook.SetBounds(0, 0, 470, 287);
        TabSet.SetBounds(0, 289, 470, 24);
        ButtonPanel.SetBounds(472, 0, 101, 313);
        for (int i = 0; i < kNotebookPages; ++i) {
            vcl::TPage& p = VelmoraNotebook.AddPage(kPageCaptions[i]);
            p.SetBounds(0, 0, 470, 287);
            m_groups[i] = &at<vcl::TGroupBox>(p, kGroupNames[i], 4, 2, 462, 282, kGroupCaptions[i]);
            TabSet.Tabs().Add(kPageCaptions[i]);
        }
        BuildEncodePage(*m_groups[0]);
        BuildDecodePage(*m_groups[1]);
        BuildButtons();
        TabSet.OnChange = [this](vcl::TObject&, int tab, bool& allow) {
            allow = true;
            VelmoraNotebook.SetPageIndex(tab);
        };
        OnShow = [this](vcl::TObject&) { FormShow(); };
        OnCloseQuery = [this](vcl::TObject&, bool& can_close) { FormCloseQuery(can_close); };
    }

private:
    vcl::TCheckBox& box(vcl::TWinControl& parent, const char* name, int x, int y, const char* caption)
    {
        return at<vcl::TCheckBox>(parent, name, x, y, 140, 20, caption);
    }

    int tell(const std::string& text, const std::string& caption, int sound = 8)
    {
        return tell_user(m_core.engine(), Handle(), text, caption, MB_ICONEXCLAMATION, sound, 0);
    }

    // ---- page 0 ----

    void BuildEncodePage(vcl::TGroupBox& g)
    {
        static constexpr const char* kNames[] = { "en_LCheckSum", "en_FCheckSum", "en_Headers", "en_FileDesc", "en_Descriptive", "en_AddTable",
            "en_EMBLFiles", "en_OneSingle", "en_AllOneFile", "en_NumByExt", "en_ZipFirst", "en_EMailEncode" };
        static constexpr const char* kCaptions[] = { "Line Chec&ksums", "&File Checksums", "Fil&e Headers", "File Desc&ription", "Descripti&ve Name",
            "I&nclude Table", "Make EM&BL Files", "Sin&gle File", "All &In One File", "Number b&y Ext.", "&ZIP First", "Auto E-Mai&l/Post" };
        for (int i = 0; i < 12; ++i)
            m_en[i] = &box(g, kNames[i], 10 + (i % 3) * 150, 18 + (i / 3) * 22, kCaptions[i]);
        m_en[2]->OnClick = [this](vcl::TObject&) { HeadersClicked(); };
        en_BLPerFileLabel = &at<vcl::TLabel>(g, "en_BLPerFileLabel", 10, 110, 220, 16, nullptr);
        en_BLPerFile = &at<vcl::TEdit>(g, "en_BLPerFile", 232, 106, 90, 22, nullptr);
        en_BLPerFile->SetMaxLength(8);
        en_BLPerFile->OnChange = [this](vcl::TObject&) { BytesPerFileChanged(); };
        at<vcl::TLabel>(g, "en_EncExtLabel", 10, 136, 220, 16, "E&xtension for Encoded Files:");
        en_EncExt = &at<vcl::TEdit>(g, "en_EncExt", 232, 132, 90, 22, nullptr);
        en_EncExt->SetMaxLength(7);
        at<vcl::TLabel>(g, "CodeTypeLabel", 10, 162, 80, 16, "&Code Type:");
        en_EncCode = &at<vcl::TComboBox>(g, "en_EncCode", 92, 158, 130, 22, nullptr, vcl::TComboBoxStyle::DropDownList);
        en_EncCode->Items().Assign({ "UUE", "XXE", "User Defined", "BASE64 (MIME)", "BINHEX", "BTOA", "BOO" });
        en_EncCode->OnChange = [this](vcl::TObject&) { EncodeCodeChanged(); };
        at<vcl::TLabel>(g, "Label27", 232, 162, 70, 16, "File Ty&pe:");
        en_FileType = &at<vcl::TComboBox>(g, "en_FileType", 304, 158, 100, 22, nullptr, vcl::TComboBoxStyle::DropDownList);
        en_FileType->Items().Assign({ "MS-DOS", "MAC", "UNIX" });
        en_FileType->OnChange = [this](vcl::TObject&) { UpdateLinesLabel(); };
        Encoded_File_Directory = &at<vcl::TRadioGroup>(g, "Encoded_File_Directory", 10, 186, 300, 90, "Encoded File Direc&tory");
        Encoded_File_Directory->Items().Assign({ kDirectoryChoices[0], kDirectoryChoices[1], kDirectoryChoices[2] });
        en_SetEDir = &at<vcl::TEdit>(g, "en_SetEDir", 60, 250, 240, 22, nullptr);
        en_SetEDir->SetMaxLength(255);
        auto& names = at<vcl::TGroupBox>(g, "Encoded_File_Name", 318, 186, 136, 90, "Encoded File Na&me");
        en_NameVelmora = &at<vcl::TRadioButton>(names, "en_NameVelmora", 8, 20, 120, 20, "&Velmora select");
        en_NameUser = &at<vcl::TRadioButton>(names, "en_NameUser", 8, 46, 120, 20, "&User select");
    }

    void LoadEncodePage(const EncodePage& p)
    {
        const bool values[] = { p.line_checksum, p.file_checksum, p.headers, p.file_description, p.descriptive_name, p.include_table, p.embl_file,
            p.single_file, p.all_one_file, p.number_by_extension, p.zip_first, p.auto_email };
        for (int i = 0; i < 12; ++i)
            m_en[i]->SetChecked(values[i]);
        m_en[3]->SetEnabled(p.headers);
        m_encode = p;
        en_BLPerFile->SetText(std::to_string(p.bytes_per_file));
        en_EncExt->SetText(p.extension);
        en_EncCode->SetItemIndex(p.code_type);
        en_EncCode->SetTag(p.code_type);
        en_FileType->SetItemIndex(p.file_type);
        en_FileType->SetTag(p.file_type);
        Encoded_File_Directory->SetItemIndex(p.dir_option);
        en_SetEDir->SetText(p.directory);
        (p.name_user ? en_NameUser : en_NameVelmora)->SetChecked(true);
        UpdateLinesLabel();
    }

    EncodePage EncodeFromControls() const
    {
        EncodePage p = m_encode;
        bool* values[] = { &p.line_checksum, &p.file_checksum, &p.headers, &p.file_description, &p.descriptive_name, &p.include_table, &p.embl_file,
            &p.single_file, &p.all_one_file, &p.number_by_extension, &p.zip_first, &p.auto_email };
        for (int i = 0; i < 12; ++i)
            *values[i] = m_en[i]->Checked();
        p.extension = en_EncExt->Text();
        p.code_type = static_cast<std::int16_t>(en_EncCode->ItemIndex());
        p.file_type = static_cast<std::int16_t>(en_FileType->ItemIndex());
        p.dir_option = static_cast<std::int16_t>(Encoded_File_Directory->ItemIndex());
        p.directory = en_SetEDir->Text();
        p.name_user = en_NameUser->Checked();
        return p;
    }

    void HeadersClicked()
    {
        m_en[3]->SetEnabled(m_en[2]->Checked());
        if (!m_en[2]->Checked())
            m_en[3]->SetChecked(false);
    }

    void EncodeCodeChanged()
    {
        int code = en_EncCode->ItemIndex();
        if (!m_loading && code == static_cast<int>(EncodeCode::User) && m_core.engine().set(EngineText::AlternateTable, "Status_Return").size() != 64) {
            tell("You must first create a valid code table!", "Encode Code Type");
            code = 0;
            en_EncCode->SetItemIndex(0);
        }
        if (!m_loading)
            en_EncCode->SetTag(code);
    }

    void UpdateLinesLabel()
    {
        if (!m_loading)
            en_FileType->SetTag(en_FileType->ItemIndex());
        m_encode.file_type = static_cast<std::int16_t>(en_FileType->Tag());
        en_BLPerFileLabel->SetCaption(bytes_per_file_label(m_encode.lines()));
    }

    void BytesPerFileChanged()
    {
        if (m_loading)
            return;
        const auto typed = typed_bytes_per_file(en_BLPerFile->Text());
        if (!typed) {
            tell("Invalid Entry!", "Bytes Per File");
            m_loading = true;
            en_BLPerFile->SetText(std::to_string(m_accepted_bytes));
            m_loading = false;
            en_BLPerFile->SelectAll();
            en_BLPerFile->SetFocus();
            return;
        }
        m_encode.bytes_per_file = *typed;
        UpdateLinesLabel();
    }

    // ---- page 1 ----

    void BuildDecodePage(vcl::TGroupBox& g)
    {
        de_DumpDirectory = &box(g, "de_DumpDirectory", 10, 18, "Du&mp Files");
        de_RunDecoded = &box(g, "de_RunDecoded", 160, 18, "&Run Decoded");
        de_ForceES = &box(g, "de_ForceES", 10, 40, "Sort b&y Extension");
        de_UNZIPAfter = &box(g, "de_UNZIPAfter", 160, 40, "UN&ZIP After");
        de_TandrelFirst = &box(g, "de_TandrelFirst", 10, 62, "Ta&ndrel First");
        de_DumpDirectory->OnClick = [this](vcl::TObject&) { ExclusiveBoxes(*de_DumpDirectory, *de_TandrelFirst); };
        de_TandrelFirst->OnClick = [this](vcl::TObject&) { ExclusiveBoxes(*de_TandrelFirst, *de_DumpDirectory); };
        at<vcl::TLabel>(g, "Label28", 10, 92, 70, 16, "Code Ty&pe:");
        de_DecCode = &at<vcl::TComboBox>(g, "de_DecCode", 82, 88, 130, 22, nullptr, vcl::TComboBoxStyle::DropDownList);
        de_DecCode->Items().Assign({ "UUE", "XXE", "User Defined", "BASE64 (MIME)", "BINHEX", "BTOA", "BOO", "Auto-1", "Auto-2" });
        de_DecCode->OnChange = [this](vcl::TObject&) { DecodeCodeChanged(); };
        Decoded_File_Directory = &at<vcl::TRadioGroup>(g, "Decoded_File_Directory", 10, 118, 290, 90, "Decoded File Direc&tory");
        Decoded_File_Directory->Items().Assign({ kDirectoryChoices[0], "User select &on Decode", kDirectoryChoices[2] });
        de_SetDDir = &at<vcl::TEdit>(g, "de_SetDDir", 60, 182, 230, 22, nullptr);
        de_SetDDir->SetMaxLength(255);
        auto& names = at<vcl::TGroupBox>(g, "Decoded_File_Name", 10, 212, 290, 64, "Decoded &File Name");
        de_NameVelmora = &at<vcl::TRadioButton>(names, "de_NameVelmora", 8, 20, 130, 20, "&Velmora select");
        de_NameUser = &at<vcl::TRadioButton>(names, "de_NameUser", 148, 20, 130, 20, "&User select");
        auto& ext = at<vcl::TGroupBox>(g, "Decode_Extensions", 308, 14, 146, 262, "Decode E&xtensions (Max = 50)");
        sd_NewDecExt = &at<vcl::TEdit>(ext, "sd_NewDecExt", 8, 20, 60, 22, nullptr);
        sd_NewDecExt->SetMaxLength(4);
        sd_NewDecExt->OnChange = [this](vcl::TObject&) { sd_AddDecExt->SetEnabled(!sd_NewDecExt->Text().empty()); };
        sd_NewDecExt->OnKeyDown = [this](vcl::TObject&, WORD& key, vcl::TShiftState shift) {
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

    void LoadDecodePage(const DecodePage& p)
    {
        m_decode = p;
        de_DumpDirectory->SetChecked(p.dump_files);
        de_RunDecoded->SetChecked(p.run_decoded);
        de_ForceES->SetChecked(p.sort_by_extension);
        de_UNZIPAfter->SetChecked(p.unzip_after);
        de_TandrelFirst->SetChecked(p.tandrel_first);
        Decoded_File_Directory->SetItemIndex(p.dir_option);
        de_SetDDir->SetText(p.directory);
        de_DecCode->SetItemIndex(p.code_type);
        de_DecCode->SetTag(p.code_type);
        (p.name_user ? de_NameUser : de_NameVelmora)->SetChecked(true);
        ShowExtensions(-1);
        sd_AddDecExt->SetEnabled(!sd_NewDecExt->Text().empty());
    }

    DecodePage DecodeFromControls() const
    {
        DecodePage p = m_decode;
        p.dump_files = de_DumpDirectory->Checked();
        p.run_decoded = de_RunDecoded->Checked();
        p.sort_by_extension = de_ForceES->Checked();
        p.unzip_after = de_UNZIPAfter->Checked();
        p.tandrel_first = de_TandrelFirst->Checked();
        p.dir_option = static_cast<std::int16_t>(Decoded_File_Directory->ItemIndex());
        p.directory = de_SetDDir->Text();
        p.code_type = static_cast<std::int16_t>(de_DecCode->ItemIndex());
        p.name_user = de_NameUser->Checked();
        return p;
    }

    // Dump Files and Tandrel First are never both checked.
    void ExclusiveBoxes(vcl::TCheckBox& clicked, vcl::TCheckBox& other)
    {
        if (clicked.Checked())
            other.SetChecked(false);
        other.SetEnabled(!clicked.Checked());
    }

    void DecodeCodeChanged()
    {
        if (m_loading)
            return;
        int code = de_DecCode->ItemIndex();
        if (code == 2 && m_core.engine().set(EngineText::AlternateTable, "Status_Return").size() != 64) {
            tell("You must first create a valid code table!", "Decode Code Type");
            code = 0;
            de_DecCode->SetItemIndex(0);
        }
        de_DecCode->SetTag(code);
    }

    void ShowExtensions(int selection)
    {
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
        if (add_decode_extension(m_decode.extensions, sd_NewDecExt->Text(), m_core.engine()))
            ShowExtensions(sd_ListDecExt->ItemIndex());
        else
            tell("Can't add that to list!", "Decode Extension");
        FocusNewExtension();
    }

    void DeleteExtension()
    {
        const auto deleted = delete_decode_extension(m_decode.extensions, sd_ListDecExt->ItemIndex());
        if (!deleted)
            return;
        sd_NewDecExt->SetText(deleted->text);
        ShowExtensions(deleted->selection);
        FocusNewExtension();
    }

    void TakeSelectedExtension()
    {
        const int index = sd_ListDecExt->ItemIndex();
        if (index < 0)
            return;
        sd_NewDecExt->SetText(sd_ListDecExt->Items()[index]);
        FocusNewExtension();
    }

    void AssociateExtensions()
    {
        for (const Association& entry : extension_associations(m_decode.extensions, program_path(m_main)))
            WriteProfileString("Extensions", entry.key.c_str(), entry.value.c_str());
        WriteProfileString(nullptr, nullptr, nullptr);
        static const char kSection[] = "Extensions";
        SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, win::lparam_from(kSection));
    }

    // ---- the frame ----

    void BuildButtons()
    {
        OKBtn = &at<vcl::TButton>(ButtonPanel, "OKBtn", 6, 8, 88, 28, "OK");
        OKBtn->SetDefault(true);
        OKBtn->SetModalResult(vcl::mrOk);
        auto& cancel = at<vcl::TButton>(ButtonPanel, "CancelBtn", 6, 42, 88, 28, "Cancel");
        cancel.SetCancel(true);
        cancel.SetModalResult(vcl::mrCancel);
        at<vcl::TButton>(ButtonPanel, "DefaultSet", 6, 76, 88, 28, "&Defaults").OnClick = [this](vcl::TObject&) { Defaults(); };
        at<vcl::TButton>(ButtonPanel, "HelpMe", 6, 110, 88, 28, "&Help").OnClick = [this](vcl::TObject&) {
            common::ShowHelp(common::HELP_CONTEXT, static_cast<std::uint32_t>(HELPCONTEXTKEY(static_cast<uint16_t>(TabSet.TabIndex() + 4))));
        };
        // The daemon's queue window, the upgrade request and the uninstaller
        // are not part of this program yet.
        const auto not_available = [this](vcl::TObject&) {
            tell_user(m_core.engine(), Handle(), "This function is not available in this version of Velmora.", "Velmora", MB_ICONINFORMATION, 8, 0);
        };
        at<vcl::TButton>(ButtonPanel, "UpgradeBtn", 6, 144, 88, 28, "Upgrade...").OnClick = not_available;
        at<vcl::TButton>(ButtonPanel, "UnInstall", 6, 178, 88, 28, "UnInstall...").OnClick = not_available;
    }

    void FormShow()
    {
        m_loading = true;
        const NotebookPages pages = load_notebook(m_core.settings());
        m_accepted_bytes = pages.encode.bytes_per_file;
        LoadEncodePage(pages.encode);
        LoadDecodePage(pages.decode);
        m_loading = false;
        TabSet.SetTabIndex(m_start_page);
        VelmoraNotebook.SetPageIndex(m_start_page);
        common::CenterOverOwner(m_main, Handle(), 0, 0);
    }

    void Defaults()
    {
        const int page = TabSet.TabIndex();
        // Only the pages that are built erase their keys: the others show nothing to reset.
        if (page > 1)
            return;
        const SettingsFile& ini = m_core.settings();
        erase_page_defaults(ini, page, ini.read_text("Velmora", "WhichViewer"), ini.read_text("Velmora", "Viewer"));
        m_core.apply_configuration();
        m_loading = true;
        const NotebookPages pages = load_notebook(ini);
        if (page == 0) {
            m_accepted_bytes = pages.encode.bytes_per_file;
            LoadEncodePage(pages.encode);
        } else if (page == 1) {
            LoadDecodePage(pages.decode);
        }
        m_loading = false;
    }

    void FormCloseQuery(bool& can_close)
    {
        can_close = true;
        const SettingsFile& ini = m_core.settings();
        const int page = TabSet.TabIndex();
        m_core.state().configuration_page = page;
        if (ModalResult() != vcl::mrOk) {
            cancel_notebook(ini, page);
            return;
        }
        SettingsChanges changes;
        PassContext pass { ini, m_core.engine(), changes, [this](const TellUser& message) {
                              TellUser over = message;
                              over.owner = Handle();
                              return m_core.engine().tell_user(over);
                          } };
        const SaveOutcome outcome = save_notebook({ EncodeFromControls(), DecodeFromControls() }, page, pass, [this] { m_core.apply_configuration(); });
        if (outcome.result == SaveResult::Saved)
            return;
        can_close = false;
        if (outcome.refusal) {
            TabSet.SetTabIndex(outcome.refusal->page);
            VelmoraNotebook.SetPageIndex(outcome.refusal->page);
        } else {
            tell("ERROR: The settings file could not be written; nothing was changed.", "Velmora", 7);
        }
    }

    MainCore& m_core;
    HWND m_main;
    int m_start_page;
    bool m_loading { false };
    std::int32_t m_accepted_bytes { 0 };
    EncodePage m_encode;
    DecodePage m_decode;
    vcl::TNotebook& VelmoraNotebook = vcl::Make<vcl::TNotebook>(*this, "VelmoraNotebook");
    vcl::TTabSet& TabSet = vcl::Make<vcl::TTabSet>(*this, "TabSet");
    vcl::TPanel& ButtonPanel = vcl::Make<vcl::TPanel>(*this, "ButtonPanel");
    vcl::TGroupBox* m_groups[kNotebookPages] {};
    vcl::TButton* OKBtn { nullptr };
    vcl::TCheckBox* m_en[12] {};
    vcl::TLabel* en_BLPerFileLabel { nullptr };
    vcl::TEdit* en_BLPerFile { nullptr };
    vcl::TEdit* en_EncExt { nullptr };
    vcl::TComboBox* en_EncCode { nullptr };
    vcl::TComboBox* en_FileType { nullptr };
    vcl::TRadioGroup* Encoded_File_Directory { nullptr };
    vcl::TEdit* en_SetEDir { nullptr };
    vcl::TRadioButton* en_NameVelmora { nullptr };
    vcl::TRadioButton* en_NameUser { nullptr };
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

bool OpenConfiguration(MainCore& core, HWND main, int page)
{
    TCONFIGURE form(core, main, page);
    form.AfterConstruction();
    return form.ShowModal() == vcl::mrOk;
}

} // namespace velmora
