/*
 * Holds the library's shared state and the two ways of resetting it. The constructor makes the
 * platform port and then calls reload(), which puts the state back to its load-time values.
 * init_variables() is the narrower reset: it restores settings and readies the job fields but
 * leaves the owner and the logs alone. The free functions at the end go through engine(), so they
 * read and write that same object.
 */
#include "frame/engine.h"

#include <win/dos.h>
#include <win/module.h>

#include <algorithm>

namespace vme {

Engine& Engine::instance()
{
    // Built when the library is loaded, destroyed when it is unloaded.
    static Engine the_engine;
    return the_engine;
}

Engine::Engine()
    : m_platform(make_platform_port())
{
    // Runs after the port is made, because reload() ends by setting the application handle on it.
    reload();
}

void Engine::reload()
{
    frame = FrameState {};
    settings = EngineSettings {};
    job = JobState {};
    reports = ReportState {};
    buffer.clear();
    email_record = EMailPostData {};
    email_record->parts = 1;
    decode_log.emplace();
    m_failed_writes.clear();
    m_returned_text.clear();
    m_sound_file.fill('\0');
    m_platform->set_application_handle(0);
}

std::string Engine::windows_directory_slash()
{
    std::string dir = m_platform->windows_directory();
    if (dir.empty() || dir.back() != '\\')
        dir.push_back('\\');
    return dir;
}

std::string Engine::library_directory()
{
    char path[MAX_DOS_PATH + 1] = {};
    if (const HMODULE module = GetModuleHandle("VMENGINE.DLL"); module && GetModuleFileName(module, path, sizeof path) > 0) {
        const std::string text = path;
        // The colon counts as a separator too: C:\VM\VMENGINE.DLL gives C:\VM\, and C:VMENGINE.DLL
        // gives C:.
        if (const std::size_t slash = text.find_last_of("\\:"); slash != std::string::npos)
            return text.substr(0, slash + 1);
    }
    return windows_directory_slash();
}

const char* Engine::keep_returned_text(std::string text)
{
    // The pointer is good until the next call here or until reload(), which clears the string.
    m_returned_text = std::move(text);
    return m_returned_text.c_str();
}

// A name of 300 characters keeps its first 255. The buffer is a fixed member, so an older pointer
// stays valid but then shows the newer name.
const char* Engine::keep_sound_file(const std::string& file)
{
    // Cut to the buffer, NUL-terminated.
    const std::size_t length = std::min(file.size(), m_sound_file.size() - 1);
    std::copy_n(file.data(), length, m_sound_file.data());
    m_sound_file[length] = '\0';
    return m_sound_file.data();
}

void Engine::set_owner(HWND owner)
{
    frame.owner = owner;
    m_platform->set_application_handle(owner);
}

void Engine::init_variables()
{
    // The frame, the E-Mail/Post record, the decode log and the failed-write handles are not reset
    // here; reload() does that.
    settings.reset_to_defaults(windows_directory_slash());
    if (hooks.forget_paste_target)
        hooks.forget_paste_target();
    reports.encode_on = false;
    reports.decode_on = false;

    job.decode_types = 0;
    job.result.set_last_error(0);
    job.done_text = kNotCompletedText;
    job.flags.encoding = false;
    job.flags.decoding = false;
    settings.encode.email_mode = false;
    buffer.end_job();
    buffer.clear();
    job.loaded_block_count = 0;
    job.caller_percent = 0;
    job.output_name.clear();
    job.update_title = kProductName;
}

void post_engine_update()
{
    Engine& e = engine();
    if (e.frame.owner != 0)
        e.platform().post_message(e.frame.owner, e.frame.progress_message, 0, 0);
}

void SetLastEngineError(int code)
{
    engine().job.result.set_last_error(code);
}

int UpdateInfoCode()
{
    Engine& e = engine();
    // Out-of-range types count as the jobs count them: UUE, Auto-1.
    const int encode_type = (e.settings.encode.code_type & 0xFF) > code_number(CodeType::Boo) ? code_number(CodeType::Uue)
                                                                                                : e.settings.encode.code_type;
    // The substitute goes into the returned code only and the setting keeps its value. With a type
    // above Auto-2, decoding reports 7 plus the number of Auto-1.
    const int decode_type = (e.settings.decode.code_type & 0xFF) > code_number(CodeType::Auto2) ? code_number(CodeType::Auto1)
                                                                                                  : e.settings.decode.code_type;
    return update_info_code(e.job.flags, encode_type, decode_type);
}

} // namespace vme
