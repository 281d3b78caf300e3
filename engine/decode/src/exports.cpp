// The engine's decode job exports and the decode log control.
#include "decode_unit.h"

#include <file_port/whole_file.h>

#include "exports/c_strings.h"
#include "frame/engine.h"

#include <vmengine.h>

namespace vme::decode {

namespace {

    DecodeEngine& decoder() { return decode_unit(engine()).decoder(); }

    // Runs one job from start to end: settings and log are copied in, the job runs, and what it
    // changed is copied back. out_name may be null; otherwise it must have room for the name and
    // its terminator, as no size is passed.
    std::int32_t run_decode(std::int16_t from_clipboard, const char* input_file, char* out_name)
    {
        Engine& e = engine();
        DecodeUnit& unit = decode_unit(e);
        DecodeEngine& d = unit.decoder();
        d.settings() = job_settings(e);
        if (e.decode_log)
            d.log().assign(*e.decode_log);
        d.set_data_buffer_mode(e.buffer.mode());
        // Cleared before set_running(), so that a request left from an earlier job cannot end this
        // one.
        e.job.stop_decode = false;
        e.job.quit_decode = false;
        e.job.clipboard_input = from_clipboard != 0;
        e.job.flags.decoding = true;
        e.job.result.set_last_error(0);
        // Stands until the job returns and its own text replaces it.
        e.job.done_text = kNotCompletedText;
        unit.set_running(true);

        std::string out;
        const std::uint32_t result = d.decode_file(from_clipboard != 0, input_file ? input_file : "", out);

        unit.set_running(false);
        d.set_data_buffer_mode(false);
        store_changed_settings(e, d.settings());
        e.settings.decode.code_type = d.settings().code_type; // the caller's type again
        if (e.decode_log)
            *e.decode_log = d.log().entries();
        e.job.result.set_last_error(0);
        // The result packs two codes, the low half recorded as it is and the high half negated.
        // 0x00020005 records 5 and then -2; a half that is zero records nothing.
        if (result & 0xFFFFu)
            e.job.result.set_last_error(static_cast<int>(result & 0xFFFFu));
        if (result >> 16)
            e.job.result.set_last_error(-static_cast<int>(result >> 16));
        e.job.done_text = d.done_text();
        e.job.decode_input_display.clear();
        e.job.clipboard_input = false;
        e.job.flags.decoding = false;
        if (out_name)
            write_c_string(out_name, out);
        return static_cast<std::int32_t>(result);
    }

    void decode_cleanup() { decoder().close_up_shop(); }

} // namespace

DecodeServices& decode_services() { return decode_unit(engine()).services(); }

DecodeEngine& library_decode_engine() { return decoder(); }

namespace {

    // Binds the decode unit into the engine when the library is loaded.
    const bool bound = [] {
        // Runs during static initialisation, so engine() has to work before main code starts.
        // Other units reach the decoder through these hooks.
        EngineHooks& hooks = engine().hooks;
        hooks.decode_file = run_decode;
        hooks.decode_cleanup = decode_cleanup;
        return true;
    }();

} // namespace

} // namespace vme::decode

using namespace vme;

extern "C" {

int32_t VMEDECODEFILE(int16_t fromClipboard, const char* inputFile, char* outName)
{
    return vme::decode::run_decode(fromClipboard, inputFile, outName);
}

// -1 queries, 0/1 log off/on, 2 empties the list, 3 saves it as
// vmedcode.dat beside the engine library. Without a list every call
// answers 0 and the log stays off.
int16_t VMESETDECLOGDECODES(int16_t operation)
{
    Engine& e = engine();
    if (!e.decode_log)
        return 0;
    // Read before the switch, so every operation answers with the earlier log setting; -1 and
    // unknown codes fall to the default and change nothing.
    const int16_t old = e.settings.decode.log_decodes;
    switch (operation) {
    case 0:
    case 1: e.settings.decode.log_decodes = static_cast<std::uint8_t>(operation); break;
    case 2: e.decode_log->clear(); break;
    case 3: {
        // A temporary log formats the entries, leaving the engine's list as it was.
        decode::DecodeLog log;
        log.assign(*e.decode_log);
        const std::string text = log.file_text();
        write_whole_file(e.platform().file_port(), e.library_directory() + std::string(decode::kDecodeLogFileName), text);
        break;
    }
    default: break;
    }
    return old;
}

} // extern "C"
