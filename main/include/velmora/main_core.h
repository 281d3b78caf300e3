// The logic of the main window TVelmoraWin: its state, its looks, the
// progress display, the toggles, the command channel, the job lists and
// the batch driver, the command text of a start and the close rules. The
// window itself is a thin layer (MainWindowPort) that applies what this
// class decides, so that all of it runs in tests against a recording
// engine and a recording port.
#pragma once

#include <velmora/engine_api.h>
#include <velmora/exit_status.h>
#include <velmora/file_dialog.h>
#include <velmora/hook_port.h>
#include <velmora/job_entry.h>
#include <velmora/messages.h>
#include <velmora/program_services.h>
#include <velmora/settings.h>

#include <win/types.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class ScriptLines;
struct ScriptCommand;

// The three looks of the window.
enum class MenuBar {
    Main,     // MAIN_MENU, idle
    StopQuit, // STOP_QUIT, busy
    Idle,     // IDLE_MENU with a waiting or hooked text
};

struct WindowLook {
    MenuBar menu { MenuBar::Main };
    bool buttons_enabled { true };   // every speed button but Stop and Quit
    bool stop_quit_enabled { false };
    std::string idle_caption;        // nm_Idle's caption in the Idle look
    bool operator==(const WindowLook&) const = default;
};

// What the progress display shows after a WM_ENGINEUPDATE.
struct ProgressView {
    std::string input_file;
    std::string output_file;
    std::uint16_t file_percent { 0 };
    std::uint16_t job_percent { 0 };
    bool operator==(const ProgressView&) const = default;
};

// The marks of the three toggles (menu items and on/off buttons).
// Command ids of the Stop and Quit menu items.
inline constexpr WPARAM kStopItemId = 301;
inline constexpr WPARAM kQuitItemId = 302;

struct ToggleMarks {
    bool auto_email { false };
    bool tandrel_first { false };
    bool prompt_drag_drop { false };
    bool operator==(const ToggleMarks&) const = default;
};

// What the window does for the logic.
// How the destinations form ended: every part queued, cancelled (or no
// data file to queue), or a queueing failure the form has reported.
enum class MailPostOutcome { Queued, Cancelled, Failed };

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;

    virtual HWND window() = 0;
    virtual void pump_messages() = 0;
    virtual void post_message(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void accept_drops(bool accept) = 0;
    virtual void apply_look(const WindowLook& look) = 0;
    virtual void set_hint(const std::string& text) = 0;
    virtual void set_title(const std::string& text) = 0;
    virtual void show_progress(const ProgressView& view) = 0;
    virtual void show_toggle_marks(const ToggleMarks& marks) = 0;
    virtual bool is_minimized() = 0;
    // False while a modal dialog or message box of this program is open.
    virtual bool window_enabled() = 0;
    virtual void minimize() = 0;
    virtual void hide() = 0;
    virtual void message_beep(UINT type) = 0;
    virtual void bring_to_top(HWND window) = 0;

    // Job-done notice; true when View Report File was chosen.
    virtual bool show_done(bool with_report) = 0;
    // All-in-one name prompt; true on OK (the engine then has the name).
    virtual bool ask_all_one_name() = 0;
    // Drag-and-drop prompt; true on OK (it may have changed the settings).
    virtual bool ask_drag_drop_options() = 0;
    // The ZIP name prompt (TZIP_NAME); true on OK, when the encode input
    // path holds the archive's name.
    virtual bool ask_zip_name() { return false; }
    // The E-Mail/Post destinations of the encoded job (TEMailPostToForm).
    virtual MailPostOutcome ask_mail_destinations() { return MailPostOutcome::Cancelled; }
    // The directory dialog; the chosen directory (with its backslash).
    virtual std::optional<std::string> ask_directory(const std::string& title, const std::string& start)
    {
        (void)title, (void)start;
        return std::nullopt;
    }
    // One of the file dialogs (TVMEDialog) starting in `initial_dir` with
    // `file_name`; its hook reads and changes `shared`. Without one, the
    // dialog is taken as cancelled.
    virtual FileDialogOutcome run_file_dialog(FileDialogKind kind, const std::string& initial_dir, const std::string& file_name,
        FileDialogShared& shared)
    {
        (void)kind, (void)initial_dir, (void)file_name, (void)shared;
        return {};
    }
    // Codes 3 and 4: has the hooked program copy its selection (or all of
    // its text) to the clipboard.
    virtual void copy_from_hooked_program(WPARAM code, LPARAM lParam) = 0;

    // False when nobody can answer the window: no display that draws and
    // no answer script.
    virtual bool person_reachable() = 0;
    // A line for the terminal the program was started from (standard error).
    virtual void tell_terminal(const std::string& line) = 0;

    // The parts of the suite that live elsewhere (script, tools, forms, help,
    // hooking); the window carries out what it can.
    virtual void run_feature(SuiteCommand command, LPARAM lParam) = 0;
    virtual void close_window() = 0;
    virtual void quit() = 0; // WM_QUIT to this program
};

// A window that a hook search takes: its title is [Hook App] AppName
// exactly (same case and length) or, without ExactMatch, begins with it
// ignoring case; it has no parent and has a menu.
struct HookMatch {
    std::string name;
    bool exact { false };
    bool matches(const TopLevelWindow& window) const;
};

// The programs a settings file names ([Velmora] Viewer, the ZIP and UNZIP
// programs, [Hook App] AppPath, velmora.exe and Velmora_Engine_Extension,
// the virus scanner) where it differs from the current one, as
// "[Section] Key=value".
std::vector<std::string> programs_named_anew(const SettingsFile& current, const SettingsFile& candidate);

class MainCore {
public:
    MainCore(Engine& engine, MainWindowPort& port, ProgramServices& services, SettingsFile settings);

    // ---- state ----
    struct State {
        bool encoding { false };
        bool decoding { false };
        bool quit_encode { false };
        bool quit_decode { false };
        bool file_manager_mode { false };
        bool sub_task_active { false };
        bool all_in_one_started { false };
        bool script_running { false };
        bool last_file { false };
        bool startup_incomplete { false };
        std::uint16_t total_job_percent { 0 };
        bool hook_command_active { false };
        bool floating_menu_mode { false };
        bool hooked { false };
        HWND hooked_window { 0 };
        bool inserting { false };
        bool clipboard_mode { false };
        bool encode_report_open { false };
        bool decode_report_open { false };
        bool multi_encode { false };
        bool multi_decode { false };
        // A batch has been queued (WM_RUNBATCH or WM_RUNSORTER posted) and
        // has not ended yet.
        bool batch_pending { false };
        // The question whether to run a decoded file is open.
        bool asking_run_decoded { false };
        // A newer shell runs (module MSGSRV32 or WINSERV loaded at start).
        bool newer_shell { false };
        // The page the configuration notebook opens on ([Velmora] LastActivePage).
        int configuration_page { 0 };
        std::string encode_input { "*.*" };
        std::string decode_input { "*.*" };
        std::string current_file;
        JobEntries current_list;
    };
    State& state() { return m_state; }
    const State& state() const { return m_state; }
    OptionMirrors& mirrors() { return m_mirrors; }
    DecodeExtensionTable& extensions() { return m_extensions; }
    const SettingsFile& settings() const { return m_settings; }
    Engine& engine() { return m_engine; }
    ProgramServices& services() { return m_services; }
    std::string spool_directory() const;

    void apply_configuration();
    // The hook modes and the floating menu work through the port (none: no hooking).
    void set_hook_port(HookPort* port) { m_hook = port; }
    void set_use_double_hooks(std::function<void(bool)> use) { m_use_double_hooks = std::move(use); }

    // ---- looks (Part of the main window) ----
    bool busy_guard_enter();
    void busy_guard_leave(WPARAM wParam = 0);
    void show_job_ui();
    void show_sub_task_ui(const std::string& text);
    void show_hooked_ui();
    void idle_ui();
    void update_toggle_marks();
    // WM_ENGINEUPDATE; wParam is the menu item whose hint stays.
    void engine_update(WPARAM wParam = 0);
    static std::string status_text(int update_code);

    // ---- toggles and commands ----
    void set_email_on_encode();
    void set_tandrel_first();
    void toggle_prompt_drag_drop();
    void stop_processing();
    void quit_all();

    // WM_SUITECOMMAND; codes 42 to 44 come with the list their block held
    // (nullopt when it could not be read).
    void suite_command(WPARAM code, LPARAM lParam, std::optional<JobEntries> received_list = std::nullopt);

    // ---- command text ----
    // Acts on a command text of this start (ticket 0) or a forwarded one
    // (the ticket its batch's status goes back under). A text that arrives
    // while a batch is queued or runs waits until it has ended.
    void process_command_text(const std::string& text, std::uint32_t ticket = 0);
    // WM_SECONDINSTANCE with the block's text.
    void second_instance(const std::string& text, std::uint32_t ticket = 0);
    std::size_t waiting_command_texts() const { return m_waiting_texts.size(); }
    // A batch, a job, a script, a companion wait, a command of the hooked
    // program, the run-decoded question or a modal dialog is under way: a
    // forwarded text must wait for it.
    bool job_under_way() const;
    // Carries out the texts that waited, when nothing is under way any more
    // (the window is enabled again after a modal dialog).
    void resume_waiting_texts() { run_waiting_text(); }

    // ---- job sources and the batch ----
    // File > Encode... and File > Decode...: the file dialog, then the batch
    // of the files chosen there (or the clipboard).
    void encode_from_dialog();
    void decode_from_dialog();
    // File > Script...: the chosen scripts run.
    void script_from_dialog();
    bool build_job_list(JobKind kind);
    void run_batch(WPARAM& wParam);
    void run_sorter();
    void sorter_done(std::optional<JobEntries> entries);
    void run_job_list(JobKind kind, JobEntries entries);
    void drop_files(const std::vector<std::string>& names);
    void encode_one(WPARAM& wParam);
    void decode_one(WPARAM& wParam);
    void scan_decoded_files();
    // Keeps the path of the decode report that is about to close for the scanner link.
    void remember_scan_report();
    void enable_mail_spooling();
    void queue_to_daemon(WPARAM wParam);

    // ---- hook modes ----
    // Hooks in the mode [Hook App] chooses; true when hooked.
    bool hook();
    // Takes the hook away (when hooked) and shows the main window normally.
    void unhook();
    // WM_AUTOHOOK: hooks, then hides or minimises after [Hook App] Delay.
    void auto_hook();
    // Code 40: File Manager has loaded the extension.
    void start_file_manager_mode(HWND file_manager);
    // The window to hook, found among the top-level windows or started.
    HWND find_target();
    void add_to_exclusion_lists();

    // ---- command scripts ----
    // WM_RUNSCRIPTS: every script of the current job list, with the
    // settings file backed up before and put back after.
    void run_scripts();
    void run_command_script(const std::string& path);

    // ---- exit status and the end without a person ----
    // What the batches of this start (not the forwarded ones) came to.
    ExitStatus run_status() const { return m_run_status.status(); }
    // With nobody to use the window (no display, no answer script), an idle
    // window would wait for ever: it closes as CloseWhenDone would, after
    // saying why. Called whenever the program may have become idle.
    void close_if_nobody_can_use();
    // SIGINT or SIGTERM: Quit at once without asking; the texts that wait
    // are dropped. True when the window may close now, else it closes when
    // the running batch has ended.
    bool stop_for_signal();
    bool stopping() const { return m_stopping; }

    // ---- close rules ----
    // FormCloseQuery: true when the window may close. The caption of the
    // first item of the current menu bar tells which sub-task runs.
    bool close_query(const std::string& first_menu_caption);
    void close_accepted();
    bool script_abort_requested() const { return m_script_abort; }

private:
    enum class ScriptOutcome { Done, Failed, EndScript, Uncounted };
    class SettingsRestore;

    SettingsFile window_list() const;
    void suspend_settings();
    void resume_settings();
    void script_waiting_look();
    bool script_batch(JobKind kind, bool sorter_allowed);
    ScriptOutcome carry_out(const ScriptCommand& command, const std::string& path, ScriptLines& lines);
    bool use_script_settings(const std::string& path, const std::string& script);
    bool script_group(ScriptLines& lines);
    ScriptOutcome script_repair(ScriptLines& lines, bool fix, const std::string& path);
    int tell(const std::string& text, UINT style, int sound, int default_answer, int level, const std::string& caption = "Velmora");
    void done_sound();
    void end_of_batch(WPARAM& wParam, bool processed);
    void batch_failed();
    bool rebuild(const JobEntries& work, JobKind kind, JobEntries& into);
    bool is_decode_entry(const JobEntry& entry);
    bool open_decode_report();
    bool open_encode_report();
    void write_report_lines(const std::vector<std::string>& lines);
    void post_batch(bool sorter_allowed);
    void finish_batch();
    void run_waiting_text();
    bool read_list_file(const std::string& text);
    void tell_name_too_long(const std::string& name);
    // The status of a text or batch goes back to whoever started it.
    void deliver(std::uint32_t ticket, ExitStatus status);
    void begin_text(std::uint32_t ticket);
    void end_text_without_batch(ExitStatus status);
    void quit_batch(WPARAM& wParam, bool processed, bool reports);
    bool output_directory_refused(bool decode);
    void reset();
    void decode_from_hooked_program(WPARAM code, LPARAM lParam);
    FileDialogOutcome run_job_dialog(FileDialogKind kind);
    // The Arcvane ZIP link.
    bool arcvane_missing(std::string& message);
    bool zip_first(const JobEntries& entries);
    bool unzip_after(const std::string& decoded);
    bool write_arcvane_data(bool zip, const std::string& parameters, const std::string& paths, std::string& message);
    std::string run_arcvane(bool zip, UINT& started);
    void report_lines(bool encode, const std::vector<std::string>& lines);
    void end_dialog_job(bool encode);

    Engine& m_engine;
    MainWindowPort& m_port;
    ProgramServices& m_services;
    SettingsFile m_settings;
    State m_state;
    OptionMirrors m_mirrors;
    DecodeExtensionTable m_extensions;
    std::function<void(bool)> m_use_double_hooks;
    HookPort* m_hook { nullptr };
    // Yes to ending the running script at close: the close follows the restore.
    bool m_close_after_script { false };
    struct WaitingText {
        std::string text;
        std::uint32_t ticket { 0 };
    };
    std::deque<WaitingText> m_waiting_texts;
    bool m_script_abort { false };
    bool m_close_after_batches { false };
    bool m_stopping { false };
    bool m_ran_batch { false };
    // The decode report of the batch that ended last: the scanner link
    // writes what it finds into it.
    std::string m_scan_report;
    // TANDREL was started and has not answered yet: only then is its
    // WM_SORTERDONE taken.
    bool m_sorter_running { false };
    bool m_took_text { false };
    bool m_said_closing { false };
    // The text whose batch is being built or runs, and what it has come to.
    std::uint32_t m_batch_ticket { 0 };
    RunStatus m_batch_status;
    RunStatus m_run_status;
};

// ---- The command channel ----

enum class CommandVerdict {
    Ignore, // not accepted: dropped without a sound
    Beep,   // accepted but not a known code
    Carry,  // carried out
};
CommandVerdict judge_command(WPARAM code, LPARAM lParam, bool hooked);
bool is_known_command(WPARAM code);

// ---- The command text of a start ----

enum class CommandTextKind {
    Empty,
    FileManagerStart, // "Velmora_Engine_Extension"
    HelpKeyStart,     // "Velmora_Help_Key"
    ListFile,         // "@name"
    FileNames,
};

struct CommandText {
    CommandTextKind kind { CommandTextKind::Empty };
    std::string list_file;
    std::vector<std::string> names;
};
CommandText parse_command_text(const std::string& text);

// Whether a start's parameters ask a running instance to reset.
bool is_reset_request(const std::vector<std::string>& parameters);

// The command text with every file name made absolute by `absolute` (the
// caller's directory), so that it means the same in another task.
std::string absolute_command_text(const std::string& text, const std::function<std::string(const std::string&)>& absolute);

} // namespace velmora
