/*
 * Builds the main window and connects it to a MainCore in both directions. Menu items and speed
 * buttons lead to command(), while posted messages, dropped files and close requests come in
 * through WndProc; from there the work goes to the core or to run_feature(), which opens the forms
 * and tools. The core in turn acts on the window through the port methods, such as apply_look,
 * set_hint and show_progress. attach() must supply the core before a command arrives. Tools opened
 * here are bracketed by the core's busy guard, so that a second one is not started meanwhile.
 */
#include "velmora_form.h"

#include "desktop_services.h"
#include "forwarded_batches.h"
#include "sort_question_forms.h"
#include "email_post_form.h"
#include "small_forms.h"
#include "tool_forms.h"
#include "configure_form.h"

#include <velmora/clean_dirs.h>
#include "vme_dialog.h"

#include <common/dialogs.h>
#include <common/utility.h>
#include <desktop/desktop.h>
#include <win/display.h>
#include <win/kernel.h>
#include <win/module.h>

#include <vmengine.h>
#include <vmhlpkey.h>

#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>

namespace velmora {

namespace {

// Commands of the menus and the speed buttons.
enum Command : UINT {
    // The values run on from 101, so kQuit is 120. item() stores them as menu tags and
    // menu_select() reads them back; a new command needs a case in command() and, for its hint,
    // one in command_hint().
    kEncode = 101,
    kDecode,
    kScript,
    kExit,
    kJoinSplit,
    kViewReport,
    kCleanDirs,
    kHook,
    kAutoEMail,
    kTandrelFirst,
    kPromptDragDrop,
    kConfigure,
    kHelpContents,
    kHelpSearch,
    kHelpHowTo,
    kHelpFaq,
    kCopyrights,
    kAbout,
    kStop,
    kQuit,
};

// One entry of the button bar: the component name, the command it sends and the text set as its
// caption.
struct SpeedButton {
    const char* name;
    UINT command;
    const char* tip;
};
// The order is the order on screen, from the left. The three names ending in Off are looked up
// again by the constructor to place their On twins, so renaming one means changing it there too.
constexpr SpeedButton kSpeedButtons[] = {
    { "EncodeButton", kEncode, "Encode a data file" },
    { "DecodeButton", kDecode, "Decode a data file" },
    { "JoinSplitButton", kJoinSplit, "Join multiple files into single file / Split single file into multiple files" },
    { "ViewButton", kViewReport, "View a Velmora report file" },
    { "EmptyCleanButton", kCleanDirs, "Clean Velmora directories by deleting files" },
    { "HookButton", kHook, "Hook the Velmora menu into a selected application" },
    { "EMailButtonOff", kAutoEMail, "Auto e-mail/post on encode" },
    { "TandrelFirstButtonOff", kTandrelFirst, "Tandrel files to decode" },
    { "DragDropButtonOff", kPromptDragDrop, "Set Velmora interactive drag & drop mode" },
    { "ConfigureButton", kConfigure, "Configure Velmora options" },
    { "HelpButton", kHelpContents, "Velmora Help Contents" },
    { "ExitButton", kExit, "Exit the Velmora program" },
};

// The hint bar's text for a highlighted menu item.
const char* command_hint(UINT command)
{
    switch (command) {
    case kEncode: return " Encode a data file";
    case kDecode: return " Decode a data file";
    case kScript: return " Execute a Velmora script";
    case kExit: return " Exit the Velmora program";
    case kJoinSplit: return " Join multiple files into single file / Split single file into multiple files";
    case kViewReport: return " View a Velmora report file";
    case kCleanDirs: return " Clean Velmora directories by deleting files";
    case kHook: return " Hook the Velmora menu into a selected application";
    case kAutoEMail: return " Auto e-mail/post on encode";
    case kTandrelFirst: return " Tandrel files to decode";
    // The ampersand is doubled because a single one in a caption marks a mnemonic; the bar shows
    // "drag & drop".
    case kPromptDragDrop: return " Set Velmora interactive drag && drop mode";
    case kConfigure: return " Configure Velmora options";
    case kHelpContents: return " Velmora Help Contents";
    case kHelpSearch: return " Help file Keyword Search";
    case kHelpHowTo: return " Help on using Windows Help files";
    case kHelpFaq: return " Velmora Internet Frequently Asked Questions";
    case kCopyrights: return " Legal Copyrights for files";
    case kAbout: return " Version and Author information";
    case kStop: return " Stop the current operation";
    case kQuit: return " Quit the entire operation";
    // Null tells menu_select() to leave the hint bar as it is.
    default: return nullptr;
    }
}

// The hint of a top-level popup of the main menu, by position.
const char* popup_hint(int position)
{
    // Follows the order in which the constructor adds File, Actions, Options and Help; other
    // positions yield null.
    static constexpr const char* kHints[] = { " Encode, Decode, Script, Exit", " Join/Split, View, Clean, Hook",
        " E-Mail/Post, Tandrel, Drag && Drop Mode, Configuration", " Help and related information" };
    return position >= 0 && position < 4 ? kHints[position] : nullptr;
}

// Copies the text out of a global memory block without freeing it. A block that cannot be locked
// gives an empty string.
std::string read_block_text(HGLOBAL block)
{
    std::string text;
    if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
        // strnlen is bounded by the block's size, so a text without a closing zero is not read
        // past its end.
        text.assign(bytes, strnlen(bytes, GlobalSize(block)));
        GlobalUnlock(block);
    }
    return text;
}

} // namespace

// The instance record is a service of the desktop, not of this window. A current desktop must
// exist, since the pointer is used directly.
RunningInstance& running_instance()
{
    return desktop::Desktop::current()->service<RunningInstance>();
}

// Adds a menu item that sends id to command() when clicked. The same id is kept as the tag,
// because the item's own command number is a different value and menu_select() needs the way back
// to the id.
vcl::TMenuItem& TVelmoraWin::item(vcl::TMenuItem& parent, const char* caption, const char* name, UINT id)
{
    vcl::TMenuItem& added = parent.Add(caption, name);
    added.SetTag(static_cast<int>(id));
    added.OnClick = [this, id](vcl::TObject&) { command(id); };
    return added;
}

// Creates the controls without touching the core, which does not exist for this form until
// attach(). The click handlers capture this and use the core when they run, not when they are
// made.
TVelmoraWin::TVelmoraWin()
    : vcl::TForm(nullptr, "TVelmoraWin")
{
    SetCaption("Velmora");
    SetBorderStyle(vcl::TFormBorderStyle::Single);
    SetBounds(0, 0, 504, 204);
    SetClientSize(504, 204);

    m_main_menu = &vcl::Make<vcl::TMainMenu>(*this, "MAIN_MENU");
    auto& file = m_main_menu->Items().Add("&File", "mn_File");
    item(file, "&Encode...\tCtrl+E", "mn_Encode", kEncode);
    item(file, "&Decode...\tCtrl+D", "mn_Decode", kDecode);
    item(file, "&Script...\tCtrl+S", "mn_Script", kScript);
    file.Add("-");
    item(file, "E&xit", "mn_Exit", kExit);
    auto& actions = m_main_menu->Items().Add("&Actions", "mn_Actions");
    item(actions, "&Join/Split Files...\tCtrl+J", "mn_JoinSplit", kJoinSplit);
    item(actions, "&View a Report File...\tCtrl+V", "mn_View", kViewReport);
    item(actions, "C&lean Directories...\tCtrl+L", "mn_Clean", kCleanDirs);
    item(actions, "&Hook Velmora\tCtrl+H", "mn_Hook", kHook);
    auto& options = m_main_menu->Items().Add("&Options", "mn_Options");
    m_email_item = &item(options, "Auto &E-Mail/Post\tCtrl+M", "mn_EMailOnEncode", kAutoEMail);
    m_tandrel_item = &item(options, "&Tandrel First\tCtrl+N", "mn_TandrelFirst", kTandrelFirst);
    m_prompt_dd_item = &item(options, "&Interactive Drag/Drop\tCtrl+I", "mn_PromptDD", kPromptDragDrop);
    item(options, "Con&figuration...\tCtrl+F", "mn_Configure", kConfigure);
    auto& help = m_main_menu->Items().Add("&Help", "mn_Help");
    item(help, "&Contents\tF1", "mn_Contents", kHelpContents);
    item(help, "&Search for Help on...", "mn_Search", kHelpSearch);
    item(help, "&How to Use Help", "mn_HowTo", kHelpHowTo);
    item(help, "Velmora &FAQ", "mn_FAQ", kHelpFaq);
    item(help, "C&opyrights", "mn_Copyrights", kCopyrights);
    help.Add("-");
    item(help, "&About Velmora...\tCtrl+A", "mn_About", kAbout);

    m_stop_quit_menu = &vcl::Make<vcl::TMainMenu>(*this, "STOP_QUIT");
    item(m_stop_quit_menu->Items(), "&Stop", "sq_Stop", kStop);
    item(m_stop_quit_menu->Items(), "&Quit", "sq_Quit", kQuit);
    m_idle_menu = &vcl::Make<vcl::TMainMenu>(*this, "IDLE_MENU");
    // Added without item(), so it has no tag and no click handler; menu_select() recognizes it by
    // its command number instead.
    m_idle_item = &m_idle_menu->Items().Add(" Waiting...", "nm_Idle");
    SetMenu(m_main_menu);

    // The popups of the right mouse button: the same commands.
    m_main_popup = &vcl::Make<vcl::TPopupMenu>(*this, "MAIN_POPUP");
    auto& popup = m_main_popup->Items();
    item(popup, "&Encode...", "pu_Encode", kEncode);
    item(popup, "&Decode...", "pu_Decode", kDecode);
    item(popup, "&Script...", "pu_Script", kScript);
    item(popup, "E&xit", "pu_Exit", kExit);
    popup.Add("-");
    item(popup, "&Join/Split Files...", "pu_JoinSplit", kJoinSplit);
    item(popup, "&View a Report File...", "pu_View", kViewReport);
    item(popup, "C&lean Directories...", "pu_Clean", kCleanDirs);
    item(popup, "&Hook Velmora", "pu_Hook", kHook);
    popup.Add("-");
    m_email_popup_item = &item(popup, "Auto &E-Mail/Post", "pu_EMailOnEncode", kAutoEMail);
    m_tandrel_popup_item = &item(popup, "&Tandrel First", "pu_TandrelFirst", kTandrelFirst);
    m_prompt_dd_popup_item = &item(popup, "&Interactive Drag/Drop", "pu_PromptDD", kPromptDragDrop);
    item(popup, "Con&figuration...", "pu_Configure", kConfigure);
    popup.Add("-");
    item(popup, "Help &Contents", "pu_Contents", kHelpContents);
    item(popup, "&About Velmora...", "pu_About", kAbout);
    m_stop_quit_popup = &vcl::Make<vcl::TPopupMenu>(*this, "STOPQUIT_POPUP");
    item(m_stop_quit_popup->Items(), "&Stop", "pu_Stop", kStop);
    item(m_stop_quit_popup->Items(), "&Quit", "pu_Quit", kQuit);
    m_popup = m_main_popup;

    // Twelve buttons of 36 take x to 432. Stop then stands at 432 and Quit at 468, ending at 504,
    // exactly the client width; one more button would not fit.
    int x = 0;
    for (const auto& button : kSpeedButtons) {
        auto& made = vcl::Make<vcl::TButton>(*this, button.name);
        made.SetBounds(x, 1, 36, 36);
        made.SetCaption(button.tip);
        made.OnClick = [this, id = button.command](vcl::TObject&) { command(id); };
        m_buttons.push_back(&made);
        x += 36;
    }
    // Each on/off pair shares one place; only the button of the current state shows.
    for (auto& [off_name, on_name, on_slot] : { std::tuple { "EMailButtonOff", "EMailButtonOn", &m_email_on },
             std::tuple { "TandrelFirstButtonOff", "TandrelFirstButtonOn", &m_tandrel_on },
             std::tuple { "DragDropButtonOff", "DragDropButtonOn", &m_drag_drop_on } }) {
        // The Off button was made by the loop above, so this pairing must come after it.
        auto* off = Find<vcl::TButton>(off_name);
        auto& on = vcl::Make<vcl::TButton>(*this, on_name);
        on.SetBounds(off->Left(), off->Top(), off->Width(), off->Height());
        on.SetCaption(off->Caption());
        // Both buttons of a pair send the same command; the core decides the new state, and
        // show_toggle_marks() then swaps which one is visible.
        on.OnClick = off->OnClick;
        on.SetVisible(false);
        // The hidden twin joins the list too, so apply_look() enables or disables it along with
        // the visible one.
        m_buttons.push_back(&on);
        *on_slot = { off, &on };
    }
    m_stop_button = &vcl::Make<vcl::TButton>(*this, "StopButton");
    m_stop_button->SetBounds(x, 1, 36, 36);
    m_stop_button->SetCaption("Stop the current operation");
    m_stop_button->OnClick = [this](vcl::TObject&) { command(kStop); };
    m_quit_button = &vcl::Make<vcl::TButton>(*this, "QuitButton");
    m_quit_button->SetBounds(x + 36, 1, 36, 36);
    m_quit_button->SetCaption("Quit the entire operation");
    m_quit_button->OnClick = [this](vcl::TObject&) { command(kQuit); };
    // Stop and Quit are left out of m_buttons because apply_look() sets them from a flag of their
    // own. They start disabled, as no job is running yet.
    m_stop_button->SetEnabled(false);
    m_quit_button->SetEnabled(false);

    auto& panel = vcl::Make<vcl::TPanel>(*this, "JobPanel");
    panel.SetBounds(0, 38, 504, 144);
    // The captions land at 8, 34, 60 and 86, the same heights as the texts and gauges placed
    // below; the two sets must be moved together.
    int y = 8;
    for (const char* text : { "Input File:", "Output File:", "Current File:", "Total Job:" }) {
        auto& label = vcl::Make<vcl::TLabel>(panel, std::string("Label") + std::to_string(y));
        label.SetBounds(8, y, 90, 18);
        label.SetCaption(text);
        y += 26;
    }
    m_input_text = &vcl::Make<vcl::TLabel>(panel, "InputFileText");
    m_input_text->SetBounds(100, 8, 396, 18);
    m_output_text = &vcl::Make<vcl::TLabel>(panel, "OutputFileText");
    m_output_text->SetBounds(100, 34, 396, 18);
    m_file_gauge = &vcl::Make<vcl::TGauge>(panel, "CFGauge");
    m_file_gauge->SetBounds(100, 60, 396, 18);
    m_job_gauge = &vcl::Make<vcl::TGauge>(panel, "TJGauge");
    m_job_gauge->SetBounds(100, 86, 396, 18);
    m_hint_bar = &vcl::Make<vcl::TPanel>(*this, "HintBar");
    m_hint_bar->SetBounds(0, 184, 504, 20);
    m_hint_bar->SetAlignment(vcl::TAlignment::LeftJustify);
    set_hint(" Idle...");
}

// Takes ownership of the core. From here on WndProc handles the program's own messages.
void TVelmoraWin::attach(std::unique_ptr<MainCore> core)
{
    m_core = std::move(core);
}

// Cases that return 0 have fully handled the message. Those that break also let the base form see
// it, which enabling, activation and sizing need for their normal effect. Before attach() there is
// no core, and everything goes to the base form.
LRESULT TVelmoraWin::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_core)
        return vcl::TForm::WndProc(message, wParam, lParam);
    MainCore& core = *m_core;
    switch (message) {
    case WM_ENGINEUPDATE:
        core.engine_update(wParam);
        return 0;
    case WM_SUITECOMMAND:
        suite_command(wParam, lParam);
        return 0;
    case WM_RUNSORTER:
        core.run_sorter();
        return 0;
    case WM_SORTQUESTION:
        AnswerSortQuestion(window(), wParam, lParam);
        return 0;
    case WM_SORTERDONE:
        // The companion frees its own list once this copy is made.
        core.sorter_done(read_shared_list(static_cast<HGLOBAL>(wParam), false));
        return 0;
    case WM_RUNBATCH: {
        WPARAM batch_wparam = wParam;
        core.run_batch(batch_wparam);
        return 0;
    }
    case WM_SECONDINSTANCE:
        receive_second_instance(static_cast<HGLOBAL>(wParam));
        return 0;
    case WM_ENABLE:
        // A modal dialog has closed: forwarded texts that waited for it run.
        if (wParam != 0)
            core.resume_waiting_texts();
        break;
    case WM_RUNJOBLIST:
        // Values above 2 are limited to 2 before the cast, so 5 is treated as 2 and no value
        // beyond the third job kind reaches the core.
        core.run_job_list(static_cast<JobKind>(wParam <= 2 ? wParam : 2), core.state().current_list);
        return 0;
    case WM_AUTOHOOK:
        m_core->auto_hook();
        return 0;
    case WM_RUNSCRIPTS:
        m_core->run_scripts();
        return 0;
    case WM_DROPFILES:
        dropped(static_cast<HDROP>(wParam));
        return 0;
    // Returns without the base form's handling, so a refused close leaves the window standing.
    case WM_CLOSE:
        close_request();
        return 0;
    case WM_ACTIVATE: {
        // Focus back: the progress of a running job; focus gone: idle, if so.
        const auto& state = core.state();
        const bool running = state.encoding || state.decoding || state.sub_task_active;
        if (LOWORD(static_cast<DWORD>(wParam)) != WA_INACTIVE) {
            if (running)
                core.engine_update();
        } else if (!running) {
            set_hint(" Idle...");
        }
        break;
    }
    case WM_MENUSELECT:
        menu_select(wParam, lParam);
        return 0;
    case WM_RBUTTONUP:
        if (m_popup) {
            // The coordinates are signed 16-bit values: without the cast to short, a position of
            // -1 would arrive as 65535. They are then converted to screen coordinates for the
            // popup.
            POINT at { static_cast<short>(LOWORD(static_cast<DWORD>(lParam))), static_cast<short>(HIWORD(static_cast<DWORD>(lParam))) };
            ClientToScreen(Handle(), &at);
            m_popup->Popup(at.x, at.y);
            return 0;
        }
        // With no popup set, as under the idle menu, the click goes on to the base form.
        break;
    case WM_SIZE:
        // The engine's boxes and the title follow the icon state.
        if (wParam == SIZE_MINIMIZED) {
            VMEICONWINDOW(1);
        } else {
            VMEICONWINDOW(0);
            // Resets the title whenever the window is sized to something other than an icon,
            // replacing a text that set_title() may have put there while it was minimized.
            SetWindowText(Handle(), "Velmora");
        }
        break;
    default:
        break;
    }
    return vcl::TForm::WndProc(message, wParam, lParam);
}

// The common end of menu items, popup items and buttons. Stop and Quit go straight to the core
// without the busy guard, since they have to work while a job is running.
void TVelmoraWin::command(UINT id)
{
    MainCore& core = *m_core;
    switch (id) {
    case kStop:
        core.stop_processing();
        return;
    case kQuit:
        core.quit_all();
        return;
    case kExit:
        close_window();
        return;
    case kAutoEMail:
        // busy_guard_enter() returns true when something else is already under way. The toggle is
        // then dropped, and leave must not be called, because the guard was not taken.
        if (!core.busy_guard_enter()) {
            core.set_email_on_encode();
            core.busy_guard_leave();
        }
        return;
    case kTandrelFirst:
        if (!core.busy_guard_enter()) {
            core.set_tandrel_first();
            core.busy_guard_leave();
        }
        return;
    case kPromptDragDrop:
        core.toggle_prompt_drag_drop();
        return;
    case kEncode: run_feature(SuiteCommand::Encode, 0); return;
    case kDecode: run_feature(SuiteCommand::Decode, 0); return;
    case kScript: run_feature(SuiteCommand::Script, 0); return;
    case kJoinSplit: run_feature(SuiteCommand::JoinSplit, 0); return;
    case kViewReport: run_feature(SuiteCommand::ViewReport, 0); return;
    case kCleanDirs: run_feature(SuiteCommand::CleanDirectories, 0); return;
    // Goes through the core instead of run_feature(), which has no case for Hook and would just
    // beep.
    case kHook: core.suite_command(static_cast<WPARAM>(SuiteCommand::Hook), kTrustedSender); return;
    case kConfigure: run_feature(SuiteCommand::Configure, 0); return;
    case kHelpContents: run_feature(SuiteCommand::HelpContents, 0); return;
    case kHelpSearch: run_feature(SuiteCommand::HelpSearch, 0); return;
    case kHelpHowTo: run_feature(SuiteCommand::HelpHowTo, 0); return;
    case kHelpFaq: run_feature(SuiteCommand::HelpFaq, 0); return;
    case kCopyrights: run_feature(SuiteCommand::HelpCopyrights, 0); return;
    case kAbout: run_feature(SuiteCommand::About, 0); return;
    default:
        return;
    }
}

// Shows the hint for the highlighted item. The low word of lParam holds the flags and the high
// word the menu; item is a command number or, for a popup, the submenu's handle.
void TVelmoraWin::menu_select(WPARAM item, LPARAM lParam)
{
    const UINT flags = LOWORD(static_cast<DWORD>(lParam));
    const auto menu = static_cast<HMENU>(HIWORD(static_cast<DWORD>(lParam)));
    if (flags == 0xFFFF && menu == 0) {
        // The menu closed.
        set_hint(" Idle...");
        return;
    }
    // Moving the mouse over the system menu leaves the present hint alone.
    if ((flags & MF_SYSMENU) && (flags & MF_MOUSESELECT))
        return;
    const char* hint = nullptr;
    WPARAM kept_hint = 0;
    if (flags & MF_POPUP) {
        // The popups of the menu bar are known by their position.
        const HMENU bar = GetMenu(Handle());
        // Turns the submenu's handle into its position on the bar: the handle of the Actions popup
        // matches at 1 and gives " Join/Split, View, Clean, Hook". Without a match the hint stays
        // unchanged.
        for (int position = 0; position < GetMenuItemCount(bar); ++position)
            if (GetSubMenu(bar, position) == static_cast<HMENU>(item))
                hint = popup_hint(position);
    } else if (item == m_idle_item->Command()) {
        hint = " Waiting...";
    } else if (auto* chosen = vcl::FindMenuItem(static_cast<UINT>(item))) {
        // Looks the item up by its command number and then uses the tag, which holds the value
        // from the Command list.
        hint = command_hint(static_cast<UINT>(chosen->Tag()));
        // The hints of Stop and Quit stay while the job's progress is shown.
        if (chosen->Tag() == kStop || chosen->Tag() == kQuit)
            kept_hint = kStopItemId;
    }
    if (hint)
        set_hint(hint);
    // During a job the core is asked to refresh the progress after the highlight has changed;
    // kept_hint is nonzero when Stop or Quit is highlighted.
    const auto& state = m_core->state();
    if (state.encoding || state.decoding || state.sub_task_active)
        m_core->engine_update(kept_hint);
}

// Reads the first entry of whichever menu bar is set, for example "&File" with the main menu or
// "&Stop" during a job. close_query() gets it as its argument, so these captions are more than
// display text.
std::string TVelmoraWin::first_menu_caption()
{
    char caption[256] = {};
    GetMenuString(GetMenu(Handle()), 0, caption, sizeof caption, MF_BYPOSITION);
    return caption;
}

// Carries out WM_CLOSE. The core may refuse, and then nothing here has changed; once it agrees,
// the steps run a single time, and further close messages return at the top.
void TVelmoraWin::close_request()
{
    if (m_closed)
        return;
    // Asked by a signal: Quit at once, no question, and close once the
    // running batch has ended.
    const auto* desk = desktop::Desktop::current();
    if (desk && desk->shutdown_requested()) {
        if (!m_core->stop_for_signal())
            return;
    } else if (!m_core->close_query(first_menu_caption())) {
        return;
    }
    // Set before the calls below, so that another WM_CLOSE arriving during them does not repeat
    // the shutdown.
    m_closed = true;
    m_core->close_accepted();
    common::ShowHelp(common::HELP_QUIT, 0);
    // The position is stored just when the window is not an icon, since an icon's place would be a
    // useless starting point for the next run. WM_SIZE keeps the engine's icon state up to date
    // through the same function.
    if (!IsIconic(Handle()) && VMEICONWINDOW(-1) != 1) {
        RECT rect {};
        GetWindowRect(Handle(), &rect);
        m_core->settings().write_together(
            { { "Velmora", "WhereX", std::to_string(rect.left) }, { "Velmora", "WhereY", std::to_string(rect.top) } });
    }
    // The program ends with what its batches came to; the form goes with it.
    Hide();
    // The exit code is worked out from the core's run status, in contrast to quit(), which ends
    // with 0.
    PostQuitMessage(exit_code(m_core->run_status()));
}

// Receives the text that a later start hands over. Without a block, the core is still called, with
// an empty text and ticket 0.
void TVelmoraWin::receive_second_instance(HGLOBAL block)
{
    std::string text;
    std::uint32_t ticket = 0;
    if (block != 0) {
        text = read_block_text(block);
        // The ticket is looked up by the block's handle, so this has to happen before the block is
        // freed and the handle loses its meaning.
        ticket = ForwardedBatches::of_desktop().take(block);
        // The block is this program's now, whatever becomes of its text.
        GlobalFree(block);
    }
    m_core->second_instance(text, ticket);
}

void TVelmoraWin::suite_command(WPARAM code, LPARAM lParam)
{
    // Blocks that come with a command are freed here, carried out or not.
    std::optional<JobEntries> list;
    // The block's handle travels in the low word of lParam.
    const auto handle = static_cast<HGLOBAL>(LOWORD(static_cast<DWORD>(lParam)));
    // These three codes bring a file list. It is copied into list, and true asks for the block to
    // be freed, unlike the call for WM_SORTERDONE.
    if (code >= 42 && code <= 44)
        list = read_shared_list(handle, true);
    // Asked ahead of the core, because a command that is carried out still needs its block
    // afterwards; one that is turned down has no later user, so the block is freed at once.
    if (code == 41 && handle != 0 && judge_command(code, lParam, m_core->state().hooked) != CommandVerdict::Carry)
        GlobalFree(handle);
    m_core->suite_command(code, lParam, std::move(list));
}

// Collects the dropped names as strings and passes them on in one call; the index 0xFFFF asks for
// the number of files.
void TVelmoraWin::dropped(HDROP drop)
{
    std::vector<std::string> names;
    const UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char name[257] = {};
        // A result that fills the buffer may be a name cut short. With 257 bytes at most 256
        // characters fit, so names of up to 255 are taken and longer ones are left out.
        if (DragQueryFile(drop, i, name, sizeof name) < sizeof name - 1)
            names.emplace_back(name);
    }
    m_core->drop_files(names);
    // Releases the drop handle after the names have been copied; it must not be queried beyond
    // this point.
    DragFinish(drop);
}

// ---- MainWindowPort ----

void TVelmoraWin::pump_messages()
{
    common::PumpMessages();
}

void TVelmoraWin::post_message(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Queues the message and returns at once, so its handling in WndProc comes later, after the
    // current work has returned to the message loop or pumps messages.
    PostMessage(Handle(), message, wParam, lParam);
}

void TVelmoraWin::accept_drops(bool accept)
{
    DragAcceptFiles(Handle(), accept ? TRUE_ : FALSE_);
}

// Switches the menu bar, the right-button popup and the buttons together, so that they offer the
// same commands. In the idle look there is no popup at all.
void TVelmoraWin::apply_look(const WindowLook& look)
{
    switch (look.menu) {
    case MenuBar::Main:
        SetMenu(m_main_menu);
        m_popup = m_main_popup;
        break;
    case MenuBar::StopQuit:
        SetMenu(m_stop_quit_menu);
        m_popup = m_stop_quit_popup;
        break;
    case MenuBar::Idle:
        // The caption is set first, so the bar already carries the new text when it appears.
        m_idle_item->SetCaption(look.idle_caption);
        SetMenu(m_idle_menu);
        m_popup = nullptr;
        break;
    }
    for (auto* button : m_buttons)
        button->SetEnabled(look.buttons_enabled);
    m_stop_button->SetEnabled(look.stop_quit_enabled);
    m_quit_button->SetEnabled(look.stop_quit_enabled);
}

// Skips a text that is already shown, which avoids redrawing the bar. This works as long as the
// bar's caption is changed here and nowhere else, since m_shown_hint is what gets compared.
void TVelmoraWin::set_hint(const std::string& text)
{
    if (text == m_shown_hint)
        return;
    m_hint_bar->SetCaption(text);
    m_shown_hint = text;
}

void TVelmoraWin::set_title(const std::string& text)
{
    SetCaption(text);
}

// Updates the labels and gauges just when something in the view differs from the last one shown,
// as the core may report the same progress repeatedly during a job.
void TVelmoraWin::show_progress(const ProgressView& view)
{
    if (m_shown_progress == view)
        return;
    m_shown_progress = view;
    m_input_text->SetCaption(view.input_file);
    m_output_text->SetCaption(view.output_file);
    m_file_gauge->SetProgress(view.file_percent);
    m_job_gauge->SetProgress(view.job_percent);
}

// Brings the three places that show each option into line: the menu item, the popup item and the
// button pair. It reflects the state it is given and changes no setting.
void TVelmoraWin::show_toggle_marks(const ToggleMarks& marks)
{
    m_email_item->SetChecked(marks.auto_email);
    m_tandrel_item->SetChecked(marks.tandrel_first);
    m_prompt_dd_item->SetChecked(marks.prompt_drag_drop);
    m_email_popup_item->SetChecked(marks.auto_email);
    m_tandrel_popup_item->SetChecked(marks.tandrel_first);
    m_prompt_dd_popup_item->SetChecked(marks.prompt_drag_drop);
    for (auto [pair, on] : { std::pair { m_email_on, marks.auto_email }, std::pair { m_tandrel_on, marks.tandrel_first },
             std::pair { m_drag_drop_on, marks.prompt_drag_drop } }) {
        // first is the Off button and second the On button, as stored by the constructor. They lie
        // on the same spot, so exactly one may be visible.
        pair.first->SetVisible(!on);
        pair.second->SetVisible(on);
    }
}

bool TVelmoraWin::is_minimized()
{
    return IsIconic(Handle()) != FALSE_;
}

bool TVelmoraWin::window_enabled()
{
    return IsWindowEnabled(Handle()) != FALSE_;
}

void TVelmoraWin::minimize()
{
    ShowWindow(Handle(), SW_MINIMIZE);
}

void TVelmoraWin::hide()
{
    ShowWindow(Handle(), SW_HIDE);
}

void TVelmoraWin::message_beep(UINT type)
{
    MessageBeep(type);
}

void TVelmoraWin::bring_to_top(HWND target)
{
    // The target may have been closed in the meantime; a handle that is no longer a window is
    // ignored.
    if (IsWindow(target))
        BringWindowToTop(target);
}

// Returns the answer of the report form; the plain form has no answer to give, so that path
// returns false.
bool TVelmoraWin::show_done(bool with_report)
{
    if (!with_report) {
        ShowDone(*m_core, Handle());
        return false;
    }
    return ShowDoneReport(*m_core, Handle());
}

bool TVelmoraWin::ask_all_one_name()
{
    return AskAllOneName(*m_core, Handle());
}

bool TVelmoraWin::ask_drag_drop_options()
{
    return AskDragDropOptions(*m_core, Handle());
}

bool TVelmoraWin::ask_zip_name()
{
    return AskZipName(*m_core, Handle());
}

MailPostOutcome TVelmoraWin::ask_mail_destinations()
{
    return OpenEMailPostTo(*m_core, Handle());
}

std::optional<std::string> TVelmoraWin::ask_directory(const std::string& title, const std::string& start)
{
    return common::RunDirDialog(title, Handle(), true, start);
}

// Runs one of the program's file dialogs and returns its outcome. The kind decides style, title,
// filter and whether several files can be marked; shared is passed by reference to the dialog's
// run.
FileDialogOutcome TVelmoraWin::run_file_dialog(FileDialogKind kind, const std::string& initial_dir, const std::string& file_name,
    FileDialogShared& shared)
{
    const SettingsFile& settings = m_core->settings();
    std::string start = initial_dir;
    // A start directory that no longer exists is replaced by the home directory, and the
    // replacement is also stored as ActiveDirectory, so the next dialog does not begin with the
    // missing one.
    if (!DirectoryExists(start)) {
        start = settings.read_text("Velmora", "HomeDirectory", settings.home_directory());
        settings.write("Velmora", "ActiveDirectory", start);
    }
    const FileDialogSetup setup = file_dialog_setup(kind, m_core->mirrors().viewer_option);
    TVMEDialog dialog(setup.style);
    dialog.SetTitle(setup.title);
    dialog.SetFilter(setup.filter);
    dialog.SetOptions(common::ofHideReadOnly | (setup.multi_select ? common::TKZOpenOptions { common::ofAllowMultiSelect } : common::TKZOpenOptions { 0 }));
    dialog.SetInitialDir(start);
    dialog.SetFileName(file_name);
    // A command chosen inside the dialog is posted, not called, so it is not run in the middle of
    // the dialog's own code. The lambda uses this, and services lives until the method returns.
    FileDialogServices services { m_core->engine(), settings, Handle(), [] { return common::HasHookScript(); },
        [this](WPARAM code) { PostMessage(Handle(), WM_SUITECOMMAND, code, kTrustedSender); }, [] { return GetActiveWindow(); } };
    dialog.Execute(services, shared);
    return dialog.Outcome();
}

// Makes the hooked program copy by sending it menu commands packed into lParam. Code 3 sends one
// command; other codes send two, the low word first. With 0x00020001 the target gets command 1 and
// then 2.
void TVelmoraWin::copy_from_hooked_program(WPARAM code, LPARAM lParam)
{
    const HWND target = m_core->state().hooked_window;
    const auto low = LOWORD(static_cast<DWORD>(lParam));
    const auto high = HIWORD(static_cast<DWORD>(lParam));
    if (code == 3) {
        // Old contents are cleared so they cannot be taken for the result of the copy. If the
        // clipboard cannot be opened, the command is sent all the same.
        if (OpenClipboard(Handle())) {
            EmptyClipboard();
            CloseClipboard();
        }
        SendMessage(target, WM_COMMAND, low, 0);
        pump_messages();
    } else {
        SendMessage(target, WM_COMMAND, low, 0);
        // Messages are pumped between the two commands, so that what the first one set off can be
        // dealt with before the second is sent.
        pump_messages();
        SendMessage(target, WM_COMMAND, high, 0);
        pump_messages();
    }
}

bool TVelmoraWin::person_reachable()
{
    // The win:: qualifier is needed: without it the name would mean this very method, which would
    // then call itself without end.
    return win::person_reachable();
}

void TVelmoraWin::tell_terminal(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Opens the form or tool for a command. Where the busy guard is taken, a true result means another
// task holds it, and the command is dropped; otherwise leave must be reached on the way out, or
// later commands would be refused. lParam matters to FileManagerView alone.
void TVelmoraWin::run_feature(SuiteCommand command, LPARAM lParam)
{
    switch (command) {
    case SuiteCommand::HelpContents:
        common::ShowHelp(common::HELP_CONTENTS, 0);
        return;
    case SuiteCommand::HelpSearch:
        common::ShowHelp(common::HELP_PARTIALKEY, 0);
        return;
    case SuiteCommand::HelpHowTo:
        common::ShowHelp(common::HELP_HELPONHELP, 0);
        return;
    case SuiteCommand::HelpFaq:
        common::ShowHelp(common::HELP_CONTEXT, static_cast<std::uint32_t>(HELPCONTEXTKEY(15)));
        return;
    case SuiteCommand::HelpCopyrights:
        common::ShowHelp(common::HELP_CONTEXT, static_cast<std::uint32_t>(HELPCONTEXTKEY(16)));
        return;
    case SuiteCommand::FileManagerView: {
        // The name block is this program's: the file is viewed, the block freed.
        const auto handle = static_cast<HGLOBAL>(LOWORD(static_cast<DWORD>(lParam)));
        if (handle == 0)
            return;
        // Unlike the other cases, this one does not return when busy, because the block has to be
        // freed either way.
        const bool busy = m_core->busy_guard_enter();
        if (!busy) {
            std::string name(static_cast<const char*>(GlobalLock(handle)), 0, GlobalSize(handle));
            name.resize(std::min(name.find('\0'), name.size()));
            GlobalUnlock(handle);
            VMEVIEWNOW(name.c_str());
            m_core->busy_guard_leave();
        }
        GlobalFree(handle);
        return;
    }
    case SuiteCommand::About:
        if (m_core->busy_guard_enter())
            return;
        // Option 1 gives the system's beep and option 2 the engine's sound; other values stay
        // silent.
        if (m_core->mirrors().sound_option == 1)
            MessageBeep(MB_ICONASTERISK);
        else if (m_core->mirrors().sound_option == 2)
            VMEMMSOUND(1);
        ShowAboutForm(*m_core, Handle());
        m_core->busy_guard_leave();
        return;
    case SuiteCommand::JoinSplit:
        if (m_core->busy_guard_enter())
            return;
        OpenFileTools(*m_core, Handle());
        m_core->busy_guard_leave();
        return;
    case SuiteCommand::CleanDirectories:
        if (m_core->busy_guard_enter())
            return;
        // Text in the clipboard counts as something to clean, so the form also opens when the
        // directories are empty but such text is there.
        if (DirsHaveFiles(0, m_core->settings(), IsClipboardFormatAvailable(CF_TEXT) != FALSE_))
            OpenCleanDirs(*m_core, Handle());
        else
            VMETELLUSER(Handle(), "All of Velmora's directories are empty and there is no Text in the Clipboard!", "Velmora", MB_ICONEXCLAMATION,
                MB_ICONEXCLAMATION, 8, 0, 2);
        m_core->busy_guard_leave();
        return;
    case SuiteCommand::ViewReport: {
        if (m_core->busy_guard_enter())
            return;
        // Needed for the call but not looked at afterwards; viewing depends on the outcome alone.
        FileDialogShared shared;
        const FileDialogOutcome outcome = run_file_dialog(FileDialogKind::ViewReport, m_core->settings().read_dir("Velmora", "ActiveDirectory"), "*.rpt", shared);
        if (outcome.result && !outcome.file_name.empty())
            VMEVIEWNOW(outcome.file_name.c_str());
        m_core->busy_guard_leave();
        return;
    }
    case SuiteCommand::Encode:
        // No guard is taken here for encoding, decoding or scripts; the core's own methods run the
        // whole course, dialog included.
        m_core->encode_from_dialog();
        return;
    case SuiteCommand::Decode:
        m_core->decode_from_dialog();
        return;
    case SuiteCommand::Script:
        m_core->script_from_dialog();
        return;
    case SuiteCommand::Configure:
    case SuiteCommand::ConfigureEncode:
    case SuiteCommand::ConfigureDecode:
        if (m_core->busy_guard_enter())
            return;
        // The general command opens the page held in the core's state, while the two direct
        // commands open page 0 for encoding and page 1 for decoding.
        OpenConfiguration(*m_core, Handle(),
            command == SuiteCommand::Configure ? m_core->state().configuration_page : command == SuiteCommand::ConfigureEncode ? 0 : 1);
        m_core->busy_guard_leave();
        return;
    // These need no form, and are listed so that they do not fall through to the beep below.
    case SuiteCommand::UpdateHookMarks:
    case SuiteCommand::FloatingMenuEnabled:
    case SuiteCommand::FloatingMenuDisabled:
    case SuiteCommand::Unhook:
        return;
    default:
        // A command this program has no form or tool for answers with a beep.
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
}

void TVelmoraWin::close_window()
{
    // Posted, so that Exit takes the same path through close_request() as the window's close box,
    // with its question and saved position.
    PostMessage(Handle(), WM_CLOSE, 0, 0);
}

// Ends the message loop directly, without the close question, without saving the position and with
// status 0.
void TVelmoraWin::quit()
{
    PostQuitMessage(0);
}

} // namespace velmora
