// The uninstaller's command line, directory list and file list.
#include <remove/package_lists.h>

#include <text/ascii.h>
#include <win/module.h>

#include <cstdlib>

namespace vmremove {

namespace {

// Makes directories comparable and ready for a name to be appended: c:\velmora becomes
// c:\velmora\, and one that already ends in a backslash is unchanged.
std::string with_backslash(std::string dir)
{
    if (dir.empty() || dir.back() != '\\')
        dir += '\\';
    return dir;
}

// Keeps the final backslash, so the result can be compared with that of with_backslash:
// c:\snd\ding.wav gives c:\snd\. A path without a backslash gives an empty string.
std::string directory_of(const std::string& path)
{
    const auto cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

} // namespace

std::optional<UnInstallCommandLine> parse_command_line(std::string_view line)
{
    const auto words = win::split_command_line(std::string(line));
    if (words.size() != 3)
        return std::nullopt;
    UnInstallCommandLine parsed;
    if (words[0] == "FULL")
        parsed.mode = Mode::Full;
    else if (words[0] == "MOVE")
        parsed.mode = Mode::Move;
    else if (words[0] == "LIST")
        parsed.mode = Mode::List;
    else
        return std::nullopt;
    parsed.settings_path = words[1];
    const std::string& handle = words[2];
    // Digits only, since strtoul would also accept spaces and a sign. Five digits cap the value at
    // 99999, which cannot overflow; the check below then turns away 65536 to 99999.
    if (handle.empty() || handle.size() > 5 || handle.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long value = std::strtoul(handle.c_str(), nullptr, 10);
    if (value > 0xFFFF)
        return std::nullopt;
    parsed.window = static_cast<HWND>(value);
    return parsed;
}

std::array<std::string, kDirectoryCount> directory_list(const std::string& own_directory, const SettingsReader& settings)
{
    const std::string own = text::to_lower(with_backslash(own_directory));
    // A key that is not set yields the own directory, already in its final form, so the conversion
    // leaves it as it is.
    auto dir = [&](const char* section, const char* key) { return text::to_lower(with_backslash(settings(section, key, own))); };
    // Snd1 names a file, not a directory. c:\snd\ding.wav contributes c:\snd\, while a bare
    // ding.wav has no colon and contributes the own directory.
    const std::string sound = settings("Multimedia", "Snd1", own);
    return {
        own,
        dir("Encode", "Directory"),
        dir("Decode", "Directory"),
        dir("Velmora", "Directory"),
        dir("Velmora", "TempDirectory"),
        dir("ZIP/UNZIP", "UnZipDir"),
        sound.find(':') != std::string::npos ? text::to_lower(directory_of(sound)) : own,
        dir("HelpFile", "Directory"),
    };
}

const std::vector<std::string>& package_file_table()
{
    // Built on the first call and kept, so the returned reference stays valid. The names are lower
    // case, as file_list appends them without converting them.
    static const std::vector<std::string> table = {
        // Programs, libraries and PIF files.
        "velmora", "vmesock", "tandrel", "scwlink", "scdlink", "install", "arcvane",
        "libvmengine.so", "libvmehook.so", "libvmefmext.so", "libvmhlpkey.so",
        // The platform's libraries the programs map and load.
        "libvelmora_platform.so", "libvelmora_common.so", "libwin_gdi.so", "libwin_x11.so",
        "libapp_notepad.so", "libapp_clipbrd.so", "libapp_winfile.so", "libapp_winhelp.so",
        "scdlink.pif", "arcvane.pif",
        // Help and read-me texts.
        "helpme.hlp", "readme.txt", "install.hlp",
        // The companions' data and exchange files.
        "scdlink.inf", "scdlink.dat", "arcvane.dat", "arcvane.lst", "win_list.rpt", "vmedcode.dat",
        // The engine's address book and data files.
        "velmora.vab", "vmemime.dat", "macappfc.dat", "vmedcsig.dat",
        // The licence and two hook scripts.
        "license.txt", "notepad.hks", "winfile.hks",
    };
    return table;
}

std::string settings_file_path(const std::string& given, const std::string& windows_directory)
{
    if (given.find(':') != std::string::npos)
        return given;
    // With c:\windows as the Windows directory, velmora.ini becomes c:\windows\velmora.ini.
    return with_backslash(windows_directory) + given;
}

// Only builds names: nothing is looked up on disk, so listed files may not exist. The same path
// can appear twice, for instance libvmhlpkey.so when the own directory is the system directory.
std::vector<PackageFile> file_list(const std::string& own_directory, const std::string& help_directory,
    const std::string& system_directory, const std::string& settings_file, const SettingsReader& settings)
{
    const std::string own = text::to_lower(with_backslash(own_directory));
    std::vector<PackageFile> files;
    for (const auto& name : package_file_table())
        files.push_back({ own + name, FileKind::Table });
    files.push_back({ text::to_lower(with_backslash(help_directory)) + "velmora.hlp", FileKind::HelpFile });
    files.push_back({ text::to_lower(with_backslash(system_directory)) + "libvmhlpkey.so", FileKind::HelpKeyLibrary });
    files.push_back({ text::to_lower(settings_file), FileKind::SettingsFile });
    for (int n = 0; n <= 9; ++n) {
        // An empty fallback marks a sound that is not set, and such a number is skipped without
        // ending the loop.
        const std::string value = settings("Multimedia", "Snd" + std::to_string(n), "");
        if (value.empty())
            continue;
        // A value with a colon is taken as a full path; any other is placed below the own
        // directory, so ding.wav becomes c:\velmora\ding.wav.
        files.push_back({ text::to_lower(value.find(':') != std::string::npos ? value : own + value), FileKind::Sound });
    }
    return files;
}

bool may_remove(const PackageFile& file, const std::string& own_directory, const std::string& help_directory)
{
    const std::string own = text::to_lower(with_backslash(own_directory));
    // Checked before the kind, so that a sound setting which names the uninstaller's program is
    // refused too.
    for (const char* own_program : kOwnProgramFiles)
        if (text::same_text(file.path, own + own_program))
            return false;
    if (file.kind != FileKind::Sound)
        return true;
    const std::string dir = directory_of(file.path);
    return text::same_text(dir, own) || text::same_text(dir, text::to_lower(with_backslash(help_directory)));
}

} // namespace vmremove
