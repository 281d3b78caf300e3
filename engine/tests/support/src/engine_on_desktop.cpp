/*
 * Ties a test's life to a desktop, a temporary directory and the shared engine. The directory
 * backs drive C: through its "c" subdirectory, and the same files can be named as Z: paths.
 */
#include <engine_test/engine_on_desktop.h>

#include "frame/engine.h"

#include <test_support/files.h>
#include <win/dos.h>

#include <algorithm>

namespace engine_test {

void EngineOnDesktop::open_desktop()
{
    m_desktop = std::make_unique<desktop::Desktop>();
    m_task = std::make_unique<desktop::AdoptedTask>(*m_desktop, "VMETEST");
}

void EngineOnDesktop::map_drive_c(std::initializer_list<std::string_view> subdirectories)
{
    std::filesystem::create_directories(m_dir / "c");
    for (std::string_view dir : subdirectories)
        std::filesystem::create_directories(m_dir / "c" / dir);
    kernel::drives().set_drive('C', m_dir / "c");
}

void EngineOnDesktop::load_engine(std::unique_ptr<vme::PlatformPort> port)
{
    // The port goes in before the reload, so that the reload already runs on it.
    vme::engine().set_platform(port ? std::move(port) : vme::make_platform_port());
    vme::engine().reload();
}

void EngineOnDesktop::TearDown()
{
    // The task was built on a reference to the desktop, so it goes first.
    m_task.reset();
    m_desktop.reset();
}

std::string EngineOnDesktop::dos(const std::string& relative) const
{
    // With the directory /tmp/x, "c/a.bin" gives "Z:\tmp\x\c\a.bin".
    std::string path = "Z:" + (m_dir / relative).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string EngineOnDesktop::read(const std::string& relative) const { return test_support::read_file(m_dir / relative); }

} // namespace engine_test
