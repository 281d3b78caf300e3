// THQXMAC_INFO on the form library: the controls over the form's logic
// (MacInfoForm), which keeps the application list and its rules.
#pragma once

#include "formats/mac_info_window.h"

#include <vcl/buttons.h>
#include <vcl/forms.h>
#include <vcl/stdctrls.h>

#include <string>

namespace vme::mac {

class THQXMAC_INFO : public vcl::TForm {
public:
    THQXMAC_INFO(HWND owner, MacInfoForm& logic, std::string input_file_name);

private:
    void FormShow(vcl::TObject& sender);
    void FormCloseQuery(vcl::TObject& sender, bool& can_close);
    void MAC_AppChange(vcl::TObject& sender);
    void AddFCInfoClick(vcl::TObject& sender);
    void DeleteFCInfoClick(vcl::TObject& sender);

    // The three fields into the logic, and the logic's state back into the
    // controls (the combo box items only when `with_items`).
    void take_fields();
    void show_logic(bool with_items);

    HWND m_owner { 0 };
    MacInfoForm& m_logic;
    std::string m_input_file_name;
    bool m_showing { false }; // the controls are being set from the logic
    vcl::TLabel& AppLabel = vcl::Make<vcl::TLabel>(*this, "AppLabel");
    vcl::TComboBox& MAC_App = vcl::Make<vcl::TComboBox>(*this, "MAC_App", vcl::TComboBoxStyle::DropDown, true);
    vcl::TLabel& TypeLabel = vcl::Make<vcl::TLabel>(*this, "TypeLabel");
    vcl::TEdit& MAC_FT = vcl::Make<vcl::TEdit>(*this, "MAC_FT");
    vcl::TLabel& CreatorLabel = vcl::Make<vcl::TLabel>(*this, "CreatorLabel");
    vcl::TEdit& MAC_C = vcl::Make<vcl::TEdit>(*this, "MAC_C");
    vcl::TBitBtn& AddFCInfo = vcl::Make<vcl::TBitBtn>(*this, "AddFCInfo");
    vcl::TBitBtn& DeleteFCInfo = vcl::Make<vcl::TBitBtn>(*this, "DeleteFCInfo");
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

} // namespace vme::mac
