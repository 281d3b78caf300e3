// A unique temporary directory for one test, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class TempDir {
public:
    // Makes <temp>/<prefix>XXXXXX; throws std::runtime_error when it cannot.
    explicit TempDir(std::string_view prefix = "velmora-test-");
    // Read-only entries are made writable first so the removal works as any user.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Writes `contents` to path()/name (parent directories made); its path.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view contents) const;

private:
    std::filesystem::path m_path;
};

} // namespace test_support
