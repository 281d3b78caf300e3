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
// once, except within a job (SettingsJobScope below). A write locks the file's directory, reads the current text, edits
// it and renames a complete new file into place, so that readers never see
// half a file and writers in other tasks or processes lose no update.
#pragma once

#include <win/profile_text.h>
#include <win/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One change to a settings text: a key set, a key erased or a whole
// section erased. A set that would break the file's structure is refused
// (ProfileText::set); `required`: that refusal refuses the whole update,
// else the set is passed over.
struct ProfileEdit {
    enum class Op { Set, EraseKey, EraseSection };
    Op op { Op::Set };
    std::string section;
    std::string key;
    std::string value;
    bool required { true };

    static ProfileEdit set(std::string section, std::string key, std::string value, bool required = true)
    {
        return { Op::Set, std::move(section), std::move(key), std::move(value), required };
    }
    static ProfileEdit erase_key(std::string section, std::string key) { return { Op::EraseKey, std::move(section), std::move(key), {}, true }; }
    static ProfileEdit erase_section(std::string section) { return { Op::EraseSection, std::move(section), {}, {}, true }; }
};

// Applies the edits in order; false when a required set is refused.
bool apply_edits(ProfileText& text, const std::vector<ProfileEdit>& edits);

// Serialised read-modify-write: locks the directory, reads the file,
// applies `edits` and, when they change it, writes the result atomically
// and durably (a complete temporary file synchronised and renamed over the
// old one, which keeps its permissions and DOS attributes). False when the
// file or directory cannot be written or an edit is refused. Within the
// current task's SettingsJobScope the edits are held instead (see there).
bool update_profile(const std::filesystem::path& file, std::vector<ProfileEdit> edits);

namespace detail {
class SettingsJob;
}

// While one exists, the settings writes of the task that made it are held
// in memory until the task's outermost scope ends, and every reader in
// the desktop sees them at once; then each file held is rewritten once,
// with the held edits applied to its text as it is then, or not at all
// when they leave it as it was (a key written and erased again within the
// job). A write is refused at once where the file or its directory cannot
// be written; a rewrite that fails at the end makes finish() false. Other
// processes see the job's settings at its end; another task's write to a
// held file writes the held edits first, so that the order of the writes
// stands. An abrupt end of the desktop writes what is held. For a run that
// ends with its job.
class SettingsJobScope {
public:
    SettingsJobScope();
    ~SettingsJobScope();
    SettingsJobScope(const SettingsJobScope&) = delete;
    SettingsJobScope& operator=(const SettingsJobScope&) = delete;

    // Ends the job (the outermost scope's; an inner one does nothing):
    // writes what it holds. False, with `failed` naming the files, when a
    // file could not be written.
    bool finish(std::vector<std::filesystem::path>* failed = nullptr);

private:
    std::shared_ptr<detail::SettingsJob> m_job; // set in the task's outermost scope
    bool m_inner { false };
};

// Leading decimal number of a profile value ("12abc" gives 12, " -5" gives
// -5); nullopt when the text does not start with one.
std::optional<long> profile_number(std::string_view value);

} // namespace kernel
