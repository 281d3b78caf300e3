// What one sort run shares between its input files.
#pragma once

#include <sorter/sort_run.h>

#include <string>
#include <vector>

namespace sorter {

struct RunState {
    SortSettings settings;
    SortPort& port;
    std::vector<JobItem> inputs;
    std::size_t current_input { 0 };
    std::vector<std::string> names; // 1-based position = a name's index in part-file names
    std::vector<JobItem> result;
    int ignored_parts { 0 };
    std::vector<int> cleared_indexes; // indexes whose files of earlier runs are gone

    // The index of a name, appended when it is new.
    int index_of(const std::string& name);
    bool is_input(const std::string& path) const;
    bool in_result(const std::string& path) const;
    void add_result(const std::string& path, std::uint32_t value);
    // Part files an earlier run left for this index are removed before this
    // run writes its first one, so that none is taken for a part of this run.
    void clear_earlier_parts(int index, const std::string& extension);
    // The stripped copy of an input: in the temporary directory under the
    // input's name, or a name of its own when that is an input of the run
    // or a copy this run made already.
    std::string stripped_file_name(const std::string& input);
    std::vector<std::string> stripped;
};

} // namespace sorter
