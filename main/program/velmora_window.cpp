/*
 * Runs the program's main window: it creates the window with its menus, buttons and text lines,
 * turns messages into calls on MainCore, and carries out what the core asks of the window in
 * return. The window procedure finds the object in a table kept for the desktop, and passes
 * messages on only once attach has supplied a core; until then they get the default treatment.
 * Lists and text blocks arrive as global memory handles and are copied into ordinary strings and
 * vectors before the core sees them. Closing is a request that the core may refuse, and destroying
 * the window ends the message loop.
 */
#include "velmora_window.h"

#include <common/joblist.h>
#include <common/utility.h>
#include <desktop/desktop.h>
#include <win/display.h>
#include <win/kernel.h>
#include <win/module.h>

#include <vmengine.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

namespace velmora {

namespace {

constexpr const char* kClassName = "TVelmoraWin";

// Menu command ids.
enum MenuId : UINT {
    // The ids count up from here, so kDecode is 102 and kAbout 118. The speed buttons use the same
    // ids as the menu items, which lets one switch in command() serve both. The Stop and Quit ids
    // are defined elsewhere but share that switch, so they must stay distinct from these.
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
    kIdleItem = 400,
};

// Speed buttons, each with its tooltip as its text.
struct SpeedButton {
    UINT id;
    const char* tip;
};
// The order here is the order on the toolbar from left to right. Each button is 36 wide and the
// first stands at x = 2, so the third, kJoinSplit, stands at 2 + 2 * 36 = 74.
constexpr SpeedButton kSpeedButtons[] = {
    { kEncode, "Encode a data file" },
    { kDecode, "Decode a data file" },
    { kJoinSplit, "Join multiple files into single file / Split single file into multiple files" },
    { kViewReport, "View a Velmora report file" },
    { kCleanDirs, "Clean Velmora directories by deleting files" },
    { kHook, "Hook the Velmora menu into a selected application" },
    { kAutoEMail, "Auto e-mail/post on encode" },
    { kTandrelFirst, "Tandrel files to decode" },
    { kPromptDragDrop, "Set Velmora interactive drag & drop mode" },
    { kConfigure, "Configure Velmora options" },
    { kHelpContents, "Velmora Help Contents" },
    { kExit, "Exit the Velmora program" },
};

// The text after each tab is only the label of a shortcut; writing it here does not bind the key.
// The caption of the first submenu also matters beyond its looks, since close_request passes it to
// the core.
win::MenuTemplate main_menu_template()
{
    using Item = win::MenuTemplateItem;
    return {
        Item::submenu("&File", { Item::item("&Encode...\tCtrl+E", kEncode), Item::item("&Decode...\tCtrl+D", kDecode),
                                   Item::item("&Script...\tCtrl+S", kScript), Item::separator(), Item::item("E&xit", kExit) }),
        Item::submenu("&Actions", { Item::item("&Join/Split Files...\tCtrl+J", kJoinSplit), Item::item("&View a Report File...\tCtrl+V", kViewReport),
                                      Item::item("C&lean Directories...\tCtrl+L", kCleanDirs), Item::item("&Hook Velmora\tCtrl+H", kHook) }),
        Item::submenu("&Options", { Item::item("Auto &E-Mail/Post\tCtrl+M", kAutoEMail), Item::item("&Tandrel First\tCtrl+N", kTandrelFirst),
                                      Item::item("&Interactive Drag/Drop\tCtrl+I", kPromptDragDrop),
                                      Item::item("Con&figuration...\tCtrl+F", kConfigure) }),
        Item::submenu("&Help", { Item::item("&Contents\tF1", kHelpContents), Item::item("&Search for Help on...", kHelpSearch),
                                   Item::item("&How to Use Help", kHelpHowTo), Item::item("Velmora &FAQ", kHelpFaq),
                                   Item::item("C&opyrights", kCopyrights), Item::separator(), Item::item("&About Velmora...\tCtrl+A", kAbout) }),
    };
}

// For a child window the menu argument of CreateWindow carries the control's id, which comes back
// in WM_COMMAND. The plain text lines pass 0, an id that command() ignores.
HWND child(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, UINT id)
{
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, static_cast<HMENU>(id), 0, nullptr);
}

} // namespace

// The main windows of this desktop and the objects behind them.
namespace {
// The table does not own the objects. An entry appears at WM_NCCREATE and goes at WM_NCDESTROY, or
// earlier in the destructor.
struct WindowObjects {
    std::map<HWND, VelmoraWindow*> table;
};
std::map<HWND, VelmoraWindow*>& windows()
{
    return desktop::Desktop::current()->service<WindowObjects>().table;
}
} // namespace

RunningInstance& running_instance()
{
    return desktop::Desktop::current()->service<RunningInstance>();
}

// The object is usable only in part when this returns: without a window it has no menus or
// controls, and without a core, which attach supplies later, the window answers every message by
// default.
VelmoraWindow::VelmoraWindow(HINSTANCE instance, Engine& engine)
    : m_engine(engine)
{
    WNDCLASS wc;
    wc.lpfnWndProc = &VelmoraWindow::window_procedure;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    RegisterClass(&wc);
    // Passing this as the last argument lets window_procedure enter the object in the table while
    // CreateWindow is still running. m_hwnd is not set at that time, which does no harm because no
    // message reaches handle() before a core is attached.
    m_hwnd = CreateWindow(kClassName, "Velmora", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 504, 204, 0, 0, instance, this);
    if (!m_hwnd)
        return;
    // All three menus are made once and kept, and apply_look switches between them. Only one is
    // attached to the window at a time, so the destructor has to deal with the others itself.
    m_main_menu = win::LoadMenuIndirect(main_menu_template());
    m_stop_quit_menu = win::LoadMenuIndirect({ win::MenuTemplateItem::item("&Stop", static_cast<UINT>(kStopItemId)),
        win::MenuTemplateItem::item("&Quit", static_cast<UINT>(kQuitItemId)) });
    m_idle_menu = win::LoadMenuIndirect({ win::MenuTemplateItem::item(" Waiting...", kIdleItem) });
    SetMenu(m_hwnd, m_main_menu);
    int x = 2;
    for (const auto& button : kSpeedButtons) {
        m_buttons.push_back(child(m_hwnd, "button", button.tip, BS_PUSHBUTTON, x, 1, 36, 36, button.id));
        x += 36;
    }
    m_stop_button = child(m_hwnd, "button", "Stop the current operation", BS_PUSHBUTTON, x, 1, 36, 36, static_cast<UINT>(kStopItemId));
    m_quit_button = child(m_hwnd, "button", "Quit the entire operation", BS_PUSHBUTTON, x + 36, 1, 36, 36, static_cast<UINT>(kQuitItemId));
    // Stop and Quit start disabled, as there is no operation to end yet; apply_look enables them
    // separately from the other buttons.
    EnableWindow(m_stop_button, FALSE_);
    EnableWindow(m_quit_button, FALSE_);
    child(m_hwnd, "static", "Input File:", SS_LEFT, 8, 48, 90, 18, 0);
    child(m_hwnd, "static", "Output File:", SS_LEFT, 8, 70, 90, 18, 0);
    child(m_hwnd, "static", "Current File:", SS_LEFT, 8, 100, 90, 18, 0);
    child(m_hwnd, "static", "Total Job:", SS_LEFT, 8, 124, 90, 18, 0);
    m_input_text = child(m_hwnd, "static", "", SS_LEFT, 100, 48, 396, 18, 0);
    m_output_text = child(m_hwnd, "static", "", SS_LEFT, 100, 70, 396, 18, 0);
    m_file_gauge = child(m_hwnd, "static", "0%", SS_LEFT, 100, 100, 396, 18, 0);
    m_job_gauge = child(m_hwnd, "static", "0%", SS_LEFT, 100, 124, 396, 18, 0);
    m_hint_bar = child(m_hwnd, "static", " Idle...", SS_LEFT, 0, 184, 504, 20, 0);
}

VelmoraWindow::~VelmoraWindow()
{
    // The entry goes first, so that the messages sent by DestroyWindow find no object and get the
    // default treatment. Otherwise they would reach handle() in the middle of destruction, and
    // WM_DESTROY would post a quit message.
    if (IsWindow(m_hwnd)) {
        windows().erase(m_hwnd);
        DestroyWindow(m_hwnd);
    }
    // Destroying a window also destroys the menu attached to it, so IsMenu passes over that one
    // and the loop frees the rest.
    for (HMENU menu : { m_main_menu, m_stop_quit_menu, m_idle_menu })
        if (IsMenu(menu))
            DestroyMenu(menu);
}

// Takes ownership of the core. From here on the window's messages reach handle(); a second call
// would destroy the core attached before.
void VelmoraWindow::attach(std::unique_ptr<MainCore> core)
{
    m_core = std::move(core);
}


LRESULT VelmoraWindow::window_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE brings the object pointer given to CreateWindow. A message that comes earlier
    // finds no entry below and gets the default treatment.
    if (message == WM_NCCREATE) {
        const auto* create = win::pointer_from<CREATESTRUCT>(lParam);
        if (create && create->lpCreateParams)
            windows()[hwnd] = static_cast<VelmoraWindow*>(create->lpCreateParams);
    }
    auto found = windows().find(hwnd);
    if (found == windows().end())
        return DefWindowProc(hwnd, message, wParam, lParam);
    VelmoraWindow* self = found->second;
    // This is the last message a window receives. Removing the entry now keeps a later window with
    // the same handle value from being led to this object.
    if (message == WM_NCDESTROY) {
        windows().erase(found);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (!self->m_core)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

// Runs only with a core attached, as window_procedure has checked, so m_core is used here without
// a test.
LRESULT VelmoraWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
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
    case WM_SORTERDONE: {
        // The companion frees its own list once this copy is made.
        common::JobListNode* head = nullptr;
        common::JobListNode* cursor = nullptr;
        // No value and an empty list are different answers: a zero handle or a list that cannot be
        // opened leaves this without a value, while an opened list with no nodes gives an empty
        // vector.
        std::optional<JobEntries> entries;
        if (wParam != 0 && common::JobListOpen(head, cursor, static_cast<HGLOBAL>(wParam))) {
            entries.emplace();
            char name[256];
            DWORD value = 0;
            common::JobListNode* at = cursor;
            // Each node packs two numbers into one value, low word first: 0x00020001 yields 1 and
            // then 2. The strings are copied, so the entries stay valid once the companion frees
            // its list.
            while (common::JobListReadNext(at, name, value))
                entries->push_back({ name, LOWORD(value), HIWORD(value) });
        }
        core.sorter_done(std::move(entries));
        return 0;
    }
    case WM_RUNBATCH: {
        WPARAM batch_wparam = wParam;
        core.run_batch(batch_wparam);
        return 0;
    }
    case WM_SECONDINSTANCE:
        receive_second_instance(static_cast<HGLOBAL>(wParam));
        return 0;
    case WM_RUNJOBLIST:
        // Values above 2 are brought down to 2 before the cast, so a wParam of 5 becomes 2. WPARAM
        // is unsigned, so no lower limit is needed.
        core.run_job_list(static_cast<JobKind>(wParam <= 2 ? wParam : 2), core.state().current_list);
        return 0;
    case WM_AUTOHOOK:
        run_feature(SuiteCommand::Hook, kTrustedSender);
        return 0;
    case WM_RUNSCRIPTS:
        run_feature(SuiteCommand::Script, kTrustedSender);
        return 0;
    case WM_DROPFILES:
        dropped(static_cast<HDROP>(wParam));
        return 0;
    case WM_COMMAND:
        command(wParam);
        return 0;
    case WM_CLOSE:
        // The message is not passed on, because the default procedure would destroy the window at
        // once, without asking the core.
        close_request();
        return 0;
    case WM_SIZE:
        // The engine's boxes and the title follow the icon state.
        if (wParam == SIZE_MINIMIZED) {
            VMEICONWINDOW(1);
        } else {
            VMEICONWINDOW(0);
            // While the window is an icon the title may show other text through set_title, so any
            // size other than minimized puts the plain name back.
            SetWindowText(m_hwnd, "Velmora");
        }
        return DefWindowProc(m_hwnd, message, wParam, lParam);
    case WM_DESTROY:
        // Ends the message loop. close_request gets here through DestroyWindow, while the
        // destructor does not, having removed the table entry first.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(m_hwnd, message, wParam, lParam);
    }
}

// Serves menu items and buttons alike. An id without a case, such as that of the idle item, does
// nothing.
void VelmoraWindow::command(WPARAM id)
{
    MainCore& core = *m_core;
    switch (id) {
    case kStopItemId:
        core.stop_processing();
        return;
    case kQuitItemId:
        core.quit_all();
        return;
    case kExit:
        close_window();
        return;
    case kAutoEMail:
        // busy_guard_enter returns true when the core is busy, and the click is then dropped. The
        // guard is left only after it was entered, so the two calls stay paired.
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
    case kHook: run_feature(SuiteCommand::Hook, 0); return;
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

// Reads the first item of whichever menu is attached now, ampersand included: &File for the main
// menu, &Stop during an operation, or the idle caption. The buffer starts zeroed, so a failed read
// gives an empty string.
std::string VelmoraWindow::first_menu_caption()
{
    char caption[256] = {};
    GetMenuString(GetMenu(m_hwnd), 0, caption, sizeof caption, MF_BYPOSITION);
    return caption;
}

void VelmoraWindow::close_request()
{
    // The caption tells the core which menu is showing. If the core refuses, nothing has changed
    // yet and the window stays as it was.
    if (!m_core->close_query(first_menu_caption()))
        return;
    m_core->close_accepted();
    common::ShowHelp(common::HELP_QUIT, 0);
    // The position is stored only for a window in its normal state, since the place of an icon
    // would be of no use at the next start. It has to be read before DestroyWindow, while the
    // handle is still valid.
    if (!IsIconic(m_hwnd) && VMEICONWINDOW(-1) != 1) {
        RECT rect {};
        GetWindowRect(m_hwnd, &rect);
        m_core->settings().write_int("Velmora", "WhereX", rect.left);
        m_core->settings().write_int("Velmora", "WhereY", rect.top);
    }
    DestroyWindow(m_hwnd);
}

// The text is copied out before the block is freed, so the core works on a string of its own. A
// zero handle, or a block that cannot be locked, still reaches the core, as empty text.
void VelmoraWindow::receive_second_instance(HGLOBAL block)
{
    std::string text;
    if (block != 0) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
            const DWORD size = GlobalSize(block);
            // The block's size limits the search for the terminator, so text without one is not
            // read past the end of the block.
            text.assign(bytes, strnlen(bytes, size));
            GlobalUnlock(block);
        }
        // The block is this program's now, whatever becomes of its text.
        GlobalFree(block);
    }
    m_core->second_instance(text);
}

void VelmoraWindow::suite_command(WPARAM code, LPARAM lParam)
{
    // Blocks that come with a command are freed here, carried out or not.
    std::optional<JobEntries> list;
    // Only the low word of lParam carries the handle: 0x00031A2C gives 0x1A2C.
    const auto handle = static_cast<HGLOBAL>(LOWORD(static_cast<DWORD>(lParam)));
    // Codes 42 to 44 bring a job list. It is copied into entries and freed at once, so the core
    // never has to deal with the shared memory. If the list cannot be opened, the core gets no
    // value rather than an empty list.
    if (code >= 42 && code <= 44 && handle != 0) {
        common::JobListNode* head = nullptr;
        common::JobListNode* cursor = nullptr;
        if (common::JobListOpen(head, cursor, handle)) {
            list.emplace();
            char name[256];
            DWORD value = 0;
            common::JobListNode* at = cursor;
            while (common::JobListReadNext(at, name, value))
                list->push_back({ name, LOWORD(value), HIWORD(value) });
            common::JobListFree(head);
        }
    }
    // The block of a 41 command is freed here only when the command will not be carried out. On a
    // Carry verdict it must stay alive, because the handle is still in the lParam passed to the
    // core below.
    if (code == 41 && handle != 0 && judge_command(code, lParam, m_core->state().hooked) != CommandVerdict::Carry)
        GlobalFree(handle);
    m_core->suite_command(code, lParam, std::move(list));
}

void VelmoraWindow::dropped(HDROP drop)
{
    std::vector<std::string> names;
    // The index 0xFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char name[257] = {};
        // The call returns the length without the terminator, and at most 256 characters fit. A
        // result of 256 may therefore be a name cut short, and it is left out; names of up to 255
        // characters pass.
        if (DragQueryFile(drop, i, name, sizeof name) < sizeof name - 1)
            names.emplace_back(name);
    }
    m_core->drop_files(names);
    // This frees the drop handle, so it comes last, after the names have been copied.
    DragFinish(drop);
}

// ---- MainWindowPort ----

void VelmoraWindow::pump_messages()
{
    common::PumpMessages();
}

// The message goes into the queue, so the caller carries on and handle() sees it at a later turn
// of the message loop.
void VelmoraWindow::post_message(UINT message, WPARAM wParam, LPARAM lParam)
{
    PostMessage(m_hwnd, message, wParam, lParam);
}

void VelmoraWindow::accept_drops(bool accept)
{
    DragAcceptFiles(m_hwnd, accept ? TRUE_ : FALSE_);
}

void VelmoraWindow::apply_look(const WindowLook& look)
{
    switch (look.menu) {
    case MenuBar::Main:
        SetMenu(m_hwnd, m_main_menu);
        break;
    case MenuBar::StopQuit:
        SetMenu(m_hwnd, m_stop_quit_menu);
        break;
    case MenuBar::Idle:
        // The caption is replaced before the menu is attached, so the old text does not show.
        // ModifyMenu sets the item's id anew as well, which is why kIdleItem is given again.
        ModifyMenu(m_idle_menu, 0, MF_BYPOSITION | MF_STRING, kIdleItem, look.idle_caption.c_str());
        SetMenu(m_hwnd, m_idle_menu);
        break;
    }
    for (HWND button : m_buttons)
        EnableWindow(button, look.buttons_enabled ? TRUE_ : FALSE_);
    EnableWindow(m_stop_button, look.stop_quit_enabled ? TRUE_ : FALSE_);
    EnableWindow(m_quit_button, look.stop_quit_enabled ? TRUE_ : FALSE_);
    // A change to a menu that is already showing does not appear until the bar is redrawn.
    DrawMenuBar(m_hwnd);
}

void VelmoraWindow::set_hint(const std::string& text)
{
    SetWindowText(m_hint_bar, text.c_str());
}

void VelmoraWindow::set_title(const std::string& text)
{
    SetWindowText(m_hwnd, text.c_str());
}

// The gauges are plain text lines here, so a file_percent of 42 shows as 42%. All four lines are
// rewritten at each call.
void VelmoraWindow::show_progress(const ProgressView& view)
{
    SetWindowText(m_input_text, view.input_file.c_str());
    SetWindowText(m_output_text, view.output_file.c_str());
    SetWindowText(m_file_gauge, (std::to_string(view.file_percent) + "%").c_str());
    SetWindowText(m_job_gauge, (std::to_string(view.job_percent) + "%").c_str());
}

// The marks go to the main menu by its handle, whether or not it is attached, so they are right
// when it returns after an operation. Items are found by id, through the submenus.
void VelmoraWindow::show_toggle_marks(const ToggleMarks& marks)
{
    CheckMenuItem(m_main_menu, kAutoEMail, marks.auto_email ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(m_main_menu, kTandrelFirst, marks.tandrel_first ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(m_main_menu, kPromptDragDrop, marks.prompt_drag_drop ? MF_CHECKED : MF_UNCHECKED);
}

bool VelmoraWindow::is_minimized()
{
    return IsIconic(m_hwnd) != FALSE_;
}

void VelmoraWindow::minimize()
{
    ShowWindow(m_hwnd, SW_MINIMIZE);
}

void VelmoraWindow::hide()
{
    ShowWindow(m_hwnd, SW_HIDE);
}

void VelmoraWindow::message_beep(UINT type)
{
    MessageBeep(type);
}

// The window may belong to another program and be gone by now, hence the test.
void VelmoraWindow::bring_to_top(HWND window)
{
    if (IsWindow(window))
        BringWindowToTop(window);
}

// Waits until the user closes the form. The result is true only for the report button, which is
// offered only when with_report is set, so without a report the answer is false.
bool VelmoraWindow::show_done(bool with_report)
{
    const auto& state = m_core->state();
    const std::string text = state.multi_encode || state.multi_decode ? "Batch Processing Complete!" : std::string(VMEGETDONETEXT());
    win::FormRequest request;
    request.name = with_report ? "TVMDoneShow" : "TVMDoneF";
    request.caption = "Velmora";
    request.fields = { { "VMDoneText", text } };
    request.buttons = with_report ? std::vector<std::string> { "OK", "View Report File" } : std::vector<std::string> { "OK" };
    request.default_button = "OK";
    return win::show_modal_form(request).button == "View Report File";
}

bool VelmoraWindow::ask_all_one_name()
{
    char dir[256] = {}, name[256] = {}, ext[256] = {};
    VMEFILESPLIT(m_core->state().encode_input.c_str(), dir, name, ext);
    // Only the name part of the input is used: PHOTO.GIF proposes PHOTO.uue, while a pattern such
    // as *.* has the name * and proposes allfiles.uue.
    std::string proposal = name;
    if (proposal.empty() || proposal == "*")
        proposal = "allfiles";
    win::FormRequest request;
    request.name = "TALL_ONE";
    request.caption = "Encode Filename";
    request.fields = { { "AllOneName", proposal + ".uue" } };
    request.buttons = { "OK", "Cancel" };
    request.default_button = "OK";
    // Cancel, or any answer other than OK, returns before the engine is touched, so its name and
    // flag keep their values.
    const win::FormAnswer answer = win::show_modal_form(request);
    if (answer.button != "OK")
        return false;
    auto field = answer.fields.find("AllOneName");
    std::string chosen = field != answer.fields.end() ? field->second : proposal + ".uue";
    char buffer[256] = {};
    // The copy is cut at 255 characters, so a longer name cannot overrun the buffer and is still
    // terminated.
    std::snprintf(buffer, sizeof buffer, "%s", chosen.c_str());
    VMESETENCAONAME(buffer);
    VMESETENCAOFLAG();
    return true;
}

bool VelmoraWindow::ask_drag_drop_options()
{
    win::FormRequest request;
    request.name = "TVMDragDrop";
    request.caption = "Velmora Drag & Drop";
    request.buttons = { "OK", "Cancel" };
    request.default_button = "OK";
    return win::show_modal_form(request).button == "OK";
}

// lParam packs two command ids for the hooked program. Code 3 sends only the low one; any other
// code sends the low one and then the high one, so 0x00190018 sends 0x18 before 0x19. SendMessage
// returns once the target has handled the command, and pumping afterwards lets messages that are
// still queued take effect.
void VelmoraWindow::copy_from_hooked_program(WPARAM code, LPARAM lParam)
{
    const HWND target = m_core->state().hooked_window;
    const auto low = LOWORD(static_cast<DWORD>(lParam));
    const auto high = HIWORD(static_cast<DWORD>(lParam));
    if (code == 3) {
        // The clipboard is emptied before the command goes out, so that text copied earlier is not
        // taken for the program's answer.
        if (OpenClipboard(m_hwnd)) {
            EmptyClipboard();
            CloseClipboard();
        }
        SendMessage(target, WM_COMMAND, low, 0);
        pump_messages();
    } else {
        SendMessage(target, WM_COMMAND, low, 0);
        pump_messages();
        SendMessage(target, WM_COMMAND, high, 0);
        pump_messages();
    }
}

// The result of WinExec goes back unchanged: a value above 31 means the program was started, and a
// lower one is an error code.
UINT VelmoraWindow::start_program(const std::string& command_line, int show)
{
    return WinExec(command_line.c_str(), static_cast<UINT>(show));
}

void VelmoraWindow::shell_open(const std::string& path)
{
    // The desktop has no file associations yet: say so instead of guessing a program.
    TellUser message;
    message.owner = m_hwnd;
    message.text = "Velmora cannot open \"" + path + "\": no program is associated with it.";
    message.style = MB_ICONEXCLAMATION;
    message.beep = MB_ICONEXCLAMATION;
    message.sound = 7;
    message.level = 2;
    m_engine.tell_user(message);
}

bool VelmoraWindow::file_exists(const std::string& path)
{
    return VMEFILEEXISTS(path.c_str()) != 0;
}

void VelmoraWindow::delete_file(const std::string& path)
{
    DeleteFile(path.c_str());
}

// Returns no value when the DOS path has no Linux counterpart or the file cannot be opened; an
// empty file gives an empty vector instead.
std::optional<std::vector<std::string>> VelmoraWindow::read_lines(const std::string& path)
{
    auto linux_path = kernel::dos_to_linux(path);
    if (!linux_path)
        return std::nullopt;
    std::ifstream in(*linux_path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The file is opened as binary, so a DOS line still ends in a carriage return. It is
        // removed before the cut to 255 characters and so does not count towards them.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.substr(0, 255));
    }
    return lines;
}

// The caller owns the list behind the returned handle and can give it back through
// free_shared_list. Zero means failure, and nothing is left allocated then. An empty vector still
// makes a valid list without entries.
HGLOBAL VelmoraWindow::make_shared_list(const JobEntries& entries)
{
    common::JobListNode* head = nullptr;
    common::JobListNode* tail = nullptr;
    if (!common::JobListInit(head, tail))
        return 0;
    for (const auto& entry : entries)
        if (!common::JobListAdd(head, tail, entry.name.c_str(), common::JobValue(entry.code_type, entry.kind)))
            return 0; // the list is freed by the failed addition
    HGLOBAL handle = 0;
    // Unlike a failed addition, a failure here leaves the list in place, so it has to be freed
    // before returning.
    if (!common::JobListHandle(head, handle)) {
        common::JobListFree(head);
        return 0;
    }
    return handle;
}

// The list can be freed only through its head, so the handle is opened again to find it. A handle
// that does not open is left alone.
void VelmoraWindow::free_shared_list(HGLOBAL handle)
{
    common::JobListNode* head = nullptr;
    common::JobListNode* cursor = nullptr;
    if (common::JobListOpen(head, cursor, handle))
        common::JobListFree(head);
}

// Commands from the menu come with an lParam of 0. Of the cases here only FileManagerView looks at
// it, for the handle in its low word.
void VelmoraWindow::run_feature(SuiteCommand command, LPARAM lParam)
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
    case SuiteCommand::FileManagerView: {
        // The name block belongs to this program; the viewer comes later.
        const auto handle = static_cast<HGLOBAL>(LOWORD(static_cast<DWORD>(lParam)));
        if (handle != 0)
            GlobalFree(handle);
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // These return without a beep because they ask for nothing that the user should notice in this
    // window.
    case SuiteCommand::UpdateHookMarks:
    case SuiteCommand::FloatingMenuEnabled:
    case SuiteCommand::FloatingMenuDisabled:
    case SuiteCommand::Unhook:
        return;
    default:
        // Forms and tools of their own (file dialogs, scripts, the
        // notebook, hooking) answer with a beep until they are part of
        // this program.
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
}

// Posts the message instead of destroying the window, so the calling code finishes first and
// closing then takes the usual way through close_request, where the core can still refuse.
void VelmoraWindow::close_window()
{
    PostMessage(m_hwnd, WM_CLOSE, 0, 0);
}

// Ends the message loop without asking the core and without storing the window's position. The
// window itself stays until it is destroyed separately, for example by the destructor.
void VelmoraWindow::quit()
{
    PostQuitMessage(0);
}

} // namespace velmora
