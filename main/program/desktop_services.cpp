/*
 * Serves the main program's file, program and message requests by passing them to the desktop's
 * DOS, window and mail module calls. Paths arrive in DOS form: methods that work through the C++
 * library or stat first turn them into Linux paths and give up if that fails, while the others
 * hand the DOS path on. Where a method reports failure, it does so through its return value. Job
 * lists travel as a global handle that make_shared_list builds and that read_shared_list or
 * free_shared_list opens again.
 */
#include "desktop_services.h"

#include "forwarded_batches.h"

#include <common/joblist.h>
#include <common/utility.h>
#include <text/lines.h>
#include <win/user.h>
#include <win/dos.h>
#include <win/kernel.h>
#include <win/module.h>

#include <vmehook.h>
#include <vmengine.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace velmora {

DesktopServices::DesktopServices(Engine& engine, std::function<HWND()> owner)
    : m_engine(engine)
    , m_owner(std::move(owner))
{
}

UINT DesktopServices::start_program(const std::string& command_line, int show)
{
    return WinExec(command_line.c_str(), static_cast<UINT>(show));
}

void DesktopServices::shell_open(const std::string& path)
{
    // The desktop has no file associations yet: say so instead of guessing a program.
    TellUser message;
    // The owner is asked for at each message, so it may be a window that did not exist yet when
    // this object was built.
    message.owner = m_owner();
    message.text = "Velmora cannot open \"" + path + "\": no program is associated with it.";
    message.style = MB_ICONEXCLAMATION;
    message.beep = MB_ICONEXCLAMATION;
    message.sound = 7;
    message.level = 2;
    m_engine.tell_user(message);
}

bool DesktopServices::file_exists(const std::string& path)
{
    // The suite's own programs are modules of the desktop, not files.
    return VMEFILEEXISTS(path.c_str()) != 0 || win::is_module_program(path);
}

bool DesktopServices::daemon_present(const std::string&) { return VMESOCKEXISTS() != 0; }

bool DesktopServices::start_mail_daemon(const std::string& settings_path)
{
    return EXECUTEVMESOCK(0, settings_path.c_str()) != 0;
}

void DesktopServices::clean_spool_directory(const std::string& directory)
{
    CLEANUPSPOOLDIR(directory.c_str());
}

void DesktopServices::delete_file(const std::string& path)
{
    DeleteFile(path.c_str());
}

// The started program takes its working directory from the current one, so that is switched around
// the WinExec call and put back whether or not the start worked.
UINT DesktopServices::start_program_in(const std::string& command_line, int show, const std::string& directory)
{
    const std::string before = GetDir(0);
    std::string bare = directory;
    // A root keeps its backslash: "C:\" has three characters, and "C:" alone would mean the
    // drive's current directory. "C:\VEL\" becomes "C:\VEL".
    if (bare.size() > 3 && bare.back() == '\\')
        bare.pop_back();
    ChDir(bare);
    const UINT started = WinExec(command_line.c_str(), static_cast<UINT>(show));
    ChDir(before);
    return started;
}

bool DesktopServices::program_running(UINT instance)
{
    // The usage count covers all instances of the module, so this stays true until the last one
    // has ended.
    return GetModuleUsage(static_cast<HINSTANCE>(instance)) > 0;
}

bool DesktopServices::write_lines(const std::string& path, const std::vector<std::string>& lines)
{
    // Written whole under a temporary name, then renamed into place.
    auto linux_path = kernel::dos_to_linux(path);
    if (!linux_path)
        return false;
    // The temporary file lies beside the target, which keeps the rename inside one directory.
    const std::filesystem::path temporary = linux_path->string() + ".~tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines)
            out << line << "\r\n";
        // Flushing brings a late write error, such as a full disk, into the stream state before it
        // is tested; the destructor would swallow it.
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    // The stream was closed at the end of the block above, so a finished file is moved. Until the
    // rename succeeds, the old content stays in place.
    std::error_code error;
    std::filesystem::rename(temporary, *linux_path, error);
    return !error;
}

std::optional<std::string> DesktopServices::read_file(const std::string& path)
{
    // Scripts sit in mails and postings: larger than this is no script.
    constexpr std::uintmax_t kLargestScript = 64u << 20;
    auto linux_path = kernel::dos_to_linux(path);
    std::error_code error;
    // A directory, FIFO or device is turned away before it is opened, as reading one could block
    // or never end. On an error file_size returns the largest uintmax_t, so a file that vanishes
    // between the two calls fails the limit too. A file of exactly 67,108,864 bytes still passes.
    if (!linux_path || !std::filesystem::is_regular_file(*linux_path, error) || std::filesystem::file_size(*linux_path, error) > kLargestScript)
        return std::nullopt;
    return kernel::read_whole_dos_file(path);
}

bool DesktopServices::copy_file(const std::string& from, const std::string& to)
{
    return common::CopyFileBlocks(from, to);
}

// On success the source name is gone and a previous target is replaced. A rename between two file
// systems fails and leaves both files as they were.
bool DesktopServices::replace_file(const std::string& from, const std::string& to)
{
    // One rename puts the backup in place whole: no moment without a settings file.
    auto source = kernel::dos_to_linux(from);
    auto target = kernel::dos_to_linux(to);
    if (!source || !target)
        return false;
    std::error_code error;
    std::filesystem::rename(*source, *target, error);
    return !error;
}

std::string DesktopServices::windows_directory()
{
    char directory[256] = {};
    GetWindowsDirectory(directory, sizeof directory);
    return directory;
}

std::optional<std::vector<std::string>> DesktopServices::read_lines(const std::string& path)
{
    auto linux_path = kernel::dos_to_linux(path);
    if (!linux_path)
        return std::nullopt;
    std::ifstream in(*linux_path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // A file that cannot be opened has already given nullopt; a refusal by the line reader is
    // passed on the same way.
    auto lines = text::read_lines(in);
    if (lines)
        for (auto& line : *lines)
            line.resize(std::min<std::size_t>(line.size(), 255));
    return lines;
}

// The text returned is the reason why the path cannot serve as a file. nullopt means a regular
// file, but also a path that leads nowhere, so a missing file has to be noticed by the caller's
// own open.
std::optional<std::string> DesktopServices::not_a_file(const std::string& path)
{
    const auto linux_path = kernel::dos_to_linux(path);
    if (!linux_path && linux_path.error() == kernel::DosError::AmbiguousName)
        return std::string("several files have that name in other cases and none as it is spelled: name one as it is spelled.");
    struct stat st {};
    // stat follows symbolic links, so a link is judged by what it points to.
    if (!linux_path || ::stat(linux_path->c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;
    if (S_ISDIR(st.st_mode))
        return std::string("it is a directory, not a file (a directory that holds velmora.ini is named with a trailing slash).");
    if (S_ISFIFO(st.st_mode))
        return std::string("it is a FIFO, not a file.");
    if (S_ISSOCK(st.st_mode))
        return std::string("it is a socket, not a file.");
    // With the other kinds handled above and links followed, character and block devices remain.
    return std::string("it is a device, not a file.");
}

HGLOBAL DesktopServices::make_shared_list(const JobEntries& entries)
{
    common::JobListNode* head = nullptr;
    common::JobListNode* tail = nullptr;
    if (!common::JobListInit(head, tail))
        return 0;
    // JobValue packs code type and kind into the one number that read_shared_list splits again.
    for (const auto& entry : entries)
        if (!common::JobListAdd(head, tail, entry.name.c_str(), common::JobValue(entry.code_type, entry.kind)))
            return 0; // the list is freed by the failed addition
    HGLOBAL handle = 0;
    // Without a handle nobody else could reach the nodes, so they are freed here. On success the
    // list lives on and whoever holds the handle has to see to its release.
    if (!common::JobListHandle(head, handle)) {
        common::JobListFree(head);
        return 0;
    }
    return handle;
}

void DesktopServices::free_shared_list(HGLOBAL handle)
{
    common::JobListNode* head = nullptr;
    common::JobListNode* cursor = nullptr;
    // The handle must be opened first, because freeing works on the head node; a handle that does
    // not open is left alone.
    if (common::JobListOpen(head, cursor, handle))
        common::JobListFree(head);
}

void DesktopServices::forwarded_batch_ended(std::uint32_t ticket, ExitStatus status)
{
    ForwardedBatches::of_desktop().ended(ticket, status);
}

std::optional<JobEntries> read_shared_list(HGLOBAL handle, bool free_it)
{
    common::JobListNode* head = nullptr;
    common::JobListNode* cursor = nullptr;
    if (handle == 0 || !common::JobListOpen(head, cursor, handle))
        return std::nullopt;
    JobEntries entries;
    char name[256];
    DWORD value = 0;
    // The low word becomes the second field of the entry and the high word the third: 0x00020003
    // gives 3 and 2.
    while (common::JobListReadNext(cursor, name, value))
        entries.push_back({ name, LOWORD(value), HIWORD(value) });
    // The nodes are freed only after the last one was read. Without free_it the list stays usable
    // and still has to be freed later.
    if (free_it)
        common::JobListFree(head);
    return entries;
}

} // namespace velmora
