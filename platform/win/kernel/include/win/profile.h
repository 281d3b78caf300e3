// The private-profile functions: settings (INI) files read and written with
// the platform's semantics.
//
// A file argument that is a bare file name (no drive, no backslash) names a
// file in the Windows directory; any other is a DOS path resolved through
// the drive table (win/dos.h). A missing file or section reads as empty and
// gives the default. Values are at most 255 characters and always
// NUL-terminated within the caller's buffer.
//
// A read takes the text last read of the file while the file is that same
// version (device, inode, size and times); every write rewrites it at
// once. A write locks the file's directory, reads the current text, edits
// it and renames a complete new file into place, so that readers never see
// half a file and writers in other tasks or processes lose no update.
#pragma once

#include <win/profile_text.h>
#include <win/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Copies the value (or the default, "" for NULL) into the buffer and
// returns its length. With key NULL: the section's key names, each
// NUL-terminated, the list ended by one more NUL; with section NULL the
// section names in the same form. When a list does not fit, it is cut at a
// name and the answer is size - 2.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size, LPCSTR file);

// The value's leading decimal number (with an optional sign); the default
// when the key is missing or its value does not start with a number.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);

// Writes key=value. Value NULL deletes the key, key NULL deletes the whole
// section. FALSE when the file cannot be written.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The same on WIN.INI in the Windows directory.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

namespace kernel {

inline constexpr std::size_t kProfileValueMax = 255;

// The Linux path of a profile file argument (bare name: Windows
// directory); nullopt when the DOS path is refused (invalid drive, too
// long).
std::optional<std::filesystem::path> profile_file_path(std::string_view file);

// The current text of a profile file; empty when it is missing or unreadable.
ProfileText read_profile(const std::filesystem::path& file);

// Serialised read-modify-write: locks the directory, reads the file, runs
// `edit` and, when it returns true, writes the result atomically (a
// complete temporary file renamed over the old one, which keeps its
// permissions and DOS attributes). False when the file or directory cannot
// be written or `edit` refused.
bool update_profile(const std::filesystem::path& file, const std::function<bool(ProfileText&)>& edit);

namespace detail {
class ReplacedVersions;
}

// While one exists, a rewrite by the task that made it keeps the version
// of the file it replaced, hidden beside it, until the scope ends: a later
// rewrite by that task that brings exactly that text back (a key written
// and erased again within one job) renames it into place, its data on disk
// already, instead of writing and synchronising a new file. The kept
// versions are the job's: the end of the task's outermost scope removes
// them. For a run that ends with its job.
class SettingsJobScope {
public:
    SettingsJobScope();
    ~SettingsJobScope();
    SettingsJobScope(const SettingsJobScope&) = delete;
    SettingsJobScope& operator=(const SettingsJobScope&) = delete;

private:
    std::shared_ptr<detail::ReplacedVersions> m_versions; // set in the task's outermost scope
};

// Leading decimal number of a profile value ("12abc" gives 12, " -5" gives
// -5); nullopt when the text does not start with one.
std::optional<long> profile_number(std::string_view value);

} // namespace kernel
