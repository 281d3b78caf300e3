// The notebook's ZIP/UNZIP page: section [ZIP/UNZIP], the outside ZIP and
// UNZIP programs with their parameters, the extension of zipped files, where
// unzipped files go and how the programs' windows show.
#pragma once

#include <velmora/configuration.h>

#include <cstdint>
#include <string>

namespace velmora {

enum class ZipShow : std::int16_t { Normal = 0, Minimized, Hidden }; // the radio order

struct ZipUnzipPage {
    std::string zip_path;
    std::string zip_param;
    std::string unzip_path;
    std::string unzip_param;
    std::string extension { ".ZIP" };
    std::int16_t dir_option { 0 };
    std::string directory;
    ZipShow show { ZipShow::Normal };
};

ZipUnzipPage load_zip_unzip_page(const SettingsFile& file);
std::optional<PageRefusal> save_zip_unzip_page(const ZipUnzipPage& page, PassContext& pass);

// The ZIP extension as stored (".ZIP" for "zip"); nullopt when refused.
std::optional<std::string> normalize_zip_extension(std::string_view text);

} // namespace velmora
