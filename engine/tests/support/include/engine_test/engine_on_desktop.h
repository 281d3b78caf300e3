// Tests of the engine library on the real platform layers: a temporary
// directory, a headless desktop whose task is the test, the engine reloaded
// on a platform port, and DOS paths into the directory.
#pragma once

#include "platform/platform_port.h"

#include <desktop/desktop.h>

#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace engine_test {

class EngineOnDesktop : public ::testing::Test {
protected:
    explicit EngineOnDesktop(std::string_view temp_prefix)
        : m_temp(temp_prefix)
    {
    }

    // Opens the desktop and adopts this test as its task "VMETEST".
    void open_desktop();
    // Makes <dir>/c with the given directories in it and maps drive C: onto it.
    void map_drive_c(std::initializer_list<std::string_view> subdirectories = { "windows", "velmora" });
    // Reloads the engine on `port` (the real platform port when none is given).
    static void load_engine(std::unique_ptr<vme::PlatformPort> port = nullptr);
    // Closes the task, then the desktop; fixtures undo their own state first.
    void TearDown() override;

    // "Z:\..." of a path below the test directory.
    std::string dos(const std::string& relative = "") const;
    void write(const std::string& relative, const std::string& data) const { m_temp.write(relative, data); }
    // The file's bytes, or "" when it cannot be read.
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const { return std::filesystem::exists(m_dir / relative); }

    test_support::TempDir m_temp;
    std::filesystem::path m_dir { m_temp.path() };
    std::unique_ptr<desktop::Desktop> m_desktop;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};

} // namespace engine_test
