// install.inf as the installer reads it: a settings (INI) file whose values
// are read with the private-profile rules (at most 255 characters, trimmed,
// one pair of quotes removed, bytes above 127 kept), numbered keys formed
// as name + decimal number and read from 1 upward until the key's end
// marker comes back, the destination rule of DefaultDestDir, the welcome
// block after a line "[WELCOME]" and the marker bytes of the settings rules.
//
// Pure: the values come from a ScriptSource (the working copy on disk, or a
// text in memory for tests and fuzzing).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install {

inline constexpr std::size_t kValueMax = 255;

class ScriptSource {
public:
    virtual ~ScriptSource() = default;
    // The value (at most kValueMax characters) or the default.
    virtual std::string read(std::string_view section, std::string_view key, std::string_view default_value) const = 0;
};

// install.inf held as text.
class TextScript : public ScriptSource {
public:
    explicit TextScript(std::string_view text);
    ~TextScript() override;
    std::string read(std::string_view section, std::string_view key, std::string_view default_value) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A settings file on disk read through the private-profile functions (a
// bare name is one of the Windows directory).
class ProfileScript : public ScriptSource {
public:
    explicit ProfileScript(std::string dos_path)
        : m_path(std::move(dos_path))
    {
    }
    std::string read(std::string_view section, std::string_view key, std::string_view default_value) const override;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// "File" and 3 give "File3".
std::string NumberedKey(std::string_view name, int n);

// The value's leading decimal number, else the default (GetPrivateProfileInt).
long read_number(const ScriptSource& script, std::string_view section, std::string_view key, long default_value);
// A value cut to `max` characters.
std::string read_text(const ScriptSource& script, std::string_view section, std::string_view key,
    std::string_view default_value, std::size_t max = kValueMax);
// name1, name2, ... until the value is `end_marker` (the default of a missing key).
std::vector<std::string> read_numbered(const ScriptSource& script, std::string_view section, std::string_view name,
    std::string_view end_marker);

// The keys of section Install this installer reads at start-up and in its
// dialogs, with their defaults.
struct InstallSection {
    std::string ini_file { "ERROR.INI" };
    std::string default_dest_dir { "c:\\" };
    bool log_file { true };
    bool program_shutdown { false };
    std::vector<std::string> program_classes; // ProgramClassName1.. until "Dummy_Class"
    bool skip_welcome { false };
    std::string installer_title { "Tavrek Installer v2.1.1" };
    std::string welcome_title { "Read This First!" };
    bool welcome_accept { false };
    std::string welcome_font { "Courier" };
    long welcome_font_size { 10 };
    std::string space_required { "0" };
    std::string help_file { "install.hlp" }; // at most 20 characters
    bool view_readme { false };
    std::string readme_text { "Do you want to view the README.TXT file?" };
    std::string readme_file { "$$$$$$$$.###" }; // "$$$$$$$$.###": none
    std::string welcome_filename { "from_INI_file" }; // [Welcome] Filename
};
InstallSection read_install_section(const ScriptSource& script);

// The section of the product settings file that holds the installed
// version (VersionField) when install.inf names none, wherever it is read,
// and the key of the version in it.
inline constexpr const char* kDefaultVersionField = "Version";
inline constexpr const char* kVersionKey = "Version";

inline constexpr const char* kNoReadMe = "$$$$$$$$.###";
inline constexpr const char* kWelcomeFromScript = "from_INI_file";

// DefaultDestDir: a path, or "GetFromINI,section,key,default" (the
// destination is that key of the product settings file).
struct DestinationSource {
    std::string path;                 // the path when not from the settings file
    std::optional<std::string> section; // set: read from the product settings file
    std::string key;
    std::string default_value;
};
DestinationSource parse_default_dest(std::string_view value);
// A destination without ":" gets "c:" (and a backslash) in front; a trailing
// backslash is added when missing.
std::string normalize_destination(std::string_view path);
// The destination as the start-up works it out, `product_value` reading the
// product settings file (section, key, default).
std::string destination_directory(std::string_view default_dest_dir,
    const std::function<std::string(const std::string&, const std::string&, const std::string&)>& product_value);

// The welcome text read line by line (each line at most 255 characters),
// every line followed by CR LF, until the end or until more than 31,999
// characters are in. From a text file: every line. From install.inf: the
// lines after the first line whose first 9 characters, upper-cased, are
// "[WELCOME]", leaving out the first of them when `skip_first` is set.
inline constexpr std::size_t kWelcomeLineMax = 255;
inline constexpr std::size_t kWelcomeTextMax = 31999;
std::string welcome_text_of_file(std::string_view file_text);
std::optional<std::string> welcome_text_of_script(std::string_view script_text, bool skip_first);

// A settings rule "key<marker>value": the first marker byte found, tested
// in the order keep 0xB5, replace 0xDF, flag 0xF7, directory 0xB0, path
// 0xFC, splits it; nullopt for a rule without marker.
enum class RuleKind : std::uint8_t {
    Keep = 0xB5,
    Replace = 0xDF,
    Flag = 0xF7,
    Directory = 0xB0,
    Path = 0xFC,
};
struct SettingsRule {
    RuleKind kind { RuleKind::Keep };
    std::string key;
    std::string value;
};
std::optional<SettingsRule> split_rule(std::string_view rule);

} // namespace install
