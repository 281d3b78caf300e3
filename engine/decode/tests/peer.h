// Runs a peer tool from an argument vector (no shell) in a scratch
// directory and hands back what it wrote.
#pragma once

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vme::decode::test {

inline bool have_tool(const std::string& name) { return test_support::find_program(name).has_value(); }

class ScratchDir : public test_support::TempDir {
public:
    ScratchDir()
        : test_support::TempDir("vmedec")
    {
    }
    // The file's bytes, or nullopt when there is no such file.
    std::optional<std::string> read(const std::string& name) const
    {
        if (!std::filesystem::is_regular_file(path() / name))
            return std::nullopt;
        return test_support::read_file(path() / name);
    }
};

// Runs argv in `dir` with stdout to `stdout_file` (inside dir); true on exit 0.
inline bool run_tool(const ScratchDir& dir, const std::vector<std::string>& argv, const std::string& stdout_file)
{
    const std::filesystem::path out = stdout_file.empty() ? std::filesystem::path {} : dir.path() / stdout_file;
    return test_support::run_program(argv, { .cwd = dir.path(), .stdout_file = out }) == 0;
}

} // namespace vme::decode::test
