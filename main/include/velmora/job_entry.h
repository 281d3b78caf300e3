// One entry of a job list as the main program keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

enum class JobKind : std::uint16_t {
    Encode = 0,
    Decode = 1,
    ByExtension = 2,
    Script = 3,
};

struct JobEntry {
    std::string name;
    std::uint16_t code_type { 0 };
    std::uint16_t kind { 0 };
    bool operator==(const JobEntry&) const = default;
};
using JobEntries = std::vector<JobEntry>;

} // namespace velmora
