// The encode job's host and the report unit's file access, bound to the
// engine and the platform layers.
#pragma once

#include "encode/encode_job.h"
#include "encode/engine_services.h"
#include "encode/report_files.h"

namespace vme {
// Lets encoding and reporting work against an Engine through abstract interfaces. Encode code
// calls the EncodeHost overrides for files, dialogs, messages and time, and report code calls the
// ReportIo overrides; both classes reach the engine through a reference they do not own. The free
// functions carry data across the same border: job_settings and collect_requests take values from
// the engine, and publish_state hands the job's state back.
class Engine;
}

namespace vme::encode {

// The engine-wide encode state (one for the library).
EncodeState& engine_encode_state();
// Returned by value, so the job works on a snapshot: a setting changed later is not seen until
// this is called again.
JobSettings job_settings(Engine& e);
void publish_state(Engine& e, const EncodeState& state);
// Changes both sides: a pending stop is moved into state and cleared in the engine, so the same
// request is not taken twice.
void collect_requests(Engine& e, EncodeState& state);

class EngineEncodeHost final : public EncodeHost {
public:
    explicit EngineEncodeHost(Engine& e);

    int tell_user(const Message& message) override;
    void write_report(std::string_view text, bool new_line) override;
    bool report_on() override;
    void question_sound() override;
    std::unique_ptr<InputFile> open_input(const std::string& path) override;
    bool exists(const std::string& path) override;
    std::optional<std::uint8_t> attributes(const std::string& path) override;
    bool set_attributes(const std::string& path, std::uint8_t attributes) override;
    std::unique_ptr<OutputFile> open_output(const std::string& path, OpenMode mode) override;
    bool append_text(const std::string& path, std::string_view text) override;
    bool remove_file(const std::string& path) override;
    // dir is input and output: the check may rewrite the text, so callers must go on with the
    // value it holds afterwards.
    bool directory_ok(std::string& dir) override;
    std::string current_directory() override;
    void set_current_directory(const std::string& dir) override;
    std::optional<ExistsAnswer> ask_file_exists(const std::string& text) override;
    std::optional<std::string> ask_new_file_name(const std::string& name) override;
    std::optional<std::string> ask_descriptive_name(const std::string& name) override;
    std::optional<std::string> choose_directory(const std::string& title, const std::string& start) override;
    std::optional<std::vector<std::string>> ask_description() override;
    std::optional<std::string> choose_content_type(const std::string& name, std::span<const std::uint8_t> sample) override;
    void post_engine_update() override;
    void pump_messages() override;
    void send_suite_command(std::uint16_t code, std::int32_t lparam) override;
    void update_hook_percent(const std::string& name, std::uint16_t percent, std::uint16_t total) override;
    std::unique_ptr<OutputSink> open_clipboard_output(std::uint32_t size) override;
    bool finish_clipboard_output() override;
    void discard_clipboard_output() override;
    std::unique_ptr<OutputSink> open_data_buffer_output() override;
    bool run_hook_auto_script(const std::string& input, std::uint32_t part, std::uint32_t total, std::uint32_t part_bytes) override;
    void delete_hook_script_data() override;
    LocalTime now() override;
    std::uint32_t tick_count() override;
    std::string ini_string(const std::string& section, const std::string& key, const std::string& fallback) override;

private:
    // Borrowed, so the engine must outlive the host.
    Engine& m_engine;
};

// The report unit over the engine's report state (copied in, written back when done).
class EngineReportIo final : public ReportIo {
public:
    explicit EngineReportIo(Engine& e);
    ~EngineReportIo() override;

    // The reference points into this object and must not be kept beyond its lifetime.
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
    // Must stay below m_slots: members are built in declaration order and destroyed in reverse, so
    // the slots exist before they are handed over here and are still there while m_reports is
    // destroyed. Passing *this makes this object the file and message access behind the reports.
    Reports m_reports { m_slots, *this };
};

} // namespace vme::encode
