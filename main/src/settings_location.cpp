/*
 * Decides where velmora.ini is. A directory given first on the command line wins, then the
 * environment value, then the directory stored in the home file, and the bare file name is left
 * when none of them applies. A directory taken from the command line is also removed from the
 * command text that is passed on.
 */
#include <velmora/settings.h>

namespace velmora {

namespace {

constexpr const char* kSettingsName = "velmora.ini";
// The file name takes 11 characters, so a directory may have up to 244 with its backslash; one
// more and in_directory gives nothing.
constexpr std::size_t kMaxPath = 255;

bool ends_in_backslash(const std::string& text)
{
    return !text.empty() && text.back() == '\\';
}

// The command text after its first word, leading blanks skipped.
std::string after_first_word(const std::string& text, const std::string& first_word)
{
    std::size_t rest = 0;
    // If the text does not begin with the word exactly as given, the first blank marks its end
    // instead. With no blank either, nothing is left over.
    if (text.compare(0, first_word.size(), first_word) == 0)
        rest = first_word.size();
    else if (auto blank = text.find(' '); blank != std::string::npos)
        rest = blank;
    else
        return {};
    const auto next = text.find_first_not_of(" \t", rest);
    return next == std::string::npos ? std::string() : text.substr(next);
}

// A directory-based path, or nullopt when it would be longer than a path may be.
std::optional<std::string> in_directory(const std::string& directory)
{
    std::string path = with_trailing_backslash(directory) + kSettingsName;
    if (path.size() > kMaxPath)
        return std::nullopt;
    return path;
}

} // namespace

std::string with_trailing_backslash(std::string directory)
{
    // An empty directory stays empty, so adding a file name gives a bare name and not a path at
    // the root of the drive.
    if (!directory.empty() && directory.back() != '\\')
        directory += '\\';
    return directory;
}

SettingsLocation LocateSettingsFile(const SettingsLocationInput& input)
{
    SettingsLocation location { kSettingsName, input.command_text, false };
    const auto& params = input.parameters;

    if (!input.command_text.empty() && !params.empty()) {
        const std::string& first = params.front();
        if (params.size() > 1 && ends_in_backslash(first)) {
            if (auto path = in_directory(first)) {
                location = { *path, after_first_word(input.command_text, first), true };
                return location;
            }
        }
        // With a single parameter the whole command text must end in the backslash, and no command
        // is left afterwards.
        if (params.size() == 1 && ends_in_backslash(input.command_text)) {
            if (auto path = in_directory(first)) {
                location = { *path, std::string(), true };
                return location;
            }
        }
    }
    if (input.environment_value) {
        if (auto path = in_directory(*input.environment_value))
            location.settings_path = *path;
        // Returns even if the path was too long, so once an environment value exists the home file
        // is not asked.
        return location;
    }
    const std::string stored = input.home_file_value ? input.home_file_value() : std::string();
    if (!stored.empty())
        if (auto path = in_directory(stored))
            location.settings_path = *path;
    return location;
}

} // namespace velmora
