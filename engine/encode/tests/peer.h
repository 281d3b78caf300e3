// Runs a peer program of the field (uuencode, uudecode, uudeview) from an
// argument vector, with a time limit: the shared runner under this folder's
// names.
#pragma once

#include <test_support/programs.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace encode_test {

using test_support::find_program;

// The exit code, or -1 when it could not start or ran past 20 seconds.
inline int run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
    const std::filesystem::path& stdin_file = "/dev/null", const std::filesystem::path& stdout_file = "/dev/null")
{
    return test_support::run_program(argv,
        { .cwd = cwd, .stdin_file = stdin_file, .stdout_file = stdout_file, .time_limit = std::chrono::seconds(20) });
}

} // namespace encode_test
