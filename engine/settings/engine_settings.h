// Every setting of the engine with its default value. One copy exists for
// the whole engine; the setters and the jobs read and change it.
#pragma once

#include "frame/code_type.h"

#include <cstdint>
#include <string>

namespace vme {

inline constexpr const char* kUuTable = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`";
inline constexpr const char* kXxTable = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+";
inline constexpr std::uint32_t kDefaultBytesPerFile = 60000;
inline constexpr std::uint16_t kDefaultLineLength = 60;
inline constexpr std::uint32_t kMinSwapWindowKb = 256;
inline constexpr std::uint32_t kMaxSwapWindowKb = 16384;

struct EncodeSettings {
    std::string extension { "Default" };
    std::string directory;
    std::uint8_t headers { 1 };
    std::int16_t header_type { 0 };
    std::uint8_t single_file { 1 };
    std::uint8_t all_one_file { 0 };
    std::uint8_t all_one_start_mark { 1 };
    std::string all_one_name { "allfiles.uue" };
    std::uint8_t line_checksum { 0 };
    std::uint8_t file_checksum { 1 };
    std::uint8_t name_first { 0 };
    std::uint32_t bytes_per_file { kDefaultBytesPerFile };
    std::uint8_t include_table { 0 };
    std::uint8_t embl_file { 0 };
    // A code number as set, in range or not (the jobs map the others).
    std::int16_t code_type { code_number(CodeType::Uue) };
    std::int16_t file_type { 0 };
    std::int16_t dir_option { 0 };
    std::uint8_t custom_mode { 0 };
    std::string mode_value { "644" };
    std::uint8_t descriptive_name { 0 };
    std::uint8_t description { 0 };
    std::uint8_t number_by_extension { 0 };
    std::uint8_t guess_content_type { 0 };
    std::int16_t binhex_header { 0 };
    std::int16_t btoa_version { 1 };
    bool email_mode { false };
    std::string spool_directory;
};

struct DecodeSettings {
    std::uint8_t dump_option { 0 };
    std::string directory;
    std::uint8_t name_first { 0 };
    std::int16_t code_type { code_number(CodeType::Auto1) };
    std::int16_t base64_method { 0 };
    std::int16_t dir_option { 0 };
    std::uint8_t sort_by_extension { 0 };
    std::uint8_t log_decodes { 0 };
};

struct GeneralSettings {
    std::string temp_directory;
    std::uint8_t custom_line { 0 };
    std::uint16_t line_length { kDefaultLineLength };
    std::string user_table { kXxTable }; // 64 code characters and the pad
    std::string active_table { kUuTable };
    std::uint8_t auto_overwrite { 0 };
    std::int16_t interact_level { 0 };
    std::uint8_t dos_attributes { 0 };
    std::int16_t sound_mode { 1 };
    std::string sound_section;
    std::string sound_key_prefix;
    std::int16_t viewer_option { 0 };
    std::uint8_t icon_window { 0 };
    std::int16_t memory_mode { 0 };
    std::uint32_t swap_window_bytes { kMinSwapWindowKb * 1000 };
};

struct EngineSettings {
    EncodeSettings encode;
    DecodeSettings decode;
    GeneralSettings general;

    // Every setting at its default; `windows_dir` (with its trailing
    // backslash) is the default of every directory setting. The sound
    // section and key prefix are kept.
    void reset_to_defaults(const std::string& windows_dir);
};

// Values the jobs divide by or index with; the setters refuse others.
bool is_valid_bytes_per_file(std::int32_t value);
bool is_valid_line_length(std::int32_t value);

// A user table as given to the setter: at most 65 characters are kept and
// a 64-character table gets its first character as pad. The result is
// empty when the table is not 64 distinct printable characters plus a
// printable pad.
std::string normalize_user_table(const std::string& table);

} // namespace vme
