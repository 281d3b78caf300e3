// Peer programs of tests: found on PATH and started from an argument vector
// (never a shell), standard streams redirected to files, with a time limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support {

// The first executable `name` in a directory of PATH.
std::optional<std::filesystem::path> find_program(const std::string& name);

// Relative redirection paths are taken from `cwd`.
struct RunOptions {
    std::filesystem::path cwd;         // empty: the caller's
    std::filesystem::path stdin_file;  // empty: /dev/null
    std::filesystem::path stdout_file; // empty: /dev/null
    std::filesystem::path stderr_file; // empty: /dev/null; may name stdout_file
    bool append_output { false };      // stdout and stderr files appended to, not replaced
    std::optional<std::vector<std::string>> environment; // "NAME=value" each; nullopt: the caller's
    std::chrono::milliseconds time_limit { std::chrono::seconds(60) };
};

// One started program (argv[0] a path, or a name looked up on PATH); killed
// and reaped when it is still running at destruction.
class Process {
public:
    explicit Process(const std::vector<std::string>& argv, const RunOptions& options = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return m_pid > 0; }
    bool running();
    // Sends a signal to the running process; false when it has ended.
    bool send_signal(int signal);
    // Whether a signal (or the time limit) ended it.
    bool signalled() const { return m_signalled; }
    // The exit code (128 + the signal when one ended it), or nullopt when it
    // could not start or did not end within `limit` (it is then killed).
    std::optional<int> wait(std::chrono::milliseconds limit);

private:
    void reap(int status);

    pid_t m_pid { -1 };
    std::optional<int> m_status;
    bool m_signalled { false };
};

// Runs argv to its end: the exit code, or -1 when it could not start, was
// ended by a signal or ran past options.time_limit.
int run_program(const std::vector<std::string>& argv, const RunOptions& options = {});

struct ProgramOutput {
    bool started { false };
    int exit_code { -1 };
    std::string out; // what it wrote to standard output
};
// run_program with standard output collected (options.stdout_file unused).
ProgramOutput run_capturing(const std::vector<std::string>& argv, RunOptions options = {});

} // namespace test_support
