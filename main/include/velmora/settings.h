// The settings file velmora.ini: its keys and defaults, the reader the main
// program uses, ApplyConfiguration, and where the file is found.
#pragma once

#include <velmora/engine_api.h>

#include <win/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// ---- The keys ----

enum class ValueKind {
    Flag,      // 0 off, any other number on
    Number,    // decimal text
    Text,      // up to 255 characters
    Directory, // lower case, trailing backslash; missing: the home directory
};

struct SettingKey {
    const char* section;
    const char* key;
    ValueKind kind;
    const char* default_value; // as the main program reads it; nullptr: no default (see the note)
};

// Every key the main program reads or writes, section by section.
const std::vector<SettingKey>& settings_keys();
// The entry of a key (sections and keys compared without case); nullptr when unknown.
const SettingKey* find_setting(std::string_view section, std::string_view key);

// The 17 decode extensions used when [Decode] DecExtNum is 0.
inline constexpr std::array<const char*, 17> kBuiltInDecodeExtensions = { ".UUE", ".UU", ".UAA", ".XXE", ".XX", ".USR",
    ".B64", ".MME", ".MM", ".HQX", ".HEX", ".B2A", ".BOO", ".MSG", ".001", ".01", ".1" };
// The user code table used when [Velmora] Table is missing: the XXencode
// alphabet followed by its pad character.
inline constexpr const char* kDefaultUserTable = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+";

// ---- Reading and writing ----

// velmora.ini at one path, read with the main program's defaults.
class SettingsFile {
public:
    SettingsFile(std::string path, std::string home_directory);

    const std::string& path() const { return m_path; }
    const std::string& home_directory() const { return m_home; }

    // Values with the table's default for the key.
    std::int32_t read_int(const char* section, const char* key) const;
    bool read_flag(const char* section, const char* key) const;
    std::string read_text(const char* section, const char* key) const;
    std::string read_dir(const char* section, const char* key) const;
    // Values with a default of the caller's.
    std::int32_t read_int(const char* section, const char* key, std::int32_t fallback) const;
    std::string read_text(const char* section, const char* key, const std::string& fallback) const;
    bool has_key(const char* section, const char* key) const;

    void write(const char* section, const char* key, const std::string& value) const;
    void write_int(const char* section, const char* key, std::int32_t value) const;
    // Several keys in one rewrite of the file, which ends as the same
    // writes one by one leave it (a value the file cannot hold is left out
    // as write leaves it out). Every rewrite is made durable, so keys
    // written together cost one.
    struct Value {
        const char* section;
        const char* key;
        std::string value;
    };
    void write_together(const std::vector<Value>& values) const;
    void erase_key(const char* section, const char* key) const;
    void erase_section(const char* section) const;

private:
    std::string m_path;
    std::string m_home;
};

// ---- What ApplyConfiguration sets in the main program ----

struct OptionMirrors {
    bool create_report_file { true };
    bool prompt_drag_drop { false };
    bool tandrel_first { false };
    bool close_when_done { false };
    bool zip_first { false };
    bool unzip_after { false };
    bool auto_email { false };
    std::int16_t sound_option { 1 };      // 0 none, 1 beep, 2 wave files
    std::int16_t viewer_option { 0 };     // 0 internal, 1 Notepad, 2 other
    std::int16_t interaction_level { 0 }; // 0 High, 1 Medium, 2 Low
    std::int16_t scan_option { 0 };       // [Virus Scanner] VScanOption
    std::string working_directory;
    // [Encode] and [Decode] Directory as written when the engine's setter
    // refused them (empty when taken): a job that would write there is
    // refused at its start instead of writing elsewhere.
    std::string refused_encode_directory;
    std::string refused_decode_directory;
};

// Up to 50 extensions of at most 4 characters each.
class DecodeExtensionTable {
public:
    static constexpr std::size_t kCapacity = 50;
    static constexpr std::size_t kCellLength = 4;

    void assign(const std::vector<std::string>& extensions);
    const std::vector<std::string>& entries() const { return m_entries; }
    // Whether the extension (with its dot) is one of the entries, ignoring case.
    bool contains(std::string_view extension) const;

private:
    std::vector<std::string> m_entries;
};

// The decode extensions of velmora.ini: Ext1.. of [Decode] DecExtNum, or the
// built-in ones when DecExtNum is 0.
std::vector<std::string> decode_extension_list(const SettingsFile& settings);

struct ConfigurationTargets {
    Engine& engine;
    OptionMirrors& mirrors;
    DecodeExtensionTable& extensions;
    std::function<void(bool)> use_double_hooks; // VMEHOOK's USEDOUBLEHOOKS
    std::function<void()> update_toggle_marks;
};

// Pushes velmora.ini into the engine, the hook library and the mirrors.
void ApplyConfiguration(const SettingsFile& settings, ConfigurationTargets targets);

// ---- Where velmora.ini lives ----

struct SettingsLocationInput {
    std::vector<std::string> parameters; // this start's parameters
    std::string command_text;            // this start's command tail
    std::optional<std::string> environment_value; // VelmoraINI in the environment
    // [Velmora] VelmoraINI of velmora.ini in the home directory (empty when missing).
    std::function<std::string()> home_file_value;
};

struct SettingsLocation {
    std::string settings_path;
    std::string command_text; // what is left to act on
    bool from_command_line { false };
};

// A directory with a trailing backslash ensured (empty stays empty).
std::string with_trailing_backslash(std::string directory);

SettingsLocation LocateSettingsFile(const SettingsLocationInput& input);

} // namespace velmora
