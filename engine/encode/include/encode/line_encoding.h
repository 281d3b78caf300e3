// What the UU and Base64 line encoders share: their line length, their
// codec's line end, and the loop that runs the input's blocks through a line
// coder into the job's output, whole lines straight into the output buffer
// while they fit, cut into parts where the plan closes them.
#pragma once

#include "encode/encode_job.h"

#include <services/file_names.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vme::encode {

// A line of whole groups of four characters, 4 to 84 of them.
inline std::uint16_t whole_group_line_length(std::uint16_t length)
{
    const unsigned whole = length / 4u * 4u;
    return static_cast<std::uint16_t>(std::clamp(whole, 4u, 84u));
}

// Splits the input path: the job keeps its directory, the state its file
// name. The output is named after the clipboard or data buffer, the
// all-in-one file or the input (base names, no extension).
inline void name_output_after_input(EncodeJob& job)
{
    EncodeState& state = job.state();
    const JobSettings& s = job.settings();
    const vme::SplitPath input = vme::split_path(state.input_path);
    job.set_input_directory(input.directory);
    state.input_path = input.name + input.extension;
    if (job.to_clipboard())
        state.output_name = "To Clipboard";
    else if (s.data_buffer_mode)
        state.output_name = "To Data Buffer";
    else if (s.all_in_one)
        state.output_name = vme::split_path(s.all_in_one_name).name;
    else
        state.output_name = input.name;
}

// The job's line end as a codec's own LineEnd (with Cr, Lf and CrLf).
template <class CodecLineEnd>
CodecLineEnd codec_line_end(LineEnd end)
{
    switch (end) {
    case LineEnd::Cr:
        return CodecLineEnd::Cr;
    case LineEnd::Lf:
        return CodecLineEnd::Lf;
    case LineEnd::CrLf:
        break;
    }
    return CodecLineEnd::CrLf;
}

// How the input ran out.
enum class LinesEnded {
    Finished,      // all input coded, the coder's last line written: the encoder closes the file
    Interrupted,   // a stop request: the job's interrupt already ended it
    Ended,         // a fault, an abort or a refused part: the job summary is given
};

// Coder: full_line_size(), finish_capacity(), encode(input, output) giving
// { consumed, written, lines }, finish(output). at_boundary() is called when
// a part has its planned lines: it closes the part and starts the next, and
// answers false when the job cannot go on (having ended it itself).
template <class Coder, class AtBoundary>
LinesEnded EncodeLinesIntoParts(EncodeJob& job, Coder& coder, std::uint32_t& lines_in_part, AtBoundary&& at_boundary)
{
    const std::size_t line_size = coder.full_line_size();
    // The line that straddles a flush, and the last one, go through scratch.
    std::vector<char> scratch(std::max(line_size, coder.finish_capacity()));
    OutputBuffer& out = job.out();
    InputBlocks& in = *job.input();
    const PartPlan plan = job.plan();
    while (!in.at_end()) {
        const auto span = in.available();
        std::size_t offset = 0;
        while (offset < span.size()) {
            const std::span<char> room = out.free_space();
            const bool in_place = room.size() >= line_size;
            std::size_t lines = in_place ? room.size() / line_size : 1;
            const bool closes = plan.closes_after_full_lines(job.part());
            if (closes)
                lines = std::min<std::size_t>(lines, plan.lines_per_part - lines_in_part);
            const std::span<char> target = in_place ? room.first(lines * line_size) : std::span<char>(scratch.data(), line_size);
            const auto done = coder.encode(span.subspan(offset), target);
            if (in_place)
                out.commit_counted(done.written);
            else
                out.put_counted(std::string_view(scratch.data(), done.written));
            offset += done.consumed;
            lines_in_part += static_cast<std::uint32_t>(done.lines);
            if (closes && lines_in_part == plan.lines_per_part && !at_boundary())
                return LinesEnded::Ended;
        }
        switch (job.take(static_cast<std::uint32_t>(span.size()))) {
        case EncodeJob::Taken::Going:
            break;
        case EncodeJob::Taken::Interrupted:
            return LinesEnded::Interrupted;
        case EncodeJob::Taken::Failed:
            job.EncodeSummary();
            return LinesEnded::Ended;
        }
    }
    if (job.aborted()) {
        job.EncodeSummary();
        return LinesEnded::Ended;
    }
    const std::size_t tail = coder.finish(std::span<char>(scratch.data(), scratch.size()));
    out.put_counted(std::string_view(scratch.data(), tail));
    return LinesEnded::Finished;
}

} // namespace vme::encode
