/*
 * Writes one BOO output: the settings are fixed, the input is checked against the size estimate,
 * and the output is opened before the name line and the encoded data go out. A failed check or
 * opening is reported and ends the pass early.
 */
#include "formats/boo.h"

#include <encode/single_part_output.h>

#include <codecs/boo.h>

namespace vme::boo {

using namespace vme::encode;

std::uint64_t boo_estimate(const JobSettings& settings, std::uint64_t size)
{
    // Three input bytes become four characters, so 3000 bytes give 4000 before other additions.
    return single_part_estimate(settings, 18, 4.0 / 3.0, size, 76);
}

void encode_boo(EncodeJob& job, std::uint64_t free_memory)
{
    if (!enough_memory(job, free_memory, 21))
        return;
    JobSettings& s = job.settings();
    EncodeState& state = job.state();
    s.embl = false;
    s.line_length = static_cast<std::uint16_t>(codecs::boo::kLineLength);
    s.single_file = true;
    s.headers = false;

    if (!job.input_check({ 21 }, single_part_planner(boo_estimate, s), false)) {
        job.EncodeSummary();
        return;
    }
    report_option_lines(job, "Code Type: BOO ", false);
    if (!open_single_output(job, ".boo")) {
        report_unsuccessful(job);
        return;
    }
    job.out().reset_part_byte_count();
    const std::string_view end = line_end_bytes(job.out().line_end());
    job.out().put_counted(codecs::boo::NameLine(state.input_path));
    job.out().put_counted(end);
    state.all_in_one_start = false;

    codecs::boo::Encoder coder(end);
    // When encoding stops early, finish_job is not reached.
    if (!encode_input(job, coder))
        return;
    finish_job(job);
}

} // namespace vme::boo
