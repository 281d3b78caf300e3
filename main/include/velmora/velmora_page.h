// The notebook's Velmora page: the general settings of [Velmora] (reports,
// window behaviour, overwriting, DOS attributes, memory swapping, sounds,
// interaction level, temporary and working directories, the user code
// table) and the encode mode and line length.
#pragma once

#include <velmora/configuration.h>

#include <cstdint>
#include <string>

namespace velmora {

struct VelmoraPage {
    bool create_report { true };
    bool start_as_icon { false };
    bool always_on_top { false };
    bool close_when_done { false };
    bool auto_overwrite { false };
    bool dos_attributes { false };
    bool memory_swap { false };
    bool prompt_drag_drop { false };
    std::string memory_swap_size { "256" };
    std::int16_t sounds { 1 }; // 0 none, 1 Windows default, 2 multimedia
    std::int16_t interactive { 0 }; // 0 High, 1 Medium, 2 Low
    bool custom_mode { false };
    std::string mode { "644" };
    bool custom_line { false };
    std::string line_length { "60" };
    std::string temp_directory;
    std::string work_directory;
    std::string table;
    // While a hook mode is active the page leaves Always On Top and Close
    // When Done alone (the hook keeps its own values there).
    bool hooked { false };
};

VelmoraPage load_velmora_page(const SettingsFile& file, bool hooked);
std::optional<PageRefusal> save_velmora_page(const VelmoraPage& page, PassContext& pass);

} // namespace velmora
