// The framing of encoders that write one part (BinHex, btoa, BOO) inside
// the encode job: the output name, the header lines, the closing lines, the
// bulk loop over the input blocks and the end.
#pragma once

#include "encode/encode_job.h"
#include "encode/layout.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vme::encode {

// The configured extension in lower case, or `own` for "Default" (any case).
std::string extension_for(std::string_view configured, std::string_view own);

// The output buffer every such pass allocates at its start.
inline constexpr std::uint64_t pass_buffer_bytes = 16384;

// H + S x per_byte + S / 15 rounded to the nearest (halves to even), less
// one character a line for the one-byte line ends of MAC and UNIX text.
std::uint64_t single_part_estimate(const JobSettings& settings, double header, double per_byte, std::uint64_t size,
    unsigned line_length);
// The header part H of an estimate: MIME 233, standard 120, none 4.
double header_allowance(const JobSettings& settings);

// Plans the one part these encoders write.
EncodeJob::Planner single_part_planner(std::uint64_t (*estimator)(const JobSettings&, std::uint64_t),
    const JobSettings& settings);

// Keeps the input's file name in the job state and its directory in the
// job; names the output base name + extension (or the clipboard or data
// buffer pseudo name) and opens it. False when the job ends here.
bool open_single_output(EncodeJob& job, std::string_view own_extension);

// The first step of every pass: with less than 16384 bytes of free memory
// the family's memory message (nn05) ends the job; false then.
bool enough_memory(EncodeJob& job, std::uint64_t free_bytes, int family);

// The report lines after a failed open, as every encoder writes them.
void report_unsuccessful(EncodeJob& job);

// Standard headers (description, section line, empty line) of part 1.
void write_standard_headers(EncodeJob& job);
// With headers on: an empty line, then the section line or the closing boundary.
void write_closing_lines(EncodeJob& job);
// After a block was taken: false when the job ends (an interrupt has
// ended it already; after a fault the summary is written here).
bool keep_going(EncodeJob& job, EncodeJob::Taken taken);

// Every input block through the coder (encode(bytes, text), finish(text))
// into the output, then the coder's last characters. False when the job
// ended on the way (its summary given where one is due).
template <class Coder>
bool encode_input(EncodeJob& job, Coder& coder)
{
    std::string text;
    InputBlocks& in = *job.input();
    while (!in.at_end()) {
        const auto span = in.available();
        text.clear();
        coder.encode(span, text);
        job.out().put_counted(text);
        if (!keep_going(job, job.take(static_cast<std::uint32_t>(span.size()))))
            return false;
    }
    if (job.aborted()) {
        job.EncodeSummary();
        return false;
    }
    text.clear();
    coder.finish(text);
    job.out().put_counted(text);
    return true;
}

// Flush and close, the report's total and the summary.
void finish_job(EncodeJob& job);

// The text file type of the report's option lines.
void report_option_lines(EncodeJob& job, std::string_view code_type_line, bool attributes_line);

} // namespace vme::encode
