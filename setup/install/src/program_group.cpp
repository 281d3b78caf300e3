// The installer's DDE conversation with Program Manager, the GROUPNAME
// dialog and the group's passes.
#include <install/group_commands.h>
#include <install/installer.h>
#include <install/program_group.h>

#include <common/window_placement.h>
#include <win/atom.h>
#include <win/dde.h>
#include <win/dialog.h>
#include <win/gmem.h>
#include <win/profile.h>
#include <win/user.h>

#include <cstring>

namespace install {

namespace {

// Serves as both the application and the topic when the conversation is opened.
constexpr const char* kService = "PROGMAN";
constexpr const char* kGroupsItem = "Groups";
// Limits one single wait; building a group can wait more than once.
constexpr int kAnswerWaitMs = 3000;

using Pending = DdeLink::Pending;

// Lets the other programs run until nothing is pending (at most kAnswerWaitMs).
bool wait_for_answer(InstallerState& state)
{
    // Pumping is what lets the answer in: DdeMessage clears pending while this loop dispatches
    // messages. A false result means the time ran out with the request or command still open.
    return win::pump_messages_until([&] { return state.dde.pending == Pending::None; }, kAnswerWaitMs);
}

// Ends the pending request by copying the server's list into group_list, then settles who releases
// what: the item atom and the data block each have one owner, decided by the flags in the data.
void take_groups(InstallerState& state, HWND server, HGLOBAL block, ATOM item)
{
    // Cleared before the data is looked at, so even an unreadable or non-text answer ends the wait
    // in RunGroupName.
    state.dde.pending = Pending::None;
    const auto data = dde::read_data(block);
    if (data && data->format == CF_TEXT)
        if (auto* list = static_cast<char*>(GlobalLock(state.group_list))) {
            // One byte is held back for the terminator; a longer list is cut.
            const std::size_t n = std::min<std::size_t>(data->value.size(), kGroupListBytes - 1);
            std::memcpy(list, data->value.data(), n);
            list[n] = '\0';
            GlobalUnlock(state.group_list);
        }
    // An acknowledgement carries the item atom back to the server. Without one, also when the data
    // could not be read, the atom is deleted here.
    if (data && (data->flags & DDE_FACKREQ))
        dde::post_ack(server, state.main_window, DDE_FACK, item);
    else
        GlobalDeleteAtom(item);
    // Only DDE_FRELEASE hands the block to the receiver; without it the server still owns the
    // memory.
    if (data && (data->flags & DDE_FRELEASE))
        GlobalFree(block);
}

// Splits the stored list at CR LF, drops empty lines and cuts each name to kGroupNameMax.
// "Main\r\n\r\nGames" gives Main and Games: the second line is empty, and the last one needs no
// line end.
std::vector<std::string> group_list_lines(const InstallerState& state)
{
    std::vector<std::string> lines;
    const auto* list = static_cast<const char*>(GlobalLock(state.group_list));
    if (!list)
        return lines;
    // The length is bounded by the buffer, so a list without a terminator is not read past its
    // end.
    const std::string_view text(list, strnlen(list, kGroupListBytes));
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find("\r\n", start);
        const auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty())
            lines.emplace_back(line.substr(0, kGroupNameMax));
        // Must leave before the step below: npos + 2 would wrap round to 1 and scan the text
        // again.
        if (end == std::string_view::npos)
            break;
        start = end + 2;
    }
    GlobalUnlock(state.group_list);
    return lines;
}

// Lives on RunGroupName's stack. The dialog may keep a pointer to it because DialogBoxParam does
// not return until the dialog has ended.
struct GroupDialog {
    InstallerState& state;
    HWND parent;
};

// Returns only the button through EndDialog; the chosen name travels through NewGroupName in the
// working script, where BuildProgramGroup picks it up.
BOOL group_name_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* context = win::pointer_from<GroupDialog>(lParam);
        win::set_dialog_data(dialog, context);
        const HWND combo = GetDlgItem(dialog, kGroupComboId);
        const std::string proposed = read_text(context->state.script(), "Install", "GroupName", "_Tavrek_", kGroupNameMax);
        // Added before the server's groups so that it gets index 0, the entry selected below.
        SendMessage(combo, CB_ADDSTRING, 0, win::lparam_from(proposed.c_str()));
        for (const auto& line : group_list_lines(context->state))
            SendMessage(combo, CB_ADDSTRING, 0, win::lparam_from(line.c_str()));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        common::CenterWindowOver(context->parent, dialog, 0, 0);
        return TRUE_;
    }
    case WM_COMMAND: {
        auto* context = static_cast<GroupDialog*>(win::dialog_data(dialog));
        const int id = LOWORD(wParam);
        // Tested before the context, so Cancel closes the dialog even when no context is stored.
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE_;
        }
        // Notifications from the combo box arrive as WM_COMMAND too and are left unhandled here.
        if (id != IDOK || !context)
            return FALSE_;
        char name[kGroupNameMax + 1] = {};
        GetDlgItemText(dialog, kGroupComboId, name, sizeof name);
        // Returning without EndDialog keeps the dialog open for another try.
        if (name[0] == '\0') {
            context->state.box("Please select a Group or CANCEL the operation...", MB_OK, MB_ICONEXCLAMATION);
            return TRUE_;
        }
        WritePrivateProfileString("Temp_Section", "NewGroupName", name, context->state.script_path.c_str());
        EndDialog(dialog, IDOK);
        return TRUE_;
    }
    default:
        return FALSE_;
    }
}

// Builds one entry per number in GFiles: "1,3" reads File1, GFile1 and GroupInfo1, then File3,
// GFile3 and GroupInfo3. A missing key does not drop the entry, its default takes the place.
std::vector<GroupFile> group_files(const ScriptSource& script)
{
    std::vector<GroupFile> files;
    for (const int k : group_file_numbers(read_text(script, "Install", "GFiles", "0", 20)))
        files.push_back({ read_text(script, "Install", NumberedKey("File", k), "$$$$$$$$.###"),
            read_text(script, "Install", NumberedKey("GFile", k), kNoGroupPrefix),
            read_text(script, "Temp_Section", NumberedKey("GroupInfo", k), "") });
    return files;
}

} // namespace

// Opens the conversation and asks for the group list. The broadcast is sent, not posted, so
// servers answer through DdeMessage before SendMessage returns and link.server is known right
// after it. The list itself comes later as WM_DDE_DATA.
void DdeInitiate(InstallerState& state)
{
    DdeLink& link = state.dde;
    link = DdeLink {};
    // Has to be set before the broadcast: DdeMessage adopts a server only in this state.
    link.pending = Pending::Initiate;
    const ATOM application = GlobalAddAtom(kService);
    const ATOM topic = GlobalAddAtom(kService);
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, state.main_window, MAKELPARAM(application, topic));
    // These are the references added above; the atoms that come with each answer are deleted in
    // DdeMessage.
    GlobalDeleteAtom(application);
    GlobalDeleteAtom(topic);
    link.pending = Pending::None;
    if (link.server) {
        state.dde_unavailable = false;
        link.pending = Pending::Request;
        // If the request cannot be posted no answer will come, so pending is cleared and
        // RunGroupName does not wait for one.
        if (!dde::post_request(link.server, state.main_window, CF_TEXT, kGroupsItem))
            link.pending = Pending::None;
        return;
    }
    state.dde_unavailable = true;
    state.box("WARNING: Cannot establish DDE link to Program Manager. Installation will proceed but Group files will not be "
              "created/modified...",
        MB_OK, MB_ICONEXCLAMATION);
}

void DdeTerminate(InstallerState& state)
{
    if (state.dde_unavailable)
        return;
    const HWND server = state.dde.server;
    // Cleared before the goodbye is posted, so a second call, or the server's own
    // WM_DDE_TERMINATE, finds no server and posts nothing more.
    state.dde.server = 0;
    if (server)
        dde::post_terminate(server, state.main_window);
}

// Sorts the messages by sender and by what is pending, since that decides what lParam holds: two
// atoms when a server answers the initiate, a block or an atom in the high word of a later ACK,
// and a block and an atom in a DATA message.
void DdeMessage(InstallerState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    DdeLink& link = state.dde;
    const HWND from = static_cast<HWND>(wParam);
    const WORD lo = LOWORD(static_cast<DWORD>(lParam));
    const WORD hi = HIWORD(static_cast<DWORD>(lParam));
    switch (message) {
    case WM_DDE_ACK:
        if (link.pending == Pending::Initiate) {
            // The first server that answers is ours; any other is told goodbye.
            if (!link.server)
                link.server = from;
            else if (from != link.server)
                dde::post_terminate(from, state.main_window);
            // Every answer to the initiate brings its own pair of atoms, so they go for an
            // accepted and a rejected server alike.
            GlobalDeleteAtom(lo);
            GlobalDeleteAtom(hi);
            return;
        }
        if (from != link.server || !from)
            return; // not our conversation: nothing of it is ours to free
        // The handle must match the block that was sent; only then has the server finished with it
        // and may it be freed.
        if (link.pending == Pending::Execute && hi == link.execute_block) {
            GlobalFree(link.execute_block);
            link.execute_block = 0;
            link.pending = Pending::None;
        } else if (link.pending == Pending::Request) {
            // An ACK in place of data means the request was turned down. The atom comes back with
            // it, and the stored list stays as it was.
            GlobalDeleteAtom(hi);
            link.pending = Pending::None;
        }
        return;
    case WM_DDE_DATA:
        if (from != link.server || !from)
            return;
        if (link.pending == Pending::Request) {
            take_groups(state, from, lo, hi);
            return;
        }
        // Data nobody is waiting for is not used, but its block and atom still have to be
        // released.
        if (const auto data = dde::read_data(lo); data && (data->flags & DDE_FRELEASE))
            GlobalFree(lo);
        GlobalDeleteAtom(hi);
        return;
    case WM_DDE_TERMINATE:
        // The server is ending the conversation; DdeTerminate answers with our own terminate and
        // forgets the window.
        if (from && from == link.server)
            DdeTerminate(state);
        return;
    default:
        return;
    }
}

// Shows the dialog and returns its button. When the wait for the list runs out the dialog opens
// all the same, and a name can still be typed.
int RunGroupName(InstallerState& state, HWND parent)
{
    // The list of groups may still be on its way.
    if (state.dde.pending == Pending::Request)
        wait_for_answer(state);
    MessageBeep(MB_ICONASTERISK);
    GroupDialog context { state, parent };
    return DialogBoxParam(state.instance, "GROUPNAME", parent, group_name_proc, win::lparam_from(&context));
}

// Cancel leaves the group alone. On OK the message is sent, so this returns only after the main
// window has handled it.
void GroupStep(InstallerState& state, HWND options)
{
    if (RunGroupName(state, options) == IDOK)
        SendMessage(state.main_window, WM_BUILDGROUP, 0, 0);
}

// Sends up to two command strings, pass 1 deleting old items and pass 2 adding the new ones. The
// link remembers a single execute block, so passes cannot overlap. Any outcome other than a posted
// last pass sets state.failure.
void BuildProgramGroup(InstallerState& state)
{
    const HWND active = GetActiveWindow();
    const ProfileScript script = state.script();
    // kNoGroupPrefix as the default marks that no name was chosen in the dialog; the script's own
    // GroupName is used then.
    std::string group = read_text(script, "Temp_Section", "NewGroupName", kNoGroupPrefix, kGroupNameMax);
    if (group == kNoGroupPrefix)
        group = read_text(script, "Install", "GroupName", "_Tavrek_", kGroupNameMax);
    const bool any_files = read_text(script, "Install", "GFiles", "0", 20) != "0";
    const auto files = group_files(script);
    bool sent = false;
    bool unanswered = false;
    // The value picks the first pass: 0 runs passes 1 and 2, 1 runs only pass 2.
    for (long pass = read_number(script, "Install", "ClearIconsFirst", 0) + 1; pass <= 2; ++pass) {
        sent = false;
        // Checked in each round, because waiting dispatches messages and the server may have ended
        // the conversation meanwhile.
        if (!state.dde.server)
            break;
        // A pass goes only once the one before was acknowledged.
        if (state.dde.pending != Pending::None && !wait_for_answer(state)) {
            // Also keeps the code after the loop from waiting a second time for the same answer.
            unanswered = true;
            break;
        }
        const GroupPass commands = build_group_pass(static_cast<int>(pass), group, files, state.dest_dir);
        if (commands.refused) {
            state.log.write_line("Cannot send \"" + *commands.refused
                + "\" to Program Manager: it holds a double quote or a control character.");
            break;
        }
        if (!any_files)
            continue;
        const HGLOBAL block = dde::make_commands(commands.commands);
        if (!block)
            continue;
        // Recorded before posting, so that DdeMessage can match the acknowledgement to this block
        // and free it.
        state.dde.execute_block = block;
        state.dde.pending = Pending::Execute;
        if (dde::post_execute(state.dde.server, state.main_window, block)) {
            sent = true;
        } else {
            // Nothing was delivered, so no acknowledgement will come to clear these.
            state.dde.execute_block = 0;
            state.dde.pending = Pending::None;
        }
    }
    // The group is there before the installer goes on.
    if (!unanswered && state.dde.pending == Pending::Execute)
        wait_for_answer(state);
    if (sent) {
        state.log.write_lines({ "", "Modifying/Creating Program Manager Group File...", "" });
    } else {
        state.box("Program Manager DDE execute failed.", MB_OK, MB_ICONEXCLAMATION);
        state.failure = true;
    }
    if (IsWindow(state.dde.server))
        ShowWindow(state.dde.server, SW_MINIMIZE);
    if (active)
        SetActiveWindow(active);
}

// Has to run before RunGroupName, which opens the dialog by this same name and instance.
void register_group_dialog(HINSTANCE instance)
{
    constexpr DWORD kControl = WS_VISIBLE | WS_TABSTOP;
    win::DialogTemplate t;
    t.caption = "Select a Group";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 180;
    t.cy = 100;
    // The ids tie the controls to group_name_proc. The combo box has no CBS_SORT, so the proposed
    // name stays first, and CBS_DROPDOWN lets the user type a name that is not listed.
    t.items = {
        { "static", "Select a Group File in which to place", -1, WS_VISIBLE | SS_LEFT, 6, 6, 168, 10 },
        { "static", "the installed application:", -1, WS_VISIBLE | SS_LEFT, 6, 16, 168, 10 },
        { "combobox", "", kGroupComboId, kControl | WS_VSCROLL | CBS_DROPDOWN, 6, 30, 168, 60 },
        { "button", "OK", IDOK, kControl | BS_DEFPUSHBUTTON, 30, 80, 50, 14 },
        { "button", "Cancel", IDCANCEL, kControl | BS_PUSHBUTTON, 100, 80, 50, 14 },
    };
    win::register_dialog_resource(instance, "GROUPNAME", std::move(t));
}

} // namespace install
