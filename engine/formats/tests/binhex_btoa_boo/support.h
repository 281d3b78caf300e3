// Test hosts for whole encode and decode jobs over one in-memory DOS disk,
// so that what an encode job writes a decode job can read back.
#pragma once

#include <formats/pass_table.h>

#include <decode/decode_engine.h>
#include <decode/decode_host.h>
#include <encode/encode_host.h>
#include <encode/encode_job.h>

#include <engine_test/memory_disk.h>
#include <engine_test/quiet_encode_host.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mac_test {

// Files by lower-case DOS path.
using Disk = engine_test::MemoryDisk;

// Every message shown, and answers by the start of a message's text.
struct Messages {
    std::vector<std::string> shown;
    std::vector<std::string> captions; // of the boxes shown, in the same order
    std::map<std::string, int> answers;
    int answer(const std::string& text, int fallback) const;
    bool any(std::string_view part) const;
};

class EncodeHost final : public engine_test::QuietEncodeHost {
public:
    explicit EncodeHost(Disk& disk)
        : m_disk(disk)
    {
    }

    int tell_user(const vme::encode::Message& message) override;
    void write_report(std::string_view text, bool new_line) override;
    std::unique_ptr<vme::encode::InputFile> open_input(const std::string& path) override;
    bool exists(const std::string& path) override { return m_disk.has(path); }
    std::optional<std::uint8_t> attributes(const std::string& path) override;
    bool set_attributes(const std::string& path, std::uint8_t attributes) override;
    std::unique_ptr<vme::encode::OutputFile> open_output(const std::string& path, vme::encode::OpenMode mode) override;
    bool append_text(const std::string& path, std::string_view text) override;
    bool remove_file(const std::string& path) override { return m_disk.erase(path); }
    bool directory_ok(std::string& dir) override;
    std::optional<std::string> ask_new_file_name(const std::string&) override { return std::nullopt; }
    std::optional<std::vector<std::string>> ask_description() override { return std::nullopt; }
    std::optional<std::string> choose_content_type(const std::string&, std::span<const std::uint8_t>) override;
    vme::encode::LocalTime now() override { return { 2026, 12, 21, 11, 30, 5, 120 }; }
    std::uint32_t tick_count() override { return 4242; }

    bool reported(std::string_view part) const;

    Messages messages;
    std::vector<std::string> report;
    int content_type_questions { 0 };

private:
    Disk& m_disk;
    std::string m_partial;
};

class DecodeHost final : public vme::decode::DecodeHost {
public:
    explicit DecodeHost(Disk& disk)
        : m_files(disk, engine_test::MemoryDecodeFiles::ReadOnly::Replace)
    {
    }
    vme::decode::DecodeFiles& files() override { return m_files; }
    int show_box(const vme::decode::UserMessage& message) override;
    bool report_open() const override { return true; }
    void write_report(std::string_view text, bool new_line) override;
    void pump_messages() override
    {
        if (on_pump)
            on_pump();
    }
    std::optional<std::string> clipboard_text() override { return clipboard; }
    void put_on_clipboard(std::string_view text) override { clipboard = std::string(text); }

    bool reported(std::string_view part) const;
    int count_reported(std::string_view part) const;

    Messages messages;
    std::vector<std::string> report;
    std::optional<std::string> clipboard;
    std::function<void()> on_pump;

private:
    engine_test::MemoryDecodeFiles m_files;
    std::string m_partial;
};

// Macappfc.dat and its backup on the same disk.
class DiskDataFiles final : public vme::mac::DataFiles {
public:
    explicit DiskDataFiles(Disk& disk)
        : m_disk(disk)
    {
    }
    std::optional<std::string> read(const std::string& path) override;
    bool write(const std::string& path, const std::string& bytes) override;
    bool rename(const std::string& from, const std::string& to) override { return m_disk.move(from, to); }
    bool remove(const std::string& path) override { return m_disk.erase(path); }
    bool exists(const std::string& path) override { return m_disk.has(path); }

private:
    Disk& m_disk;
};

// The encode settings of a plain job: no headers, output into the input's directory.
vme::encode::JobSettings plain_settings(int code_type);

// One encode job through the framework with the passes plugged in.
struct EncodeRun {
    std::uint32_t result { 0 };
    vme::encode::EncodeState state;
};
// Every format's encode passes as the encode job takes them, over `needs`
// (the built-in defaults when null).
std::vector<std::pair<int, vme::encode::Encoder>> encode_passes(std::shared_ptr<const vme::EncodePassNeeds> needs);

EncodeRun run_encode(EncodeHost& host, const vme::encode::JobSettings& settings, const std::string& input,
    std::shared_ptr<const vme::EncodePassNeeds> context = nullptr);

// A decode engine with the passes plugged in, at interaction level Low, output into c:\out\.
struct DecodeRig {
    DecodeRig(Disk& disk, int code_type, std::shared_ptr<const vme::EncodePassNeeds> context = nullptr);
    std::uint32_t decode(const std::string& path);

    DecodeHost host;
    vme::decode::DecodeEngine engine;
    std::string last_output;
};

inline std::uint16_t error_of(std::uint32_t result) { return static_cast<std::uint16_t>(result & 0xFFFFu); }
inline std::uint16_t warning_of(std::uint32_t result) { return static_cast<std::uint16_t>(result >> 16); }

// Bytes of a repeatable pattern that runs, zero runs and 0x90 bytes all occur in.
std::string sample(std::size_t size, unsigned seed = 1);

} // namespace mac_test
