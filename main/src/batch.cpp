/*
 * Runs encode and decode jobs as batches, driven by posted window messages. run_job_list or
 * drop_files fills current_list, build_job_list settles the direction of the entries, opens
 * reports and may pack the encode files, and post_batch posts the message for the sorter or for
 * the batch itself. run_batch then takes the files one by one and ends in finish_batch, which
 * delivers the status and lets waiting text run. The methods share m_state: batch_pending turns
 * new jobs away until finish_batch clears it, and the quit flags end the loop early.
 */
#include <velmora/main_core.h>
#include <velmora/main_texts.h>

#include <text/ascii.h>
#include <win/messages.h>
#include <win/module.h>

#include <algorithm>
#include <string_view>

namespace velmora {

namespace {

bool is_no_file_found(const std::string& name)
{
    return text::same_text(name, "no_file_found");
}

// Rounds half up in whole numbers: 1 of 3 gives 203 / 6 = 33, 2 of 3 gives 403 / 6 = 67, and 1 of
// 8 gives 208 / 16 = 13. total must not be 0, which holds in run_batch because the loop needs at
// least one entry.
std::uint16_t rounded_percent(std::size_t done, std::size_t total)
{
    return static_cast<std::uint16_t>((done * 200 + total) / (2 * total));
}

// Goes through unsigned, so negative results keep their bit pattern: -1 becomes 65535. Callers
// take a low word of 0 as success, whatever the upper half holds.
WORD low_word(std::int32_t result)
{
    return static_cast<WORD>(static_cast<std::uint32_t>(result) & 0xFFFF);
}

} // namespace

// ---- Reports ----

bool MainCore::open_decode_report()
{
    m_state.decode_report_open = m_engine.open_report(false, m_settings.read_dir("Decode", "Directory"));
    if (m_state.decode_report_open && m_mirrors.tandrel_first) {
        m_engine.write_report(0, true, "File(s) pre-processed by Tandrel.");
        m_engine.write_report(0, true, "");
    }
    return m_state.decode_report_open;
}

bool MainCore::open_encode_report()
{
    m_state.encode_report_open = m_engine.open_report(true, m_settings.read_dir("Encode", "Directory"));
    return m_state.encode_report_open;
}

void MainCore::write_report_lines(const std::vector<std::string>& lines)
{
    for (int kind : { 1, 0 }) {
        if (!(kind == 1 ? m_state.encode_report_open : m_state.decode_report_open))
            continue;
        for (const auto& line : lines)
            m_engine.write_report(static_cast<std::int16_t>(kind), true, line);
    }
}

// ---- BuildJobList ----

bool MainCore::is_decode_entry(const JobEntry& entry)
{
    // Lists from build_job_list already carry a settled kind. The extension test serves entries
    // still marked ByExtension, which may come back from the sorter, as its list does not pass
    // through build_job_list again.
    if (entry.kind == static_cast<std::uint16_t>(JobKind::Decode))
        return true;
    if (entry.kind == static_cast<std::uint16_t>(JobKind::ByExtension))
        return m_extensions.contains(m_engine.file_extension(entry.name));
    return false;
}

// work and into must be different lists, because into is cleared before work is read. On false,
// into holds the entries before the failing one.
bool MainCore::rebuild(const JobEntries& work, JobKind kind, JobEntries& into)
{
    into.clear();
    // -1 reads the current type. A rebuilt entry gets one of these two, so the types in the
    // incoming list are discarded.
    const auto encode_type = static_cast<std::uint16_t>(m_engine.set(EngineFlag::EncCodeType, -1));
    const auto decode_type = static_cast<std::uint16_t>(m_engine.set(EngineFlag::DecCodeType, -1));
    for (const auto& entry : work) {
        bool decode = kind == JobKind::Decode;
        if (kind == JobKind::ByExtension)
            decode = m_extensions.contains(m_engine.file_extension(entry.name));
        // One name over 255 characters fails the whole list, whereas drop_files leaves such names
        // out beforehand.
        if (entry.name.size() > 255)
            return false;
        into.push_back({ entry.name, decode ? decode_type : encode_type, static_cast<std::uint16_t>(decode ? 1 : 0) });
    }
    return true;
}

// Brings the program back to idle when a batch cannot be built: the list, the reports, the quit
// flags and the busy guard are let go. batch_pending is not touched, since post_batch sets it
// after a successful build.
void MainCore::batch_failed()
{
    m_state.clipboard_mode = false;
    m_state.all_in_one_started = false;
    m_engine.set_ao_flag();
    m_state.current_list.clear();
    m_settings.erase_key("Velmora", "EncodeReport");
    m_settings.erase_key("Velmora", "DecodeReport");
    m_state.encode_report_open = false;
    m_state.decode_report_open = false;
    m_engine.close_report_files();
    m_state.quit_encode = false;
    m_state.quit_decode = false;
    idle_ui();
    update_toggle_marks();
    busy_guard_leave();
}

// On true, current_list holds the final entries and the caller posts the batch. On false,
// batch_failed has already cleaned up and the caller just returns.
bool MainCore::build_job_list(JobKind kind)
{
    if (m_state.current_list.empty()) {
        batch_failed();
        return false;
    }
    // A copy, since the second rebuild clears and refills current_list while it reads work.
    const JobEntries work = m_state.current_list;
    JobEntries resolved;
    // This trial pass goes by extension whatever kind was asked for. It shows which reports a
    // mixed list needs, and an overlong name fails here before this method opens a report.
    if (!rebuild(work, JobKind::ByExtension, resolved)) {
        batch_failed();
        return false;
    }
    const bool has_decode = std::any_of(resolved.begin(), resolved.end(), [](const JobEntry& e) { return e.kind == 1; });
    const bool has_encode = std::any_of(resolved.begin(), resolved.end(), [](const JobEntry& e) { return e.kind == 0; });
    const bool reports = m_settings.read_flag("Velmora", "CreateReportFile");
    if (reports && !m_state.decode_report_open && (kind == JobKind::Decode || (kind == JobKind::ByExtension && has_decode)))
        open_decode_report();
    if (reports && !m_state.encode_report_open && (kind == JobKind::Encode || (kind == JobKind::ByExtension && has_encode)))
        open_encode_report();
    if (!rebuild(work, kind, m_state.current_list)) {
        batch_failed();
        return false;
    }
    // An Encode job needs packing if it has entries, a ByExtension job if at least one entry
    // resolved to encode.
    const bool zip_needed = m_mirrors.zip_first
        && ((kind == JobKind::Encode && !m_state.current_list.empty()) || (kind == JobKind::ByExtension && has_encode));
    if ((kind == JobKind::Decode || kind == JobKind::ByExtension) && m_mirrors.unzip_after && m_state.decode_report_open) {
        m_engine.write_report(0, true, "File(s) will be UNZIPped after decode.");
        m_engine.write_report(0, true, "");
    }
    if (zip_needed) {
        // ZIP First: the encode entries are packed into one archive, which is encoded instead.
        JobEntries to_zip;
        JobEntries others;
        // Both halves keep their order and the archive goes last. With .UUE in the extension
        // table, A.TXT, B.UUE, C.TXT becomes B.UUE followed by the archive of A.TXT and C.TXT.
        for (const auto& entry : m_state.current_list)
            (entry.kind == static_cast<std::uint16_t>(JobKind::Encode) ? to_zip : others).push_back(entry);
        if (to_zip.empty() || !zip_first(to_zip)) {
            batch_failed();
            return false;
        }
        others.push_back({ m_state.encode_input, static_cast<std::uint16_t>(m_engine.set(EngineFlag::EncCodeType, -1)),
            static_cast<std::uint16_t>(JobKind::Encode) });
        m_state.current_list = std::move(others);
    }
    return true;
}

// ---- Sources ----

void MainCore::post_batch(bool sorter_allowed)
{
    // Set before the message is posted, so that a drop or a second job arriving in between is
    // turned away.
    m_state.batch_pending = true;
    m_port.post_message(m_mirrors.tandrel_first && sorter_allowed ? WM_RUNSORTER : WM_RUNBATCH, 0, 0);
}

void MainCore::run_job_list(JobKind kind, JobEntries entries)
{
    // The order matters: with a batch pending the guard is not even tried, so there is nothing to
    // leave again on return.
    if (m_state.batch_pending || busy_guard_enter())
        return;
    m_state.current_list = std::move(entries);
    m_state.encode_input = m_state.decode_input = "*.*";
    if (build_job_list(kind))
        post_batch(kind != JobKind::Encode);
}

void MainCore::drop_files(const std::vector<std::string>& names)
{
    if (m_state.batch_pending)
        return;
    int action = 2;
    if (m_mirrors.prompt_drag_drop) {
        if (!m_port.ask_drag_drop_options())
            return;
        // The dialog may have changed settings, so they are applied before DDAction is read and
        // the list is built.
        apply_configuration();
        action = m_settings.read_int("Velmora", "DDAction");
    }
    m_state.current_list.clear();
    for (const auto& name : names) {
        if (name.size() > 255)
            continue;
        m_state.current_list.push_back({ name, 0, static_cast<std::uint16_t>(action) });
    }
    if (action == 3) {
        m_port.post_message(WM_RUNSCRIPTS, 0, 0);
        return;
    }
    m_state.encode_input = m_state.decode_input = "*.*";
    // Values outside 0..2 are limited: -1 becomes 0 and 9 becomes 2. The kinds stored in the
    // entries above are replaced by rebuild.
    const auto kind = static_cast<JobKind>(std::clamp(action, 0, 2));
    if (build_job_list(kind))
        post_batch(kind != JobKind::Encode);
}

// Starts the sorter and returns without waiting; the batch goes on in sorter_done when the answer
// arrives. batch_pending stays set meanwhile, so no other job gets in between.
void MainCore::run_sorter()
{
    show_sub_task_ui("Tandrel is processing the files...");
    const std::string program = m_settings.home_directory() + "tandrel.exe";
    // Ends the batch when the sorter is not found or does not start. finish_batch comes last
    // because it may start waiting work, which needs an empty list and a free guard.
    const auto give_up = [this] {
        m_batch_status.note(ExitStatus::JobFailed);
        idle_ui();
        m_state.current_list.clear();
        m_state.clipboard_mode = false;
        busy_guard_leave();
        finish_batch();
    };
    if (!m_services.file_exists(program)) {
        tell(texts::error_1623_tandrel_exe_not_found, MB_ICONEXCLAMATION, 7, 0, 2);
        give_up();
        return;
    }
    const HGLOBAL list = m_services.make_shared_list(m_state.current_list);
    UINT started = 0;
    if (list != 0) {
        // The companion reads the settings file this program uses.
        started = m_services.start_program(win::join_command_line({ program, std::to_string(list), m_settings.path() }), SW_SHOWNORMAL);
    }
    // started is still 0 if no shared list could be made, so that failure ends here too. The list
    // is freed here because no companion has taken it over.
    if (started < 32) {
        if (list != 0)
            m_services.free_shared_list(list);
        tell(texts::error_1624_problem_executing_tandrel_see_the_help, MB_ICONEXCLAMATION, 7, 0, 0);
        give_up();
        return;
    }
    // The list is the companion's now.
    m_state.current_list.clear();
    m_sorter_running = true;
}

void MainCore::sorter_done(std::optional<JobEntries> entries)
{
    if (!m_sorter_running)
        return; // no sorter of this program's was running: a stray answer
    m_sorter_running = false;
    // Without a list the batch ends as failed, with the same cleanup as in run_sorter.
    if (!entries) {
        m_batch_status.note(ExitStatus::JobFailed);
        m_state.current_list.clear();
        idle_ui();
        m_state.clipboard_mode = false;
        busy_guard_leave();
        finish_batch();
        return;
    }
    m_state.current_list = std::move(*entries);
    m_state.batch_pending = true;
    // Posted directly, since post_batch could send the list to the sorter again.
    m_port.post_message(WM_RUNBATCH, 0, 0);
}

// ---- The batch driver ----

void MainCore::run_batch(WPARAM& wParam)
{
    m_port.accept_drops(false);
    show_job_ui();
    m_state.total_job_percent = 0;
    m_state.last_file = false;
    m_ran_batch = true;
    // A copy, because entry refers into it while messages are pumped during the work and
    // current_list may change.
    const JobEntries list = m_state.current_list;
    const std::size_t n = list.size();
    const bool reports = m_settings.read_flag("Velmora", "CreateReportFile");
    bool processed = false;
    bool quit = false;
    if (n > 1)
        m_state.multi_encode = m_state.multi_decode = true;
    for (std::size_t i = 1; i <= n && !quit; ++i) {
        if (m_stopping) {
            // Stopped before this file: nothing more is started.
            quit_batch(wParam, processed, reports);
            quit = true;
            break;
        }
        if (n == 1)
            m_state.total_job_percent = 0;
        // encode_one uses this to mail all-in-one output after its final file.
        m_state.last_file = i == n;
        const JobEntry& entry = list[i - 1];
        m_state.current_file = entry.name;
        if (!is_no_file_found(entry.name)) {
            processed = true;
            const bool decode = is_decode_entry(entry);
            // The checks run in this order, and one that fails marks the batch as failed while the
            // loop moves on to the next file.
            if (auto why = m_services.not_a_file(entry.name)) {
                // Never opened: a FIFO would wait for a writer, a device may never end.
                tell("Velmora cannot read \"" + entry.name + "\": " + *why, MB_ICONEXCLAMATION, 7, 0, 2);
                m_batch_status.note(ExitStatus::JobFailed);
            } else if (output_directory_refused(decode)) {
                m_batch_status.note(ExitStatus::JobFailed);
            } else if (decode) {
                m_state.decode_input = entry.name;
                if (reports && !m_state.decode_report_open)
                    open_decode_report();
                decode_one(wParam);
            } else {
                m_state.encode_input = entry.name;
                if (reports && !m_state.encode_report_open)
                    open_encode_report();
                encode_one(wParam);
            }
        }
        m_state.total_job_percent = rounded_percent(i, n);
        m_engine.set_total_job_percent(true, m_state.total_job_percent);
        engine_update();
        // These are raised while a file is being worked on. quit_batch clears both, so the local
        // quit carries the news to the code after the loop.
        if (m_state.quit_encode || m_state.quit_decode) {
            quit_batch(wParam, processed, reports);
            quit = true;
        }
    }
    if (!quit && n > 0) {
        end_of_batch(wParam, processed);
        if (!processed) {
            tell(texts::warning_1602_no_files_processed, MB_ICONEXCLAMATION, 6, 0, 0);
            m_batch_status.note(ExitStatus::NothingProcessed);
        } else if (m_mirrors.scan_option != 0) {
            scan_decoded_files();
        }
    }
    if (n == 0)
        m_batch_status.note(ExitStatus::NothingProcessed);
    if (const ExitStatus status = m_batch_status.status(); status != ExitStatus::Success && !quit)
        m_port.tell_terminal(std::string("Velmora: the batch ended: ") + describe(status) + " (status " + std::to_string(exit_code(status)) + ").");
    m_state.clipboard_mode = false;
    idle_ui();
    busy_guard_leave(wParam);
    m_state.current_list.clear();
    // Close only once every file handed over meanwhile has had its batch.
    if (m_mirrors.close_when_done && m_waiting_texts.empty() && n > 0)
        m_port.post_message(WM_SYSCOMMAND, SC_CLOSE, 0);
    // Comes last, because waiting text started from here may begin a new batch, whose list and
    // guard must not be cleared afterwards.
    finish_batch();
}

bool MainCore::output_directory_refused(bool decode)
{
    const std::string& refused = decode ? m_mirrors.refused_decode_directory : m_mirrors.refused_encode_directory;
    // A refused directory matters when the directory option is 2, where output goes to the set
    // directory. With other options the file proceeds.
    if (refused.empty() || m_engine.set(decode ? EngineFlag::DecDirOption : EngineFlag::EncDirOption, -1) != 2)
        return false;
    // The engine would fall back to another directory: nothing is written
    // anywhere but where the settings say.
    const std::string message = decode ? texts::error_vme0409_decoded_file_set_directory_is_invalid : texts::error_vme0906_encoded_file_set_directory_is_invalid;
    tell(message, MB_ICONEXCLAMATION, 7, 0, 2);
    if (decode ? m_state.decode_report_open : m_state.encode_report_open)
        m_engine.write_report(decode ? 0 : 1, true, message);
    m_port.tell_terminal(std::string("Velmora: [") + (decode ? "Decode" : "Encode") + "] Directory \"" + refused
        + "\" cannot be used; the file is not done.");
    return true;
}

void MainCore::quit_batch(WPARAM& wParam, bool processed, bool reports)
{
    // Cleared first, so that the flags do not end the next batch after its first file.
    m_state.quit_encode = m_state.quit_decode = false;
    const std::string done = std::to_string(m_state.total_job_percent) + "% of Job processed...";
    // Must come before end_of_batch, which resets the multi flags and may close the reports.
    if (reports && (m_state.multi_encode || m_state.multi_decode))
        write_report_lines({ "---------------------------------", "<<<Velmora Batch Process QUIT>>>", done, "---------------------------------" });
    end_of_batch(wParam, processed);
    idle_ui();
    if (m_mirrors.scan_option != 0)
        scan_decoded_files();
    m_batch_status.note(ExitStatus::Stopped);
    const std::string job = m_engine.done_text();
    m_port.tell_terminal("Velmora: " + (job.empty() ? std::string() : job + " ") + "<<<Velmora Batch Process QUIT>>> " + done + " (status "
        + std::to_string(exit_code(ExitStatus::Stopped)) + ").");
}

void MainCore::finish_batch()
{
    // Cleared before run_waiting_text, since run_job_list turns work away while it is set.
    m_state.batch_pending = false;
    deliver(m_batch_ticket, m_batch_status.status());
    // Ticket and status are reset before waiting text runs. Done afterwards, this would wipe those
    // of a batch that has just started.
    m_batch_ticket = 0;
    m_batch_status = {};
    run_waiting_text();
    // A close asked for earlier waits on if the waiting text has started another batch.
    if (m_close_after_batches && !m_state.batch_pending) {
        m_close_after_batches = false;
        m_port.post_message(WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    close_if_nobody_can_use();
}

void MainCore::done_sound()
{
    if (m_mirrors.sound_option == 1)
        m_port.message_beep(MB_ICONASTERISK);
    else if (m_mirrors.sound_option == 2)
        m_engine.play_sound(3);
}

void MainCore::end_of_batch(WPARAM& wParam, bool processed)
{
    engine_update();
    // No dialog appears when the program is to close, the interaction level is not 0, nothing was
    // processed or inserting is set; done_sound takes its place.
    if (m_mirrors.close_when_done || m_mirrors.interaction_level != 0 || !processed || m_state.inserting) {
        done_sound();
    } else if (m_state.encode_report_open || m_state.decode_report_open) {
        if (m_port.show_done(true)) {
            if (m_state.encode_report_open)
                m_engine.view_report(true);
            if (m_state.decode_report_open)
                m_engine.view_report(false);
            wParam = 3;
        }
    } else {
        m_port.show_done(false);
    }
    // Must precede the erasing and closing below: it reads the DecodeReport key and tests
    // decode_report_open.
    remember_scan_report();
    m_settings.erase_key("Velmora", "EncodeReport");
    m_settings.erase_key("Velmora", "DecodeReport");
    m_state.all_in_one_started = false;
    m_engine.set_ao_flag();
    m_state.multi_encode = m_state.multi_decode = false;
    if (m_settings.read_flag("Velmora", "CreateReportFile")) {
        m_state.encode_report_open = m_state.decode_report_open = false;
        m_engine.close_report_files();
    }
    m_port.set_title("Velmora");
}

void MainCore::encode_one(WPARAM& wParam)
{
    if (m_port.is_minimized())
        m_engine.set(EngineFlag::IconWindow, 1);
    if (m_mirrors.sound_option == 2)
        m_engine.play_sound(2);
    m_state.encoding = true;
    if (m_mirrors.auto_email)
        enable_mail_spooling();
    const bool all_in_one = m_engine.set(EngineFlag::EncAllOneFile, -1) == 1;
    // The name is settled once per batch, and all_in_one_started keeps later files from asking
    // again. With auto_email a fixed name is used without a prompt.
    if (all_in_one && !m_state.all_in_one_started) {
        if (m_mirrors.auto_email) {
            m_engine.set(EngineText::EncAoName, "allfiles");
            m_engine.set_ao_flag();
        } else if (!m_port.ask_all_one_name()) {
            m_state.encoding = false;
            return;
        }
        m_state.all_in_one_started = true;
    }
    engine_update();
    m_port.pump_messages();
    m_engine.set_total_job_percent(m_state.multi_encode, m_state.total_job_percent);
    const std::int32_t result = m_engine.encode_file(m_state.clipboard_mode, m_state.encode_input);
    wParam = low_word(result);
    m_batch_status.note(encode_status(result, m_engine.done_text()));
    // Separate files are mailed one by one, all-in-one output after the last file. A nonzero low
    // word comes through here as well, so that queue_to_daemon clears the spool directory.
    if (m_mirrors.auto_email && (!all_in_one || m_state.last_file || low_word(result) != 0)) {
        m_port.pump_messages();
        m_state.last_file = false;
        queue_to_daemon(wParam);
    }
    m_state.encoding = false;
}

void MainCore::decode_one(WPARAM& wParam)
{
    if (m_port.is_minimized())
        m_engine.set(EngineFlag::IconWindow, 1);
    if (m_mirrors.sound_option == 2)
        m_engine.play_sound(2);
    m_state.decoding = true;
    engine_update();
    m_port.pump_messages();
    std::string output;
    m_engine.set_total_job_percent(m_state.multi_decode, m_state.total_job_percent);
    const std::int32_t result = m_engine.decode_file(m_state.clipboard_mode, m_state.decode_input, output);
    wParam = low_word(result);
    m_state.decoding = false;
    const ExitStatus status = decode_status(result, output, m_engine.done_text());
    m_batch_status.note(status);
    if (m_stopping && status == ExitStatus::Stopped && !output.empty()) {
        // Stopped by a signal: the file decoded so far is not whole.
        m_services.delete_file(output);
        // The empty name keeps the unzip and run steps below from using the deleted file.
        output.clear();
    }

    // Only archives are unzipped: output named with the ZIP extension.
    const std::string zip_extension = m_settings.read_text("ZIP/UNZIP", "ZipExt").substr(0, 4);
    // The configured extension was cut to four characters, such as ".ZIP". A decode with a nonzero
    // low word is not unpacked.
    if (m_mirrors.unzip_after && low_word(result) == 0 && !output.empty()
        && text::same_text(m_engine.file_extension(output), zip_extension))
        unzip_after(output);
    if (m_settings.read_flag("Decode", "RunDecoded") && !output.empty()) {
        // A decoded file runs only on a person's Yes: unasked, or answered
        // by the default button, the answer is No.
        const std::string question = "Do you really want to run \"" + output + "\" ?";
        m_state.asking_run_decoded = true;
        const int answer = low_word(result) != 0
            ? tell(question, MB_YESNO | MB_DEFBUTTON2 | MB_ICONSTOP, 7, IDNO, 0, "Decode Errors Detected")
            : tell(question, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, 9, IDNO, 0, "Running Decoded Files...");
        m_state.asking_run_decoded = false;
        if (answer == IDYES)
            m_services.shell_open(output);
    }
    // A clipboard decode shows its own end dialog and closes its report here; other jobs leave
    // that to end_of_batch.
    if (!m_state.clipboard_mode)
        return;
    m_state.clipboard_mode = false;
    m_state.quit_decode = false;
    engine_update();
    if (m_mirrors.close_when_done || m_mirrors.interaction_level != 0) {
        done_sound();
    } else if (m_state.decode_report_open) {
        if (m_port.show_done(true)) {
            m_engine.view_report(false);
            wParam = 3;
        }
    } else {
        m_port.show_done(false);
    }
    remember_scan_report();
    m_settings.erase_key("Velmora", "DecodeReport");
    m_state.decode_report_open = false;
    m_engine.close_report_files();
    idle_ui();
    if (m_mirrors.scan_option != 0)
        scan_decoded_files();
    if (m_mirrors.close_when_done)
        m_port.post_message(WM_SYSCOMMAND, SC_CLOSE, 0);
}

// ---- Hand-offs ----

void MainCore::enable_mail_spooling()
{
    if (m_services.daemon_present(m_settings.home_directory())) {
        m_engine.enable_email_mode(spool_directory());
        return;
    }
    tell(texts::error_1634_the_velmora_engine_auto_e_mail,
        MB_ICONSTOP, 7, 0, 2);
    set_email_on_encode();
}

void MainCore::queue_to_daemon(WPARAM wParam)
{
    // A failed encode is not offered for mailing: the spool directory is cleaned without a
    // question.
    if (wParam != 0) {
        m_services.clean_spool_directory(spool_directory());
        return;
    }
    std::string note;
    switch (m_port.ask_mail_destinations()) {
    case MailPostOutcome::Cancelled:
        m_services.clean_spool_directory(spool_directory());
        note = "E-Mail/Post cancelled by User...";
        break;
    case MailPostOutcome::Failed:
        m_services.clean_spool_directory(spool_directory());
        note = texts::error_1639_e_mail_post_aborted;
        m_batch_status.note(ExitStatus::JobFailed);
        break;
    case MailPostOutcome::Queued:
        // Queued files are left in the spool directory for the daemon, and cleaned out if it
        // cannot be started.
        if (m_services.start_mail_daemon(m_settings.path())) {
            note = "File(s) added to E-Mail/Post queue.";
        } else {
            tell(texts::error_1635_problem_executing_auto_e_mail_post, MB_ICONEXCLAMATION, 7, 0, 2);
            m_services.clean_spool_directory(spool_directory());
            note = texts::error_1635_e_mail_post_aborted;
            m_batch_status.note(ExitStatus::JobFailed);
        }
        break;
    }
    if (m_state.encode_report_open) {
        m_engine.write_report(1, true, "---");
        m_engine.write_report(1, true, note);
        m_engine.write_report(1, true, "---");
    }
}

void MainCore::remember_scan_report()
{
    // Keeps the report's entry past the erasing of its key, for scan_decoded_files to hand on.
    // Empty if no decode report is open.
    m_scan_report = m_state.decode_report_open ? m_settings.read_text("Velmora", "DecodeReport") : std::string();
}

void MainCore::scan_decoded_files()
{
    m_engine.set(EngineFlag::DecLogDecodes, 3);
    m_engine.set(EngineFlag::DecLogDecodes, 2);
    const std::string log = m_settings.home_directory() + "vmedcode.dat";
    const auto lines = m_services.read_lines(log);
    // With nothing in the log there is nothing to scan, so the scanner is not started.
    if (!lines || lines->empty()) {
        m_services.delete_file(log);
        return;
    }
    // Without a report the key is erased, or it would still hold the one from an earlier batch.
    if (m_scan_report.empty())
        m_settings.erase_key("Virus Scanner", "ScanReport");
    else
        m_settings.write("Virus Scanner", "ScanReport", m_scan_report);
    const UINT started = m_services.start_program(win::join_command_line({ m_settings.home_directory() + "scwlink.exe", m_settings.path() }), SW_SHOWNORMAL);
    // After a successful start the log is left in place for the scanner; if the start failed, it
    // is deleted here.
    if (started < 32) {
        tell(texts::error_1636_problem_executing_virus_scanner_module_see, MB_ICONEXCLAMATION, 7, 0, 2);
        m_services.delete_file(log);
    }
}

} // namespace velmora
