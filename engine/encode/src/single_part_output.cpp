/*
 * Holds steps for encoders that write one output: naming and opening it, estimating its size,
 * writing header and closing lines, and ending the job. open_single_output has to come before the
 * header lines, since it shortens the input path to the bare name that the section lines print.
 * keep_going and finish_job decide whether the job goes on and when its summary is written.
 */
#include "encode/single_part_output.h"

#include "encode/encode_texts.h"

#include <services/file_names.h>
#include <text/ascii.h>

#include <algorithm>
#include <cmath>

namespace vme::encode {

// The comparison follows the lower-casing, so Default selects own as well, and own is returned
// unchanged.
std::string extension_for(std::string_view configured, std::string_view own)
{
    std::string ext = text::to_lower(configured);
    return ext == "default" ? std::string(own) : ext;
}

double header_allowance(const JobSettings& settings)
{
    if (!settings.headers)
        return 4;
    return settings.header_type == 1 ? 233 : 120;
}

// Adds size / 15 to the encoded size, then takes off one character per started line for file types
// 1 and 2. With header 4, per_byte 1.4, size 1500 and lines of 70 the sum is 2204, and less 32
// lines it is 2172. A negative result becomes 0.
std::uint64_t single_part_estimate(const JobSettings& settings, double header, double per_byte, std::uint64_t size, unsigned line_length)
{
    const double s = static_cast<double>(size);
    auto result = static_cast<std::int64_t>(std::nearbyint(header + s * per_byte + s / 15));
    if (settings.file_type == 1 || settings.file_type == 2)
        result -= (result + line_length - 1) / line_length;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(result, 0));
}

EncodeJob::Planner single_part_planner(std::uint64_t (*estimator)(const JobSettings&, std::uint64_t), const JobSettings& settings)
{
    // The settings are held by reference and must outlive the planner.
    return [estimator, &settings](std::uint64_t size) { return std::make_pair(PartPlan {}, estimator(settings, size)); };
}

bool open_single_output(EncodeJob& job, std::string_view own_extension)
{
    EncodeState& state = job.state();
    JobSettings& s = job.settings();
    const vme::SplitPath input = vme::split_path(state.input_path);
    job.set_input_directory(input.directory);
    state.input_path = input.name + input.extension;
    // Clipboard and data buffer outputs get just a display name; no file is opened for them.
    if (job.to_clipboard()) {
        state.output_name = "To Clipboard";
        return true;
    }
    if (s.data_buffer_mode) {
        state.output_name = "To Data Buffer";
        return true;
    }
    state.output_name = input.name + extension_for(s.extension, own_extension);
    return job.OpenEncodeOutput(false);
}

bool enough_memory(EncodeJob& job, std::uint64_t free_bytes, int family)
{
    if (free_bytes >= pass_buffer_bytes)
        return true;
    // Family 12 gives error 1205. The failure is recorded before the cleanup and the summary.
    job.fail(family * 100 + 5, Message { texts::family_memory_fault(family), "Velmora", mb_icon_stop, mb_icon_stop, 7, 0, 2 });
    job.AbortEncodeCleanup();
    job.EncodeSummary();
    return false;
}

void report_unsuccessful(EncodeJob& job)
{
    EncodeHost& host = job.host();
    host.write_report("File encode unsuccessful...", true);
    host.write_report("===", true);
    job.state().done_text = "File encode unsuccessful...";
    job.state().update_title = "Velmora";
    host.post_engine_update();
}

void write_standard_headers(EncodeJob& job)
{
    if (job.settings().description)
        job.RunDescTextDialog(false);
    job.PutOutputLine(WriteSectionLine(1, 1, job.state().input_path));
    job.PutOutputLine("");
}

void write_closing_lines(EncodeJob& job)
{
    const JobSettings& s = job.settings();
    if (!s.headers)
        return;
    job.PutOutputLine("");
    if (s.header_type == 1) {
        // The closing boundary belongs to a multipart head; without one there is nothing to close.
        if (job.multipart_open())
            job.PutOutputLine(mime_closing_boundary(job.state().boundary));
    } else {
        job.PutOutputLine(WriteSectionLine(1, 1, job.state().input_path));
    }
}

bool keep_going(EncodeJob& job, EncodeJob::Taken taken)
{
    switch (taken) {
    case EncodeJob::Taken::Going:
        return true;
    // An interrupted job gets no summary here, while a failed one does.
    case EncodeJob::Taken::Interrupted:
        return false;
    case EncodeJob::Taken::Failed:
        break;
    }
    job.EncodeSummary();
    return false;
}

void finish_job(EncodeJob& job)
{
    if (!job.close_part(true)) {
        job.EncodeSummary();
        return;
    }
    job.free_input();
    if (!job.settings().all_in_one)
        job.host().write_report("Total Number Encoded Files: " + std::to_string(job.part()), true);
    job.EncodeSummary();
}

void report_option_lines(EncodeJob& job, std::string_view code_type_line, bool attributes_line)
{
    EncodeHost& host = job.host();
    host.write_report(code_type_line, true);
    host.write_report("Text File Type: " + std::string(file_type_name(job.out().line_end())), true);
    if (attributes_line && job.settings().dos_attributes)
        host.write_report("Including DOS attribute bits.", true);
}

} // namespace vme::encode
