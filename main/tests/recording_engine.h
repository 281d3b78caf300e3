// An engine that records every call and answers from its own settings, and
// a port that records what the window would show and do.
#pragma once

#include <velmora/main_core.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmora::testing {

// Tests fill the public members before or during a job to choose the answers, then read the
// recorded ones afterwards. Nothing is encoded, decoded or played; a coding job does only what its
// hook does, and without a hook it returns 0 at once.
class RecordingEngine : public Engine {
public:
    // One list for all recorded calls, so the order between different methods can be checked too.
    // The progress and file name queries and the update hooks leave no trace here.
    std::vector<std::string> calls;
    // A test may write here directly to give the engine a starting value without adding a line to
    // calls. A flag that is missing reads as 0.
    std::map<EngineFlag, std::int16_t> flags;
    std::map<EngineText, std::string> texts;
    // Whole messages in the order shown, so caption, text and default answer can all be checked.
    std::vector<TellUser> told;
    std::map<std::string, int> answers; // text fragment -> answer of the box
    std::vector<std::pair<int, std::string>> report_lines; // kind, text
    // Runs inside each coding job (to stop or quit it meanwhile).
    std::function<std::int32_t(const std::string& input)> on_encode;
    // The hook must fill in the output name itself; it is cleared only when no hook is set.
    std::function<std::int32_t(const std::string& input, std::string& output)> on_decode;
    // When false, open_report still records the call but reports failure.
    bool report_opens { true };
    std::string done; // the summary of the last job
    // Runs when a box is shown, before it is answered.
    std::function<void(const TellUser&)> on_tell;

    std::vector<std::string> calls_named(const std::string& prefix) const;

    std::int16_t set(EngineFlag flag, std::int16_t value) override;
    std::string set(EngineText text, const std::string& value) override;
    std::int32_t set_bytes_per_file(std::int32_t bytes) override;
    std::int16_t sound_option(std::int16_t mode, const std::string& section, const std::string& prefix) override;
    std::int32_t set_memory_mode(std::int16_t mode, std::int16_t size_kb) override;
    void set_ao_flag() override { calls.push_back("VMESETENCAOFLAG()"); }
    void stop_encode() override { calls.push_back("VMESTOPENCODE()"); }
    void stop_decode() override { calls.push_back("VMESTOPDECODE()"); }
    void quit_decode() override { calls.push_back("VMEQUITDECODE()"); }
    void close_up_shop(bool encode) override { calls.push_back("VMECLOSEUPSHOP(" + std::to_string(encode) + ")"); }
    std::int32_t encode_file(bool clipboard, const std::string& input) override;
    std::int32_t decode_file(bool clipboard, const std::string& input, std::string& output_name) override;
    std::int16_t enable_email_mode(const std::string& spool) override
    {
        calls.push_back("VMEENABLEEMAILMODE(" + spool + ")");
        return 0;
    }
    bool open_report(bool encode, const std::string& directory) override;
    bool write_report(std::int16_t kind, bool new_line, const std::string& text) override;
    void view_report(bool encode) override { calls.push_back("VMEVIEWREPORT(" + std::to_string(encode) + ")"); }
    void close_report_files() override { calls.push_back("VMECLOSEREPORTFILES()"); }
    void set_total_job_percent(bool use_caller, std::uint16_t percent) override
    {
        calls.push_back("VMESETTOTALJOBPERCENT(" + std::to_string(use_caller) + "," + std::to_string(percent) + ")");
    }
    // The title is overwritten on each call; the test chooses only the returned code, which starts
    // at -1.
    std::int16_t update_info(std::string& title) override
    {
        title = "Velmora";
        return update_code;
    }
    // Stays at the value the test set, so a hook that wants progress to move has to change
    // file_percent itself.
    std::uint16_t percent_data() override { return file_percent; }
    std::string input_file_data() override { return {}; }
    std::string output_file_data() override { return {}; }
    std::string done_text() override { return done; }
    void update_hook_percent(const std::string&, std::uint16_t, std::uint16_t) override { }
    void update_hook_title(const std::string&) override { }
    int tell_user(const TellUser& message) override;
    void play_sound(std::int16_t index) override { calls.push_back("VMEMMSOUND(" + std::to_string(index) + ")"); }
    std::string file_extension(const std::string& path) override;
    // 8.3 rules: a name of 1 to 8 plain characters, an extension of at most 3 after its dot.
    std::int16_t ok_file_name(std::string* dir, const std::string* name, std::string* ext) override;

    // Starts at 1, so a first query with mode -1 returns 1.
    std::int16_t sound { 1 };
    std::int16_t update_code { -1 };
    std::uint16_t file_percent { 0 };
};

// One object implements both interfaces, so it can be passed as the window and as the services of
// the same core. Actions are noted in lists or flags, questions are answered from fields the test
// sets, and files exist only in a map. No window is opened and no program runs.
class RecordingPort : public MainWindowPort, public ProgramServices {
public:
    std::vector<std::pair<UINT, WPARAM>> posted;
    std::vector<WindowLook> looks;
    std::vector<std::string> hints;
    std::vector<std::string> started;
    std::vector<std::string> opened;
    std::vector<UINT> beeps;
    std::vector<SuiteCommand> features;
    std::vector<bool> done_notices; // with_report of each
    // The files of this port, path to lines. Paths are compared exactly, letter case included, so
    // a test must use the same spelling as the code it checks.
    std::map<std::string, std::vector<std::string>> files;
    bool view_on_done { false };
    bool all_one_name_ok { true };
    bool minimized { false };
    bool enabled { true };
    bool quit_called { false };
    bool closed { false };
    bool drops_accepted { true };
    // WinExec reports success with values above 31, so 33 is a program that started; a test sets a
    // lower value for a failed start.
    UINT start_result { 33 };
    bool reachable { true };
    std::vector<std::string> terminal;           // lines for the terminal
    std::map<std::string, std::string> not_files; // path -> why it is no file
    std::vector<std::pair<std::uint32_t, ExitStatus>> forwarded;
    // Runs on each pump_messages call, which lets a test act in the middle of a job, as a person
    // would while messages are handled.
    std::function<void()> on_pump;
    HWND hooked_top { 0 };
    // Runs when a program starts (a stand-in for what it does).
    std::function<void(const std::string& command_line)> on_start;
    // Filled only by start_program_in, together with start_shows, so these two lists match index
    // by index. They match started only if no program was started through start_program directly.
    std::vector<std::string> start_directories;
    std::vector<int> start_shows;
    bool refuse_writes { false };
    // The ZIP prompt (it sets the encode input path); none: Cancel.
    std::function<bool()> zip_prompt;

    // A fixed number that is not 0, so code that checks for a window finds one; no real window
    // stands behind it.
    HWND window() override { return 100; }
    void pump_messages() override
    {
        if (on_pump)
            on_pump();
    }
    // The third parameter is dropped, so tests can compare only the message and its wParam.
    void post_message(UINT message, WPARAM wParam, LPARAM) override { posted.emplace_back(message, wParam); }
    void accept_drops(bool accept) override { drops_accepted = accept; }
    void apply_look(const WindowLook& look) override { looks.push_back(look); }
    void set_hint(const std::string& text) override { hints.push_back(text); }
    void set_title(const std::string&) override { }
    void show_progress(const ProgressView&) override { }
    void show_toggle_marks(const ToggleMarks&) override { }
    bool is_minimized() override { return minimized; }
    bool window_enabled() override { return enabled; }
    // From here on is_minimized answers true, since both use the same field; only the test can set
    // it back.
    void minimize() override { minimized = true; }
    void hide() override { }
    void message_beep(UINT type) override { beeps.push_back(type); }
    void bring_to_top(HWND window) override { hooked_top = window; }
    bool show_done(bool with_report) override
    {
        done_notices.push_back(with_report);
        return view_on_done;
    }
    bool ask_all_one_name() override { return all_one_name_ok; }
    bool ask_drag_drop_options() override { return true; }
    void copy_from_hooked_program(WPARAM, LPARAM) override { }
    // The command line is noted before on_start runs, so a program started from inside the hook
    // comes later in the list. The show value is ignored here.
    UINT start_program(const std::string& command_line, int) override
    {
        started.push_back(command_line);
        if (on_start)
            on_start(command_line);
        return start_result;
    }
    UINT start_program_in(const std::string& command_line, int show, const std::string& directory) override
    {
        start_directories.push_back(directory);
        start_shows.push_back(show);
        // Passes through start_program, so the command line is recorded and on_start runs for this
        // way of starting as well.
        return start_program(command_line, show);
    }
    bool write_lines(const std::string& path, const std::vector<std::string>& lines) override
    {
        // A refused write leaves an earlier entry for the same path as it was. A successful one
        // replaces all its lines and makes file_exists true.
        if (refuse_writes)
            return false;
        files[path] = lines;
        return true;
    }
    // With no prompt set the call is not made and the answer is false, the same as Cancel.
    bool ask_zip_name() override { return zip_prompt && zip_prompt(); }
    void shell_open(const std::string& path) override { opened.push_back(path); }
    bool file_exists(const std::string& path) override { return files.count(path) != 0; }
    void delete_file(const std::string& path) override { files.erase(path); }
    // No value means there is no such file; an empty list means the file is there but has no
    // lines.
    std::optional<std::vector<std::string>> read_lines(const std::string& path) override
    {
        auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<std::string> not_a_file(const std::string& path) override
    {
        auto found = not_files.find(path);
        return found == not_files.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    bool person_reachable() override { return reachable; }
    void tell_terminal(const std::string& line) override { terminal.push_back(line); }
    void forwarded_batch_ended(std::uint32_t ticket, ExitStatus status) override { forwarded.emplace_back(ticket, status); }
    // Any handle other than 0 counts as success; no memory is allocated, so free_shared_list has
    // nothing to do.
    HGLOBAL make_shared_list(const JobEntries&) override { return 77; }
    void free_shared_list(HGLOBAL) override { }
    void run_feature(SuiteCommand command, LPARAM) override { features.push_back(command); }
    void close_window() override { closed = true; }
    // Only sets a flag, so the test goes on running and can look at the state after the program
    // asked to end.
    void quit() override { quit_called = true; }

    bool was_posted(UINT message, WPARAM wParam) const;
};

// A settings file in a fresh temporary directory, reached as a Z: path.
class TempSettings {
public:
    TempSettings();
    // The directory belongs to one object, and the paths handed out point into it, so the object
    // is not copied.
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    const std::filesystem::path& directory() const { return m_dir.path(); }
    std::string dos_directory() const; // "Z:\...\" with a trailing backslash
    std::string ini_path() const { return dos_directory() + "velmora.ini"; }
    void write(const std::string& text) const; // the whole file
    std::string read() const;
    // Makes a new reader on each call. The second argument is the home directory, which a
    // directory key without a value falls back to.
    SettingsFile file() const { return SettingsFile(ini_path(), "c:\\velmora\\"); }

private:
    test_support::TempDir m_dir { "velmora-main-" };
};

// Keys of a settings file, "Section.Key" -> value, "<none>" for a missing key.
using IniKeys = std::map<std::string, std::string>;
void expect_ini_keys(const SettingsFile& file, const IniKeys& keys);

} // namespace velmora::testing
