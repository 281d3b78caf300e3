/*
 * Reads and writes the settings in one profile file whose path is fixed at construction. Reads
 * without a fallback take their default from the key table, and the typed readers are built on the
 * general ones. Nothing is cached, so a read goes to the profile functions again and sees what was
 * written before.
 */
#include <velmora/settings.h>

#include <common/utility.h>
#include <text/ascii.h>
#include <win/dos.h>
#include <win/profile.h>

#include <algorithm>
#include <charconv>

namespace velmora {

namespace {

std::int32_t number_of(const char* text)
{
    std::int32_t value = 0;
    if (!text)
        return 0;
    // from_chars skips no blanks and takes no plus sign, so table defaults must begin with a digit
    // or a minus. "12x" gives 12; text that is no number, or one too large, leaves 0.
    const std::string_view view(text);
    std::from_chars(view.data(), view.data() + view.size(), value);
    return value;
}

const char* table_default(const char* section, const char* key)
{
    const SettingKey* entry = find_setting(section, key);
    // An unknown key and an entry with a null default both give an empty string, which read_int
    // then turns into 0.
    return entry && entry->default_value ? entry->default_value : "";
}

} // namespace

SettingsFile::SettingsFile(std::string path, std::string home_directory)
    : m_path(std::move(path))
    , m_home(std::move(home_directory))
{
}

std::int32_t SettingsFile::read_int(const char* section, const char* key) const
{
    return read_int(section, key, number_of(table_default(section, key)));
}

std::int32_t SettingsFile::read_int(const char* section, const char* key, std::int32_t fallback) const
{
    return common::ReadIniInt(section, key, fallback, m_path.c_str());
}

bool SettingsFile::read_flag(const char* section, const char* key) const
{
    // Any number but 0 counts as on, so the "-1" default of Warnings reads as true while the key
    // is missing.
    return read_int(section, key) != 0;
}

std::string SettingsFile::read_text(const char* section, const char* key) const
{
    return read_text(section, key, table_default(section, key));
}

std::string SettingsFile::read_text(const char* section, const char* key, const std::string& fallback) const
{
    // The buffer holds 255 characters and the closing null; a longer value is cut to fit. The
    // fallback applies only to a missing key, not to one that is present but empty.
    char buffer[256] = {};
    GetPrivateProfileString(section, key, fallback.c_str(), buffer, sizeof buffer, m_path.c_str());
    return buffer;
}

std::string SettingsFile::read_dir(const char* section, const char* key) const
{
    // The directory the user set is found again after the lower-casing.
    const std::string dir = read_text(section, key, m_home);
    // Must get the text before to_lower, while it still has the spelling found in the file.
    kernel::remember_named_path(dir);
    return text::to_lower(dir);
}

bool SettingsFile::has_key(const char* section, const char* key) const
{
    static constexpr const char* kMissing = "\x01\x02missing";
    // The control characters make the fallback a text no ordinary value would equal, so getting it
    // back means the key is missing. A key with an empty value counts as present.
    return read_text(section, key, kMissing) != kMissing;
}

void SettingsFile::write(const char* section, const char* key, const std::string& value) const
{
    WritePrivateProfileString(section, key, value.c_str(), m_path.c_str());
}

void SettingsFile::write_together(const std::vector<Value>& values) const
{
    // If no path can be worked out, none of the values is written. Otherwise the edits are
    // gathered first and go to the file in one update.
    const auto path = kernel::profile_file_path(m_path);
    if (!path)
        return;
    // A value the file cannot hold is passed over; the others are written.
    std::vector<kernel::ProfileEdit> edits;
    for (const Value& v : values)
        edits.push_back(kernel::ProfileEdit::set(v.section, v.key, v.value, false));
    kernel::update_profile(*path, std::move(edits));
}

void SettingsFile::write_int(const char* section, const char* key, std::int32_t value) const
{
    write(section, key, std::to_string(value));
}

void SettingsFile::erase_key(const char* section, const char* key) const
{
    // A null value makes the profile function delete the key, whereas an empty string would keep
    // it with nothing after the equals sign.
    WritePrivateProfileString(section, key, nullptr, m_path.c_str());
}

void SettingsFile::erase_section(const char* section) const
{
    // With a null key the whole section goes, including all keys in it.
    WritePrivateProfileString(section, nullptr, nullptr, m_path.c_str());
}

} // namespace velmora
