// The Tandrel page of the notebook: the file-sort companion's options, its
// custom BEGIN and END lines and how it sorts.
#include "control_at.h"
#include "notebook_page.h"

#include <velmora/tandrel_page.h>

#include <vcl/stdctrls.h>

namespace velmora {

namespace {

// Lays its controls out in the group box it is handed and carries their values to and from a
// TandrelPage. Load fills the controls from the settings file; Save gathers them into a fresh
// page, and save_tandrel_page decides whether that page is refused. Build must run before either,
// because the control pointers are null until then. Nothing here checks the texts: they pass
// through as typed.
class TandrelPageForm final : public NotebookPage {
public:
    void Build(vcl::TGroupBox& g) override
    {
        wt_UseCusBE = &at<vcl::TCheckBox>(g, "wt_UseCusBE", 10, 18, 220, 20, "&Use Custom BEGIN/END");
        wt_FilterHTML = &at<vcl::TCheckBox>(g, "wt_FilterHTML", 10, 40, 220, 20, "F&ilter HTML Codes");
        wt_Silent = &at<vcl::TCheckBox>(g, "wt_Silent", 10, 62, 220, 20, "Execute Tandrel in Silent &Mode");
        auto& lines = at<vcl::TGroupBox>(g, "Custom_BeginEnd", 10, 90, 444, 76, "&Custom BEGIN/END");
        at<vcl::TLabel>(lines, "Label1", 8, 22, 80, 16, "&BEGIN Line:");
        wt_BEGIN = &at<vcl::TEdit>(lines, "wt_BEGIN", 90, 18, 344, 22, nullptr);
        wt_BEGIN->SetMaxLength(80);
        at<vcl::TLabel>(lines, "Label2", 8, 48, 80, 16, "&END Line:");
        wt_END = &at<vcl::TEdit>(lines, "wt_END", 90, 44, 344, 22, nullptr);
        wt_END->SetMaxLength(80);
        auto& sort = at<vcl::TGroupBox>(g, "Sort_Options", 10, 172, 444, 104, "Sort &Options");
        // The order of these three is part of the contract. Load uses the numeric value of
        // TandrelSort as the index into this array, so Standard, FlushLeftOnly and
        // FlushLeftAndSort must stay 0, 1 and 2, and a fourth way to sort needs a larger array.
        m_sort[0] = &at<vcl::TRadioButton>(sort, "wt_Standard", 8, 18, 200, 20, "&Standard Tandrel");
        m_sort[1] = &at<vcl::TRadioButton>(sort, "wt_FLOnly", 8, 42, 200, 20, "Flush &Left ONLY");
        m_sort[2] = &at<vcl::TRadioButton>(sort, "wt_FLSort", 8, 66, 200, 20, "&Flush Left and Sort");
        at<vcl::TLabel>(sort, "Label3", 230, 46, 100, 16, "Flush # Ch&ars:");
        wt_FChars = &at<vcl::TEdit>(sort, "wt_FChars", 334, 42, 40, 22, nullptr);
        wt_FChars->SetMaxLength(2);
    }

    void Load(const SettingsFile& file) override
    {
        const TandrelPage p = load_tandrel_page(file);
        wt_UseCusBE->SetChecked(p.use_headers);
        wt_FilterHTML->SetChecked(p.filter_html);
        wt_Silent->SetChecked(p.silent);
        wt_BEGIN->SetText(p.header_begin);
        wt_END->SetText(p.header_end);
        // Only the wanted button is set; clearing the other two is left to the radio buttons' own
        // grouping.
        m_sort[static_cast<int>(p.sort)]->SetChecked(true);
        wt_FChars->SetText(p.flush_chars);
    }

    std::optional<PageRefusal> Save(PassContext& pass) const override
    {
        TandrelPage p;
        p.use_headers = wt_UseCusBE->Checked();
        p.filter_html = wt_FilterHTML->Checked();
        p.silent = wt_Silent->Checked();
        p.header_begin = wt_BEGIN->Text();
        p.header_end = wt_END->Text();
        // Tested from the last button down, with Standard as the fallback: if neither of the other
        // two is checked, the page saves Standard, even when no button is checked at all.
        p.sort = m_sort[2]->Checked() ? TandrelSort::FlushLeftAndSort : m_sort[1]->Checked() ? TandrelSort::FlushLeftOnly : TandrelSort::Standard;
        p.flush_chars = wt_FChars->Text();
        return save_tandrel_page(p, pass);
    }

private:
    vcl::TCheckBox* wt_UseCusBE { nullptr };
    vcl::TCheckBox* wt_FilterHTML { nullptr };
    vcl::TCheckBox* wt_Silent { nullptr };
    vcl::TEdit* wt_BEGIN { nullptr };
    vcl::TEdit* wt_END { nullptr };
    vcl::TRadioButton* m_sort[3] {};
    vcl::TEdit* wt_FChars { nullptr };
};

} // namespace

// The host goes unused: this page needs only the settings file and the pass that Load and Save are
// given.
std::unique_ptr<NotebookPage> MakeTandrelPage(PageHost&)
{
    return std::make_unique<TandrelPageForm>();
}

} // namespace velmora
