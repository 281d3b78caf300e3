// The platform port over the kernel and user layers of the stand-in.
#include "platform/platform_port.h"

#include <desktop/task.h>
#include <win/display.h>
#include <win/dos.h>
#include <win/profile.h>
#include <win/user.h>

#include <array>

namespace vme {
namespace {

// Most calls go straight to the platform's functions; pump_messages, can_open_for_reading and
// create_directories add rules of their own. The object owns the file port it hands out by
// reference, so that reference must not be used after the object is gone.
class DesktopPort final : public PlatformPort {
public:
    bool is_window(HWND window) override
    {
        // Zero is answered here, so IsWindow is asked only about a nonzero handle.
        return window != 0 && IsWindow(window);
    }

    HWND active_window() override
    {
        return GetActiveWindow();
    }

    bool post_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        return PostMessage(window, message, wparam, lparam) != 0;
    }

    LRESULT send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        return SendMessage(window, message, wparam, lparam);
    }

    void pump_messages() override
    {
        MSG msg;
        // PM_REMOVE takes each message off the queue, and the loop ends once none is waiting, so
        // it does not block for new ones. Messages posted by a handler while it runs are handled
        // in the same call.
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            // A quit taken here ends the program that called the engine.
            if (msg.message == WM_QUIT)
                throw desktop::TaskExit { static_cast<int>(msg.wParam) };
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    void set_application_handle(HWND window) override { m_application = window; }

    FilePort& file_port() override { return *m_files; }

    int message_box(HWND owner, const std::string& text, const std::string& caption, UINT style) override
    {
        return MessageBox(owner, text.c_str(), caption.c_str(), style);
    }

    void unshown_message(HWND owner, const std::string& text, const std::string& caption, UINT style) override
    {
        win::note_unshown_box(owner, text, caption, style);
    }

    void message_beep(UINT type) override
    {
        MessageBeep(type);
    }

    void play_sound_async(const std::string& wave_file) override
    {
        sndPlaySound(wave_file.c_str(), SND_ASYNC);
    }

    std::string profile_string(const std::string& section, const std::string& key, const std::string& fallback,
        const std::string& file) override
    {
        // Room for 255 characters and the closing zero; a longer setting comes back cut.
        std::array<char, 256> value {};
        GetPrivateProfileString(section.c_str(), key.c_str(), fallback.c_str(), value.data(),
            static_cast<int>(value.size()), file.c_str());
        return value.data();
    }

    std::string windows_directory() override
    {
        std::array<char, 256> dir {};
        GetWindowsDirectory(dir.data(), static_cast<UINT>(dir.size()));
        return dir.data();
    }

    bool directory_exists(const std::string& dos_dir) override { return DirectoryExists(dos_dir); }

    bool file_found(const std::string& dos_path) override { return FileExists(dos_path); }

    bool can_open_for_reading(const std::string& dos_path) override
    {
        // A directory opens on Linux but is no file.
        if (DirectoryExists(dos_path))
            return false;
        // Only whether the open succeeds counts; nothing is read.
        auto file = kernel::DosFile::open(dos_path, kernel::DosFile::Access::Read);
        return static_cast<bool>(file);
    }

    bool create_directories(const std::string& dos_dir) override
    {
        // Trailing backslashes go first, so "C:\DATA\" and "C:\DATA" are handled alike and "C:\"
        // becomes "C:".
        std::string path = dos_dir;
        while (!path.empty() && path.back() == '\\')
            path.pop_back();
        // The backslash put back makes "C:" mean the drive's root here. An existing directory
        // answers true, an empty path false.
        if (path.empty() || DirectoryExists(path + "\\"))
            return !path.empty();
        // Every missing parent first.
        for (std::size_t i = 0; i < path.size(); ++i) {
            // Skips a leading backslash and the one after the drive colon, as neither ends a
            // directory name. For "C:\A\B\C" the parents tried are "C:\A" (i = 4) and "C:\A\B" (i
            // = 6); C itself is left to the last MkDir.
            if (path[i] != '\\' || i == 0 || path[i - 1] == ':')
                continue;
            const std::string parent = path.substr(0, i);
            // The result is not checked: a parent that could not be made shows when the last MkDir
            // fails.
            if (!DirectoryExists(parent))
                MkDir(parent);
        }
        // MkDir answers 0 on success; the second check still accepts a directory that something
        // else made in the meantime.
        return MkDir(path) == 0 || DirectoryExists(path);
    }

private:
    HWND m_application { 0 };
    std::unique_ptr<FilePort> m_files { make_dos_file_port() };
};

} // namespace

std::unique_ptr<PlatformPort> make_platform_port()
{
    return std::make_unique<DesktopPort>();
}

} // namespace vme
