// The main program's file and process services over the desktop's
// platform layers: files, programs, shared job lists, and the second
// starts waiting for their batches.
#pragma once

#include <velmora/velmora.h>

#include <functional>

namespace velmora {

class DesktopServices : public ProgramServices {
public:
    // `owner` names the window the services' own messages belong to.
    DesktopServices(Engine& engine, std::function<HWND()> owner);

    UINT start_program(const std::string& command_line, int show) override;
    void shell_open(const std::string& path) override;
    bool file_exists(const std::string& path) override;
    // The daemon is a module of the desktop.
    bool daemon_present(const std::string& home) override;
    bool start_mail_daemon(const std::string& settings_path) override;
    void clean_spool_directory(const std::string& directory) override;
    void delete_file(const std::string& path) override;
    UINT start_program_in(const std::string& command_line, int show, const std::string& directory) override;
    bool program_running(UINT instance) override;
    bool write_lines(const std::string& path, const std::vector<std::string>& lines) override;
    std::optional<std::vector<std::string>> read_lines(const std::string& path) override;
    std::optional<std::string> read_file(const std::string& path) override;
    bool copy_file(const std::string& from, const std::string& to) override;
    bool replace_file(const std::string& from, const std::string& to) override;
    std::string windows_directory() override;
    std::optional<std::string> not_a_file(const std::string& path) override;
    HGLOBAL make_shared_list(const JobEntries& entries) override;
    void free_shared_list(HGLOBAL handle) override;
    void forwarded_batch_ended(std::uint32_t ticket, ExitStatus status) override;

private:
    Engine& m_engine;
    std::function<HWND()> m_owner;
};

// The entries of a received JobList (nullopt when the handle is no list);
// `free_it` frees the list once read.
std::optional<JobEntries> read_shared_list(HGLOBAL handle, bool free_it);

} // namespace velmora
