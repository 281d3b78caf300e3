// Names install.inf gives the installer: the File entries with their parts,
// and the rule that keeps every name of a File, Dir or Clean entry inside
// the directory it is meant for.
//
// A name from install.inf is a relative DOS path: no drive, no leading
// backslash or slash, no "." or ".." component ("/" counts as a separator
// like "\"). Such a name joined to its directory must also lie inside that
// directory on disk, after every symbolic link on the way is followed, so a
// link planted in the destination cannot lead a file out of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace install {

// FileN: "path\name[ extra text][,item fields]".
struct FileEntry {
    std::string directory; // the relative path part with its trailing backslash, or ""
    std::string name;      // the file name (the source file in the source directory)
    std::string extra;     // from the first blank before the comma on (" -x"), or ""
    std::string item_fields; // the text after the first comma
    bool has_item_fields { false };
};
FileEntry parse_file_entry(std::string_view value);

// "a\\b\\c.txt" -> "a\\b\\" and "c.txt" ("\\" and "/" separate).
struct SplitName {
    std::string directory; // with its trailing separator, or ""
    std::string name;
};
SplitName split_directory(std::string_view path);

// A plain file name: not empty, no separator or drive, not "." or "..".
bool is_plain_name(std::string_view name);
// A relative path as described above ("" counts: the directory itself).
bool is_relative_name(std::string_view name);

// `dir` (a DOS directory) joined with the relative `name`, as a full DOS
// path, when the name is relative and the result lies inside `dir` on disk;
// nullopt otherwise.
std::optional<std::string> path_inside(const std::string& dir, std::string_view name);

} // namespace install
