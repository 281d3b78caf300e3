// The real VELMORA in a desktop of the test process: its own drive C:, the
// real libraries, an answer script for its boxes and forms, and the main
// window's commands picked as a person picks them.
#pragma once

#include "dos_answers.h"
#include "velmora_form.h"

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/dos.h>
#include <win/module.h>
#include <win/user.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace velmora::testing {

inline std::string z_path(const std::filesystem::path& path, bool directory = false)
{
    std::string dos = "Z:" + path.string();
    for (auto& c : dos)
        if (c == '/')
            c = '\\';
    if (directory && dos.back() != '\\')
        dos += '\\';
    return dos;
}

class ProgramSession : public ::testing::Test {
protected:
    ProgramSession()
    {
        for (const char* dir : { "c", "settings", "in", "encoded", "decoded", "temp" })
            std::filesystem::create_directories(m_root / dir);
        m_host = std::make_unique<desktop::AdoptedTask>(m_desk, "TESTHOST");
        kernel::drives().set_drive('C', m_root / "c");
        win::register_module("VELMORA", &VelmoraWinMain);
        win::clear_shown_events();
    }
    ~ProgramSession() override
    {
        stop();
        win::set_answer_script(std::nullopt);
        m_host.reset();
    }

    std::filesystem::path dir(const char* name) const { return m_root / name; }
    std::string settings_word() const { return z_path(dir("settings"), true); }

    // velmora.ini: boxes shown, reports on, outputs in their directories;
    // further keys of [Encode], then further sections.
    void write_settings(const std::string& encode_keys = {}, const std::string& extra = {}) const
    {
        std::string ini = "[Velmora]\nInteractiveMode=0\nSoundEffects=0\nCreateReportFile=1\nCloseWhenDone=0\nDirectory=" + z_path(dir("in"), true)
            + "\nTempDirectory=" + z_path(dir("temp"), true) + "\n";
        ini += "[Encode]\nDirOption=2\nDirectory=" + z_path(dir("encoded"), true) + "\n" + encode_keys;
        ini += "[Decode]\nDirOption=2\nDirectory=" + z_path(dir("decoded"), true) + "\n";
        test_support::write_file(dir("settings") / "velmora.ini", ini + extra);
    }

    // Adds keys at the head of a section of velmora.ini (written if missing).
    void add_keys(const std::string& section, const std::string& keys) const
    {
        std::string ini = test_support::read_file(dir("settings") / "velmora.ini");
        const std::string head = "[" + section + "]\n";
        const std::size_t at = ini.find(head);
        if (at == std::string::npos)
            ini += head + keys;
        else
            ini.insert(at + head.size(), keys);
        test_support::write_file(dir("settings") / "velmora.ini", ini);
    }

    void answers(const std::string& text) { set_dos_answers(text); }

    // Starts VELMORA with the settings directory (and more words); its main window.
    HWND start(const std::string& more = {})
    {
        const std::string line = "VELMORA " + settings_word() + (more.empty() ? "" : " " + more);
        m_instance = WinExec(line.c_str(), SW_SHOWNORMAL);
        EXPECT_GE(m_instance, 32u);
        m_main = running_instance().main_window;
        return m_main;
    }

    // Picks a menu item of the main window and lets the program work until `done`.
    bool pick(const std::vector<std::string>& path, const std::function<bool()>& done, int ms = 30000)
    {
        if (!win::click_menu_path(m_main, path))
            return false;
        return win::pump_messages_until(done, ms);
    }

    bool idle()
    {
        MainCore* core = nullptr;
        if (auto* form = dynamic_cast<TVelmoraWin*>(vcl::FindControl(m_main)))
            core = form->core();
        return core && !core->job_under_way() && IsWindowEnabled(m_main);
    }

    void stop()
    {
        if (m_instance >= 32 && GetModuleUsage(m_instance) > 0) {
            PostMessage(m_main, WM_CLOSE, 0, 0);
            win::pump_messages_until([this] { return GetModuleUsage(m_instance) == 0; }, 20000);
        }
        m_instance = 0;
    }

    std::vector<std::filesystem::path> files_in(const char* name) const
    {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir(name)))
            if (entry.is_regular_file())
                found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    std::vector<std::string> shown_forms() const
    {
        std::vector<std::string> names;
        for (const auto& e : win::shown_events())
            if (e.kind == win::ShownEvent::Kind::Form)
                names.push_back(e.text);
        return names;
    }

    test_support::TempDir m_temp { "velmora-session-" };
    std::filesystem::path m_root { m_temp.path() };
    desktop::Desktop m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_host;
    UINT m_instance { 0 };
    HWND m_main { 0 };
};

} // namespace velmora::testing
