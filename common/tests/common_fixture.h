// A desktop with a private C: drive and one adopted task, for the common units' tests.
#pragma once

#include <common/utility.h>

#include <desktop/desktop.h>
#include <win/dos.h>
#include <win/display.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stdlib.h>

class CommonFixture {
public:
    CommonFixture()
    {
        char pattern[] = "/tmp/velmora-common-XXXXXX";
        m_root = ::mkdtemp(pattern);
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
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // Writes a file under the C: root (relative Linux path).
    void write(const std::string& relative, const std::string& bytes)
    {
        auto path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string read(const std::string& relative)
    {
        std::ifstream in(m_root / relative, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }
    const std::filesystem::path& root() const { return m_root; }
    desktop::Desktop& desk() { return m_desktop; }

private:
    std::filesystem::path m_root;
    desktop::Desktop m_desktop;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};
