// What the form does when it is shown: the queue daemon's greeting, or the
// work of the short-lived modes (the address-book editor, the address
// selection, the server test).
#include "queue_form.h"

#include "daemon/address_book_editor.h"
#include "daemon/address_view.h"

#include <vmehook.h>
#include <vmengine.h>

#include <win/kernel.h>
#include <win/messages.h>
#include <win/ticks.h>
#include <win/user.h>

#include <cstdio>

namespace vmesock {

namespace {

std::string daemon_started_text()
{
    const auto now = kernel::local_date_time();
    static const char* const kDays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static const char* const kMonths[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    char text[64];
    // Adding 11 before the remainder turns months 1 to 12 into indexes 0 to 11: January gives 12 %
    // 12 = 0, December 23 % 12 = 11. Both remainders keep the index inside its table.
    std::snprintf(text, sizeof text, "%s, %02d %s %02d %02d:%02d:%02d ", kDays[now.weekday % 7], now.day,
        kMonths[(now.month + 11) % 12], now.year % 100, now.hour, now.minute, now.second);
    return text;
}

// Gives 0 when the slot holds no window or one that no longer exists, so a stale handle is not
// used as an owner. The address book uses slot 1, the selection 2 and the server test 3.
HWND callback_window(int slot)
{
    const HWND owner = GETEPDCBHANDLE(static_cast<std::uint8_t>(slot));
    return owner != 0 && IsWindow(owner) ? owner : 0;
}

} // namespace

void TVMESockQueue::FormShow()
{
    switch (m_start.line.mode) {
    case EpdMode::AddressBook:
        DoAddrBook();
        break;
    case EpdMode::AddressSelection:
        DoAddrView();
        break;
    case EpdMode::ServerTest:
        m_client.TimeOut = 120;
        // Set before the test runs, because DoTestSrvrs copies this value into the dialog.
        m_transfer.time_out_ms = 120000;
        m_exit_code = DoTestSrvrs() ? 0 : 1;
        break;
    case EpdMode::QueueDaemon: {
        UpdateMenuItems();
        // Tracing is switched on for the greeting whatever its setting was, and then put back.
        const bool tracing = IsTracingStats();
        TracingStatsIs(true);
        DisplayTrace("Velmora E-Mail/Post Daemon Version 2.0 Rev. 2 Build a");
        DisplayTrace("");
        DisplayTrace("Daemon initialized: " + daemon_started_text());
        DisplayTrace("");
        TracingStatsIs(tracing);
        return;
    }
    }
    // Reached by the short-lived modes only, as the queue daemon has returned above. The message
    // is posted, not sent, so the close is handled after this method has ended.
    PostMessage(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void TVMESockQueue::DoAddrBook()
{
    AddressBookEditorSetup setup;
    setup.settings_path = m_start.settings_path;
    setup.program_directory = m_start.program_directory;
    const std::string path = m_settings.text(kEMailPost, "AddressBook", m_start.program_directory + "vmepaddr.vab");
    OpenAddressBookEditor(callback_window(1), path, setup);
    m_exit_code = 0;
}

void TVMESockQueue::DoAddrView()
{
    AddressBookEditorSetup editor;
    editor.settings_path = m_start.settings_path;
    editor.program_directory = m_start.program_directory;
    AddressViewSettings settings { m_start.settings_path, m_start.program_directory, {} };
    // The Address Book button: the editor over the selection, on the book it shows.
    settings.open_editor = [&editor](HWND owner, const std::string& path) { return OpenAddressBookEditor(owner, path, editor); };
    std::string chosen;
    if (!OpenAddressView(callback_window(2), chosen, settings))
        return;
    // The notice the selection's end posted is handled only once this task
    // waits again, so the main program reads the recipients written here.
    char path[256] = {};
    // The buffer starts zeroed; if no path is put in it, it reads as empty and nothing is saved.
    HANDLEPASSTHRUDATA(0, path);
    if (path[0] != '\0')
        SAVERCPDATA(15, path, chosen.c_str());
}

bool TVMESockQueue::DoTestSrvrs()
{
    const EpdCommandLine& line = m_start.line;
    // Any protocol number other than 1 is tested as SMTP.
    const Protocol protocol = line.protocol == 1 ? Protocol::Nntp : Protocol::Smtp;
    m_dialog.protocol = protocol;
    m_dialog.time_out_ms = m_transfer.time_out_ms;
    m_state.connection_open = false;
    bool passed = false;
    // When Winsock does not start, the test fails without touching the dialog. Once it has
    // started, the dialog is closed and Winsock released, in that order, whether or not the server
    // passed.
    if (m_client.InitializeWinsock() == 0) {
        passed = m_dialog.InitiateServerDialog({ line.host, line.port });
        if (passed) {
            // The answer to QUIT decides the result as well: a server that greets properly but
            // does not complete QUIT fails. Only after an accepted QUIT is the server's own close
            // awaited.
            passed = m_dialog.SendInfoOk("QUIT\r\n", Expect::Completion);
            if (passed)
                m_dialog.WaitForServerClose();
        }
        m_dialog.Close();
        m_client.ReleaseWinsock();
    }
    const std::string text = std::string(protocol_name(protocol)) + (passed ? " Server Tested OK..." : " Server Test FAILED...");
    tell(text, MB_ICONINFORMATION, MB_ICONINFORMATION, 0, 0, callback_window(3));
    return passed;
}

} // namespace vmesock
