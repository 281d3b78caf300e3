// The decode half of the engine: the decode settings, the decode job over
// a file, the clipboard or the owner's data buffer, format detection and
// the passes of the decoders, stop and quit, and the decode log.
#pragma once

#include <decode/auto_detect.h>
#include <decode/decode_host.h>
#include <decode/decode_log.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vme::decode {

// The job result: low word the first error, high word the first warning.
class DecodeResult {
public:
    // 0 clears; n > 0 records error n unless one is recorded; n < 0 records
    // warning -n unless one is recorded.
    void record(int code);
    std::uint32_t value() const { return m_value; }
    std::uint16_t error() const { return static_cast<std::uint16_t>(m_value & 0xFFFFu); }
    std::uint16_t warning() const { return static_cast<std::uint16_t>(m_value >> 16); }

private:
    std::uint32_t m_value { 0 };
};

inline constexpr int kFileStopped = 426;
inline constexpr int kJobQuit = 427;
inline constexpr std::uint16_t kDefaultDecodeBufferMessage = 1075;
inline constexpr std::uint64_t kMaxUnswappedInput = 16384000;

// The settings a decode job reads. The engine keeps one copy; its setters
// and the configuration push values in.
struct DecodeJobSettings {
    std::uint8_t dump_option { 0 };
    std::string set_directory;
    std::uint8_t name_first { 0 };
    std::int16_t code_type { code_number(CodeType::Auto1) }; // as stored: may name no code type
    std::int16_t base64_method { 0 };
    std::int16_t dir_option { 0 };
    std::uint8_t sort_by_extension { 0 };
    std::uint8_t log_decodes { 0 };

    std::string temp_directory;
    std::int16_t interaction_level { 0 };
    std::uint8_t auto_overwrite { 0 };
    std::uint8_t dos_attributes { 0 };
    std::uint8_t custom_line { 0 };
    std::uint16_t line_length { 60 };
    std::string user_table { std::string(kXxDecodeTable) }; // 64 code characters and the pad
    std::int16_t memory_mode { 0 };
    std::uint32_t swap_window_bytes { 256000 };

    // The engine library's directory with its backslash: the signature
    // table is read and the decode log saved there.
    std::string engine_directory;
};

class DecodeSession;

class DecodeEngine {
public:
    explicit DecodeEngine(DecodeHost& host);
    ~DecodeEngine();
    DecodeEngine(const DecodeEngine&) = delete;
    DecodeEngine& operator=(const DecodeEngine&) = delete;

    DecodeJobSettings& settings() { return m_settings; }
    const DecodeJobSettings& settings() const { return m_settings; }

    // One decode job; the last output path goes to `out_name`.
    std::uint32_t decode_file(bool from_clipboard, std::string_view input_file, std::string& out_name);
    // A decode job whose input blocks the owner delivers with send_buffer.
    std::uint32_t decode_from_buffer(std::string& out_name, unsigned message);
    void send_buffer(const unsigned char* source, int count);
    // Data-buffer mode for jobs that a frame starts with decode_file.
    void set_data_buffer_mode(bool on) { m_buffer_mode = on; }

    void stop() { m_stop = true; }
    void quit() { m_quit = true; }
    bool stop_requested() const { return m_stop; }
    bool quit_requested() const { return m_quit; }
    void clear_requests() { m_stop = m_quit = false; }

    // The log operations: -1 query, 0/1 off/on, 2 empty, 3 save.
    int log_decodes(int operation);
    DecodeLog& log() { return m_log; }

    // Ends an interrupted job's files.
    void close_up_shop();

    bool decoding() const { return m_decoding; }
    int current_code_type() const { return m_settings.code_type; }
    std::uint32_t result() const { return m_result.value(); }
    DecodeResult& result_word() { return m_result; }
    const std::string& done_text() const { return m_done_text; }
    void set_done_text(std::string text) { m_done_text = std::move(text); }
    const std::string& input_display_name() const { return m_input_display; }
    const std::string& output_name() const { return m_last_output; }
    bool data_buffer_mode() const { return m_buffer_mode; }
    // A repair: the next job writes its decoded bytes into `file`, which is
    // open and positioned at the repair offset, for the encoded file whose
    // internal name is `internal_name`.
    void begin_repair(std::unique_ptr<OutputFile> file, std::string output_path, std::string internal_name);
    void end_repair();
    bool repairing() const { return m_repairing; }

    // The running pass's file percentage (0 between jobs).
    int file_percent() const;

    DecodeHost& host() { return m_host; }

    // The decode pass of a format.
    using FormatDecoder = std::function<void(DecodeSession&)>;
    void set_format_decoder(CodeType type, FormatDecoder decoder);

private:
    friend class DecodeSession;

    CodeType auto_detect(bool from_clipboard, const std::string& input);
    void run_pass(CodeType type, bool from_clipboard, const std::string& input, bool dump);

    DecodeHost& m_host;
    DecodeJobSettings m_settings;
    DecodeResult m_result;
    DecodeLog m_log;
    std::string m_done_text { "Process not completed..." };
    std::string m_last_output;
    std::string m_input_display;
    CodeTypeSet m_types { 0 };
    int m_job_code_type { code_number(CodeType::Auto1) }; // the code type the job was asked for, as stored
    bool m_decoding { false };
    bool m_stop { false };
    bool m_quit { false };

    // Data-buffer mode: the owner's last delivery.
    bool m_buffer_mode { false };
    unsigned m_buffer_message { kDefaultDecodeBufferMessage };
    bool m_buffer_delivered { false };
    std::unique_ptr<unsigned char[]> m_buffer_block;
    std::size_t m_buffer_count { 0 };

    bool m_repairing { false };
    std::unique_ptr<OutputFile> m_repair_file;
    std::string m_repair_path;
    std::string m_repair_name;

    std::unique_ptr<DecodeSession> m_session; // the pass now running
    std::array<FormatDecoder, 7> m_decoders {};
};

} // namespace vme::decode
