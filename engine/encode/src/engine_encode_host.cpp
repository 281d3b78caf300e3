/*
 * Carries out what an encode job asks of its surroundings by passing calls to the engine's
 * platform, its file port, an installed service or a form. Where a service callback may be
 * installed it is tried first, and each such method has its own answer when there is none: a
 * dialog, a default value, a refusal or nothing at all. The job state is shared through
 * engine_encode_state, which is published to the engine before messages run and takes in the
 * owner's requests afterwards.
 */
#include "engine_encode_host.h"

#include <hook/hook_script.h>

#include "data_buffer_sink.h"
#include "encode/encode_texts.h"
#include "encode/engine_services.h"
#include "engine_content_type.h"
#include "engine_encode_state.h"
#include "engine_message.h"
#include "engine_report_io.h"
#include "frame/engine.h"
#include "port_input_file.h"
#include "port_output_file.h"
#include "services/tell_user.h"

#include <vmengine.h>
#include <win/dos.h>
#include <win/profile.h>
#include <win/ticks.h>

#include "forms/encode_forms.h"

#include <cstring>

namespace vme::encode {

namespace {

constexpr UINT wm_suitecommand = 0x0400 + 2;
constexpr UINT mb_icon_question = 0x20;

} // namespace

EngineEncodeHost::EngineEncodeHost(Engine& e)
    : m_engine(e)
{
}

int EngineEncodeHost::tell_user(const Message& message)
{
    const int answer = tell_engine_user(m_engine, message);
    if (message.to_report)
        write_report(message.text, true);
    return answer;
}

void EngineEncodeHost::write_report(std::string_view text, bool new_line)
{
    // A fresh report object for each write: it takes the engine's report state in and, when it
    // goes out of scope at the end of this call, gives the updated state back.
    EngineReportIo io(m_engine);
    io.reports().VMEWRITEREPORT(1, new_line ? 1 : 0, text);
}

bool EngineEncodeHost::report_on() { return m_engine.reports.encode_on; }

void EngineEncodeHost::question_sound()
{
    const auto mode = m_engine.settings.general.sound_mode;
    if (mode == 1)
        m_engine.platform().message_beep(mb_icon_question);
    else if (mode == 2)
        m_engine.platform().play_sound_async(event_sound_file(m_engine, 9));
}

std::unique_ptr<InputFile> EngineEncodeHost::open_input(const std::string& path)
{
    return PortInputFile::open(m_engine.platform().file_port(), path);
}

bool EngineEncodeHost::exists(const std::string& path) { return m_engine.platform().file_port().exists(path); }

std::optional<std::uint8_t> EngineEncodeHost::attributes(const std::string& path)
{
    const auto attributes = m_engine.platform().file_port().attributes(path);
    if (!attributes)
        return std::nullopt;
    // Narrowed to the low byte, so 0x0120 comes back as 0x20; a file without readable attributes
    // gives an empty result instead of 0.
    return static_cast<std::uint8_t>(*attributes);
}

bool EngineEncodeHost::set_attributes(const std::string& path, std::uint8_t attributes)
{
    return m_engine.platform().file_port().set_attributes(path, attributes);
}

std::unique_ptr<OutputFile> EngineEncodeHost::open_output(const std::string& path, OpenMode mode)
{
    return PortOutputFile::open_staged(m_engine.platform().file_port(), path, mode);
}

bool EngineEncodeHost::names_file(const std::string& path, const FileIdentity& file)
{
    return m_engine.platform().file_port().names_file(path, file);
}

bool EngineEncodeHost::append_text(const std::string& path, std::string_view text)
{
    auto file = PortOutputFile::open(m_engine.platform().file_port(), path, OpenMode::Append);
    if (!file)
        return false;
    const bool written = file->write(std::span<const char>(text.data(), text.size()));
    // close stands first so that it runs even after a failed write; with the operands swapped, &&
    // would skip it. Success needs both.
    return file->close() && written;
}

bool EngineEncodeHost::remove_file(const std::string& path) { return m_engine.platform().file_port().remove(path); }

bool EngineEncodeHost::directory_ok(std::string& dir)
{
    char buffer[256] {};
    // At most 254 characters are copied into the zeroed 256-byte buffer, so the text stays
    // null-terminated with a byte to spare. A longer path is refused with dir unchanged.
    if (dir.size() > 254)
        return false;
    std::memcpy(buffer, dir.data(), dir.size());
    const bool ok = VMEOKFILENAME(buffer, nullptr, nullptr) == 0;
    // Copied back whether or not the check passed, so a refused path may have changed too.
    dir = buffer;
    return ok;
}

std::string EngineEncodeHost::current_directory()
{
    auto dir = kernel::current_directory();
    return dir ? *dir : std::string();
}

void EngineEncodeHost::set_current_directory(const std::string& dir)
{
    // current_directory gives an empty string on failure, so putting such a value back does
    // nothing.
    if (!dir.empty())
        ChDir(dir);
}

std::optional<ExistsAnswer> EngineEncodeHost::ask_file_exists(const std::string& text)
{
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
    // Answers other than Yes and Cancel fall to Skip, so this dialog allows overwriting only on an
    // explicit Yes.
    switch (tell_engine_user(m_engine, m)) {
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
    // Without a service the given name is kept, whereas ask_new_file_name gives nothing in that
    // case.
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
    if (auto& ask = encode_services().ask_description)
        return ask();
    return run_desc_text_form(m_engine.frame.owner);
}

std::optional<std::string> EngineEncodeHost::choose_content_type(const std::string& name, std::span<const std::uint8_t> sample)
{
    if (auto& choose = encode_services().choose_content_type)
        return choose(name, sample);
    return choose_engine_content_type(m_engine, name, sample);
}

void EngineEncodeHost::post_engine_update()
{
    // Published before the update is posted, so whoever handles it finds the current state in the
    // engine.
    publish_state(m_engine, engine_encode_state());
    vme::post_engine_update();
}

void EngineEncodeHost::pump_messages()
{
    EncodeState& state = engine_encode_state();
    // The order matters: handlers that run while messages are pumped see fresh job values, and a
    // stop they request is picked up on return, within this same call.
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
    m.text = texts::clipboard_fault;
    m.style = m.beep = mb_icon_stop;
    tell_user(m);
    // The cause is left in the shared state, since the null return carries no reason.
    engine_encode_state().set_last_error(2303);
    return nullptr;
}

bool EngineEncodeHost::finish_clipboard_output()
{
    auto& finish = encode_services().finish_clipboard_output;
    // A missing service counts as failure here, but as success in run_hook_auto_script, where a
    // job without that service can go on.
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
    return run ? run(input, part, total, part_bytes) : true;
}

void EngineEncodeHost::delete_hook_script_data()
{
    const std::string& ini = m_engine.frame.ini_path;
    if (ini.empty())
        return;
    const std::string file = m_engine.platform().profile_string("Hook App", "HookScriptData", "", ini);
    // The setting may name any file: only the engine's own temporary file goes.
    char temp[MAX_DOS_PATH + 1] = {};
    // The nonzero number 1 makes the call build a name without creating a file; only its directory
    // is wanted.
    GetTempFileName(0, "hks", 1, temp);
    std::string temp_dir = temp;
    // Cuts after the last backslash: C:\TEMP\HKS1.TMP leaves C:\TEMP\, and a name with no
    // backslash leaves an empty string.
    temp_dir.erase(temp_dir.find_last_of('\\') == std::string::npos ? 0 : temp_dir.find_last_of('\\') + 1);
    if (!file.empty() && hook::is_script_data_file(file, temp_dir))
        m_engine.platform().file_port().remove(file);
    // A null value deletes the key, and this happens even when the file was not removed, so the
    // entry does not come up again.
    WritePrivateProfileString("Hook App", "HookScriptData", nullptr, ini.c_str());
}

LocalTime EngineEncodeHost::now()
{
    const auto t = kernel::local_date_time();
    return { t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond };
}

// Milliseconds in 32 bits, wrapping after about 49.7 days. Unsigned subtraction still gives the
// elapsed time across the wrap: from 0xFFFFFFF0 to 0x10 is 32.
std::uint32_t EngineEncodeHost::tick_count() { return GetTickCount(); }

std::string EngineEncodeHost::ini_string(const std::string& section, const std::string& key, const std::string& fallback)
{
    return m_engine.platform().profile_string(section, key, fallback, m_engine.frame.ini_path);
}

} // namespace vme::encode
