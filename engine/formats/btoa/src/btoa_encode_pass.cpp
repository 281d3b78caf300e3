/*
 * Runs one btoa encode job from start to end: memory check, input check, the single .b2a output,
 * optional headers, the begin line of the chosen version, the coded data and the closing lines.
 * The order matters, since each step writes to the output or relies on what the one before it set
 * up. Settings and state belong to the job and are changed in place, so the helpers called here
 * see the values forced at the top.
 */
#include "formats/btoa.h"

#include <encode/single_part_output.h>

#include <algorithm>

namespace vme::btoa {

using namespace vme::encode;

// btoa writes five characters for four bytes, hence the factor 1.25: 4000 bytes of input give 5000
// characters before line ends and headers.
std::uint64_t btoa_estimate(const JobSettings& settings, std::uint64_t size)
{
    return single_part_estimate(settings, header_allowance(settings) + 80, 1.25, size, 78);
}

void encode_btoa(EncodeJob& job, std::uint64_t free_memory, codecs::btoa::Version version)
{
    if (!enough_memory(job, free_memory, 20))
        return;
    JobSettings& s = job.settings();
    EncodeState& state = job.state();
    EncodeHost& host = job.host();
    s.embl = false;
    s.line_length = codecs::btoa::kLineLength;
    s.single_file = true;

    if (!job.input_check({ 20 }, single_part_planner(btoa_estimate, s), true)) {
        job.EncodeSummary();
        return;
    }
    report_option_lines(job, version == codecs::btoa::Version::V52 ? "Code Type: BTOA v5.2" : "Code Type: BTOA v4.0", true);
    if (!open_single_output(job, ".b2a")) {
        report_unsuccessful(job);
        return;
    }
    job.out().reset_part_byte_count();

    bool asked_in_mime = false;
    if (s.headers) {
        if (s.header_type == 1) {
            state.internal_name = state.input_path;
            if (!job.WriteMimeHeaders(1, 1)) {
                job.EncodeSummary();
                return;
            }
            // Remembers that state.internal_name holds the name to use, so the host is not asked a
            // second time for the begin line.
            asked_in_mime = s.descriptive_name && !s.repairing;
        } else {
            write_standard_headers(job);
        }
    }

    if (version == codecs::btoa::Version::V40) {
        job.PutOutputLine(codecs::btoa::BeginLine(version));
    } else if (s.descriptive_name && !s.repairing) {
        // The cut to 63 characters applies to the host's answer and to the fallback path alike,
        // but not to the name from the MIME step.
        std::string name = asked_in_mime ? state.internal_name
                                         : host.ask_descriptive_name(state.input_path).value_or(state.input_path).substr(0, 63);
        // The name sits between double quotes: one inside would end it early.
        std::replace(name.begin(), name.end(), '"', '\'');
        job.PutOutputLine(codecs::btoa::BeginLine(version, header_safe(name), codecs::btoa::NameForm::Quoted));
    } else {
        job.PutOutputLine(codecs::btoa::BeginLine(version, state.input_path));
    }
    state.all_in_one_start = false;
    if (job.aborted()) {
        job.EncodeSummary();
        return;
    }

    codecs::btoa::Encoder coder(version, line_end_bytes(job.out().line_end()));
    if (!encode_input(job, coder))
        return;
    write_closing_lines(job);
    finish_job(job);
}

} // namespace vme::btoa
