// The decode job's host over the engine, its files through the engine's file port.
#pragma once

#include <decode/decode_engine.h>
#include <decode/decode_host.h>

#include "port_decode_files.h"

#include <string>

namespace vme {
class Engine;
}

namespace vme::decode {

// Carries out the decoder's calls for files, messages, prompts and settings on the engine. State
// also flows both ways during a job: publish() shows the decoder's progress to the engine, and
// collect_requests() brings stop and quit requests back.
class EngineDecodeHost final : public DecodeHost {
public:
    // `running` names the decode engine while a job runs, so that the
    // owner's stop and quit requests reach it.
    EngineDecodeHost(Engine& e, DecodeEngine*& running);

    DecodeFiles& files() override { return m_files; }
    int tell_user(const UserMessage& message, int interaction_level) override;
    int show_box(const UserMessage& message) override;
    void play_sound(unsigned beep, int sound_index) override;
    bool report_open() const override;
    void write_report(std::string_view text, bool new_line) override;
    void pump_messages() override;
    void post_engine_update() override;
    // Both arguments go unused: the call only serves as an occasion to publish the decoder's
    // current names and type.
    void progress(int percent, std::string_view display_name) override;
    // True because input blocks can come from the engine's own data buffer, through
    // request_buffer_block().
    bool owns_buffer_protocol() const override { return true; }
    std::size_t request_buffer_block(unsigned char* dest) override;
    void send_suite_command(int code, int lparam) override;
    std::optional<std::string> ask_file_name(std::string_view name) override;
    int ask_file_exists(std::string_view text) override;
    std::optional<std::string> ask_directory(std::string_view caption, std::string_view start) override;
    std::optional<std::string> ask_next_file(std::string_view directory) override;
    std::optional<std::string> clipboard_text() override;
    std::optional<std::string> peek_clipboard_text() override;
    void put_on_clipboard(std::string_view text) override;
    void create_repair_script(std::string_view output_path, std::uint32_t offset, int code_type) override;
    int read_setting(std::string_view key, int fallback) override;
    void write_setting(std::string_view key, int value) override;

private:
    void collect_requests();
    void publish();

    Engine& m_engine;
    // A reference to the unit's pointer, not a copy, so set_running() takes effect here at once.
    // It is null between jobs, and users must test it.
    DecodeEngine*& m_running;
    PortDecodeFiles m_files;
};

// Taken before a job starts; store_changed_settings() is its counterpart once the job has ended.
DecodeJobSettings job_settings(Engine& e);
void store_changed_settings(Engine& e, const DecodeJobSettings& s);

} // namespace vme::decode
