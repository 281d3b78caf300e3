// The Velmora page of the notebook: the general settings, the encode mode
// and line length, the temporary and working directories and the user code
// table.
#include "control_at.h"
#include "notebook_page.h"

#include <velmora/velmora_page.h>

#include <vcl/extctrls.h>
#include <vcl/stdctrls.h>
#include <win/dos.h>

namespace velmora {

namespace {

// The controls exist only after Build, since their pointers stay null until then, so Build must
// run before Load or Save. Load fills the controls through Show, and Save collects them again
// through Values. The host is held by reference and must outlive the page.
class VelmoraPageForm final : public NotebookPage {
public:
    explicit VelmoraPageForm(PageHost& host)
        : m_host(host)
    {
    }

    void Build(vcl::TGroupBox& g) override
    {
        // The order of these names is the key to m_boxes: the captions below, the value arrays in
        // Show and Values, and the fixed indexes 2, 3 and 6 all follow it. A box inserted in one
        // list only would put its state into another setting.
        static constexpr const char* kNames[] = { "vm_CreateReport", "vm_StartAsIcon", "vm_AlwaysOnTop", "vm_CloseDone", "vm_AutoOW", "vm_DOSAttr",
            "vm_MemSwap", "vm_InteractiveDD" };
        static constexpr const char* kCaptions[] = { "C&reate Report File", "St&art As Icon", "A&lways On Top", "Close When Do&ne",
            "Auto File &Overwrite", "DOS Attri&butes", "&Memory Swapping", "&Interactive Drag/Drop" };
        // The boxes fill two columns row by row: box 5 lands at x = 10 + 150 = 160 and y = 18 + 2
        // * 22 = 62.
        for (int i = 0; i < 8; ++i)
            m_boxes[i] = &at<vcl::TCheckBox>(g, kNames[i], 10 + (i % 2) * 150, 18 + (i / 2) * 22, 146, 20, kCaptions[i]);
        vm_MemSwap().OnClick = [this](vcl::TObject&) { MemorySwapClicked(); };
        vm_MemorySwapLabel = &at<vcl::TLabel>(g, "vm_MemorySwapLabel", 310, 20, 80, 16, "Memor&y Swap:");
        vm_MemSwapSize = &at<vcl::TEdit>(g, "vm_MemSwapSize", 390, 16, 44, 22, nullptr);
        vm_MemSwapSize->SetMaxLength(5);
        vm_MemSwapKBLabel = &at<vcl::TLabel>(g, "vm_MemSwapKBLabel", 436, 20, 20, 16, "KB");
        at<vcl::TLabel>(g, "Label4", 310, 44, 140, 16, "So&und Effects:");
        vm_Sounds = &at<vcl::TComboBox>(g, "vm_Sounds", 310, 60, 144, 22, nullptr, vcl::TComboBoxStyle::DropDownList);
        vm_Sounds->Items().Assign({ "No Sound", "Win Default", "Multimedia" });
        // The choice travels in the Tag, which Values reads instead of ItemIndex. Show puts the
        // stored number there, so one outside the list, such as 7, is saved again unchanged unless
        // the user picks an entry.
        vm_Sounds->OnChange = [this](vcl::TObject&) { vm_Sounds->SetTag(vm_Sounds->ItemIndex()); };
        at<vcl::TLabel>(g, "Label5", 310, 86, 140, 16, "Interaction Le&vel:");
        vm_Interactive = &at<vcl::TComboBox>(g, "vm_Interactive", 310, 102, 144, 22, nullptr, vcl::TComboBoxStyle::DropDownList);
        vm_Interactive->Items().Assign({ "High", "Medium", "Low" });
        vm_Interactive->OnChange = [this](vcl::TObject&) { vm_Interactive->SetTag(vm_Interactive->ItemIndex()); };
        ModeBox = &at<vcl::TRadioGroup>(g, "ModeBox", 10, 108, 140, 70, "Mod&e");
        ModeBox->Items().Assign({ "&Velmora Default", "&Custom:" });
        vm_SetCMode = &at<vcl::TEdit>(g, "vm_SetCMode", 96, 148, 44, 22, nullptr);
        vm_SetCMode->SetMaxLength(3);
        Line_Length = &at<vcl::TRadioGroup>(g, "Line_Length", 160, 108, 140, 70, "Line Len&gth");
        Line_Length->Items().Assign({ "&Standard (Default)", "Cus&tom:" });
        vm_SetCLine = &at<vcl::TEdit>(g, "vm_SetCLine", 246, 148, 44, 22, nullptr);
        vm_SetCLine->SetMaxLength(2);
        vm_TempDirectory = &DirectoryGroup(g, "Temp_Directory", 128, "Tem&p Directory", "vm_TempDirectory", "vm_QM1", "Temp Directory");
        vm_WorkDirectory = &DirectoryGroup(g, "Working_Directory", 180, "Wor&king Directory", "vm_WorkDirectory", "vm_QM2", "Working Directory");
        auto& table = at<vcl::TGroupBox>(g, "Code_Table", 10, 232, 444, 44, "Code Table (si&xty-four valid ASCII characters)");
        vm_MakeTable = &at<vcl::TMemo>(table, "vm_MakeTable", 8, 16, 428, 22, nullptr);
        // Sixty-four characters and the pad character.
        vm_MakeTable->SetMaxLength(65);
    }

    void Load(const SettingsFile& file) override { Show(load_velmora_page(file, m_host.core.state().hooked)); }

    std::optional<PageRefusal> Save(PassContext& pass) const override
    {
        const VelmoraPage page = Values();
        auto refusal = save_velmora_page(page, pass);
        // The effects wait until the pass is committed because TakeEffect reads the settings again
        // and must find the new ones there. The lambda holds its own copy of the page and a
        // reference to the core, not the form, so it touches no control when it runs.
        if (!refusal)
            pass.after_commit.push_back([&core = m_host.core, page] { TakeEffect(core, page); });
        return refusal;
    }

private:
    vcl::TCheckBox& vm_MemSwap() const { return *m_boxes[6]; }

    // Returns the edit field, which the caller keeps for Show and Values. The button's lambda runs
    // long after this method has returned: it refers to the control itself and copies only the
    // caption pointer, so the caption must be a string that lasts, as the literals in Build do.
    vcl::TEdit& DirectoryGroup(vcl::TGroupBox& g, const char* name, int y, const char* caption, const char* edit_name, const char* button_name,
        const char* dialog_caption)
    {
        auto& group = at<vcl::TGroupBox>(g, name, 310, y, 144, 48, caption);
        auto& edit = at<vcl::TEdit>(group, edit_name, 6, 18, 98, 22, nullptr);
        edit.SetMaxLength(255);
        at<vcl::TButton>(group, button_name, 106, 18, 32, 22, "...").OnClick = [this, &edit, dialog_caption](vcl::TObject&) {
            m_host.browse_directory(edit, dialog_caption);
        };
        return edit;
    }

    void Show(const VelmoraPage& p)
    {
        // Values starts from this copy, so a field without a control, such as the hooked state,
        // passes through a save unchanged.
        m_page = p;
        const bool values[] = { p.create_report, p.start_as_icon, p.always_on_top, p.close_when_done, p.auto_overwrite, p.dos_attributes,
            p.memory_swap, p.prompt_drag_drop };
        for (int i = 0; i < 8; ++i)
            m_boxes[i]->SetChecked(values[i]);
        // While hooked the hook keeps its own values there.
        m_boxes[2]->SetEnabled(!p.hooked);
        m_boxes[3]->SetEnabled(!p.hooked);
        // Called directly so that the size field matches the box just set, whether or not
        // SetChecked raises OnClick.
        MemorySwapClicked();
        vm_MemSwapSize->SetText(p.memory_swap_size);
        vm_TempDirectory->SetText(p.temp_directory);
        vm_WorkDirectory->SetText(p.work_directory);
        vm_MakeTable->SetText(p.table);
        vm_Sounds->SetItemIndex(p.sounds);
        vm_Sounds->SetTag(p.sounds);
        vm_Interactive->SetItemIndex(p.interactive);
        vm_Interactive->SetTag(p.interactive);
        ModeBox->SetItemIndex(p.custom_mode ? 1 : 0);
        vm_SetCMode->SetText(p.mode);
        Line_Length->SetItemIndex(p.custom_line ? 1 : 0);
        vm_SetCLine->SetText(p.line_length);
    }

    // Text is taken as typed, with no check here; save_velmora_page is the step that can refuse
    // the page.
    VelmoraPage Values() const
    {
        VelmoraPage p = m_page;
        bool* values[] = { &p.create_report, &p.start_as_icon, &p.always_on_top, &p.close_when_done, &p.auto_overwrite, &p.dos_attributes,
            &p.memory_swap, &p.prompt_drag_drop };
        for (int i = 0; i < 8; ++i)
            *values[i] = m_boxes[i]->Checked();
        p.memory_swap_size = vm_MemSwapSize->Text();
        p.temp_directory = vm_TempDirectory->Text();
        p.work_directory = vm_WorkDirectory->Text();
        p.table = vm_MakeTable->Text();
        p.sounds = static_cast<std::int16_t>(vm_Sounds->Tag());
        p.interactive = static_cast<std::int16_t>(vm_Interactive->Tag());
        // Entry 1 is the custom choice. Any other index, also that of a group with nothing
        // selected, counts as the default.
        p.custom_mode = ModeBox->ItemIndex() == 1;
        p.mode = vm_SetCMode->Text();
        p.custom_line = Line_Length->ItemIndex() == 1;
        p.line_length = vm_SetCLine->Text();
        return p;
    }

    // Disabling the size field leaves its text alone, so the number is still read by Values and
    // comes back into use when the box is checked again.
    void MemorySwapClicked()
    {
        const bool on = vm_MemSwap().Checked();
        vm_MemorySwapLabel->SetEnabled(on);
        vm_MemSwapSize->SetEnabled(on);
        vm_MemSwapKBLabel->SetEnabled(on);
    }

    // Once the pass has written the page: reports that are no longer wanted
    // close, and the working directory becomes the current one.
    static void TakeEffect(MainCore& core, const VelmoraPage& page)
    {
        // Both flags are cleared along with closing the files, so that the core's state does not
        // go on calling a report open.
        if (!page.create_report) {
            core.state().encode_report_open = false;
            core.state().decode_report_open = false;
            core.engine().close_report_files();
        }
        const std::string work = core.settings().read_dir("Velmora", "Directory");
        ChDir(work.size() <= 3 ? work : work.substr(0, work.size() - 1));
    }

    PageHost& m_host;
    VelmoraPage m_page;
    vcl::TCheckBox* m_boxes[8] {};
    vcl::TLabel* vm_MemorySwapLabel { nullptr };
    vcl::TEdit* vm_MemSwapSize { nullptr };
    vcl::TLabel* vm_MemSwapKBLabel { nullptr };
    vcl::TComboBox* vm_Sounds { nullptr };
    vcl::TComboBox* vm_Interactive { nullptr };
    vcl::TRadioGroup* ModeBox { nullptr };
    vcl::TEdit* vm_SetCMode { nullptr };
    vcl::TRadioGroup* Line_Length { nullptr };
    vcl::TEdit* vm_SetCLine { nullptr };
    vcl::TEdit* vm_TempDirectory { nullptr };
    vcl::TEdit* vm_WorkDirectory { nullptr };
    vcl::TMemo* vm_MakeTable { nullptr };
};

} // namespace

std::unique_ptr<NotebookPage> MakeVelmoraPage(PageHost& host)
{
    return std::make_unique<VelmoraPageForm>(host);
}

} // namespace velmora
