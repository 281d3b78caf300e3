/*
 * Starts argv[0], looked up in PATH, with its output and errors joined in one pipe, and reads that
 * pipe to its end before waiting for the child, since a child blocked on a full pipe would never
 * exit.
 */
#include <arcvane/arcvane.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace arcvane {

Ran run_program(const std::vector<std::string>& argv)
{
    Ran ran;
    if (argv.empty())
        return ran;
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return ran;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end open, the read below would never report the end of the
    // output.
    close(pipe_fds[1]);
    if (spawned != 0) {
        close(pipe_fds[0]);
        ran.output = "cannot start " + argv[0];
        return ran;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
        if (got > 0) {
            // Enough of the output to tell what happened.
            if (ran.output.size() < (1u << 20))
                ran.output.append(buffer, static_cast<std::size_t>(got));
            // Past the limit the output is read and dropped, so that the child can go on writing.
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    close(pipe_fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit code passes unchanged; death by a signal gives 128 plus its number, so SIGKILL (9)
    // gives 137.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return ran;
}

} // namespace arcvane
