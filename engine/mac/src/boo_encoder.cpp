// Code type 6: BOO, one part, no headers, the name line first.
#include "encode_common.h"

#include <mac/mac_passes.h>

#include <codecs/boo.h>

namespace vme::mac {

using namespace vme::encode;
using namespace vme::mac::detail;

// BOO turns 3 bytes into 4 characters, hence the ratio: 3000 input bytes give 4000 characters
// before any overhead.
std::uint64_t boo_estimate(const JobSettings& settings, std::uint64_t size)
{
    return estimate(settings, 18, 4.0 / 3.0, size, 76);
}

void encode_boo(EncodeJob& job, const MacContext& context)
{
    if (!enough_memory(job, context.free_memory(), 21))
        return;
    JobSettings& s = job.settings();
    EncodeState& state = job.state();
    // These overwrite the job's own settings through the reference. They must come before
    // input_check, whose planner is built from the same settings.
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
    // The count is reset before the name line, so that line and its line end are counted in the
    // part.
    job.out().reset_part_byte_count();
    const std::string_view end = line_end_bytes(job.out().line_end());
    job.out().put_counted(codecs::boo::NameLine(state.input_path));
    job.out().put_counted(end);
    state.all_in_one_start = false;

    codecs::boo::Encoder coder(end);
    // A false result returns at once, without finish_job.
    if (!encode_input(job, coder))
        return;
    finish_job(job);
}

} // namespace vme::mac
