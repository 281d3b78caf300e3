// The installer's Program Manager group on a headless desktop: the groups
// listed in GROUPNAME, the old items deleted and the new ones added in two
// acknowledged passes, a hostile group name that adds no command, names no
// command can carry refused, Program Manager not running, and one that
// never acknowledges.
#include <install/group_commands.h>
#include <install/installer.h>
#include <install/program_group.h>

#include <apps/progman.h>
#include <desktop/desktop.h>
#include <win/atom.h>
#include <win/dde.h>
#include <win/display.h>
#include <win/dos.h>
#include <win/gmem.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/user.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include "installer_desktop.h"
#include "setup_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using apps::progman::ProgramGroup;
using apps::progman::ProgramItem;

// What the group step saw.
struct SeenGroup {
    bool dde_unavailable { false };
    bool failure { false };
};
// The installer takes its steps as plain functions, so group_step can reach the running test's
// record only through this pointer. The fixture sets it before the run and clears it afterwards;
// group_step uses it without a null check.
SeenGroup* g_seen = nullptr;

// The copy's end as the options step leaves it for the group: each file's
// installed path, then the group step.
void group_step(install::InstallerState& state)
{
    // With GFiles=1,2 the loop visits File1 and File2. A script without the key falls back to "0".
    for (const int k : install::group_file_numbers(install::read_text(state.script(), "Install", "GFiles", "0"))) {
        const std::string entry = install::read_text(state.script(), "Install", install::NumberedKey("File", k), "");
        // The file name is the text before the first comma: "velmora.exe,Velmora,..." gives
        // velmora.exe, and an entry without a comma is taken whole. Nothing is put between the two
        // parts, so dest_dir has to end in a backslash by now.
        const std::string installed = state.dest_dir + entry.substr(0, entry.find(','));
        WritePrivateProfileString("Temp_Section", install::NumberedKey("GroupInfo", k).c_str(), installed.c_str(),
            state.script_path.c_str());
    }
    // Noted before the group step, which is skipped altogether when there is no link. The failure
    // flag is read after it, so it includes whatever the step reported.
    g_seen->dde_unavailable = state.dde_unavailable;
    if (!state.dde_unavailable)
        install::GroupStep(state, state.main_window);
    g_seen->failure = state.failure;
}

int test_install_main(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    // A null command line is passed on as an empty string, and group_step is the only step handed
    // over.
    return install::RunInstaller(instance, commandLine ? commandLine : "", { group_step });
}

// A Program Manager that takes the conversation and the commands but never
// acknowledges an execute.
std::vector<std::string>* g_unanswered = nullptr;
// Answers just enough for a client to get as far as its first execute: the conversation is
// accepted, requests are declined, and commands are recorded without a reply.
LRESULT silent_server_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // In DDE messages wParam carries the window of the sender, which is where replies go.
    const HWND client = static_cast<HWND>(wParam);
    switch (message) {
    case WM_DDE_INITIATE:
        // The low word of lParam names the application wanted. Initiations meant for another
        // server get no answer.
        if (dde::atom_name(LOWORD(static_cast<DWORD>(lParam))) == "PROGMAN")
            SendMessage(client, WM_DDE_ACK, hwnd, MAKELPARAM(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
        return 0;
    case WM_DDE_REQUEST:
        // A refusal instead of silence, so the client is not left waiting for data. The high word
        // is the item atom and goes back with the reply.
        dde::post_ack(client, hwnd, DDE_FNOTPROCESSED, HIWORD(static_cast<DWORD>(lParam)));
        return 0;
    case WM_DDE_EXECUTE: {
        const HGLOBAL block = HIWORD(static_cast<DWORD>(lParam));
        // The text has to be read before the block is freed. An unreadable block still leaves an
        // entry, so the number of entries equals the number of executes received.
        g_unanswered->push_back(dde::read_commands(block).value_or("(unreadable)"));
        GlobalFree(block); // the client never hears of it again
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// File1 carries its own icon field, where the \xFC byte comes out as the destination directory
// (see kNewVelmora). File2 has no icon but a GFile2 program, which is put before its path as in
// kReadMe. A hex escape takes every hex digit after it, so a name starting with a to f right
// behind \xFC would need a split literal.
constexpr const char* kGroupInf = "[Install]\r\n"
                                  "SkipWelcome=1\r\n"
                                  "LogFile=0\r\n"
                                  "DefaultDestDir=c:\\velmora\r\n"
                                  "GroupName=Velmora\r\n"
                                  "GFiles=1,2\r\n"
                                  "File1=velmora.exe,Velmora,\xFCvelmora.exe,0\r\n"
                                  "File2=readme.txt,Read Me\r\n"
                                  "GFile2=notepad.exe\r\n";

// Starts the desktop without a shell, so that each test decides whether Program Manager, a silent
// substitute or nothing at all answers the installer.
class ProgramGroupStep : public InstallerDesktop {
protected:
    ProgramGroupStep()
        : InstallerDesktop(&test_install_main, Shell::None)
    {
        g_seen = &m_seen;
        g_unanswered = &m_unanswered;
    }
    ~ProgramGroupStep() override
    {
        g_seen = nullptr;
        g_unanswered = nullptr;
    }

    void write(const std::string& relative, const std::string& text) const { test_support::write_file(c(relative), text); }
    // The test's own answers come first; the log question is then always declined.
    void run_installer(const std::string& answers) { run_install(answers + "box text=\"Install Log\" answer=No\n"); }

    // Reads the groups back from the file rather than from Program Manager's windows. No readable
    // file counts as no groups.
    std::vector<ProgramGroup> groups() const
    {
        return apps::progman::read_groups_file(apps::progman::kGroupsFile).value_or(std::vector<ProgramGroup> {});
    }

    SeenGroup m_seen;
    std::vector<std::string> m_unanswered;
};

const ProgramItem kNewVelmora { "c:\\velmora\\velmora.exe", "Velmora", { "c:\\velmora\\velmora.exe", "0" } };
const ProgramItem kReadMe { "notepad.exe c:\\velmora\\readme.txt", "Read Me", {} };

// The old group holds one item titled like a new one and one that is not. Only the first may go,
// so Old Tool stays in front and the two new items follow it.
TEST_F(ProgramGroupStep, OldItemsGoAndTheNewOnesComeInTheChosenGroup)
{
    write("windows/progman.grp", "Program Manager groups\ngroup\tMain\ngroup\tVelmora\n"
                                 "item\tc:\\old\\velmora.exe\tVelmora\nitem\tc:\\old\\tool.exe\tOld Tool\n");
    write("package/install.inf", kGroupInf);
    start_program_manager();
    // Counted after Program Manager has started, so that blocks it allocates while starting are
    // not taken for leaks of the run.
    const auto blocks_before = kernel::global_block_count();

    run_installer("");
    EXPECT_FALSE(m_seen.dde_unavailable);
    EXPECT_FALSE(m_seen.failure);
    const auto boxes = setup_test::box_texts();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Program Manager DDE execute failed."), 0);
    const std::vector<ProgramGroup> expected {
        { "Main", {} },
        { "Velmora", { { "c:\\old\\tool.exe", "Old Tool", {} }, kNewVelmora, kReadMe } },
    };
    EXPECT_EQ(groups(), expected) << "the old Velmora item was deleted before the new one was added";
    EXPECT_TRUE(IsIconic(m_progman)) << "Program Manager is minimised after the group step";
    EXPECT_EQ(kernel::global_block_count(), blocks_before) << "the command blocks were freed on their acknowledgements";
    // GlobalFindAtom returns 0 for an unknown name, so the atom used to ask for the group list has
    // been released.
    EXPECT_EQ(GlobalFindAtom("Groups"), 0);

    // Another run into a group typed in GROUPNAME; the groups of the list are offered.
    win::clear_shown_events();
    // kGroupInf has a single section, so a line appended to it still belongs to [Install].
    write("package/install.inf", std::string(kGroupInf) + "ClearIconsFirst=1\r\n");
    run_installer("dialog name=GROUPNAME field.202=\"Tools\" answer=OK\n");
    // Has to stop the test on failure, because the next line indexes the third group. Tools comes
    // third, after Main and Velmora.
    ASSERT_EQ(groups().size(), 3U);
    EXPECT_EQ(groups()[2], (ProgramGroup { "Tools", { kNewVelmora, kReadMe } }));
}

TEST_F(ProgramGroupStep, AHostileGroupNameSendsNoFurtherCommand)
{
    write("windows/progman.grp", "Program Manager groups\ngroup\tMain\nitem\tc:\\windows\\notepad.exe\tNotepad\n");
    // Pasted unquoted into CreateGroup(...), this would close the command, delete Main and open
    // another group. The test expects the whole string back as the name of one group.
    const std::string hostile = "Evil)][DeleteGroup(Main)][CreateGroup(x";
    std::string inf = kGroupInf;
    // 17 is the length of "GroupName=Velmora", 10 for the key with its sign and 7 for the name. If
    // kGroupInf loses that text, find returns npos and replace throws.
    inf.replace(inf.find("GroupName=Velmora"), 17, "GroupName=" + hostile);
    write("package/install.inf", inf);
    start_program_manager();

    run_installer("");
    EXPECT_FALSE(m_seen.failure);
    const std::vector<ProgramGroup> expected {
        { "Main", { { "c:\\windows\\notepad.exe", "Notepad", {} } } },
        { hostile, { kNewVelmora, kReadMe } },
    };
    EXPECT_EQ(groups(), expected) << "Main is still there: the name was one argument";
}

TEST_F(ProgramGroupStep, NamesNoCommandCanCarryAreRefusedAndTheRunFails)
{
    write("windows/progman.grp", "Program Manager groups\ngroup\tMain\n");
    std::string inf = kGroupInf;
    // Unlike the name in the test before, this one also holds double quotes, and that makes the
    // difference between a group with an odd name and a refusal.
    inf.replace(inf.find("GroupName=Velmora"), 17, "GroupName=Say \"hi\")][DeleteGroup(Main)");
    write("package/install.inf", inf);
    start_program_manager();

    run_installer("");
    EXPECT_TRUE(m_seen.failure);
    const auto boxes = setup_test::box_texts();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Program Manager DDE execute failed."), boxes.end());
    // The group list is unchanged: Main was not deleted and no new group appeared.
    EXPECT_EQ(groups(), (std::vector<ProgramGroup> { { "Main", {} } })) << "nothing was sent";
}

TEST_F(ProgramGroupStep, WithoutProgramManagerTheInstallGoesOnWithoutAGroup)
{
    write("package/install.inf", kGroupInf);
    run_installer("");
    EXPECT_TRUE(m_seen.dde_unavailable);
    const auto boxes = setup_test::box_texts();
    // front() on an empty vector is undefined, so the test must end here if no box was shown.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "WARNING: Cannot establish DDE link to Program Manager. Installation will proceed but Group "
                             "files will not be created/modified...");
    // The warning is the first box and is not repeated later in the run.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), boxes.front()), 1);
    EXPECT_FALSE(fs::exists(c("windows/progman.grp")));
}

TEST_F(ProgramGroupStep, TheSecondPassWaitsForTheFirstsAcknowledgement)
{
    WNDCLASS wc;
    wc.lpfnWndProc = silent_server_proc;
    wc.lpszClassName = "SilentProgman";
    RegisterClass(&wc);
    // Stands in for Program Manager and is created before the run, so that it is there when the
    // installer looks for a partner.
    const HWND server = CreateWindow("SilentProgman", "Program Manager", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    write("package/install.inf", kGroupInf);

    run_installer("");
    // Creation and deletions travel together as the first execute. Had the second pass been sent,
    // its AddItem commands would be a second entry here.
    EXPECT_EQ(m_unanswered, std::vector<std::string> { "[CreateGroup(Velmora)][DeleteItem(Velmora)][DeleteItem(Read Me)]" })
        << "without the acknowledgement of the deletions no item is added";
    EXPECT_TRUE(m_seen.failure);
    // Destroyed while the fixture still exists, since the window procedure writes through
    // g_unanswered.
    DestroyWindow(server);
}

} // namespace
