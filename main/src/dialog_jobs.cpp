// File > Encode..., File > Decode... and File > Script...: the file dialog
// as a job source.
#include <velmora/main_core.h>

#include <text/ascii.h>
#include <win/messages.h>

namespace velmora {

namespace {

    // The options the dialog's boxes show.
    FileDialogShared shared_options(const OptionMirrors& mirrors, bool inserting)
    {
        // The dialog works on this copy, so its changes reach the mirrors only if the caller
        // copies them back.
        FileDialogShared shared;
        shared.zip_first = mirrors.zip_first;
        shared.unzip_after = mirrors.unzip_after;
        shared.auto_email = mirrors.auto_email;
        shared.tandrel_first = mirrors.tandrel_first;
        shared.inserting = inserting;
        return shared;
    }

} // namespace

// Runs the encode or decode dialog and brings its results into the program state. It does not
// touch the busy guard; the callers enter it before and leave it after.
FileDialogOutcome MainCore::run_job_dialog(FileDialogKind kind)
{
    FileDialogShared shared = shared_options(m_mirrors, m_state.inserting);
    FileDialogOutcome outcome = m_port.run_file_dialog(kind, m_settings.read_dir("Velmora", "ActiveDirectory"), "*.*", shared);
    // The dialog's boxes change the options whether it ends with OK or not.
    m_mirrors.zip_first = shared.zip_first;
    m_mirrors.unzip_after = shared.unzip_after;
    m_mirrors.auto_email = shared.auto_email;
    m_mirrors.tandrel_first = shared.tandrel_first;
    // Set on Cancel too, so clipboard_mode reflects the latest dialog. decode_from_dialog tests it
    // after this returns.
    m_state.clipboard_mode = outcome.clipboard_mode;
    update_toggle_marks();
    // The folder is remembered only after OK, and in one form: lower-case with a trailing
    // backslash.
    if (outcome.result && !outcome.directory.empty())
        m_settings.write("Velmora", "ActiveDirectory", with_trailing_backslash(text::to_lower(outcome.directory)));
    return outcome;
}

// Ends a dialog job that was not handed to post_batch: it resets the clipboard and report state
// for the chosen direction and refreshes the window. It also leaves the busy guard, so a caller
// must not leave it again.
void MainCore::end_dialog_job(bool encode)
{
    m_state.clipboard_mode = false;
    m_settings.erase_key("Velmora", encode ? "EncodeReport" : "DecodeReport");
    (encode ? m_state.encode_report_open : m_state.decode_report_open) = false;
    m_engine.close_report_files();
    if (encode) {
        m_state.all_in_one_started = false;
        m_engine.set_ao_flag();
    } else {
        m_state.quit_decode = false;
    }
    idle_ui();
    engine_update();
    update_toggle_marks();
    busy_guard_leave();
}

void MainCore::encode_from_dialog()
{
    // busy_guard_enter returns true when the job may not start. The pending test comes first, so
    // the guard is not entered while a batch waits.
    if (m_state.batch_pending || busy_guard_enter())
        return;
    m_state.total_job_percent = 0;
    const FileDialogOutcome outcome = run_job_dialog(FileDialogKind::Encode);
    if (!outcome.result) {
        busy_guard_leave();
        return;
    }
    // Cancel returns above, so the option reaches the file only on OK, although the mirror has
    // already changed.
    m_settings.write_int("Encode", "ZIPFirst", m_mirrors.zip_first ? 1 : 0);
    if (outcome.entries.empty()) {
        end_dialog_job(true);
        return;
    }
    m_state.current_list = outcome.entries;
    m_state.encode_input = outcome.file_name;
    if (!build_job_list(JobKind::Encode))
        return;
    if (!m_state.inserting) {
        post_batch(false);
        return;
    }
    // Inserting into the hooked program: the whole batch runs now, into the clipboard.
    m_state.clipboard_mode = true;
    m_state.batch_pending = true;
    WPARAM result = 0;
    run_batch(result);
    // Inserting lasts for one batch. It is cleared only after run_batch returns, and the marks are
    // then redrawn to match.
    m_state.inserting = false;
    update_toggle_marks();
    busy_guard_leave();
}

void MainCore::decode_from_dialog()
{
    if (m_state.batch_pending || busy_guard_enter())
        return;
    m_state.total_job_percent = 0;
    // Decoding never inserts, so the flag is cleared before run_job_dialog passes it to the
    // dialog.
    m_state.inserting = false;
    const FileDialogOutcome outcome = run_job_dialog(FileDialogKind::Decode);
    if (!outcome.result) {
        busy_guard_leave();
        return;
    }
    m_settings.write_int("Decode", "Tandrel", m_mirrors.tandrel_first ? 1 : 0);
    m_settings.write_int("Decode", "UNZIPAfter", m_mirrors.unzip_after ? 1 : 0);
    if (!outcome.entries.empty()) {
        m_state.current_list = outcome.entries;
        m_state.decode_input = outcome.file_name;
        if (build_job_list(JobKind::Decode))
            post_batch(true);
        return;
    }
    // OK without files means a clipboard decode if the dialog chose that mode. It runs right here,
    // and end_dialog_job then cleans up. Without clipboard mode only the cleanup happens.
    if (m_state.clipboard_mode) {
        if (m_settings.read_flag("Velmora", "CreateReportFile") && !m_state.decode_report_open)
            open_decode_report();
        m_port.accept_drops(false);
        show_job_ui();
        // There is no input file in this case, so a name left from an earlier job must not remain.
        m_state.decode_input.clear();
        m_ran_batch = true;
        WPARAM result = 0;
        decode_one(result);
    }
    end_dialog_job(false);
}

void MainCore::script_from_dialog()
{
    if (m_state.batch_pending || busy_guard_enter())
        return;
    // The script dialog has no option boxes: the options stay as they are.
    FileDialogShared shared = shared_options(m_mirrors, false);
    const FileDialogOutcome outcome = m_port.run_file_dialog(FileDialogKind::Script, m_settings.read_dir("Velmora", "ActiveDirectory"), "*.vms", shared);
    // The guard covers only the dialog. It is released before the message is posted, since the
    // scripts run later, from the message loop.
    busy_guard_leave();
    if (!outcome.result || outcome.entries.empty())
        return;
    // The chosen scripts are the job list that WM_RUNSCRIPTS runs.
    m_state.current_list = outcome.entries;
    m_port.post_message(WM_RUNSCRIPTS, 0, 0);
}

} // namespace velmora
