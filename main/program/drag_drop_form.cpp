// TVMDragDrop, the interactive drag-and-drop prompt.
#include "small_forms.h"

#include <common/window_placement.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <win/messages.h>
#include <win/user.h>

namespace velmora {

namespace {

// Both numbers are positions in the code type lists below, which share their first seven places:
// UUE is 0, User Defined 2, BASE64 3. The positions are also what the settings store, so a new
// entry in front would change the meaning of saved values.
constexpr int kBase64 = 3;
constexpr int kUserDefined = 2;

// FormShow loads the controls from the settings, the engine flags and the option mirrors; the
// click and change handlers keep the choices consistent; FormCloseQuery writes settings and
// mirrors, and only after OK. The code type handlers also set engine flags as soon as a choice
// changes.
class TVMDragDrop final : public vcl::TForm {
public:
    TVMDragDrop(MainCore& core, HWND main)
        : vcl::TForm(nullptr, "TVMDragDrop")
        , m_core(core)
        , m_main(main)
    {
        SetName("VMDragDrop");
        SetCaption("Interactive Drag & Drop");
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 424, 250);
        SetClientSize(424, 250);
        DropTo.SetCaption("Drop to:");
        DropTo.SetBounds(8, 8, 136, 100);
        // The order matters: the index is saved as DDAction, and DropToClick tests for 0 and 1.
        DropTo.Items().Assign({ "&Encode", "&Decode", "E&xtension Based" });
        DropTo.OnClick = [this](vcl::TObject&) { DropToClick(); };
        EncodeOps.SetCaption("Encode Options:");
        EncodeOps.SetBounds(150, 8, 132, 120);
        EncCodeLabel.SetCaption("Code Type:");
        EncCodeLabel.SetBounds(8, 18, 100, 16);
        dd_EncCode.SetBounds(8, 36, 108, 24);
        dd_EncCode.Items().Assign({ "UUE", "XXE", "User Defined", "BASE64 (MIME)", "BINHEX", "BTOA", "BOO" });
        dd_EncCode.OnChange = [this](vcl::TObject&) { EncCodeChange(); };
        dd_ZIP.SetCaption("&Zip First");
        dd_ZIP.SetBounds(8, 66, 108, 20);
        dd_EMail.SetCaption("Auto E-&Mail/Post");
        dd_EMail.SetBounds(8, 90, 120, 20);
        dd_EMail.OnClick = [this](vcl::TObject&) { EMailClick(); };
        DecodeOps.SetCaption("Decode Options:");
        DecodeOps.SetBounds(288, 8, 128, 120);
        DecCodeLabel.SetCaption("Code Type:");
        DecCodeLabel.SetBounds(8, 18, 100, 16);
        dd_DecCode.SetBounds(8, 36, 108, 24);
        dd_DecCode.Items().Assign({ "UUE", "XXE", "User Defined", "BASE64", "BINHEX", "BTOA", "BOO", "Auto-1", "Auto-2" });
        dd_DecCode.OnChange = [this](vcl::TObject&) { DecCodeChange(); };
        dd_UNZIP.SetCaption("U&NZIP After");
        dd_UNZIP.SetBounds(8, 66, 108, 20);
        dd_Tandrel.SetCaption("&Tandrel First");
        dd_Tandrel.SetBounds(8, 90, 108, 20);
        FileIsScript.SetCaption("Script");
        FileIsScript.SetBounds(8, 116, 120, 20);
        FileIsScript.OnClick = [this](vcl::TObject&) { FileIsScriptClick(); };
        OKBtn.SetCaption("OK");
        OKBtn.SetBounds(240, 212, 80, 26);
        OKBtn.SetDefault(true);
        OKBtn.SetModalResult(vcl::mrOk);
        CancelBtn.SetCaption("Cancel");
        CancelBtn.SetBounds(332, 212, 80, 26);
        CancelBtn.SetCancel(true);
        CancelBtn.SetModalResult(vcl::mrCancel);
        OnShow = [this](vcl::TObject&) { FormShow(); };
        OnCloseQuery = [this](vcl::TObject&, bool& can_close) { FormCloseQuery(can_close); };
    }

private:
    Engine& engine() { return m_core.engine(); }
    const SettingsFile& settings() { return m_core.settings(); }

    int tell(const std::string& text, const std::string& caption, HWND owner)
    {
        return tell_user(engine(), owner, text, caption, MB_ICONEXCLAMATION, 8);
    }

    void FormShow()
    {
        m_guard = false;
        question_sound(m_core);
        const int action = settings().read_int("Velmora", "DDAction");
        // DDAction 0 to 2 are positions in DropTo. 3 stands for a script and shows position 2
        // underneath. Other numbers are clamped: -5 gives 0 and 9 gives 2.
        DropTo.SetItemIndex(action == 3 ? 2 : std::clamp(action, 0, 2));
        // The value -1 asks for the present setting. It has to be read before EncCodeChange runs,
        // because that overwrites the flag and needs this number to put back later.
        m_header_type = engine().set(EngineFlag::EncHeaderType, -1);
        dd_EncCode.SetItemIndex(engine().set(EngineFlag::EncCodeType, -1));
        // Called directly, so that the type loaded from the engine has to pass the code table
        // check as well.
        EncCodeChange();
        dd_ZIP.SetChecked(m_core.mirrors().zip_first);
        dd_EMail.SetChecked(m_core.mirrors().auto_email);
        dd_DecCode.SetItemIndex(engine().set(EngineFlag::DecCodeType, -1));
        DecCodeChange();
        dd_UNZIP.SetChecked(m_core.mirrors().unzip_after);
        dd_Tandrel.SetChecked(m_core.mirrors().tandrel_first);
        m_embl = engine().set(EngineFlag::EncEmblFile, -1) == 1;
        // Needs m_embl, which is read just above, to decide whether the encode type may be
        // changed.
        DropToClick();
        // Comes after DropToClick, which would otherwise enable controls that a script job leaves
        // unused.
        if (action == 3)
            FileIsScript.SetChecked(true);
        // Taken after the handlers ran, since they may have moved an index back to 0.
        // FormCloseQuery compares against these two.
        m_seen_enc = dd_EncCode.ItemIndex();
        m_seen_dec = dd_DecCode.ItemIndex();
        common::CenterOverOwner(m_main, Handle(), 0, 0);
    }

    void DropToClick()
    {
        const int drop = DropTo.ItemIndex();
        // Position 0 leaves only the encode side enabled and 1 only the decode side. With 2 the
        // extension decides, so both sides stay open.
        const bool enc = drop != 1;
        const bool dec = drop != 0;
        // With m_embl set the encode type is locked, while zipping and mailing can still be
        // chosen.
        EncCodeLabel.SetEnabled(enc && !m_embl);
        dd_EncCode.SetEnabled(enc && !m_embl);
        dd_ZIP.SetEnabled(enc);
        dd_EMail.SetEnabled(enc);
        for (vcl::TControl* c : std::initializer_list<vcl::TControl*> { &DecCodeLabel, &dd_DecCode, &dd_UNZIP, &dd_Tandrel })
            c->SetEnabled(dec);
    }

    // "Status_Return" asks for the present table instead of setting one. A table needs 64
    // characters, one for each value that six bits can hold.
    bool table_valid() { return engine().set(EngineText::AlternateTable, "Status_Return").size() == 64; }

    void EncCodeChange()
    {
        // Moving the list back to 0 below can raise this notice again; the guard makes that inner
        // call return at once, so the flag is set once, by the outer call.
        if (m_guard)
            return;
        if (dd_EncCode.ItemIndex() == kUserDefined && !table_valid()) {
            tell("You must first create a valid code table!", "Encode Code Type", Handle());
            m_guard = true;
            dd_EncCode.SetItemIndex(0);
            m_guard = false;
        }
        // BASE64 forces header type 1. Any other type gets back the one found when the form was
        // shown: if that was 2, choosing BASE64 and then UUE sets 1 and then 2.
        engine().set(EngineFlag::EncHeaderType, dd_EncCode.ItemIndex() == kBase64 ? 1 : m_header_type);
    }

    void DecCodeChange()
    {
        if (m_guard)
            return;
        // Cleared for whatever type is chosen, and also when the form is shown.
        engine().set(EngineFlag::DecBase64Mode, 0);
        if (dd_DecCode.ItemIndex() == kUserDefined && !table_valid()) {
            tell("You must first create a valid code table!", "Decode Code Type", Handle());
            m_guard = true;
            dd_DecCode.SetItemIndex(0);
            m_guard = false;
        }
    }

    void EMailClick()
    {
        // Mailing needs a return address. Clearing the tick may call this handler again, but the
        // first condition is then false and it ends there.
        if (dd_EMail.Checked() && settings().read_text("E-Mail/Post", "ReturnAddress").empty()) {
            tell("You must first enter a Return Address under the E-Mail/Post options.", "Velmora", GetActiveWindow());
            dd_EMail.SetChecked(false);
        }
    }

    void FileIsScriptClick()
    {
        const bool script = FileIsScript.Checked();
        DropTo.SetEnabled(!script);
        for (vcl::TControl* c : std::initializer_list<vcl::TControl*> {
                 &EncCodeLabel, &dd_EncCode, &dd_ZIP, &dd_EMail, &DecCodeLabel, &dd_DecCode, &dd_UNZIP, &dd_Tandrel })
            c->SetEnabled(!script);
        // Enabling everything would be too much, as the drop choice and m_embl keep some controls
        // disabled; DropToClick works that out again.
        if (!script)
            DropToClick();
    }

    void FormCloseQuery(bool& can_close)
    {
        can_close = true;
        // Closing in any other way than OK stores nothing.
        if (ModalResult() != vcl::mrOk)
            return;
        // A choice made without its notice (the answer script) follows the rules too.
        if (dd_EncCode.ItemIndex() != m_seen_enc)
            EncCodeChange();
        if (dd_DecCode.ItemIndex() != m_seen_dec)
            DecCodeChange();
        // The writes follow the two checks, so a User Defined choice without a valid table is
        // stored as 0, which is UUE.
        const SettingsFile& ini = settings();
        OptionMirrors& mirrors = m_core.mirrors();
        // A ticked script box outranks the drop choice and is stored as 3, the value FormShow
        // looks for.
        ini.write_int("Velmora", "DDAction", FileIsScript.Checked() ? 3 : DropTo.ItemIndex());
        // A list without a selection has index -1, which is stored as 0.
        ini.write_int("Encode", "CodeType", std::max(0, dd_EncCode.ItemIndex()));
        // Each of these options goes to the mirror and to the settings, so the running program and
        // the next start agree.
        mirrors.zip_first = dd_ZIP.Checked();
        mirrors.auto_email = dd_EMail.Checked();
        ini.write_int("Encode", "ZIPFirst", mirrors.zip_first ? 1 : 0);
        ini.write_int("Encode", "AutoEMail", mirrors.auto_email ? 1 : 0);
        ini.write_int("Decode", "CodeType", std::max(0, dd_DecCode.ItemIndex()));
        mirrors.unzip_after = dd_UNZIP.Checked();
        mirrors.tandrel_first = dd_Tandrel.Checked();
        ini.write_int("Decode", "UNZIPAfter", mirrors.unzip_after ? 1 : 0);
        ini.write_int("Decode", "Tandrel", mirrors.tandrel_first ? 1 : 0);
    }

    MainCore& m_core;
    HWND m_main;
    bool m_guard { false };
    bool m_embl { false };
    std::int16_t m_header_type { 0 };
    int m_seen_enc { -1 };
    int m_seen_dec { -1 };
    vcl::TRadioGroup& DropTo = vcl::Make<vcl::TRadioGroup>(*this, "DropTo");
    // Members are initialised in the order of their declaration, so each group box has to stand
    // above the controls created inside it.
    vcl::TGroupBox& EncodeOps = vcl::Make<vcl::TGroupBox>(*this, "EncodeOps");
    vcl::TLabel& EncCodeLabel = vcl::Make<vcl::TLabel>(EncodeOps, "EncCodeLabel");
    vcl::TComboBox& dd_EncCode = vcl::Make<vcl::TComboBox>(EncodeOps, "dd_EncCode", vcl::TComboBoxStyle::DropDownList);
    vcl::TCheckBox& dd_ZIP = vcl::Make<vcl::TCheckBox>(EncodeOps, "dd_ZIP");
    vcl::TCheckBox& dd_EMail = vcl::Make<vcl::TCheckBox>(EncodeOps, "dd_EMail");
    vcl::TGroupBox& DecodeOps = vcl::Make<vcl::TGroupBox>(*this, "DecodeOps");
    vcl::TLabel& DecCodeLabel = vcl::Make<vcl::TLabel>(DecodeOps, "DecCodeLabel");
    vcl::TComboBox& dd_DecCode = vcl::Make<vcl::TComboBox>(DecodeOps, "dd_DecCode", vcl::TComboBoxStyle::DropDownList);
    vcl::TCheckBox& dd_UNZIP = vcl::Make<vcl::TCheckBox>(DecodeOps, "dd_UNZIP");
    vcl::TCheckBox& dd_Tandrel = vcl::Make<vcl::TCheckBox>(DecodeOps, "dd_Tandrel");
    vcl::TCheckBox& FileIsScript = vcl::Make<vcl::TCheckBox>(*this, "FileIsScript");
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

} // namespace

// Option 1 is the system's question beep and 2 a sound of the engine; other values stay silent.
void question_sound(MainCore& core)
{
    if (core.mirrors().sound_option == 1)
        MessageBeep(MB_ICONQUESTION);
    else if (core.mirrors().sound_option == 2)
        core.engine().play_sound(9);
}

// Returns true only for OK. The choices are not handed back: by then they are in the settings and
// the mirrors.
bool AskDragDropOptions(MainCore& core, HWND main)
{
    TVMDragDrop form(core, main);
    form.AfterConstruction();
    return form.ShowModal() == vcl::mrOk;
}

} // namespace velmora
