// One File Manager window's state: the directory it lists and the
// extensions loaded into its menu bar.
#pragma once

#include <win/file_manager.h>
#include <win/types.h>

#include <string>
#include <vector>

namespace apps::winfile {

// A loaded extension: its library, procedure, popup and menu delta.
struct Extension {
    std::string key; // its [AddOns] key
    HINSTANCE library { 0 };
    FM_EXT_PROC proc { nullptr };
    HMENU popup { 0 };
    WORD delta { 0 };
};

struct FileManager {
    HWND window { 0 };
    std::string directory; // DOS path with a trailing backslash
    std::vector<Extension> extensions;
};

// The state of a File Manager window of this desktop, nullptr for none.
FileManager* file_manager_of(HWND window);

// ---- Listing ----
// Fills the window's list with the directory's regular files, sorted.
void list_directory(FileManager& manager);
// The directory a command tail names (a DOS path), else the current one.
std::string directory_from_command_line(const std::string& tail);
// The number of selected files; and one of them by its index among them
// (false when there is no such file).
int selected_count(const FileManager& manager);
bool selected_file(const FileManager& manager, int index, FMS_GETFILESEL& record);

// ---- Extensions ----
// Loads every extension of winfile.ini [AddOns] not loaded yet.
void load_extensions(FileManager& manager);
// FMEVENT_UNLOAD to each, popups out of the bar, libraries freed.
void unload_extensions(FileManager& manager);
// A command of an extension's popup (true when it was one).
bool extension_command(FileManager& manager, UINT id);
// The help text of a highlighted popup or item of an extension ("" when
// it is none of theirs).
std::string extension_help(FileManager& manager, UINT item, UINT flags);

} // namespace apps::winfile
