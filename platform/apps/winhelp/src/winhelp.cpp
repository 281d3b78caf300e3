// The help viewer window: requests from WinHelp, the help file it has
// open with its macros, the topic it shows, and its task.
#include "help_file.h"
#include "routines.h"

#include <apps/standin.h>
#include <apps/winhelp.h>

#include <desktop/desktop.h>
#include <text/ascii.h>
#include <win/dos.h>
#include <win/gmem.h>
#include <win/help.h>
#include <win/module.h>
#include <win/user.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace apps::winhelp {

namespace {

// Child id of the edit; WM_CREATE assigns it and topic_edit_of finds the edit by it.
constexpr int kTopicId = 10;
constexpr const char* kCaption = "Windows Help";
// Help files larger than this are refused.
constexpr std::uintmax_t kLargestHelpFile = 1 << 20;

// State of one viewer window. The routines belong to the help file that is open, and replacing
// them frees the libraries it loaded.
struct Viewer {
    HWND window { 0 };
    std::string file; // the help file open, as the request named it
    std::optional<HelpFile> help;
    std::unique_ptr<Routines> routines;
    long shown { -1 };
};

// What the viewers of one desktop share. The history is kept here and not in Viewer, so it can
// still be read after a viewer has closed.
struct Desk {
    History history;
    WindowTable<Viewer> viewers;
};

// Needs a current desktop, as the pointer is used unchecked.
Desk& desk() { return desktop::Desktop::current()->service<Desk>(); }

Viewer* viewer_of(HWND window) { return desk().viewers.find(window); }

// On failure why receives the text that open_file puts in the history and the message box.
std::optional<std::string> read_help_file(const std::string& dos_path, std::string& why)
{
    const auto path = kernel::dos_to_linux(dos_path);
    std::error_code error;
    // The error_code overloads keep file system failures from throwing.
    if (!path || !std::filesystem::is_regular_file(*path, error)) {
        why = "the file does not exist";
        return std::nullopt;
    }
    // The size is checked before reading, so a huge file never reaches memory. A failed size query
    // returns the largest uintmax_t and therefore ends here as well.
    if (std::filesystem::file_size(*path, error) > kLargestHelpFile) {
        why = "the file is too large";
        return std::nullopt;
    }
    auto text = kernel::read_whole_dos_file(dos_path);
    if (!text)
        why = "the file cannot be read";
    return text;
}

// A null topic clears the edit and sets the context back to -1.
void show_topic(Viewer& viewer, const Topic* topic)
{
    viewer.shown = topic ? topic->context : -1;
    SetWindowText(topic_edit_of(viewer.window), topic ? (topic->title + "\r\n\r\n" + topic->text).c_str() : "");
}

// Runs the calls in file order, so a RegisterRoutine must come before the macros that use its
// export. A call that cannot run is recorded and the next one goes on.
void run_macros(Viewer& viewer)
{
    const MacroContext context { viewer.window, viewer.file };
    for (const auto& line : viewer.help->macros) {
        const auto calls = parse_macros(line);
        // One history entry is made per call, not per line: a line with two calls appears twice
        // with the same text.
        for (const auto& call : calls ? *calls : std::vector<MacroCall> {}) {
            const auto result = viewer.routines->run(call, context);
            desk().history.macros.push_back({ line, result.has_value(), result.value_or(0) });
            // A macro may have closed the viewer.
            if (!IsWindow(viewer.window))
                return;
        }
    }
}

// Makes file the open help file and runs its macros, unless it is open already. False means there
// is nothing to show, either because opening failed or because a macro closed the viewer.
bool open_file(Viewer& viewer, const std::string& file)
{
    if (viewer.help && text::same_text(viewer.file, file))
        return true;
    // The old file is let go before the new one is read. After a failure help stays empty, so
    // asking for the same name again makes a new attempt instead of matching above.
    viewer.help.reset();
    viewer.routines = std::make_unique<Routines>();
    viewer.file = file;
    std::string why;
    const auto text = read_help_file(file, why);
    std::optional<HelpFile> parsed;
    if (text)
        parsed = parse_help_file(*text, &why);
    if (!parsed) {
        desk().history.errors.push_back(file + ": " + why);
        const std::string message = "Cannot open the help file " + file + ": " + why + ".";
        MessageBox(viewer.window, message.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        SetWindowText(viewer.window, kCaption);
        show_topic(viewer, nullptr);
        return false;
    }
    // Set before the macros run, because run_macros reads them from viewer.help.
    viewer.help = std::move(parsed);
    SetWindowText(viewer.window, viewer.help->title.empty() ? kCaption : viewer.help->title.c_str());
    run_macros(viewer);
    return IsWindow(viewer.window) != FALSE_;
}

// Topics are searched in file order and the first match wins; other topics with the same keyword
// are not offered.
const Topic* keyword_topic(const HelpFile& help, const std::string& key, bool partial)
{
    for (const auto& topic : help.topics)
        for (const auto& keyword : topic.keywords)
            if (partial ? text::starts_with_text(keyword, key) : text::same_text(keyword, key))
                return &topic;
    return nullptr;
}

LRESULT carry_out(Viewer& viewer, const HELPREQUEST& request)
{
    // Recorded before anything can fail, so refused requests and HELP_QUIT are in the history too.
    desk().history.requests.push_back({ request.hwndOwner, request.szFile, request.wCommand, request.dwData, request.szKey });
    // Handled before the file name is looked at, so quitting never opens a file or runs its
    // macros.
    if (request.wCommand == HELP_QUIT) {
        DestroyWindow(viewer.window);
        return 1;
    }
    // An empty name means the file already open; without one the request fails below.
    if (request.szFile[0] != '\0' && !open_file(viewer, request.szFile))
        return 0;
    if (!viewer.help)
        return 0;
    const HelpFile& help = *viewer.help;
    switch (request.wCommand) {
    case HELP_CONTEXT:
        if (const Topic* topic = help.topic(static_cast<long>(request.dwData))) {
            show_topic(viewer, topic);
            return 1;
        }
        MessageBox(viewer.window, "Help topic does not exist.", "Help", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    case HELP_CONTENTS:
    case HELP_HELPONHELP:
        show_topic(viewer, help.topics.empty() ? nullptr : &help.topics.front());
        return 1;
    case HELP_KEY:
    case HELP_PARTIALKEY:
        // The test of szKey[0] keeps an empty key from matching as a prefix. An empty or unknown
        // key shows the first topic and still counts as success.
        if (const Topic* topic = keyword_topic(help, request.szKey, request.wCommand == HELP_PARTIALKEY); topic && request.szKey[0]) {
            show_topic(viewer, topic);
            return 1;
        }
        show_topic(viewer, help.topics.empty() ? nullptr : &help.topics.front());
        return 1;
    default:
        return 1;
    }
}

LRESULT viewer_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A registered message gets its number at run time, so it cannot be a case label in the
    // switch.
    if (message == RegisterWindowMessage(kHelpMessageName)) {
        Viewer* viewer = viewer_of(hwnd);
        const auto block = static_cast<HGLOBAL>(LOWORD(static_cast<DWORD>(lParam)));
        // GlobalSize gives 0 for a handle that is not valid, so this refuses both a bad handle and
        // a block too short for the memcpy.
        if (!viewer || GlobalSize(block) < sizeof(HELPREQUEST))
            return 0;
        // The request is worked on as a copy, so the block is not held locked while macros and
        // message boxes run.
        HELPREQUEST request;
        std::memcpy(&request, GlobalLock(block), sizeof request);
        GlobalUnlock(block);
        // Both names are read as C strings later; ending them here bounds those reads whatever the
        // sender filled in.
        request.szFile[sizeof request.szFile - 1] = '\0';
        request.szKey[sizeof request.szKey - 1] = '\0';
        return carry_out(*viewer, request);
    }
    switch (message) {
    case WM_CREATE:
        // Created with no size; WM_SIZE fits it to the window. Returning -1 makes the CreateWindow
        // of the viewer fail, and WinHelpWinMain then returns 1.
        if (!CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0, 0, 0, hwnd,
                static_cast<HMENU>(kTopicId), 0, nullptr))
            return -1;
        return 0;
    case WM_SIZE:
        fill_client_area(hwnd, topic_edit_of(hwnd));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

const History& history() { return desk().history; }
void clear_history() { desk().history = {}; }

HWND topic_edit_of(HWND viewer) { return GetDlgItem(viewer, kTopicId); }

long shown_context(HWND window)
{
    const Viewer* viewer = viewer_of(window);
    return viewer ? viewer->shown : -1;
}

int WinHelpWinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    if (!register_class_once(kHelpViewerClass, viewer_proc, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW))
        return 1;
    // Viewer cannot be copied because of its unique_ptr, so the table refers to this local. It
    // must live until the message loop ends; leaving the function then destroys the routines and
    // frees their libraries.
    Viewer viewer;
    viewer.window = CreateWindow(kHelpViewerClass, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 400, 0, 0, instance, nullptr);
    if (!viewer.window)
        return 1;
    // Entered after CreateWindow, so messages sent during creation find no Viewer. Declared after
    // viewer, the entry is also destroyed before it.
    const auto entry = desk().viewers.enter(viewer.window, viewer);
    ShowWindow(viewer.window, show);
    return run_message_loop();
}

void register_module() { win::register_module(kModuleName, &WinHelpWinMain, win::ModuleHome::Windows); }

} // namespace apps::winhelp
