// The encode job's host on the engine: its messages and report, the
// engine's forms and services, the owner window and the file port.
#pragma once

#include "encode/encode_host.h"

namespace vme {
// Lets an encode job reach files, messages, questions to the user, clipboard and hook output, and
// the time without touching the engine itself. The host keeps nothing but a reference to the
// engine, so it holds no job data of its own, and separate instances on one engine work on the
// same state. Clipboard output spans several calls: it is opened first and then finished or
// discarded.
class Engine;
}

namespace vme::encode {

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
    bool names_file(const std::string& path, const FileIdentity& file) override;
    bool append_text(const std::string& path, std::string_view text) override;
    bool remove_file(const std::string& path) override;
    // Rewrites dir with the checked text, except when it is longer than 254 characters and is
    // refused at once.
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
    // Can change the shared encode state, including its stop flag, so the job must look at it
    // again after the call.
    void pump_messages() override;
    void send_suite_command(std::uint16_t code, std::int32_t lparam) override;
    void update_hook_percent(const std::string& name, std::uint16_t percent, std::uint16_t total) override;
    // Returns null when no clipboard service is installed, after telling the user and setting the
    // last error.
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
    // Not owned, so the engine must outlive the host.
    Engine& m_engine;
};

} // namespace vme::encode
