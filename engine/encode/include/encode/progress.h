// The percent of the current file processed and the progress title.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vme::encode {

struct ProgressState {
    std::uint32_t current_block { 0 };  // from 1; 0 before loading
    std::uint32_t loaded_blocks { 0 };
    bool swapping { false };
    std::uint32_t window { 0 };        // swap window in bytes
    std::uint32_t chunk_index { 0 };   // chunks loaded so far
    std::uint32_t chunk_count { 0 };
};

// 0..100, in 32-bit arithmetic (1000 blocks × 100 does not fit 16 bits).
std::uint16_t percent_done(const ProgressState& state);

// "readme.txt: 40% ; Total Job: 40%", or "Velmora" when the icon-window
// flag is off or the name is empty.
std::string progress_title(std::string_view name, std::uint16_t percent, std::uint16_t total_percent, bool icon_window);

} // namespace vme::encode
