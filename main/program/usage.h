// The velmora command's usage text (-h, --help).
#pragma once

#include <string>

namespace velmora {

// True when the arguments ask for the usage ("-h" or "--help" among them).
bool asks_for_usage(int argc, char** argv);

const char* usage_text();

} // namespace velmora
