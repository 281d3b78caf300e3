// What an encode job needs from the engine around it and the platform:
// messages, the report, files, the engine's forms, the owner window, the
// clock and the settings file. The engine binds it to the platform
// layers; tests bind it to a temporary directory and scripted answers.
#pragma once

#include "encode/input_blocks.h"
#include "encode/layout.h"
#include "encode/output_buffer.h"

#include <file_port/port_file.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vme::encode {

// MessageBox styles and MessageBeep types the job uses.
inline constexpr std::uint16_t mb_yes_no_cancel = 0x0003;
inline constexpr std::uint16_t mb_icon_stop = 0x0010;
inline constexpr std::uint16_t mb_icon_exclamation = 0x0030;
inline constexpr std::uint16_t mb_default_button2 = 0x0100;
inline constexpr int id_cancel = 2;
inline constexpr int id_yes = 6;
inline constexpr int id_no = 7;

struct Message {
    std::string text;
    std::string caption { "Velmora" };
    std::uint16_t style { mb_icon_exclamation };
    std::uint16_t beep { mb_icon_exclamation };
    int sound { 7 };
    int default_answer { 0 };
    int level { 0 };
    bool to_report { true }; // also written into the encode report (TellUserAndReport)
};

// Answers of the "file exists" form.
enum class ExistsAnswer { Overwrite = 20, Rename = 21, Skip = 22, Cancel = 2 };

// DOS attribute bits.
inline constexpr std::uint8_t attr_read_only = 1;
inline constexpr std::uint8_t attr_hidden = 2;
inline constexpr std::uint8_t attr_system = 4;
inline constexpr std::uint8_t attr_archive = 32;

// An input file opened read-only.
class InputFile : public InputSource {
public:
    virtual std::uint64_t size() = 0;
    // The file read; nothing when it cannot be told.
    virtual std::optional<FileIdentity> identity() const { return std::nullopt; }
};

// An output file; writes go through the output buffer's sink.
class OutputFile : public OutputSink {
public:
    // Bytes at the end of the file (for the continuation of an all-in-one output).
    virtual std::optional<std::string> read_tail(std::uint32_t count) = 0;
    virtual std::uint64_t size() = 0;
    // Cuts the file to `size` bytes and positions at its end.
    virtual bool truncate(std::uint64_t size) = 0;
    // false when the data did not reach the disk. A staged output takes its
    // name here.
    virtual bool close() = 0;
    // Drops what this opening wrote, for a staged output: a new file goes,
    // a continued one keeps what it held. false for a file written in
    // place, whose writes the caller undoes.
    virtual bool discard() { return false; }
    // Disk room for the file to grow to `bytes`, set aside before it is
    // written, so that its writes go faster; the bytes written are the same.
    virtual void reserve(std::uint64_t) {}
    std::size_t block_size() const override { return file_output_block_size; }
};

enum class OpenMode { Create, Append };

class EncodeHost {
public:
    virtual ~EncodeHost() = default;

    // Messages and the report.
    virtual int tell_user(const Message& message) = 0;
    virtual void write_report(std::string_view text, bool new_line) = 0;
    virtual bool report_on() = 0;
    virtual void question_sound() = 0;

    // Files, by DOS path.
    virtual std::unique_ptr<InputFile> open_input(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual std::optional<std::uint8_t> attributes(const std::string& path) = 0;
    virtual bool set_attributes(const std::string& path, std::uint8_t attributes) = 0;
    // A part written under a temporary name that takes `path` when closed (see OutputFile).
    virtual std::unique_ptr<OutputFile> open_output(const std::string& path, OpenMode mode) = 0;
    // True when `path` names the file `file` (itself or through a link).
    virtual bool names_file(const std::string& /*path*/, const FileIdentity& /*file*/) { return false; }
    // Appends text to a file, creating it; false on failure.
    virtual bool append_text(const std::string& path, std::string_view text) = 0;
    virtual bool remove_file(const std::string& path) = 0;
    // VMEOKFILENAME of a directory: true when it exists; appends its backslash.
    virtual bool directory_ok(std::string& dir) = 0;
    virtual std::string current_directory() = 0;
    virtual void set_current_directory(const std::string& dir) = 0;

    // The engine's forms.
    virtual std::optional<ExistsAnswer> ask_file_exists(const std::string& text) = 0;
    virtual std::optional<std::string> ask_new_file_name(const std::string& name) = 0;
    virtual std::optional<std::string> ask_descriptive_name(const std::string& name) = 0;
    virtual std::optional<std::string> choose_directory(const std::string& title, const std::string& start) = 0;
    // The lines of the descriptive text; nothing when cancelled.
    virtual std::optional<std::vector<std::string>> ask_description() = 0;
    // The MIME content type of a file (guessed from `sample`, the input's
    // first bytes, or asked); nothing when cancelled.
    virtual std::optional<std::string> choose_content_type(const std::string& name, std::span<const std::uint8_t> sample) = 0;

    // The owner window.
    virtual void post_engine_update() = 0;
    virtual void pump_messages() = 0;
    // WM_SUITECOMMAND sent to the owner and awaited.
    virtual void send_suite_command(std::uint16_t code, std::int32_t lparam) = 0;
    // The hook progress window (percent of the file, percent of the job).
    virtual void update_hook_percent(const std::string& name, std::uint16_t percent, std::uint16_t total) = 0;

    // The clipboard output and the owner's data buffer as sinks; nothing on failure (reported by the host).
    virtual std::unique_ptr<OutputSink> open_clipboard_output(std::uint32_t size) = 0;
    virtual bool finish_clipboard_output() = 0;
    virtual void discard_clipboard_output() = 0;
    virtual std::unique_ptr<OutputSink> open_data_buffer_output() = 0;
    // The hook auto-script job after a part went to the clipboard.
    virtual bool run_hook_auto_script(const std::string& input, std::uint32_t part, std::uint32_t total,
        std::uint32_t part_bytes) = 0;
    // The [Hook App] HookScriptData file deleted and its key removed.
    virtual void delete_hook_script_data() = 0;

    // The clock and the settings file.
    virtual LocalTime now() = 0;
    virtual std::uint32_t tick_count() = 0;
    virtual std::string ini_string(const std::string& section, const std::string& key, const std::string& fallback) = 0;
};

} // namespace vme::encode
