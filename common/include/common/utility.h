// The suite's small shared routines: settings-file readers and writers,
// the message pump, string and directory helpers, a block-wise file copy,
// the DOS-environment lookup, the help display and the hook-script test.
//
// Short strings (at most 255 characters) are std::string values here, and
// results come back as new strings instead of static buffers, so no result
// is overwritten by a later call.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace common {

// What the help display, the hook-script test and the directory
// normalisation take from the coding engine. The common units sit below the
// engine and never call it: a program that loads the engine fills these at
// start-up from its exports. An unset service does nothing (no message, no
// match, the directory as given).
struct EngineServices {
    // The engine's directory normalisation (a trailing backslash added or
    // removed, never from a root).
    std::function<std::string(std::string_view dir, bool add_slash)> normalize_directory;
    // The name part of a path, without its directory and extension.
    std::function<std::string(std::string_view path)> name_part;
    // The engine's message routine: the event's sound, then the box as the
    // interaction level allows; the answer.
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT style, UINT beep,
        int sound_index, int default_answer, int level)>
        tell_user;
};

// Values the host program sets once at start-up (per task).
struct ProgramContext {
    std::string settings_path;     // full path of velmora.ini
    std::string program_directory; // with a trailing backslash
    HWND main_window { 0 };
    HWND hooked_window { 0 };
    // The hook library's answer to "into which window is the suite
    // hooked"; without it, hooked_window stands.
    std::function<HWND()> hooked_into;
    EngineServices engine;
};
ProgramContext& program_context();

// ---- Strings, files, environment ----

// Value of the first NAME=value entry of the task's environment whose name
// matches without case; nullptr when there is none. Points into the
// environment block.
const char* GetEnvValue(const char* name);
// The same search over any environment block (entries NUL-terminated,
// ended by an empty entry).
const char* FindEnvValue(const char* block, std::string_view name);

// Copies of a short string (at most 255 characters are kept).
std::string ShortStrToCStr(std::string_view s);

// True when the DOS path names a file that exists or that opens for reading.
bool FileExistsStr(std::string_view path);
// Empty stays empty; otherwise the engine's directory normalisation
// (addSlash 1 adds a trailing backslash, 0 removes one, never from a root).
std::string NormalizeDirStr(std::string_view dir, int addSlash);

// Copies source to target in 8192-byte blocks, pumping messages after
// each block. False when the source is missing, when both name one file
// (however spelled), or on any error (a partly written target stays).
bool CopyFileBlocks(std::string_view source, std::string_view target);

// Handles every waiting message of the calling task, then returns. A
// WM_QUIT ends the task with its wParam as exit code after unwinding, so
// that open files, reports and logs are flushed and closed first.
void PumpMessages();

// The key's value from the settings file (default: the program
// directory), lower-cased, as stored.
std::string ReadIniDir(const char* section, const char* key);

// Shows the suite's help file through the help viewer (WinHelp, owner the main window).
void ShowHelp(std::uint32_t command, std::uint32_t data);

// True when a hook-script file for the hooked program lies in the program directory.
bool HasHookScript();

// ---- INI readers and writers ----

int ReadIniString(const char* section, const char* key, const char* defaultValue, char* buffer, int size, const char* file);
std::int32_t ReadIniInt(const char* section, const char* key, std::int32_t defaultValue, const char* file);
bool ReadIniBool(const char* section, const char* key, std::int16_t defaultValue, const char* file);
bool WriteIniString(const char* section, const char* key, const char* value, const char* file);
bool WriteIniInt(const char* section, const char* key, std::int32_t value, const char* file);
bool WriteIniBool(const char* section, const char* key, std::int16_t value, const char* file);
bool EraseIniSection(const char* section, const char* file);
bool EraseIniKey(const char* section, const char* key, const char* file);

// Short-string forms.
std::string ReadIniStr(std::string_view section, std::string_view key, std::string_view defaultValue, int size, std::string_view file);
bool WriteIniStr(std::string_view section, std::string_view key, std::string_view value, std::string_view file);
bool ReadIniBool(std::string_view section, std::string_view key, std::int16_t defaultValue, std::string_view file);
bool WriteIniBool(std::string_view section, std::string_view key, std::int16_t value, std::string_view file);
bool EraseIniSection(std::string_view section, std::string_view file);

// Help-viewer commands.
inline constexpr std::uint32_t HELP_CONTEXT = 1;
inline constexpr std::uint32_t HELP_QUIT = 2;
inline constexpr std::uint32_t HELP_CONTENTS = 3;
inline constexpr std::uint32_t HELP_HELPONHELP = 4;
inline constexpr std::uint32_t HELP_PARTIALKEY = 0x105;

} // namespace common
