/*
 * Puts the form's logic object behind a modal dialog. The window keeps no type or creator of its
 * own: each handler copies the edit fields into the logic, calls the matching method there and
 * copies the resulting view back. A flag marks the time in which the window fills its own
 * controls, so that the change handler ignores it. After the dialog closes, run_mac_info_window
 * reads the choice from the logic's result.
 */
#include "mac_info_window.h"

#include <common/window_placement.h>

#include <cstring>

namespace vme::mac {

THQXMAC_INFO::THQXMAC_INFO(HWND owner, MacInfoForm& logic, std::string input_file_name)
    : vcl::TForm(nullptr, "THQXMAC_INFO")
    , m_owner(owner)
    , m_logic(logic)
    , m_input_file_name(std::move(input_file_name))
{
    SetName("HQXMAC_INFO");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetBounds(0, 0, 360, 170);
    AppLabel.SetCaption("Application:");
    AppLabel.SetBounds(8, 12, 80, 16);
    AppLabel.SetFocusControl(&MAC_App);
    MAC_App.SetBounds(92, 8, 184, 22);
    MAC_App.SetMaxLength(static_cast<int>(kMaxApplicationLength));
    AddFCInfo.SetCaption("&Add");
    AddFCInfo.SetBounds(284, 6, 32, 26);
    DeleteFCInfo.SetCaption("&Delete");
    DeleteFCInfo.SetBounds(320, 6, 32, 26);
    TypeLabel.SetCaption("File Type:");
    TypeLabel.SetBounds(8, 48, 80, 16);
    TypeLabel.SetFocusControl(&MAC_FT);
    MAC_FT.SetBounds(92, 44, 60, 22);
    MAC_FT.SetMaxLength(4);
    CreatorLabel.SetCaption("Creator:");
    CreatorLabel.SetBounds(168, 48, 60, 16);
    CreatorLabel.SetFocusControl(&MAC_C);
    MAC_C.SetBounds(232, 44, 60, 22);
    MAC_C.SetMaxLength(4);
    OKBtn.SetCaption("OK");
    OKBtn.SetBounds(92, 100, 80, 26);
    OKBtn.SetDefault(true);
    // OK and Cancel need no click handlers: they set the modal result, and FormCloseQuery decides
    // from it whether the fields are checked.
    OKBtn.SetModalResult(vcl::mrOk);
    CancelBtn.SetCaption("Cancel");
    CancelBtn.SetBounds(188, 100, 80, 26);
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(vcl::mrCancel);
    // Change and click share one handler, so a typed name and a picked one both bring up the
    // stored type and creator.
    MAC_App.OnChange = [this](vcl::TObject& sender) { MAC_AppChange(sender); };
    MAC_App.OnClick = [this](vcl::TObject& sender) { MAC_AppChange(sender); };
    AddFCInfo.OnClick = [this](vcl::TObject& sender) { AddFCInfoClick(sender); };
    DeleteFCInfo.OnClick = [this](vcl::TObject& sender) { DeleteFCInfoClick(sender); };
    OnShow = [this](vcl::TObject& sender) { FormShow(sender); };
    OnCloseQuery = [this](vcl::TObject& sender, bool& can_close) { FormCloseQuery(sender, can_close); };
}

void THQXMAC_INFO::take_fields()
{
    m_logic.set_application(MAC_App.Text());
    m_logic.set_type(MAC_FT.Text());
    m_logic.set_creator(MAC_C.Text());
}

void THQXMAC_INFO::show_logic(bool with_items)
{
    const FormView view = m_logic.view();
    m_showing = true;
    // The list is replaced just on showing and after Add or Delete. While the person types, the
    // items stay untouched.
    if (with_items)
        MAC_App.Items().Assign(view.applications);
    MAC_App.SetText(view.application);
    MAC_FT.SetText(view.type);
    MAC_C.SetText(view.creator);
    m_showing = false;
}

void THQXMAC_INFO::FormShow(vcl::TObject&)
{
    m_logic.FormShow(m_input_file_name);
    SetCaption(m_logic.view().caption);
    show_logic(true);
    common::CenterWindowOver(m_owner, Handle(), 0, 0);
}

void THQXMAC_INFO::MAC_AppChange(vcl::TObject&)
{
    // Without this test, a change event raised by SetText in show_logic would send half-filled
    // fields back into the logic.
    if (m_showing)
        return;
    take_fields();
    m_logic.MAC_AppChange();
    show_logic(false);
}

void THQXMAC_INFO::AddFCInfoClick(vcl::TObject&)
{
    take_fields();
    m_logic.AddFCInfoClick();
    show_logic(true);
}

void THQXMAC_INFO::DeleteFCInfoClick(vcl::TObject&)
{
    take_fields();
    m_logic.DeleteFCInfoClick();
    show_logic(true);
}

void THQXMAC_INFO::FormCloseQuery(vcl::TObject&, bool& can_close)
{
    can_close = true;
    // Closing by any way other than OK skips the checks, so incomplete fields cannot keep the
    // person from cancelling.
    if (ModalResult() != vcl::mrOk)
        return;
    take_fields();
    can_close = m_logic.FormCloseQuery();
}

FinderInfoChoice run_mac_info_window(HWND owner, MacInfoForm& logic, const std::string& input_file_name)
{
    THQXMAC_INFO form(owner, logic, input_file_name);
    form.AfterConstruction();
    // The result must be exactly four type and four creator characters, because the copies below
    // read eight bytes without further checks.
    if (form.ShowModal() != vcl::mrOk || logic.result().size() != 8)
        return FinderInfoChoice { FinderInfoOutcome::Cancelled, {} };
    FinderInfoChoice choice;
    std::memcpy(choice.info.type.data(), logic.result().data(), 4);
    std::memcpy(choice.info.creator.data(), logic.result().data() + 4, 4);
    return choice;
}

} // namespace vme::mac
