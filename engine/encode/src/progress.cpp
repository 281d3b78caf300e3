/*
 * Turns the counters of a running job into a percentage and puts percentages into a window title.
 */
#include "encode/progress.h"

#include "encode/layout.h"

#include <cmath>
#include <cstdio>

namespace vme::encode {

std::uint16_t percent_done(const ProgressState& state)
{
    if (state.current_block == 0 || state.loaded_blocks == 0)
        return 0;
    // The product is worked out in 64 bits so that a large block number cannot overflow it.
    if (!state.swapping)
        return static_cast<std::uint16_t>(std::uint64_t { state.current_block } * 100 / state.loaded_blocks);
    if (state.chunk_index == 0 || state.chunk_count == 0)
        return 0;
    // Blocks of the chunks before the current one.
    const double before = double((std::uint64_t { state.window } + 16383) / 16384) * (state.chunk_index - 1);
    // With a window of 256000 bytes (16 blocks), chunk 2 of 4 and block 8 of 16, this is 24 / 32 =
    // 0.75; the result is 50 * 0.75 = 37.5, rounded to 38.
    const double share = (state.current_block + before) / (state.loaded_blocks + before);
    const std::uint64_t chunks_percent = std::uint64_t { state.chunk_index } * 100 / state.chunk_count;
    return static_cast<std::uint16_t>(std::nearbyint(double(chunks_percent) * share));
}

std::string progress_title(std::string_view name, std::uint16_t percent, std::uint16_t total_percent, bool icon_window)
{
    if (!icon_window || name.empty())
        return std::string(product_name);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ": %u%% ; Total Job: %u%%", unsigned { percent }, unsigned { total_percent });
    return std::string(name) + numbers;
}

} // namespace vme::encode
