// The Encode page of the notebook: check boxes of the encoded files' parts,
// the bytes per file with its lines label, extension, code and file types,
// the output directory and who names the files.
#include "coding_option_forms.h"
#include "control_at.h"
#include "notebook_page.h"

#include <velmora/encode_page_rules.h>
#include <velmora/main_texts.h>

#include <vcl/extctrls.h>
#include <vcl/stdctrls.h>

namespace velmora {

namespace {

// Runs the Encode page as a loop between controls and rules: an event takes a snapshot with
// Controls(), a rule function changes that snapshot, and ShowControls() writes it back. While a
// rule runs it may call back through EncodeRuleHost to open a header dialog, set the engine's
// header type or ask for the code table. Show keeps the loaded record in m_encode, and Values lays
// the current controls over a copy of it for saving. Two flags, m_showing and m_loading, keep the
// page's own writes from being taken for the user's. Build must come first, since the other steps
// use the controls it creates.
class EncodePageForm final : public NotebookPage, private EncodeRuleHost {
public:
    explicit EncodePageForm(PageHost& host)
        : m_host(host)
    {
    }

    void Build(vcl::TGroupBox& g) override
    {
        // The order is shared: Box() uses an EncodeBox value as index into m_en, and Values()
        // pairs the same index with a field. Moving a name here means moving it in all three
        // places, and its caption too.
        static constexpr const char* kNames[] = { "en_LCheckSum", "en_FCheckSum", "en_Headers", "en_FileDesc", "en_Descriptive", "en_AddTable",
            "en_EMBLFiles", "en_OneSingle", "en_AllOneFile", "en_NumByExt", "en_ZipFirst", "en_EMailEncode" };
        static constexpr const char* kCaptions[] = { "Line Chec&ksums", "&File Checksums", "Fil&e Headers", "File Desc&ription", "Descripti&ve Name",
            "I&nclude Table", "Make EM&BL Files", "Sin&gle File", "All &In One File", "Number b&y Ext.", "&ZIP First", "Auto E-Mai&l/Post" };
        // Three columns and four rows: box 4 falls in column 1 of row 1, at x 160 and y 40.
        for (int i = 0; i < 12; ++i)
            m_en[i] = &at<vcl::TCheckBox>(g, kNames[i], 10 + (i % 3) * 150, 18 + (i / 3) * 22, 140, 20, kCaptions[i]);
        // These five boxes have rules that change other controls. The remaining seven get no
        // handler, and their state is simply read when needed.
        for (const EncodeBox box : { EncodeBox::Headers, EncodeBox::EmblFile, EncodeBox::SingleFile, EncodeBox::AllOneFile, EncodeBox::NumberByExtension })
            Box(box).OnClick = [this, box](vcl::TObject&) { BoxClicked(box); };
        en_BLPerFileLabel = &at<vcl::TLabel>(g, "en_BLPerFileLabel", 10, 110, 220, 16, nullptr);
        en_BLPerFile = &at<vcl::TEdit>(g, "en_BLPerFile", 232, 106, 90, 22, nullptr);
        en_BLPerFile->SetMaxLength(8);
        en_BLPerFile->OnChange = [this](vcl::TObject&) { BytesPerFileChanged(); };
        en_EncExtLabel = &at<vcl::TLabel>(g, "en_EncExtLabel", 10, 136, 220, 16, "E&xtension for Encoded Files:");
        en_EncExt = &at<vcl::TEdit>(g, "en_EncExt", 232, 132, 90, 22, nullptr);
        en_EncExt->SetMaxLength(7);
        CodeTypeLabel = &at<vcl::TLabel>(g, "CodeTypeLabel", 10, 162, 80, 16, "&Code Type:");
        en_EncCode = &at<vcl::TComboBox>(g, "en_EncCode", 92, 158, 130, 22, nullptr, vcl::TComboBoxStyle::DropDownList);
        // The position in the list is the code type itself: Controls() passes the item index on as
        // code_type, so BASE64 is 3. Items can't be reordered without changing what is stored.
        en_EncCode->Items().Assign({ "UUE", "XXE", "User Defined", "BASE64 (MIME)", "BINHEX", "BTOA", "BOO" });
        en_EncCode->OnChange = [this](vcl::TObject&) { EncodeCodeChanged(); };
        at<vcl::TLabel>(g, "Label27", 232, 162, 70, 16, "File Ty&pe:");
        en_FileType = &at<vcl::TComboBox>(g, "en_FileType", 304, 158, 100, 22, nullptr, vcl::TComboBoxStyle::DropDownList);
        en_FileType->Items().Assign({ "MS-DOS", "MAC", "UNIX" });
        en_FileType->OnChange = [this](vcl::TObject&) { UpdateLinesLabel(); };
        Encoded_File_Directory = &at<vcl::TRadioGroup>(g, "Encoded_File_Directory", 10, 186, 300, 90, "Encoded File Direc&tory");
        Encoded_File_Directory->Items().Assign({ "Def&ault to location of Input file", "User select &on Encode", "&Set: " });
        // The field is a child of the page and not of the radio group, so its position is in page
        // coordinates: 250 lies inside the group's span from 186 to 276.
        en_SetEDir = &at<vcl::TEdit>(g, "en_SetEDir", 60, 250, 204, 22, nullptr);
        en_SetEDir->SetMaxLength(255);
        auto& en_QM1 = at<vcl::TButton>(g, "en_QM1", 268, 250, 32, 22, "...");
        en_QM1.OnClick = [this](vcl::TObject&) {
            m_host.browse_directory(*en_SetEDir, "Encoded File Directory");
        };
        // The field and its button lie over the directory choices, beside "Set:".
        en_SetEDir->BringToFront();
        en_QM1.BringToFront();
        // A group box of their own makes the two buttons exclude each other, so ShowControls()
        // checks one and leaves it to the group to clear the other.
        auto& names = at<vcl::TGroupBox>(g, "Encoded_File_Name", 318, 186, 136, 90, "Encoded File Na&me");
        en_NameVelmora = &at<vcl::TRadioButton>(names, "en_NameVelmora", 8, 20, 120, 20, "&Velmora select");
        en_NameUser = &at<vcl::TRadioButton>(names, "en_NameUser", 8, 46, 120, 20, "&User select");
    }

    // Loads the page and runs the code-type rules once over what it shows.
    void Load(const SettingsFile& file) override
    {
        Show(load_encode_page(file));
        // Show() has lowered the flag at its end, so it is raised again here. The snapshot is
        // taken after Show() so that the rule judges what the controls now hold.
        m_loading = true;
        EncodeControls controls = Controls();
        encode_code_type_changed(controls, *this, true);
        ShowControls(controls);
        m_loading = false;
    }

    std::optional<PageRefusal> Save(PassContext& pass) const override { return save_encode_page(Values(), pass); }

    // The code-type rules set the engine's header type as they go; without
    // saving, the engine goes back to the one the file holds.
    void Cancelled() override
    {
        m_host.core.engine().set(EngineFlag::EncHeaderType, static_cast<std::int16_t>(m_host.core.settings().read_int("Encode", "HeaderType")));
    }

private:
    void Show(const EncodePage& p)
    {
        m_loading = true;
        // Set before UpdateLinesLabel() runs below, which computes the line count from m_encode.
        m_encode = p;
        m_accepted_bytes = p.bytes_per_file;
        ShowControls(encode_controls(p));
        en_BLPerFile->SetText(std::to_string(p.bytes_per_file));
        en_EncExt->SetText(p.extension);
        en_FileType->SetItemIndex(p.file_type);
        // The tag has to be set here because UpdateLinesLabel() doesn't copy the item index into
        // it while m_loading is on, and then takes the file type from the tag.
        en_FileType->SetTag(p.file_type);
        Encoded_File_Directory->SetItemIndex(p.dir_option);
        en_SetEDir->SetText(p.directory);
        UpdateLinesLabel();
        m_loading = false;
    }

    EncodePage Values() const
    {
        // Starting from the stored record carries along what isn't read from a control here, such
        // as bytes_per_file, which BytesPerFileChanged() keeps as a parsed number.
        EncodePage p = m_encode;
        bool* values[] = { &p.line_checksum, &p.file_checksum, &p.headers, &p.file_description, &p.descriptive_name, &p.include_table, &p.embl_file,
            &p.single_file, &p.all_one_file, &p.number_by_extension, &p.zip_first, &p.auto_email };
        for (int i = 0; i < 12; ++i)
            *values[i] = m_en[i]->Checked();
        p.extension = en_EncExt->Text();
        // ShowControls() sets this tag after a rule has finished, so it is the last settled code
        // type, not a choice whose header dialog is still open.
        p.code_type = static_cast<std::int16_t>(en_EncCode->Tag());
        p.file_type = static_cast<std::int16_t>(en_FileType->Tag());
        p.dir_option = static_cast<std::int16_t>(Encoded_File_Directory->ItemIndex());
        p.directory = en_SetEDir->Text();
        p.name_user = en_NameUser->Checked();
        return p;
    }

    vcl::TCheckBox& Box(EncodeBox box) const { return *m_en[static_cast<std::size_t>(box)]; }

    // The controls the rules act on, as they are now.
    EncodeControls Controls() const
    {
        EncodeControls c;
        for (std::size_t i = 0; i < kEncodeBoxes; ++i)
            c.boxes[i] = { m_en[i]->Checked(), m_en[i]->Enabled() };
        // The item index is the choice just made, which the rule has yet to accept; the tag still
        // holds the earlier one at this point.
        c.code_type = static_cast<std::int16_t>(en_EncCode->ItemIndex());
        c.code_type_enabled = en_EncCode->Enabled();
        c.extension_enabled = en_EncExt->Enabled();
        c.bytes_per_file_enabled = en_BLPerFile->Enabled();
        c.name_user = en_NameUser->Checked();
        c.names_enabled = en_NameUser->Enabled();
        return c;
    }

    // Shows what a rule left; the boxes' own click rules do not run meanwhile.
    void ShowControls(const EncodeControls& c)
    {
        // Setting a check box raises its OnClick. Without the flag that would start BoxClicked()
        // again from a half-written page, and its rule would work on a mix of old and new states.
        m_showing = true;
        for (std::size_t i = 0; i < kEncodeBoxes; ++i) {
            m_en[i]->SetChecked(c.boxes[i].checked);
            m_en[i]->SetEnabled(c.boxes[i].enabled);
        }
        en_EncCode->SetItemIndex(c.code_type);
        en_EncCode->SetTag(c.code_type);
        for (vcl::TControl* control : { static_cast<vcl::TControl*>(CodeTypeLabel), static_cast<vcl::TControl*>(en_EncCode) })
            control->SetEnabled(c.code_type_enabled);
        en_EncExtLabel->SetEnabled(c.extension_enabled);
        en_EncExt->SetEnabled(c.extension_enabled);
        en_BLPerFileLabel->SetEnabled(c.bytes_per_file_enabled);
        en_BLPerFile->SetEnabled(c.bytes_per_file_enabled);
        (c.name_user ? en_NameUser : en_NameVelmora)->SetChecked(true);
        en_NameUser->SetEnabled(c.names_enabled);
        en_NameVelmora->SetEnabled(c.names_enabled);
        m_showing = false;
    }

    void BoxClicked(EncodeBox box)
    {
        if (m_showing)
            return;
        // The clicked box already shows its new state when the snapshot is taken. The controls
        // stay as they are until the rule returns, even if it opens a dialog meanwhile.
        EncodeControls controls = Controls();
        encode_box_clicked(controls, box, *this, m_loading);
        ShowControls(controls);
    }

    void EncodeCodeChanged()
    {
        if (m_showing)
            return;
        EncodeControls controls = Controls();
        encode_code_type_changed(controls, *this, m_loading);
        ShowControls(controls);
    }

    bool ask_header_options(EncodeCode code) override
    {
        // BinHex and BTOA have header dialogs of their own, and other codes share the general one.
        // The dialog's answer goes back to the rule that asked.
        if (code == EncodeCode::BinHex)
            return ShowHqxHeaderDialog(m_host.core, m_host.notebook());
        if (code == EncodeCode::Btoa)
            return ShowBtoaHeaderDialog(m_host.core, m_host.notebook());
        return ShowHeaderTypeDialog(m_host.core, m_host.notebook());
    }
    void set_header_type(std::int16_t type) override { m_host.core.engine().set(EngineFlag::EncHeaderType, type); }
    // A table of exactly 64 characters counts as present; a shorter or longer answer from the
    // engine, an empty one included, means there is none.
    bool has_code_table() override { return m_host.core.engine().set(EngineText::AlternateTable, "Status_Return").size() == 64; }
    void tell_no_code_table() override { m_host.tell(texts::you_must_first_create_a_valid_code_table, "Encode Code Type"); }

    void UpdateLinesLabel()
    {
        // After a choice by the user the tag follows the item index. During Show() the tag is set
        // separately and must not be overwritten from here.
        if (!m_loading)
            en_FileType->SetTag(en_FileType->ItemIndex());
        m_encode.file_type = static_cast<std::int16_t>(en_FileType->Tag());
        en_BLPerFileLabel->SetCaption(bytes_per_file_label(m_encode.lines()));
    }

    void BytesPerFileChanged()
    {
        if (m_loading)
            return;
        // Runs on every change of the text and not on leaving the field, so half-typed entries are
        // judged as well.
        const auto typed = typed_bytes_per_file(en_BLPerFile->Text());
        if (!typed) {
            m_host.tell(texts::invalid_entry, "Bytes Per File");
            // Setting the text raises OnChange once more; with the flag up that nested call
            // returns at once instead of judging the restored text.
            m_loading = true;
            en_BLPerFile->SetText(std::to_string(m_accepted_bytes));
            m_loading = false;
            // With the whole text selected, the next key typed replaces it.
            en_BLPerFile->SelectAll();
            en_BLPerFile->SetFocus();
            return;
        }
        m_encode.bytes_per_file = *typed;
        UpdateLinesLabel();
    }

    PageHost& m_host;
    // On while the page fills itself. The rules get it as an argument, so they can tell loading
    // from a user's click.
    bool m_loading { false };
    bool m_showing { false };
    std::int32_t m_accepted_bytes { 0 };
    EncodePage m_encode;
    vcl::TCheckBox* m_en[12] {};
    vcl::TLabel* en_BLPerFileLabel { nullptr };
    vcl::TEdit* en_BLPerFile { nullptr };
    vcl::TLabel* en_EncExtLabel { nullptr };
    vcl::TEdit* en_EncExt { nullptr };
    vcl::TLabel* CodeTypeLabel { nullptr };
    vcl::TComboBox* en_EncCode { nullptr };
    vcl::TComboBox* en_FileType { nullptr };
    vcl::TRadioGroup* Encoded_File_Directory { nullptr };
    vcl::TEdit* en_SetEDir { nullptr };
    vcl::TRadioButton* en_NameVelmora { nullptr };
    vcl::TRadioButton* en_NameUser { nullptr };
};

} // namespace

// The page keeps a reference to the host, so the host has to outlive it. Its control pointers stay
// null until Build() has run.
std::unique_ptr<NotebookPage> MakeEncodePage(PageHost& host)
{
    return std::make_unique<EncodePageForm>(host);
}

} // namespace velmora
