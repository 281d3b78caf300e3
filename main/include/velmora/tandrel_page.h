// The notebook's Tandrel page: section [Tandrel] of the file-sort companion.
#pragma once

#include <velmora/configuration.h>

#include <cstdint>
#include <string>

namespace velmora {

// Only Standard has a written number; the others follow as 1 and 2, so a name inserted before them
// shifts their values.
enum class TandrelSort : std::int16_t { Standard = 0, FlushLeftOnly, FlushLeftAndSort };

// A page built without load_tandrel_page already holds the values given here.
struct TandrelPage {
    bool use_headers { false };
    bool filter_html { false };
    bool silent { false };
    std::string header_begin { "Subject" };
    std::string header_end { "END" };
    TandrelSort sort { TandrelSort::Standard };
    std::string flush_chars { "0" };
};

TandrelPage load_tandrel_page(const SettingsFile& file);
std::optional<PageRefusal> save_tandrel_page(const TandrelPage& page, PassContext& pass);

} // namespace velmora
