/*
 * Writes the report lines and the closing text that surround the body of an encoded part. Output
 * text goes through the job, while progress and failure messages go to the host. After the last
 * part, close_last_part has to succeed before the input is freed and the file count is reported.
 */
#include "encode/line_encoder.h"

#include "encode/layout.h"

namespace vme::encode {

LineEncoder::LineEncoder(EncodeJob& job, std::uint16_t line_length)
    : m_job(job)
    , m_s(job.settings())
    , m_state(job.state())
    , m_host(job.host())
    , m_line_length(line_length)
{
}

void LineEncoder::report_layout(bool with_attributes)
{
    m_host.write_report("Text File Type: " + std::string(file_type_name(m_job.out().line_end())), true);
    if (with_attributes)
        m_host.write_report("Including DOS attribute bits.", true);
    if (m_job.total_parts() > 1 && !m_s.single_file && m_s.number_by_extension)
        m_host.write_report("Numbering files by extension.", true);
}

void LineEncoder::put_closing_headers()
{
    if (!m_s.headers)
        return;
    m_job.PutOutputLine("");
    if (m_s.header_type == 1) {
        // The closing boundary is due only while a multipart message is open; otherwise the blank
        // line above is all that MIME output gets here.
        if (m_job.multipart_open())
            m_job.PutOutputLine(mime_closing_boundary(m_state.boundary));
    } else {
        m_job.PutOutputLine(WriteSectionLine(m_job.part(), m_job.total_parts(), m_state.input_path));
    }
}

bool LineEncoder::close_last_part()
{
    // If the last part cannot be closed, the summary is still given, but the input is not freed
    // here and no count is reported.
    if (!m_job.close_part(true)) {
        m_job.EncodeSummary();
        return false;
    }
    m_job.free_input();
    if (!m_s.all_in_one)
        m_host.write_report("Total Number Encoded Files: " + std::to_string(m_job.part()), true);
    return true;
}

void LineEncoder::report_start_failed()
{
    m_host.write_report("File encode unsuccessful...", true);
    m_host.write_report("===", true);
    m_state.done_text = "File encode unsuccessful...";
    m_state.update_title = "Velmora";
    m_host.post_engine_update();
}

} // namespace vme::encode
