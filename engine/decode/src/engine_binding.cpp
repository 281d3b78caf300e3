// The decode job bound to the engine: its settings and job state, its
// messages and report, the owner window and the data-buffer protocol; its
// files go through the engine's file port. Linked into VMENGINE only.
#include "engine_binding.h"

#include <decode/decode_services.h>

#include "frame/engine.h"
#include "services/tell_user.h"

#include <vmengine.h>
#include <win/profile.h>

#include <algorithm>

// The repair unit adds this export when it is part of the library.
#pragma weak VMECREATEREPAIRSCRIPT

namespace vme::decode {

// Both the engine and the pointer behind `running` are held by reference and must outlive the
// host. m_files gets a function that fetches the port, not the port itself.
EngineDecodeHost::EngineDecodeHost(Engine& e, DecodeEngine*& running)
    : m_engine(e)
    , m_running(running)
    , m_files([&e]() -> FilePort& { return e.platform().file_port(); })
{
}

// The interaction level passed in is ignored; the level inside the message is used.
int EngineDecodeHost::tell_user(const UserMessage& m, int)
{
    return vme::tell_user(m_engine, m_engine.frame.owner, m.text, m.caption, m.style, m.beep, m.sound, m.default_answer,
        m.level);
}

int EngineDecodeHost::show_box(const UserMessage& m)
{
    return m_engine.platform().message_box(m_engine.frame.owner, m.text, m.caption, m.style);
}

// Sound mode 1 uses the beep code, mode 2 the event's sound file, and other modes stay silent.
void EngineDecodeHost::play_sound(unsigned beep, int sound_index)
{
    switch (m_engine.settings.general.sound_mode) {
    case 1: m_engine.platform().message_beep(static_cast<UINT>(beep)); break;
    case 2: m_engine.platform().play_sound_async(event_sound_file(m_engine, sound_index)); break;
    default: break;
    }
}

bool EngineDecodeHost::report_open() const { return m_engine.reports.decode_on; }

void EngineDecodeHost::write_report(std::string_view text, bool new_line)
{
    // Without a report hook the text is dropped.
    if (m_engine.hooks.write_report)
        m_engine.hooks.write_report(2, new_line ? 1 : 0, std::string(text));
}

// Each flag is cleared before its request is passed on, so one request reaches the decoder once.
// With no job running the flags are left as they are; run_decode clears them before it starts a
// job.
void EngineDecodeHost::collect_requests()
{
    if (!m_running)
        return;
    if (m_engine.job.stop_decode) {
        m_engine.job.stop_decode = false;
        m_running->stop();
    }
    if (m_engine.job.quit_decode) {
        m_engine.job.quit_decode = false;
        m_running->quit();
    }
}

// Copies the running decoder's names and pass type to where the rest of the engine reads them.
// This overwrites the code type the caller had set, which is why run_decode puts it back after the
// job.
void EngineDecodeHost::publish()
{
    if (!m_running)
        return;
    m_engine.job.decode_input_display = m_running->input_display_name();
    m_engine.job.output_name = m_running->output_name();
    // The state code reads 7 + the type of the pass now running.
    m_engine.settings.decode.code_type = static_cast<std::int16_t>(m_running->current_code_type());
}

void EngineDecodeHost::pump_messages()
{
    m_engine.platform().pump_messages();
    // Collected after the pumping, so a stop or quit set by a message just handled takes effect in
    // this same call.
    collect_requests();
}

void EngineDecodeHost::post_engine_update()
{
    // Published first, so that code reacting to the update finds the present names and type.
    publish();
    vme::post_engine_update();
    m_engine.platform().pump_messages();
    collect_requests();
}

void EngineDecodeHost::progress(int, std::string_view) { publish(); }

std::size_t EngineDecodeHost::request_buffer_block(unsigned char* dest)
{
    std::uint16_t valid = 0;
    BufferWait wait = m_engine.buffer.request_decode_block(dest, valid);
    // Requests are collected whether or not a block came, so a stop made during the wait is not
    // lost. A wait that ends without an answer gives 0 bytes.
    collect_requests();
    return wait == BufferWait::Answered ? valid : 0;
}

void EngineDecodeHost::send_suite_command(int code, int lparam)
{
    // 0x0400 is WM_USER, the start of the window's private messages.
    m_engine.platform().send_message(m_engine.frame.owner, 0x0400 + 2, static_cast<WPARAM>(code), lparam);
}

std::optional<std::string> EngineDecodeHost::ask_file_name(std::string_view name)
{
    if (auto& ask = decode_services().ask_file_name)
        return ask(std::string(name));
    // With no service plugged in, the proposed name is accepted unchanged.
    return std::string(name);
}

int EngineDecodeHost::ask_file_exists(std::string_view text)
{
    if (auto& ask = decode_services().ask_file_exists)
        return ask(std::string(text));
    // The default answer is No, and an answer other than Yes or Cancel also means skip, so the
    // existing file is overwritten only on a clear Yes.
    UserMessage m { std::string(text) + "\r\n\r\nYes: overwrite   No: skip the file   Cancel: quit", "Velmora - Output File",
        kMbYesNoCancel | kMbIconQuestion, kMbIconQuestion, kSoundQuestion, kIdNo, kLevelHigh };
    switch (tell_user(m, 0)) {
    case kIdYes: return kExistsOverwrite;
    case kIdCancel: return kExistsCancel;
    default: return kExistsSkip;
    }
}

std::optional<std::string> EngineDecodeHost::ask_directory(std::string_view caption, std::string_view start)
{
    if (auto& choose = decode_services().choose_directory)
        return choose(std::string(caption), std::string(start));
    // No value here means that no directory was chosen, which is also the answer when no service
    // is there to ask.
    return std::nullopt;
}

std::optional<std::string> EngineDecodeHost::ask_next_file(std::string_view directory)
{
    if (auto& ask = decode_services().ask_next_file)
        return ask(std::string(directory));
    return std::nullopt;
}

std::optional<std::string> EngineDecodeHost::clipboard_text()
{
    if (auto& text = decode_services().clipboard_text)
        return text();
    return std::nullopt;
}

std::optional<std::string> EngineDecodeHost::peek_clipboard_text()
{
    if (auto& text = decode_services().peek_clipboard_text)
        return text();
    return std::nullopt;
}

void EngineDecodeHost::put_on_clipboard(std::string_view text)
{
    if (auto& put = decode_services().put_on_clipboard)
        put(std::string(text));
}

// A plugged-in service takes precedence over the library's export, and with neither the call does
// nothing.
void EngineDecodeHost::create_repair_script(std::string_view output_path, std::uint32_t offset, int code_type)
{
    if (auto& create = decode_services().create_repair_script) {
        create(std::string(output_path), offset, code_type);
        return;
    }
    // The export is a weak symbol, so its address is null when the library is linked without it;
    // calling it untested would then crash.
    if (&VMECREATEREPAIRSCRIPT != nullptr)
        VMECREATEREPAIRSCRIPT(std::string(output_path).c_str(), static_cast<std::int32_t>(offset),
            static_cast<std::int16_t>(code_type));
}

int EngineDecodeHost::read_setting(std::string_view key, int fallback)
{
    if (m_engine.frame.ini_path.empty())
        return fallback;
    // The value is cut to a signed 16-bit number, the fallback included when it comes back from
    // the profile call: a stored 65535 is returned as -1.
    return static_cast<std::int16_t>(
        GetPrivateProfileInt("Decode", std::string(key).c_str(), fallback, m_engine.frame.ini_path.c_str()));
}

void EngineDecodeHost::write_setting(std::string_view key, int value)
{
    if (m_engine.frame.ini_path.empty())
        return;
    WritePrivateProfileString("Decode", std::string(key).c_str(), std::to_string(value).c_str(),
        m_engine.frame.ini_path.c_str());
}

// The job works on this copy, so a setting changed in the engine while it runs does not reach it.
DecodeJobSettings job_settings(Engine& e)
{
    const auto& dec = e.settings.decode;
    const auto& gen = e.settings.general;
    DecodeJobSettings s;
    s.dump_option = dec.dump_option;
    s.set_directory = dec.directory;
    s.name_first = dec.name_first;
    s.code_type = dec.code_type;
    s.base64_method = dec.base64_method;
    s.dir_option = dec.dir_option;
    s.sort_by_extension = dec.sort_by_extension;
    s.log_decodes = dec.log_decodes;
    s.temp_directory = gen.temp_directory;
    s.interaction_level = gen.interact_level;
    s.auto_overwrite = gen.auto_overwrite;
    s.dos_attributes = gen.dos_attributes;
    s.custom_line = gen.custom_line;
    s.line_length = gen.line_length;
    s.user_table = gen.user_table;
    s.memory_mode = gen.memory_mode;
    s.swap_window_bytes = gen.swap_window_bytes;
    s.engine_directory = e.library_directory();
    return s;
}

// Only these two settings are carried back from the job's copy; run_decode restores the code type
// itself.
void store_changed_settings(Engine& e, const DecodeJobSettings& s)
{
    e.settings.decode.base64_method = s.base64_method;
    e.settings.general.temp_directory = s.temp_directory;
}

} // namespace vme::decode
