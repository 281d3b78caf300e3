// The main program's readers of outside text: the command text of a start
// or of a second instance's forwarded block (the first line of the input),
// and a list file named by "@name" (the rest of the input, one name a line).
// Words split and joined come back as they were; a list file gives names of
// at most 255 characters, each absolute or taken beside the list.
#include "fuzz_support.h"

#include <velmora/main_core.h>
#include <velmora/program_services.h>

#include <win/module.h>

#include <string>
#include <vector>

namespace {

using namespace velmora;

// An engine that does nothing and answers the defaults.
class QuietEngine final : public Engine {
public:
    // The setters drop their value and answer 0 or an empty text, so no setting made by one input
    // reaches the next through the engine.
    std::int16_t set(EngineFlag, std::int16_t) override { return 0; }
    std::string set(EngineText, const std::string&) override { return {}; }
    std::int32_t set_bytes_per_file(std::int32_t) override { return 0; }
    std::int16_t sound_option(std::int16_t, const std::string&, const std::string&) override { return 0; }
    std::int32_t set_memory_mode(std::int16_t, std::int16_t) override { return 0; }
    void set_ao_flag() override { }
    void stop_encode() override { }
    void stop_decode() override { }
    void quit_decode() override { }
    void close_up_shop(bool) override { }
    std::int32_t encode_file(bool, const std::string&) override { return 0; }
    std::int32_t decode_file(bool, const std::string&, std::string&) override { return 0; }
    std::int16_t enable_email_mode(const std::string&) override { return 0; }
    bool open_report(bool, const std::string&) override { return false; }
    bool write_report(std::int16_t, bool, const std::string&) override { return false; }
    void view_report(bool) override { }
    void close_report_files() override { }
    void set_total_job_percent(bool, std::uint16_t) override { }
    std::int16_t update_info(std::string&) override { return 0; }
    std::uint16_t percent_data() override { return 0; }
    std::string input_file_data() override { return {}; }
    std::string output_file_data() override { return {}; }
    std::string done_text() override { return {}; }
    void update_hook_percent(const std::string&, std::uint16_t, std::uint16_t) override { }
    void update_hook_title(const std::string&) override { }
    // Questions are answered at once with the default the message carries, so a run never waits
    // for a person.
    int tell_user(const TellUser& message) override { return message.default_answer; }
    void play_sound(std::int16_t) override { }
    std::string file_extension(const std::string&) override { return {}; }
};

// A window that shows nothing and that nobody can reach. (Written without
// "override" so that it builds while the port gains members.)
class QuietWindow final : public MainWindowPort {
public:
    // No window handle exists; code that takes one from here gets 0.
    HWND window() { return 0; }
    void pump_messages() { }
    void post_message(UINT, WPARAM, LPARAM) { }
    void accept_drops(bool) { }
    void apply_look(const WindowLook&) { }
    void set_hint(const std::string&) { }
    void set_title(const std::string&) { }
    void show_progress(const ProgressView&) { }
    void show_toggle_marks(const ToggleMarks&) { }
    bool is_minimized() { return false; }
    bool window_enabled() { return true; }
    void minimize() { }
    void hide() { }
    void message_beep(UINT) { }
    void bring_to_top(HWND) { }
    // The three dialogs answer false, without being shown.
    bool show_done(bool) { return false; }
    bool ask_all_one_name() { return false; }
    bool ask_drag_drop_options() { return false; }
    void copy_from_hooked_program(WPARAM, LPARAM) { }
    bool person_reachable() { return false; }
    void tell_terminal(const std::string&) { }
    void run_feature(SuiteCommand, LPARAM) { }
    void close_window() { }
    void quit() { }
};

// Services whose only file is the list file.
class ListServices final : public ProgramServices {
public:
    // Set by check_list_file before the core runs, and handed out by read_lines.
    std::vector<std::string> list_lines;

    UINT start_program(const std::string&, int) { return 0; }
    void shell_open(const std::string&) { }
    bool file_exists(const std::string&) { return false; }
    void delete_file(const std::string&) { }
    std::optional<std::vector<std::string>> read_lines(const std::string& path)
    {
        // The path must match exactly, letter case included. Any other path gives nullopt, while
        // an empty list file gives an empty vector, so the two cases stay distinct.
        if (path != kListPath)
            return std::nullopt;
        return list_lines;
    }
    std::optional<std::string> not_a_file(const std::string&) { return std::nullopt; }
    HGLOBAL make_shared_list(const JobEntries&) { return 0; }
    void free_shared_list(HGLOBAL) { }
    void forwarded_batch_ended(std::uint32_t, ExitStatus) { }

    // The folder of this path is the one check_list_file expects in front of relative names;
    // change both together.
    static constexpr const char* kListPath = "C:\\LISTS\\JOBS.LST";
};

// The lines as the window reads a list file: without CR, cut at 255.
std::vector<std::string> lines_of(std::string_view text)
{
    // Empty lines in the middle are kept, but a final line end adds none: "a\n\nb\n" gives "a", ""
    // and "b".
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string line(text.substr(0, end));
        // The CR goes before the cut, so a line of 255 characters and a CR keeps all its
        // characters.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.substr(0, 255));
        if (end == std::string_view::npos)
            break;
        // Taking the newline off as well makes each round shorten the text, which ends the loop.
        text.remove_prefix(end + 1);
    }
    return lines;
}

// True for a name with a colon and a backslash after its first character, or with a leading
// backslash. "C:\A" and "\A" pass; "C:A" doesn't, being relative to the drive's current directory.
bool is_absolute_dos_path(const std::string& name)
{
    return (name.size() >= 3 && name[1] == ':' && name[2] == '\\') || (!name.empty() && name[0] == '\\');
}

// Gives relative names a fixed folder, so the result doesn't depend on a real current directory:
// "A.TXT" becomes "C:\WORK\A.TXT".
std::string absolute_name(const std::string& name) { return is_absolute_dos_path(name) ? name : "C:\\WORK\\" + name; }

// Parses the text as it came and again after its names are made absolute, then compares the two
// results.
void check_command_text(const std::string& text)
{
    const CommandText parsed = parse_command_text(text);
    if (parsed.kind == CommandTextKind::FileNames) {
        fuzz::require(!parsed.names.empty());
        // Joining must quote or escape whatever splitting would break apart, or names would change
        // on their way through a command line.
        fuzz::require(win::split_command_line(win::join_command_line(parsed.names)) == parsed.names);
    }
    const std::string absolute = absolute_command_text(text, absolute_name);
    const CommandText again = parse_command_text(absolute);
    // Only the counts are compared, because the names themselves may have gained a folder. The
    // kind is tested on both sides, since the rewritten text may be read as another kind.
    if (parsed.kind == CommandTextKind::FileNames && again.kind == CommandTextKind::FileNames)
        fuzz::require(again.names.size() == parsed.names.size());
    (void)is_reset_request(parsed.names);
}

// Runs the command as a second instance's text, then the list file through "@name", and checks the
// jobs that result. The core is new for each input, and the three objects it is given are declared
// first so that they outlive it.
void check_list_file(const std::string& command, std::string_view list)
{
    QuietEngine engine;
    QuietWindow window;
    ListServices services;
    services.list_lines = lines_of(list);
    MainCore core(engine, window, services, SettingsFile("C:\\NOWHERE\\VELMORA.INI", "c:\\velmora\\"));
    core.second_instance(command);
    // Clears what the forwarded command left behind, so the entries checked below come from the
    // list file.
    core.state() = {};
    core.process_command_text("@" + std::string(ListServices::kListPath));
    for (const JobEntry& entry : core.state().current_list) {
        // The limit applies to the finished name, folder included: a relative name of 250
        // characters would grow to 259 with "C:\LISTS\" before it, and must not appear as an
        // entry.
        fuzz::require(!entry.name.empty() && entry.name.size() <= 255);
        fuzz::require(is_absolute_dos_path(entry.name) || entry.name.starts_with("C:\\LISTS\\"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text_of(data, size);
    const auto end = text.find('\n');
    const std::string command(text.substr(0, end));
    check_command_text(command);
    // Input without a newline is all command, and the list is then empty. The list can hold
    // further newlines, as only the first one divides the input.
    check_list_file(command, end == std::string_view::npos ? std::string_view() : text.substr(end + 1));
    return 0;
}
