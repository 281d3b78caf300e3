/*
 * Gives the report code its files, ini settings, message box and viewer by handing each call to
 * the engine's platform or to Windows. The constructor copies the engine's report paths and on
 * flags into slots, the Reports object works on those slots, and the destructor copies them back.
 * A change therefore reaches the engine when this object ends, and two objects alive at once would
 * overwrite each other's slots.
 */
#include "engine_report_io.h"

#include "encode/engine_services.h"
#include "engine_message.h"
#include "frame/engine.h"
#include "port_output_file.h"

#include <file_port/whole_file.h>
#include <win/module.h>
#include <win/profile.h>

#include "forms/encode_forms.h"

namespace vme::encode {

namespace {

constexpr UINT sw_shownormal = 1;

} // namespace

EngineReportIo::EngineReportIo(Engine& e)
    : m_engine(e)
{
    m_slots.encode_path = e.reports.encode_path;
    m_slots.decode_path = e.reports.decode_path;
    m_slots.encode_on = e.reports.encode_on;
    m_slots.decode_on = e.reports.decode_on;
}

EngineReportIo::~EngineReportIo()
{
    m_engine.reports.encode_path = m_slots.encode_path;
    m_engine.reports.decode_path = m_slots.decode_path;
    m_engine.reports.encode_on = m_slots.encode_on;
    m_engine.reports.decode_on = m_slots.decode_on;
}

bool EngineReportIo::exists(const std::string& path) { return m_engine.platform().file_port().exists(path); }

std::unique_ptr<ReportFile> EngineReportIo::open(const std::string& path, OpenMode mode)
{
    FilePort& files = m_engine.platform().file_port();
    // Append needs an existing file: a missing one gives null here and is not created.
    if (mode == OpenMode::Append && !files.exists(path))
        return nullptr;
    return PortOutputFile::open(files, path, mode);
}

// An unreadable file gives nullopt, an empty one an empty list. With max_line 3, the text "abcd",
// CR, LF, "x" gives "abc" and "x"; a line feed at the very end adds no empty line.
std::optional<std::vector<std::string>> EngineReportIo::read_lines(const std::string& path, std::size_t max_line)
{
    const auto whole = read_whole_file(m_engine.platform().file_port(), path);
    if (!whole)
        return std::nullopt;
    const std::string& text = *whole;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // The carriage return goes before the cut, so it does not count towards max_line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.substr(0, max_line));
        start = end + 1;
    }
    return lines;
}

bool EngineReportIo::remove(const std::string& path) { return m_engine.platform().file_port().remove(path); }

std::string EngineReportIo::ini_string(const std::string& section, const std::string& key, const std::string& fallback)
{
    return m_engine.platform().profile_string(section, key, fallback, m_engine.frame.ini_path);
}

void EngineReportIo::write_ini(const std::string& section, const std::string& key, const std::string& value)
{
    // Without an ini path the value is dropped and the caller is not told.
    if (m_engine.frame.ini_path.empty())
        return;
    WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), m_engine.frame.ini_path.c_str());
}

void EngineReportIo::delete_ini(const std::string& section, const std::string& key)
{
    if (m_engine.frame.ini_path.empty())
        return;
    // A null value makes Windows remove the key; an empty string would store an empty value
    // instead.
    WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, m_engine.frame.ini_path.c_str());
}

int EngineReportIo::tell_user(const Message& message) { return tell_engine_user(m_engine, message); }

std::string EngineReportIo::windows_directory() { return m_engine.platform().windows_directory(); }

// WinExec returns a value above 31 on success and an error code below that. True means the program
// was started, not that it has finished.
bool EngineReportIo::start_program(const std::vector<std::string>& argv)
{
    // WinExec splits the line back into these words; no shell is involved.
    return WinExec(win::join_command_line(argv).c_str(), sw_shownormal) >= HINSTANCE_ERROR;
}

void EngineReportIo::show_viewer_window(const std::string& path)
{
    // A viewer set in the services replaces the built-in form.
    if (auto& show = encode_services().show_viewer_window) {
        show(path);
        return;
    }
    run_report_viewer(m_engine.frame.owner, path, *this);
}

} // namespace vme::encode
