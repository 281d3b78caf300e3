// Clean Directories, apart from the form TCLEANDIR: the four working
// directories, which of them may be cleaned, whether they hold files, and
// the deletion of their files.
#pragma once

#include <velmora/settings.h>

#include <array>
#include <functional>
#include <string>

namespace velmora {

struct CleanTarget {
    int number;             // 1 encode, 2 decode, 3 temporary, 4 unzipped
    const char* section;    // where the directory is stored
    const char* key;
    const char* prefix;     // the check box's caption before the directory
    const char* remembered; // [Velmora] key of the remembered choice
    const char* list_caption; // the delete list's caption
};
const std::array<CleanTarget, 4>& clean_targets();

// A stored directory as cleaning uses it: lower case with one trailing
// backslash (a missing one added, so that a mask is never glued to its
// name); empty stays empty.
std::string clean_directory_of(const std::string& stored);

// The directories that are never cleaned.
struct SystemDirectories {
    std::string program;
    std::string windows;
    std::string system;
};

// True when the directory is not to be cleaned: it is empty or not an
// existing directory, a drive root, the program, Windows or system
// directory, or it holds msdos.sys, io.sys, command.com or 386spart.par.
bool IsProtectedDir(const std::string& directory, const SystemDirectories& system);

// True when the directory holds a file (subdirectories do not count).
bool directory_has_files(const std::string& directory);

// DirsHaveFiles: n 1 to 4 one directory of the settings, 5 the clipboard
// (its text), 0 any of them.
bool DirsHaveFiles(int n, const SettingsFile& settings, bool clipboard_has_text);

struct CleanQuestions {
    // [Velmora] Warnings: ask before a read-only, hidden or system file goes.
    bool warnings { true };
    // True: delete that file anyway.
    std::function<bool(const std::string& path)> delete_protected;
    // A file that could not be deleted; true goes on, false ends the cleaning.
    std::function<bool(const std::string& path)> delete_failed;
    std::function<void(const std::string& path)> deleting;
    // After each file (the messages are pumped); true stops the cleaning.
    std::function<bool()> after_file;
};

enum class CleanEnd { Done, Cancelled, Ended };

// Deletes the regular files of the directory that match the mask ("*.*" or
// "*.rpt"); links, devices and subdirectories stay.
CleanEnd clean_directory(const std::string& directory, const std::string& mask, const CleanQuestions& questions);

} // namespace velmora
