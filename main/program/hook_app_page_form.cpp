// The Hook App page of the notebook: the program the menu is grafted into,
// the named hook profiles (Ctrl+S keeps one, Ctrl+D removes it), the hook's
// options and tuning, and the File Manager and floating-menu modes.
#include "browse_file.h"
#include "control_at.h"
#include "notebook_page.h"

#include <velmora/hook_app_page.h>
#include <velmora/main_texts.h>

#include <vcl/stdctrls.h>
#include <win/dos.h>
#include <win/messages.h>
#include <win/module.h>
#include <win/user.h>

namespace velmora {

namespace {

// The virtual key code of a letter is its upper-case ASCII value, whether or not Shift is held.
constexpr WORD kVkS = 'S';
constexpr WORD kVkD = 'D';

class HookAppPageForm final : public NotebookPage {
public:
    explicit HookAppPageForm(PageHost& host)
        : m_host(host)
    {
    }

    void Build(vcl::TGroupBox& g) override
    {
        ha_HookNameLabel = &at<vcl::TLabel>(g, "ha_HookNameLabel", 10, 22, 124, 16, "Application &Name:");
        ha_HookName = &at<vcl::TComboBox>(g, "ha_HookName", 136, 18, 314, 22, nullptr, vcl::TComboBoxStyle::DropDown);
        ha_HookName->SetMaxLength(255);
        ha_HookName->OnChange = [this](vcl::TObject&) { HookNameChange(); };
        // Opening the list runs the same lookup as a change of the text, so a name that matches a
        // profile has that profile loaded again.
        ha_HookName->OnDropDown = [this](vcl::TObject&) { HookNameChange(); };
        ha_HookName->OnKeyDown = [this](vcl::TObject&, WORD& key, vcl::TShiftState shift) { HookNameKeyDown(key, shift); };
        ha_HookPathLabel = &at<vcl::TLabel>(g, "ha_HookPathLabel", 10, 50, 124, 16, "Application &Path:");
        ha_HookPath = &at<vcl::TEdit>(g, "ha_HookPath", 136, 46, 284, 22, nullptr);
        ha_HookPath->SetMaxLength(255);
        ha_QM1 = &at<vcl::TButton>(g, "ha_QM1", 424, 46, 26, 22, "?");
        ha_QM1->OnClick = [this](vcl::TObject&) { BrowseFileInto(*ha_HookPath, m_host.notebook(), "Hook Application Path/File"); };

        Advanced_Options = &at<vcl::TGroupBox>(g, "Advanced_Options", 10, 78, 236, 166, "Advanced Options");
        // The helper places its boxes inside Advanced_Options, so that group must exist before the
        // first call; y counts from its top.
        const auto box = [this](const char* name, int y, const char* caption) -> vcl::TCheckBox& {
            return at<vcl::TCheckBox>(*Advanced_Options, name, 10, y, 216, 20, caption);
        };
        ha_ExactMatch = &box("ha_ExactMatch", 20, "Mat&ch Exact Application Name");
        ha_HideHook = &box("ha_HideHook", 44, "H&ide Velmora when Hooked");
        ha_AskApp = &box("ha_AskApp", 68, "P&rompt for Application on Hook");
        ha_AutoHook = &box("ha_AutoHook", 92, "&Auto-Hook Velmora on Startup");
        ha_FMExtension = &box("ha_FMExtension", 116, "&Use File Manager Extension");
        ha_FMExtension->OnClick = [this](vcl::TObject&) { UseFMExtension(); };
        ha_FloatingMenu = &box("ha_FloatingMenu", 140, "D&on't Hook, Use Floating Menu");
        ha_FloatingMenu->OnClick = [this](vcl::TObject&) { UseFloatingMenu(); };

        Hook_Tuning = &at<vcl::TGroupBox>(g, "Hook_Tuning", 252, 78, 198, 112, "Hook Tuning");
        ha_HookDelayLabel = &at<vcl::TLabel>(*Hook_Tuning, "ha_HookDelayLabel", 8, 18, 182, 16, "Se&t Hook Delay (seconds):");
        ha_HookDelay = &at<vcl::TEdit>(*Hook_Tuning, "ha_HookDelay", 8, 36, 34, 22, nullptr);
        // Two characters allow at most 99 when digits are typed. The field stays text all the way
        // into HookAppPage.
        ha_HookDelay->SetMaxLength(2);
        ha_HookRangeLabel = &at<vcl::TLabel>(*Hook_Tuning, "ha_HookRangeLabel", 8, 62, 182, 16, "Set Hoo&k Menu Range:");
        ha_HookRange = &at<vcl::TComboBox>(*Hook_Tuning, "ha_HookRange", 8, 80, 44, 22, nullptr, vcl::TComboBoxStyle::DropDownList);
        ha_HookRange->Items().Assign({ "0", "1", "2" });
        // The items are 0, 1 and 2 in order, so the index is the range itself: picking "2" stores
        // 2. Shown reads the tag and not the index, so both have to change together.
        ha_HookRange->OnChange = [this](vcl::TObject&) { ha_HookRange->SetTag(ha_HookRange->ItemIndex()); };

        ha_CreateList = &at<vcl::TCheckBox>(g, "ha_CreateList", 252, 198, 198, 20, "Cr&eate Window List on Hook");
        ha_SkipFirstWin = &at<vcl::TCheckBox>(g, "ha_SkipFirstWin", 252, 222, 198, 20, "&Skip Opening Window");
        ha_DoubleHook = &at<vcl::TCheckBox>(g, "ha_DoubleHook", 252, 246, 198, 20, "Double Hook Menu");
    }

    void Load(const SettingsFile& file) override
    {
        HookAppPage page = load_hook_app_page(file);
        page.program_path = ProgramPath();
        // Keeps HookNameChange from loading a profile over the values while the list and the name
        // are being filled in.
        m_loading = true;
        ha_HookName->Items().Assign(page.profile_names);
        m_names = page.profile_names;
        Show(page);
        m_loading = false;
        // The modes' rules run for the box that is checked.
        ha_FMExtension->SetChecked(false);
        ha_FloatingMenu->SetChecked(false);
        // Both boxes were cleared so that checking one counts as a change and runs its OnClick,
        // even on a second Load. Should the file have both set, the floating menu is handled last
        // and unchecks the File Manager box.
        ha_FMExtension->SetChecked(page.fm_extension);
        ha_FloatingMenu->SetChecked(page.floating_menu);
        // Needed when neither mode is set, as no handler may have run to enable the fields.
        EnableForMode();
    }

    // Works from the controls as they stand and changes none of them; a refusal from
    // save_hook_app_page goes straight back to the caller.
    std::optional<PageRefusal> Save(PassContext& pass) const override { return save_hook_app_page(Shown(), pass); }

private:
    // Paired by position with OptionFields, so both lists need the same order and length: entry 2
    // is ha_AskApp here and ask_app there. The two mode boxes are left out because their OnClick
    // handlers call Show themselves.
    std::vector<vcl::TCheckBox*> Options() const
    {
        return { ha_ExactMatch, ha_HideHook, ha_AskApp, ha_AutoHook, ha_CreateList, ha_SkipFirstWin, ha_DoubleHook };
    }
    static std::vector<bool HookAppPage::*> OptionFields()
    {
        return { &HookAppPage::exact_match, &HookAppPage::hide_hook, &HookAppPage::ask_app, &HookAppPage::auto_hook,
            &HookAppPage::create_window_list, &HookAppPage::skip_first_window, &HookAppPage::double_hook };
    }

    std::string ProgramPath() const
    {
        // The instance is taken from the main window, which gives the path of the module that
        // created it. The zeroed buffer makes the result an empty string if nothing is written.
        char path[260] = {};
        GetModuleFileName(static_cast<HINSTANCE>(GetWindowWord(m_host.main, GWW_HINSTANCE)), path, sizeof path);
        return path;
    }

    // The page's values as the controls show them.
    HookAppPage Shown() const
    {
        HookAppPage page;
        // The profile names come from the member and not from the combo box, so m_names must be
        // updated whenever the list is.
        page.profile_names = m_names;
        page.name = ha_HookName->Text();
        page.path = ha_HookPath->Text();
        const auto boxes = Options();
        const auto fields = OptionFields();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            page.*fields[i] = boxes[i]->Checked();
        page.fm_extension = ha_FMExtension->Checked();
        page.floating_menu = ha_FloatingMenu->Checked();
        page.delay = ha_HookDelay->Text();
        page.hook_range = static_cast<std::int16_t>(ha_HookRange->Tag());
        page.program_path = ProgramPath();
        return page;
    }

    void Show(const HookAppPage& page)
    {
        // The earlier value is restored instead of false because Load calls this with the flag
        // already set and still needs it afterwards.
        const bool loading = m_loading;
        m_loading = true;
        // This also runs while a name is being typed; setting the same text again would disturb
        // the caret.
        if (ha_HookName->Text() != page.name)
            ha_HookName->SetText(page.name);
        ha_HookPath->SetText(page.path);
        const auto boxes = Options();
        const auto fields = OptionFields();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->SetChecked(page.*fields[i]);
        ha_HookDelay->SetText(page.delay);
        ha_HookRange->SetTag(page.hook_range);
        ha_HookRange->SetItemIndex(page.hook_range);
        m_loading = loading;
    }

    void ShowNames(const std::vector<std::string>& names)
    {
        m_names = names;
        // The typed name is read before the list is replaced and put back afterwards, with the
        // flag set so that this does not load a profile.
        const std::string text = ha_HookName->Text();
        ha_HookName->Items().Assign(names);
        m_loading = true;
        ha_HookName->SetText(text);
        m_loading = false;
    }

    void HookNameChange()
    {
        if (m_loading)
            return;
        HookAppPage page = Shown();
        const int index = page.name_index();
        // A negative index means no profile goes by this name, so the other fields keep what they
        // show while a new name is typed.
        if (index < 0)
            return;
        load_hook_profile(page, m_host.core.settings(), index);
        Show(page);
    }

    // Ctrl+S keeps the fields as a profile, Ctrl+D removes the named one; both write at once.
    void HookNameKeyDown(WORD key, vcl::TShiftState shift)
    {
        // The comparison is exact: Ctrl+Shift+S does not count, and other keys pass through
        // untouched.
        if (shift != MK_CONTROL || (key != kVkS && key != kVkD))
            return;
        const SettingsFile& ini = m_host.core.settings();
        // The edits are gathered here first and reach the file only through commit below.
        SettingsChanges changes;
        HookAppPage page = Shown();
        if (key == kVkS) {
            PassContext pass { ini, m_host.core.engine(), changes, [this](const TellUser& message) { return m_host.tell_over(message); } };
            store_hook_profile(page, pass);
        } else {
            delete_hook_profile(page, ini, changes);
        }
        // On failure the list, m_names and the fields stay as they were before the key was
        // pressed.
        if (!changes.commit(ini)) {
            m_host.tell(texts::the_settings_file_could_not_be_written, "Hook Application", 7);
            return;
        }
        ShowNames(page.profile_names);
        // After Ctrl+S the controls keep what they show; after Ctrl+D they take the page as
        // delete_hook_profile left it.
        if (key == kVkD)
            Show(page);
    }

    void UseFMExtension()
    {
        if (ha_FMExtension->Checked()) {
            HookAppPage page = Shown();
            char windows[144] = {};
            GetWindowsDirectory(windows, sizeof windows);
            choose_fm_extension(page, windows);
            Show(page);
            // Unchecking the other box may run UseFloatingMenu from inside this handler. It then
            // finds its box unchecked and only calls EnableForMode, so the two handlers cannot
            // call each other endlessly.
            ha_FloatingMenu->SetChecked(false);
        }
        EnableForMode();
    }

    // Mirrors UseFMExtension. Unchecking the box skips the block, so the values the mode put into
    // the fields stay and the controls are only enabled again.
    void UseFloatingMenu()
    {
        if (ha_FloatingMenu->Checked()) {
            HookAppPage page = Shown();
            choose_floating_menu(page);
            Show(page);
            ha_FMExtension->SetChecked(false);
        }
        EnableForMode();
    }

    // While a mode other than the menu hook is chosen, only its own box stays usable.
    void EnableForMode()
    {
        const bool fm = ha_FMExtension->Checked();
        const bool floating = ha_FloatingMenu->Checked();
        // With only the File Manager box checked, free is false: the fields and the floating-menu
        // box are disabled, and the checked box stays usable as the way back. Changing modes
        // therefore means unchecking the current one first.
        const bool free = !fm && !floating;
        for (vcl::TControl* control : std::initializer_list<vcl::TControl*> { ha_HookNameLabel, ha_HookName, ha_HookPathLabel, ha_HookPath, ha_QM1,
                 ha_ExactMatch, ha_HideHook, ha_AskApp, ha_AutoHook, ha_CreateList, ha_SkipFirstWin, ha_DoubleHook, ha_HookDelayLabel, ha_HookDelay,
                 ha_HookRangeLabel, ha_HookRange })
            control->SetEnabled(free);
        ha_FMExtension->SetEnabled(free || fm);
        ha_FloatingMenu->SetEnabled(free || floating);
    }

    // Held by reference, so the host must outlive the page.
    PageHost& m_host;
    // While set, HookNameChange returns at once; code that sets the name or the list itself relies
    // on this.
    bool m_loading { false };
    // The profile names as last loaded or written, in the order of the drop-down list.
    std::vector<std::string> m_names;
    // This and the pointers below are null until Build runs; the class never deletes the controls.
    vcl::TLabel* ha_HookNameLabel { nullptr };
    vcl::TComboBox* ha_HookName { nullptr };
    vcl::TLabel* ha_HookPathLabel { nullptr };
    vcl::TEdit* ha_HookPath { nullptr };
    vcl::TButton* ha_QM1 { nullptr };
    vcl::TGroupBox* Advanced_Options { nullptr };
    vcl::TCheckBox* ha_ExactMatch { nullptr };
    vcl::TCheckBox* ha_HideHook { nullptr };
    vcl::TCheckBox* ha_AskApp { nullptr };
    vcl::TCheckBox* ha_AutoHook { nullptr };
    vcl::TCheckBox* ha_FMExtension { nullptr };
    vcl::TCheckBox* ha_FloatingMenu { nullptr };
    vcl::TGroupBox* Hook_Tuning { nullptr };
    vcl::TLabel* ha_HookDelayLabel { nullptr };
    vcl::TEdit* ha_HookDelay { nullptr };
    vcl::TLabel* ha_HookRangeLabel { nullptr };
    vcl::TComboBox* ha_HookRange { nullptr };
    vcl::TCheckBox* ha_CreateList { nullptr };
    vcl::TCheckBox* ha_SkipFirstWin { nullptr };
    vcl::TCheckBox* ha_DoubleHook { nullptr };
};

} // namespace

// The form class is local to this unit, so callers reach it through NotebookPage. The page still
// needs its Build call before Load or Save.
std::unique_ptr<NotebookPage> MakeHookAppPage(PageHost& host)
{
    return std::make_unique<HookAppPageForm>(host);
}

} // namespace velmora
