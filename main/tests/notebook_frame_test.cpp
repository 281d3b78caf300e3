// The notebook's Hook App, TCP/IP, E-Mail/Post and Misc. pages and the
// frame's buttons, answered by the answer script: what OK writes, the
// programs the buttons start (stand-ins of the daemon and the uninstaller
// that record their command lines), the low-resource warning and the
// topmost state restored at the end.
#include "configure_form.h"
#include "dos_answers.h"
#include "main_window_fixture.h"

#include <win/messages.h>
#include <win/module.h>
#include <win/user.h>

#include <vmehook.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora::testing {
namespace {

// Opens the whole notebook under a script and checks the results in the settings file, in the
// messages told to the engine and in the command lines of started programs. Each script line
// answers one form, in the order the forms appear, so a button that returns to the notebook needs
// another line for it. The fake programs are plain functions registered under a module name;
// having no fixture to write to, they record into globals that the fixture empties. Tests that
// start the daemon pump messages before they look at its records.
constexpr UINT kEpdNotify = WM_USER + 4;

// What the stand-ins heard.
std::vector<std::string> g_daemon_lines;
std::vector<std::string> g_remover_lines;
std::vector<WPARAM> g_queue_requests;

// Handles only a request whose wParam is not zero; every other message gets the default treatment.
LRESULT queue_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kEpdNotify && wParam != 0) {
        // A request for the queue editor: answered by going away.
        g_queue_requests.push_back(wParam);
        // The slot is emptied before the window is destroyed, so it never holds the handle of a
        // dead window.
        UNREGISTEREPDHANDLE(0);
        DestroyWindow(window);
        // This ends the message loop in fake_daemon and with it the daemon.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The daemon: mode 0 keeps a queue window in its slot until the queue editor is asked for.
int fake_daemon(HINSTANCE, HINSTANCE, LPSTR line, int)
{
    g_daemon_lines.emplace_back(line);
    // Tests whether the line starts with mode 0. Any other mode, such as 1 for the address book or
    // 3 for the server test, only leaves its command line and ends at once.
    if (std::string(line).rfind("0 ", 0) != 0)
        return 0;
    WNDCLASS wc {};
    wc.lpfnWndProc = queue_window_proc;
    wc.lpszClassName = "FakeQueue";
    RegisterClass(&wc);
    REGISTEREPDHANDLE(0, CreateWindow("FakeQueue", "Queue", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, 0, 0, 0, nullptr));
    MSG msg {};
    // Comparing with > 0 ends the loop on the quit message, which gives 0, and also on an error,
    // which gives -1.
    while (GetMessage(&msg, 0, 0, 0) > 0)
        DispatchMessage(&msg);
    return 0;
}

int fake_remover(HINSTANCE, HINSTANCE, LPSTR line, int)
{
    g_remover_lines.emplace_back(line);
    return 0;
}

class NotebookFrame : public MainWindowTest {
protected:
    // The globals outlive each test, so they are emptied before the next one starts.
    NotebookFrame()
    {
        g_daemon_lines.clear();
        g_remover_lines.clear();
        g_queue_requests.clear();
    }
    // Withdraws the resource figure that a test may have forced, so it cannot reach later tests.
    ~NotebookFrame() override { win::set_free_system_resources(std::nullopt); }

    HWND main() { return m_window.window(); }
    // The answers have to be in place first, because the notebook consumes them while
    // OpenConfiguration runs. The result is true when OK was accepted and false when the notebook
    // was left by Cancel or for the uninstaller.
    bool open(int page, const std::string& answers)
    {
        set_dos_answers(answers);
        return OpenConfiguration(core(), main(), page);
    }
    std::vector<std::string> told() const
    {
        std::vector<std::string> texts;
        for (const TellUser& message : m_engine.told)
            texts.push_back(message.text);
        return texts;
    }
    // The condition is never true, so this runs to its limit and gives started programs time to
    // handle their messages.
    void pump() { win::pump_messages_until([] { return false; }, 100); }
};

TEST_F(NotebookFrame, ThePagesShowTheFileAndOkWritesTheirFields)
{
    m_temp.write("[Hook App]\r\nAppName1=Calc\r\nAppPath1=C:\\WINDOWS\\CALC.EXE\r\nAppProfile1=1000000231\r\n"
                 "[TCP/IP]\r\nStartTime=081500\r\n[Virus Scanner]\r\nVScanEXE=c:\\av\\scan.exe\r\n");
    // The profile's name loads its path and options; the fields typed are kept.
    EXPECT_TRUE(open(5, "form name=TCONFIGURE answer=OK field.ha_HookName=Calc field.ha_HookDelay=7 field.SMTPServerIP=127.0.0.1 "
                        "field.SMTPServerPort=65535 field.StopTm=22:30 field.UserName=\"J. Q. Public\" field.TimeZone=cet "
                        "field.VirusEXE=\"c:\\av\\f-prot.exe\" field.vs_EachFile=1\n"));
    const SettingsFile ini = m_temp.file();
    EXPECT_EQ(ini.read_text("Hook App", "AppName"), "Calc");
    EXPECT_EQ(ini.read_text("Hook App", "AppPath"), "c:\\windows\\calc.exe");
    EXPECT_EQ(ini.read_text("Hook App", "ExactMatch"), "1");
    EXPECT_EQ(ini.read_text("Hook App", "HookRange"), "2");
    EXPECT_EQ(ini.read_text("Hook App", "Delay"), "7");
    // The stored profile 1000000231 ends in the delay 31. The typed delay 7 replaces it, and the
    // digits before it stay, which gives 100000027.
    EXPECT_EQ(ini.read_text("Hook App", "AppProfile1"), "100000027");
    EXPECT_EQ(ini.read_text("TCP/IP", "SMTPServer"), "127.0.0.1");
    EXPECT_EQ(ini.read_text("TCP/IP", "SMTPPort"), "65535");
    // The script does not touch the start time, so it comes back unchanged through load and save,
    // while the typed 22:30 becomes 223000.
    EXPECT_EQ(ini.read_text("TCP/IP", "StartTime"), "081500");
    EXPECT_EQ(ini.read_text("TCP/IP", "StopTime"), "223000");
    EXPECT_EQ(ini.read_text("E-Mail/Post", "YourName"), "J. Q. Public");
    EXPECT_EQ(ini.read_text("E-Mail/Post", "TimeZone"), "CET");
    // No return address was entered, so saving turns automatic mail off.
    EXPECT_EQ(ini.read_text("Encode", "AutoEMail"), "0");
    EXPECT_EQ(ini.read_text("Virus Scanner", "VScanEXE"), "c:\\av\\f-prot.exe");
    // The script only types the scanner's path. The parameters follow from that change, as they
    // would for a user.
    EXPECT_EQ(ini.read_text("Virus Scanner", "F-PROT.EXE"), "/nomem /command /silent");
    EXPECT_EQ(ini.read_text("Virus Scanner", "VScanOption"), "1");
    EXPECT_EQ(ini.read_text("Velmora", "LastActivePage"), "5");
    // The text after << is evaluated only when the check fails, and then there is a first message
    // to show.
    EXPECT_TRUE(m_engine.told.empty()) << m_engine.told[0].text;
}

TEST_F(NotebookFrame, ARefusalKeepsTheNotebookOpenOnItsPageAndTheFileAsItWas)
{
    const std::string before = "[TCP/IP]\r\nTimeOut(sec)=30\r\n";
    m_temp.write(before);
    // The second line is needed because the refused OK brings the notebook back, and Cancel then
    // closes it.
    EXPECT_FALSE(open(0, "form name=TCONFIGURE answer=OK field.TimeOutValue=abc field.ha_HookDelay=5\n"
                         "form name=TCONFIGURE answer=Cancel\n"));
    EXPECT_EQ(told(), std::vector<std::string> { "Invalid TimeOut Value!\r\n(Range = 0 to 32767)..." });
    // Cancel records the page the refusal showed, and nothing else.
    EXPECT_EQ(m_temp.read(), before + "\r\n[Velmora]\r\nLastActivePage=6\r\n");
}

TEST_F(NotebookFrame, FileManagerExtensionFillsTheFieldsAndNamesTheProgram)
{
    // Both boxes are set, and the extension wins: AskApp is written as 0.
    EXPECT_TRUE(open(5, "form name=TCONFIGURE answer=OK field.ha_AskApp=1 field.ha_FMExtension=1\n"));
    const SettingsFile ini = m_temp.file();
    EXPECT_EQ(ini.read_text("Hook App", "AppName"), "File Manager");
    EXPECT_EQ(ini.read_text("Hook App", "AppPath"), "c:\\windows\\winfile.exe");
    EXPECT_EQ(ini.read_text("Hook App", "FMExtension"), "1");
    EXPECT_EQ(ini.read_text("Hook App", "AskApp"), "0");
    EXPECT_EQ(ini.read_text("Hook App", "Delay"), "0");
    // Only the last twelve characters are compared, the length of vmefmext.dll, which leaves the
    // directory in front of it open.
    EXPECT_EQ(ini.read_text("Hook App", "Velmora_Engine_Extension").substr(ini.read_text("Hook App", "Velmora_Engine_Extension").size() - 12),
        "vmefmext.dll");
}

TEST_F(NotebookFrame, TheServerTestAndTheAddressBookStartTheDaemon)
{
    win::register_module("VMESOCK", fake_daemon);
    m_temp.write("[Velmora]\r\nWarnings=1\r\n");
    // The server test asks for confirmation first; this answers the message containing these words
    // with OK.
    m_engine.answers["verify your Winsock Server setup"] = IDOK;
    EXPECT_FALSE(open(6, "form name=TCONFIGURE answer=TestNNTP field.NNTPServerIP=\"news example\" field.NNTPServerPort=1119\n"
                         "form name=TCONFIGURE answer=AddressBookBtn\n"
                         "form name=TCONFIGURE answer=Cancel\n"));
    pump();
    const std::string settings = m_temp.ini_path();
    ASSERT_EQ(g_daemon_lines.size(), 2u);
    // Mode 3 is the server test and the 1 after the path selects NNTP. The server name contains a
    // space and must still arrive as one word.
    EXPECT_EQ(win::split_command_line(g_daemon_lines[0]), (std::vector<std::string> { "3", settings, "1", "news example", "1119" }));
    EXPECT_EQ(win::split_command_line(g_daemon_lines[1]), (std::vector<std::string> { "1", settings }));
    // Two buttons were pressed but only one message was shown, so the address book starts without
    // asking.
    ASSERT_EQ(m_engine.told.size(), 1u);
    EXPECT_EQ(m_engine.told[0].caption, "Velmora Server Test");
    EXPECT_EQ(m_engine.told[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
}

TEST_F(NotebookFrame, WithoutTheDaemonTheButtonsSaySo)
{
    EXPECT_FALSE(open(6, "form name=TCONFIGURE answer=TestSMTP\nform name=TCONFIGURE answer=AddressBookBtn\nform name=TCONFIGURE answer=Cancel\n"));
    // Each button has its own error number, which tells the failed server test (VMD2305) from the
    // failed address book (VMD2306).
    EXPECT_EQ(told(), (std::vector<std::string> { "ERROR VMD2305: Problem executing Auto E-Mail/Post Module...see the HELP file.",
                          "ERROR VMD2306: Problem executing Auto E-Mail/Post Module...see the HELP file." }));
    EXPECT_EQ(GETEPDCBHANDLE(1), 0);
}

TEST_F(NotebookFrame, QueueOpensTheDaemonsQueueEditorForTheNotebook)
{
    win::register_module("VMESOCK", fake_daemon);
    const auto spool = m_temp.directory() / "c" / "velmora" / "~mqueue";
    std::filesystem::create_directories(spool);
    // Puts a job file in the queue directory, so the queue is not empty when the button is
    // pressed.
    std::ofstream(spool / "job1.mqd") << "x";
    EXPECT_FALSE(open(0, "form name=TCONFIGURE answer=MailQueue\nform name=TCONFIGURE answer=Cancel\n"));
    pump();
    ASSERT_EQ(g_daemon_lines.size(), 1u);
    // The daemon is started just once, in mode 0, and the request for the editor then reaches its
    // window as a message and not through a second start.
    EXPECT_EQ(win::split_command_line(g_daemon_lines[0]), (std::vector<std::string> { "0", m_temp.ini_path() }));
    ASSERT_EQ(g_queue_requests.size(), 1u);
    // The request names the notebook, which owns the editor.
    EXPECT_NE(g_queue_requests[0], 0u);
    EXPECT_NE(static_cast<HWND>(g_queue_requests[0]), main());
    // The notebook's callbacks are cleared when it goes.
    EXPECT_EQ(GETEPDCBHANDLE(0), 0);
    EXPECT_EQ(GETEPDCBHANDLE(3), 0);
}

TEST_F(NotebookFrame, UnInstallStartsTheUninstallerWithItsOption)
{
    win::register_module("VMREMOVE", fake_remover);
    bool close_asked = false;
    // Runs one uninstall with the given option and returns the command lines it produced. The
    // extra text answers the notebook if it is shown again, and close_asked tells whether the main
    // window was asked to close.
    const auto uninstall = [&](int option, const std::string& more) {
        g_remover_lines.clear();
        EXPECT_FALSE(open(3, "form name=TCONFIGURE answer=UnInstall\nform name=TVMEUnInstall answer=OK field.UnInstallOptions=" +
                                 std::to_string(option) + "\n" + more));
        MSG msg {};
        // Only a system command for the main window is looked for. It is taken off the queue so
        // that the next run starts without it, and wParam is read only if a message was found.
        close_asked = PeekMessage(&msg, main(), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE) && msg.wParam == SC_CLOSE;
        return g_remover_lines;
    };
    // The uninstaller gets the option word, the settings path and the main window's handle as a
    // decimal number.
    const auto words = [this](const char* option) {
        return std::vector<std::string> { option, m_temp.ini_path(), std::to_string(static_cast<unsigned>(main())) };
    };
    // Cancel in the option dialog starts nothing.
    EXPECT_FALSE(open(3, "form name=TCONFIGURE answer=UnInstall\nform name=TVMEUnInstall answer=Cancel\nform name=TCONFIGURE answer=Cancel\n"));
    EXPECT_TRUE(g_remover_lines.empty());
    // List leaves the notebook and the main window open.
    auto lines = uninstall(2, "form name=TCONFIGURE answer=Cancel\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(win::split_command_line(lines[0]), words("LIST"));
    EXPECT_FALSE(close_asked);
    // Move (as Full) closes both while the uninstaller works.
    lines = uninstall(1, "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(win::split_command_line(lines[0]), words("MOVE"));
    EXPECT_EQ(m_temp.file().read_text("Velmora", "LastActivePage"), "3");
    EXPECT_TRUE(close_asked) << "the main window is asked to close";
}

TEST_F(NotebookFrame, WithoutTheUninstallerTheNotebookSaysSoAndStaysOpen)
{
    EXPECT_FALSE(open(3, "form name=TCONFIGURE answer=UnInstall\nform name=TVMEUnInstall answer=OK field.UnInstallOptions=0\n"
                         "form name=TCONFIGURE answer=Cancel\n"));
    ASSERT_EQ(m_engine.told.size(), 1u);
    // Finding the text at position 0 makes this a prefix check, so the message may continue after
    // it.
    EXPECT_EQ(m_engine.told[0].text.rfind("ERROR VMD2304: Unable to execute Velmora UnInstall program.", 0), 0u);
}

TEST_F(NotebookFrame, UpgradeOpensTheUpgradeRequestAndTheNotebookStaysOpen)
{
    // The record of shown forms may still hold those of earlier tests, and the exact list below
    // would then not match.
    win::clear_shown_events();
    EXPECT_FALSE(open(0, "form name=TCONFIGURE answer=UpgradeBtn\nform name=TVMEUpgrade answer=Cancel\nform name=TCONFIGURE answer=Cancel\n"));
    std::vector<std::string> forms;
    for (const auto& event : win::shown_events())
        if (event.kind == win::ShownEvent::Kind::Form)
            forms.push_back(event.text);
    // The second TCONFIGURE is the notebook coming back after the upgrade form.
    EXPECT_EQ(forms, (std::vector<std::string> { "TCONFIGURE", "TVMEUpgrade", "TCONFIGURE" }));
}

TEST_F(NotebookFrame, LowResourcesWarnAndTheNotebookOpensAllTheSame)
{
    // 9 gives the warning and 10 below does not, so the limit lies between the two.
    win::set_free_system_resources(9);
    EXPECT_FALSE(open(0, "form name=TCONFIGURE answer=Cancel\n"));
    ASSERT_EQ(m_engine.told.size(), 1u);
    EXPECT_EQ(m_engine.told[0].text.rfind("LOW RESOURCE WARNING:", 0), 0u);
    EXPECT_EQ(m_engine.told[0].style, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(m_engine.told[0].sound, 7);
    // The page is recorded on Cancel, which shows that the notebook did open after the warning.
    EXPECT_EQ(m_temp.file().read_text("Velmora", "LastActivePage"), "0");

    // The first message has to go, or the check for silence at 10 would find it.
    m_engine.told.clear();
    win::set_free_system_resources(10);
    EXPECT_FALSE(open(0, "form name=TCONFIGURE answer=Cancel\n"));
    EXPECT_TRUE(m_engine.told.empty());
}

TEST_F(NotebookFrame, ClosingRestoresTheTopmostStateUnlessHooked)
{
    const auto topmost = [this] { return (GetWindowLong(main(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    m_temp.write("[Velmora]\r\nAlwaysOnTop=1\r\n");
    open(0, "form name=TCONFIGURE answer=Cancel\n");
    EXPECT_TRUE(topmost());
    m_temp.write("[Velmora]\r\nAlwaysOnTop=0\r\n");
    open(0, "form name=TCONFIGURE answer=Cancel\n");
    EXPECT_FALSE(topmost());
    // The step before left the window not topmost. With a hook active the notebook must leave that
    // as it is, although the file now says 2.
    core().state().hooked = true;
    m_temp.write("[Velmora]\r\nAlwaysOnTop=2\r\n");
    open(0, "form name=TCONFIGURE answer=Cancel\n");
    EXPECT_FALSE(topmost()) << "a hook mode keeps its own topmost state";
}

} // namespace
} // namespace velmora::testing
