// The notebook's Hook App page: [Hook App] of velmora.ini, the named hook
// profiles (AppName%d, AppPath%d, AppProfile%d) and the exclusion lists
// the hook start fills.
#pragma once

#include <velmora/configuration.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// The most profiles the name list holds: the loader reads at most this many
// and a new profile is saved only while the list holds fewer.
inline constexpr std::size_t kHookProfileLimit = 25;

struct HookAppPage {
    std::vector<std::string> profile_names;
    std::string name;
    std::string path;
    bool exact_match { false };
    bool hide_hook { true };
    bool ask_app { false };
    bool auto_hook { false };
    bool fm_extension { false };
    bool floating_menu { false };
    bool create_window_list { false };
    bool skip_first_window { false };
    bool double_hook { false };
    std::string delay { "1" };
    std::int16_t hook_range { 0 };
    // The main program's file (a DOS path), for File Manager's extension keys.
    std::string program_path;

    // The index of the name field's text in the list, -1 when it is not there.
    int name_index() const;
};

HookAppPage load_hook_app_page(const SettingsFile& file);

// AppProfile%d: seven flags, the range digit, then the delay as typed (at most two characters).
std::string hook_profile_text(const HookAppPage& page);

// Name changed or list dropped down: the profile of that name, when listed.
// Its path comes back (AppPath when the profile has none); its text sets the
// boxes, the range and the delay only when it holds at least 9 characters.
void load_hook_profile(HookAppPage& page, const SettingsFile& file, int index);
// Writes profile index + 1 (index -1: a new one at the end) from the page
// and lists the name when it is new; false when a new one would pass the limit.
bool save_hook_profile(HookAppPage& page, int index, SettingsChanges& changes);
// Removes profile index + 1, moving the later ones down one number.
void remove_hook_profile(HookAppPage& page, int index, const SettingsFile& file, SettingsChanges& changes);

enum class ExclusionCheck { Pass, Stop };
// The name and the path checked against the exclusion lists: each match asks
// whether to remove it (No stops); the last entry agreed to is removed.
ExclusionCheck check_hook_name(const HookAppPage& page, PassContext& pass);
ExclusionCheck check_hook_path(const HookAppPage& page, PassContext& pass);
// Removes entry m (from 1) of the name list ("ExcludeName") or the path list ("ExcludePath").
void remove_exclusion(const char* list, int m, const SettingsFile& file, SettingsChanges& changes);

// Ctrl+S in the name box: the checks, then the profile saved when both
// fields hold text. Ctrl+D: the profile of the name removed, AppName and
// AppPath deleted and both fields emptied. Both leave their keys in changes.
void store_hook_profile(HookAppPage& page, PassContext& pass);
void delete_hook_profile(HookAppPage& page, const SettingsFile& file, SettingsChanges& changes);

// Use File Manager Extension or Don't Hook, Use Floating Menu checked: the
// fields the mode sets (the controls it disables are the form's).
void choose_fm_extension(HookAppPage& page, const std::string& windows_directory);
void choose_floating_menu(HookAppPage& page);

std::optional<PageRefusal> save_hook_app_page(const HookAppPage& page, PassContext& pass);

} // namespace velmora
