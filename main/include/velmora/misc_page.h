// The notebook's Misc. page: the report viewer ([Velmora] WhichViewer,
// Viewer) and the virus scanner run over decoded files ([Virus Scanner]).
#pragma once

#include <velmora/configuration.h>

#include <cstdint>
#include <string>

namespace velmora {

struct MiscPage {
    std::int16_t which_viewer { 0 }; // 0 internal, 1 Notepad, 2 other
    std::string viewer;
    std::string scanner;
    std::string parameters;
    std::int16_t scan_option { 0 }; // 0 disabled, 1 each file, 2 file directories
};

// viewer_option: the engine's viewer option as ApplyConfiguration set it.
MiscPage load_misc_page(const SettingsFile& file, std::int16_t viewer_option, const std::string& windows_directory);

// The [Virus Scanner] key of a scanner's parameters: its file name in upper
// case; empty when there is none or the name is one of the section's own keys.
std::string scanner_parameter_key(const std::string& scanner);
// Scanner file name changed: its stored parameters, else the ones proposed
// for a known scanner; the field keeps its text when both are empty.
void scanner_changed(MiscPage& page, const SettingsFile& file);

std::optional<PageRefusal> save_misc_page(const MiscPage& page, PassContext& pass);

} // namespace velmora
