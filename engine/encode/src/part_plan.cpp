#include "encode/part_plan.h"

#include <algorithm>

namespace vme::encode {

namespace {
constexpr std::uint64_t max_parts = 65535;
}

PartPlan plan_parts(const PartPlanRequest& request)
{
    const LineShape& shape = request.shape;
    const std::uint64_t size = request.input_size;
    const std::uint64_t per_line = std::max<std::uint32_t>(shape.bytes_per_line, 1);

    // Full lines written while input bytes remain: line m (from 1) is
    // written when byte number per_line * m + lag (from 0) is taken.
    const std::uint64_t lines_in_loop = size > shape.lag ? (size - 1 - shape.lag) / per_line : 0;

    PartPlan plan;
    if (request.single_file) {
        plan.lines_per_part = static_cast<std::uint32_t>(lines_in_loop + 1);
        return plan;
    }
    const std::uint64_t width = std::max<std::uint32_t>(shape.counted_width, 1);
    // A part closes once its count reaches bytes_per_file, but never empty.
    std::uint64_t lines_per_part = std::max<std::uint64_t>((request.bytes_per_file + width - 1) / width, 1);
    lines_per_part = std::max(lines_per_part, lines_in_loop / max_parts + 1);

    plan.lines_per_part = static_cast<std::uint32_t>(lines_per_part);
    plan.parts = static_cast<std::uint32_t>(1 + lines_in_loop / lines_per_part);
    return plan;
}

LineShape uu_line_shape(std::uint32_t line_length, std::uint32_t line_end_bytes, bool line_checksum, bool embl)
{
    LineShape shape;
    shape.bytes_per_line = line_length / 4 * 3;
    shape.counted_width = 1 + line_length + (line_checksum ? 1 : 0) + (embl ? 1 : 0) + line_end_bytes;
    shape.lag = 3;
    return shape;
}

} // namespace vme::encode
