/*
 * Runs the main window through its modes: idle, at work, in a sub-task, or hooked into another
 * program. The UI methods reset the job state, put a look on the port and call engine_update,
 * which turns the engine's figures into progress, hint and caption. Switches live in m_mirrors, in
 * the settings file and as menu marks, and a toggle that goes through changes them together.
 * Closing takes two steps: close_query decides and may only leave a flag for later, and
 * close_accepted does the last tidying.
 */
#include <velmora/main_core.h>
#include <velmora/main_texts.h>

#include <win/messages.h>

namespace velmora {

MainCore::MainCore(Engine& engine, MainWindowPort& port, ProgramServices& services, SettingsFile settings)
    : m_engine(engine)
    , m_port(port)
    , m_services(services)
    , m_settings(std::move(settings))
{
}

std::string MainCore::spool_directory() const
{
    // No separator is added, so home_directory() has to end in a backslash for this to name a
    // folder below it.
    return m_settings.home_directory() + "~mqueue\\";
}

int MainCore::tell(const std::string& text, UINT style, int sound, int default_answer, int level, const std::string& caption)
{
    return tell_user(m_engine, m_port.window(), text, caption, style, sound, default_answer, level);
}

void MainCore::apply_configuration()
{
    // The callback captures this, so it must not be called after this object is gone.
    ApplyConfiguration(m_settings, { m_engine, m_mirrors, m_extensions, m_use_double_hooks, [this] { update_toggle_marks(); } });
}

// ---- BusyGuard and the looks ----

bool MainCore::busy_guard_enter()
{
    // A false result means go ahead and covers two cases: not hooked, where the flag stays
    // untouched, and hooked with the guard just taken. True means a command already holds the
    // guard.
    if (!m_state.hooked)
        return false;
    if (m_state.hook_command_active)
        return true;
    m_state.hook_command_active = true;
    return false;
}

void MainCore::busy_guard_leave(WPARAM wParam)
{
    if (!m_state.hooked)
        return;
    // Cleared before run_waiting_text, so the waiting text does not find the guard still taken.
    m_state.hook_command_active = false;
    // With wParam 3 the hooked window is raised only if viewer_option is 1; with 3 and 0 it stays
    // where it is. With other wParam values it is raised.
    if (!(wParam == 3 && m_mirrors.viewer_option != 1))
        m_port.bring_to_top(m_state.hooked_window);
    // Texts that arrived while the hooked program's command ran.
    run_waiting_text();
}

void MainCore::show_job_ui()
{
    m_state.sub_task_active = false;
    if (m_state.hooked && !m_state.floating_menu_mode) {
        show_hooked_ui();
        return;
    }
    // Zeroed before engine_update, which shows this total as the job percent during multi-file
    // work.
    m_state.total_job_percent = 0;
    engine_update();
    m_port.apply_look({ MenuBar::StopQuit, false, true, {} });
    m_port.pump_messages();
}

void MainCore::show_sub_task_ui(const std::string& text)
{
    m_state.sub_task_active = true;
    m_port.accept_drops(false);
    // With the floating menu in use, only the flag and the refused drops change; the look is left
    // alone.
    if (m_state.floating_menu_mode)
        return;
    m_port.apply_look({ MenuBar::Idle, false, false, text });
    engine_update();
    m_port.pump_messages();
}

void MainCore::show_hooked_ui()
{
    m_state.total_job_percent = 0;
    engine_update();
    const std::string name = m_settings.read_text("Hook App", "AppName", "???");
    m_port.apply_look({ MenuBar::Idle, false, false, "Velmora is hooked into \"" + name + "\"" });
    m_port.pump_messages();
}

void MainCore::idle_ui()
{
    // Cleared ahead of engine_update, which would otherwise put " Waiting..." over the " Idle..."
    // hint set below.
    m_state.sub_task_active = false;
    m_state.total_job_percent = 0;
    if (m_state.hooked) {
        if (!m_state.floating_menu_mode)
            show_hooked_ui();
        return;
    }
    m_port.set_hint(" Idle...");
    engine_update();
    // Comes after engine_update, because that writes the engine's own title into the caption of a
    // minimized window.
    m_port.set_title("Velmora");
    m_port.apply_look({ MenuBar::Main, true, false, {} });
    update_toggle_marks();
    m_port.accept_drops(true);
    m_port.pump_messages();
}

void MainCore::update_toggle_marks()
{
    m_port.show_toggle_marks({ m_mirrors.auto_email, m_mirrors.tandrel_first, m_mirrors.prompt_drag_drop });
}

std::string MainCore::status_text(int code)
{
    // Codes 0 to 6 encode and 7 to 13 decode in the same order, so a decoder is its encoder plus
    // 7: Base64 is 3 and 10. Each text must start with a blank, since engine_update cuts the first
    // character off for the hooked title.
    switch (code) {
    case -2: return " Processing Velmora script...";
    case -1: return " Analyzing...";
    case 0: return " UU Encoding...";
    case 1: return " XX Encoding...";
    case 2: return " User Defined Encoding...";
    case 3: return " Base64 Encoding...";
    case 4: return " BinHex Encoding...";
    case 5: return " BTOA Encoding...";
    case 6: return " BOO Encoding...";
    case 7: return " UU Decoding...";
    case 8: return " XX Decoding...";
    case 9: return " User Defined Decoding...";
    case 10: return " Base64 Decoding...";
    case 11: return " BinHex Decoding...";
    case 12: return " BTOA Decoding...";
    case 13: return " BOO Decoding...";
    case 14: return " Auto-1 Decoding...";
    case 15: return " Auto-2 Decoding...";
    default: return " I'm confused...please reset the Code Type.";
    }
}

void MainCore::engine_update(WPARAM wParam)
{
    std::string title;
    const int code = m_engine.update_info(title);
    ProgressView view;
    view.input_file = m_engine.input_file_data();
    view.output_file = m_engine.output_file_data();
    const std::uint16_t percent = m_engine.percent_data();
    view.file_percent = percent;
    // For a single file the file percent doubles as the job percent. In multi-file work they
    // differ: a file at 40 with a total of 75 is shown as 40 and 75.
    if (!m_state.multi_encode && !m_state.multi_decode) {
        m_engine.update_hook_percent(view.input_file, percent, percent);
        view.job_percent = percent;
    } else {
        m_engine.update_hook_percent(view.input_file, percent, m_state.total_job_percent);
        view.job_percent = m_state.total_job_percent;
    }
    m_port.show_progress(view);
    // For the Stop and Quit items only the progress is refreshed; hint and caption stay as they
    // are.
    if (wParam == kStopItemId || wParam == kQuitItemId)
        return;
    std::string hint;
    if (m_state.sub_task_active)
        hint = " Waiting...";
    // Tested after the sub-task case, so the status of a running job replaces " Waiting...".
    if (m_state.encoding || m_state.decoding || m_state.script_running)
        hint = status_text(code);
    if (!hint.empty()) {
        m_port.set_hint(hint);
        if (m_state.hooked)
            m_engine.update_hook_title(hint.substr(1));
    }
    if (m_port.is_minimized())
        m_port.set_title(title);
}

// ---- Toggles, Stop and Quit ----

void MainCore::set_email_on_encode()
{
    // Only switching on needs a return address; switching off passes without the check.
    if (!m_mirrors.auto_email && m_settings.read_text("E-Mail/Post", "ReturnAddress").empty()) {
        tell("You must first enter a Return Address under the E-Mail/Post options.", MB_ICONEXCLAMATION, 8, 0, 2);
        return;
    }
    m_mirrors.auto_email = !m_mirrors.auto_email;
    m_settings.write_int("Encode", "AutoEMail", m_mirrors.auto_email ? 1 : 0);
    update_toggle_marks();
}

void MainCore::set_tandrel_first()
{
    m_mirrors.tandrel_first = !m_mirrors.tandrel_first;
    // The mirror is already flipped here, so this runs only when Tandrel is being switched on. Yes
    // turns "Dump Files" off in both the file and the engine; any other answer flips the mirror
    // back, and 0 is written below.
    if (m_mirrors.tandrel_first && m_engine.set(EngineFlag::DecDumpOption, -1) == 1) {
        const int answer = tell("Tandrel is incompatible with the \"Dump Files\" option...Would you like to disable \"Dump Files\"?",
            MB_YESNO | MB_ICONEXCLAMATION, 8, IDYES, 2);
        if (answer == IDYES) {
            m_settings.write_int("Decode", "TempDirOn", 0);
            m_engine.set(EngineFlag::DecDumpOption, 0);
        } else {
            m_mirrors.tandrel_first = false;
        }
    }
    m_settings.write_int("Decode", "Tandrel", m_mirrors.tandrel_first ? 1 : 0);
    update_toggle_marks();
}

void MainCore::toggle_prompt_drag_drop()
{
    m_mirrors.prompt_drag_drop = !m_mirrors.prompt_drag_drop;
    m_settings.write_int("Velmora", "PromptDragDrop", m_mirrors.prompt_drag_drop ? 1 : 0);
    update_toggle_marks();
}

void MainCore::stop_processing()
{
    if (tell("Are you sure you want to Stop the current Operation?", MB_YESNO | MB_ICONQUESTION, 9, IDYES, 0) != IDYES)
        return;
    // No quit flag is raised here, which is what sets Stop apart from quit_all.
    if (m_state.encoding)
        m_engine.stop_encode();
    else
        m_engine.stop_decode();
}

void MainCore::quit_all()
{
    if (tell("Are you sure you want to Quit the entire Operation?", MB_YESNO | MB_ICONQUESTION, 9, IDYES, 0) == IDYES) {
        if (m_state.encoding) {
            // Raised before the engine is told to stop, so code that runs while the job winds down
            // already sees it.
            m_state.quit_encode = true;
            m_engine.stop_encode();
        }
        if (m_state.decoding) {
            m_state.quit_decode = true;
            m_engine.quit_decode();
        }
    }
    busy_guard_leave();
}

// ---- Close rules ----

bool MainCore::close_query(const std::string& first_menu_caption)
{
    // The tests run in a fixed order, and the first one that objects returns false. True is
    // reached only when no script, pending batch or job stands in the way.
    if (m_state.script_running) {
        // No keeps the script and the window; Yes ends the script after its
        // current command, and the window closes once the settings file is back.
        if (tell(texts::warning_1600_velmora_is_processing_a_command_script, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION, 6,
                IDNO, 2)
            != IDYES)
            return false;
        m_script_abort = true;
        m_close_after_script = true;
        return false;
    }
    // This happens before the later tests, so the hook is given up even if one of them then
    // refuses the close.
    if (m_state.floating_menu_mode)
        unhook();
    if (first_menu_caption == "Tandrel is processing the files...") {
        tell(texts::error_1605_you_cannot_terminate_velmora_while_executing, MB_ICONSTOP, 7, 0, 2);
        return false;
    }
    if (first_menu_caption == "Arcvane is processing the files...") {
        if (tell(texts::warning_1601_terminating_velmora_while_executing_a_zip,
                MB_YESNO | MB_DEFBUTTON2 | MB_ICONSTOP, 6, IDNO, 2)
            != IDYES)
            return false;
    }
    if (m_state.batch_pending && !m_state.encoding && !m_state.decoding) {
        // A batch is queued but has not begun: it runs first, then the close.
        m_close_after_batches = true;
        return false;
    }
    // The result is false even after Yes: that answer only asks the engine to end the job, and the
    // window stays open for now.
    if (first_menu_caption == "&Stop" || m_state.encoding || m_state.decoding) {
        if (tell("Are you sure you want to Quit the entire Operation?", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, 9, IDYES, 0) == IDYES) {
            m_state.all_in_one_started = false;
            m_engine.set_ao_flag();
            if (m_state.encoding) {
                m_state.quit_encode = true;
                m_engine.stop_encode();
            } else {
                m_state.quit_decode = true;
                m_engine.quit_decode();
            }
        }
        return false;
    }
    return true;
}

void MainCore::close_accepted()
{
    // A hook without the floating menu is still in place here, because close_query unhooks only in
    // floating menu mode.
    if (m_state.hooked)
        unhook();
    m_port.accept_drops(false);
    if (m_mirrors.sound_option == 2)
        m_engine.play_sound(4);
}

} // namespace velmora
