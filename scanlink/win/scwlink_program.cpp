// SCWLINK: the scans of one batch's decoded files, one after the other.
#include "link_lock.h"

#include <scanlink/scan_exchange.h>
#include <scanlink/scwlink.h>

#include <ctl3d/ctl3d_loader.h>

#include <common/utility.h>
#include <text/ascii.h>
#include <text/lines.h>

#include <desktop/host.h>
#include <win/dos.h>
#include <win/kernel.h>
#include <win/module.h>
#include <win/user.h>

#include <fstream>

namespace scanlink {

namespace {

    constexpr const char* kCaption = "Velmora SCWLink";
    constexpr const char* kSection = "Virus Scanner";
    constexpr const char* kDefaultScanner = "z:\\usr\\bin\\clamscan";
    // How often a waiting link looks again, in milliseconds.
    constexpr UINT kWaitTimerMs = 50;

    void box(const std::string& text, const std::string& caption, UINT style)
    {
        MessageBeep(style);
        MessageBox(0, text.c_str(), caption.c_str(), style);
    }

    // A name that FileExists does not report still counts when it can be opened for reading.
    bool file_exists_or_opens(const std::string& name)
    {
        if (name.empty())
            return false;
        if (FileExists(name))
            return true;
        const HFILE file = _lopen(name.c_str(), OF_READ);
        if (file == HFILE_ERROR)
            return false;
        _lclose(file);
        return true;
    }

    // nullopt means that the path has no Linux counterpart or the file cannot be opened, so a
    // caller can tell that from a file that was read.
    std::optional<std::vector<std::string>> read_lines(const std::string& dos_path)
    {
        const auto path = kernel::dos_to_linux(dos_path);
        if (!path)
            return std::nullopt;
        std::ifstream in(*path, std::ios::binary);
        if (!in)
            return std::nullopt;
        return text::read_lines(in);
    }

    bool write_text(const std::string& dos_path, const std::string& text)
    {
        const HFILE file = _lcreat(dos_path.c_str(), 0);
        if (file == HFILE_ERROR)
            return false;
        const bool written = _hwrite(file, text.data(), static_cast<LONG>(text.size())) == static_cast<LONG>(text.size());
        // The close comes first in the condition so that the file is closed after a short write
        // too; both have to succeed.
        return _lclose(file) == 0 && written;
    }

    // A line appended to the batch's report, which is opened for each line.
    void append_to_report(const std::string& report, const std::string& line)
    {
        if (report.empty())
            return;
        // Opening for writing does not create the file, so a report that is gone stays gone. The
        // failure is silent because the result is shown in a box anyway.
        const HFILE file = _lopen(report.c_str(), OF_WRITE);
        if (file == HFILE_ERROR)
            return;
        const std::string text = line + "\r\n";
        // Origin 2 is the end of the file. Without the seek the line would overwrite the start of
        // the report.
        if (_llseek(file, 0, 2) >= 0)
            _hwrite(file, text.data(), static_cast<LONG>(text.size()));
        _lclose(file);
    }

    // What a word of the parameter line names for the scanner, a program of
    // this machine: an absolute DOS path becomes its Linux path.
    std::string for_scanner(const std::string& word)
    {
        // "c:\in\a.exe" counts as a path; "/A", "-d" and "c:a.exe" do not and are passed on as
        // they are. The size test comes first because the third character is looked at.
        const bool drive_path = word.size() >= 3 && text::to_upper(word[0]) >= 'A' && text::to_upper(word[0]) <= 'Z' && word[1] == ':'
            && (word[2] == '\\' || word[2] == '/');
        if (!drive_path)
            return word;
        const auto path = kernel::dos_to_linux(word);
        if (!path)
            return word;
        std::string linux_path = path->string();
        // A directory entry such as "c:\in\" has to reach the scanner with its closing slash even
        // when the converted path has none.
        if ((word.back() == '\\' || word.back() == '/') && linux_path.back() != '/')
            linux_path += '/';
        return linux_path;
    }

    // Ties the timer to a scope, so it is stopped however the wait ends. An id of 0 means that no
    // timer was set.
    struct WaitTimer {
        UINT id { SetTimer(0, 0, kWaitTimerMs, nullptr) };
        ~WaitTimer()
        {
            if (id)
                KillTimer(0, id);
        }
    };

    // Waits without blocking the desktop: messages are handled between two looks at the condition.
    // The condition may act as well as ask, as the one that takes the lock does, so it is not
    // called again once it has returned false.
    void wait_while(const std::function<bool()>& busy)
    {
        WaitTimer timer;
        common::PumpMessages();
        while (busy()) {
            // Sleeps until a message comes; the timer supplies one when nothing else happens, so
            // the condition is looked at again.
            WaitMessage();
            common::PumpMessages();
        }
    }

    // What all scans of a batch have in common. ScwlinkWinMain fills it once, and scan only reads
    // it.
    struct Link {
        std::string directory; // lower case, with its trailing backslash
        std::string scanner;   // DOS path
        std::string key;
        std::vector<std::string> template_words;
        std::string report;

        // One scan; false when the DOS link could not be started.
        bool scan(const std::string& entry) const;
    };

    // Writes the request, starts SCDLINK, waits for its end and reads the answer from the same
    // file. A refused entry also returns true, so the batch goes on with the next one.
    bool Link::scan(const std::string& entry) const
    {
        const std::string caption = "Scan of " + entry;
        const std::string exchange = directory + "scdlink.inf";
        ScanRequest request;
        request.scanner = for_scanner(scanner);
        // Joining quotes the words that need it, so an entry with blanks can be split back into
        // the same single argument.
        request.parameters = win::join_command_line(scanner_arguments(template_words, entry, for_scanner));
        request.key = key;
        const auto text = exchange_text(request);
        if (!text) {
            const std::string refused = "ERROR SWL0006: The path is too long for the Virus Scanner link.";
            box(refused, caption, MB_ICONINFORMATION);
            append_to_report(report, caption + ": " + refused);
            return true;
        }
        if (!write_text(exchange, *text))
            return false;
        // "c:\velmora\" loses its backslash for ChDir, but "c:\" keeps it, because "c:" alone
        // means the current directory of the drive.
        std::string bare = directory;
        if (bare.size() > 3)
            bare.pop_back();
        // SCDLINK starts in the link's directory; the old one is restored at once, before the
        // result is looked at, so a failed start restores it too.
        const std::string current = GetDir(0);
        ChDir(bare);
        const UINT started = WinExec(win::join_command_line({ directory + "scdlink.pif", directory }).c_str(), SW_SHOWMINIMIZED);
        ChDir(current);
        // WinExec reports failure with a value below this limit. The request is removed because
        // nobody will answer it.
        if (started < HINSTANCE_ERROR) {
            DeleteFile(exchange.c_str());
            return false;
        }
        const HINSTANCE instance = static_cast<HINSTANCE>(started);
        // The usage count falls to zero when SCDLINK has ended, and the answer is not read before
        // that.
        wait_while([instance] { return GetModuleUsage(instance) != 0; });
        const auto lines = read_lines(exchange);
        DeleteFile(exchange.c_str());
        // A file that still holds the request was never answered.
        const bool answered = lines && lines->size() == 1 && !lines->front().empty();
        const std::string result = answered ? lines->front() : "WARNING SWL0001: Virus Scanner terminated with unknown exit code.";
        // The report comes before the box, which waits for the user.
        append_to_report(report, caption + ": " + result);
        box(result, caption, MB_ICONINFORMATION);
        return true;
    }

} // namespace

int ScwlinkWinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    // Three-dimensional boxes when the library is there, unregistered at the end.
    const auto ctl3d = ctl3d::Ctl3dLoad(instance);
    const auto words = win::split_command_line(command_line ? command_line : "");
    // A settings path with blanks has to be quoted to count as one word.
    if (words.size() != 1) {
        box("ERROR SWL0003: Improper Velmora SCWLink execution...", kCaption, MB_ICONINFORMATION);
        return 0;
    }
    const std::string& ini = words[0];
    Link link;
    char self[256] = {};
    GetModuleFileName(instance, self, sizeof self);
    const std::string self_path = self;
    // "C:\VELMORA\SCWLINK.EXE" gives "c:\velmora\"; the + 1 keeps the backslash, so file names can
    // be appended directly.
    link.directory = text::to_lower(self_path.substr(0, self_path.rfind('\\') + 1));

    // One box at most: when both files are missing, the second message replaces the first. The log
    // has not been touched yet and stays for a later run.
    std::string missing;
    if (!file_exists_or_opens(link.directory + "scdlink.pif"))
        missing = "ERROR SWL0001: Cannot find file \"" + link.directory + "scdlink.pif\"";
    // Programs of this system carry no ".exe".
    if (!file_exists_or_opens(link.directory + "scdlink.exe") && !file_exists_or_opens(link.directory + "scdlink"))
        missing = "ERROR SWL0002: Cannot find file \"" + link.directory + "scdlink.exe\"";
    if (!missing.empty()) {
        box(missing, kCaption, MB_ICONWARNING);
        return 0;
    }
    const ScanOption option = scan_option_of(common::ReadIniInt(kSection, "VScanOption", 2, ini.c_str()));
    link.scanner = common::ReadIniStr(kSection, "VScanEXE", kDefaultScanner, 255, ini);
    // A scanner named without its directory lies in the suite's home.
    const bool absolute = (link.scanner.size() >= 2 && link.scanner[1] == ':') || link.scanner.starts_with("\\");
    // An empty name stays empty, so the check below refuses it instead of testing the directory.
    if (!link.scanner.empty() && !absolute)
        link.scanner = link.directory + link.scanner;
    if (!file_exists_or_opens(link.scanner)) {
        box("ERROR SWL0004: Virus Scanner does not exist.", kCaption, MB_ICONWARNING);
        return 0;
    }
    // The key names the settings entry that holds the template and also goes into each request to
    // pick the exit-code messages.
    link.key = scanner_key(link.scanner);
    const std::string template_text
        = with_filespec(common::ReadIniStr(kSection, link.key, default_template(link.key), 255, ini));
    link.template_words = win::split_command_line(template_text);
    link.report = common::ReadIniStr(kSection, "ScanReport", "", 255, ini);

    // The log is taken at once, so that the next batch's log is never lost
    // while this one's scans run.
    const std::string log = link.directory + "vmedcode.dat";
    const auto lines = read_lines(log);
    DeleteFile(log.c_str());
    if (!lines) {
        box("ERROR SWL0005: Problem launching Virus Scan Software...", kCaption, MB_ICONINFORMATION);
        return 0;
    }
    const std::vector<std::string> entries = scan_list(completed_files(*lines), option);
    // A batch without completed files ends without a box and without touching the lock.
    if (entries.empty())
        return 0;
    auto lock_path = kernel::dos_to_linux(link.directory + "scwlink.lck");
    if (!lock_path) {
        box("ERROR SWL0005: Problem launching Virus Scan Software...", kCaption, MB_ICONINFORMATION);
        return 0;
    }
    // Held until this function returns, across all scans of the batch, because they share one
    // scdlink.inf.
    LinkLock lock(*lock_path);
    if (!lock.usable()) {
        box("ERROR SWL0005: Problem launching Virus Scan Software...", kCaption, MB_ICONINFORMATION);
        return 0;
    }
    // Each look tries to take the lock, so the look that ends the wait is also the one that took
    // it.
    wait_while([&lock] { return !lock.try_take(); });
    for (const auto& entry : entries) {
        // A failed start ends the batch; the entries after it are not tried.
        if (!link.scan(entry)) {
            box("ERROR SWL0005: Problem launching Virus Scan Software...", kCaption, MB_ICONINFORMATION);
            break;
        }
    }
    return 0;
}

void register_scwlink_module()
{
    desktop::register_module("SCWLINK", &ScwlinkWinMain);
}

} // namespace scanlink
