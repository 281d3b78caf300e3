// The encode job and the reports bound to the engine: its settings and
// state, its messages, the DOS file layer and the owner window.
#include "engine_binding.h"

#include "frame/engine.h"
#include "services/tell_user.h"

#include <vmengine.h>
#include <win/dos.h>
#include <win/module.h>
#include <win/profile.h>
#include <win/ticks.h>

#if VME_ENCODE_FORMS
#include "forms/encode_forms.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace vme::encode {

// One set of optional callbacks for the whole program, made on first use. The host methods below
// test a callback before calling it and have a fallback when it is empty, so a front end sets only
// those it provides.
EncodeServices& encode_services()
{
    static EncodeServices services;
    return services;
}

// The single encode state that the host methods and the data buffer sink reach without a
// parameter. A job using EngineEncodeHost has to be given this same object, or stop requests and
// progress would go to a different one.
EncodeState& engine_encode_state()
{
    static EncodeState state;
    return state;
}

namespace {

constexpr UINT wm_suitecommand = 0x0400 + 2;
constexpr UINT sw_shownormal = 1;
constexpr UINT mb_icon_question = 0x20;

// The encode input on the DOS file layer. It keeps the path so that open can open the file again
// after close.
class DosInput final : public InputFile {
public:
    DosInput(std::string path, kernel::DosFile file)
        : m_path(std::move(path))
        , m_file(std::move(file))
    {
    }
    bool open() override
    {
        // A file that is already open counts as success and keeps its position.
        if (m_file.is_open())
            return true;
        auto file = kernel::DosFile::open(m_path, kernel::DosFile::Access::Read);
        if (!file)
            return false;
        m_file = std::move(*file);
        return true;
    }
    bool seek(std::uint64_t offset) override { return m_file.is_open() && m_file.seek(static_cast<std::int64_t>(offset), 0); }
    long read(std::uint8_t* into, std::uint32_t count) override
    {
        auto n = m_file.read(into, count);
        // A read fault becomes -1, which keeps it apart from a read of 0 bytes.
        return n ? static_cast<long>(*n) : -1;
    }
    void close() override
    {
        if (m_file.is_open())
            m_file.close();
    }
    std::uint64_t size() override
    {
        auto n = m_file.size();
        // An unknown size counts as 0, which input_check then reports as an empty file.
        return n && *n > 0 ? static_cast<std::uint64_t>(*n) : 0;
    }

private:
    std::string m_path;
    kernel::DosFile m_file;
};

// Serves as encode output and as report file alike; both write forms end in the same call and
// share one failure mark.
class DosOutput final : public OutputFile, public ReportFile {
public:
    explicit DosOutput(kernel::DosFile file)
        : m_file(std::move(file))
    {
    }
    bool write(std::span<const char> bytes) override
    {
        // A failure is remembered: from then on write and close return false, even when a later
        // write succeeds. A caller that ignores the result of one write still learns of it at the
        // close.
        if (m_file.write(bytes.data(), bytes.size()) != kernel::DosError::None)
            m_failed = true;
        return !m_failed;
    }
    bool write(std::string_view text) override { return write(std::span<const char>(text.data(), text.size())); }
    // Reads the last count bytes: with 100 bytes in the file and a count of 40, reading starts at
    // 60. A file shorter than count gives no value.
    std::optional<std::string> read_tail(std::uint32_t count) override
    {
        const auto end = m_file.size();
        if (!end || *end < count || !m_file.seek(-static_cast<std::int64_t>(count), 2))
            return std::nullopt;
        std::string tail(count, '\0');
        auto n = m_file.read(tail.data(), count);
        // The position returns to the end before the result is tested, so that later writes append
        // even after a short read.
        m_file.seek(0, 2);
        if (!n || *n != count)
            return std::nullopt;
        return tail;
    }
    std::uint64_t size() override
    {
        auto n = m_file.size();
        return n && *n > 0 ? static_cast<std::uint64_t>(*n) : 0;
    }
    // Leaves the position at the new end. AbortEncodeCleanup depends on this when it writes the
    // removed tail straight after the cut.
    bool truncate(std::uint64_t new_size) override
    {
        // A write of no bytes cuts the file at the current position.
        return m_file.seek(static_cast<std::int64_t>(new_size), 0) && _lwrite(m_file.handle(), "", 0) == 0;
    }
    bool close() override
    {
        // With no open file the answer tells only whether the writes succeeded.
        if (!m_file.is_open())
            return !m_failed;
        const bool closed = m_file.close() == kernel::DosError::None;
        return closed && !m_failed;
    }

private:
    kernel::DosFile m_file;
    bool m_failed { false };
};

// An existing file opened for appending gets read access too, because read_tail needs it, and
// starts at its end. In the other cases the file is created, which includes appending to a file
// that does not exist yet.
std::unique_ptr<DosOutput> open_dos_output(const std::string& path, OpenMode mode)
{
    if (mode == OpenMode::Append && FileExists(path)) {
        auto file = kernel::DosFile::open(path, kernel::DosFile::Access::ReadWrite);
        if (!file || !file->seek(0, 2))
            return nullptr;
        return std::make_unique<DosOutput>(std::move(*file));
    }
    auto file = kernel::DosFile::create(path);
    if (!file)
        return nullptr;
    return std::make_unique<DosOutput>(std::move(*file));
}

int tell(Engine& e, const Message& m)
{
    return vme::tell_user(e, e.frame.owner, m.text, m.caption, m.style, m.beep, m.sound, m.default_answer, m.level);
}

// The owner's data buffer: each flushed block is offered and awaited.
class DataBufferSink final : public OutputSink {
public:
    explicit DataBufferSink(Engine& e)
        : m_engine(e)
    {
    }
    bool write(std::span<const char> bytes) override
    {
        const auto wait = m_engine.buffer.offer_encode_block(reinterpret_cast<const unsigned char*>(bytes.data()),
            static_cast<std::uint16_t>(bytes.size()));
        // A stop asked for while the owner was awaited is added to the state, where
        // EncodeJob::take finds it after this block. The block itself still counts as written.
        engine_encode_state().stop = engine_encode_state().stop || m_engine.job.stop_encode;
        return wait != BufferWait::OwnerGone;
    }

private:
    Engine& m_engine;
};

} // namespace

// The job's state as the frame's status exports read it.
void publish_state(Engine& e, const EncodeState& state)
{
    e.job.flags.encoding = state.encoding;
    // The frame's result is cleared and then given the two halves separately, the high word with
    // its sign put back. A result of 0x00030389 is passed on as 905 and then -3.
    e.job.result.set_last_error(0);
    if (state.result & 0xFFFFu)
        e.job.result.set_last_error(static_cast<int>(state.result & 0xFFFFu));
    if (state.result >> 16)
        e.job.result.set_last_error(-static_cast<int>(state.result >> 16));
    e.job.done_text = state.done_text;
    e.job.update_title = state.update_title;
    e.job.encode_input_path = state.input_path;
    e.job.output_name = state.output_name;
    e.job.loaded_block_count = static_cast<std::uint16_t>(state.progress.loaded_blocks);
    e.job.encode_aborted = state.aborted;
    e.settings.encode.all_one_start_mark = state.all_in_one_start ? 1 : 0;
}

// What the owner changed while the job pumped its messages.
void collect_requests(Engine& e, EncodeState& state)
{
    // The request is added to the state, so a stop noted earlier is not lost, and then cleared in
    // the engine, so that one request is not collected twice.
    state.stop = state.stop || e.job.stop_encode;
    e.job.stop_encode = false;
    state.use_caller_percent = e.job.use_caller_percent;
    state.caller_percent = e.job.caller_percent;
}

// Gathers the settings for one job as copies, so that a switch the owner changes while messages
// are pumped does not alter the running job. A switch stored as a number is on for any value but
// 0.
JobSettings job_settings(Engine& e)
{
    const auto& enc = e.settings.encode;
    const auto& gen = e.settings.general;
    JobSettings s;
    s.extension = enc.extension;
    s.set_directory = enc.directory;
    s.headers = enc.headers != 0;
    s.header_type = enc.header_type;
    s.single_file = enc.single_file != 0;
    s.all_in_one = enc.all_one_file != 0;
    s.all_in_one_name = enc.all_one_name;
    s.line_checksum = enc.line_checksum != 0;
    s.file_checksum = enc.file_checksum != 0;
    s.name_first = enc.name_first != 0;
    s.bytes_per_file = enc.bytes_per_file;
    s.include_table = enc.include_table != 0;
    s.embl = enc.embl_file != 0;
    s.code_type = enc.code_type;
    s.file_type = enc.file_type;
    s.dir_option = enc.dir_option;
    s.custom_mode = enc.custom_mode != 0;
    s.mode_value = enc.mode_value;
    s.descriptive_name = enc.descriptive_name != 0;
    s.description = enc.description != 0;
    s.number_by_extension = enc.number_by_extension != 0;
    s.email_mode = enc.email_mode;
    s.spool_directory = enc.spool_directory;
    // File names are appended straight to the spool directory, so it must end in a backslash. An
    // empty one stays empty, as a lone backslash would mean the root directory.
    if (!s.spool_directory.empty() && s.spool_directory.back() != '\\')
        s.spool_directory += '\\';
    s.custom_line = gen.custom_line != 0;
    s.line_length = gen.line_length;
    s.user_table = gen.user_table;
    s.auto_overwrite = gen.auto_overwrite != 0;
    s.interact_level = gen.interact_level;
    s.dos_attributes = gen.dos_attributes != 0;
    s.icon_window = gen.icon_window != 0;
    // Only the low byte of the memory mode counts, so 0x0101 turns swapping on just as 1 does.
    s.swapping = (gen.memory_mode & 0xFF) == 1;
    s.swap_window = gen.swap_window_bytes;
    s.data_buffer_mode = e.buffer.mode();
    s.repairing = e.job.flags.repairing;
    return s;
}

EngineEncodeHost::EngineEncodeHost(Engine& e)
    : m_engine(e)
{
}

int EngineEncodeHost::tell_user(const Message& message)
{
    const int answer = tell(m_engine, message);
    // The message is answered first; its text goes to the encode report only when the message asks
    // for it.
    if (message.to_report)
        write_report(message.text, true);
    return answer;
}

void EngineEncodeHost::write_report(std::string_view text, bool new_line)
{
    // The temporary object takes the report slots from the engine and puts them back when it is
    // destroyed. A change that VMEWRITEREPORT makes to them therefore reaches the engine before
    // the next line is written.
    EngineReportIo io(m_engine);
    io.reports().VMEWRITEREPORT(1, new_line ? 1 : 0, text);
}

bool EngineEncodeHost::report_on() { return m_engine.reports.encode_on; }

void EngineEncodeHost::question_sound()
{
    // Mode 1 beeps and mode 2 plays a sound file; any other mode stays silent.
    const auto mode = m_engine.settings.general.sound_mode;
    if (mode == 1)
        m_engine.platform().message_beep(mb_icon_question);
    else if (mode == 2)
        m_engine.platform().play_sound_async(event_sound_file(m_engine, 9));
}

std::unique_ptr<InputFile> EngineEncodeHost::open_input(const std::string& path)
{
    auto file = kernel::DosFile::open(path, kernel::DosFile::Access::Read);
    if (!file)
        return nullptr;
    return std::make_unique<DosInput>(path, std::move(*file));
}

bool EngineEncodeHost::exists(const std::string& path) { return FileExists(path); }

std::optional<std::uint8_t> EngineEncodeHost::attributes(const std::string& path)
{
    const int attributes = FileGetAttr(path);
    // A negative number means failure and must not be narrowed into something that looks like
    // attribute bits.
    if (attributes < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(attributes);
}

bool EngineEncodeHost::set_attributes(const std::string& path, std::uint8_t attributes)
{
    return FileSetAttr(path, attributes) == 0;
}

std::unique_ptr<OutputFile> EngineEncodeHost::open_output(const std::string& path, OpenMode mode)
{
    return open_dos_output(path, mode);
}

bool EngineEncodeHost::append_text(const std::string& path, std::string_view text)
{
    auto file = open_dos_output(path, OpenMode::Append);
    if (!file)
        return false;
    const bool written = file->write(std::span<const char>(text.data(), text.size()));
    // The close stands first, so it is carried out even when the write failed.
    return file->close() && written;
}

bool EngineEncodeHost::remove_file(const std::string& path) { return DeleteFile(path.c_str()) != 0; }

bool EngineEncodeHost::directory_ok(std::string& dir)
{
    char buffer[256] {};
    // The check works on a character buffer. A limit of 254 characters leaves at least two zero
    // bytes at its end.
    if (dir.size() > 254)
        return false;
    std::memcpy(buffer, dir.data(), dir.size());
    const bool ok = VMEOKFILENAME(buffer, nullptr, nullptr) == 0;
    // The text in the buffer goes back to the caller whether or not the check succeeded.
    dir = buffer;
    return ok;
}

std::string EngineEncodeHost::current_directory()
{
    auto dir = kernel::current_directory();
    // A failed query gives an empty string, which set_current_directory ignores, so restoring the
    // directory then leaves it unchanged.
    return dir ? *dir : std::string();
}

void EngineEncodeHost::set_current_directory(const std::string& dir)
{
    if (!dir.empty())
        ChDir(dir);
}

std::optional<ExistsAnswer> EngineEncodeHost::ask_file_exists(const std::string& text)
{
    // A registered dialog decides alone; the message box below is the fallback.
    if (auto& ask = encode_services().ask_file_exists)
        return ask(text);
    Message m;
    m.text = text + "\r\n\r\nYes: overwrite   No: skip the file   Cancel: quit";
    m.caption = "Velmora - Output File";
    m.style = mb_yes_no_cancel | mb_icon_question;
    m.beep = mb_icon_question;
    m.sound = 9;
    m.default_answer = id_no;
    m.level = 0;
    // Any answer but Yes and Cancel means skip, as does the default answer No, so an existing file
    // is not overwritten without a clear Yes.
    switch (tell(m_engine, m)) {
    case id_yes:
        return ExistsAnswer::Overwrite;
    case id_cancel:
        return ExistsAnswer::Cancel;
    default:
        return ExistsAnswer::Skip;
    }
}

std::optional<std::string> EngineEncodeHost::ask_new_file_name(const std::string& name)
{
    if (auto& ask = encode_services().ask_new_file_name)
        return ask(name);
    return std::nullopt;
}

std::optional<std::string> EngineEncodeHost::ask_descriptive_name(const std::string& name)
{
    if (auto& ask = encode_services().ask_descriptive_name)
        return ask(name);
    // Without a dialog the proposed name is accepted as it is, whereas the question for a new file
    // name above gets no answer.
    return name;
}

std::optional<std::string> EngineEncodeHost::choose_directory(const std::string& title, const std::string& start)
{
    if (auto& choose = encode_services().choose_directory)
        return choose(title, start);
    return std::nullopt;
}

std::optional<std::vector<std::string>> EngineEncodeHost::ask_description()
{
    // The callback comes before the built-in form, which exists only in builds with the forms;
    // without either there is no description.
    if (auto& ask = encode_services().ask_description)
        return ask();
#if VME_ENCODE_FORMS
    return run_desc_text_form(m_engine.frame.owner);
#else
    return std::nullopt;
#endif
}

std::optional<std::string> EngineEncodeHost::choose_content_type(const std::string& name, std::span<const std::uint8_t> sample)
{
    if (auto& choose = encode_services().choose_content_type)
        return choose(name, sample);
    // The general MIME type for binary data, which makes no claim about the content.
    return std::string("application/octet-stream");
}

void EngineEncodeHost::post_engine_update()
{
    // The state is published first, so that whoever reacts to the update reads current values.
    publish_state(m_engine, engine_encode_state());
    vme::post_engine_update();
}

// The order matters. The owner's handlers run inside the pump: they read the published status and
// may ask for a stop or set a percent, and collecting afterwards brings those requests into the
// state that EncodeJob::take tests.
void EngineEncodeHost::pump_messages()
{
    EncodeState& state = engine_encode_state();
    publish_state(m_engine, state);
    m_engine.platform().pump_messages();
    collect_requests(m_engine, state);
}

void EngineEncodeHost::send_suite_command(std::uint16_t code, std::int32_t lparam)
{
    if (m_engine.frame.owner != 0)
        m_engine.platform().send_message(m_engine.frame.owner, wm_suitecommand, code, lparam);
}

void EngineEncodeHost::update_hook_percent(const std::string& name, std::uint16_t percent, std::uint16_t total)
{
    if (auto& update = encode_services().update_hook_percent)
        update(name, percent, total);
}

std::unique_ptr<OutputSink> EngineEncodeHost::open_clipboard_output(std::uint32_t size)
{
    if (auto& open = encode_services().open_clipboard_output)
        return open(size);
    Message m;
    m.text = "ERROR VME2303: Problem encoding to Clipboard...operation cancelled...";
    m.style = m.beep = mb_icon_stop;
    tell_user(m);
    // The code has to be set here, because input_check only cleans up when it receives no sink.
    engine_encode_state().set_last_error(2303);
    return nullptr;
}

bool EngineEncodeHost::finish_clipboard_output()
{
    auto& finish = encode_services().finish_clipboard_output;
    // Without a callback the clipboard cannot be completed, so the answer is failure and the job
    // is marked aborted.
    return finish ? finish() : false;
}

void EngineEncodeHost::discard_clipboard_output()
{
    if (auto& discard = encode_services().discard_clipboard_output)
        discard();
}

std::unique_ptr<OutputSink> EngineEncodeHost::open_data_buffer_output()
{
    return std::make_unique<DataBufferSink>(m_engine);
}

bool EngineEncodeHost::run_hook_auto_script(const std::string& input, std::uint32_t part, std::uint32_t total, std::uint32_t part_bytes)
{
    auto& run = encode_services().run_hook_auto_script;
    // Having no script counts as success, since false would make close_part end the job between
    // two clipboard parts.
    return run ? run(input, part, total, part_bytes) : true;
}

// Deletes the file named in the settings and then the key itself, which must be read before it
// goes. encode_file calls this before and after a job, so script data left from one run is not
// there for the next.
void EngineEncodeHost::delete_hook_script_data()
{
    const std::string& ini = m_engine.frame.ini_path;
    if (ini.empty())
        return;
    const std::string file = m_engine.platform().profile_string("Hook App", "HookScriptData", "", ini);
    if (!file.empty())
        DeleteFile(file.c_str());
    // A null value makes this call remove the key instead of storing an empty one.
    WritePrivateProfileString("Hook App", "HookScriptData", nullptr, ini.c_str());
}

LocalTime EngineEncodeHost::now()
{
    const auto clock = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(clock);
    std::tm local {};
    localtime_r(&seconds, &local);
    // The milliseconds come from the same clock reading as the seconds, so the two cannot disagree
    // at a change of second.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock.time_since_epoch()).count() % 1000;
    // The C library counts years from 1900 and months from 0.
    return { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms) };
}

std::uint32_t EngineEncodeHost::tick_count() { return GetTickCount(); }

std::string EngineEncodeHost::ini_string(const std::string& section, const std::string& key, const std::string& fallback)
{
    return m_engine.platform().profile_string(section, key, fallback, m_engine.frame.ini_path);
}

// ---- reports ----

EngineReportIo::EngineReportIo(Engine& e)
    : m_engine(e)
{
    // The object works on its own copy of the report slots until it is destroyed. Of two objects
    // alive at once the one destroyed last would overwrite the other's changes, so they are best
    // kept short-lived.
    m_slots.encode_path = e.reports.encode_path;
    m_slots.decode_path = e.reports.decode_path;
    m_slots.encode_on = e.reports.encode_on;
    m_slots.decode_on = e.reports.decode_on;
}

EngineReportIo::~EngineReportIo()
{
    m_engine.reports.encode_path = m_slots.encode_path;
    m_engine.reports.decode_path = m_slots.decode_path;
    m_engine.reports.encode_on = m_slots.encode_on;
    m_engine.reports.decode_on = m_slots.decode_on;
}

bool EngineReportIo::exists(const std::string& path) { return FileExists(path); }

std::unique_ptr<ReportFile> EngineReportIo::open(const std::string& path, OpenMode mode)
{
    // open_dos_output would create a missing file, and the report would then begin without its
    // header; appending is therefore refused.
    if (mode == OpenMode::Append && !FileExists(path))
        return nullptr;
    return open_dos_output(path, mode);
}

// Reads the whole file before splitting it, so a read fault halfway gives no value instead of part
// of the text.
std::optional<std::vector<std::string>> EngineReportIo::read_lines(const std::string& path, std::size_t max_line)
{
    auto file = kernel::DosFile::open(path, kernel::DosFile::Access::Read);
    if (!file)
        return std::nullopt;
    std::string text;
    char block[16384];
    for (;;) {
        auto n = file->read(block, sizeof block);
        if (!n)
            return std::nullopt;
        if (*n == 0)
            break;
        text.append(block, *n);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A line end at the very end adds no empty line: a text of "a", CR LF, CR LF, "b" gives three
    // lines, while "a", CR LF gives one.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // A last line without a line end runs to the end of the text; start then passes the size
        // and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Only one CR before the LF is removed, so files with plain LF ends are read as well.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // What exceeds max_line is dropped, not carried over to a new line.
        lines.push_back(line.substr(0, max_line));
        start = end + 1;
    }
    return lines;
}

bool EngineReportIo::remove(const std::string& path) { return DeleteFile(path.c_str()) != 0; }

std::string EngineReportIo::ini_string(const std::string& section, const std::string& key, const std::string& fallback)
{
    return m_engine.platform().profile_string(section, key, fallback, m_engine.frame.ini_path);
}

void EngineReportIo::write_ini(const std::string& section, const std::string& key, const std::string& value)
{
    // With no settings file known, the value is not stored.
    if (m_engine.frame.ini_path.empty())
        return;
    WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), m_engine.frame.ini_path.c_str());
}

void EngineReportIo::delete_ini(const std::string& section, const std::string& key)
{
    if (m_engine.frame.ini_path.empty())
        return;
    WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, m_engine.frame.ini_path.c_str());
}

// Unlike the encode host's version this adds no line to the report, so a message about a report
// does not lead to another write into it.
int EngineReportIo::tell_user(const Message& message) { return tell(m_engine, message); }

std::string EngineReportIo::windows_directory() { return m_engine.platform().windows_directory(); }

// WinExec returns a value below HINSTANCE_ERROR, which is 32, when the program could not be
// started.
bool EngineReportIo::start_program(const std::vector<std::string>& argv)
{
    // WinExec splits the line back into these words; no shell is involved.
    return WinExec(win::join_command_line(argv).c_str(), sw_shownormal) >= HINSTANCE_ERROR;
}

void EngineReportIo::show_viewer_window(const std::string& path)
{
    // A registered viewer takes precedence over the built-in form.
    if (auto& show = encode_services().show_viewer_window) {
        show(path);
        return;
    }
#if VME_ENCODE_FORMS
    run_report_viewer(m_engine.frame.owner, path, *this);
#else
    // Without a viewer window the report goes to Notepad. The option must not be 0 here, since the
    // internal viewer is this very method.
    reports().VMEVIEWNOW(path, 1);
#endif
}

} // namespace vme::encode
