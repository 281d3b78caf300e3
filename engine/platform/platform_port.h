// What the engine needs of the platform, behind one small interface, so
// that the engine's own rules can be tested with a recording stand-in and
// the library binds to the platform layers in one place.
#pragma once

#include "file_port/file_port.h"

#include <win/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace vme {

class PlatformPort {
public:
    virtual ~PlatformPort() = default;

    // Windows and messages.
    virtual bool is_window(HWND window) = 0;
    virtual HWND active_window() = 0;
    virtual bool post_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
    virtual LRESULT send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
    // Handles the messages waiting for the calling task, then returns.
    virtual void pump_messages() = 0;
    // The form library's application handle follows the engine's owner.
    virtual void set_application_handle(HWND window) = 0;

    // Message boxes and sounds.
    virtual int message_box(HWND owner, const std::string& text, const std::string& caption, UINT style) = 0;
    // A message the interaction level keeps from the person (a terminal
    // without a screen still hears of it).
    virtual void unshown_message(HWND, const std::string&, const std::string&, UINT) { }
    virtual void message_beep(UINT type) = 0;
    virtual void play_sound_async(const std::string& wave_file) = 0;

    // Settings files: a bare file name is looked up in the Windows directory.
    virtual std::string profile_string(const std::string& section, const std::string& key, const std::string& fallback,
        const std::string& file) = 0;

    // DOS paths.
    virtual std::string windows_directory() = 0; // without a trailing backslash
    virtual bool directory_exists(const std::string& dos_dir) = 0;
    virtual bool file_found(const std::string& dos_path) = 0; // directory search, files only
    virtual bool can_open_for_reading(const std::string& dos_path) = 0;
    virtual bool create_directories(const std::string& dos_dir) = 0;

    // Files: opened, read, written, found, renamed and deleted by DOS path.
    virtual FilePort& file_port() = 0;
};

// The port of the running platform layers.
std::unique_ptr<PlatformPort> make_platform_port();

} // namespace vme
