// The installer's tests on a headless desktop: drive C: and TEMP in a fresh
// directory, INSTALL registered with the test's entry (Notepad beside it),
// Program Manager running as on every system the installer is made for
// (unless the test asks for none), C:\PACKAGE for install.inf, and a run of
// INSTALL to its end.
#pragma once

#include <apps/notepad.h>
#include <apps/progman.h>
#include <desktop/desktop.h>
#include <win/display.h>
#include <win/module.h>
#include <win/user.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include "setup_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class InstallerDesktop : public ::testing::Test {
protected:
    enum class Shell { ProgramManager, None };

    explicit InstallerDesktop(WINMAINPROC entry, Shell shell = Shell::ProgramManager)
    {
        namespace fs = std::filesystem;
        fs::create_directories(c("package"));
        fs::create_directories(m_temp.path() / "tmp");
        ::setenv("VELMORA_ROOT", (m_temp.path() / "c").c_str(), 1);
        ::setenv("TEMP", (m_temp.path() / "tmp").c_str(), 1);
        win::register_module("INSTALL", entry);
        apps::notepad::register_module();
        apps::progman::register_module();
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "HOST");
        if (shell == Shell::ProgramManager)
            start_program_manager();
        win::set_answer_script(std::nullopt);
        win::clear_shown_events();
    }
    ~InstallerDesktop() override
    {
        if (IsWindow(m_progman)) {
            PostMessage(m_progman, WM_CLOSE, 0, 0);
            EXPECT_TRUE(win::pump_messages_until([&] { return !IsWindow(m_progman); }));
        }
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
        ::unsetenv("TEMP");
    }

    std::filesystem::path c(const std::string& relative) const { return m_temp.path() / "c" / relative; }
    void write_inf(const std::string& text) const { test_support::write_file(c("package/install.inf"), text); }

    // Runs INSTALL on C:\PACKAGE to its end, answered by `answers`.
    void run_install(const std::string& answers)
    {
        win::set_answer_script(setup_test::script_of(answers));
        const UINT instance = WinExec("INSTALL C:\\PACKAGE", SW_SHOWNORMAL);
        ASSERT_GE(instance, HINSTANCE_ERROR);
        ASSERT_TRUE(win::pump_messages_until([&] { return GetModuleUsage(instance) == 0; }, 30000)) << "INSTALL ends";
    }

    // Starts Program Manager (its groups in C:\WINDOWS\progman.grp as they are now).
    void start_program_manager()
    {
        ASSERT_GE(WinExec("PROGMAN", SW_SHOWNORMAL), HINSTANCE_ERROR);
        ASSERT_TRUE(win::pump_messages_until([&] { return (m_progman = FindWindow(apps::progman::kWindowClass, nullptr)) != 0; }));
    }

    test_support::TempDir m_temp { "velmora-install-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    HWND m_progman { 0 };
};
