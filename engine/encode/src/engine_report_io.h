// The report unit's files, settings and viewer on the engine and the file
// port.
#pragma once

#include "encode/report_files.h"

namespace vme {
class Engine;
}

namespace vme::encode {

// The report unit over the engine's report state (copied in, written back when done).
class EngineReportIo final : public ReportIo {
public:
    explicit EngineReportIo(Engine& e);
    ~EngineReportIo() override;

    Reports& reports() { return m_reports; }

    bool exists(const std::string& path) override;
    std::unique_ptr<ReportFile> open(const std::string& path, OpenMode mode) override;
    std::optional<std::vector<std::string>> read_lines(const std::string& path, std::size_t max_line) override;
    bool remove(const std::string& path) override;
    std::string ini_string(const std::string& section, const std::string& key, const std::string& fallback) override;
    void write_ini(const std::string& section, const std::string& key, const std::string& value) override;
    void delete_ini(const std::string& section, const std::string& key) override;
    int tell_user(const Message& message) override;
    std::string windows_directory() override;
    bool start_program(const std::vector<std::string>& argv) override;
    void show_viewer_window(const std::string& path) override;

private:
    Engine& m_engine;
    ReportSlots m_slots;
    Reports m_reports { m_slots, *this };
};

} // namespace vme::encode
