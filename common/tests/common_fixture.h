// A desktop with a private C: drive and one adopted task, for the common
// units' tests; the engine's services are stand-ins that record the
// messages they are asked to show.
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
#include <string_view>
#include <vector>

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
        ctx.engine.normalize_directory = [this](std::string_view dir, bool add_slash) {
            m_normalized.push_back(std::string(dir) + (add_slash ? " +" : " -"));
            return std::string(dir);
        };
        // Module names in these tests have neither directory nor extension.
        ctx.engine.name_part = [](std::string_view path) { return std::string(path); };
        ctx.engine.tell_user = [this](HWND, const std::string& text, const std::string& caption, UINT style, UINT,
                                   int sound_index, int, int level) {
            m_told.push_back({ text, caption, style, sound_index, level });
            return 0;
        };
        win::clear_shown_events();
    }
    ~CommonFixture()
    {
        common::program_context().engine = {};
        m_task.reset();
    }

    struct Told {
        std::string text;
        std::string caption;
        UINT style;
        int sound_index;
        int level;
    };
    const std::vector<Told>& told() const { return m_told; }
    // The directories handed to the normalisation, each with " +" (add a
    // backslash) or " -".
    const std::vector<std::string>& normalized() const { return m_normalized; }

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
    std::vector<Told> m_told;
    std::vector<std::string> m_normalized;
};
