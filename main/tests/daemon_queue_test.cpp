// The notebook's way to the queue editor: the daemon started as a task of
// the desktop, the editor opened for the requesting window, and the
// requester told when it has closed.
#include "daemon_queue.h"
#include "dos_answers.h"
#include "recording_engine.h"

#include "spool/records.h"

#include <daemon/vmesock.h>
#include <vmehook.h>
#include <desktop/desktop.h>
#include <test_support/files.h>
#include <win/display.h>
#include <win/module.h>
#include <win/ticks.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// The test sees the end of the editor only through this number. If the editor posted another one,
// g_notices would stay at 0 and the wait would run out.
constexpr UINT kEpdNotifyMessage = WM_USER + 4;
// Kept at file level because a window procedure is a plain function and cannot carry the test's
// own state.
int g_notices = 0;

// The counted message still goes on to DefWindowProc, as the others do, so creating and destroying
// the window get their default handling.
LRESULT requester_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kEpdNotifyMessage)
        ++g_notices;
    return DefWindowProc(window, message, wParam, lParam);
}

// Messages reach the windows only while this loop runs, so a plain sleep would never see the
// condition come true. The condition is tested once more at the end, so work done by the last
// messages still counts.
bool pump_until(const std::function<bool()>& done, std::uint32_t ms = 10000)
{
    // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 it gives
    // 0x20, which is 32 ms.
    const std::uint32_t start = GetTickCount();
    while (!done() && GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    return done();
}

TEST(DaemonQueue, TheEditorOpensForTheRequestingWindowWhichHearsItsEnd)
{
    TempSettings temp;
    desktop::Desktop desk;
    desktop::AdoptedTask task(desk, "VELMORA");
    vmesock::register_vmesock_module();
    const fs::path spool = temp.directory() / "spool";
    fs::create_directories(spool);
    temp.write("[E-Mail/Post]\r\nSpoolDir=" + temp.dos_directory() + "spool\\\r\nReturnAddress=me@example.org\r\n");
    // One queued job is four files with the same base name, differing only in their extension.
    test_support::write_file(spool / "A0000001.DAT", "body\r\n");
    test_support::write_file(spool / "A0000001.EHF", "To: to@example.org\r\n");
    const auto record = spool::encode_recipient_record({ 0, spool::kKindTo, "to@example.org" });
    // The record is binary, so its length is passed along; a string built from the pointer alone
    // would end at the first zero byte.
    test_support::write_file(spool / "A0000001.RCP", std::string(reinterpret_cast<const char*>(record.data()), record.size()));
    const auto mqd = spool::encode_queue_record({ 1, 0, 0, spool::kActionMail, "20261227", "080000" });
    test_support::write_file(spool / "A0000001.MQD", std::string(reinterpret_cast<const char*>(mqd.data()), mqd.size()));

    WNDCLASS wc {};
    wc.lpfnWndProc = requester_proc;
    wc.lpszClassName = "NotebookStandIn";
    RegisterClass(&wc);
    const HWND notebook = CreateWindow("NotebookStandIn", "Configure Velmora", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
    // The counter and the list of shown events may hold something from before, so both are emptied
    // ahead of the request.
    g_notices = 0;
    win::clear_shown_events();
    set_dos_answers("form name=TVMEQueue answer=Done\n");

    ASSERT_TRUE(RequestQueueEditor(temp.ini_path(), notebook));
    EXPECT_TRUE(pump_until([] { return g_notices > 0; })) << "the editor closed and said so";
    bool editor_shown = false;
    for (const auto& e : win::shown_events())
        editor_shown = editor_shown || (e.kind == win::ShownEvent::Kind::Form && e.text == "TVMEQueue");
    EXPECT_TRUE(editor_shown);
    EXPECT_TRUE(fs::exists(spool / "A0000001.MQD")) << "Done keeps the queue";

    // PostMessage only queues the close, so the pump below has to deliver it. The test goes on
    // once the handle reads 0, which keeps a running daemon out of the next test.
    PostMessage(GETEPDHANDLE(0), WM_CLOSE, 0, 0);
    EXPECT_TRUE(pump_until([] { return GETEPDHANDLE(0) == 0; }));
    DestroyWindow(notebook);
    win::set_answer_script(std::nullopt);
}

} // namespace
} // namespace velmora::testing
