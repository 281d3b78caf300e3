/*
 * Keeps a table of optional root directories, one slot per drive letter, and answers the drive and
 * Windows directory calls from it. Letters become slot numbers through one helper, so either case
 * of a letter reaches the same slot, and an empty slot means there is no such drive. The two
 * directory calls first try to create the directories on disk, then hand the caller a fixed DOS
 * path.
 */
#include <win/dos.h>

#include "kernel_state.h"

#include <text/ascii.h>

#include <cstdlib>
#include <system_error>

namespace kernel {

namespace fs = std::filesystem;

namespace {

int drive_index(char letter)
{
    const int up = text::to_upper(letter);
    return (up >= 'A' && up <= 'Z') ? up - 'A' : -1;
}

} // namespace

DriveTable::DriveTable()
{
    // Slot 2 is C: and slot 25 is Z:, which exposes the whole Linux file system.
    m_roots[2] = default_c_root();
    m_roots[25] = fs::path("/");
}

fs::path DriveTable::default_c_root()
{
    if (const char* root = std::getenv("VELMORA_ROOT"); root && *root)
        return fs::path(root);
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".velmora" / "c";
    return fs::path("/tmp") / ".velmora" / "c";
}

void DriveTable::set_drive(char letter, fs::path root)
{
    const int index = drive_index(letter);
    if (index < 0)
        return;
    // Roots are stored absolute, so a later change of the process's directory cannot move a drive.
    // "/srv/a/../c" is kept as "/srv/c".
    std::error_code ec;
    fs::path absolute = fs::absolute(root, ec);
    m_roots[static_cast<std::size_t>(index)] = (ec ? root : absolute).lexically_normal();
}

void DriveTable::remove_drive(char letter)
{
    const int index = drive_index(letter);
    if (index >= 0)
        m_roots[static_cast<std::size_t>(index)].reset();
}

std::optional<fs::path> DriveTable::root(char letter) const
{
    const int index = drive_index(letter);
    if (index < 0)
        return std::nullopt;
    return m_roots[static_cast<std::size_t>(index)];
}

std::vector<char> DriveTable::letters() const
{
    std::vector<char> out;
    for (std::size_t i = 0; i < m_roots.size(); ++i)
        if (m_roots[i])
            out.push_back(static_cast<char>('A' + i));
    return out;
}

DriveTable& drives() { return detail::desktop_state<DriveTable>(); }

Result<fs::path> windows_directory()
{
    const auto root = drives().root('C');
    if (!root)
        return DosError::InvalidDrive;
    std::error_code ec;
    // Errors here are not checked one by one; the last is_directory test decides the result.
    fs::create_directories(*root, ec);
    // Going through DOS path resolution finds a directory already there in another case, so no
    // second one is created beside it.
    auto windows = dos_to_linux(kWindowsDirectory);
    if (!windows)
        return windows.error();
    if (!fs::is_directory(*windows, ec)) {
        windows = *root / "windows";
        fs::create_directory(*windows, ec);
    }
    auto system = dos_to_linux(kSystemDirectory);
    if (system && !fs::is_directory(*system, ec))
        fs::create_directory(*windows / "system", ec);
    if (!fs::is_directory(*windows, ec))
        return DosError::PathNotFound;
    return *windows;
}

} // namespace kernel

namespace {

UINT copy_directory(const char* text, LPSTR buffer, UINT size)
{
    const std::size_t len = std::char_traits<char>::length(text);
    // A 10-character text needs 11 bytes: with size 10 nothing is copied and 11 is returned, with
    // size 11 it is copied and 10 is returned.
    if (!buffer || size < len + 1)
        return static_cast<UINT>(len + 1);
    std::char_traits<char>::copy(buffer, text, len + 1);
    return static_cast<UINT>(len);
}

} // namespace

UINT GetWindowsDirectory(LPSTR buffer, UINT size)
{
    (void)kernel::windows_directory();
    return copy_directory(kernel::kWindowsDirectory, buffer, size);
}

UINT GetSystemDirectory(LPSTR buffer, UINT size)
{
    (void)kernel::windows_directory();
    return copy_directory(kernel::kSystemDirectory, buffer, size);
}

UINT GetDriveType(int drive)
{
    if (drive < 0 || drive > 25)
        return 0;
    return kernel::drives().root(static_cast<char>('A' + drive)) ? DRIVE_FIXED : 0;
}
