// THQXMAC_INFO as a window of the form library (inside the engine library).
#pragma once

#include "formats/mac_finder.h"

#include <win/types.h>

#include <string>

namespace vme::mac {

// Shows the form modally over `owner`: the type and creator chosen with OK,
// or Cancelled.
FinderInfoChoice run_mac_info_window(HWND owner, MacInfoForm& logic, const std::string& input_file_name);

} // namespace vme::mac
