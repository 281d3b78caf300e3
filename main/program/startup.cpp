// VELMORA's start: single instance, the settings file, the handshakes, the
// settings every start writes, the command text, the message loop and the
// end.
#include "velmora_form.h"

#include "desktop_hook_port.h"
#include "desktop_services.h"
#include "forwarded_batches.h"

#include <velmora/engine_services.h>
#include <velmora/settings.h>
#include <velmora/main_texts.h>

#include <common/utility.h>
#include <desktop/desktop.h>
#include <desktop/task.h>
#include <text/ascii.h>
#include <win/kernel.h>
#include <win/module.h>
#include <win/profile.h>

#include <vmefmext.h>
#include <vmehook.h>
#include <vmengine.h>
#include <vmhlpkey.h>

#include <cstring>
#include <optional>

namespace velmora {

namespace {

// A name as it reads from every directory; a directory keeps its backslash.
std::string absolute_dos_name(const std::string& word)
{
    const std::string name = win::dos_argument(word);
    auto full = kernel::full_dos_path(name);
    if (!full)
        return name;
    std::string path = *full;
    if (!name.empty() && (name.back() == '\\' || name.back() == '/') && (path.empty() || path.back() != '\\'))
        path += '\\';
    return path;
}

std::string directory_part(const std::string& path)
{
    char dir[256] = {}, name[256] = {}, ext[256] = {};
    VMEFILESPLIT(path.c_str(), dir, name, ext);
    return with_trailing_backslash(dir);
}

// The settings file a start names itself (a directory word, VelmoraINI),
// as an absolute path; empty when it names none.
std::string named_settings_file(const std::string& absolute_text)
{
    SettingsLocationInput where;
    where.parameters = win::split_command_line(absolute_text);
    where.command_text = absolute_text;
    where.environment_value = kernel::environment_value("VelmoraINI");
    where.home_file_value = [] { return std::string(); };
    const SettingsLocation location = LocateSettingsFile(where);
    if (!location.from_command_line && !where.environment_value)
        return {};
    return location.settings_path;
}

// Waits, passing the baton on, until the running instance has run the
// batch of the text posted under `ticket`.
ExitStatus wait_for_forwarded_batch(HWND owner, std::uint32_t ticket)
{
    auto& batches = ForwardedBatches::of_desktop();
    desktop::Task& self = *desktop::Task::current();
    for (;;) {
        if (const auto status = batches.result(ticket)) {
            batches.forget(ticket);
            return *status;
        }
        // The running instance has ended without running it.
        if (!IsWindow(owner)) {
            batches.forget(ticket);
            return ExitStatus::Unknown;
        }
        self.desktop().scheduler().wait_for(self, [&] { return batches.result(ticket).has_value() || !IsWindow(owner); }, 200);
    }
}

// A second start: hands its command line (or a reset request) to the
// running instance, waits for the batch of its files and ends with its status.
int run_second_instance(HWND owner, const std::vector<std::string>& parameters, const std::string& command_text)
{
    if (!IsWindow(owner)) {
        VMETELLUSER(0,
            texts::error_1603_the_velmora_engine_is_currently_loaded,
            "Velmora", MB_ICONSTOP, MB_ICONHAND, 7, 0, 2);
        return exit_code(ExitStatus::JobFailed);
    }
    if (is_reset_request(parameters)) {
        PostMessage(owner, WM_SUITECOMMAND, static_cast<WPARAM>(SuiteCommand::Reset), kTrustedSender);
        return 0;
    }
    if (!IsWindowVisible(owner)) {
        const HWND hooked = running_instance().hooked_window;
        if (hooked != 0 && IsWindow(hooked)) {
            if (IsIconic(hooked))
                ShowWindow(hooked, SW_RESTORE);
            else
                BringWindowToTop(hooked);
        }
    } else if (IsWindowEnabled(owner)) {
        BringWindowToTop(owner);
    }
    // Names travel absolute: the running instance has a directory of its own.
    const std::string forwarded = absolute_command_text(command_text, absolute_dos_name);
    std::string note;
    // The running instance keeps its settings file: say so when this start names another.
    const std::string running_settings = running_instance().settings_path;
    if (const std::string named = named_settings_file(forwarded); !named.empty() && !text::same_text(named, running_settings)) {
        note = "Velmora is already running with the settings file \"" + running_settings + "\": the settings file \"" + named
            + "\" named by this start is not used.";
        VMETELLUSER(owner, note.c_str(), "Velmora", MB_ICONEXCLAMATION, MB_ICONEXCLAMATION, 8, 0, 2);
    }
    if (forwarded.empty()) {
        if (IsIconic(owner) && IsWindowVisible(owner) && IsWindowEnabled(owner))
            ShowWindow(owner, SW_RESTORE);
        return 0;
    }
    // The text goes over even while a modal dialog disables the running
    // window: it waits there until the dialog has closed, so no file is lost.
    const auto refuse = [owner](const char* why) {
        const std::string message = std::string("Velmora could not hand its files to the running Velmora: ") + why;
        VMETELLUSER(owner, message.c_str(), "Velmora", MB_ICONEXCLAMATION, MB_ICONEXCLAMATION, 7, 0, 2);
        desktop::Task::current()->set_outcome_note(message);
        return exit_code(ExitStatus::JobFailed);
    };
    if (forwarded.size() + 1 > kCommandLineBlockSize)
        return refuse("the command line is too long.");
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, kCommandLineBlockSize);
    if (block == 0)
        return refuse("no memory for the command line.");
    char* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return refuse("no memory for the command line.");
    }
    std::memcpy(bytes, forwarded.c_str(), forwarded.size() + 1);
    GlobalUnlock(block);
    auto& batches = ForwardedBatches::of_desktop();
    const std::uint32_t ticket = batches.expect(block, *desktop::Task::current());
    if (!PostMessage(owner, WM_SECONDINSTANCE, block, 0)) {
        batches.forget(ticket);
        GlobalFree(block);
        return refuse("its window takes no messages.");
    }
    const ExitStatus status = wait_for_forwarded_batch(owner, ticket);
    if (status != ExitStatus::Success) {
        const std::string ended = "Velmora: the running Velmora's batch of these files ended: " + std::string(describe(status)) + " (status "
            + std::to_string(exit_code(status)) + "); its messages are in the running Velmora's output and reports.";
        note = note.empty() ? ended : note + "\n" + ended;
    }
    desktop::Task::current()->set_outcome_note(note);
    return exit_code(status);
}

// The settings every start writes.
void write_start_settings(const SettingsFile& settings)
{
    std::vector<SettingsFile::Value> values { { "Velmora", "HomeDirectory", settings.home_directory() },
        { "E-Mail/Post", "SpoolDir", settings.home_directory() + "~mqueue\\" } };
    if (settings.read_text("Velmora", "Version").empty())
        values.push_back({ "Velmora", "Version", "2.7.3" });
    if (settings.read_int("Velmora", "Warnings", -1) == -1)
        values.push_back({ "Velmora", "Warnings", "1" });
    values.push_back({ "Decode", "CharReplace", "0" });
    settings.write_together(values);
}

// Enters the working directory; falls back to the home directory.
void enter_working_directory(MainCore& core, HWND window)
{
    const SettingsFile& settings = core.settings();
    std::string directory = settings.read_dir("Velmora", "Directory");
    std::string bare = directory;
    if (bare.size() > 3 && bare.back() == '\\')
        bare.pop_back();
    if (kernel::change_directory(bare) != kernel::DosError::None) {
        VMETELLUSER(window, texts::error_1604_invalid_working_directory_in_velmora_ini, "Velmora",
            MB_ICONEXCLAMATION, MB_ICONEXCLAMATION, 7, 0, 2);
        directory = settings.read_text("Velmora", "HomeDirectory", settings.home_directory());
        std::string home = directory;
        if (home.size() > 3 && home.back() == '\\')
            home.pop_back();
        kernel::change_directory(home);
        settings.write("Velmora", "Directory", directory);
    }
    settings.write("Velmora", "ActiveDirectory", directory);
}

} // namespace

int VelmoraWinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show)
{
    const std::string raw_text = command_line ? command_line : "";

    // Another instance owns the engine: this start is a second instance.
    const HWND owner = static_cast<HWND>(VMEQUERYDLLOWNER(-1) & 0xFFFF);
    if (owner != 0)
        return run_second_instance(owner, win::split_command_line(raw_text), raw_text);

    auto engine = make_vmengine();
    TVelmoraWin window;
    window.AfterConstruction();
    if (!window.window())
        return 0;
    DragAcceptFiles(window.window(), TRUE_);
    VMESETENCAOFLAG();

    char exe[256] = {};
    GetModuleFileName(instance, exe, sizeof exe);
    const std::string home = text::to_lower(directory_part(exe));

    // Names on the command line mean the caller's directory: made absolute
    // before the program enters its working directory.
    const std::string command_text = absolute_command_text(raw_text, absolute_dos_name);
    SettingsLocationInput where;
    where.parameters = win::split_command_line(command_text);
    where.command_text = command_text;
    where.environment_value = kernel::environment_value("VelmoraINI");
    where.home_file_value = [&] { return SettingsFile(home + "velmora.ini", home).read_text("Velmora", "VelmoraINI"); };
    const SettingsLocation location = LocateSettingsFile(where);

    auto& ctx = common::program_context();
    ctx.settings_path = location.settings_path;
    ctx.program_directory = home;
    ctx.main_window = window.window();
    ctx.engine = VmengineServices();

    const HWND main = window.window();
    if (!INITHOOKDLL(main, 11, 4) || !INITFMHOOKDLL(main, 21, 1) || !INITHELPKEY(main, 50, 1, exe))
        return 0;
    const std::int32_t init = VMEINITDLL(main, WM_ENGINEUPDATE, 30, 3, location.settings_path.c_str());
    const auto init_code = (static_cast<std::uint32_t>(init) >> 16) & 0xFFFF;
    if (init_code == VME_INIT_ALREADY) {
        // Another start took the engine in the meantime: hand over to it.
        const auto running = static_cast<HWND>(VMEQUERYDLLOWNER(-1) & 0xFFFF);
        if (running != 0 && running != main)
            return run_second_instance(running, win::split_command_line(raw_text), raw_text);
    }
    if (init_code == VME_INIT_BAD_INI_PATH) {
        // The engine refuses the path without a word; say why nothing happens.
        const std::string text = "Velmora cannot use the settings file \"" + location.settings_path + "\": its directory does not exist.";
        MessageBeep(MB_ICONSTOP);
        MessageBox(main, text.c_str(), "Velmora", MB_ICONSTOP);
        return exit_code(ExitStatus::UnusableCommandLine);
    }
    if (init_code != 0)
        return 0;

    // However the program ends (a quit inside a pump unwinds to here), no
    // queue window of the daemon takes the engine over: release it, so that
    // the next start in this desktop is a first instance again.
    struct EngineRelease {
        HWND main;
        ~EngineRelease()
        {
            VMERESETDLL(main);
            running_instance() = {};
        }
    } release { main };
    running_instance() = { main, 0, location.settings_path };
    DesktopServices services(*engine, [main] { return main; });
    window.attach(std::make_unique<MainCore>(*engine, window, services, SettingsFile(location.settings_path, home)));
    MainCore& core = *window.core();
    core.set_use_double_hooks([](bool on) { USEDOUBLEHOOKS(on ? 1 : 0); });
    // The hook modes and the floating menu, whose items act on this window.
    DesktopHookPort hook_port(main, GetModuleHandle("MSGSRV32") != 0 || GetModuleHandle("WINSERV") != 0,
        { [main](WPARAM code) { PostMessage(main, WM_SUITECOMMAND, code, 0); }, [&core] { core.set_email_on_encode(); },
            [&core] { core.set_tandrel_first(); } });
    core.set_hook_port(&hook_port);
    struct HookPortRelease {
        MainCore& core;
        ~HookPortRelease() { core.set_hook_port(nullptr); }
    } hook_port_release { core };
    const SettingsFile& settings = core.settings();
    core.state().newer_shell = GetModuleHandle("MSGSRV32") != 0 || GetModuleHandle("WINSERV") != 0;
    core.state().configuration_page = settings.read_int("Velmora", "LastActivePage");
    write_start_settings(settings);
    SetWindowPos(main, 0, settings.read_int("Velmora", "WhereX"), settings.read_int("Velmora", "WhereY"), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const bool as_icon = settings.read_flag("Velmora", "StartAsIcon") || show == SW_SHOWMINIMIZED || show == SW_SHOWMINNOACTIVE;
    ShowWindow(main, as_icon ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    if (as_icon)
        VMEICONWINDOW(1);
    if (settings.read_int("Velmora", "AlwaysOnTop") == 1)
        SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    core.apply_configuration();
    enter_working_directory(core, main);
    if (core.mirrors().sound_option == 2)
        VMEMMSOUND(1);
    if (settings.read_flag("Hook App", "AutoHook"))
        PostMessage(main, WM_AUTOHOOK, 0, 0);
    else if (!location.command_text.empty())
        core.process_command_text(location.command_text);
    core.close_if_nobody_can_use();

    // A run that ends with the batch of its command line is one job: its
    // settings writes reach the file once, at its end, and a key written
    // and erased again within it (the report's name) never does.
    std::optional<kernel::SettingsJobScope> job;
    if (!location.command_text.empty() && core.mirrors().close_when_done)
        job.emplace();
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    const ExitStatus status = core.run_status();
    if (std::vector<std::filesystem::path> failed; job && !job->finish(&failed)) {
        for (const auto& file : failed)
            window.tell_terminal("Velmora could not write the settings file \"" + file.string() + "\": the job's settings are not in it.");
        if (status == ExitStatus::Success)
            return exit_code(ExitStatus::JobFailed);
    }
    return exit_code(status);
}

} // namespace velmora
