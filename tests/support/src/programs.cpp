/*
 * Starts child programs with posix_spawn and waits for them under a time limit. Process spawns in
 * its constructor; running() and wait() then poll waitpid without blocking and pass a collected
 * status to reap(), which stores it so that no pid is waited for twice. The destructor kills and
 * collects a child that has no stored status. run_program and run_capturing wrap one start and one
 * wait, and turn a failed start, a timeout or a death by signal into -1.
 */
#include "test_support/programs.h"

#include "test_support/files.h"
#include "test_support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace test_support {

namespace {

// The file actions of one start, released however the start ends.
class FileActions {
public:
    FileActions() { ::posix_spawn_file_actions_init(&m_actions); }
    ~FileActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// An empty path ties the stream to /dev/null, so the child does not inherit the caller's stream.
// Otherwise the result points into `path` and is valid only as long as that path lives.
const char* or_null_device(const std::filesystem::path& path)
{
    return path.empty() ? "/dev/null" : path.c_str();
}

// Builds the null-terminated array that posix_spawn takes for arguments and environment. The
// entries point into `words`, which must stay alive and unchanged until the spawn call is over.
std::vector<char*> pointers(std::vector<std::string>& words)
{
    std::vector<char*> result;
    for (auto& word : words)
        result.push_back(word.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

std::optional<std::filesystem::path> find_program(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // Empty entries are skipped instead of standing for the current directory: "/a::/b"
        // searches only /a and /b.
        if (dir.empty())
            continue;
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        std::error_code ec;
        // The regular file check is needed because directories usually carry execute permission
        // too, and access() alone would accept them.
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

Process::Process(const std::vector<std::string>& argv, const RunOptions& options)
{
    if (argv.empty())
        return;
    std::filesystem::path program = argv[0];
    // As in a shell, a name with a slash is used as a path and is not looked up on PATH.
    if (argv[0].find('/') == std::string::npos) {
        const auto found = find_program(argv[0]);
        if (!found)
            return;
        program = *found;
    }
    // Taken from the caller's directory, not from options.cwd.
    program = std::filesystem::absolute(program);
    FileActions actions;
    // The directory first: relative redirections are taken from it.
    if (!options.cwd.empty())
        ::posix_spawn_file_actions_addchdir_np(actions.get(), options.cwd.c_str());
    const int output_flags = O_WRONLY | O_CREAT | (options.append_output ? O_APPEND : O_TRUNC);
    ::posix_spawn_file_actions_addopen(actions.get(), 0, or_null_device(options.stdin_file), O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(actions.get(), 1, or_null_device(options.stdout_file), output_flags, 0644);
    // Sharing one open file gives both streams one offset. Two separate opens without O_APPEND
    // would each write from the start and overwrite each other. The paths are compared as written,
    // so two spellings of one file do not match.
    if (!options.stderr_file.empty() && options.stderr_file == options.stdout_file)
        ::posix_spawn_file_actions_adddup2(actions.get(), 1, 2);
    else
        ::posix_spawn_file_actions_addopen(actions.get(), 2, or_null_device(options.stderr_file), output_flags, 0644);

    std::vector<std::string> args = argv;
    auto arg_pointers = pointers(args);
    std::vector<std::string> env = options.environment.value_or(std::vector<std::string> {});
    auto env_pointers = pointers(env);
    // Without a given environment the child gets the caller's; a given but empty one starts it
    // with no variables at all.
    char** envp = options.environment ? env_pointers.data() : environ;
    if (::posix_spawn(&m_pid, program.c_str(), actions.get(), nullptr, arg_pointers.data(), envp) != 0)
        m_pid = -1;
}

Process::~Process()
{
    // The blocking waitpid after SIGKILL collects the child, which would otherwise remain as a
    // zombie.
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

void Process::reap(int status)
{
    // Death by SIGKILL (9) is stored as 137, the shell's convention. A program may also exit with
    // 137 itself, and m_signalled tells the two apart.
    m_signalled = !WIFEXITED(status);
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Process::running()
{
    if (m_pid <= 0 || m_status)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    reap(status);
    return false;
}

bool Process::send_signal(int signal)
{
    // running() goes first because it collects a child that has ended; after that the pid may
    // belong to another process and must not be signalled.
    return running() && ::kill(m_pid, signal) == 0;
}

std::optional<int> Process::wait(std::chrono::milliseconds limit)
{
    if (m_pid <= 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_status) {
        int status = 0;
        // Checked before the deadline, so a program that has already ended is collected even with
        // a limit of zero.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            reap(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            // Exit codes are 0 to 255 and signal deaths lie above 128, so -1 can mark a timeout. A
            // later wait() finds the mark and returns nullopt again.
            m_status = -1;
            m_signalled = true;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (*m_status == -1)
        return std::nullopt;
    return m_status;
}

int run_program(const std::vector<std::string>& argv, const RunOptions& options)
{
    Process process(argv, options);
    const auto status = process.wait(options.time_limit);
    return status && !process.signalled() ? *status : -1;
}

ProgramOutput run_capturing(const std::vector<std::string>& argv, RunOptions options)
{
    const TempDir scratch("velmora-peer-out-");
    // Replaces any stdout_file the caller set; `options` is taken by value, so the caller's own
    // copy keeps it.
    options.stdout_file = scratch.path() / "stdout";
    ProgramOutput result;
    {
        // The inner scope ends the Process before the output file is read.
        Process process(argv, options);
        result.started = process.started();
        const auto status = process.wait(options.time_limit);
        result.exit_code = status && !process.signalled() ? *status : -1;
    }
    result.out = read_file(options.stdout_file);
    return result;
}

} // namespace test_support
