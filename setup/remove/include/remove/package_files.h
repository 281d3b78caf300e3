// Taking package files away safely: only regular files, never through a
// symbolic link (the last component is looked at, opened and unlinked
// without following one), and a move that never overwrites a file in its
// target and leaves no partial copy behind.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace vmremove {

enum class FileState {
    Missing,
    Regular,
    NotRegular, // a directory, a symbolic link, a device: never taken away
};
FileState file_state(const std::string& dos_path);

// Deletes a regular file; false for anything else or on failure.
bool delete_package_file(const std::string& dos_path);

// Copies a regular file in 8,192-byte blocks into `target_dir` under its own
// name (a new file: one of that name already there is never overwritten),
// calling `block_done` after each block, then deletes the source. False on
// any failure; a partial copy is removed and the source kept.
bool MovePackageFile(const std::string& dos_path, const std::filesystem::path& target_dir,
    const std::function<void()>& block_done);

} // namespace vmremove
