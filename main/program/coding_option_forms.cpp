/*
 * Shows the small dialogs that choose header types and the BASE64 method. Each one builds a
 * TOptionDialog, adds its controls and calls Run, which fills them from the engine's current
 * values as the dialog appears. Only after OK are the controls read and handed to a store
 * function, so Cancel changes nothing. The form is a local object and its controls are still there
 * to be read once Run has returned.
 */
#include "coding_option_forms.h"
#include "control_at.h"

#include <velmora/coding_options.h>

#include <common/window_placement.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/stdctrls.h>

namespace velmora {

namespace {

// A small dialog with OK and Cancel under its controls, centred over its owner.
class TOptionDialog : public vcl::TForm {
public:
    // The height covers the caller's controls only; 44 more are added for the buttons. With 156
    // the client area is 200 high and the buttons run from 164 to 192.
    TOptionDialog(const char* form_class, const char* name, const char* caption, HWND owner, int height)
        : vcl::TForm(nullptr, form_class)
        , m_owner(owner)
    {
        SetName(name);
        SetCaption(caption);
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 260, height + 44);
        SetClientSize(260, height + 44);
        auto& ok = at<vcl::TButton>(*this, "OKBtn", 40, height + 8, 80, 28, "OK");
        ok.SetDefault(true);
        ok.SetModalResult(vcl::mrOk);
        auto& cancel = at<vcl::TButton>(*this, "CancelBtn", 140, height + 8, 80, 28, "Cancel");
        cancel.SetCancel(true);
        cancel.SetModalResult(vcl::mrCancel);
    }

    // Shows the dialog with `show` run as it appears; true on OK.
    bool Run(const std::function<void()>& show)
    {
        // The handler keeps its own copy of show, and must be set before ShowModal, which triggers
        // it.
        OnShow = [this, show](vcl::TObject&) {
            show();
            common::CenterWindowOver(m_owner, Handle(), 0, 0);
        };
        AfterConstruction();
        return ShowModal() == vcl::mrOk;
    }

private:
    HWND m_owner;
};

// Each group is 70 high, so one at 6 ends at 76 and leaves a gap before the next at 82.
vcl::TRadioGroup& radio_group(vcl::TForm& form, const char* name, int y, const char* caption, std::initializer_list<std::string> items)
{
    auto& group = at<vcl::TRadioGroup>(form, name, 8, y, 244, 70, caption);
    group.Items().Assign(std::vector<std::string>(items));
    return group;
}

bool show_coding_header(MainCore& core, HWND owner, CodingHeader coding)
{
    const bool binhex = coding == CodingHeader::BinHex;
    TOptionDialog form(binhex ? "THQX_HEADER" : "TBTOA_HEADER", binhex ? "HQX_HEADER" : "BTOA_HEADER", binhex ? "BinHex Header" : "BTOA Header",
        owner, 156);
    auto& type = radio_group(form, "Header_Type", 6, "Header Type", { "&Velmora Standard", "&MIME 1.0 Conformant" });
    auto& option = binhex ? radio_group(form, "MAC_Info", 82, "MAC Finder Info", { "Use Internal Default (TEXT:mdos)", "Prompt for File Type and Creator" })
                          : radio_group(form, "BTOA_Version", 82, "BTOA Compatibility", { "Version 4.0", "Version 5.2" });
    const bool ok = form.Run([&] {
        const CodingHeaderChoice now = current_coding_header(coding, core.engine());
        type.SetItemIndex(now.header_type);
        option.SetItemIndex(now.option);
    });
    if (ok)
        store_coding_header(coding, { static_cast<std::int16_t>(type.ItemIndex()), static_cast<std::int16_t>(option.ItemIndex()) }, core.settings(),
            core.engine());
    return ok;
}

} // namespace

bool ShowHeaderTypeDialog(MainCore& core, HWND owner)
{
    TOptionDialog form("THEADER_TYPE", "HEADER_TYPE", "Header Type", owner, 84);
    auto& velmora = at<vcl::TRadioButton>(form, "en_VelmoraStd", 16, 8, 220, 20, "&Velmora Standard");
    auto& mime = at<vcl::TRadioButton>(form, "en_MIMEStd", 16, 32, 220, 20, "&MIME 1.0 Conformant");
    auto& guess = at<vcl::TCheckBox>(form, "en_GuessCT", 36, 58, 200, 20, "&Guess Content-Type");
    // Guessing the content type applies to the MIME header only, so the box follows the radio
    // buttons.
    velmora.OnClick = [&guess](vcl::TObject&) { guess.SetEnabled(false); };
    mime.OnClick = [&guess](vcl::TObject&) { guess.SetEnabled(true); };
    const bool ok = form.Run([&] {
        const HeaderTypeChoice now = current_header_type(core.engine());
        guess.SetChecked(now.guess_content_type);
        (now.mime ? mime : velmora).SetChecked(true);
        // Sets the starting state directly instead of relying on a click handler to run when the
        // button is checked.
        guess.SetEnabled(now.mime);
    });
    // The guess tick is passed on as it stands, even while greyed under Velmora Standard.
    if (ok)
        store_header_type({ mime.Checked(), guess.Checked() }, core.settings(), core.engine());
    return ok;
}

bool ShowHqxHeaderDialog(MainCore& core, HWND owner)
{
    return show_coding_header(core, owner, CodingHeader::BinHex);
}

bool ShowBtoaHeaderDialog(MainCore& core, HWND owner)
{
    return show_coding_header(core, owner, CodingHeader::Btoa);
}

void AskBase64Method(MainCore& core, HWND owner)
{
    TOptionDialog form("TB64_METHOD", "B64_METHOD", "BASE64 Method", owner, 80);
    auto& method = radio_group(form, "B64Method", 6, "", { "&MIME 1.0 Conformant", "&Raw BASE64" });
    // Index 1 is the raw method both when the group is filled and when it is read, so the two
    // items must keep their order.
    if (form.Run([&] { method.SetItemIndex(current_base64_raw(core.engine()) ? 1 : 0); }))
        store_base64_method(method.ItemIndex() == 1, core.settings());
}

} // namespace velmora
