// DDE between windows of two tasks: the broadcast initiate and its
// acknowledgements, a request answered with data, an execute acknowledged
// with its own block, the terminate handshake, and the rule that nothing is
// left behind: every block and atom of a conversation is freed by the side
// the protocol names, also when a window is gone.
#include "test_support.h"

#include <win/atom.h>
#include <win/dde.h>
#include <win/gmem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace desktop;
using namespace user_test;

namespace {

// What the client's window heard; guarded by the baton.
struct ClientLog {
    // Filled in the order the acknowledgements arrive; the front entry is the server the client
    // keeps talking to.
    std::vector<HWND> servers;
    std::vector<std::string> data;
    std::vector<std::string> acks;
    bool terminated { false };
    HGLOBAL execute_block { 0 }; // the command block an acknowledgement is awaited for
};
// Window procedures take no context argument, so they reach the running test through these two
// pointers, which are valid only between SetUp and TearDown.
ClientLog* g_client = nullptr;
std::vector<std::string>* g_executed = nullptr;

// A server of application "ECHO": item "Text" answers "hello", every
// execute is recorded and acknowledged.
LRESULT echo_server_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // In a DDE message wParam carries the partner's window, so a reply goes to this handle and
    // passes hwnd as its own sender.
    const HWND client = static_cast<HWND>(wParam);
    // The meaning of the halves depends on the message: a request has the format in lo and the
    // item atom in hi, an execute has the command block in hi.
    const auto lo = LOWORD(static_cast<DWORD>(lParam));
    const auto hi = HIWORD(static_cast<DWORD>(lParam));
    switch (message) {
    case WM_DDE_INITIATE:
        // The two GlobalAddAtom calls take new references for this acknowledgement. The receiver
        // deletes them, and the atoms that came with the initiate stay with the initiator.
        if (dde::atom_name(lo) == "ECHO")
            SendMessage(client, WM_DDE_ACK, hwnd, MAKELPARAM(GlobalAddAtom("ECHO"), GlobalAddAtom("TOPIC")));
        return 0;
    case WM_DDE_REQUEST:
        // The item atom is not deleted in either branch: the reference that came with the request
        // travels back in the reply, and the client drops it there.
        if (dde::atom_name(hi) == "Text" && lo == CF_TEXT)
            dde::post_data(client, hwnd, dde::make_data(DDE_FRESPONSE | DDE_FRELEASE, CF_TEXT, "hello"), hi);
        else
            dde::post_ack(client, hwnd, DDE_FNOTPROCESSED, hi);
        return 0;
    case WM_DDE_EXECUTE: {
        // The block is only read here. It goes back with the acknowledgement, and the client frees
        // it, so freeing it on this side would release it twice.
        const auto commands = dde::read_commands(hi);
        if (commands)
            g_executed->push_back(*commands);
        dde::post_execute_ack(client, hwnd, commands ? DDE_FACK : DDE_FNOTPROCESSED, hi);
        return 0;
    }
    case WM_DDE_TERMINATE:
        // Answers the goodbye with one of its own and keeps the window, which is destroyed later
        // through WM_CLOSE.
        dde::post_terminate(client, hwnd);
        return 0;
    case WM_DESTROY:
        // Ends the message_loop of the server's task once its only window is destroyed.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The client: keeps the first server, says goodbye to the others, frees
// what the protocol hands it.
LRESULT client_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND server = static_cast<HWND>(wParam);
    const auto lo = LOWORD(static_cast<DWORD>(lParam));
    const auto hi = HIWORD(static_cast<DWORD>(lParam));
    switch (message) {
    case WM_DDE_ACK:
        // Servers send the answer to an initiate but post their later acknowledgements, so being
        // inside a sent message tells the two kinds apart.
        if (InSendMessage()) { // the answer to the initiate
            g_client->servers.push_back(server);
            GlobalDeleteAtom(lo);
            GlobalDeleteAtom(hi);
            // The first server is in the list already when this runs, so a size of 2 means a
            // surplus server, and that one is dismissed at once.
            if (g_client->servers.size() > 1)
                dde::post_terminate(server, hwnd);
            return 0;
        }
        // hi is either an item atom or a block handle, and the value alone does not say which.
        // Only the remembered block decides; the test for zero keeps an empty hi from matching
        // while no execute is pending.
        if (hi != 0 && hi == g_client->execute_block) { // the answer to an execute
            // Cleared so that a later item atom with the same number is not taken for the block
            // and passed to GlobalFree.
            g_client->execute_block = 0;
            g_client->acks.push_back(std::string("execute ") + ((lo & DDE_FACK) ? "done" : "refused"));
            GlobalFree(hi);
        } else {
            g_client->acks.push_back("item " + dde::atom_name(hi) + ((lo & DDE_FACK) ? " done" : " refused"));
            GlobalDeleteAtom(hi);
        }
        return 0;
    case WM_DDE_DATA: {
        const auto data = dde::read_data(lo);
        g_client->data.push_back(data ? data->value : "(unreadable)");
        // DDE_FRELEASE hands the block to the receiver. The server sets it on its answer, so the
        // block is freed here, after the value has been stored.
        if (data && (data->flags & DDE_FRELEASE))
            GlobalFree(lo);
        GlobalDeleteAtom(hi);
        return 0;
    }
    case WM_DDE_TERMINATE:
        // The dismissed second server answers with a terminate too; comparing with the front entry
        // keeps that from ending the wait for the kept one.
        if (server == g_client->servers.front())
            g_client->terminated = true;
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Owns the desktop and the logs that the window procedures write to through the global pointers.
class Dde : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_client = &client;
        g_executed = &executed;
    }
    void TearDown() override
    {
        g_client = nullptr;
        g_executed = nullptr;
    }

    // Returns the window of a new server task, or 0 if it did not appear while pumping. The task
    // captures the title as a bare pointer, so the string must outlive it; the tests pass
    // literals.
    HWND start_server(const char* title)
    {
        desk.start_task(title, {}, [title](Task&) {
            // Created inside the task's own function so that the window belongs to that task and
            // its messages are handled by the loop below.
            make_window("EchoServer", title);
            return message_loop();
        });
        pump_until([&] { return FindWindow("EchoServer", title) != 0; });
        return FindWindow("EchoServer", title);
    }

    Desktop desk;
    ClientLog client;
    std::vector<std::string> executed;
};

TEST_F(Dde, ConversationLeavesNoBlockOrAtomBehind)
{
    AdoptedTask host(desk, "HOST");
    register_class("EchoServer", echo_server_proc);
    register_class("EchoClient", client_proc);
    const HWND first = start_server("first");
    const HWND second = start_server("second");
    ASSERT_TRUE(first && second);
    const HWND me = make_window("EchoClient", "client");
    // Counted after the windows exist, so that only blocks of the conversation can change the
    // number.
    const auto blocks_before = kernel::global_block_count();

    const ATOM app = GlobalAddAtom("ECHO");
    const ATOM topic = GlobalAddAtom("TOPIC");
    // Returns after the receivers have handled the initiate. Their acknowledgements are sent from
    // within it, so both servers are listed without any pumping.
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, me, MAKELPARAM(app, topic));
    // The initiator's own references have to last until the broadcast has returned, because the
    // servers look up the names while handling it.
    GlobalDeleteAtom(app);
    GlobalDeleteAtom(topic);
    ASSERT_EQ(client.servers.size(), 2U) << "both servers answer the broadcast";
    // This is whichever server answered first, not necessarily the window called first.
    const HWND server = client.servers.front();

    ASSERT_TRUE(dde::post_request(server, me, CF_TEXT, "Text"));
    ASSERT_TRUE(dde::post_request(server, me, CF_TEXT, "Missing"));
    const HGLOBAL commands = dde::make_commands("[Do(it)]");
    // Set before posting, because client_proc recognizes the acknowledgement only by this handle.
    client.execute_block = commands;
    ASSERT_TRUE(dde::post_execute(server, me, commands));
    // Three posts give three answers: "Text" comes back as data, "Missing" as a refusal and the
    // execute as an acknowledgement, hence one data entry and two acks.
    ASSERT_TRUE(pump_until([&] { return client.data.size() == 1 && client.acks.size() == 2; }));
    EXPECT_EQ(client.data, std::vector<std::string> { "hello" });
    EXPECT_EQ(client.acks, (std::vector<std::string> { "item Missing refused", "execute done" }));
    EXPECT_EQ(executed, std::vector<std::string> { "[Do(it)]" });

    ASSERT_TRUE(dde::post_terminate(server, me));
    ASSERT_TRUE(pump_until([&] { return client.terminated; }));
    // The condition is never true, so the pump runs for its full limit.
    pump_until([] { return false; }, 50); // the second server's answer to its terminate

    EXPECT_EQ(kernel::global_block_count(), blocks_before) << "every data and command block was freed";
    for (const char* name : { "ECHO", "TOPIC", "Text", "Missing" })
        EXPECT_EQ(GlobalFindAtom(name), 0) << name << " was deleted by the side that held it last";
    // WM_CLOSE reaches DefWindowProc, which destroys the window; WM_DESTROY then ends the server's
    // task.
    PostMessage(first, WM_CLOSE, 0, 0);
    PostMessage(second, WM_CLOSE, 0, 0);
    EXPECT_TRUE(pump_until([&] { return !IsWindow(first) && !IsWindow(second); }));
}

// The post helpers take over the block or atom they are given even when posting fails, so a caller
// must not free it again after FALSE.
TEST_F(Dde, PostToAWindowThatIsGoneFreesWhatItWouldHaveHandedOn)
{
    AdoptedTask host(desk, "HOST");
    register_class("EchoClient", client_proc);
    const HWND me = make_window("EchoClient", "client");
    const HWND gone = make_window("EchoClient", "gone");
    DestroyWindow(gone);
    const auto blocks_before = kernel::global_block_count();

    struct Case {
        const char* what;
        // Deferred, so that blocks and atoms are made inside the checked call and not while the
        // table is built.
        std::function<BOOL()> post;
    };
    const std::vector<Case> cases {
        { "request", [&] { return dde::post_request(gone, me, CF_TEXT, "Item"); } },
        { "data", [&] { return dde::post_data(gone, me, dde::make_data(DDE_FRELEASE, CF_TEXT, "x"), GlobalAddAtom("Item")); } },
        { "execute", [&] { return dde::post_execute(gone, me, dde::make_commands("[x]")); } },
        { "ack", [&] { return dde::post_ack(gone, me, DDE_FACK, GlobalAddAtom("Item")); } },
        { "execute ack", [&] { return dde::post_execute_ack(gone, me, DDE_FACK, dde::make_commands("[x]")); } },
        { "terminate", [&] { return dde::post_terminate(gone, me); } },
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.post()) << c.what;
        EXPECT_EQ(kernel::global_block_count(), blocks_before) << c.what << ": the block was freed";
        EXPECT_EQ(GlobalFindAtom("Item"), 0) << c.what << ": the atom was deleted";
    }
}

TEST_F(Dde, BlocksAreReadWithinTheirSize)
{
    AdoptedTask host(desk, "HOST");
    // Status bits, format and text with its line ends must come back as they were put in.
    const HGLOBAL data = dde::make_data(DDE_FACKREQ | DDE_FRESPONSE, CF_TEXT, "a\r\nb\r\n");
    const auto read = dde::read_data(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->flags, DDE_FACKREQ | DDE_FRESPONSE);
    EXPECT_EQ(read->format, CF_TEXT);
    EXPECT_EQ(read->value, "a\r\nb\r\n");
    EXPECT_EQ(GlobalFlags(data) & GMEM_DDESHARE, GMEM_DDESHARE);
    GlobalFree(data);

    // The data header is two 16-bit words, 4 bytes, so 3 bytes cannot hold it.
    const HGLOBAL tiny = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, 3);
    EXPECT_FALSE(dde::read_data(tiny)) << "a block shorter than the header";
    GlobalFree(tiny);

    const HGLOBAL unterminated = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, 4);
    // The four characters fill the requested size and leave no place for a terminator.
    std::memcpy(GlobalLock(unterminated), "[x](", 4);
    GlobalUnlock(unterminated);
    EXPECT_FALSE(dde::read_commands(unterminated)) << "commands without their NUL are not read past the block";
    GlobalFree(unterminated);
    EXPECT_FALSE(dde::read_commands(0));
}

} // namespace
