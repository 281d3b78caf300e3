// The velmora command run as a user runs it: each test is a headless
// desktop of its own (own drive C:, own hand-over socket) on temporary
// directories.
#pragma once

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace velmora_cli {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::write_file;

// The standard fixes the output sequence of mt19937, so the same size and seed give the same bytes
// on each run. Tests use different seeds to tell their inputs apart.
inline std::string random_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// The host path is put under drive Z: with its slashes turned round: "/tmp/x" with `directory` set
// becomes "Z:\tmp\x\". The closing backslash is added only when it is not there yet.
inline std::string dos_path(const fs::path& path, bool directory = false)
{
    std::string dos = "Z:" + path.string();
    for (auto& c : dos)
        if (c == '/')
            c = '\\';
    if (directory && dos.back() != '\\')
        dos += '\\';
    return dos;
}

// One started velmora process, its output and errors appended to `log`.
class VelmoraProcess {
public:
    // Both streams append to the same file, so a test that starts several processes collects all
    // their output in one log. run() relies on this to cut out its own part.
    VelmoraProcess(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& log)
        : m_process(command(args), { .stdout_file = log, .stderr_file = log, .append_output = true, .environment = env })
    {
    }

    // The exit code, or nullopt when it did not end in time (it is then killed).
    std::optional<int> wait(int timeout_ms = 60000) { return m_process.wait(std::chrono::milliseconds(timeout_ms)); }
    bool running() { return m_process.running(); }
    bool send_signal(int signal) { return m_process.send_signal(signal); }

private:
    // Static because it runs in the initializer of m_process, before the object is complete. The
    // program path goes first as argv[0], the caller's words after it.
    static std::vector<std::string> command(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = { VELMORA_EXE };
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    test_support::Process m_process;
};

class VelmoraCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* dir : { "c", "run", "settings", "in", "encoded", "decoded" })
            fs::create_directories(m_root / dir);
        // The default option replaces the mode, so the directory ends up as exactly 0700, the
        // access the XDG base directory specification asks for XDG_RUNTIME_DIR.
        fs::permissions(m_root / "run", fs::perms::owner_all);
    }
    void TearDown() override
    {
        // The log is still there at this point: m_temp is a member and goes only when the fixture
        // is destroyed, after TearDown.
        if (HasFailure())
            std::cerr << "velmora's output:\n" << read_file(log()) << "\n";
    }

    fs::path dir(const char* name) const { return m_root / name; }
    fs::path log() const { return m_root / "velmora.log"; }
    std::string settings_word() const { return dir("settings").string() + "/"; }
    fs::path settings_file() const { return dir("settings") / "velmora.ini"; }

    // velmora.ini: quiet, closing when done, outputs in their directories.
    void write_settings(const std::string& extra = {}, bool close_when_done = true) const
    {
        // Tests edit this text by searching for "InteractiveMode=2", "[Encode]\n" and
        // "[Decode]\n", so these strings must stay as they are. `extra` lands after the [Decode]
        // keys and therefore has to open with a section header of its own, unless its keys are
        // meant for [Decode].
        std::string ini = "[Velmora]\nInteractiveMode=2\nSoundEffects=0\nCreateReportFile=0\n";
        ini += close_when_done ? "CloseWhenDone=1\n" : "CloseWhenDone=0\n";
        ini += "[Encode]\nDirOption=2\nDirectory=" + dos_path(dir("encoded"), true) + "\n";
        ini += "[Decode]\nDirOption=2\nDirectory=" + dos_path(dir("decoded"), true) + "\n";
        write_file(settings_file(), ini + extra);
    }

    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const
    {
        // The list is built from fixed names and the test's directories; ASAN_OPTIONS is the one
        // value taken over from the test's own environment, and only when it is set.
        std::vector<std::string> env = { "VELMORA_ROOT=" + dir("c").string(), "XDG_RUNTIME_DIR=" + dir("run").string(),
            "HOME=" + m_root.string(), "PATH=/usr/bin:/bin" };
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            env.push_back(std::string("ASAN_OPTIONS=") + asan);
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    std::optional<int> velmora(const std::vector<std::string>& args, int timeout_ms = 60000)
    {
        VelmoraProcess run(args, environment(), log());
        return run.wait(timeout_ms);
    }

    // One run: its exit code (nullopt: it did not end in time) and what it
    // wrote to standard output and standard error.
    struct Outcome {
        std::optional<int> code;
        std::string said;
    };
    Outcome run(const std::vector<std::string>& args, int timeout_ms = 60000, const std::vector<std::string>& env = {})
    {
        // The log may already hold earlier runs. Its length before the start is the offset at
        // which this run's output begins.
        const std::size_t before = read_file(log()).size();
        VelmoraProcess process(args, environment(env), log());
        Outcome outcome;
        outcome.code = process.wait(timeout_ms);
        outcome.said = read_file(log()).substr(before);
        return outcome;
    }

    std::vector<fs::path> files_in(const char* name) const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir(name)))
            if (entry.is_regular_file())
                found.push_back(entry.path());
        // Directory iteration has no specified order; tests index the result, so it is sorted by
        // path.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Waits until the first start has written its start settings.
    bool wait_for_start(VelmoraProcess& first)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // write_settings() writes no such key, so finding it means the program itself has
            // written the file.
            if (read_file(settings_file()).find("HomeDirectory") != std::string::npos)
                return true;
            // Checked after the file, so a process that wrote its settings and ended at once still
            // counts as started.
            if (!first.running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Must stay declared before m_root, which is initialized from it.
    test_support::TempDir m_temp { "velmora-cli-" };
    fs::path m_root { m_temp.path() };
};

} // namespace velmora_cli
