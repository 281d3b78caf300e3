// The encode and decode reports: VMEOPENREPORT, VMEWRITEREPORT, the
// viewer (an outside program started from an argument vector, or the
// engine's own viewer window, whose text this unit loads).
#pragma once

#include "encode/encode_host.h"
#include "encode/report_format.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vme::encode {

// One report of each kind: its path and whether it is on.
struct ReportSlots {
    std::string encode_path;
    std::string decode_path;
    bool encode_on { false };
    bool decode_on { false };
};

// A text file opened for one report operation.
class ReportFile {
public:
    virtual ~ReportFile() = default;
    virtual bool write(std::string_view text) = 0;
    // false when written data failed to reach the disk.
    virtual bool close() = 0;
};

// What the report unit needs of the engine and the platform.
class ReportIo {
public:
    virtual ~ReportIo() = default;
    virtual bool exists(const std::string& path) = 0;
    virtual std::unique_ptr<ReportFile> open(const std::string& path, OpenMode mode) = 0;
    virtual std::optional<std::vector<std::string>> read_lines(const std::string& path, std::size_t max_line) = 0;
    virtual bool remove(const std::string& path) = 0;
    virtual std::string ini_string(const std::string& section, const std::string& key, const std::string& fallback) = 0;
    virtual void write_ini(const std::string& section, const std::string& key, const std::string& value) = 0;
    virtual void delete_ini(const std::string& section, const std::string& key) = 0;
    virtual int tell_user(const Message& message) = 0;
    virtual std::string windows_directory() = 0; // without its trailing backslash
    // Starts a program from an argument vector (no shell); false when it cannot be started.
    virtual bool start_program(const std::vector<std::string>& argv) = 0;
    // Shows the engine's viewer window on the path (modal).
    virtual void show_viewer_window(const std::string& path) = 0;
};

class Reports {
public:
    Reports(ReportSlots& slots, ReportIo& io)
        : m_slots(slots)
        , m_io(io)
    {
    }

    // VMEOPENREPORT: the next report file in dir, its header, its path in the settings file.
    bool VMEOPENREPORT(bool encode, const std::string& dir);
    // VMEWRITEREPORT: kind 1 encode, any other decode; new_line 1 ends the line.
    bool VMEWRITEREPORT(int kind, int new_line, std::string_view text);
    // VMEVIEWNOW with viewer option 0 internal, 1 Notepad, 2 the [Velmora] Viewer command.
    void VMEVIEWNOW(const std::string& path, int viewer_option);
    // VMEVIEWREPORT: the last report of that kind, then its key is deleted.
    void VMEVIEWREPORT(bool encode, int viewer_option);
    // VMECLOSEREPORTFILES.
    void close_all() { m_slots.encode_on = m_slots.decode_on = false; }

private:
    bool fail(std::string text, ReportKind kind, bool both);

    ReportSlots& m_slots;
    ReportIo& m_io;
};

// The text of the viewer window: whole lines while fewer than 30000
// characters are shown, then an empty line and the truncation note.
struct ViewerText {
    std::vector<std::string> lines;
};
ViewerText load_viewer_text(ReportIo& io, const std::string& path);

// The viewer window closing: with the check box set the report is deleted
// and "1" remembered in [Velmora] DeleteRPT, else "0".
void close_viewer(ReportIo& io, const std::string& path, bool delete_after_view);

// [Velmora] DeleteRPT as the check box's first state (default on).
bool delete_after_view_setting(ReportIo& io);

// The argument vector of an outside viewer command and the report path.
std::vector<std::string> viewer_argv(std::string_view command, const std::string& path);

} // namespace vme::encode
