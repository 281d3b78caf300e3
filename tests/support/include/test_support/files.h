// Whole-file reads and writes of tests, in binary mode.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The file's bytes, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Replaces the file with `contents`, making its parent directories; throws
// std::runtime_error when the file cannot be written.
void write_file(const std::filesystem::path& path, std::string_view contents);
// The file's lines without their "\n" (a "\r" before it is kept).
std::vector<std::string> read_lines(const std::filesystem::path& path);

} // namespace test_support
