// The shared temporary directory and file helpers under the kernel tests' names.
#pragma once

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace kernel_test {

class TempDir : public test_support::TempDir {
public:
    TempDir()
        : test_support::TempDir("win_kernel_")
    {
    }
};

using test_support::read_file;
using test_support::write_file;

// Runs `act` in a child process and waits for its end: a change made by
// another process.
inline void in_child_process(const std::function<void()>& act)
{
    const pid_t child = ::fork();
    if (child == 0) {
        act();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

} // namespace kernel_test
