/*
 * Asks which uninstall action is wanted and hands the answer back as a number; nothing is moved or
 * deleted here. AskUnInstallOption builds the form on the stack, runs it modally and then reads
 * Choice() while the form still exists. The number is the position of the marked radio item, so
 * the result depends on the order in which the constructor fills the list.
 */
#include "uninstall_form.h"

#include <common/utility.h>
#include <common/window_placement.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <vcl/stdctrls.h>

#include <vmhlpkey.h>

namespace velmora {

namespace {

// Index of the List item, the choice that changes no files; it has to follow a reordering of the
// items.
constexpr int kList = 2;

class TVMEUnInstall final : public vcl::TForm {
public:
    explicit TVMEUnInstall(HWND owner)
        : vcl::TForm(nullptr, "TVMEUnInstall")
        , m_owner(owner)
    {
        SetName("VMEUnInstall");
        SetCaption("Velmora UnInstall");
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 392, 150);
        SetClientSize(392, 150);
        UnInstallOptions.SetCaption("Options");
        UnInstallOptions.SetBounds(8, 8, 376, 96);
        UnInstallOptions.Items().Assign({ "&Full - DELETES all Velmora related files", "&Move - MOVES all Velmora related files to temp directory",
            "&List - LISTS all Velmora related files (no changes)" });
        OKBtn.SetCaption("OK");
        OKBtn.SetBounds(118, 114, 80, 28);
        OKBtn.SetModalResult(vcl::mrOk);
        CancelBtn.SetCaption("Cancel");
        CancelBtn.SetBounds(206, 114, 80, 28);
        // Cancel is the default button as well as the Escape button, so a plain Enter does not
        // start an uninstall.
        CancelBtn.SetDefault(true);
        CancelBtn.SetCancel(true);
        CancelBtn.SetModalResult(vcl::mrCancel);
        HelpBtn.SetCaption("&Help");
        HelpBtn.SetBounds(294, 114, 80, 28);
        HelpBtn.OnClick = [](vcl::TObject&) { common::ShowHelp(common::HELP_CONTEXT, static_cast<std::uint32_t>(HELPCONTEXTKEY(14))); };
        OnShow = [this](vcl::TObject&) {
            UnInstallOptions.SetItemIndex(kList);
            common::CenterOverOwner(m_owner, Handle(), 0, 0);
        };
    }

    // Meaningful once ShowModal has returned. Move with OK gives 1; Move with Cancel gives -1,
    // whatever item is marked.
    std::int16_t Choice() const { return ModalResult() == vcl::mrOk ? static_cast<std::int16_t>(UnInstallOptions.ItemIndex()) : -1; }

private:
    HWND m_owner;
    vcl::TRadioGroup& UnInstallOptions = vcl::Make<vcl::TRadioGroup>(*this, "UnInstallOptions");
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
    vcl::TButton& CancelBtn = vcl::Make<vcl::TButton>(*this, "CancelBtn");
    vcl::TButton& HelpBtn = vcl::Make<vcl::TButton>(*this, "HelpBtn");
};

} // namespace

std::int16_t AskUnInstallOption(HWND owner)
{
    TVMEUnInstall form(owner);
    form.AfterConstruction();
    form.ShowModal();
    return form.Choice();
}

} // namespace velmora
