// TANDREL's start, its run over the list it was handed, and the hand-back.
#include "desktop_sort_port.h"
#include "sorter_pump.h"
#include "sorter_settings.h"

#include <sorter/tandrel.h>

#include <common/joblist.h>
#include <common/utility.h>
#include <text/ascii.h>
#include <velmora/messages.h>
#include <vmengine.h>

#include <desktop/host.h>
#include <win/gmem.h>
#include <win/module.h>
#include <win/user.h>

#include <charconv>

namespace sorter {

namespace {

    // The lists this run owns, freed whichever way it ends.
    struct OwnedList {
        // Null while nothing is owned; whatever is here when the struct goes out of scope is
        // freed.
        common::JobListNode* head { nullptr };
        ~OwnedList() { free(); }
        void free()
        {
            if (head)
                common::JobListFree(head);
            head = nullptr;
        }
        // Gives the list up without freeing it, so the destructor finds nothing to do.
        void release() { head = nullptr; }
    };

    // The low 16 bits of the owner value are taken as the window handle, and IsWindow rejects one
    // that no longer exists. Callers read 0 as "Velmora is not there".
    HWND main_window()
    {
        const HWND owner = static_cast<HWND>(VMEQUERYDLLOWNER(-1) & 0xFFFF);
        return owner != 0 && IsWindow(owner) ? owner : 0;
    }

    // The whole text must be a decimal number that fits a 16-bit handle: "1234" gives 1234, while
    // "", "12x" and "70000" give 0, which the caller treats as no list.
    HGLOBAL handle_of(const std::string& text)
    {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
            return 0;
        return static_cast<HGLOBAL>(value);
    }

    // Ends a run that hands nothing back: the main program stops waiting.
    int abort_run()
    {
        if (const HWND main = main_window())
            PostMessage(main, velmora::WM_SORTERDONE, 0, 0);
        return 0;
    }

    void tell_done(const std::string& text)
    {
        VMETELLUSER(0, text.c_str(), "Velmora", MB_ICONASTERISK, MB_ICONASTERISK, 3, 0, 0);
    }

    std::vector<JobItem> read_list(common::JobListNode* cursor)
    {
        std::vector<JobItem> items;
        // One buffer serves every entry; push_back copies the text into a string before the next
        // read overwrites it.
        char name[256];
        DWORD value = 0;
        while (common::JobListReadNext(cursor, name, value))
            items.push_back({ name, value });
        return items;
    }

    // The result as a shareable job list; its head's handle, or 0.
    HGLOBAL make_result_list(const std::vector<JobItem>& result, OwnedList& list)
    {
        // The list grows inside the caller's OwnedList, so a half-built one is freed as well when
        // a failure returns 0.
        common::JobListNode* tail = nullptr;
        if (!common::JobListInit(list.head, tail))
            return 0;
        for (const auto& item : result)
            if (!common::JobListAdd(list.head, tail, item.path.c_str(), item.value))
                return 0;
        HGLOBAL handle = 0;
        return common::JobListHandle(list.head, handle) ? handle : 0;
    }

    // Gives two results: program receives the full path as Windows reports it, for starting the
    // program again, and the return value is its directory in lower case with the closing
    // backslash. "C:\VEL\TANDREL.EXE" gives "c:\vel\"; a path without a backslash gives an empty
    // directory.
    std::string program_directory(HINSTANCE instance, std::string& program)
    {
        char path[256] = {};
        GetModuleFileName(instance, path, sizeof path);
        program = path;
        const auto cut = program.rfind('\\');
        return cut == std::string::npos ? std::string() : text::to_lower(program.substr(0, cut + 1));
    }

} // namespace

// The command line carries the list's handle in decimal, then the path of the settings file. The
// exit code is 0 on every path; the outcome travels in the handle posted with WM_SORTERDONE, where
// 0 means no result.
int TandrelWinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    common::SetJobListFailureReport(
        [](bool) { tell_sorter_message("ERROR TDL0200: Tandrel Memory Allocation Fault.", Box::Hand); });
    const std::vector<std::string> words = win::split_command_line(command_line ? command_line : "");
    if (main_window() == 0 || words.size() < 2) {
        VMETELLUSER(0, "ERROR TDL0010: Only Velmora can execute Tandrel...", "Velmora", MB_ICONEXCLAMATION, MB_ICONEXCLAMATION, 7, 0, 2);
        return abort_run();
    }
    // The list comes from outside: it is opened only when every block of it
    // is a live node of a well-formed chain.
    OwnedList input;
    common::JobListNode* cursor = nullptr;
    const HGLOBAL handle = handle_of(words[0]);
    if (handle == 0 || !common::JobListOpen(input.head, cursor, handle)) {
        // A refused list must not be freed by this run, so its head is dropped before the
        // destructor runs.
        input.release();
        VMETELLUSER(0, "ERROR TDL0011: Tandrel Memory Allocation Fault.", "Velmora", MB_ICONEXCLAMATION, MB_ICONEXCLAMATION, 7, 0, 2);
        return abort_run();
    }
    const std::vector<JobItem> inputs = read_list(cursor);
    if (inputs.empty())
        return abort_run();

    // A settings path with spaces can arrive as several words; all words after the handle are
    // joined again.
    std::string ini = words[1];
    for (std::size_t i = 2; i < words.size(); ++i)
        ini += " " + words[i];
    std::string program;
    const std::string directory = program_directory(instance, program);
    const SorterOptions options = read_sorter_options(ini, directory);

    SorterPump pump;
    DesktopSortPort port(pump, main_window());
    SortRun run(options.sort, port, inputs);
    if (!run.run())
        return abort_run();

    // Asked again, because the user may have closed Velmora while the sort ran.
    const HWND main = main_window();
    if (main == 0) {
        VMETELLUSER(0, "ERROR TDL0013: Velmora is not running!", "Velmora", MB_ICONEXCLAMATION, MB_ICONEXCLAMATION, 7, 0, 2);
        return 0;
    }
    if (run.result().empty())
        return abort_run();
    OwnedList result;
    const HGLOBAL result_handle = make_result_list(run.result(), result);
    if (result_handle == 0)
        return abort_run();

    // EndLoop is written before the second start because that run reads it, and clears it, as it
    // begins. It then sorts the stripped copies instead of stripping them again.
    if (options.switch_loop) {
        common::WriteIniInt("Tandrel", "EndLoop", 1, ini.c_str());
        if (!options.silent)
            tell_done("Tandrel has finished \"stripping\" the file(s)...now sorting...");
        const std::string again = win::join_command_line({ program, std::to_string(result_handle), ini });
        if (WinExec(again.c_str(), SW_SHOWNORMAL) < HINSTANCE_ERROR) {
            // WinExec reports failure with a value below HINSTANCE_ERROR. No second run will clear
            // EndLoop then, so it is erased here; left behind, it would switch off strip mode in
            // the next ordinary run.
            common::EraseIniKey("Tandrel", "EndLoop", ini.c_str());
            return abort_run();
        }
        // The second run owns the list now and answers the main program.
        result.release();
        return 0;
    }
    if (!options.silent)
        tell_done("Tandrel has finished processing the file(s)...");
    // The message carries just the handle, so the list must outlive its handling: the pump runs
    // before the return, where result's destructor frees the list.
    PostMessage(main, velmora::WM_SORTERDONE, result_handle, 0);
    // The main program copies the list when it takes the message.
    pump.pump();
    return 0;
}

// The name must match the one tandrel_main.cpp passes to desktop_main, and the registration has to
// come before that call.
void register_tandrel_module()
{
    desktop::register_module("TANDREL", &TandrelWinMain);
}

} // namespace sorter
