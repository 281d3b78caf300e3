// What the main program's name prompts propose and take: the all-in-one
// output name (TALL_ONE) and the ZIP archive name (TZIP_NAME).
#pragma once

#include <string>
#include <utility>

namespace velmora {

// The name part of a DOS path: without its directory and its extension.
std::string name_part_of(const std::string& path);

// The all-in-one proposal: the encode input's name part in lower case
// ("allfiles" for "*" or none) with the extension setting, or for
// "Default" the code type's own extension.
std::string all_one_proposal(const std::string& encode_input, const std::string& extension_setting, int code_type);

// A typed all-in-one name split at its first "." into a name and the
// extension from the "." on, each of at most 20 characters.
std::pair<std::string, std::string> split_at_first_dot(const std::string& text);

// The ZIP prompt's proposal: the encode input's name part in lower case,
// "archive" for "*" or none.
std::string zip_name_proposal(const std::string& encode_input);

// The archive's file name: the name with the ZIP extension (at most 8
// characters, in upper case as the prompt shows it), all in lower case.
std::string zip_archive_name(const std::string& name, const std::string& zip_extension);

} // namespace velmora
