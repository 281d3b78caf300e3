// Command scripts: WM_RUNSCRIPTS runs the scripts of the current job list
// with the settings file backed up and put back afterwards; each script's
// blocks are read line by line and their commands carried out.
#include <velmora/main_core.h>
#include <velmora/script_text.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>
#include <win/messages.h>

namespace velmora {

namespace {

constexpr const char* kExecuting = "Executing Velmora script...";
constexpr std::uint16_t kScriptWorkState = 4;

std::string backup_path_of(const std::string& path)
{
    const auto dot = path.find_last_of('.');
    const auto separator = path.find_last_of("\\:");
    // The dot counts only after the last separator: "c:\win\velmora.ini" gives
    // "c:\win\velmora.~in", while "c:\my.dir\velmora" keeps its whole name and gives
    // "c:\my.dir\velmora.~in".
    const std::string stem = dot != std::string::npos && (separator == std::string::npos || dot > separator) ? path.substr(0, dot) : path;
    return stem + ".~in";
}

// The settings keys that name a program the suite starts.
constexpr std::pair<const char*, const char*> kProgramKeys[] = {
    { "Velmora", "Viewer" },
    { "ZIP/UNZIP", "ZipPath" },
    { "ZIP/UNZIP", "UnZipPath" },
    { "Hook App", "AppPath" },
    { "Hook App", "velmora.exe" },
    { "Hook App", "Velmora_Engine_Extension" },
    { "Virus Scanner", "VScanEXE" },
};

} // namespace

// Compares the program keys of two settings files and returns a line of section, key and value for
// each one that the candidate sets differently. A key the candidate lacks is left out, and a
// difference in case alone does not count.
std::vector<std::string> programs_named_anew(const SettingsFile& current, const SettingsFile& candidate)
{
    std::vector<std::string> named;
    for (const auto& [section, key] : kProgramKeys) {
        const std::string value = candidate.read_text(section, key);
        if (candidate.has_key(section, key) && !text::same_text(value, current.read_text(section, key)))
            named.push_back(std::string("[") + section + "] " + key + "=" + value);
    }
    return named;
}

// Puts the settings file back from its backup, however the scripts end.
class MainCore::SettingsRestore {
public:
    // The path is copied at once, because a Config command can replace m_settings before the
    // destructor needs the old one.
    SettingsRestore(MainCore& core, std::string settings, std::string backup, bool backed_up)
        : m_core(core)
        , m_settings(std::move(settings))
        , m_backup(std::move(backup))
        , m_backed_up(backed_up)
        , m_path(core.m_settings.path())
    {
    }
    ~SettingsRestore()
    {
        // Without a backup nothing is put back: the file stays as it is.
        if (m_backed_up)
            m_core.m_services.replace_file(m_backup, m_settings);
        // Built again from the path held at the start, after the file is back, which also undoes a
        // switch made by a Config command.
        m_core.m_settings = SettingsFile(m_path, m_core.m_settings.home_directory());
    }
    SettingsRestore(const SettingsRestore&) = delete;
    SettingsRestore& operator=(const SettingsRestore&) = delete;

private:
    MainCore& m_core;
    std::string m_settings;
    std::string m_backup;
    bool m_backed_up;
    std::string m_path;
};

void MainCore::run_scripts()
{
    // A run that finds the guard taken is dropped, not queued.
    if (busy_guard_enter())
        return;
    std::string settings = m_settings.path();
    if (!m_services.file_exists(settings))
        settings = with_trailing_backslash(m_services.windows_directory()) + settings;
    const std::string backup = backup_path_of(settings);
    const bool backed_up = m_services.file_exists(settings) && m_services.copy_file(settings, backup);
    {
        SettingsRestore restore(*this, settings, backup, backed_up);
        // Without a backup the user's CloseWhenDone is not touched: nothing would put it back.
        if (backed_up)
            m_settings.write_int("Velmora", "CloseWhenDone", 0);
        m_mirrors.close_when_done = false;
        const bool floating = m_hook && m_hook->floating_menu_up();
        if (floating)
            m_hook->enable_floating_menu(false);
        // Moved out first, since the Encode, Decode and Group commands put their own jobs into
        // current_list.
        const JobEntries scripts = std::move(m_state.current_list);
        m_state.current_list.clear();
        m_state.script_running = true;
        for (const auto& script : scripts) {
            run_command_script(script.name);
            // Set by stop_for_signal: the remaining scripts are left out, but the restore still
            // runs.
            if (m_close_after_script)
                break;
        }
        if (floating && m_hook->floating_menu_up())
            m_hook->enable_floating_menu(true);
    }
    // The block above has closed and the settings are back, so the close posted below and
    // apply_configuration both come after the restore.
    m_state.script_running = false;
    m_port.set_hint(" Idle...");
    m_port.pump_messages();
    if (m_mirrors.close_when_done || m_close_after_script)
        m_port.post_message(WM_SYSCOMMAND, SC_CLOSE, 0);
    m_close_after_script = false;
    apply_configuration();
    busy_guard_leave();
    m_state.current_list.clear();
}

void MainCore::script_waiting_look()
{
    show_sub_task_ui(kExecuting);
    if (m_hook && m_state.hooked && m_state.hook_command_active)
        m_hook->work_hook_menu(kScriptWorkState);
}

// Runs the jobs in current_list and returns when their batch is over or the program is stopping.
// True says only that a job list could be built, not that its jobs succeeded.
bool MainCore::script_batch(JobKind kind, bool sorter_allowed)
{
    if (!build_job_list(kind))
        return false;
    if (m_mirrors.tandrel_first && sorter_allowed) {
        // Raised before run_sorter, so that the loop below has a flag to wait on; it ends when the
        // flag is cleared or the program is stopping.
        m_state.batch_pending = true;
        run_sorter();
        // The companion hands the list back; its batch runs in the pump.
        while (m_state.batch_pending && !m_stopping) {
            if (m_hook)
                m_hook->pump_for(50);
            else
                m_port.pump_messages();
        }
    } else {
        m_state.batch_pending = true;
        WPARAM result = 0;
        run_batch(result);
    }
    // The guard and the waiting look are taken up again after the batch, so that the script goes
    // on as busy as before.
    busy_guard_enter();
    script_waiting_look();
    return true;
}

// Carries out the commands between the marker lines of one script. The same ScriptLines is handed
// on to carry_out, so a Group or Repair command uses up the lines that follow it and the loop
// resumes behind them.
void MainCore::run_command_script(const std::string& path)
{
    script_waiting_look();
    std::int32_t count = 0;
    m_script_abort = false;
    bool inside = false;
    const auto text = m_services.read_file(path);
    if (!text) {
        tell(texts::error_2000_unable_to_access_script_file, MB_ICONEXCLAMATION, 7, 0, 2);
        return;
    }
    ScriptLines lines(*text);
    bool failed = false;
    // Runs after each command that lets the script go on. When hooked, it marks a hook command as
    // active and turns the floating menu off. The abort flag is looked at only after the pump, so
    // a stop that arrives there ends the script before its next line.
    const auto after_line = [&] {
        if (m_state.hooked) {
            m_state.hook_command_active = true;
            if (m_hook && m_hook->floating_menu_up() && m_hook->floating_menu_enabled())
                m_hook->enable_floating_menu(false);
        }
        m_port.pump_messages();
        return !m_script_abort;
    };
    while (auto line = lines.next()) {
        // Markers open and close blocks in turn: the first starts a block, the second ends it and
        // the third starts the next.
        if (is_marker_line(line->text)) {
            inside = !inside;
            continue;
        }
        if (!inside)
            continue;
        ++count;
        const ScriptCommand command = split_script_command(line->text);
        // An unusable line inside a block fails the script without being carried out, whatever its
        // keyword.
        const ScriptOutcome outcome = line->usable ? carry_out(command, path, lines) : ScriptOutcome::Failed;
        if (outcome == ScriptOutcome::Failed) {
            failed = true;
            break;
        }
        if (outcome == ScriptOutcome::Uncounted)
            --count;
        if (outcome == ScriptOutcome::EndScript || !after_line())
            break;
    }
    if (count == 0)
        tell(texts::error_2000_no_velmora_scripts_found, MB_ICONEXCLAMATION, 7, 0, 2);
    idle_ui();
    if (failed) {
        // No message follows an abort or a script that is to close the program, but the job list
        // is emptied in either case.
        if (!m_script_abort && !m_mirrors.close_when_done)
            tell(texts::error_2000_problem_executing_script_file + path, MB_ICONEXCLAMATION, 7, 0, 2);
        m_state.current_list.clear();
    }
}

// Maps one command to its effect. Commands that do not apply, such as Close or Minimize while
// hooked, give Done, so the script moves on; Failed stops it.
MainCore::ScriptOutcome MainCore::carry_out(const ScriptCommand& command, const std::string& path, ScriptLines& lines)
{
    const std::string& argument = command.argument;
    switch (script_keyword(command.keyword)) {
    case ScriptKeyword::None:
        return ScriptOutcome::Done;
    case ScriptKeyword::Close:
        if (m_state.hooked)
            return ScriptOutcome::Done;
        m_mirrors.close_when_done = true;
        return ScriptOutcome::EndScript;
    case ScriptKeyword::Config:
        return use_script_settings(argument, path) ? ScriptOutcome::Done : ScriptOutcome::Failed;
    case ScriptKeyword::Decode:
    case ScriptKeyword::Encode: {
        // A file that does not exist is passed over and does not fail the script.
        if (!m_services.file_exists(argument))
            return ScriptOutcome::Done;
        const bool decode = script_keyword(command.keyword) == ScriptKeyword::Decode;
        m_state.current_list = { { argument, 0, static_cast<std::uint16_t>(decode ? JobKind::Decode : JobKind::Encode) } };
        m_state.decode_input = decode ? argument : "*.*";
        m_state.encode_input = decode ? "*.*" : argument;
        return script_batch(decode ? JobKind::Decode : JobKind::Encode, decode) ? ScriptOutcome::Done : ScriptOutcome::Failed;
    }
    case ScriptKeyword::Epd:
        // The switches for e-mail, unzip and zip change the mirrors alone, not the settings file.
        m_mirrors.auto_email = argument_is_on(argument);
        return ScriptOutcome::Done;
    case ScriptKeyword::Group:
        return script_group(lines) ? ScriptOutcome::Done : ScriptOutcome::Failed;
    case ScriptKeyword::Minimize:
        if (!m_state.hooked)
            m_port.minimize();
        return ScriptOutcome::Done;
    case ScriptKeyword::Repair:
        if (text::same_text(argument, "CREATE") || text::same_text(argument, "FIX"))
            return script_repair(lines, text::same_text(argument, "FIX"), path);
        return ScriptOutcome::Done;
    case ScriptKeyword::Restore:
        if (!m_state.hooked && m_hook)
            m_hook->show_normal();
        return ScriptOutcome::Done;
    case ScriptKeyword::Unhook:
        // Posted and not called, so the unhooking waits until messages are pumped.
        if (m_state.hooked)
            m_port.post_message(WM_SUITECOMMAND, static_cast<WPARAM>(SuiteCommand::Unhook), kTrustedSender);
        return ScriptOutcome::Done;
    case ScriptKeyword::Unzip:
        m_mirrors.unzip_after = argument_is_on(argument);
        return ScriptOutcome::Done;
    case ScriptKeyword::Zip:
        m_mirrors.zip_first = argument_is_on(argument);
        return ScriptOutcome::Done;
    }
    return ScriptOutcome::Done;
}

bool MainCore::use_script_settings(const std::string& path, const std::string& script)
{
    if (path.empty())
        return false;
    const SettingsFile candidate(path, m_settings.home_directory());
    // A script comes from anywhere (a mail, a posting): a settings file that
    // would have the suite start programs of its own is the person's choice.
    const auto programs = programs_named_anew(m_settings, candidate);
    if (!programs.empty()) {
        std::string list;
        for (const auto& program : programs)
            list += "\n" + program;
        const std::string question = "The script " + script + " switches to the settings file " + path
            + ", which names programs that Velmora would start:" + list + "\n\nUse these settings?";
        if (tell(question, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, 9, IDNO, 2) != IDYES)
            return false;
    }
    // The switch also holds for later scripts of the same run, until SettingsRestore undoes it.
    m_settings = candidate;
    apply_configuration();
    return true;
}

// Collects Decode and Encode lines up to the closing Group line, or to the end of the text, and
// runs them as one batch. Other keywords are skipped, while an unusable Decode or Encode line or
// an empty group fails.
bool MainCore::script_group(ScriptLines& lines)
{
    JobEntries entries;
    bool has_encode = false;
    bool has_decode = false;
    while (auto line = lines.next()) {
        const ScriptCommand command = split_script_command(line->text);
        const ScriptKeyword keyword = script_keyword(command.keyword);
        if (keyword == ScriptKeyword::Group)
            break;
        if (keyword != ScriptKeyword::Decode && keyword != ScriptKeyword::Encode)
            continue;
        if (!line->usable)
            return false;
        const bool decode = keyword == ScriptKeyword::Decode;
        (decode ? has_decode : has_encode) = true;
        (decode ? m_state.decode_input : m_state.encode_input) = command.argument;
        entries.push_back({ command.argument, 0, static_cast<std::uint16_t>(decode ? JobKind::Decode : JobKind::Encode) });
    }
    if (entries.empty())
        return false;
    m_state.current_list = std::move(entries);
    // One encode and one decode line together give ByExtension; with a single direction the whole
    // list gets Decode or Encode.
    const JobKind kind = has_encode && has_decode ? JobKind::ByExtension : (has_decode ? JobKind::Decode : JobKind::Encode);
    return script_batch(kind, true);
}

MainCore::ScriptOutcome MainCore::script_repair(ScriptLines& lines, bool fix, const std::string& path)
{
    RepairBlock block;
    while (!block.complete(fix)) {
        auto line = lines.next();
        if (!line)
            break;
        block.take(split_script_command(line->text), line->usable);
    }
    if (!block.complete(fix)) {
        // Incomplete at the end of the file: not counted, and the script ends silently.
        m_script_abort = true;
        return ScriptOutcome::Uncounted;
    }
    // The code is passed on as a signed 16-bit number, so a value such as 32768, which does not
    // fit, is refused here.
    if (!block.file_usable || block.code < -32768 || block.code > 32767)
        return ScriptOutcome::Failed;
    // Creating passes an empty script path and a sumf of 0, where a fix passes the script's own
    // path. Only a result of 1 is announced; with any other the script still goes on.
    const auto result = m_engine.execute_repair(fix ? path : std::string(), block.file, block.size, block.csum, fix ? block.sumf : 0,
        static_cast<std::int16_t>(block.code), fix ? 1 : 0);
    if (result == 1)
        tell(fix ? "Velmora Repair script completed successfully. Damaged file has been repaired." : "Velmora Repair script created successfully.",
            MB_ICONEXCLAMATION, 7, 0, 2);
    return ScriptOutcome::Done;
}

} // namespace velmora
