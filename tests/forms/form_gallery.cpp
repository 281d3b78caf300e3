// Shows each form the way its program does (modal forms through their
// runners, answered Cancel) and captures it while it is up.
#include "form_gallery.h"

#include "encode/src/forms/encode_forms.h"
#include "configure_form.h"
#include "sort_question_forms.h"
#include "uninstall_form.h"
#include "velmora_form.h"
#include "vme_dialog.h"
#include "desktop_services.h"
#include "small_forms.h"
#include "tool_forms.h"
#include "upgrade_form.h"
#include "queue_editor.h"

#include "spool/records.h"

#include <common/dialogs.h>
#include <desktop/desktop.h>
#include <dialogs/file_dialogs.h>
#include <win/display.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <stdlib.h>

namespace form_gallery {

namespace {

std::string text_of(HWND hwnd)
{
    // The buffer is one longer than the text, for the terminator that GetWindowText writes; the
    // resize then drops it. For "Cancel" the length is 6, the buffer 7 and the copied count 6.
    // With an empty text the buffer is one character and the result an empty string.
    std::string text(static_cast<std::size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowText(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Walks the window tree depth first and appends to out, so a parent control comes before its
// children. The origin is the form's top left corner on the screen and passes unchanged through
// the recursion, which puts the rectangles of every level in the same coordinates.
void collect(HWND parent, const RECT& origin, std::vector<ControlShot>& out)
{
    POINT client { 0, 0 };
    ClientToScreen(parent, &client);
    RECT area {};
    GetClientRect(parent, &area);
    // GetClientRect starts at 0,0, so its right and bottom are the client area's width and height.
    // With the form at 100,50, the parent's client area at 104,72 and a size of 300 by 200, this
    // gives 4,22,304,222.
    const RECT parent_client { client.x - origin.left, client.y - origin.top, client.x - origin.left + area.right, client.y - origin.top + area.bottom };
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ControlShot shot;
        char cls[64] = {};
        GetClassName(child, cls, sizeof cls);
        shot.class_name = cls;
        shot.text = text_of(child);
        // Hidden and disabled controls are recorded too, with their flags; whoever reads the shots
        // has to filter by them.
        shot.visible = IsWindowVisible(child);
        shot.enabled = IsWindowEnabled(child);
        RECT r {};
        GetWindowRect(child, &r);
        shot.rect = { r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top };
        shot.parent_client = parent_client;
        out.push_back(shot);
        collect(child, origin, out);
    }
}

// Positions count from the corner of the window rectangle, not of the client area, so a control's
// offset includes the caption and the border. The window must still exist, since text, picture and
// controls are all read from it here.
FormShot capture(HWND hwnd, const std::string& name)
{
    FormShot shot { name, text_of(hwnd), gdi::render_window(hwnd), {} };
    RECT origin {};
    GetWindowRect(hwnd, &origin);
    collect(hwnd, origin, shot.controls);
    return shot;
}

// Expects an absolute path: "/tmp/a/spool" becomes "Z:\tmp\a\spool". No backslash is added at the
// end, so a caller that needs a directory prefix appends its own.
std::string dos_of(const std::filesystem::path& path)
{
    std::string dos = "Z:" + path.string();
    for (auto& c : dos)
        if (c == '/')
            c = '\\';
    return dos;
}

// The daemon's queue editor over a spool of one job that holds a mail and a news header.
void show_queue_editor(const std::filesystem::path& dir, HWND owner)
{
    const std::filesystem::path spool = dir / "spool";
    std::filesystem::create_directories(spool);
    // Binary mode keeps the "\r\n" and the record's bytes as given. The stream is a temporary that
    // closes at the end of the statement, so each file is complete on disk before the queue is
    // opened.
    const auto write = [&](const char* name, const std::string& bytes) { std::ofstream(spool / name, std::ios::binary) << bytes; };
    write("K4503017.DAT", "begin 644 sample.bin\r\nend\r\n");
    write("K4503017.EHF", "From: me@example.org\r\nTo: you@example.org\r\nSubject: sample.bin (1/1)\r\n");
    write("K4503017.PHF", "From: me@example.org\r\nNewsgroups: alt.binaries.test\r\nSubject: sample.bin (1/1)\r\n");
    // The two action flags match the two header files written above, one for mail and one for
    // news; change them together.
    const auto mqd = spool::encode_queue_record({ 1, 0, 2, spool::kActionMail | spool::kActionNews, "20261227", "104503" });
    // The size is passed along because the record is binary: a string built from the pointer alone
    // would end at the first zero byte.
    write("K4503017.MQD", std::string(reinterpret_cast<const char*>(mqd.data()), mqd.size()));
    struct Quiet final : vmesock::DaemonDisplay {
        void trace(std::string_view) override { }
        void reply(std::string_view) override { }
        void hint(std::string_view) override { }
        void progress(int) override { }
    } display;
    vmesock::SpoolQueue queue(dos_of(spool) + "\\");
    vmesock::RunState state;
    vmesock::QueueEditorContext context { queue, state, display };
    vmesock::OpenQueueEditor(context, owner, true);
}

// Headless, but every modal form is captured before it is answered Cancel.
class CaptureDriver final : public win::HeadlessDriver {
public:
    // The shots go straight into the caller's vector, so modal forms and windows captured directly
    // share one list, in the order they were shown.
    explicit CaptureDriver(std::vector<FormShot>& shots)
        : m_shots(shots)
    {
    }
    win::FormAnswer show_form(const win::FormRequest& request) override
    {
        // A request without a live window is still answered, but leaves no shot.
        if (request.window && IsWindow(request.window))
            m_shots.push_back(capture(request.window, request.name));
        win::FormAnswer answer;
        answer.button = "Cancel";
        return answer;
    }
    // A message box takes its default button at once and is not captured, so it cannot hold up the
    // run.
    win::BoxAnswer message_box(const win::MessageBoxRequest& request) override { return { request.default_button, false }; }

private:
    std::vector<FormShot>& m_shots;
};

// The report viewer's files: one report with a few lines.
class OneReport final : public vme::encode::ReportIo {
public:
    bool exists(const std::string&) override { return true; }
    std::unique_ptr<vme::encode::ReportFile> open(const std::string&, vme::encode::OpenMode) override { return nullptr; }
    // The same three lines come back whatever the name or the limit, so the viewer has text to
    // show without a report on disk.
    std::optional<std::vector<std::string>> read_lines(const std::string&, std::size_t) override
    {
        return std::vector<std::string> { "Velmora report", "", "Encoded: sample.bin -> sample.uue (UUencode, 1 part)" };
    }
    bool remove(const std::string&) override { return true; }
    // Returning the fallback makes every setting read as its default; the writes below are
    // dropped, so nothing carries over.
    std::string ini_string(const std::string&, const std::string&, const std::string& fallback) override { return fallback; }
    void write_ini(const std::string&, const std::string&, const std::string&) override { }
    void delete_ini(const std::string&, const std::string&) override { }
    int tell_user(const vme::encode::Message&) override { return IDOK; }
    std::string windows_directory() override { return "C:\\WINDOWS"; }
    bool start_program(const std::vector<std::string>&) override { return false; }
    void show_viewer_window(const std::string&) override { }
};

} // namespace

std::vector<FormShot> capture_every_form()
{
    std::vector<FormShot> shots;
    desktop::Desktop desk;
    desktop::AdoptedTask host(desk, "GALLERY");
    win::set_answer_script(std::nullopt);
    // The driver has to be in place before the first modal form, since it is what captures and
    // answers them.
    win::set_display_driver(std::make_unique<CaptureDriver>(shots));

    {
        velmora::TVelmoraWin main;
        main.AfterConstruction();
        main.Show();
        // The main window is not run modally, so no form request reaches the driver for it; it is
        // captured by hand, under a name given here.
        shots.push_back(capture(main.Handle(), "TVelmoraWin"));
    }
    {
        common::TDirDialog dialog;
        dialog.ShowModal();
    }
    {
        common::TKZDialog open;
        open.Execute(0, 0, 0);
    }
    {
        auto engine = velmora::make_vmengine();
        const velmora::SettingsFile settings("C:\\WINDOWS\\velmora.ini", "c:\\velmora\\");
        // Each kind gets a new dialog and new shared state, so nothing from the Encode pass shows
        // in the Decode one.
        for (auto kind : { velmora::FileDialogKind::Encode, velmora::FileDialogKind::Decode }) {
            const auto setup = velmora::file_dialog_setup(kind);
            velmora::TVMEDialog dialog(setup.style);
            dialog.SetTitle(setup.title);
            dialog.SetFilter(setup.filter);
            dialog.SetFileName("*.*");
            velmora::FileDialogShared shared;
            dialog.Execute({ *engine, settings, 0, {}, {}, {} }, shared);
        }
    }
    for (auto mode : { vme::dialogs::RenameMode::Rename, vme::dialogs::RenameMode::Select, vme::dialogs::RenameMode::Descriptive,
             vme::dialogs::RenameMode::RepairTemplate, vme::dialogs::RenameMode::RepairTarget, vme::dialogs::RenameMode::RepairData })
        vme::dialogs::RunRenameForm(mode, "sample.uue");
    vme::dialogs::AskFileExists("The output file C:\\VELMORA\\SAMPLE.UUE already exists.");
    {
        velmora::TNAME_PART name_part(0, "Subject: news digest");
        name_part.AfterConstruction();
        name_part.ShowModal();
        velmora::TIGNOREPT ignore(0, "BEGIN --- cut here");
        ignore.AfterConstruction();
        ignore.ShowModal();
    }
    vme::encode::run_desc_text_form(0);
    {
        // The main program's own forms, over a settings file of their own.
        char dir_template[] = "/tmp/velmora-gallery-XXXXXX";
        // mkdtemp fills in the X's in place, which is why the template is a writable array. If it
        // fails, this whole block is skipped and the run goes on with the report viewer.
        if (const char* made = mkdtemp(dir_template)) {
            const std::filesystem::path dir = made;
            std::string settings_path = "Z:" + (dir / "velmora.ini").string();
            for (auto& c : settings_path)
                if (c == '/')
                    c = '\\';
            auto engine = velmora::make_vmengine();
            velmora::TVelmoraWin main;
            main.AfterConstruction();
            // The lambda asks for the main window on each call instead of keeping a handle taken
            // now.
            velmora::DesktopServices services(*engine, [&main] { return main.window(); });
            // The core must be attached before main.core() is dereferenced below.
            main.attach(std::make_unique<velmora::MainCore>(*engine, main, services, velmora::SettingsFile(settings_path, "c:\\velmora\\")));
            velmora::MainCore& core = *main.core();
            const HWND owner = main.window();
            velmora::AskDragDropOptions(core, owner);
            velmora::ShowDone(core, owner);
            velmora::ShowDoneReport(core, owner);
            velmora::AskAllOneName(core, owner);
            velmora::AskZipName(core, owner);
            velmora::ShowDeleteList(owner, "Encode:", "Z:" + dir.string());
            velmora::ShowAboutForm(core, owner);
            velmora::OpenFileTools(core, owner);
            velmora::OpenCleanDirs(core, owner);
            // The notebook at its first page, then at the pages of the hook and the daemon.
            for (int page : { 0, 5, 6, 7, 8 })
                velmora::OpenConfiguration(core, owner, page);
            velmora::AskUnInstallOption(owner);
            velmora::OpenUpgradeRequest(core, owner);
            // The spool is made inside the temporary directory, so this has to run before the
            // removal below.
            show_queue_editor(dir, owner);
            std::error_code ignored;
            // The error_code overload does not throw on a failed removal, so leftover files do not
            // cost the shots already taken.
            std::filesystem::remove_all(dir, ignored);
        }
    }
    OneReport reports;
    vme::encode::run_report_viewer(0, "C:\\VELMORA\\VELMORA.RPT", reports);
    return shots;
}

} // namespace form_gallery
