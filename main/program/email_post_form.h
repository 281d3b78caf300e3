// TEMailPostToForm, the E-Mail/Post destinations of an encode job, and the
// mail request queue over the spool libraries.
#pragma once

#include <velmora/main_core.h>
#include <velmora/mail_destinations.h>
#include <velmora/program_services.h>

#include <win/types.h>

#include <string>

namespace velmora {

// The spool writers of the engine and the menu-hook library.
class LibraryMailSpool final : public MailSpoolPort {
public:
    LibraryMailSpool(ProgramServices& files, std::string ini_path)
        : m_files(files)
        , m_ini(std::move(ini_path))
    {
    }
    MailJob job() override;
    bool set_job(const MailJob& job) override;
    bool save_recipients(std::uint16_t kind, const std::string& rcp_file, const std::string& list) override;
    bool create_header(std::uint16_t action, const std::string& data_file) override;
    bool file_exists(const std::string& path) override;
    void delete_file(const std::string& path) override;
    std::optional<std::vector<std::string>> read_lines(const std::string& path) override;

private:
    ProgramServices& m_files;
    std::string m_ini;
};

// Shows the form for the engine's job; Queued when every part was queued.
MailPostOutcome OpenEMailPostTo(MainCore& core, HWND main);

} // namespace velmora
