// The main window of VELMORA on the user layer: it applies what MainCore
// decides and turns the window's messages into MainCore's operations.
#pragma once

#include <velmora/main_core.h>

#include <win/user.h>

#include <memory>
#include <string>

namespace velmora {

// What a second start of the program reads of the running one.
struct RunningInstance {
    HWND main_window { 0 };
    HWND hooked_window { 0 };
};

class VelmoraWindow final : public MainWindowPort {
public:
    // Creates the (hidden) main window; 0 window() when that failed.
    VelmoraWindow(HINSTANCE instance, Engine& engine);
    ~VelmoraWindow() override;
    VelmoraWindow(const VelmoraWindow&) = delete;
    VelmoraWindow& operator=(const VelmoraWindow&) = delete;

    // Binds the logic once the settings file is known.
    void attach(std::unique_ptr<MainCore> core);
    MainCore* core() { return m_core.get(); }

    // ---- MainWindowPort ----
    HWND window() override { return m_hwnd; }
    void pump_messages() override;
    void post_message(UINT message, WPARAM wParam, LPARAM lParam) override;
    void accept_drops(bool accept) override;
    void apply_look(const WindowLook& look) override;
    void set_hint(const std::string& text) override;
    void set_title(const std::string& text) override;
    void show_progress(const ProgressView& view) override;
    void show_toggle_marks(const ToggleMarks& marks) override;
    bool is_minimized() override;
    void minimize() override;
    void hide() override;
    void message_beep(UINT type) override;
    void bring_to_top(HWND window) override;
    bool show_done(bool with_report) override;
    bool ask_all_one_name() override;
    bool ask_drag_drop_options() override;
    void copy_from_hooked_program(WPARAM code, LPARAM lParam) override;
    UINT start_program(const std::string& command_line, int show) override;
    void shell_open(const std::string& path) override;
    bool file_exists(const std::string& path) override;
    void delete_file(const std::string& path) override;
    std::optional<std::vector<std::string>> read_lines(const std::string& path) override;
    HGLOBAL make_shared_list(const JobEntries& entries) override;
    void free_shared_list(HGLOBAL handle) override;
    void run_feature(SuiteCommand command, LPARAM lParam) override;
    void close_window() override;
    void quit() override;

private:
    static LRESULT window_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void command(WPARAM id);
    void close_request();
    void receive_second_instance(HGLOBAL block);
    void suite_command(WPARAM code, LPARAM lParam);
    void dropped(HDROP drop);
    std::string first_menu_caption();

    HWND m_hwnd { 0 };
    HMENU m_main_menu { 0 };
    HMENU m_stop_quit_menu { 0 };
    HMENU m_idle_menu { 0 };
    HWND m_hint_bar { 0 };
    HWND m_input_text { 0 };
    HWND m_output_text { 0 };
    HWND m_file_gauge { 0 };
    HWND m_job_gauge { 0 };
    std::vector<HWND> m_buttons;
    HWND m_stop_button { 0 };
    HWND m_quit_button { 0 };
    Engine& m_engine;
    std::unique_ptr<MainCore> m_core;
};

// The running instance as recorded in this desktop (0 windows when none).
RunningInstance& running_instance();

// VELMORA's WinMain.
int VelmoraWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

} // namespace velmora
