/*
 * Creates a uniquely named directory under the system's temporary directory and removes it with
 * its contents on destruction. Errors during removal are dropped, because a destructor must not
 * throw.
 */
#include "test_support/temp_dir.h"

#include "test_support/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace test_support {

TempDir::TempDir(std::string_view prefix)
{
    // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards holds
    // the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory " + pattern + ": " + std::strerror(errno));
    m_path = pattern;
}

TempDir::~TempDir()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    // Each directory is opened up before increment() descends into it. Symlinks are skipped
    // because permissions() follows them and would change a target that may lie outside.
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    ec.clear();
    fs::remove_all(m_path, ec);
}

std::filesystem::path TempDir::write(const std::filesystem::path& name, std::string_view contents) const
{
    const std::filesystem::path path = m_path / name;
    write_file(path, contents);
    return path;
}

} // namespace test_support
