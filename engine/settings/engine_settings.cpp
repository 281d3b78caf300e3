/*
 * Restores the settings to their defaults and holds the checks that keep unusable numbers and code
 * tables out of them.
 */
#include "settings/engine_settings.h"

#include <bitset>

namespace vme {

void EngineSettings::reset_to_defaults(const std::string& windows_dir)
{
    // Both strings are moved out before general is replaced, because the fresh GeneralSettings
    // would leave them empty.
    std::string section = std::move(general.sound_section);
    std::string prefix = std::move(general.sound_key_prefix);

    encode = EncodeSettings {};
    decode = DecodeSettings {};
    general = GeneralSettings {};
    encode.directory = windows_dir;
    decode.directory = windows_dir;
    general.temp_directory = windows_dir;
    general.sound_section = std::move(section);
    general.sound_key_prefix = std::move(prefix);
}

bool is_valid_bytes_per_file(std::int32_t value)
{
    return value > 0;
}

// The length character of a UU line counts at most 63 bytes, 84 characters.
bool is_valid_line_length(std::int32_t value)
{
    return value >= 4 && value <= 84 && value % 4 == 0;
}

std::string normalize_user_table(const std::string& table)
{
    std::string kept = table.substr(0, 65);
    if (kept.size() < 64)
        return {};
    if (kept.size() == 64)
        kept.push_back(kept.front());

    std::bitset<256> seen;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto c = static_cast<unsigned char>(kept[i]);
        if (c < 0x20 || c > 0x7E)
            return {};
        // The pad at index 64 is checked for printability only, so it may repeat a table
        // character, as the front() pad added above does.
        if (i < 64) {
            if (seen[c])
                return {};
            seen[c] = true;
        }
    }
    return kept;
}

} // namespace vme
