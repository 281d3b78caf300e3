// Helpers of the Base64 codec tests: sample data, temporary directories and
// peer programs.
#pragma once

#include <cstddef>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codecs::base64::testing {

std::vector<std::uint8_t> SampleBytes(std::size_t size, std::uint32_t seed = 1);
std::vector<std::uint8_t> Bytes(std::string_view text);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path write(const std::string& name, std::string_view contents) const;

private:
    std::filesystem::path m_path;
};

std::string ReadFile(const std::filesystem::path& path);
std::optional<std::filesystem::path> FindProgram(const std::string& name);

// Runs argv (no shell) with stdin and stdout redirected to files; the exit
// code, or -1 when it could not start or ran past the time limit.
int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& in, const std::filesystem::path& out,
    const std::filesystem::path& cwd = {});

}   // namespace codecs::base64::testing
