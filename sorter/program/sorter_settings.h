// What TANDREL reads from the settings file at start.
#pragma once

#include <sorter/sort_run.h>

#include <string>

namespace sorter {

struct SorterOptions {
    SortSettings sort;
    bool switch_loop { false };
    bool silent { false };
};

// Reads the options; clears EndLoop (and with it strip mode and the loop
// for this run) when it is set.
SorterOptions read_sorter_options(const std::string& ini, const std::string& program_directory);

} // namespace sorter
