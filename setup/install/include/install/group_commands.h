// The command strings of the Program Manager group (pure): which files of
// install.inf get items, the item titles and command lines, and the two
// passes of CreateGroup, DeleteItem and AddItem commands.
//
// Every group name, title, command line and item field goes into a
// command as one argument: a text holding ",", "(", ")", "[" or "]", or
// blanks at either end, is put in double quotes, so it cannot end the
// command or start another; a text holding a double quote or a control
// character cannot be sent (Program Manager's commands have no way to
// carry it) and the pass is refused, naming it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install {

inline constexpr const char* kNoGroupPrefix = "not_detected";

// A file of GFiles as the group step reads it.
struct GroupFile {
    std::string entry;          // File<k>: path and extra text, then "," and the item fields
    std::string program_prefix; // GFile<k>; "not_detected": none
    std::string installed;      // Temp_Section GroupInfo<k>: installed path and extra text
};

// The file numbers of GFiles ("1,3"); entries that are no number above 0 are passed over.
std::vector<int> group_file_numbers(std::string_view gfiles);

// The item's title: the text of the entry between its first and second comma.
std::optional<std::string> item_title(std::string_view entry);

// One argument as sent, or nullopt when it cannot be sent.
std::optional<std::string> dde_argument(std::string_view text);

struct GroupPass {
    std::string commands;              // empty when refused
    std::optional<std::string> refused; // the text that cannot be sent
};

// Pass 1: "[CreateGroup(group)]" and a "[DeleteItem(title)]" for each file
// with item fields. Pass 2: "[CreateGroup(group)]" and for each file
// "[AddItem(command line[,field,...])]", the command line being the prefix,
// a blank and the installed path (or the installed path alone), each 0xFC
// byte of a field replaced by the destination directory.
GroupPass build_group_pass(int pass, std::string_view group, const std::vector<GroupFile>& files,
    std::string_view destination);

} // namespace install
