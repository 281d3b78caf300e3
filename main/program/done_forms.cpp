// TVMDoneF and TVMDoneShow, the job-done notices.
#include "small_forms.h"

#include <common/window_placement.h>
#include <vcl/extctrls.h>
#include <vcl/forms.h>
#include <win/messages.h>
#include <win/user.h>

namespace velmora {

namespace {

// One class makes both notices: with_report picks the names, adds the view button and changes the
// meaning of OK.
class TVMDone final : public vcl::TForm {
public:
    TVMDone(MainCore& core, HWND main, bool with_report)
        : vcl::TForm(nullptr, with_report ? "TVMDoneShow" : "TVMDoneF")
        , m_core(core)
        , m_main(main)
    {
        SetName(with_report ? "VMDoneShow" : "VMDoneF");
        SetCaption("Velmora - Done!");
        SetBorderStyle(vcl::TFormBorderStyle::Dialog);
        SetBounds(0, 0, 340, 130);
        SetClientSize(340, 130);
        VMDoneText.SetBounds(8, 8, 324, 70);
        VMDoneText.SetBevelOuter(vcl::TPanelBevel::Lowered);
        OKBtn.SetCaption("OK");
        OKBtn.SetDefault(true);
        OKBtn.SetCancel(true);
        // With a report, mrOk means that the user wants to view it, so plain OK returns mrCancel
        // instead. OKBtn is also the cancel button, so Escape closes the notice without opening
        // the report.
        if (with_report) {
            auto& view = vcl::Make<vcl::TButton>(*this, "ViewBtn");
            view.SetCaption("&View Report File");
            view.SetBounds(60, 90, 140, 28);
            view.SetModalResult(vcl::mrOk);
            OKBtn.SetBounds(210, 90, 80, 28);
            OKBtn.SetModalResult(vcl::mrCancel);
        } else {
            OKBtn.SetBounds(130, 90, 80, 28);
            OKBtn.SetModalResult(vcl::mrOk);
        }
        OnShow = [this](vcl::TObject&) { FormShow(); };
    }

private:
    void FormShow()
    {
        Engine& engine = m_core.engine();
        const auto& state = m_core.state();
        // When all encode jobs share one report, a line of 33 dashes and an empty line set this
        // job apart from the next.
        if (state.encode_report_open && m_core.settings().read_flag("Encode", "AllOneFile")) {
            engine.write_report(1, true, std::string(33, '-'));
            engine.write_report(1, true, "");
        }
        // In a batch a fixed sentence replaces the engine's own text.
        VMDoneText.SetCaption(state.multi_encode || state.multi_decode ? "Batch Processing Complete!" : engine.done_text());
        // Option 1 is the system beep and 2 a sound of the engine; other values stay silent.
        if (m_core.mirrors().sound_option == 1)
            MessageBeep(MB_ICONASTERISK);
        else if (m_core.mirrors().sound_option == 2)
            engine.play_sound(3);
        engine.update_hook_percent("", 0, 100);
        common::CenterOverOwner(m_main, Handle(), 0, 0);
    }

    MainCore& m_core;
    HWND m_main;
    // The controls are created by these initialisers, after the form base and before the
    // constructor body that lays them out.
    vcl::TPanel& VMDoneText = vcl::Make<vcl::TPanel>(*this, "VMDoneText");
    vcl::TButton& OKBtn = vcl::Make<vcl::TButton>(*this, "OKBtn");
};

} // namespace

void ShowDone(MainCore& core, HWND main)
{
    TVMDone form(core, main, false);
    form.AfterConstruction();
    form.ShowModal();
}

// True only when the view button closed the notice; opening the report is left to the caller.
bool ShowDoneReport(MainCore& core, HWND main)
{
    TVMDone form(core, main, true);
    form.AfterConstruction();
    return form.ShowModal() == vcl::mrOk;
}

} // namespace velmora
