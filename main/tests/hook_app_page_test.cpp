/*
 * Drives the settings page for hooking another application from ini text to ini text: a file is
 * written, the page loaded from it and changed as a user would, then saved through a notebook pass
 * and the keys compared. Saving gathers its writes in a SettingsChanges that reaches the file only
 * on commit, which is how a refusal can leave the file untouched. Application profiles are
 * numbered keys without gaps, so appending, overwriting and deleting all depend on a name's place
 * in the list. Some tests call the profile functions directly and must then commit the changes
 * themselves.
 */
#include "notebook_pass.h"

#include <velmora/hook_app_page.h>

#include <win/profile.h>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::testing {
namespace {

// The page's number in the notebook; a refusal carries it back, and erase_page_defaults picks the
// section by it.
constexpr int kHookPage = 5;

// Writes numbered profiles from 1 without a gap. The profile text ends in the number itself, so
// its delay is n: the second gets "000000012", and a profile that has moved can still be
// recognised by its text.
std::string profiles(std::initializer_list<const char*> names)
{
    std::string text;
    int n = 0;
    for (const char* name : names) {
        ++n;
        text += "AppName" + std::to_string(n) + "=" + name + "\r\n";
        text += "AppPath" + std::to_string(n) + "=C:\\APPS\\" + name + ".EXE\r\n";
        text += "AppProfile" + std::to_string(n) + "=00000001" + std::to_string(n) + "\r\n";
    }
    return text;
}

// The lambda holds its own copy of the page, so the caller's page, profile names included, stays
// as it was before the save.
SaveOutcome ok_hook_page(NotebookPass& notebook, const HookAppPage& page)
{
    return notebook.ok(kHookPage, [page](PassContext& pass) { return save_hook_app_page(page, pass); });
}

TEST(HookAppPage, LoadsChangesAndSavesKeyByKey)
{
    struct Case {
        const char* name;
        std::string ini;
        // Runs before change, so it sees what the loader alone made of the file.
        std::function<void(const HookAppPage&)> loaded;
        std::function<void(HookAppPage&)> change;
        // Only the keys listed are compared; the none marker stands for a key that must be absent.
        Keys after;
    };
    // Two rows need a word. An empty path with a listed name deletes that profile: One goes, Two
    // and Three move to 1 and 2 with their texts intact, and number 3 disappears. The floating
    // menu switches the extension and exact matching off and sets the delay to 0, but leaves name
    // and path alone.
    const std::vector<Case> cases = {
        { "fresh_file_writes_the_built_in_values", "",
            [](const HookAppPage& p) {
                // Nothing in the file means built-in values, and OK then writes them out. With no
                // name entered, no profile and no AppName come into being.
                EXPECT_TRUE(p.profile_names.empty());
                EXPECT_TRUE(p.hide_hook);
                EXPECT_FALSE(p.exact_match);
                EXPECT_EQ(p.delay, "1");
                EXPECT_EQ(p.hook_range, 0);
            },
            [](HookAppPage&) {},
            { { "Hook App.HideHook", "1" }, { "Hook App.ExactMatch", "0" }, { "Hook App.Delay", "1" }, { "Hook App.HookRange", "0" },
                { "Hook App.FMExtension", "0" }, { "Hook App.AppName", "<none>" }, { "Hook App.AppPath", "<none>" },
                { "Hook App.AppName1", "<none>" }, { "Hook App.velmora.exe", "<none>" } } },
        { "a_listed_name_overwrites_its_profile_and_keeps_the_list",
            "[Hook App]\r\nAppName=Two\r\nAppPath=c:\\apps\\two.exe\r\nHideHook=0\r\n" + profiles({ "One", "Two", "Three" }),
            [](const HookAppPage& p) {
                EXPECT_EQ(p.profile_names, (std::vector<std::string> { "One", "Two", "Three" }));
                EXPECT_EQ(p.name, "Two");
                // The index counts from 0 while the keys count from 1, so index 1 is AppName2.
                EXPECT_EQ(p.name_index(), 1);
                EXPECT_FALSE(p.hide_hook);
            },
            [](HookAppPage& p) {
                // Mixed case on purpose: AppPath is saved in lower case, while AppPath2 in the
                // profile keeps the path as typed. The profile text becomes "100000125": exact
                // match on, double hook on in seventh place, range 2, delay 5.
                p.path = "C:\\Apps\\Two.exe";
                p.exact_match = true;
                p.double_hook = true;
                p.hook_range = 2;
                p.delay = "5";
            },
            { { "Hook App.AppName", "Two" }, { "Hook App.AppPath", "c:\\apps\\two.exe" }, { "Hook App.AppName2", "Two" },
                { "Hook App.AppPath2", "C:\\Apps\\Two.exe" }, { "Hook App.AppProfile2", "100000125" }, { "Hook App.AppName3", "Three" },
                { "Hook App.AppName4", "<none>" }, { "Hook App.ExactMatch", "1" }, { "Hook App.DoubleHook", "1" }, { "Hook App.HookRange", "2" },
                { "Hook App.Delay", "5" } } },
        { "a_new_name_is_appended", "[Hook App]\r\n" + profiles({ "One", "Two" }),
            [](const HookAppPage&) {},
            [](HookAppPage& p) {
                // A name that is not in the list takes the next free number, here 3. The empty
                // delay removes the Delay key and leaves the profile text at eight characters,
                // "01000000", which is the hidden hook flag and range 0 with nothing after it.
                p.name = "Notepad";
                p.path = "C:\\WINDOWS\\NOTEPAD.EXE";
                p.delay.clear();
            },
            { { "Hook App.AppName3", "Notepad" }, { "Hook App.AppPath3", "C:\\WINDOWS\\NOTEPAD.EXE" }, { "Hook App.AppProfile3", "01000000" },
                { "Hook App.AppName1", "One" }, { "Hook App.Delay", "<none>" } } },
        { "an_empty_path_removes_the_named_profile", "[Hook App]\r\nAppName=One\r\nAppPath=c:\\apps\\one.exe\r\n" + profiles({ "One", "Two", "Three" }),
            [](const HookAppPage&) {},
            [](HookAppPage& p) { p.path.clear(); },
            { { "Hook App.AppName", "<none>" }, { "Hook App.AppPath", "<none>" }, { "Hook App.AppName1", "Two" },
                { "Hook App.AppPath1", "C:\\APPS\\Two.EXE" }, { "Hook App.AppProfile1", "000000012" }, { "Hook App.AppName2", "Three" },
                { "Hook App.AppName3", "<none>" }, { "Hook App.AppPath3", "<none>" }, { "Hook App.AppProfile3", "<none>" } } },
        { "file_manager_extension_fills_the_fields_and_names_the_program", "[Hook App]\r\nAskApp=1\r\nAutoHook=1\r\n",
            [](const HookAppPage& p) { EXPECT_TRUE(p.ask_app); },
            [](HookAppPage& p) {
                // The program path supplies more than its value: its file name becomes the key
                // velmora.exe, and the extension's dll is looked for in the same directory. Both
                // are written in lower case.
                p.program_path = "C:\\VELMORA\\VELMORA.EXE";
                // Overrides the loaded AskApp and AutoHook as well, which is why the row starts
                // with both at 1 and expects 0.
                choose_fm_extension(p, "C:\\WINDOWS");
                EXPECT_EQ(p.name, "File Manager");
                EXPECT_EQ(p.path, "c:\\windows\\winfile.exe");
            },
            { { "Hook App.FMExtension", "1" }, { "Hook App.AskApp", "0" }, { "Hook App.AutoHook", "0" }, { "Hook App.HideHook", "1" },
                { "Hook App.Delay", "0" }, { "Hook App.AppName", "File Manager" }, { "Hook App.AppPath", "c:\\windows\\winfile.exe" },
                { "Hook App.AppName1", "File Manager" }, { "Hook App.AppProfile1", "010000000" },
                { "Hook App.velmora.exe", "c:\\velmora\\velmora.exe" }, { "Hook App.Velmora_Engine_Extension", "c:\\velmora\\vmefmext.dll" } } },
        { "floating_menu_keeps_the_fields", "[Hook App]\r\nAppName=Two\r\nAppPath=c:\\two.exe\r\nFMExtension=1\r\nExactMatch=1\r\n",
            [](const HookAppPage& p) { EXPECT_TRUE(p.fm_extension); },
            [](HookAppPage& p) { choose_floating_menu(p); },
            { { "Hook App.FloatingMenu", "1" }, { "Hook App.FMExtension", "0" }, { "Hook App.ExactMatch", "0" }, { "Hook App.AppName", "Two" },
                { "Hook App.Delay", "0" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotebookPass notebook;
        notebook.temp.write(c.ini);
        HookAppPage page = load_hook_app_page(notebook.file());
        c.loaded(page);
        c.change(page);
        EXPECT_EQ(ok_hook_page(notebook, page).result, SaveResult::Saved);
        EXPECT_EQ(notebook.applied, 1);
        // None of these rows may raise a question or an error on the way.
        EXPECT_TRUE(notebook.told.empty());
        notebook.expect_keys(c.after);
    }
}

// The loader reads at most 25 names, so no profile is saved that it would not show again.
TEST(HookAppPage, TheProfileListHoldsAtMostTwentyFiveNames)
{
    std::string ini = "[Hook App]\r\n";
    // One name more than the loader takes, so App26 is in the file but not in the list.
    for (int n = 1; n <= 26; ++n)
        ini += "AppName" + std::to_string(n) + "=App" + std::to_string(n) + "\r\n";
    NotebookPass notebook;
    notebook.temp.write(ini);
    HookAppPage page = load_hook_app_page(notebook.file());
    ASSERT_EQ(page.profile_names.size(), kHookProfileLimit);
    EXPECT_EQ(page.profile_names.back(), "App25");

    page.name = "Extra";
    page.path = "C:\\EXTRA.EXE";
    SettingsChanges refused;
    // -1 stands for a name that is not in the list yet. With the list full the function returns
    // false and records no change at all, so nothing half written can be committed.
    EXPECT_FALSE(save_hook_profile(page, -1, refused));
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(page.profile_names.size(), kHookProfileLimit);

    // Exactly 25 names, A to Y, so the list is full but nothing in the file lies beyond it.
    notebook.temp.write("[Hook App]\r\n" + profiles({ "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
        "T", "U", "V", "W", "X", "Y" }));
    page = load_hook_app_page(notebook.file());
    page.name = "Extra";
    page.path = "C:\\EXTRA.EXE";
    // A full list does not refuse the page: Extra is saved as the application to hook, just
    // without a 26th profile.
    EXPECT_EQ(ok_hook_page(notebook, page).result, SaveResult::Saved);
    notebook.expect_keys({ { "Hook App.AppName", "Extra" }, { "Hook App.AppName26", "<none>" } });
    // The 25th profile itself is still saved.
    page.name = "Y";
    // Y is already in the list, so its place is overwritten and the limit does not apply.
    page.path = "C:\\Y2.EXE";
    EXPECT_EQ(ok_hook_page(notebook, page).result, SaveResult::Saved);
    notebook.expect_keys({ { "Hook App.AppPath25", "C:\\Y2.EXE" } });
}

TEST(HookAppPage, ProfilesLoadByNameAndCtrlDMovesTheLaterOnesDown)
{
    NotebookPass notebook;
    notebook.temp.write("[Hook App]\r\nAppPath=c:\\default.exe\r\nAppName1=Full\r\nAppPath1=C:\\FULL.EXE\r\nAppProfile1=1011011227\r\n"
                        "AppName2=Short\r\nAppProfile2=11111112\r\nAppName3=Last\r\nAppPath3=C:\\LAST.EXE\r\nAppProfile3=000000001\r\n");
    HookAppPage page = load_hook_app_page(notebook.file());
    // The text "1011011227" is read by position: seven flags, one digit for the range and the rest
    // as the delay. Here that is exact match 1, hidden hook 0, the next two for ask_app and
    // auto_hook 1, window list 0, skip first window 1, double hook 1, range 2 and delay 27.
    load_hook_profile(page, notebook.file(), 0);
    EXPECT_EQ(page.path, "C:\\FULL.EXE");
    EXPECT_TRUE(page.exact_match);
    EXPECT_FALSE(page.hide_hook);
    EXPECT_TRUE(page.ask_app);
    EXPECT_TRUE(page.auto_hook);
    EXPECT_FALSE(page.create_window_list);
    EXPECT_TRUE(page.skip_first_window);
    EXPECT_TRUE(page.double_hook);
    EXPECT_EQ(page.hook_range, 2);
    EXPECT_EQ(page.delay, "27");

    // A profile text of eight characters gives only the path (AppPath when it has none).
    load_hook_profile(page, notebook.file(), 1);
    EXPECT_EQ(page.path, "c:\\default.exe");
    // The flags and the delay are still those of the profile loaded before, since the short text
    // changes none of them.
    EXPECT_FALSE(page.hide_hook);
    EXPECT_EQ(page.delay, "27");

    // Deletion goes by the name on the page, not by an index.
    page.name = "Short";
    SettingsChanges changes;
    // Updates the page at once, list, name and path, but only collects the file's changes, so the
    // commit below is needed before the keys can be checked.
    delete_hook_profile(page, notebook.file(), changes);
    ASSERT_TRUE(changes.commit(notebook.file()));
    EXPECT_EQ(page.profile_names, (std::vector<std::string> { "Full", "Last" }));
    EXPECT_TRUE(page.name.empty());
    EXPECT_TRUE(page.path.empty());
    // Last moves from 3 to 2 with path and text, and number 3 is removed so that it is not loaded
    // twice. The general AppPath goes too, because the deleted application was the current one.
    notebook.expect_keys({ { "Hook App.AppName2", "Last" }, { "Hook App.AppPath2", "C:\\LAST.EXE" }, { "Hook App.AppProfile2", "000000001" },
        { "Hook App.AppName3", "<none>" }, { "Hook App.AppPath3", "<none>" }, { "Hook App.AppProfile3", "<none>" },
        { "Hook App.AppPath", "<none>" }, { "Hook App.AppName1", "Full" } });
}

TEST(HookAppPage, ExclusionListsAskAndRemoveTheEntryAgreedTo)
{
    struct Case {
        const char* name;
        std::string exclusions;
        std::string app_name;
        std::string app_path;
        std::deque<int> answers;
        // Also fixes how often the user is asked: two equal entries mean two questions, even
        // though one entry goes.
        std::vector<std::string> asked; // the messages' numbers, in turn
        Keys after;
    };
    // Foo stands at 1 and 3 and both questions get a Yes, yet only entry 3 is removed and the
    // count drops to 2. When the only entry goes, its count key goes with it. A count of 2 with
    // one entry present makes the second read as "Velmora", so that name matches it. Paths are
    // matched by their file name, names with regard to case.
    const std::vector<Case> cases = {
        { "last_of_two_matches_goes", "ExcludeNameNum=3\r\nExcludeName1=Foo\r\nExcludeName2=Bar\r\nExcludeName3=Foo\r\n", "Foo", "", { IDYES, IDYES },
            { "VMD2300", "VMD2300" },
            { { "Hook App.ExcludeNameNum", "2" }, { "Hook App.ExcludeName1", "Foo" }, { "Hook App.ExcludeName2", "Bar" },
                { "Hook App.ExcludeName3", "<none>" } } },
        { "the_only_entry_takes_its_count_along", "ExcludeNameNum=1\r\nExcludeName1=Foo\r\n", "Foo", "", { IDYES }, { "VMD2300" },
            { { "Hook App.ExcludeNameNum", "<none>" }, { "Hook App.ExcludeName1", "<none>" } } },
        { "a_missing_entry_reads_as_the_suite_itself", "ExcludeNameNum=2\r\nExcludeName1=Foo\r\n", "Velmora", "", { IDYES }, { "VMD2300" },
            { { "Hook App.ExcludeNameNum", "1" }, { "Hook App.ExcludeName1", "Foo" }, { "Hook App.ExcludeName2", "<none>" } } },
        { "the_first_entry_moves_the_rest_down", "ExcludePathNum=3\r\nExcludePath1=notepad.exe\r\nExcludePath2=calc.exe\r\nExcludePath3=write.exe\r\n",
            "", "C:\\WINDOWS\\notepad.exe", { IDYES }, { "VMD2302" },
            { { "Hook App.ExcludePathNum", "2" }, { "Hook App.ExcludePath1", "calc.exe" }, { "Hook App.ExcludePath2", "write.exe" },
                { "Hook App.ExcludePath3", "<none>" } } },
        { "names_compare_exactly", "ExcludeNameNum=1\r\nExcludeName1=foo\r\n", "Foo", "", {}, {}, { { "Hook App.ExcludeNameNum", "1" } } },
        { "without_exclusion_paths_any_path_is_taken", "", "", "notepad", {}, {}, { { "Hook App.AppPath", "notepad" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotebookPass notebook;
        notebook.temp.write("[Hook App]\r\n" + c.exclusions);
        // The answers are used up in turn, one for each question; rows without a match queue none.
        notebook.answers = c.answers;
        HookAppPage page = load_hook_app_page(notebook.file());
        page.name = c.app_name;
        page.path = c.app_path;
        EXPECT_EQ(ok_hook_page(notebook, page).result, SaveResult::Saved);
        std::vector<std::string> asked;
        for (const TellUser& message : notebook.told) {
            // Cuts the number out of the text: "ERROR " is six characters, and "VMD2300" the seven
            // after it.
            asked.push_back(message.text.substr(6, 7));
            EXPECT_EQ(message.caption, "Hook Application");
            EXPECT_EQ(message.style, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
            // No is the default, so an exclusion is not lost by a careless Enter.
            EXPECT_EQ(message.default_answer, IDNO);
        }
        EXPECT_EQ(asked, c.asked);
        notebook.expect_keys(c.after);
    }
}

TEST(HookAppPage, RefusalsLeaveTheFileAsItWas)
{
    struct Case {
        const char* name;
        std::string exclusions;
        std::function<void(HookAppPage&)> change;
        const char* text;
        const char* caption;
    };
    // A delay has to be a whole number from 0 to 99, so both "-1" and "1x" are refused. A full
    // path is demanded only while exclusion paths exist, and a directory without a file name does
    // not count as one. In the last row no answer is queued for the question, and the entry that
    // stays in the list refuses the page.
    const std::vector<Case> cases = {
        { "a_delay_below_zero", "", [](HookAppPage& p) { p.delay = "-1"; }, "Invalid Delay Time Value!\r\n(Range = 0 to 99)...", "Hook Delay Time" },
        { "a_delay_that_is_no_number", "", [](HookAppPage& p) { p.delay = "1x"; }, "Invalid Delay Time Value!\r\n(Range = 0 to 99)...",
            "Hook Delay Time" },
        { "a_path_without_directory_while_paths_are_excluded", "ExcludePathNum=1\r\nExcludePath1=calc.exe\r\n",
            [](HookAppPage& p) { p.path = "notepad.exe"; }, "ERROR VMD2301: You must enter a FULL path and filename.", "Hook Application" },
        { "a_directory_while_paths_are_excluded", "ExcludePathNum=1\r\nExcludePath1=calc.exe\r\n",
            [](HookAppPage& p) { p.path = "C:\\WINDOWS\\"; }, "ERROR VMD2301: You must enter a FULL path and filename.", "Hook Application" },
        { "an_excluded_name_kept", "ExcludeNameNum=1\r\nExcludeName1=Foo\r\n", [](HookAppPage& p) { p.name = "Foo"; },
            "ERROR VMD2300: The Application Name you have selected to Hook is currently in your exclusion list. Would you like to remove it from the "
            "list now?",
            "Hook Application" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotebookPass notebook;
        // Holds a second section and an old name besides the exclusions, because the whole text is
        // handed over as what the file must still be after the refusal.
        const std::string before = "[Velmora]\r\nLastActivePage=2\r\n[Hook App]\r\nAppName=Old\r\n" + c.exclusions;
        notebook.temp.write(before);
        HookAppPage page = load_hook_app_page(notebook.file());
        c.change(page);
        const SaveOutcome outcome = ok_hook_page(notebook, page);
        notebook.expect_refused(outcome, before, c.text, c.caption);
        // Stops the row here if there is no refusal, since the next line reads through it.
        ASSERT_TRUE(outcome.refusal);
        EXPECT_EQ(outcome.refusal->page, kHookPage);
        // The exclusion question and the path message are the only boxes.
        EXPECT_EQ(notebook.told.size(), 1u);
    }
}

TEST(HookAppPage, CtrlSChecksTheExclusionsThenSavesTheProfile)
{
    NotebookPass notebook;
    notebook.temp.write("[Hook App]\r\nExcludeNameNum=1\r\nExcludeName1=Calc\r\n");
    HookAppPage page = load_hook_app_page(notebook.file());
    page.name = "Calc";
    page.path = "C:\\WINDOWS\\CALC.EXE";
    // No first, then Yes, on the same page. After the No the exclusion is still in the file, so
    // the second round has to ask again, which makes two messages in all.
    for (const int answer : { IDNO, IDYES }) {
        notebook.answers = { answer };
        SettingsChanges changes;
        const SettingsFile ini = notebook.file();
        // The changes and the settings file are new in each round, so the second starts from what
        // the first has committed.
        PassContext pass = notebook.context(changes, ini);
        store_hook_profile(page, pass);
        ASSERT_TRUE(changes.commit(ini));
    }
    EXPECT_EQ(notebook.told.size(), 2u);
    // store_hook_profile works on the page it is given, so the new name shows in the list without
    // loading again.
    EXPECT_EQ(page.profile_names, std::vector<std::string> { "Calc" });
    // Only the numbered profile is stored: AppName stays absent because choosing the application
    // to hook is left to OK.
    notebook.expect_keys({ { "Hook App.ExcludeNameNum", "<none>" }, { "Hook App.AppName1", "Calc" }, { "Hook App.AppPath1", "C:\\WINDOWS\\CALC.EXE" },
        { "Hook App.AppName", "<none>" } });
}

TEST(HookAppPage, FileManagerExtensionOffRemovesItsKeysInBothFiles)
{
    NotebookPass notebook;
    notebook.temp.write("[Hook App]\r\nFMExtension=1\r\nvelmora.exe=c:\\velmora\\velmora.exe\r\nVelmora_Engine_Extension=c:\\velmora\\vmefmext.dll\r\n");
    // The extension is entered in the File Manager's own file too. The entry named Other belongs
    // to somebody else and must outlive the removal.
    WritePrivateProfileString("Settings", "velmora.exe", "C:\\VELMORA\\VELMORA.EXE", "winfile.ini");
    WritePrivateProfileString("AddOns", "Velmora_Engine_Extension", "c:\\velmora\\vmefmext.dll", "winfile.ini");
    WritePrivateProfileString("AddOns", "Other", "other.dll", "winfile.ini");
    // The default text tells an absent key from one that is there but empty.
    const auto winfile = [](const char* section, const char* key) {
        char value[128] = {};
        GetPrivateProfileString(section, key, "<none>", value, sizeof value, "winfile.ini");
        return std::string(value);
    };

    HookAppPage page = load_hook_app_page(notebook.file());
    page.fm_extension = false;
    // A refused pass leaves winfile.ini alone too.
    page.delay = "x";
    // Refused because of the delay "x". The removal from winfile.ini must therefore wait until the
    // page has passed its checks, as that file is not covered by the notebook's own.
    EXPECT_EQ(ok_hook_page(notebook, page).result, SaveResult::Refused);
    EXPECT_EQ(winfile("Settings", "velmora.exe"), "C:\\VELMORA\\VELMORA.EXE");

    page.delay = "3";
    EXPECT_EQ(ok_hook_page(notebook, page).result, SaveResult::Saved);
    notebook.expect_keys({ { "Hook App.FMExtension", "0" }, { "Hook App.velmora.exe", "<none>" }, { "Hook App.Velmora_Engine_Extension", "<none>" } });
    EXPECT_EQ(winfile("Settings", "velmora.exe"), "<none>");
    EXPECT_EQ(winfile("AddOns", "Velmora_Engine_Extension"), "<none>");
    // Single keys are removed, not the AddOns section as a whole.
    EXPECT_EQ(winfile("AddOns", "Other"), "other.dll");
}

TEST(HookAppPage, DefaultsEraseTheSectionAndShowTheBuiltInValues)
{
    NotebookPass notebook;
    // Both values differ from the built-in ones, so finding a hidden hook and delay 1 afterwards
    // proves that the section is gone. The TCP/IP section shows that the other pages keep theirs.
    notebook.temp.write("[Hook App]\r\nHideHook=0\r\nDelay=9\r\n" + profiles({ "One" }) + "[TCP/IP]\r\nSMTPPort=2525\r\n");
    erase_page_defaults(notebook.file(), kHookPage, "0", "c:\\windows\\notepad.exe");
    const HookAppPage page = load_hook_app_page(notebook.file());
    EXPECT_TRUE(page.hide_hook);
    EXPECT_EQ(page.delay, "1");
    EXPECT_TRUE(page.profile_names.empty());
    notebook.expect_keys({ { "TCP/IP.SMTPPort", "2525" } });
}

} // namespace
} // namespace velmora::testing
