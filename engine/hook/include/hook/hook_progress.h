// What the hook progress window shows for a job's progress: its labels,
// caption, icon band and buttons, apart from the window itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vme::hook {

inline constexpr std::array<const char*, 5> kProgressIcons { "HOOK_0", "HOOK_25", "HOOK_50", "HOOK_75", "HOOK_100" };

struct ProgressState {
    bool buttons_enabled { true };
    int icon_band { 0 }; // 0 none yet, 1 to 5
    std::string name_text { "Velmora -" };
    std::uint16_t file_percent { 0 };
    std::uint16_t job_percent { 0 };
};

// What to change in the window; nothing for what stays.
struct ProgressView {
    std::optional<std::string> file_label;
    std::optional<std::string> file_percent;
    std::optional<std::string> job_percent;
    std::optional<std::string> caption;
    std::optional<const char*> icon; // a resource of kProgressIcons
    std::optional<bool> buttons_enabled;
};

// The band of a job percentage: 1 for 1 to 20, ... 5 for 81 to 100; 0 keeps the last.
int icon_band_for(std::uint16_t job_percent);

// VMEUPDATEHOOKPERCENT on the state.
ProgressView update_percent(ProgressState& state, const std::string& name, std::uint16_t file_percent, std::uint16_t job_percent,
    bool iconic);

// VMEUPDATEHOOKTITLE on the state.
ProgressView update_title(ProgressState& state, const std::string& text, bool iconic);

} // namespace vme::hook
