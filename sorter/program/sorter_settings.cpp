/*
 * Builds the sorter's options from the settings file, with a fallback for each value that is
 * missing. The extension list and header texts are cut to fixed lengths on the way in. Reading can
 * also change the file, because the EndLoop switch is erased once it has been obeyed.
 */
#include "sorter_settings.h"

#include <common/utility.h>

#include <algorithm>

namespace sorter {

namespace {

    constexpr int kExtensionSlots = 50;

    std::vector<std::string> decode_extensions(const char* ini)
    {
        // A stored count of 60 reads 50 entries; zero or less selects the built-in list.
        const int count = std::min(common::ReadIniInt("Decode", "DecExtNum", 0, ini), static_cast<std::int32_t>(kExtensionSlots));
        if (count <= 0)
            return builtin_decode_extensions();
        std::vector<std::string> extensions;
        // Keys are numbered from 1, and each value keeps 4 characters, dot included: ".UUEX"
        // becomes ".UUE".
        for (int i = 1; i <= count; ++i)
            extensions.push_back(
                common::ReadIniStr("Decode", "Ext" + std::to_string(i), ".UUE", 255, ini).substr(0, 4));
        return extensions;
    }

    std::string header_text(const char* key, const char* fallback, const char* ini)
    {
        std::string value = common::ReadIniStr("Tandrel", key, fallback, 255, ini).substr(0, 80);
        // Covers a key that is present but empty.
        return value.empty() ? fallback : value;
    }

} // namespace

SorterOptions read_sorter_options(const std::string& ini_path, const std::string& program_directory)
{
    const char* ini = ini_path.c_str();
    SorterOptions options;
    SortSettings& s = options.sort;
    s.decode_extensions = decode_extensions(ini);
    s.filter_html = common::ReadIniBool("Tandrel", "FilterHTML", 0, ini);
    s.strip = common::ReadIniBool("Tandrel", "SwitchFLeft", 0, ini);
    options.switch_loop = common::ReadIniBool("Tandrel", "SwitchLoop", 0, ini);
    // Must follow the reads of both switches it overrides. Erasing the key makes it work once, so
    // the next start follows the stored switches again.
    if (common::ReadIniBool("Tandrel", "EndLoop", 0, ini)) {
        s.strip = false;
        options.switch_loop = false;
        common::EraseIniKey("Tandrel", "EndLoop", ini);
    }
    s.flush_chars = common::ReadIniInt("Tandrel", "FlushChars", 0, ini);
    s.use_headers = common::ReadIniBool("Tandrel", "UseHeaders", 0, ini);
    // Otherwise the defaults set in SortSettings stay in place.
    if (s.use_headers) {
        s.header_begin = header_text("HeaderBegin", "Subject", ini);
        s.header_end = header_text("HeaderEnd", "END", ini);
    }
    options.silent = common::ReadIniBool("Tandrel", "Silent", 0, ini);
    s.force_ext_sort = common::ReadIniBool("Decode", "ForceExtSort", 0, ini);
    s.temp_directory = common::ReadIniStr("Velmora", "TempDirectory", program_directory, 255, ini);
    // Part files are named inside the directory, never beside it.
    if (!s.temp_directory.empty() && s.temp_directory.back() != '\\')
        s.temp_directory += '\\';
    return options;
}

} // namespace sorter
