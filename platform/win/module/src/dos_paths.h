// Where DOS paths of programs and libraries lie on Linux. The drive table
// belongs to the kernel layer's DOS file layer; these few functions are
// the only place this layer asks it.
#pragma once

#include <optional>
#include <string>

namespace win::detail {

// The Linux path of a DOS path ("C:\\DIR\\PROG.EXE", "Z:\\usr\\bin\\zip",
// or one relative to `directory`), with each component matched without
// case to what is on disk. nullopt for a drive that is not mapped.
std::optional<std::string> dos_to_linux(const std::string& dos_path, const std::string& directory);

// True for "X:\\..." and "X:/...".
bool is_drive_path(const std::string& path);

// DOS directories, with a trailing backslash, where the suite's programs
// and libraries and the stand-in applications live. The suite's is the
// directory VELMORA_HOME names, else the one an installed program lies in
// on drive C:, else C:\VELMORA\.
std::string suite_home_directory();

// The directory, in DOS form and capitals with a trailing backslash, that a
// program installed on drive C: lies in; nullopt for a program of the build
// tree or one elsewhere.
std::optional<std::string> installed_home_directory();
std::string windows_directory();

// Makes the directory a module's executable lies in exist on disk (its
// programs keep their files beside themselves); missing components are
// created in lower case. Failures are left to the programs to meet.
void ensure_directory(const std::string& dos_directory);

} // namespace win::detail
