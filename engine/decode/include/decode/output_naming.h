// Names of decoded output files: the header name as the encoded text gives
// it, its check, and the automatic 8.3 names built when a name is refused
// or a file of that name exists.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vme::decode {

inline constexpr std::string_view kSearchingName = "Searching...";

// One leading and one trailing double quote removed.
std::string strip_name_quotes(std::string_view name);

// Tells whether `name` exists in the output directory.
using NameExists = std::function<bool(const std::string& name)>;

// An automatic name for `name`: the base cut to 8 and the extension to 3
// characters, every character outside the DOS set made "_"; a result that
// still fails becomes `fallback_base` + ".dat". With `exists`, a taken
// name gets a number: name1.ext, name2.ext, ...
std::string auto_create_name(std::string_view name, std::string_view fallback_base, const NameExists& exists = {});

} // namespace vme::decode
