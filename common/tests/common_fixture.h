// A desktop with a private C: drive and one adopted task, for the common units' tests.
#pragma once

#include <common/utility.h>

#include <desktop/desktop.h>
#include <win/dos.h>
#include <win/display.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stdlib.h>

class CommonFixture {
public:
    CommonFixture()
    {
        std::filesystem::create_directories(m_root / "velmora");
        m_task = std::make_unique<desktop::AdoptedTask>(m_desktop, "VELMORA");
        kernel::drives().set_drive('C', m_root);
        auto& ctx = common::program_context();
        ctx.settings_path = "C:\\VELMORA\\VELMORA.INI";
        ctx.program_directory = "C:\\VELMORA\\";
        win::clear_shown_events();
    }
    ~CommonFixture()
    {
        m_task.reset();
    }

    // Writes a file under the C: root (relative Linux path).
    void write(const std::string& relative, const std::string& bytes) { m_temp.write(relative, bytes); }
    std::string read(const std::string& relative) { return test_support::read_file(m_root / relative); }
    const std::filesystem::path& root() const { return m_root; }
    desktop::Desktop& desk() { return m_desktop; }

private:
    test_support::TempDir m_temp { "velmora-common-" };
    std::filesystem::path m_root { m_temp.path() };
    desktop::Desktop m_desktop;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};
