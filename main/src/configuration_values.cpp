/*
 * Holds the value rules for settings fields and the list of pending edits. The checks are pure
 * functions that accept, refuse or normalize typed text. SettingsChanges gathers edits in call
 * order and touches no file until commit, so a caller can drop the whole set by not committing.
 * Until then value_after answers what a key would read once the edits were applied.
 */
#include <velmora/configuration.h>

#include <text/ascii.h>
#include <win/profile.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace velmora {

namespace {

bool printable_non_blank(char c)
{
    return c > ' ' && c < 0x7F;
}

} // namespace

bool valid_code_table(std::string_view table)
{
    if (table.size() != 64 && table.size() != 65)
        return false;
    // This has to come before the duplicate scan: it keeps characters below 0x7F, so they stay
    // inside the 128-entry seen array.
    if (!std::all_of(table.begin(), table.end(), printable_non_blank))
        return false;
    std::array<bool, 128> seen {};
    // Only the first 64 characters must differ from one another. An optional 65th may repeat one
    // of them.
    for (const char c : table.substr(0, 64)) {
        if (seen[static_cast<unsigned char>(c)])
            return false;
        seen[static_cast<unsigned char>(c)] = true;
    }
    return true;
}

bool valid_octal_mode(std::string_view mode)
{
    return mode.size() == 3 && std::all_of(mode.begin(), mode.end(), [](char c) { return c >= '0' && c <= '7'; });
}

// Accepts 20, 24, 28 and so on up to 80; 60 passes, 61 and 84 do not.
bool valid_line_length(std::int32_t length)
{
    return length >= 20 && length <= 80 && length % 4 == 0;
}

bool valid_port(std::string_view text)
{
    // At most five digits means the value cannot exceed 99999, so the conversion below cannot
    // overflow and needs no error check. Leading zeros pass: "00080" is port 80.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::int32_t port = 0;
    std::from_chars(text.data(), text.data() + text.size(), port);
    return port >= 1 && port <= 65535;
}

std::int32_t lines_per_file(std::int32_t bytes_per_file, std::int32_t line_length, std::int16_t file_type)
{
    // Each line costs its characters plus the line end, two bytes for MsDos and one otherwise. The
    // sum is 64-bit so that large inputs cannot overflow.
    const std::int64_t width = static_cast<std::int64_t>(line_length) + (file_type == static_cast<std::int16_t>(FileType::MsDos) ? 2 : 1);
    if (width <= 0)
        return 0;
    // Rounds up, so a partly filled last line counts. With 1000 bytes and 60-character MsDos
    // lines, (1000 + 61) / 62 gives 17; 992 bytes fill exactly 16.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(bytes_per_file) + width - 1) / width);
}

std::string bytes_per_file_label(std::int32_t lines)
{
    // In Windows control text the & makes the following slash the access key and is not itself
    // shown.
    return "Bytes per File (" + std::to_string(lines) + " Lines&/File):";
}

std::optional<std::string> normalize_encode_extension(std::string_view text)
{
    const bool has_dot = text.find('.') != std::string_view::npos;
    const bool is_default = text::same_text(text, "default");
    // Without a dot at most three characters are allowed. "default" is exempt, and its seven
    // letters just fit the length limit below.
    if (!has_dot && text.size() > 3 && !is_default)
        return std::nullopt;
    if (text.empty() || text.size() > 7 || (has_dot && (text.size() == 1 || text.front() != '.')))
        return std::nullopt;
    if (std::any_of(text.begin(), text.end(), [](char c) { return !printable_non_blank(c); }))
        return std::nullopt;
    // Returns before the dot and upper-case steps, which would make it ".DEFAULT". Other text goes
    // through them: "uue" and ".uue" both become ".UUE".
    if (is_default)
        return std::string("Default");
    std::string stored = has_dot ? std::string(text) : "." + std::string(text);
    return text::to_upper(stored);
}

std::optional<std::int32_t> typed_bytes_per_file(std::string_view text)
{
    // Parsing into 64 bits lets a number too big for 32 bits reach the range check; one too big
    // even for 64 bits fails with an error code.
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (value < 0 || value > 16384000)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// ---- SettingsChanges ----

void SettingsChanges::set(std::string section, std::string key, std::string value)
{
    m_changes.push_back(kernel::ProfileEdit::set(std::move(section), std::move(key), std::move(value)));
}

void SettingsChanges::set_int(std::string section, std::string key, std::int32_t value)
{
    set(std::move(section), std::move(key), std::to_string(value));
}

void SettingsChanges::erase_key(std::string section, std::string key)
{
    m_changes.push_back(kernel::ProfileEdit::erase_key(std::move(section), std::move(key)));
}

void SettingsChanges::set_or_erase(std::string section, std::string key, std::string value)
{
    if (value.empty())
        erase_key(std::move(section), std::move(key));
    else
        set(std::move(section), std::move(key), std::move(value));
}

void SettingsChanges::erase_section(std::string section)
{
    m_changes.push_back(kernel::ProfileEdit::erase_section(std::move(section)));
}

void SettingsChanges::erase_other_key(std::string file, std::string section, std::string key)
{
    m_other_keys.push_back({ std::move(file), std::move(section), std::move(key) });
}

std::string SettingsChanges::value_after(const SettingsFile& file, const char* section, const char* key, const std::string& fallback) const
{
    // Walks from the newest edit back, because the last one wins. After erase_section("Velmora")
    // and then a set of "Viewer", asking for "Viewer" finds the new value, while "Warnings"
    // reaches the section erase and gives the fallback.
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
        if (!text::same_text(change->section, section))
            continue;
        if (change->op == kernel::ProfileEdit::Op::EraseSection)
            return fallback;
        if (text::same_text(change->key, key))
            return change->op == kernel::ProfileEdit::Op::Set ? change->value : fallback;
    }
    return file.read_text(section, key, fallback);
}

bool SettingsChanges::commit(const SettingsFile& file) const
{
    const auto path = kernel::profile_file_path(file.path());
    if (!path)
        return false;
    const bool written = kernel::update_profile(*path, m_changes);
    if (!written)
        return false;
    // Keys in other files go only after the main file was written. A null value makes
    // WritePrivateProfileString delete the key.
    for (const OtherKey& other : m_other_keys)
        WritePrivateProfileString(other.section.c_str(), other.key.c_str(), nullptr, other.file.c_str());
    return true;
}

} // namespace velmora
