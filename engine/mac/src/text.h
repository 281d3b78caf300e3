// ASCII case of texts, as names and header words are compared.
#pragma once

#include <string>
#include <string_view>

namespace vme::mac::detail {

std::string lower(std::string_view text);
std::string upper(std::string_view text);

} // namespace vme::mac::detail
