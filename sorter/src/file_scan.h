// One input file of a sort run: the header rules, the part files and strip mode.
#pragma once

#include "output_file.h"
#include "run_state.h"

#include <sorter/text_cursor.h>

namespace sorter {

class FileScan {
public:
    FileScan(RunState& run, const JobItem& input, std::string data);

    // Finds the parts of the file and writes them; true when one was found.
    bool scan();
    // Writes the stripped copy of the file; false when it could not be made.
    bool strip();

private:
    bool ignored_line();
    void header_line_rule();
    void lower_s_rule();
    void post_rule();
    void x_file_name_rule();
    void part_equals_rule();
    void name_and_part_rule(bool subject);
    void ask(const std::string& line);

    void write_part();
    // Copies up to the part's end.
    void copy_body(OutputFile& out);
    bool ends_part(bool& close_now);
    bool sum_line();
    void copy_line(OutputFile& out);

    RunState& m_run;
    const JobItem& m_input;
    std::string m_data;
    TextCursor m_cursor;
    std::string m_name;
    std::string m_part;
    bool m_found { false };
    bool m_subject { false };
    std::string m_ignore_prefix;
};

} // namespace sorter
