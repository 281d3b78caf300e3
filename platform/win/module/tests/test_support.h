// Helpers shared by the module layer's tests.
#pragma once

#include <desktop/desktop.h>
#include <win/module.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Show commands as the user layer numbers them.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-module-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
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

inline std::vector<std::string> read_lines(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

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
