// The part plan of an encode job: how many output parts a given input
// makes and where each part ends, computed before anything is written so
// that every header can announce the true number of parts.
#pragma once

#include <cstdint>

namespace vme::encode {

// How an encoder's counted lines follow its input.
struct LineShape {
    // Input bytes that make one full encoded line.
    std::uint32_t bytes_per_line { 45 };
    // Bytes one full line adds to the part byte count (its characters and its line end).
    std::uint32_t counted_width { 63 };
    // Input bytes that must follow a full line before the encoder writes it:
    // a line is written only when the coding of the next group starts.
    std::uint32_t lag { 3 };
};

struct PartPlanRequest {
    std::uint32_t input_size { 0 };
    LineShape shape {};
    std::uint32_t bytes_per_file { 60000 };
    bool single_file { true };
};

struct PartPlan {
    // Number of output parts, at least 1; never above 65535, the part numbers being 16-bit.
    std::uint32_t parts { 1 };
    // Full lines in every part but the last.
    std::uint32_t lines_per_part { 0 };

    // True when the part `part` (1-based) ends after its lines_per_part-th
    // full line and the next part follows.
    bool closes_after_full_lines(std::uint32_t part) const { return part < parts; }
};

PartPlan plan_parts(const PartPlanRequest& request);

// The shape of UU, XX and user-table lines: line length L (a multiple of
// 4), the line end bytes (1 or 2), the optional checksum and EMBL letters.
LineShape uu_line_shape(std::uint32_t line_length, std::uint32_t line_end_bytes, bool line_checksum, bool embl);

} // namespace vme::encode
