// Helpers shared by the module layer's tests.
#pragma once

#include <desktop/desktop.h>
#include <win/module.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Show commands as the user layer numbers them.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;

class TempDir : public test_support::TempDir {
public:
    TempDir()
        : test_support::TempDir("velmora-module-")
    {
    }
};

// Points drive C: at a fresh directory for the test's desktop (declare it
// before the desktop).
class TempRoot {
public:
    TempRoot() { ::setenv("VELMORA_ROOT", m_dir.path().c_str(), 1); }
    ~TempRoot() { ::unsetenv("VELMORA_ROOT"); }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const std::filesystem::path& path() const { return m_dir.path(); }

private:
    TempDir m_dir;
};

using test_support::read_lines;

// Lets the desktop's other tasks run (the calling task gives up the baton)
// until `done` answers true or the time is up.
template <class Pred>
bool wait_until(desktop::Task& self, Pred done, int timeout_ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        self.desktop().scheduler().wait_for(self, [] { return false; }, 10);
    }
    return true;
}

// The DOS form of a Linux path on drive Z:.
inline std::string z_path(const std::filesystem::path& path)
{
    std::string dos = "Z:" + path.string();
    for (auto& c : dos)
        if (c == '/')
            c = '\\';
    return dos;
}

} // namespace testing_support
