// PROGMAN on a headless desktop: the DDE conversation PROGMAN / PROGMAN
// with a client window of the test, the "Groups" request, executes that
// change the groups file, refusals that leave nothing behind, and the
// shell's end once every other task has ended.
#include <apps/progman.h>

#include <desktop/desktop.h>
#include <win/atom.h>
#include <win/dde.h>
#include <win/display.h>
#include <win/gmem.h>
#include <win/module.h>
#include <win/user.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace apps::progman;

// What the client window heard; guarded by the baton.
struct Heard {
    std::vector<HWND> servers;
    std::vector<std::string> data;
    std::vector<std::string> acks;
    std::vector<HWND> terminates;
    // The block of the execute still waiting for its answer, or 0. Executes and requests are both
    // answered by WM_DDE_ACK, and this is what tells the two apart.
    HGLOBAL execute_block { 0 };
};
// The way from the window procedure to the running test's record. The fixture sets it, and it must
// not be null while a DDE message can reach client_proc.
Heard* g_heard = nullptr;

LRESULT client_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WORD lo = LOWORD(static_cast<DWORD>(lParam));
    const WORD hi = HIWORD(static_cast<DWORD>(lParam));
    switch (message) {
    case WM_DDE_ACK:
        // The answer to an initiate is sent, while the answers to requests and executes are
        // posted. A sent one carries the application and topic atoms, which are the client's to
        // delete.
        if (InSendMessage()) {
            g_heard->servers.push_back(static_cast<HWND>(wParam));
            GlobalDeleteAtom(lo);
            GlobalDeleteAtom(hi);
        } else if (hi != 0 && hi == g_heard->execute_block) {
            g_heard->acks.push_back((lo & DDE_FACK) ? "done" : "refused");
            // Forgotten before the block is freed, so a later acknowledgement with the same number
            // in its high half is not taken for this one. The client made the block and frees it
            // only now that the server is done with it.
            g_heard->execute_block = 0;
            GlobalFree(hi);
        } else {
            // Here the high half is the item atom of a request; its name has to be read before the
            // atom is deleted.
            g_heard->acks.push_back(dde::atom_name(hi) + ((lo & DDE_FACK) ? " done" : " refused"));
            GlobalDeleteAtom(hi);
        }
        return 0;
    case WM_DDE_DATA: {
        const auto data = dde::read_data(lo);
        g_heard->data.push_back(data ? data->value : "(unreadable)");
        // The flag makes the receiver free the block. Leaving out this step or the atom's deletion
        // would upset the counts checked at the end of the conversation test.
        if (data && (data->flags & DDE_FRELEASE))
            GlobalFree(lo);
        GlobalDeleteAtom(hi);
        return 0;
    }
    case WM_DDE_TERMINATE:
        g_heard->terminates.push_back(static_cast<HWND>(wParam));
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class ProgmanTest : public ::testing::Test {
protected:
    // Gives each test an empty root directory, so the groups file holds what the test wrote there
    // or what Program Manager saved.
    ProgmanTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        register_module();
        g_heard = &m_heard;
    }
    ~ProgmanTest() override
    {
        g_heard = nullptr;
        ::unsetenv("VELMORA_ROOT");
    }

    // Reads the file directly from the host's directory, without going through the code under
    // test.
    std::string groups_file() const { return test_support::read_file(m_root.path() / "windows" / "progman.grp"); }

    test_support::TempDir m_root { "velmora-progman-" };
    Heard m_heard;
};

class ProgmanConversation : public ProgmanTest {
protected:
    ProgmanConversation()
    {
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "HOST");
        WNDCLASS wc;
        wc.lpfnWndProc = client_proc;
        wc.lpszClassName = "TestClient";
        RegisterClass(&wc);
        m_client = CreateWindow("TestClient", "client", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    }
    ~ProgmanConversation() override
    {
        // The task was built on the desktop and goes before it. Both go before the base destructor
        // clears g_heard, so a message that arrives during the teardown still finds the record.
        m_task.reset();
        m_desk.reset();
    }

    HWND start()
    {
        m_instance = WinExec("PROGMAN.EXE", SW_SHOWNORMAL);
        HWND found = 0;
        // The window may not exist yet when WinExec returns, so messages are pumped until it can
        // be found. Callers check for 0, which means that it did not appear.
        win::pump_messages_until([&] { return (found = FindWindow(kWindowClass, nullptr)) != 0; });
        return found;
    }

    // Starts the conversation as a client does; the servers that answered.
    void initiate(const char* application, const char* topic)
    {
        // A null name becomes atom 0, the wildcard. The broadcast is sent, so the answers are
        // already in m_heard when it returns, and the atoms can be deleted straight away.
        const ATOM a = application ? GlobalAddAtom(application) : 0;
        const ATOM t = topic ? GlobalAddAtom(topic) : 0;
        SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, m_client, MAKELPARAM(a, t));
        if (a)
            GlobalDeleteAtom(a);
        if (t)
            GlobalDeleteAtom(t);
    }

    // Posts the commands and waits for their acknowledgement.
    std::string execute(HWND server, const std::string& commands, HWND from = 0)
    {
        // Cleared first, or an acknowledgement left from an earlier step would end the wait below
        // at once.
        m_heard.acks.clear();
        // Recorded before the post, because client_proc compares the acknowledgement with this
        // handle.
        m_heard.execute_block = dde::make_commands(commands);
        EXPECT_TRUE(dde::post_execute(server, from ? from : m_client, m_heard.execute_block));
        EXPECT_TRUE(win::pump_messages_until([&] { return !m_heard.acks.empty(); }));
        return m_heard.acks.empty() ? std::string("(none)") : m_heard.acks.front();
    }

    void close(HWND server)
    {
        PostMessage(server, WM_CLOSE, 0, 0);
        // The posted WM_CLOSE only begins the end; a usage count of 0 shows that the instance has
        // gone.
        EXPECT_TRUE(win::pump_messages_until([&] { return GetModuleUsage(m_instance) == 0; }));
    }

    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    HWND m_client { 0 };
    UINT m_instance { 0 };
};

TEST_F(ProgmanConversation, ListsItsGroupsAndRunsCommandsIntoItsFile)
{
    m_root.write("windows/progman.grp", "Program Manager groups\ngroup\tMain\nitem\tc:\\windows\\notepad.exe\tNotepad\n"
                                        "group\tAccessories\n");
    const HWND server = start();
    ASSERT_NE(server, 0);
    // Taken with the server already running, so a difference at the end comes from the
    // conversation.
    const auto blocks_before = kernel::global_block_count();

    // The lower case topic is deliberate: names match without regard to case.
    initiate("PROGMAN", "progman");
    ASSERT_EQ(m_heard.servers, std::vector<HWND> { server });
    initiate("WINWORD", nullptr);
    // The same client is answered a second time, but the server's set holds it once, so a single
    // terminate further down ends the conversation.
    initiate(nullptr, nullptr);
    EXPECT_EQ(m_heard.servers, (std::vector<HWND> { server, server })) << "another service is not answered, any service is";

    ASSERT_TRUE(dde::post_request(server, m_client, CF_TEXT, "Groups"));
    ASSERT_TRUE(dde::post_request(server, m_client, CF_TEXT, "Nothing"));
    // Groups is answered by data and Nothing by a refusal, so one of each is awaited, whichever
    // comes first.
    ASSERT_TRUE(win::pump_messages_until([&] { return m_heard.data.size() == 1 && m_heard.acks.size() == 1; }));
    EXPECT_EQ(m_heard.data.front(), "Main\r\nAccessories\r\n");
    EXPECT_EQ(m_heard.acks.front(), "Nothing refused");

    EXPECT_EQ(execute(server, "[CreateGroup(Velmora)][AddItem(c:\\velmora\\velmora.exe,Velmora,c:\\velmora\\velmora.exe,0)]"
                              "[AddItem(\"c:\\velmora\\read,me.txt\",\"Read Me (text)\")]"),
        "done");
    EXPECT_EQ(execute(server, "[CreateGroup(Main)][DeleteItem(Notepad)]"), "done");
    EXPECT_EQ(execute(server, "[CreateGroup(Velmora)][DeleteGroup(Main)"), "refused") << "a malformed string runs nothing";
    // Stops at DeleteItem(Missing), so Accessories is not deleted. CreateGroup only selected a
    // group that was already there, so nothing changed and the file is not written again.
    EXPECT_EQ(execute(server, "[CreateGroup(Velmora)][DeleteItem(Missing)][DeleteGroup(Accessories)]"), "refused");
    // The outcome of all the executes so far: Notepad is gone from Main, Velmora stands last
    // because new groups are appended, the two extra fields follow its first item's title, and the
    // quoted path kept its comma but not its quotes.
    EXPECT_EQ(groups_file(),
        "Program Manager groups\ngroup\tMain\ngroup\tAccessories\ngroup\tVelmora\n"
        "item\tc:\\velmora\\velmora.exe\tVelmora\tc:\\velmora\\velmora.exe\t0\n"
        "item\tc:\\velmora\\read,me.txt\tRead Me (text)\n");
    const auto kept = read_groups_file(kGroupsFile);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 3U);

    // A window that did not initiate is refused and keeps nothing of ours.
    const HWND stranger = CreateWindow("TestClient", "stranger", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // The stranger shares client_proc, so its refusal lands in the same acks. The block comes back
    // with the refusal and is freed there, which keeps the block count even.
    EXPECT_EQ(execute(server, "[DeleteGroup(Velmora)]", stranger), "refused");
    ASSERT_TRUE(read_groups_file(kGroupsFile));
    EXPECT_EQ(read_groups_file(kGroupsFile)->size(), 3U);

    ASSERT_TRUE(dde::post_terminate(server, m_client));
    // The server drops the client before it posts its own terminate, so once that has arrived the
    // next execute is sure to be refused.
    ASSERT_TRUE(win::pump_messages_until([&] { return !m_heard.terminates.empty(); }));
    EXPECT_EQ(execute(server, "[DeleteGroup(Velmora)]"), "refused") << "the conversation has ended";
    // Checked while the server still runs, so blocks or atoms left by the conversation show up
    // here and are not hidden by its shutdown.
    EXPECT_EQ(kernel::global_block_count(), blocks_before);
    for (const char* atom : { "PROGMAN", "WINWORD", "Groups", "Nothing" })
        EXPECT_EQ(GlobalFindAtom(atom), 0) << atom;
    close(server);
}

TEST_F(ProgmanTest, ShellClosesWhenEveryOtherTaskHasEnded)
{
    m_root.write("windows/progman.grp", "Program Manager groups\ngroup\tMain\n");
    desktop::Desktop desk;
    UINT started = 0;
    {
        // The baton is held only to start the task; the scope ends before join_all(), so the test
        // does not keep it while it waits for the tasks.
        desktop::BatonScope baton(desk.scheduler());
        desk.start_task("OTHER", {}, [&](desktop::Task&) {
            // OTHER starts Program Manager and ends right away, and its end is what makes the
            // shell rule close the window.
            started = WinExec("PROGMAN", SW_SHOWNORMAL);
            return 0;
        });
    }
    desk.join_all(); // returns: Program Manager does not keep the desktop going alone
    // WinExec reports failure by a value below HINSTANCE_ERROR. The variable is written in the
    // other task and read only after join_all().
    EXPECT_GE(started, HINSTANCE_ERROR);
    // Starting and closing write nothing; the file is rewritten only after an execute that changed
    // the groups.
    EXPECT_EQ(groups_file(), "Program Manager groups\ngroup\tMain\n") << "its file is left as it was";
}

} // namespace
