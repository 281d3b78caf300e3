// The forms behind the runners: TFILE_RENAME in its six modes and TFILE_EXISTS.
#pragma once

#include <dialogs/file_dialogs.h>

#include <common/dialogs.h>

#include <vcl/buttons.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/stdctrls.h>

namespace vme::dialogs {

// Serves all six modes, so what differs between them hangs on m_mode.
class TFILE_RENAME : public vcl::TForm {
public:
    TFILE_RENAME(HWND owner, RenameMode mode, std::string text);

    // The edit's text after OK.
    const std::string& Answer() const { return m_text; }

private:
    void FormShow(vcl::TObject& sender);
    // can_close is a reference, so this handler can keep the form open after a button was pressed.
    void FormCloseQuery(vcl::TObject& sender, bool& can_close);
    void id_BrowseClick(vcl::TObject& sender);

    HWND m_owner { 0 };
    RenameMode m_mode { RenameMode::Rename };
    // Answer() returns a reference to this string, so a caller must copy it before the form is
    // destroyed.
    std::string m_text;
    common::TKZDialog BrowseDialog;
    // These initialisers run in declaration order before the constructor body, which can therefore
    // use the controls. The string is the name scripts use, as in field.id_DescName.
    vcl::TLabel& id_DlgText = vcl::Make<vcl::TLabel>(*this, "id_DlgText");
    vcl::TEdit& id_DescName = vcl::Make<vcl::TEdit>(*this, "id_DescName");
    vcl::TBitBtn& id_Browse = vcl::Make<vcl::TBitBtn>(*this, "id_Browse");
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

// Keeps no answer text: its outcome is the button that closed it.
class TFILE_EXISTS : public vcl::TForm {
public:
    TFILE_EXISTS(HWND owner, const std::string& text);

private:
    HWND m_owner { 0 };
    vcl::TPanel& TextPanel = vcl::Make<vcl::TPanel>(*this, "TextPanel");
    vcl::TButton& Overwrite = vcl::Make<vcl::TButton>(*this, "Overwrite");
    vcl::TButton& Rename = vcl::Make<vcl::TButton>(*this, "Rename");
    vcl::TButton& SkipFile = vcl::Make<vcl::TButton>(*this, "SkipFile");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

} // namespace vme::dialogs
