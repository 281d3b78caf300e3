// Settings-file readers and writers over the private-profile functions.
#include <common/utility.h>

#include <win/profile.h>

#include <charconv>
#include <string>

namespace common {

namespace {

// Strips spaces and tabs from both ends only; text made of nothing else becomes empty.
std::string trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

// Also gives callers a terminated copy, which a string_view does not promise and the profile
// functions need.
std::string cut255(std::string_view s) { return std::string(s.substr(0, 255)); }

} // namespace

int ReadIniString(const char* section, const char* key, const char* defaultValue, char* buffer, int size, const char* file)
{
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, file);
}

// The default travels as text through the profile call, so a missing key and a stored number take
// the same parsing path. The whole trimmed text must be a decimal number that fits 32 bits: " 7 "
// gives 7, while "12abc", an empty value or an overflow gives the default.
std::int32_t ReadIniInt(const char* section, const char* key, std::int32_t defaultValue, const char* file)
{
    const std::string fallback = std::to_string(defaultValue);
    char buffer[256];
    GetPrivateProfileString(section, key, fallback.c_str(), buffer, sizeof buffer, file);
    const std::string text = trimmed(buffer);
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (first != last && *first == '+')
        ++first;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        return defaultValue;
    return value;
}

// Any number other than zero is true, so 2 counts as set. Text that is no number, such as "x",
// yields the default's truth value.
bool ReadIniBool(const char* section, const char* key, std::int16_t defaultValue, const char* file)
{
    return ReadIniInt(section, key, defaultValue, file) != 0;
}

bool WriteIniString(const char* section, const char* key, const char* value, const char* file)
{
    return WritePrivateProfileString(section, key, value, file) != 0;
}

bool WriteIniInt(const char* section, const char* key, std::int32_t value, const char* file)
{
    return WriteIniString(section, key, std::to_string(value).c_str(), file);
}

// The number is stored as given, not reduced to 0 or 1.
bool WriteIniBool(const char* section, const char* key, std::int16_t value, const char* file)
{
    return WriteIniInt(section, key, value, file);
}

bool EraseIniSection(const char* section, const char* file)
{
    // A null key tells the profile function to delete the whole section.
    return WritePrivateProfileString(section, nullptr, nullptr, file) != 0;
}

bool EraseIniKey(const char* section, const char* key, const char* file)
{
    // A null value deletes this key and leaves the rest of the section.
    return WritePrivateProfileString(section, key, nullptr, file) != 0;
}

// Here size counts characters without the terminator and is held to 1 through 255; zero or less
// returns an empty string without reading. With size 1, a stored "a b" comes back as "a".
std::string ReadIniStr(std::string_view section, std::string_view key, std::string_view defaultValue, int size, std::string_view file)
{
    if (size <= 0)
        return {};
    if (size > 255)
        size = 255;
    // One extra byte holds the terminator that the profile function writes; the resize below then
    // cuts the string to the length actually read.
    std::string buffer(static_cast<std::size_t>(size) + 1, '\0');
    const int length = GetPrivateProfileString(cut255(section).c_str(), cut255(key).c_str(), cut255(defaultValue).c_str(),
        buffer.data(), size + 1, cut255(file).c_str());
    buffer.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    return buffer;
}

bool WriteIniStr(std::string_view section, std::string_view key, std::string_view value, std::string_view file)
{
    return WriteIniString(cut255(section).c_str(), cut255(key).c_str(), cut255(value).c_str(), cut255(file).c_str());
}

// The c_str() arguments select the const char* overload, so this call does not recurse. The
// temporary copies live until the call returns.
bool ReadIniBool(std::string_view section, std::string_view key, std::int16_t defaultValue, std::string_view file)
{
    return ReadIniBool(cut255(section).c_str(), cut255(key).c_str(), defaultValue, cut255(file).c_str());
}

bool WriteIniBool(std::string_view section, std::string_view key, std::int16_t value, std::string_view file)
{
    return WriteIniBool(cut255(section).c_str(), cut255(key).c_str(), value, cut255(file).c_str());
}

bool EraseIniSection(std::string_view section, std::string_view file)
{
    return EraseIniSection(cut255(section).c_str(), cut255(file).c_str());
}

} // namespace common
