// The private-profile and WIN.INI functions.
#include <win/profile.h>

#include "shared_profile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kWinIni = "win.ini";

// Copies at most size - 1 characters and a NUL; returns the count copied.
int copy_value(std::string_view value, LPSTR buffer, int size)
{
    const std::size_t room = static_cast<std::size_t>(size - 1);
    const std::size_t n = std::min({ value.size(), room, kernel::kProfileValueMax });
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Names each NUL-terminated, then one more NUL. A list that does not fit is
// cut after the last whole name and answers size - 2.
int copy_list(const std::vector<std::string>& names, LPSTR buffer, int size)
{
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    const std::size_t room = static_cast<std::size_t>(size - 1); // the final NUL always fits
    std::size_t pos = 0;
    for (const auto& name : names) {
        if (pos + name.size() + 1 > room) {
            // Cut the name to what is left and end the list with two NULs.
            const std::size_t last = static_cast<std::size_t>(size - 2);
            if (pos <= last) {
                const std::size_t part = std::min(name.size(), last - pos);
                std::memcpy(buffer + pos, name.data(), part);
                pos += part;
            }
            buffer[std::min(pos, last)] = '\0';
            buffer[last + 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + pos, name.data(), name.size());
        pos += name.size();
        buffer[pos++] = '\0';
    }
    buffer[pos] = '\0';
    if (pos == 0)
        buffer[1] = '\0'; // an empty list is two NULs too
    return static_cast<int>(pos);
}

} // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size, LPCSTR file)
{
    if (!buffer || size <= 0)
        return 0;
    const std::string_view fallback = defaultValue ? defaultValue : "";
    const auto path = file ? kernel::profile_file_path(file) : std::nullopt;
    if (!path)
        return section && key ? copy_value(fallback, buffer, size) : copy_list({}, buffer, size);
    const auto shared = kernel::detail::shared_profile(*path);
    const kernel::ProfileText& text = *shared;
    if (!section)
        return copy_list(text.sections(), buffer, size);
    if (!key) {
        if (!text.has_section(section))
            return copy_list({}, buffer, size);
        return copy_list(text.keys(section), buffer, size);
    }
    const auto value = text.value(section, key);
    return copy_value(value ? std::string_view(*value) : fallback, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file)
{
    if (!section || !key || !file)
        return static_cast<UINT>(defaultValue);
    const auto path = kernel::profile_file_path(file);
    if (!path)
        return static_cast<UINT>(defaultValue);
    const auto value = kernel::detail::shared_profile(*path)->value(section, key);
    if (!value)
        return static_cast<UINT>(defaultValue);
    const auto number = kernel::profile_number(*value);
    return static_cast<UINT>(number ? *number : defaultValue);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    if (!file)
        return 0;
    if (!section)
        return key ? 0 : 1; // nothing is cached, so a flush request has nothing to do
    const auto path = kernel::profile_file_path(file);
    if (!path)
        return 0;
    const kernel::ProfileEdit edit = !key ? kernel::ProfileEdit::erase_section(section)
        : !value                         ? kernel::ProfileEdit::erase_key(section, key)
                                         : kernel::ProfileEdit::set(section, key, value);
    return kernel::update_profile(*path, { edit }) ? 1 : 0;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size)
{
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, kWinIni);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) { return GetPrivateProfileInt(section, key, defaultValue, kWinIni); }

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) { return WritePrivateProfileString(section, key, value, kWinIni); }
