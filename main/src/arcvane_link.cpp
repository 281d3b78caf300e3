// The Arcvane ZIP link: ZIP First packs the encode list into one archive,
// UNZIP After unpacks a decoded archive, both through the helper program
// Arcvane and the exchange file arcvane.dat in the home directory.
#include <velmora/main_core.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>
#include <win/messages.h>
#include <win/module.h>

namespace velmora {

namespace {

constexpr const char* kProcessing = "Arcvane is processing the files...";

bool is_error(const std::string& text)
{
    return text::same_text(text.substr(0, 5), "ERROR");
}

// Cuts after the last backslash or colon and keeps it: "C:\OUT\A.ZIP" gives "C:\OUT\" and
// "C:A.ZIP" gives "C:". A bare name gives an empty text.
std::string directory_of(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

} // namespace

// Lines for a report that is not open are dropped, so callers can log without checking first. The
// engine takes 1 for the encode report and 0 for the decode report.
void MainCore::report_lines(bool encode, const std::vector<std::string>& lines)
{
    if (!(encode ? m_state.encode_report_open : m_state.decode_report_open))
        return;
    for (const auto& line : lines)
        m_engine.write_report(encode ? 1 : 0, true, line);
}

// Returns true when something is missing and fills message; on false, message is left untouched.
// The pif must be there, and beside it one of the two program names is enough.
bool MainCore::arcvane_missing(std::string& message)
{
    const std::string& home = m_settings.home_directory();
    // The helper of this system is a Linux program: it carries no ".exe".
    if (!m_services.file_exists(home + "arcvane.pif"))
        message = texts::error_1600_arcvane_cannot_execute_missing_file_arcvane;
    else if (!m_services.file_exists(home + "arcvane.exe") && !m_services.file_exists(home + "arcvane"))
        message = texts::error_1601_arcvane_cannot_execute_missing_file_arcvane;
    else
        return false;
    return true;
}

// The helper gets four lines: the request word, a path from the settings, the parameters and the
// files. Empty parameters still take their line, which keeps the files on the fourth.
bool MainCore::write_arcvane_data(bool zip, const std::string& parameters, const std::string& paths, std::string& message)
{
    const std::vector<std::string> lines = { zip ? "ZIP" : "UNZIP",
        m_settings.read_text("ZIP/UNZIP", zip ? "ZipPath" : "UnZipPath"), parameters, paths };
    if (m_services.write_lines(m_settings.home_directory() + "arcvane.dat", lines))
        return true;
    message = texts::error_1602_problem_creating_arcvane_data;
    return false;
}

// Starts Arcvane and waits for it; its result, or "" when it did not start.
std::string MainCore::run_arcvane(bool zip, UINT& started)
{
    const std::string& home = m_settings.home_directory();
    show_sub_task_ui(kProcessing);
    const int show = m_settings.read_int("ZIP/UNZIP", "ZipShow");
    started = m_services.start_program_in(win::join_command_line({ home + "arcvane.pif", home }),
        show == 0 ? SW_HIDE : show == 2 ? SW_SHOWMINIMIZED : SW_SHOWNORMAL, home);
    // Results below 32 mean the program did not start, as with WinExec. The data file stays behind
    // then, and the caller deletes it.
    if (started < 32)
        return {};
    // Waits for the helper to end while messages are still handled, so the window does not freeze.
    while (m_services.program_running(started))
        m_port.pump_messages();
    const std::string data = home + "arcvane.dat";
    const auto lines = m_services.read_lines(data);
    // Request and answer share one file, and the first line is taken as the answer. A missing or
    // empty file gives an empty result.
    std::string result = lines && !lines->empty() ? (*lines)[0] : std::string();
    m_services.delete_file(data);
    // A first line that is still the request: Arcvane did not do the job.
    if (result.empty() || text::same_text(result, zip ? "ZIP" : "UNZIP"))
        result = zip ? texts::error_1622_problem_executing_zip_see_the_help : texts::error_1627_problem_executing_unzip_see_the_help;
    tell(result, MB_ICONEXCLAMATION, 7, 0, 0);
    return result;
}

// Packs the entries into one archive and, on success, leaves its full path in encode_input, where
// build_job_list picks it up. entries must not be empty, since the single-file branch takes
// front(). On false, build_job_list gives up the whole batch.
bool MainCore::zip_first(const JobEntries& entries)
{
    std::string message;
    if (arcvane_missing(message)) {
        tell(message, MB_ICONEXCLAMATION, 7, 0, 2);
        report_lines(true, { message });
        return false;
    }
    if (!m_port.ask_zip_name()) {
        report_lines(true, { "User did not input a ZIP filename...", "Operation cancelled.", "===" });
        return false;
    }
    const std::string temp = m_settings.read_dir("Velmora", "TempDirectory");
    const std::string archive = temp + m_state.encode_input;
    const std::string list = temp + "arcvane.lst";
    const std::string data = m_settings.home_directory() + "arcvane.dat";
    std::string paths;
    // Several files travel in a list file, so the paths line holds the archive and then
    // arcvane.lst; a single file is named directly.
    if (entries.size() > 1) {
        report_lines(true, { "Creating ZIP list:" });
        std::vector<std::string> names;
        for (const auto& entry : entries) {
            names.push_back(entry.name);
            report_lines(true, { "Adding file: " + entry.name });
        }
        if (!m_services.write_lines(list, names)) {
            const std::string failed = texts::error_1620_problem_creating_zip_list;
            tell(failed, MB_ICONEXCLAMATION, 7, 0, 1);
            report_lines(true, { failed, "Operation cancelled.", "===" });
            m_services.delete_file(list);
            return false;
        }
        paths = archive + " " + list;
    } else {
        paths = archive + " " + entries.front().name;
        report_lines(true, { "File to ZIP: " + entries.front().name });
    }
    if (!write_arcvane_data(true, m_settings.read_text("ZIP/UNZIP", "ZipParam"), paths, message)) {
        tell(message, MB_ICONEXCLAMATION, 7, 0, 1);
        report_lines(true, { message, "Operation cancelled.", "===" });
        m_services.delete_file(list);
        m_services.delete_file(data);
        return false;
    }
    report_lines(true, { "===" });
    UINT started = 0;
    const std::string result = run_arcvane(true, started);
    // The helper has ended or did not start, so the list has served its purpose. With a single
    // entry none was written.
    m_services.delete_file(list);
    if (started < 32) {
        const std::string failed = texts::error_1621_problem_executing_zip_see_the_help;
        tell(failed, MB_ICONEXCLAMATION, 7, 0, 0);
        report_lines(true, { failed, "Operation cancelled.", "===" });
        idle_ui();
        m_services.delete_file(data);
        return false;
    }
    // run_arcvane has already shown this result to the user, so here it goes to the report alone.
    if (is_error(result)) {
        report_lines(true, { result, "Operation cancelled.", "===" });
        idle_ui();
        return false;
    }
    report_lines(true, { result, "===" });
    m_state.encode_input = archive;
    return true;
}

// Unpacks one decoded archive. Returns true if the helper ran and its answer did not begin with
// ERROR.
bool MainCore::unzip_after(const std::string& decoded)
{
    std::string message;
    if (arcvane_missing(message)) {
        tell(message, MB_ICONEXCLAMATION, 7, 0, 2);
        report_lines(false, { message });
        return false;
    }
    // ParamOverride is left out when ZipShow is 1. If both texts are present, UnZipParam follows
    // it after one space.
    std::string parameters = m_settings.read_int("ZIP/UNZIP", "ZipShow") != 1 ? m_settings.read_text("ZIP/UNZIP", "ParamOverride") : std::string();
    if (const std::string more = m_settings.read_text("ZIP/UNZIP", "UnZipParam"); !more.empty())
        parameters = parameters.empty() ? more : parameters + " " + more;
    report_lines(false, { "===", "File to UNZIP: " + decoded });
    std::string target;
    // 1 asks the user, 2 takes the configured directory with the temporary one as fallback, and
    // other values unpack beside the decoded file.
    switch (m_settings.read_int("ZIP/UNZIP", "SetUnZipDir")) {
    case 1:
        if (auto chosen = m_port.ask_directory("UNZIPped File(s) Directory", m_settings.read_dir("Velmora", "TempDirectory"))) {
            target = *chosen;
        } else {
            report_lines(false, { "UNZIP cancelled by User.", "===", "" });
            return false;
        }
        break;
    case 2:
        target = m_settings.read_text("ZIP/UNZIP", "UnZipDir", m_settings.read_dir("Velmora", "TempDirectory"));
        break;
    default:
        target = directory_of(decoded);
        break;
    }
    const std::string data = m_settings.home_directory() + "arcvane.dat";
    // With the default target, "C:\IN\A.ZIP" gives the paths line "C:\IN\A.ZIP C:\IN\" for the
    // helper.
    if (!write_arcvane_data(false, parameters, decoded + " " + with_trailing_backslash(target), message)) {
        tell(message, MB_ICONEXCLAMATION, 7, 0, 1);
        report_lines(false, { message, "Operation cancelled." });
        m_services.delete_file(data);
        return false;
    }
    UINT started = 0;
    const std::string result = run_arcvane(false, started);
    bool unzipped = false;
    if (started < 32) {
        const std::string failed = texts::error_1626_problem_executing_unzip_see_the_help;
        tell(failed, MB_ICONEXCLAMATION, 7, 0, 0);
        report_lines(false, { failed, "Operation cancelled." });
        m_services.delete_file(data);
    } else {
        // Here the list is looked for in the home directory, not in the temporary one that
        // zip_first uses. It is read if a report is open, but deleted either way.
        const std::string list = m_settings.home_directory() + "arcvane.lst";
        if (m_state.decode_report_open) {
            report_lines(false, { "ZIP file contents:" });
            if (const auto found = m_services.read_lines(list))
                for (const auto& line : *found)
                    report_lines(false, { "Found file: " + line });
            else
                report_lines(false, { "Cannot read ZIP list file." });
        }
        m_services.delete_file(list);
        if (is_error(result)) {
            report_lines(false, { result, "Operation cancelled." });
        } else {
            report_lines(false, { result });
            unzipped = true;
        }
    }
    report_lines(false, { "===", "" });
    // run_arcvane switched to the sub-task view. The batch is still going, so the job view returns
    // and drops stay off.
    show_job_ui();
    m_port.accept_drops(false);
    return unzipped;
}

} // namespace velmora
