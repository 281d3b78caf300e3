// The engine's one state object. The library is loaded once into the
// desktop, so every task that calls it shares this object, as every
// program shared the library's one data segment.
#pragma once

#include "frame/code_type_set.h"
#include "frame/data_buffer.h"
#include "frame/frame_messages.h"
#include "frame/job_result.h"
#include "platform/platform_port.h"
#include "settings/engine_settings.h"

#include <desktop/typed_store.h>
#include <vmengine.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vme {

// The handshake and the owner.
struct FrameState {
    bool initialised { false };
    HWND owner { 0 };
    std::string ini_path;
    std::uint16_t progress_message { 0 };
};

// State of the running (or last) job that the frame's status exports read
// and the encode and decode frameworks write.
struct JobState {
    JobFlags flags;
    JobResult result;
    std::string done_text { kNotCompletedText };
    std::string update_title { kProductName };
    bool use_caller_percent { false };
    std::uint16_t caller_percent { 0 };

    std::string encode_input_path;   // lower case
    std::string decode_input_display; // the decode input's display name
    std::string output_name;         // current output file, kToClipboard, kToDataBuffer
    std::uint16_t loaded_block_count { 0 };

    bool stop_encode { false };
    bool encode_aborted { false };
    bool stop_decode { false };
    bool quit_decode { false };
    bool clipboard_input { false };
    bool clipboard_output { false };
    CodeTypeSet decode_types { 0 };
};

// One report of each kind (encode, decode), written by the report unit.
struct ReportState {
    std::string encode_path;
    std::string decode_path;
    bool encode_on { false };
    bool decode_on { false };
};

// Entry points the encode, decode, report and hook units fill in when they
// are part of the library; an empty one is skipped.
struct EngineHooks {
    std::function<std::int32_t(std::int16_t to_clipboard, const char* input_file)> encode_file;
    std::function<std::int32_t(std::int16_t from_clipboard, const char* input_file, char* out_name)> decode_file;
    std::function<void()> encode_cleanup; // files closed, blocks and output buffer freed
    std::function<void()> decode_cleanup; // decode files closed
    std::function<bool(int kind, int new_line, const std::string& text)> write_report;
    std::function<void()> forget_paste_target;
};

class Engine {
public:
    // The library's one engine.
    static Engine& instance();

    Engine();

    // The state of a freshly loaded library (owner none, not initialised,
    // an empty decode log, an empty E-Mail/Post record); the platform port
    // and the hooks stay.
    void reload();

    PlatformPort& platform() { return *m_platform; }
    void set_platform(std::unique_ptr<PlatformPort> port) { m_platform = std::move(port); }

    FrameState frame;
    EngineSettings settings;
    JobState job;
    ReportState reports;
    DataBuffer buffer;
    EngineHooks hooks;
    std::optional<EMailPostData> email_record;
    std::optional<std::vector<std::string>> decode_log;

    // Files the engine wrote whose writes failed, until they are closed.
    void note_failed_write(int handle) { m_failed_writes.insert(handle); }
    bool write_failed(int handle) const { return m_failed_writes.count(handle) != 0; }
    // True when the handle had a failed write; it has none from now on.
    bool forget_failed_write(int handle) { return m_failed_writes.erase(handle) != 0; }
    bool any_failed_write() const { return !m_failed_writes.empty(); }

    // A string handed back to a C caller, kept until the next one (the
    // event sound's file name has a buffer of its own).
    const char* keep_returned_text(std::string text);
    const char* keep_sound_file(const std::string& file);

    // The Windows directory with its trailing backslash.
    std::string windows_directory_slash();
    // The directory the engine library was loaded from, with its backslash
    // (where its data files are kept); the Windows directory when unknown.
    std::string library_directory();

    // Every setting to its default and the job state cleared.
    void init_variables();

    // Gives the owner window and the application handle a new value.
    void set_owner(HWND owner);

    // The state of a unit of the library (the clipboard, the encode and
    // decode frameworks), one of each type: made on first use and owned by
    // the engine. reload() leaves it to the unit.
    template <class Unit>
    Unit& unit()
    {
        return m_units.get<Unit>();
    }

private:
    std::unique_ptr<PlatformPort> m_platform;
    std::set<int> m_failed_writes;
    std::string m_returned_text;
    std::array<char, 256> m_sound_file {};
    desktop::TypedStore m_units;
};

inline Engine& engine() { return Engine::instance(); }

// Posts WM_ENGINEUPDATE (the progress message number) to the owner.
void post_engine_update();

// Records a job's error (n > 0), warning (n < 0) or clears the result (0).
void SetLastEngineError(int code);

// The state code of VMEGETUPDATEINFO.
int UpdateInfoCode();

} // namespace vme
