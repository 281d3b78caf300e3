// The extension's record, its menu resource and texts, and the steps its
// exports share.
#include "extension_state.h"

#include <desktop/desktop.h>
#include <win/file_manager.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <utility>

namespace vmefmext {

namespace {

constexpr const char* kMenuResource = "FMEXT_MENU";

HINSTANCE library_instance() { return GetModuleHandle("VMEFMEXT.DLL"); }

// The string resources: the popup's help text (1) and each command's.
constexpr std::pair<UINT, const char*> kHelpTexts[] = {
    { 1, "Velmora Engine Interface" },
    { 42, "Encode a data file" },
    { 43, "Decode a data file" },
    { 44, "Extension based encoding/decoding" },
    { 5, "Execute a Velmora script" },
    { 6, "Join multiple files into single file / Split single file into multiple files" },
    { 41, "View a Velmora report file" },
    { 8, "Clean Velmora directories by deleting files" },
    { 11, "Auto e-mail/post on encode" },
    { 12, "Tandrel files to decode" },
    { 13, "Configure Velmora options" },
    { 14, "Velmora Help Contents" },
    { 15, "Help file Keyword Search" },
    { 16, "Help on using Windows Help files" },
    { 17, "Velmora Internet Frequently Asked Questions" },
    { 18, "Legal Copyrights for files" },
    { 20, "Version and Author information" },
    { 21, "Unload the Velmora Engine Interface Extension" },
    { 22, "Exit the Velmora program" },
};

// The numbers come back as the message of FMEXTENSIONPROC, so an item's number must lie in 5 to 22
// or 41 to 44 to be acted on. From 42 up command() treats it as a job over the selected files.
// Each number also needs its row in kHelpTexts to have a help text.
win::MenuTemplate extension_menu()
{
    using Item = win::MenuTemplateItem;
    return {
        Item::item("&Encode", 42),
        Item::item("&Decode", 43),
        Item::separator(),
        Item::item("Ex&tension Based", 44),
        Item::separator(),
        Item::item("&Script...", 5),
        Item::separator(),
        Item::submenu("&Actions", {
            Item::item("&Join/Split Files...", 6),
            Item::item("&View A Report File", 41),
            Item::item("C&lean Directories...", 8),
        }),
        Item::submenu("&Options", {
            Item::item("Auto &E-Mail/Post", 11),
            Item::item("&Tandrel First", 12),
            Item::separator(),
            Item::item("&Configuration...", 13),
        }),
        Item::submenu("&Help", {
            Item::item("&Contents", 14),
            Item::item("&Search for Help on...", 15),
            Item::item("&How to Use Help", 16),
            Item::item("&Velmora FAQ", 17),
            Item::item("C&opyrights", 18),
            Item::separator(),
            Item::item("&About Velmora...", 20),
        }),
        Item::separator(),
        Item::item("&UnHook Velmora", 21),
        Item::separator(),
        Item::item("E&xit Velmora", 22),
    };
}

// The library's resources belong to its module handle, which is new each
// time the library is loaded again after its last user freed it.
struct Resources {
    HINSTANCE registered_for { 0 };
};

void register_resources()
{
    auto& resources = desktop::Desktop::current()->service<Resources>();
    const HINSTANCE instance = library_instance();
    if (resources.registered_for == instance)
        return;
    win::register_menu_resource(instance, kMenuResource, extension_menu());
    for (const auto& [id, text] : kHelpTexts)
        win::register_string_resource(instance, id, text);
    resources.registered_for = instance;
}

} // namespace

ExtensionState& extension_state() { return desktop::Desktop::current()->service<ExtensionState>(); }

HWND live_main_window(ExtensionState& state)
{
    // Window handles can be reused, so a dead one is cleared at once; kept, it could later name
    // some other program's window.
    if (state.main_window != 0 && !IsWindow(state.main_window))
        state.main_window = 0;
    return state.main_window;
}

// False also when PostMessage itself fails. view_report() and job_list() depend on this result to
// know whether they still own the memory whose handle they passed in lParam.
bool post_to_main(ExtensionState& state, WPARAM code, LPARAM lParam)
{
    const HWND main = live_main_window(state);
    return main != 0 && PostMessage(main, kSuiteCommand, code, lParam) != FALSE_;
}

void tell_main_gone(HWND owner)
{
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(owner, "Velmora is no longer running. Start it again, or remove its menu with UnHook Velmora.", "Velmora",
        MB_ICONEXCLAMATION);
}

HMENU load_extension_menu()
{
    register_resources();
    return LoadMenu(library_instance(), kMenuResource);
}

std::string help_text(int command)
{
    register_resources();
    // Holds 127 characters and the final null. It starts out zeroed, so a number without a string
    // gives an empty text.
    char text[128] = {};
    LoadString(library_instance(), static_cast<UINT>(command), text, sizeof text);
    return text;
}

void take_extension_out(ExtensionState& state)
{
    // Cleared first so that an unload that follows the reload posts no kHostGone. main_window is
    // left alone, because the callers may still post the unhooking to it.
    state.loaded = false;
    if (state.menu)
        DestroyMenu(state.menu);
    state.menu = 0;
    // A null value deletes the key. Both go before the reload is posted, so File Manager no longer
    // finds the extension listed when it reads the file again.
    WritePrivateProfileString("Settings", "velmora.exe", nullptr, "winfile.ini");
    WritePrivateProfileString("AddOns", "Velmora_Engine_Extension", nullptr, "winfile.ini");
    // Posted rather than sent, since this can run inside File Manager's own call to
    // FMEXTENSIONPROC and the reload should wait until that has returned.
    if (IsWindow(state.file_manager))
        PostMessage(state.file_manager, FM_RELOAD_EXTENSIONS, 0, 0);
}

// Tries the window already known first, so a program that has made its handshake is not started
// again. Returns 1 only when the kFileManagerMode message was posted; a program that starts but
// makes no handshake gives 0 with no message box.
int16_t reach_main_program(HWND fileManager)
{
    auto& state = extension_state();
    if (post_to_main(state, kFileManagerMode, fileManager))
        return 1;
    char program[260] = {};
    // After take_extension_out() the key is gone, and the bare name velmora.exe is used instead.
    GetPrivateProfileString("Settings", "velmora.exe", "velmora.exe", program, sizeof program, "winfile.ini");
    // The path is one word of the command line, whatever it holds.
    const std::string command = win::join_command_line({ program, "Velmora_Engine_Extension" });
    if (WinExec(command.c_str(), SW_SHOWNORMAL) < HINSTANCE_ERROR) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(fileManager, "ERROR VFM0002: VMEFMEXT cannot execute Velmora!", "Velmora", MB_ICONEXCLAMATION);
        return 0;
    }
    // The started program has made its handshake when it first waits.
    return post_to_main(state, kFileManagerMode, fileManager) ? 1 : 0;
}

} // namespace vmefmext
