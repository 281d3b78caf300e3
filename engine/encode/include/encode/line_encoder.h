// The head the UU and Base64 line encoders share: the job with its settings,
// state and host, the line length, the base name of the output files and
// the lines written into the current part, with the steps both take alike
// around their data.
#pragma once

#include "encode/encode_job.h"

#include <cstdint>
#include <string>

namespace vme::encode {

class LineEncoder {
protected:
    explicit LineEncoder(EncodeJob& job, std::uint16_t line_length);

    // The report lines of the output's layout: its text file type, the DOS
    // attribute bits when they are included, the numbering by extension.
    void report_layout(bool with_attributes);
    // After the data: a blank line and the closing MIME boundary or the
    // section line, when the output has headers.
    void put_closing_headers();
    // Closes the last part, frees the input and reports the files written.
    // False when the part could not be closed (the summary is then given).
    bool close_last_part();
    // The report of a part that could not be started.
    void report_start_failed();

    EncodeJob& m_job;
    JobSettings& m_s;
    EncodeState& m_state;
    EncodeHost& m_host;
    std::uint16_t m_line_length;
    std::string m_base_name;
    std::uint32_t m_lines_in_part { 0 };
};

} // namespace vme::encode
