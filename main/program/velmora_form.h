// The main form of VELMORA, TVelmoraWin: it applies what MainCore decides
// and turns the window's messages into MainCore's operations.
#pragma once

#include <velmora/velmora.h>

#include <vcl/vcl.h>
#include <win/user.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace velmora {

// What a second start of the program reads of the running one.
struct RunningInstance {
    HWND main_window { 0 };
    HWND hooked_window { 0 };
    std::string settings_path; // the velmora.ini it uses
};

class TVelmoraWin final : public vcl::TForm, public MainWindowPort {
public:
    // Creates the (hidden) main form with its toolbar, panel and menus.
    TVelmoraWin();
    TVelmoraWin(const TVelmoraWin&) = delete;
    TVelmoraWin& operator=(const TVelmoraWin&) = delete;

    // Binds the logic once the settings file is known.
    void attach(std::unique_ptr<MainCore> core);
    MainCore* core() { return m_core.get(); }

    // ---- MainWindowPort ----
    HWND window() override { return Handle(); }
    void pump_messages() override;
    void post_message(UINT message, WPARAM wParam, LPARAM lParam) override;
    void accept_drops(bool accept) override;
    void apply_look(const WindowLook& look) override;
    void set_hint(const std::string& text) override;
    void set_title(const std::string& text) override;
    void show_progress(const ProgressView& view) override;
    void show_toggle_marks(const ToggleMarks& marks) override;
    bool is_minimized() override;
    bool window_enabled() override;
    void minimize() override;
    void hide() override;
    void message_beep(UINT type) override;
    void bring_to_top(HWND window) override;
    bool show_done(bool with_report) override;
    bool ask_all_one_name() override;
    bool ask_drag_drop_options() override;
    bool ask_zip_name() override;
    MailPostOutcome ask_mail_destinations() override;
    std::optional<std::string> ask_directory(const std::string& title, const std::string& start) override;
    FileDialogOutcome run_file_dialog(FileDialogKind kind, const std::string& initial_dir, const std::string& file_name,
        FileDialogShared& shared) override;
    void copy_from_hooked_program(WPARAM code, LPARAM lParam) override;
    bool person_reachable() override;
    void tell_terminal(const std::string& line) override;
    void run_feature(SuiteCommand command, LPARAM lParam) override;
    void close_window() override;
    void quit() override;

    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void command(UINT id);
    void menu_select(WPARAM item, LPARAM lParam);
    vcl::TMenuItem& item(vcl::TMenuItem& parent, const char* caption, const char* name, UINT id);
    void close_request();
    void receive_second_instance(HGLOBAL block);
    void suite_command(WPARAM code, LPARAM lParam);
    void dropped(HDROP drop);
    std::string first_menu_caption();

    vcl::TMainMenu* m_main_menu { nullptr };
    vcl::TMainMenu* m_stop_quit_menu { nullptr };
    vcl::TMainMenu* m_idle_menu { nullptr };
    vcl::TMenuItem* m_idle_item { nullptr };
    vcl::TPopupMenu* m_main_popup { nullptr };
    vcl::TPopupMenu* m_stop_quit_popup { nullptr };
    vcl::TPopupMenu* m_popup { nullptr }; // the popup of the current look
    vcl::TMenuItem* m_email_popup_item { nullptr };
    vcl::TMenuItem* m_tandrel_popup_item { nullptr };
    vcl::TMenuItem* m_prompt_dd_popup_item { nullptr };
    vcl::TMenuItem* m_email_item { nullptr };
    vcl::TMenuItem* m_tandrel_item { nullptr };
    vcl::TMenuItem* m_prompt_dd_item { nullptr };
    vcl::TPanel* m_hint_bar { nullptr };
    vcl::TLabel* m_input_text { nullptr };
    vcl::TLabel* m_output_text { nullptr };
    vcl::TGauge* m_file_gauge { nullptr };
    vcl::TGauge* m_job_gauge { nullptr };
    std::vector<vcl::TButton*> m_buttons;
    using TogglePair = std::pair<vcl::TButton*, vcl::TButton*>; // off, on
    TogglePair m_email_on {};
    TogglePair m_tandrel_on {};
    TogglePair m_drag_drop_on {};
    vcl::TButton* m_stop_button { nullptr };
    vcl::TButton* m_quit_button { nullptr };
    std::unique_ptr<MainCore> m_core;
    // What the panel shows: a job posts its progress every block, and
    // reading a caption back costs a message round.
    std::optional<ProgressView> m_shown_progress;
    std::string m_shown_hint;
    bool m_closed { false };
};

// The running instance as recorded in this desktop (0 windows when none).
RunningInstance& running_instance();

// VELMORA's WinMain.
int VelmoraWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

} // namespace velmora
