// The file a Notepad window shows: its name on the command line, its
// caption, and its text read through the DOS file layer.
#pragma once

#include <optional>
#include <string>

namespace apps::notepad {

// The file named by a command tail: one word (quoted where it holds
// blanks), else the whole tail without its outer blanks; empty for none.
std::string file_of_command_line(const std::string& tail);

// "Notepad - NAME.TXT", or "Notepad - (Untitled)" without a file.
std::string caption_for(const std::string& path);

enum class LoadError { None, NotFound, TooLarge, Unreadable };

struct Loaded {
    std::string text;
    LoadError error { LoadError::None };
};

// The file's bytes as the edit shows them (up to a NUL byte, as text ends there).
Loaded load_document(const std::string& path);

} // namespace apps::notepad
