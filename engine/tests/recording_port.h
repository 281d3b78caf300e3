// A platform port that records what the engine asks of the platform, with
// windows, files and settings the test lays out.
#pragma once

#include "platform/platform_port.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vme::testing {

// One message as the engine handed it over. Posted and sent messages are stored alike, so a test
// cannot tell them apart from the record.
struct PostedMessage {
    HWND window { 0 };
    UINT message { 0 };
    WPARAM wparam { 0 };
    LPARAM lparam { 0 };
};

// The arguments of one message box, used both for boxes that were shown and for those kept back.
struct ShownBox {
    HWND owner { 0 };
    std::string text;
    std::string caption;
    UINT style { 0 };
};

// The public fields work in two directions: a test fills in what the platform should answer, and
// the engine's requests are appended in the order of the calls.
class RecordingPort final : public PlatformPort {
public:
    // Handles not listed here count as no window, and messages to them are refused and not
    // recorded.
    std::set<HWND> windows;
    std::vector<PostedMessage> posted;
    std::vector<ShownBox> boxes;
    std::vector<ShownBox> unshown; // boxes the interaction level kept back
    std::vector<UINT> beeps;
    std::vector<std::string> sounds;
    // The key is matched exactly, including case and the path of the file, as in
    // "win.ini|sounds|SystemDefault".
    std::map<std::string, std::string> profile; // "file|section|key" -> value
    // An entry without the backslash would never be found, since the lookup adds one before it
    // compares.
    std::set<std::string> directories;          // with their trailing backslash
    std::set<std::string> files;
    bool can_create_directories { true };
    int box_answer { 1 };
    HWND application { 0 };
    HWND active { 0 };
    // Runs at each pump, standing in for the owner's window procedure.
    std::function<void()> on_pump;
    int pumps { 0 };

    bool is_window(HWND window) override { return windows.count(window) != 0; }
    HWND active_window() override { return active; }
    bool post_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        if (!is_window(window))
            return false;
        posted.push_back({ window, message, wparam, lparam });
        return true;
    }
    // No window procedure runs. The result is 0 even for an unknown window, for which nothing is
    // recorded.
    LRESULT send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        post_message(window, message, wparam, lparam);
        return 0;
    }
    void pump_messages() override
    {
        // The count rises before the callback runs, so the callback sees the number of the current
        // pump, starting at 1.
        ++pumps;
        if (on_pump)
            on_pump();
    }
    void set_application_handle(HWND window) override { application = window; }
    int message_box(HWND owner, const std::string& text, const std::string& caption, UINT style) override
    {
        boxes.push_back({ owner, text, caption, style });
        return box_answer;
    }
    // Nothing is returned, so box_answer has no effect and the answer for a box kept back comes
    // from the engine.
    void unshown_message(HWND owner, const std::string& text, const std::string& caption, UINT style) override
    {
        unshown.push_back({ owner, text, caption, style });
    }
    void message_beep(UINT type) override { beeps.push_back(type); }
    void play_sound_async(const std::string& wave_file) override { sounds.push_back(wave_file); }
    std::string profile_string(const std::string& section, const std::string& key, const std::string& fallback,
        const std::string& file) override
    {
        const auto found = profile.find(file + "|" + section + "|" + key);
        return found == profile.end() ? fallback : found->second;
    }
    std::string windows_directory() override { return "C:\\WINDOWS"; }
    bool directory_exists(const std::string& dos_dir) override
    {
        std::string dir = dos_dir;
        // The test for an empty string comes first because back() may not be called on one.
        // "C:\VELMORA" is looked up as "C:\VELMORA\".
        if (dir.empty() || dir.back() != '\\')
            dir.push_back('\\');
        return directories.count(dir) != 0;
    }
    bool file_found(const std::string& dos_path) override { return files.count(dos_path) != 0; }
    // This uses the same set as file_found, so a file that is found can also be opened.
    bool can_open_for_reading(const std::string& dos_path) override { return files.count(dos_path) != 0; }
    bool create_directories(const std::string& dos_dir) override
    {
        if (!can_create_directories)
            return false;
        // The name is stored as given, without parents and without an added backslash.
        // directory_exists finds it later only if the caller ended it with a backslash.
        directories.insert(dos_dir);
        return true;
    }
    // Files go to the DOS layer: the frame's rules are tested on the names above.
    FilePort& file_port() override { return *dos_files; }
    // The port owns its file layer, so references from file_port() are valid only as long as the
    // port lives and this pointer is not replaced.
    std::unique_ptr<FilePort> dos_files { make_dos_file_port() };
};

} // namespace vme::testing
