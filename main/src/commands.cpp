/*
 * Takes command texts and suite commands and turns them into jobs, changes of state or a close. A
 * text is parsed under the busy guard, fills current_list and posts a batch; while a job is under
 * way it waits in m_waiting_texts until run_waiting_text takes it up. Its ticket tells deliver
 * whether the exit status goes to this run or to the start that forwarded the text. Paths that end
 * without a batch must release the guard and deliver the status themselves.
 */
#include <velmora/main_core.h>
#include <velmora/main_texts.h>

#include <win/dos.h>
#include <win/messages.h>
#include <win/module.h>

namespace velmora {

namespace {

bool is_absolute_dos_path(const std::string& name)
{
    return (name.size() >= 3 && name[1] == ':' && name[2] == '\\') || (!name.empty() && name[0] == '\\');
}

std::string directory_of(const std::string& path)
{
    // "c:\lists\a.lst" gives "c:\lists\", and a bare "a.lst" gives an empty string, which leaves
    // the names in that list unchanged.
    const auto cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The sections a reset erases; [Join/Split] and [HelpFile] stay.
constexpr const char* kResetSections[] = { "Encode", "Decode", "Velmora", "Tandrel", "ZIP/UNZIP", "Hook App", "Multimedia",
    "E-Mail/Post", "TCP/IP", "Virus Scanner" };

} // namespace

// ---- Command texts ----

bool MainCore::job_under_way() const
{
    // A disabled window counts as a job as well, so texts also wait while it is disabled.
    const State& s = m_state;
    return s.batch_pending || s.encoding || s.decoding || s.script_running || s.sub_task_active || s.inserting || s.clipboard_mode
        || s.asking_run_decoded || !m_port.window_enabled();
}

void MainCore::process_command_text(const std::string& text, std::uint32_t ticket)
{
    if (m_stopping) {
        deliver(ticket, ExitStatus::Stopped);
        return;
    }
    // job_under_way is asked first, so the guard is entered only when no job runs.
    if (job_under_way() || busy_guard_enter()) {
        // A running job is never replaced: this text waits for its end.
        m_waiting_texts.push_back({ text, ticket });
        return;
    }
    // Clears the batch status, so it must come before the names are checked: tell_name_too_long
    // notes its failure there.
    begin_text(ticket);
    const CommandText parsed = parse_command_text(text);
    switch (parsed.kind) {
    case CommandTextKind::Empty:
        busy_guard_leave();
        end_text_without_batch(ExitStatus::Success);
        return;
    case CommandTextKind::FileManagerStart:
        m_port.minimize();
        m_state.hooked = true;
        busy_guard_leave();
        end_text_without_batch(ExitStatus::Success);
        return;
    case CommandTextKind::HelpKeyStart:
        m_port.minimize();
        busy_guard_leave();
        end_text_without_batch(ExitStatus::Success);
        return;
    case CommandTextKind::ListFile:
        // On success the guard stays taken for the posted batch; on failure read_list_file has
        // already delivered the status.
        if (!read_list_file(parsed.list_file))
            busy_guard_leave();
        return;
    case CommandTextKind::FileNames:
        break;
    }
    const auto code_type = static_cast<std::uint16_t>(m_engine.set(EngineFlag::EncCodeType, -1));
    JobEntries entries;
    for (const auto& name : parsed.names) {
        // A name that does not fit is reported and left out; the others
        // are still done.
        if (name.size() > 255) {
            tell_name_too_long(name);
            continue;
        }
        kernel::remember_named_path(name);
        entries.push_back({ name, code_type, static_cast<std::uint16_t>(JobKind::ByExtension) });
    }
    // Names were given but none was left, so the text failed; a text with no names at all ended
    // above with Success.
    if (entries.empty()) {
        busy_guard_leave();
        end_text_without_batch(ExitStatus::JobFailed);
        return;
    }
    m_state.current_list = std::move(entries);
    post_batch(true);
}

void MainCore::tell_name_too_long(const std::string& name)
{
    // The message shows the first 60 characters. The failure is noted in the batch status even
    // though the other names go on.
    tell("Velmora cannot take the name \"" + name.substr(0, 60) + "...\": it is longer than 255 characters.", MB_ICONEXCLAMATION, 7, 0, 2);
    m_batch_status.note(ExitStatus::JobFailed);
}

bool MainCore::read_list_file(const std::string& list_file)
{
    // What is not a file is never read and counts as a list that cannot be opened.
    const auto lines = m_services.not_a_file(list_file) ? std::nullopt : m_services.read_lines(list_file);
    if (!lines) {
        tell(texts::error_1617_unable_to_open_list_file, MB_ICONEXCLAMATION, 7, 0, 2);
        end_text_without_batch(ExitStatus::UnusableCommandLine);
        return false;
    }
    const auto code_type = static_cast<std::uint16_t>(m_engine.set(EngineFlag::EncCodeType, -1));
    // Names in the list that have no directory are taken beside the list.
    const std::string base = directory_of(list_file);
    JobEntries entries;
    for (const auto& line : *lines) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        // Only the first word of a line is the name: in "  a.txt  note" it is cut from position 2
        // with length 7 - 2 = 5. Without a blank behind the name, the length exceeds what is left
        // and substr stops at the end of the line.
        std::string name = win::dos_argument(line.substr(first, line.find_first_of(" \t\r", first) - first));
        if (!is_absolute_dos_path(name))
            name = base + name;
        if (name.size() > 255) {
            tell_name_too_long(name);
            continue;
        }
        kernel::remember_named_path(name);
        entries.push_back({ name, code_type, static_cast<std::uint16_t>(JobKind::ByExtension) });
    }
    if (entries.empty()) {
        m_port.tell_terminal("Velmora: the list file \"" + list_file + "\" names no file that can be processed.");
        // If a name was too long, the status is no longer Success and the list counts as failed; a
        // list of blank lines gives NothingProcessed.
        end_text_without_batch(m_batch_status.status() == ExitStatus::Success ? ExitStatus::NothingProcessed : ExitStatus::JobFailed);
        return false;
    }
    m_state.current_list = std::move(entries);
    post_batch(true);
    return true;
}

void MainCore::second_instance(const std::string& text, std::uint32_t ticket)
{
    m_state.total_job_percent = 0;
    // The running instance keeps its settings file: a leading directory
    // word of a forwarded text is not a file to process.
    CommandText parsed = parse_command_text(text);
    std::string rest = text;
    if (parsed.kind == CommandTextKind::FileNames && !parsed.names.front().empty() && parsed.names.front().back() == '\\') {
        parsed.names.erase(parsed.names.begin());
        rest = win::join_command_line(parsed.names);
    }
    if (!rest.empty())
        process_command_text(rest, ticket);
    else
        deliver(ticket, ExitStatus::Success);
}

void MainCore::run_waiting_text()
{
    // The conditions are asked again for each text, because the one before may have started a job.
    // The entry leaves the queue before it is processed, as process_command_text may put it back
    // at the end.
    while (!m_waiting_texts.empty() && !job_under_way() && !(m_state.hooked && m_state.hook_command_active)) {
        const WaitingText waiting = m_waiting_texts.front();
        m_waiting_texts.pop_front();
        process_command_text(waiting.text, waiting.ticket);
    }
}

// ---- Exit status ----

void MainCore::begin_text(std::uint32_t ticket)
{
    m_took_text = true;
    m_batch_ticket = ticket;
    m_batch_status = {};
}

void MainCore::end_text_without_batch(ExitStatus status)
{
    m_batch_status.note(status);
    deliver(m_batch_ticket, m_batch_status.status());
    // Cleared after delivery, so that a later batch does not report under this text's ticket.
    m_batch_ticket = 0;
    m_batch_status = {};
}

void MainCore::deliver(std::uint32_t ticket, ExitStatus status)
{
    // Ticket 0 stands for this program's own run; the status of any other goes back through the
    // services to the start that forwarded the text.
    if (ticket == 0)
        m_run_status.note(status);
    else
        m_services.forwarded_batch_ended(ticket, status);
}

void MainCore::close_if_nobody_can_use()
{
    // Whatever may still bring work keeps the program open: a batch, a waiting text or a hook,
    // besides a person who can reach the window.
    if (m_port.person_reachable() || m_state.batch_pending || job_under_way() || !m_waiting_texts.empty() || m_state.hooked)
        return;
    // Said once, and not after a batch that CloseWhenDone closes anyway.
    if (!m_said_closing && !(m_mirrors.close_when_done && m_ran_batch)) {
        m_said_closing = true;
        if (!m_ran_batch) {
            m_port.tell_terminal("Velmora: no files to process, and no display and no answer script (VELMORA_ANSWERS) for a "
                                 "person to use the window: ending (see velmora --help).");
            // Nothing named at all; a text that came to nothing has its status.
            if (!m_took_text)
                m_run_status.note(ExitStatus::UnusableCommandLine);
        } else {
            m_port.tell_terminal("Velmora: no display and no answer script (VELMORA_ANSWERS) for a person to use the window: "
                                 "closing after the batch, as CloseWhenDone does.");
        }
    }
    m_port.post_message(WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Asks running work to stop and returns true only if nothing is left to wait for. A second call
// sends the requests again, but the waiting texts are answered just once. With work left, one of
// the two close flags records that a close is due.
bool MainCore::stop_for_signal()
{
    if (!m_stopping) {
        m_stopping = true;
        // Texts that have not begun never run; their starts hear so.
        for (const auto& waiting : m_waiting_texts)
            deliver(waiting.ticket, ExitStatus::Stopped);
        m_waiting_texts.clear();
    }
    if (m_state.encoding) {
        m_state.all_in_one_started = false;
        m_engine.set_ao_flag();
        m_state.quit_encode = true;
        m_engine.stop_encode();
    }
    if (m_state.decoding) {
        m_state.quit_decode = true;
        m_engine.quit_decode();
    }
    if (m_state.script_running) {
        // The script ends after its current command; the close follows the restore.
        m_script_abort = true;
        m_close_after_script = true;
        return false;
    }
    if (m_state.batch_pending || m_state.encoding || m_state.decoding || m_state.sub_task_active) {
        m_close_after_batches = true;
        return false;
    }
    return true;
}

// ---- WM_SUITECOMMAND ----

void MainCore::suite_command(WPARAM code, LPARAM lParam, std::optional<JobEntries> received_list)
{
    switch (judge_command(code, lParam, m_state.hooked)) {
    case CommandVerdict::Ignore:
        return;
    case CommandVerdict::Beep:
        m_port.message_beep(MB_ICONEXCLAMATION);
        return;
    case CommandVerdict::Carry:
        break;
    }
    const auto command = static_cast<SuiteCommand>(code);
    switch (command) {
    case SuiteCommand::EncodeInsert:
        if (m_engine.set(EngineFlag::EncAllOneFile, -1) == 1) {
            tell(texts::error_1637_you_cannot_have_the_all_in,
                MB_ICONEXCLAMATION, 7, 0, 2);
            return;
        }
        if (m_state.hook_command_active)
            return;
        m_port.run_feature(command, lParam);
        return;
    case SuiteCommand::DecodeSelection:
    case SuiteCommand::DecodeAllText:
        decode_from_hooked_program(code, lParam);
        return;
    case SuiteCommand::Minimize:
        m_port.minimize();
        return;
    case SuiteCommand::MinimizeAndHide:
        m_port.minimize();
        m_port.hide();
        return;
    case SuiteCommand::ToggleAutoEMail:
        set_email_on_encode();
        // Passed with kTrustedSender, because judge_command runs again and would otherwise ignore
        // the command when not hooked.
        suite_command(static_cast<WPARAM>(SuiteCommand::UpdateHookMarks), kTrustedSender);
        return;
    case SuiteCommand::ToggleTandrelFirst:
        set_tandrel_first();
        suite_command(static_cast<WPARAM>(SuiteCommand::UpdateHookMarks), kTrustedSender);
        return;
    case SuiteCommand::Exit:
        m_port.close_window();
        return;
    case SuiteCommand::Stop:
        stop_processing();
        return;
    case SuiteCommand::Quit:
        quit_all();
        return;
    case SuiteCommand::FileManagerEncode:
    case SuiteCommand::FileManagerDecode:
    case SuiteCommand::FileManagerByExtension:
        // The distance from FileManagerEncode is taken as the JobKind, so that command itself
        // gives kind 0. The three codes and the JobKind values must therefore keep the same order.
        if (received_list)
            run_job_list(static_cast<JobKind>(code - static_cast<WPARAM>(SuiteCommand::FileManagerEncode)), std::move(*received_list));
        return;
    case SuiteCommand::HostGone:
        m_port.pump_messages();
        // While a hook command is active the exit is posted and not done here, so this call
        // returns before the program ends.
        if (m_state.hook_command_active) {
            suite_command(static_cast<WPARAM>(SuiteCommand::Unhook), kTrustedSender);
            m_port.post_message(WM_SUITECOMMAND, static_cast<WPARAM>(SuiteCommand::Exit), kTrustedSender);
        } else {
            // The hook goes before the program does: nothing stays grafted or suspended.
            unhook();
            m_port.quit();
        }
        return;
    case SuiteCommand::Hook:
        hook();
        return;
    case SuiteCommand::Unhook:
        unhook();
        return;
    case SuiteCommand::FileManagerMode:
        // The window handle travels in the low 16 bits of lParam.
        start_file_manager_mode(static_cast<HWND>(LOWORD(static_cast<DWORD>(lParam))));
        return;
    case SuiteCommand::UpdateHookMarks:
        if (m_hook)
            m_hook->update_hook_marks(m_mirrors.auto_email, m_mirrors.tandrel_first);
        return;
    case SuiteCommand::FloatingMenuEnabled:
    case SuiteCommand::FloatingMenuDisabled:
        if (m_hook && m_hook->floating_menu_up())
            m_hook->enable_floating_menu(command == SuiteCommand::FloatingMenuEnabled);
        return;
    case SuiteCommand::Reset:
        reset();
        return;
    default:
        m_port.run_feature(command, lParam);
        return;
    }
}

// Decodes a selection or the whole text of the hooked program in clipboard mode, with the sorter
// off and memory mode 0 for the time of the job. Both are put back at the end, so an early return
// added in between would leave them changed and the guard taken.
void MainCore::decode_from_hooked_program(WPARAM code, LPARAM lParam)
{
    if (busy_guard_enter())
        return;
    m_state.inserting = true;
    const bool tandrel_first = m_mirrors.tandrel_first;
    m_mirrors.tandrel_first = false;
    const std::int32_t memory = m_engine.set_memory_mode(-1, -1);
    // One value holds both parts: 0x00400002 has size 0x40, or 64, in the high word and mode 2 in
    // the low word. The size is kept while the mode is changed to 0.
    const auto memory_size = static_cast<std::int16_t>((static_cast<std::uint32_t>(memory) >> 16) & 0xFFFF);
    m_engine.set_memory_mode(0, memory_size);
    m_port.copy_from_hooked_program(code, lParam);
    m_state.clipboard_mode = true;
    if (m_settings.read_flag("Velmora", "CreateReportFile") && !m_state.decode_report_open)
        open_decode_report();
    m_port.accept_drops(false);
    show_job_ui();
    m_state.decode_input.clear();
    WPARAM result = 0;
    decode_one(result);
    m_state.inserting = false;
    m_state.clipboard_mode = false;
    m_settings.erase_key("Velmora", "DecodeReport");
    m_state.decode_report_open = false;
    m_engine.close_report_files();
    m_state.quit_decode = false;
    idle_ui();
    engine_update();
    busy_guard_leave();
    m_mirrors.tandrel_first = tandrel_first;
    m_engine.set_memory_mode(static_cast<std::int16_t>(memory & 0xFFFF), memory_size);
    // Comes last, since a waiting text can begin only after the guard is released.
    run_waiting_text();
}

// Stops running work and drops the hook before it asks. Only Yes erases the sections, but either
// answer leads to the shutdown.
void MainCore::reset()
{
    m_engine.set(EngineFlag::InteractLevel, 2);
    m_mirrors.interaction_level = 2;
    m_state.all_in_one_started = false;
    m_engine.set_ao_flag();
    if (m_state.encoding) {
        m_state.quit_encode = true;
        m_engine.stop_encode();
        m_engine.close_up_shop(true);
    }
    if (m_state.decoding) {
        m_state.quit_decode = true;
        m_engine.quit_decode();
        m_engine.close_up_shop(false);
    }
    m_port.pump_messages();
    if (m_state.hooked) {
        // In file manager mode the extension is unloaded in place of an unhook.
        if (m_state.file_manager_mode && m_hook)
            m_hook->unload_file_manager_extension();
        else
            unhook();
    }
    if (tell("Do you want to RESET Velmora to the default configuration?", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, 9, IDNO, 2) == IDYES)
        for (const char* section : kResetSections)
            m_settings.erase_section(section);
    idle_ui();
    tell("Velmora will now shutdown to complete the RESET operation.", MB_ICONINFORMATION, 0, 0, 2);
    m_port.quit();
}

} // namespace velmora
