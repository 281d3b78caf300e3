// What a decode job needs from the engine around it and from the platform:
// message boxes and sounds, the decode report, the message pump and the
// owner's messages, the engine's forms, the clipboard, repair scripts, the
// engine's settings file, and files by DOS path. Every call has a quiet
// default so that a test host overrides only what it watches.
#pragma once

#include <file_port/port_file.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vme::decode {

// Message-box styles, buttons and sound indexes as the platform numbers them.
inline constexpr unsigned kMbOk = 0x0000;
inline constexpr unsigned kMbOkCancel = 0x0001;
inline constexpr unsigned kMbYesNoCancel = 0x0003;
inline constexpr unsigned kMbYesNo = 0x0004;
inline constexpr unsigned kMbIconError = 0x0010;
inline constexpr unsigned kMbIconQuestion = 0x0020;
inline constexpr unsigned kMbIconWarning = 0x0030;
inline constexpr unsigned kMbIconInformation = 0x0040;
inline constexpr unsigned kMbDefButton2 = 0x0100;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kSoundWarning = 6;
inline constexpr int kSoundError = 7;
inline constexpr int kSoundQuestion = 9;

// Levels of a message: shown at interaction level High only (0), at High
// and Medium (1), or at every level (2).
inline constexpr int kLevelHigh = 0;
inline constexpr int kLevelMedium = 1;
inline constexpr int kLevelEvery = 2;

struct UserMessage {
    std::string text;
    std::string caption { "Velmora" };
    unsigned style { kMbOk };
    unsigned beep { 0 };
    int sound { 0 };
    int default_answer { 0 };
    int level { kLevelHigh };
};

// A message with its icon, which the box also beeps with.
inline UserMessage message_box(std::string text, unsigned icon, int sound, int level, unsigned buttons = kMbOk, int answer = 0,
    std::string caption = "Velmora")
{
    return UserMessage { std::move(text), std::move(caption), buttons | icon, icon, sound, answer, level };
}

// Answers of the "file exists" form.
inline constexpr int kExistsOverwrite = 20;
inline constexpr int kExistsRename = 21;
inline constexpr int kExistsSkip = 22;
inline constexpr int kExistsCancel = 2;

class InputFile {
public:
    virtual ~InputFile() = default;
    virtual std::optional<std::size_t> read(unsigned char* dest, std::size_t max) = 0;
    virtual bool seek(std::uint64_t offset) = 0;
    virtual std::uint64_t size() const = 0;
    // The file read; nothing when it cannot be told.
    virtual std::optional<FileIdentity> identity() const { return std::nullopt; }
    // True for a file that may be read from a helper thread while the job
    // goes on; nothing else touches it until that read is done.
    virtual bool reads_in_background() const { return false; }
};

class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual bool write(const unsigned char* data, std::size_t count) = 0;
    virtual bool seek(std::uint64_t offset) = 0;
    virtual std::uint64_t size() const = 0;
    virtual bool truncate(std::uint64_t size) = 0;
    // False when written data did not reach the disk. A staged file takes
    // its name here.
    virtual bool close() = 0;
    // A staged file is dropped and its name keeps what it held; false for a
    // file written in place.
    virtual bool discard() { return false; }
    // True for a file that may be written from a helper thread while the
    // job goes on; nothing else touches it until that write is done.
    virtual bool writes_in_background() const { return false; }
};

// Files by DOS path ("c:\dir\name.ext").
class DecodeFiles {
public:
    virtual ~DecodeFiles() = default;
    virtual std::unique_ptr<InputFile> open_read(const std::string& path) = 0;
    // A new file; one that `path` names only once it is closed (see OutputFile).
    virtual std::unique_ptr<OutputFile> create(const std::string& path) = 0;
    // True when `path` names the file `file` (itself or through a link).
    virtual bool names_file(const std::string& /*path*/, const FileIdentity& /*file*/) { return false; }
    virtual bool file_exists(const std::string& path) = 0;
    virtual bool directory_exists(const std::string& dir) = 0;
    virtual std::optional<int> attributes(const std::string& path) = 0;
    virtual bool set_attributes(const std::string& path, int attributes) = 0;
    virtual bool remove(const std::string& path) = 0;
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual std::optional<std::uint64_t> free_space(const std::string& dir) = 0;
    virtual std::optional<std::uint64_t> file_size(const std::string& path) = 0;
};

class DecodeHost {
public:
    virtual ~DecodeHost() = default;

    virtual DecodeFiles& files() = 0;

    // The engine's message routine: the sound always, then the box when
    // the message's level is not below the interaction level, else the
    // default answer.
    virtual int tell_user(const UserMessage& message, int interaction_level)
    {
        play_sound(message.beep, message.sound);
        return message.level >= interaction_level ? show_box(message) : message.default_answer;
    }
    // A box that passed the interaction-level test.
    virtual int show_box(const UserMessage& message) { return message.default_answer; }
    virtual void play_sound(unsigned /*beep*/, int /*sound_index*/) { }

    virtual bool report_open() const { return false; }
    virtual void write_report(std::string_view /*text*/, bool /*new_line*/) { }

    virtual void pump_messages() { }
    virtual void post_engine_update() { }
    virtual void post_decode_buffer_needed(unsigned /*message*/) { }
    // A host that runs the data-buffer protocol itself fills `dest` with the
    // owner's next block and answers its valid bytes (0 ends the input).
    virtual bool owns_buffer_protocol() const { return false; }
    virtual std::size_t request_buffer_block(unsigned char* /*dest*/) { return 0; }
    virtual void send_suite_command(int /*code*/, int /*lparam*/) { }
    virtual void progress(int /*percent*/, std::string_view /*display_name*/) { }

    // The file-name form; nullopt when cancelled.
    virtual std::optional<std::string> ask_file_name(std::string_view name) { return std::string(name); }
    // The "file exists" form.
    virtual int ask_file_exists(std::string_view /*text*/) { return kExistsSkip; }
    // The directory form; nullopt when cancelled.
    virtual std::optional<std::string> ask_directory(std::string_view /*caption*/, std::string_view /*start*/)
    {
        return std::nullopt;
    }
    // The form that asks for the next part file; a full path or nullopt.
    virtual std::optional<std::string> ask_next_file(std::string_view /*directory*/) { return std::nullopt; }

    virtual std::optional<std::string> clipboard_text() { return std::nullopt; }
    // The same text without a message or a recorded error: a look for format detection.
    virtual std::optional<std::string> peek_clipboard_text() { return clipboard_text(); }
    virtual void put_on_clipboard(std::string_view /*text*/) { }

    virtual void create_repair_script(std::string_view /*output_path*/, std::uint32_t /*offset*/, int /*code_type*/) { }

    // [Decode] keys of the engine's settings file.
    virtual int read_setting(std::string_view /*key*/, int fallback) { return fallback; }
    virtual void write_setting(std::string_view /*key*/, int /*value*/) { }
};

} // namespace vme::decode
