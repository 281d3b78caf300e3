// THookSendToDlg: the address a hook script types, asked once per job.
#include "hook_unit.h"

#include "frame/engine.h"

#include <common/window_placement.h>

#include <vcl/forms.h>
#include <vcl/stdctrls.h>

namespace vme::hook {

namespace {

// Matches the script data file, whose values are read into 256 bytes including the terminator.
constexpr std::size_t kAddressMax = 255;

class THookSendToDlg : public vcl::TForm {
public:
    explicit THookSendToDlg(HWND owner)
        : vcl::TForm(nullptr, "THookSendToDlg")
        , m_owner(owner)
    {
        SetName("HookSendToDlg");
        SetCaption("Send E-Mail To");
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 320, 110);
        SendToAddress.SetBounds(8, 10, 296, 22);
        // OK follows the edit field at each change, so an empty address cannot be confirmed with
        // it.
        SendToAddress.OnChange = [this](vcl::TObject&) { SendToAddressChange(); };
        OkBtn.SetCaption("OK");
        OkBtn.SetBounds(70, 44, 80, 26);
        OkBtn.SetDefault(true);
        OkBtn.SetModalResult(vcl::mrOk);
        CancelBtn.SetCaption("Cancel");
        CancelBtn.SetBounds(170, 44, 80, 26);
        CancelBtn.SetCancel(true);
        CancelBtn.SetModalResult(vcl::mrCancel);
        OnShow = [this](vcl::TObject&) { FormShow(); };
        OnCloseQuery = [this](vcl::TObject&, bool& can_close) { FormCloseQuery(can_close); };
    }

    const std::string& Result() const { return m_result; }

private:
    void FormShow()
    {
        // Clearing first keeps an earlier answer from surviving a Cancel. The handler is then
        // called by hand because no change has happened yet, and OK has to start out matching the
        // field.
        m_result.clear();
        SendToAddressChange();
        common::CenterOverOwner(m_owner, Handle(), 0, 0);
    }
    void SendToAddressChange() { OkBtn.SetEnabled(!SendToAddress.Text().empty()); }
    void FormCloseQuery(bool& can_close)
    {
        can_close = true;
        // The text is taken while the form closes, unless the modal result is Cancel; then the
        // result stays empty.
        if (ModalResult() != vcl::mrCancel)
            m_result = SendToAddress.Text().substr(0, kAddressMax);
    }

    HWND m_owner;
    std::string m_result;
    // These members are initialised before the constructor's body runs, which is why the body can
    // already set up their captions and bounds.
    vcl::TEdit& SendToAddress = vcl::Make<vcl::TEdit>(*this, "SendToAddress");
    vcl::TButton& OkBtn = vcl::Make<vcl::TButton>(*this, "OkBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
};

} // namespace

// An empty string means the dialog was cancelled, and command 10 then fails the script.
std::string ask_send_to_address(Engine& engine)
{
    THookSendToDlg form(engine.frame.owner);
    form.ShowModal();
    return form.Result();
}

} // namespace vme::hook
