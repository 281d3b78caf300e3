// Runs a peer program of the field (uuencode, uudecode, uudeview) from an
// argument vector, with a time limit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace encode_test {

std::optional<std::filesystem::path> find_program(const std::string& name);

// The exit code, or -1 when it could not start or ran past 20 seconds.
int run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
    const std::filesystem::path& stdin_file = "/dev/null", const std::filesystem::path& stdout_file = "/dev/null");

} // namespace encode_test
