// A host for encode jobs in tests: DOS paths under "c:\" map to a fresh
// temporary directory, forms answer from scripted queues, the report and
// the messages are recorded.
#pragma once

#include "encode/encode_host.h"
#include "encode/encode_job.h"
#include "encode/report_files.h"

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace encode_test {

using namespace vme::encode;

// Passes a fixed name prefix to the shared helper, so a FakeHost gets its directory without an
// argument from the test.
class TempDir : public test_support::TempDir {
public:
    TempDir()
        : test_support::TempDir("vme-encode-")
    {
    }
};

using test_support::read_file;
using test_support::write_file;
std::string sample(std::size_t size, unsigned seed = 1);

// One object serves both interfaces, so the outputs of a job and its report share one directory
// and one set of recordings. A test sets the public members below, runs encode, then reads back
// what was stored or counted.
class FakeHost : public EncodeHost, public ReportIo {
public:
    FakeHost();

    // "c:\out\a.uue" -> <temp>/out/a.uue
    std::filesystem::path local(const std::string& dos_path) const;
    // Only puts the drive in front and converts no separators: out\a.uue becomes c:\out\a.uue.
    std::string dos(const std::string& relative) const { return "c:\\" + relative; }
    std::string put(const std::string& relative, std::string_view contents);
    // Every path open_output was asked for, as the engine spelled it.
    std::vector<std::string> opened_outputs;

    // EncodeHost
    int tell_user(const Message& message) override;
    void write_report(std::string_view text, bool new_line) override;
    // Reads the same slots that reports is built on, so switching encode_on in a test changes the
    // setting for the host and the report code together.
    bool report_on() override { return reports_slots.encode_on; }
    void question_sound() override { ++question_sounds; }
    std::unique_ptr<InputFile> open_input(const std::string& path) override;
    bool exists(const std::string& path) override;
    std::optional<std::uint8_t> attributes(const std::string& path) override;
    bool set_attributes(const std::string& path, std::uint8_t attributes) override;
    std::unique_ptr<OutputFile> open_output(const std::string& path, OpenMode mode) override;
    bool append_text(const std::string& path, std::string_view text) override;
    bool remove_file(const std::string& path) override;
    bool directory_ok(std::string& dir) override;
    std::string current_directory() override { return cwd; }
    // Stored without a check that the directory exists; current_directory hands the same text
    // back.
    void set_current_directory(const std::string& dir) override { cwd = dir; }
    std::optional<ExistsAnswer> ask_file_exists(const std::string& text) override;
    std::optional<std::string> ask_new_file_name(const std::string& name) override;
    std::optional<std::string> ask_descriptive_name(const std::string& name) override;
    std::optional<std::string> choose_directory(const std::string& title, const std::string& start) override;
    std::optional<std::vector<std::string>> ask_description() override;
    std::optional<std::string> choose_content_type(const std::string& name, std::span<const std::uint8_t> sample) override;
    void post_engine_update() override { ++updates; }
    void pump_messages() override;
    void send_suite_command(std::uint16_t code, std::int32_t lparam) override { suite_commands.emplace_back(code, lparam); }
    // Only the percentage is kept, in call order; the other two arguments are dropped.
    void update_hook_percent(const std::string&, std::uint16_t percent, std::uint16_t) override { percents.push_back(percent); }
    std::unique_ptr<OutputSink> open_clipboard_output(std::uint32_t size) override;
    bool finish_clipboard_output() override;
    // Drops only the text still being gathered; what clipboard already holds stays.
    void discard_clipboard_output() override { clipboard_pending.clear(); }
    std::unique_ptr<OutputSink> open_data_buffer_output() override;
    // Answers success without running a script, so a job that uses this hook goes on as if the
    // script had worked.
    bool run_hook_auto_script(const std::string&, std::uint32_t, std::uint32_t, std::uint32_t) override { return true; }
    void delete_hook_script_data() override {}
    LocalTime now() override;
    // A constant, so values built from the tick count repeat from run to run and cannot tell two
    // calls apart.
    std::uint32_t tick_count() override { return 4242; }
    std::string ini_string(const std::string& section, const std::string& key, const std::string& fallback) override;

    // ReportIo
    std::unique_ptr<ReportFile> open(const std::string& path, OpenMode mode) override;
    std::optional<std::vector<std::string>> read_lines(const std::string& path, std::size_t max_line) override;
    // Forwards to the EncodeHost method, so a file is removed the same way through either
    // interface.
    bool remove(const std::string& path) override { return remove_file(path); }
    void write_ini(const std::string& section, const std::string& key, const std::string& value) override;
    void delete_ini(const std::string& section, const std::string& key) override;
    // Lies under c:\, so a path built from it also maps into the temporary directory.
    std::string windows_directory() override { return "c:\\windows"; }
    bool start_program(const std::vector<std::string>& argv) override;
    void show_viewer_window(const std::string& path) override { viewer_windows.push_back(path); }

    // Runs VMEENCODEFILE with the settings.
    std::uint32_t encode(const std::string& dos_input, bool to_clipboard = false);

    // Declared first, so it is built before the members below and destroyed after them.
    TempDir temp;
    JobSettings settings;
    EncodeState state;
    // Must stay before reports, whose initialiser takes it, because members are built in the order
    // they are declared.
    ReportSlots reports_slots;
    // Gets *this while the members below, such as ini and messages, are not built yet, so
    // constructing it must not call host methods that use them.
    Reports reports { reports_slots, *this };
    std::string cwd { "c:\\" };

    std::vector<Message> messages;
    std::deque<int> box_answers;                 // answers of shown boxes (else the default)
    // An entry can itself be nullopt, which is a scripted answer too and differs from a queue with
    // no entries left.
    std::deque<std::optional<ExistsAnswer>> exists_answers;
    std::deque<std::optional<std::string>> new_names;
    // A single value, not a queue; it starts as nullopt, so a test that wants a description has to
    // set one.
    std::optional<std::vector<std::string>> description;
    std::optional<std::string> content_type { "application/octet-stream" };
    std::function<void(FakeHost&)> on_pump;
    std::map<std::string, std::uint8_t> hidden_system; // extra attribute bits by local path
    std::map<std::string, std::string> ini;           // "Section/Key" -> value
    std::vector<std::vector<std::string>> started;
    bool start_succeeds { true };
    std::vector<std::string> viewer_windows;
    std::vector<std::pair<std::uint16_t, std::int32_t>> suite_commands;
    std::vector<std::uint16_t> percents;
    std::string clipboard;
    // Kept apart from clipboard so that a discarded output leaves the earlier clipboard text in
    // place.
    std::string clipboard_pending;
    std::vector<std::string> data_blocks;
    std::string data_buffer_text;   // what the data-buffer sink collects besides its blocks
    std::size_t disk_room { SIZE_MAX }; // bytes the outputs take before writes fail
    // No test input reaches the default offset, so reads fail only when a test lowers it.
    std::uint64_t input_readable { UINT64_MAX }; // a read of an input reaching this offset fails
    int question_sounds { 0 };
    int updates { 0 };
    int pumps { 0 };
    int clock_ms { 0 };
};

// The report text the host recorded in the report file, or "".
std::string report_text(FakeHost& host);

} // namespace encode_test
