// THookDlg, the small progress window shown while the suite works for a
// hooked program, and its exports.
#include "hook_unit.h"

#include "frame/engine.h"

#include <common/window_placement.h>

#include <vmengine.h>
#include <vcl/forms.h>
#include <vcl/stdctrls.h>
#include <win/module.h>
#include <win/user.h>

namespace vme::hook {

namespace {

constexpr WPARAM kStopCommand = 23;
constexpr WPARAM kQuitCommand = 24;

// The member initialisers make the controls, and the constructor body then places them and
// connects their events. FormShow() sets the starting texts and state, and Apply() carries out the
// views computed by update_percent() and update_title(). The buttons do not stop a job themselves;
// they post a command to the owner.
class THookDlg : public vcl::TForm {
public:
    explicit THookDlg(Engine& engine)
        : vcl::TForm(&vcl::Application(), "THookDlg")
        , m_engine(engine)
    {
        SetName("HookDlg");
        SetCaption("Velmora Working...");
        SetBorderStyle(vcl::TFormBorderStyle::Single);
        SetBounds(0, 0, 260, 150);
        // A minimize button only.
        SetWindowLong(Handle(), GWL_STYLE, static_cast<LONG>((GetWindowLong(Handle(), GWL_STYLE) & ~(WS_MAXIMIZEBOX | WS_THICKFRAME)) | WS_MINIMIZEBOX));
        GroupBox.SetBounds(8, 4, 236, 72);
        id_FileName.SetBounds(8, 16, 150, 16);
        id_FileName.SetAlignment(vcl::TAlignment::RightJustify);
        id_CPercent.SetBounds(164, 16, 64, 16);
        Label1.SetBounds(8, 44, 150, 16);
        Label1.SetCaption("Total Job:");
        Label1.SetAlignment(vcl::TAlignment::RightJustify);
        id_JPercent.SetBounds(164, 44, 64, 16);
        id_Stop.SetCaption("&Stop");
        id_Stop.SetBounds(40, 84, 80, 26);
        // Default and cancel together make both Enter and Esc act as Stop.
        id_Stop.SetDefault(true);
        id_Stop.SetCancel(true);
        id_Stop.OnClick = [this](vcl::TObject&) { command(kStopCommand); };
        id_Quit.SetCaption("&Quit");
        id_Quit.SetBounds(136, 84, 80, 26);
        id_Quit.OnClick = [this](vcl::TObject&) { command(kQuitCommand); };
        OnShow = [this](vcl::TObject&) { FormShow(); };
    }

    void Apply(const ProgressView& view)
    {
        if (view.file_label)
            id_FileName.SetCaption(*view.file_label);
        if (view.file_percent)
            id_CPercent.SetCaption(*view.file_percent);
        if (view.job_percent)
            id_JPercent.SetCaption(*view.job_percent);
        if (view.caption)
            SetCaption(*view.caption);
        if (view.icon) {
            const HINSTANCE library = GetModuleHandle("VMENGINE.DLL");
            for (const char* name : kProgressIcons)
                win::register_icon_resource(library, name);
            // The icon belongs to the window class, not to this one window, so it is replaced
            // through the class word.
            SetClassWord(Handle(), GCW_HICON, LoadIcon(library, *view.icon));
        }
        if (view.buttons_enabled) {
            id_Stop.SetEnabled(*view.buttons_enabled);
            id_Quit.SetEnabled(*view.buttons_enabled);
        }
    }

private:
    void FormShow()
    {
        auto& unit = hook_unit(m_engine);
        id_FileName.SetCaption("Working...");
        // Set only here, so create_hook_window() can tell from it that the form was really shown,
        // and the update exports do nothing before then.
        unit.window_up = true;
        // A new form starts with no icon band and with its buttons enabled; state left from an
        // earlier window would hold back the first icon or button change.
        unit.progress = ProgressState {};
        SetCaption("Velmora...");
        common::CenterOverOwner(m_engine.frame.owner, Handle(), 0, 0);
    }

    // Stop and Quit go to the owner, unless a dialog of the suite is open.
    void command(WPARAM code)
    {
        const HWND owner = m_engine.frame.owner;
        // A modal dialog disables its owner, which is how an open one is noticed. The click is
        // then dropped, not kept for later.
        if (owner && IsWindowEnabled(owner))
            PostMessage(owner, kSuiteCommand, code, 0);
    }

    Engine& m_engine;
    // Must stay ahead of the labels: members are initialised in declaration order, and the labels
    // take this box as their parent.
    vcl::TGroupBox& GroupBox = vcl::Make<vcl::TGroupBox>(*this, "GroupBox1");
    vcl::TLabel& id_FileName = vcl::Make<vcl::TLabel>(GroupBox, "id_FileName");
    vcl::TLabel& Label1 = vcl::Make<vcl::TLabel>(GroupBox, "Label1");
    vcl::TLabel& id_CPercent = vcl::Make<vcl::TLabel>(GroupBox, "id_CPercent");
    vcl::TLabel& id_JPercent = vcl::Make<vcl::TLabel>(GroupBox, "id_JPercent");
    vcl::TButton& id_Stop = vcl::Make<vcl::TButton>(*this, "id_Stop");
    vcl::TButton& id_Quit = vcl::Make<vcl::TButton>(*this, "id_Quit");
};

// The window of the state, when it is still there.
THookDlg* hook_window(HookUnitState& unit)
{
    // A window may have been destroyed without destroy_hook_window(), so the stored handle is
    // tested before use and cleared when stale. Callers take null as no window.
    if (!unit.window || !IsWindow(unit.window)) {
        unit.window = 0;
        return nullptr;
    }
    return dynamic_cast<THookDlg*>(vcl::FindControl(unit.window));
}

} // namespace

HookUnitState& hook_unit(Engine& engine) { return engine.unit<HookUnitState>(); }

bool create_hook_window(Engine& engine)
{
    auto& unit = hook_unit(engine);
    // One window at a time.
    if (hook_window(unit))
        return true;
    // No pointer to the form is kept; later calls find it again through the stored handle, and
    // destroy_hook_window() deletes it.
    auto* form = new THookDlg(engine);
    if (!form->HandleAllocated()) {
        delete form;
        unit.window_up = false;
        return false;
    }
    // Stored before the messages are pumped, so that an update arriving meanwhile finds the form.
    // The pump may also lead to the window being destroyed, so the result is read from the state
    // afterwards instead of being assumed true.
    unit.window = form->Handle();
    form->Show();
    engine.platform().pump_messages();
    return unit.window_up;
}

void destroy_hook_window(Engine& engine)
{
    auto& unit = hook_unit(engine);
    // The lookup needs the handle, so the fields are cleared after the delete. With no window up,
    // this only resets them.
    if (auto* form = hook_window(unit))
        delete form;
    unit.window = 0;
    unit.window_up = false;
}

} // namespace vme::hook

using namespace vme;
using namespace vme::hook;

int16_t VMECREATEHOOKWND(void) { return create_hook_window(engine()) ? 1 : 0; }

void VMEDESTROYHOOKWND(void) { destroy_hook_window(engine()); }

void VMEUPDATEHOOKTITLE(const char* text)
{
    auto& unit = hook_unit(engine());
    auto* form = unit.window_up ? hook_window(unit) : nullptr;
    if (!form)
        return;
    // Null counts as empty text. On a minimised window the text is not shown, as update_title()
    // builds the caption from the last name and file percentage.
    form->Apply(update_title(unit.progress, text ? text : "", IsIconic(form->Handle())));
}

void VMEUPDATEHOOKPERCENT(const char* name, uint16_t filePercent, uint16_t jobPercent)
{
    auto& e = engine();
    auto& unit = hook_unit(e);
    auto* form = unit.window_up ? hook_window(unit) : nullptr;
    if (!form)
        return;
    // A null or empty name shows as "analyzing...", the state before a file is known.
    form->Apply(update_percent(unit.progress, name ? name : "", filePercent, jobPercent, IsIconic(form->Handle())));
    // Lets the window repaint and its buttons respond while the job is busy. The form is not
    // touched after this, since a handled message may have destroyed it.
    e.platform().pump_messages();
}
