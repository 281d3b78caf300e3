// TALL_ONE and TZIP_NAME: the all-in-one output name and the ZIP archive name.
#include "small_forms.h"

#include <velmora/name_prompts.h>

#include <common/window_placement.h>
#include <text/ascii.h>
#include <vcl/forms.h>
#include <win/messages.h>
#include <win/user.h>

namespace velmora {

namespace {

// A prompt of one line: a label, the edit, OK and Cancel.
class TNamePrompt : public vcl::TForm {
public:
    // Lays out what both prompts share and leaves the proposal and the check to the derived class.
    // Edit is made in the initializer list because its component name is a parameter, while the
    // other controls have fixed names.
    TNamePrompt(MainCore& core, HWND main, const char* form_class, const char* name, const char* caption, const char* label, const char* edit)
        : vcl::TForm(nullptr, form_class)
        , m_core(core)
        , m_main(main)
        , Edit(vcl::Make<vcl::TEdit>(*this, edit))
    {
        SetName(name);
        SetCaption(caption);
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 320, 120);
        SetClientSize(320, 120);
        Label.SetCaption(label);
        Label.SetBounds(8, 10, 300, 18);
        Edit.SetBounds(8, 34, 180, 24);
        OKBtn.SetCaption("OK");
        OKBtn.SetBounds(132, 80, 80, 28);
        OKBtn.SetDefault(true);
        OKBtn.SetModalResult(vcl::mrOk);
        CancelBtn.SetCaption("Cancel");
        CancelBtn.SetBounds(224, 80, 80, 28);
        CancelBtn.SetCancel(true);
        CancelBtn.SetModalResult(vcl::mrCancel);
        // Prepare is called at show time because a virtual call from this constructor would not
        // reach the derived class, whose members do not exist yet.
        OnShow = [this](vcl::TObject&) {
            Prepare();
            question_sound(m_core);
            common::CenterOverOwner(m_main, Handle(), 0, 0);
        };
        // Accept runs only for OK, so Cancel closes whatever was typed. When Accept returns false
        // the form stays open for another try.
        OnCloseQuery = [this](vcl::TObject&, bool& can_close) { can_close = ModalResult() != vcl::mrOk || Accept(); };
    }

protected:
    // Fills in the proposed name just before the prompt appears.
    virtual void Prepare() = 0;
    // Checks the entry and stores it. An implementation that returns false should have called
    // Refuse first, or the user would see OK do nothing.
    virtual bool Accept() = 0;

    // Focus returns to the edit after the message, so the name can be corrected at once.
    void Refuse(const std::string& caption, int level)
    {
        tell_user(m_core.engine(), GetActiveWindow(), "Invalid Entry!", caption, MB_ICONEXCLAMATION, 8, 0, level);
        Edit.SetFocus();
    }

    MainCore& m_core;
    HWND m_main;
    vcl::TLabel& Label = vcl::Make<vcl::TLabel>(*this, "Label1");
    vcl::TEdit& Edit;
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

class TALL_ONE final : public TNamePrompt {
public:
    TALL_ONE(MainCore& core, HWND main)
        : TNamePrompt(core, main, "TALL_ONE", "ALL_ONE", "Velmora - Encode Filename", "Enter a filename for ALL the files:", "AllTheFilesName")
    {
        // Twelve characters hold a full 8.3 name: eight, the dot and three.
        Edit.SetMaxLength(12);
    }

private:
    void Prepare() override
    {
        Engine& engine = m_core.engine();
        Edit.SetText(all_one_proposal(m_core.state().encode_input, engine.set(EngineText::EncExtension, "Status_Return"),
            engine.set(EngineFlag::EncCodeType, -1)));
    }

    bool Accept() override
    {
        const std::string text = Edit.Text();
        auto [name, extension] = split_at_first_dot(text);
        // Zero means that the name is accepted. The two split parts serve only this check; the
        // engine is later given the text as typed.
        if (m_core.engine().ok_file_name(nullptr, &name, &extension) != 0) {
            Refuse("Encode Filename", 2);
            return false;
        }
        Engine& engine = m_core.engine();
        // Nothing reaches the engine before the check has passed, so a refused or cancelled prompt
        // leaves the all-in-one name as it was.
        engine.set(EngineText::EncAoName, text);
        engine.set_ao_flag();
        if (m_core.state().encode_report_open) {
            engine.write_report(1, false, "Encoding all files into: ");
            engine.write_report(1, true, text::to_lower(text));
            engine.write_report(1, true, "");
        }
        return true;
    }
};

class TZIP_NAME final : public TNamePrompt {
public:
    TZIP_NAME(MainCore& core, HWND main)
        : TNamePrompt(core, main, "TZIP_NAME", "ZIP_NAME", "Velmora - ZIP Filename", "Enter a filename for the ZIP archive:", "NewZFName")
    {
        // Only the base name is typed here; the extension stands beside the edit in ZFExt.
        Edit.SetMaxLength(8);
        ZFExt.SetBounds(192, 38, 60, 18);
    }

private:
    void Prepare() override
    {
        Edit.SetText(zip_name_proposal(m_core.state().encode_input));
        // This caption is data as well as display, since Accept builds the archive name from it. A
        // setting of "zip" becomes "ZIP", and anything after the eighth character is cut off.
        ZFExt.SetCaption(text::to_upper(m_core.settings().read_text("ZIP/UNZIP", "ZipExt").substr(0, 8)));
    }

    bool Accept() override
    {
        const std::string name = Edit.Text();
        if (m_core.engine().ok_file_name(nullptr, &name, nullptr) != 0) {
            Refuse("ZIP Filename", 8);
            return false;
        }
        // This is a reference into the shared state, so the assignment replaces the input path
        // from which Prepare made its proposal. Cancelling leaves that path alone.
        std::string& input = m_core.state().encode_input;
        input = zip_archive_name(name, ZFExt.Caption());
        if (m_core.state().encode_report_open)
            m_core.engine().write_report(1, true, "ZIP archive filename: " + input);
        return true;
    }

    vcl::TLabel& ZFExt = vcl::Make<vcl::TLabel>(*this, "ZFExt");
};

// True implies that Accept has succeeded, because the close query does not let the form end with
// mrOk otherwise. The entry is already stored when this returns.
template <class Form>
bool ask(MainCore& core, HWND main)
{
    Form form(core, main);
    form.AfterConstruction();
    return form.ShowModal() == vcl::mrOk;
}

} // namespace

bool AskAllOneName(MainCore& core, HWND main)
{
    return ask<TALL_ONE>(core, main);
}

bool AskZipName(MainCore& core, HWND main)
{
    return ask<TZIP_NAME>(core, main);
}

} // namespace velmora
