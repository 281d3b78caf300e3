// The DOS 8.3 name rules that output names and part names must pass: the
// engine's name check (VMEOKFILENAME) applied to names without a directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vme::decode {

// Letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool is_dos_name_char(unsigned char c);

// A base name of 1..8 allowed characters.
bool is_valid_base(std::string_view base);

// An extension: empty, or up to 3 allowed characters after an optional
// leading dot. Returns it with its dot, or nullopt when it is refused.
std::optional<std::string> checked_extension(std::string_view extension);

// A whole file name split at its last "." into base and extension; both
// must pass. A name holding a path separator or a drive never passes.
bool is_valid_file_name(std::string_view name);


} // namespace vme::decode
