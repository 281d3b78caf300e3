// The file and process services the main program's logic uses, apart from
// its window: the program binds them to the platform, tests record them.
#pragma once

#include <velmora/exit_status.h>
#include <velmora/job_entry.h>

#include <win/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class ProgramServices {
public:
    virtual ~ProgramServices() = default;

    // Starts a program; the WinExec result (below 32: failure).
    virtual UINT start_program(const std::string& command_line, int show) = 0;
    // Opens a file with the shell's open action in its own directory.
    virtual void shell_open(const std::string& path) = 0;
    virtual bool file_exists(const std::string& path) = 0;
    // Whether the mail daemon can be started (its program in the home directory).
    virtual bool daemon_present(const std::string& home) { return file_exists(home + "vmesock.exe"); }
    // Starts a program with the task's current directory switched to
    // `directory` for the start; the WinExec result.
    virtual UINT start_program_in(const std::string& command_line, int show, const std::string& directory)
    {
        (void)directory;
        return start_program(command_line, show);
    }
    // Whether the program of a start result still runs (its module usage).
    virtual bool program_running(UINT instance)
    {
        (void)instance;
        return false;
    }
    // Writes a text file of lines (CR LF after each), whole or not at all.
    virtual bool write_lines(const std::string& path, const std::vector<std::string>& lines)
    {
        (void)path, (void)lines;
        return false;
    }
    // Starts or wakes the mail daemon's queue (EXECUTEVMESOCK slot 0).
    virtual bool start_mail_daemon(const std::string& settings_path)
    {
        (void)settings_path;
        return false;
    }
    // Removes the spool jobs that have no header file (CLEANUPSPOOLDIR).
    virtual void clean_spool_directory(const std::string& directory) { (void)directory; }
    virtual void delete_file(const std::string& path) = 0;
    // Lines of a text file (a list file); nullopt when it cannot be opened.
    virtual std::optional<std::vector<std::string>> read_lines(const std::string& path) = 0;
    // The bytes of a file (a command script); nullopt when it cannot be read.
    virtual std::optional<std::string> read_file(const std::string& path) { (void)path; return std::nullopt; }
    // A copy of a file (the settings file's backup); false when it failed.
    virtual bool copy_file(const std::string& from, const std::string& to) { (void)from; (void)to; return false; }
    // Puts `from` in the place of `to` by renaming it (the backup back).
    virtual bool replace_file(const std::string& from, const std::string& to) { (void)from; (void)to; return false; }
    // The Windows directory (a DOS path).
    virtual std::string windows_directory() { return "C:\\WINDOWS"; }
    // Why a path cannot be read as an input file without opening it ("it is
    // a directory"); nullopt for a regular file or for none at all (the
    // engine reports a missing file).
    virtual std::optional<std::string> not_a_file(const std::string& path) = 0;

    // Hands a job list to the file-sort companion: its JobList handle, 0 on failure.
    virtual HGLOBAL make_shared_list(const JobEntries& entries) = 0;
    virtual void free_shared_list(HGLOBAL handle) = 0;

    // The batch of a command text that a second start handed over has
    // ended (or will never run): tells the start waiting for it.
    virtual void forwarded_batch_ended(std::uint32_t ticket, ExitStatus status) = 0;
};

} // namespace velmora
