/*
 * Asks for a descriptive text in a modal dialog and returns its lines. A button's modal result
 * closes the form, the close query then keeps or drops the memo's lines, and run_desc_text_form
 * reads the kept copy after ShowModal returns.
 */
#include "encode_forms.h"

#include <common/window_placement.h>

namespace vme::encode {

TDESC_TEXT::TDESC_TEXT(HWND owner)
    : vcl::TForm(nullptr, "TDESC_TEXT")
    , m_owner(owner)
{
    SetName("DESC_TEXT");
    SetCaption("Descriptive Text will be added to first Encoded file...");
    SetBorderStyle(vcl::TFormBorderStyle::Dialog);
    SetBounds(0, 0, 520, 300);
    id_DescText.SetBounds(8, 8, 496, 220);
    id_DescText.SetScrollBars(vcl::TScrollStyle::Vertical);
    id_DescText.SetMaxLength(30000);
    OKBtn.SetCaption("OK");
    OKBtn.SetBounds(160, 236, 80, 26);
    OKBtn.SetDefault(true);
    OKBtn.SetModalResult(vcl::mrOk);
    CancelBtn.SetCaption("Cancel");
    CancelBtn.SetBounds(280, 236, 80, 26);
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(vcl::mrCancel);
    OnShow = [this](vcl::TObject& sender) { FormShow(sender); };
    OnCloseQuery = [this](vcl::TObject& sender, bool& can_close) { FormCloseQuery(sender, can_close); };
}

void TDESC_TEXT::FormShow(vcl::TObject&)
{
    common::CenterWindowOver(m_owner, Handle(), 0, 0);
}

void TDESC_TEXT::FormCloseQuery(vcl::TObject&, bool& can_close)
{
    // Any result other than OK drops the text. OK with an empty memo still stores a value, so
    // callers can tell an empty text from a cancelled form.
    if (ModalResult() == vcl::mrOk)
        m_text = id_DescText.Lines().ToVector();
    else
        m_text.reset();
    can_close = true;
}

std::optional<std::vector<std::string>> run_desc_text_form(HWND owner)
{
    TDESC_TEXT form(owner);
    form.AfterConstruction();
    if (form.ShowModal() != vcl::mrOk)
        return std::nullopt;
    return form.Description();
}

} // namespace vme::encode
