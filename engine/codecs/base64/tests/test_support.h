// Helpers of the Base64 codec tests: the shared sample data, temporary
// directories and peer programs under this folder's names.
#pragma once

#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/sample_bytes.h>
#include <test_support/temp_dir.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace codecs::base64::testing {

inline std::vector<std::uint8_t> SampleBytes(std::size_t size, std::uint32_t seed = 1)
{
    return test_support::sample_bytes(size, seed);
}
inline std::vector<std::uint8_t> Bytes(std::string_view text) { return { text.begin(), text.end() }; }

class TempDir : public test_support::TempDir {
public:
    TempDir()
        : test_support::TempDir("vme_b64_")
    {
    }
};

inline std::string ReadFile(const std::filesystem::path& path) { return test_support::read_file(path); }
inline std::optional<std::filesystem::path> FindProgram(const std::string& name) { return test_support::find_program(name); }

// Runs argv (no shell) with stdin and stdout redirected to files; the exit
// code, or -1 when it could not start or ran past the time limit.
inline int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& in,
    const std::filesystem::path& out, const std::filesystem::path& cwd = {})
{
    return test_support::run_program(argv, { .cwd = cwd, .stdin_file = in, .stdout_file = out });
}

}   // namespace codecs::base64::testing
