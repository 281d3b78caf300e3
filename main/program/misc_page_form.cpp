// The Misc. page of the notebook: the report viewer and the virus scanner
// that runs over decoded files, with its parameters and when it runs.
#include "browse_file.h"
#include "control_at.h"
#include "notebook_page.h"

#include <velmora/main_texts.h>
#include <velmora/misc_page.h>

#include <vcl/extctrls.h>
#include <vcl/stdctrls.h>
#include <win/dos.h>
#include <win/user.h>

namespace velmora {

namespace {

// Build must run before Load or Save, because the control pointers are null until then. The
// scanner choice is kept twice, in the radio buttons and in m_scan_option, and the second copy is
// what Save and the links use.
class MiscPageForm final : public NotebookPage {
public:
    explicit MiscPageForm(PageHost& host)
        : m_host(host)
    {
    }

    void Build(vcl::TGroupBox& g) override
    {
        Select_Report_Viewer = &at<vcl::TRadioGroup>(g, "Select_Report_Viewer", 10, 18, 440, 100, "&Report File Viewer");
        Select_Report_Viewer->Items().Assign({ "&Velmora Internal File Viewer (30K Max.)", "Windows &Notepad", "&Other: " });
        vw_ViewDir = &at<vcl::TEdit>(g, "vw_ViewDir", 96, 72, 318, 22, nullptr);
        vw_ViewDir->SetMaxLength(255);
        vw_QM1 = &at<vcl::TButton>(g, "vw_QM1", 418, 72, 26, 22, "?");
        // The notebook's window is asked for at the click, not while the page is being built.
        vw_QM1->OnClick = [this](vcl::TObject&) { BrowseFileInto(*vw_ViewDir, m_host.notebook(), "Select a Report File Viewer"); };
        // Both lie over the viewer choices, beside "Other:".
        vw_ViewDir->BringToFront();
        vw_QM1->BringToFront();

        auto& scanner = at<vcl::TGroupBox>(g, "Virus_Scanner", 10, 126, 440, 150, "Virus Scanner");
        at<vcl::TLabel>(scanner, "VirusEXELabel", 10, 26, 80, 16, "Filename:");
        VirusEXE = &at<vcl::TEdit>(scanner, "VirusEXE", 92, 22, 308, 22, nullptr);
        VirusEXE->SetMaxLength(255);
        VirusEXE->OnChange = [this](vcl::TObject&) { VirusEXEChange(); };
        vs_QM1 = &at<vcl::TButton>(scanner, "vs_QM1", 404, 22, 26, 22, "?");
        vs_QM1->OnClick = [this](vcl::TObject&) { BrowseFileInto(*VirusEXE, m_host.notebook(), "Select a Virus Scanner"); };
        at<vcl::TLabel>(scanner, "VirusParamLabel", 10, 58, 80, 16, "Parameters:");
        VirusParam = &at<vcl::TEdit>(scanner, "VirusParam", 92, 54, 338, 22, nullptr);
        VirusParam->SetMaxLength(255);
        // The position in this array is the option number that is loaded and saved: 0 for
        // disabled, 1 for each file, 2 for file directories. Reordering the buttons would change
        // the meaning of stored settings.
        vs_Choices[0] = &at<vcl::TRadioButton>(scanner, "vs_Disabled", 10, 90, 130, 20, "Disabled");
        vs_Choices[1] = &at<vcl::TRadioButton>(scanner, "vs_EachFile", 10, 114, 130, 20, "Scan each file");
        vs_Choices[2] = &at<vcl::TRadioButton>(scanner, "vs_FileDirectories", 150, 114, 180, 20, "Scan file directories");
        for (vcl::TRadioButton* choice : vs_Choices)
            choice->OnClick = [this](vcl::TObject&) { VScanNoRunDecodes(); };
        // Other pages reach the scanner choice through these two links. Both capture this page, so
        // they must not be called after it is destroyed. Disabling only checks the button;
        // m_scan_option follows in VScanNoRunDecodes when the click event arrives.
        m_host.links.scanner_on = [this] { return m_scan_option != 0; };
        m_host.links.disable_scanner = [this] { vs_Choices[0]->SetChecked(true); };
    }

    void Load(const SettingsFile& file) override
    {
        char windows[144] = {};
        GetWindowsDirectory(windows, sizeof windows);
        const MiscPage page = load_misc_page(file, m_host.core.engine().set(EngineFlag::ViewerOption, -1), windows);
        // Checking a radio button from code can raise its click handler. The flag keeps such a
        // click from warning the user or clearing Run Decoded while stored values are merely being
        // shown.
        m_loading = true;
        Select_Report_Viewer->SetItemIndex(page.which_viewer);
        vw_ViewDir->SetText(page.viewer);
        // The parameters go in before the scanner name, because a change of the name runs
        // VirusEXEChange, which reads the parameters field and does not look at m_loading.
        VirusParam->SetText(page.parameters);
        VirusEXE->SetText(page.scanner);
        m_scan_option = page.scan_option;
        // The option is used directly as an index, so it has to be 0, 1 or 2.
        vs_Choices[static_cast<std::size_t>(page.scan_option)]->SetChecked(true);
        m_loading = false;
    }

    std::optional<PageRefusal> Save(PassContext& pass) const override
    {
        // The values are matched to the fields by position. Viewer, scanner and parameters are all
        // text, so swapping two of them would still compile.
        const MiscPage page { static_cast<std::int16_t>(Select_Report_Viewer->ItemIndex()), vw_ViewDir->Text(), VirusEXE->Text(), VirusParam->Text(),
            m_scan_option };
        return save_misc_page(page, pass);
    }

private:
    // Lets scanner_changed work on a scratch page holding the two current texts. The parameters
    // field is written back only if they came out different, so typing a name does not needlessly
    // reset it.
    void VirusEXEChange()
    {
        MiscPage page;
        page.scanner = VirusEXE->Text();
        page.parameters = VirusParam->Text();
        scanner_changed(page, m_host.core.settings());
        if (page.parameters != VirusParam->Text())
            VirusParam->SetText(page.parameters);
    }

    // Scanning and running decoded files exclude each other: a scanner
    // choice turns the Decode page's Run Decoded off.
    void VScanNoRunDecodes()
    {
        for (std::size_t i = 0; i < vs_Choices.size(); ++i)
            if (vs_Choices[i]->Checked())
                m_scan_option = static_cast<std::int16_t>(i);
        // The option has been stored by now, so a click during loading still leaves it matching
        // the buttons; only the effect on the Decode page is skipped.
        if (m_loading || m_scan_option == 0)
            return;
        // The link is empty when no Decode page was made, and calling an empty std::function
        // throws.
        if (!m_host.links.run_decoded || !m_host.links.run_decoded())
            return;
        // The Warnings setting silences only the message; Run Decoded is cleared either way.
        if (m_host.warnings())
            m_host.tell(texts::virus_scanning_and_run_decoded_are_mutually_exclusive,
                "Virus Scanner", 6);
        m_host.links.clear_run_decoded();
    }

    PageHost& m_host;
    bool m_loading { false };
    std::int16_t m_scan_option { 0 };
    vcl::TRadioGroup* Select_Report_Viewer { nullptr };
    vcl::TEdit* vw_ViewDir { nullptr };
    vcl::TButton* vw_QM1 { nullptr };
    vcl::TEdit* VirusEXE { nullptr };
    vcl::TButton* vs_QM1 { nullptr };
    vcl::TEdit* VirusParam { nullptr };
    std::array<vcl::TRadioButton*, 3> vs_Choices {};
};

} // namespace

// The page keeps a reference to the host, which therefore has to outlive it.
std::unique_ptr<NotebookPage> MakeMiscPage(PageHost& host)
{
    return std::make_unique<MiscPageForm>(host);
}

} // namespace velmora
