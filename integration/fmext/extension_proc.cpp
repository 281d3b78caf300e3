// FMEXTENSIONPROC: File Manager's events and the commands of the suite's
// popup, handed to the main program as WM_SUITECOMMAND.
#include "extension_state.h"

#include <vmefmext.h>

#include <common/joblist.h>

#include <win/file_manager.h>
#include <win/gmem.h>
#include <win/profile.h>
#include <win/user.h>

#include <cstring>

using namespace vmefmext;

namespace {

constexpr DWORD kFileNameBlockSize = 260;

// Cuts the text to size - 1 bytes and ends it with a null: a 300-character text in a 260-byte
// buffer keeps its first 259. The size must be at least 1, since size - 1 would wrap round at 0.
void copy_text(char* into, std::size_t size, const std::string& text)
{
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(into, text.data(), length);
    into[length] = '\0';
}

LONG load(ExtensionState& state, HWND fileManager, LPARAM lParam)
{
    auto* record = win::pointer_from<FMS_LOAD>(lParam);
    if (!record)
        return 0;
    record->dwSize = sizeof(FMS_LOAD);
    copy_text(record->szMenuName, sizeof record->szMenuName, "V&elmora");
    record->hMenu = load_extension_menu();
    if (record->hMenu == 0)
        return 0;
    state.menu = record->hMenu;
    state.file_manager = fileManager;
    // The menu handle is already in the state, so a failure must destroy the menu and clear both
    // copies of the handle. Otherwise a later unload() would destroy it a second time.
    if (!reach_main_program(fileManager)) {
        DestroyMenu(state.menu);
        state.menu = 0;
        record->hMenu = 0;
        return 0;
    }
    // Set only once everything has succeeded, because unload() tells the main program that its
    // host is gone only when this is true.
    state.loaded = true;
    return record->hMenu;
}

// May follow take_extension_out(), which has already destroyed the menu and cleared loaded. Then
// nothing is destroyed twice and kHostGone is not posted after an unhooking.
void unload(ExtensionState& state)
{
    if (state.menu)
        DestroyMenu(state.menu);
    state.menu = 0;
    // File Manager went or dropped the extension: the main program's host is gone.
    if (state.loaded)
        post_to_main(state, kHostGone, kTrustedSender);
    state.loaded = false;
}

void help_string(LPARAM lParam)
{
    auto* record = win::pointer_from<FMS_HELPSTRING>(lParam);
    if (record)
        copy_text(record->szHelp, sizeof record->szHelp, help_text(record->idCommand == -1 ? 1 : record->idCommand));
}

int selection_count(HWND fileManager)
{
    const LRESULT count = SendMessage(fileManager, FM_GETSELCOUNT, 0, 0);
    return count > 0 ? static_cast<int>(count) : 0;
}

bool selected_name(HWND fileManager, int index, FMS_GETFILESEL& file)
{
    // Cleared first, so that a request File Manager does not fill in leaves an empty name and
    // counts as no name.
    file = {};
    SendMessage(fileManager, FM_GETFILESEL, static_cast<WPARAM>(index), win::lparam_from(&file));
    file.szName[sizeof file.szName - 1] = '\0';
    return file.szName[0] != '\0';
}

void no_selection(HWND fileManager, const char* text)
{
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(fileManager, text, "Velmora", MB_ICONEXCLAMATION);
}

void view_report(ExtensionState& state, HWND fileManager)
{
    FMS_GETFILESEL file;
    if (selection_count(fileManager) == 0 || !selected_name(fileManager, 0, file)) {
        no_selection(fileManager, "ERROR VFM0003: No file selected!");
        return;
    }
    // The message is posted, so the name has to outlive this call and goes into a global block
    // instead of the stack. A successful post hands the block over.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, kFileNameBlockSize);
    if (!block)
        return;
    char* name = static_cast<char*>(GlobalLock(block));
    copy_text(name, kFileNameBlockSize, file.szName);
    GlobalUnlock(block);
    if (!post_to_main(state, 41, block))
        GlobalFree(block); // nobody takes it over
}

void job_list(ExtensionState& state, HWND fileManager, WORD command)
{
    const int count = selection_count(fileManager);
    if (count == 0) {
        no_selection(fileManager, "ERROR VFM0004: No file(s) selected!");
        return;
    }
    common::JobListNode* head = nullptr;
    common::JobListNode* tail = nullptr;
    if (!common::JobListInit(head, tail))
        return;
    // The job kind follows from the command number: 42 (encode) gives 0, 43 (decode) gives 1 and
    // 44 (by extension) gives 2. Each file of the selection gets the same kind.
    const auto kind = static_cast<std::uint16_t>(command - 42);
    for (int i = 0; i < count; ++i) {
        FMS_GETFILESEL file;
        if (!selected_name(fileManager, i, file))
            continue;
        // A failed addition frees the whole list.
        if (!common::JobListAdd(head, tail, file.szName, common::JobValue(0, kind)))
            return;
    }
    HGLOBAL handle = 0;
    // Entries without a name were skipped above, so the list can be empty here even though count
    // was not 0.
    if (common::JobListIsEmpty(head) || !common::JobListHandle(head, handle)) {
        common::JobListFree(head);
        return;
    }
    // The main program frees the list; when it cannot take it, it is freed here.
    if (!post_to_main(state, command, handle))
        common::JobListFree(head);
}

void command(ExtensionState& state, HWND fileManager, WORD id)
{
    const HWND main = live_main_window(state);
    const bool unhooking = id == 21 || id == 22;
    if (!main) {
        // Without the main program only its menu can still be taken away.
        if (unhooking)
            take_extension_out(state);
        else
            tell_main_gone(fileManager);
        return;
    }
    // Tested before unhooking as well, so 21 and 22 leave the menu in place while the main window
    // is disabled. Command 41 returns without a beep.
    if (!IsWindowEnabled(main)) {
        // A dialog of the suite is open: it comes to the front instead.
        if (id == 41)
            return;
        MessageBeep(MB_ICONEXCLAMATION);
        BringWindowToTop(GetLastActivePopup(main));
        return;
    }
    if (unhooking) {
        take_extension_out(state);
        post_to_main(state, id, 0);
    } else if (id == 41) {
        view_report(state, fileManager);
    } else if (id >= 42) {
        job_list(state, fileManager, id);
    } else {
        post_to_main(state, id, 0);
    }
}

} // namespace

extern "C" int32_t FMEXTENSIONPROC(uint16_t fileManager, uint16_t message, int32_t lParam)
{
    auto& state = extension_state();
    switch (message) {
    case FMEVENT_LOAD:
        return load(state, fileManager, lParam);
    case FMEVENT_UNLOAD:
        unload(state);
        return 0;
    case FMEVENT_HELPSTRING:
        help_string(lParam);
        return 0;
    default:
        // The message number doubles as the command number of the chosen menu item. A number
        // outside both ranges, such as 30, does nothing and returns 0.
        if ((message >= 5 && message <= 22) || (message >= 41 && message <= 44))
            command(state, fileManager, message);
        return 0;
    }
}
