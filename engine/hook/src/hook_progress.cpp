/*
 * Turns progress numbers into the changes the hook window has to make. Each update stores its
 * values in the state and returns a view with just the fields to change. Because the state keeps
 * the last name and percentages, a title update on a minimised window can rebuild its caption from
 * them.
 */
#include <hook/hook_progress.h>

namespace vme::hook {

namespace {

constexpr const char* kNoName = "Velmora -";

// Icon and caption of the minimised window.
void iconic_view(ProgressState& state, ProgressView& view)
{
    const int band = icon_band_for(state.job_percent);
    // Band 0 or an unchanged band sets no icon: going from 25 to 38 percent stays in band 2, and
    // 41 moves to band 3, which is HOOK_50.
    if (band != 0 && band != state.icon_band) {
        state.icon_band = band;
        view.icon = kProgressIcons[static_cast<std::size_t>(band - 1)];
    }
    view.caption = state.name_text == kNoName ? std::string("Velmora - analyzing...")
                                              : state.name_text + std::to_string(state.file_percent) + "%";
}

} // namespace

int icon_band_for(std::uint16_t job_percent)
{
    if (job_percent >= 1 && job_percent <= 20)
        return 1;
    if (job_percent >= 21 && job_percent <= 40)
        return 2;
    if (job_percent >= 41 && job_percent <= 60)
        return 3;
    if (job_percent >= 61 && job_percent <= 80)
        return 4;
    if (job_percent >= 81 && job_percent <= 100)
        return 5;
    return 0;
}

ProgressView update_percent(ProgressState& state, const std::string& name, std::uint16_t file_percent, std::uint16_t job_percent,
    bool iconic)
{
    ProgressView view;
    state.file_percent = file_percent;
    state.job_percent = job_percent;
    std::string percent_text;
    if (!name.empty()) {
        state.name_text = name + ":";
        percent_text = std::to_string(file_percent) + "%";
    } else {
        state.name_text = kNoName;
        percent_text = "analyzing...";
    }
    if (iconic) {
        iconic_view(state, view);
    } else {
        view.file_label = state.name_text;
        view.file_percent = percent_text;
        view.job_percent = std::to_string(job_percent) + "%";
    }
    // Exactly 98 changes nothing: the buttons come back below it and go off above it, and only
    // when that differs from the stored setting. This runs after the iconic branch, so at 99 its
    // caption replaces the one set there.
    if (!state.buttons_enabled && job_percent < 98) {
        state.buttons_enabled = true;
        view.buttons_enabled = true;
    } else if (state.buttons_enabled && job_percent > 98) {
        state.buttons_enabled = false;
        view.buttons_enabled = false;
        view.caption = std::string("Velmora...");
    }
    return view;
}

ProgressView update_title(ProgressState& state, const std::string& text, bool iconic)
{
    ProgressView view;
    if (iconic)
        iconic_view(state, view);
    else
        view.caption = text;
    return view;
}

} // namespace vme::hook
