// Helpers of the UU codec tests: sample data, a line-by-line decoding loop
// as the engine's decoder runs it, temporary directories and peer programs.
#pragma once

#include "codecs/uu.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codecs::uu::testing {

std::vector<std::uint8_t> SampleBytes(std::size_t size, std::uint32_t seed = 1);
std::vector<std::uint8_t> Bytes(std::string_view text);

struct DecodedText {
    std::vector<std::uint8_t> bytes;
    bool clean { true };   // every line complete, of correct length and checksum
};

// Decodes data lines up to the first line that states no data, checking
// every line's length (checksum lines analysed) as the engine does.
DecodedText DecodeLines(const CodeTable& table, std::string_view text, unsigned chars_per_line, LineChecksum checksum);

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

}   // namespace codecs::uu::testing
