// What the installer and the uninstaller share: a private temporary
// directory for their logs and work files, and the start of Notepad on a file.
#pragma once

#include <win/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace setup {

// A directory made with mkdtemp (mode 0700) inside the task's TEMP (or TMP)
// directory when that names one, else $TMPDIR or /tmp. Its files are made
// new (O_EXCL, never through a symbolic link, mode 0600), so nobody else
// can guess, plant or redirect them. The directory itself is left on disk:
// remove_if_empty() takes it away once nothing is left in it.
class PrivateTempDir {
public:
    static std::optional<PrivateTempDir> make(std::string_view prefix);

    // Creates the new empty file `name`; its DOS path, or nullopt.
    std::optional<std::string> create_file(std::string_view name) const;
    // The DOS path of the directory, with a trailing backslash.
    const std::string& dos_path() const { return m_dos; }
    const std::filesystem::path& linux_path() const { return m_linux; }
    void remove_if_empty() const;

private:
    PrivateTempDir(std::filesystem::path linux_path, std::string dos)
        : m_linux(std::move(linux_path))
        , m_dos(std::move(dos))
    {
    }
    std::filesystem::path m_linux;
    std::string m_dos;
};

// Starts the Windows directory's Notepad with `path` as its one argument
// (quoted where it holds blanks). The instance, or a WinExec failure below 32.
UINT start_notepad(const std::string& path, int show);

} // namespace setup
