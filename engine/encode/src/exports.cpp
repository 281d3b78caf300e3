// The engine's exports of encoding, reports and progress.
#include "encode/engine_services.h"
#include "engine_encode_host.h"
#include "engine_encode_state.h"
#include "engine_report_io.h"

#include "frame/engine.h"

#include <decode/decode_engine.h>
#include <decode/decode_services.h>
#include <formats/pass_table.h>

#include <vmengine.h>

#include <cstring>

namespace vme::encode {

namespace {

// Fills the encode state from the engine, runs the job, publishes the state back and then clears
// the switches that hold for one job. The hook and the exported function both come here, so they
// behave alike.
std::int32_t run_encode(std::int16_t to_clipboard, const char* input_file)
{
    Engine& e = engine();
    EncodeState& state = engine_encode_state();
    const JobSettings settings = job_settings(e);
    state.all_in_one_start = e.settings.encode.all_one_start_mark != 0;
    state.use_caller_percent = e.job.use_caller_percent;
    state.caller_percent = e.job.caller_percent;
    if (e.email_record) {
        state.email_record.flag = e.email_record->flag;
        state.email_record.parts = e.email_record->parts;
        // strnlen stops at the size of the field, so a path that fills its array without a closing
        // zero is not read past the end.
        state.email_record.path.assign(e.email_record->path, strnlen(e.email_record->path, sizeof e.email_record->path));
        state.email_record.subject.assign(e.email_record->subject, strnlen(e.email_record->subject, sizeof e.email_record->subject));
    }
    e.job.stop_encode = false;
    e.job.clipboard_output = to_clipboard != 0;

    EngineEncodeHost host(e);
    const std::uint32_t result = encode_file(settings, state, host, to_clipboard != 0, input_file ? input_file : "",
        pass_table(e).encode_passes());

    publish_state(e, state);
    // Only the low byte is tested: 7 goes back to 0, which is UU, while 0x0103 has the low byte 3
    // and stays.
    if ((e.settings.encode.code_type & 0xFF) > 6)
        e.settings.encode.code_type = 0;
    // The caller's record is overwritten only in email mode and when serialise gives bytes;
    // otherwise it keeps its contents. The copy takes the full size of EMailPostData, so the bytes
    // must cover it.
    if (settings.email_mode && e.email_record) {
        if (const auto bytes = state.email_record.serialise())
            std::memcpy(&*e.email_record, bytes->data(), sizeof(::EMailPostData));
    }
    if (e.hooks.forget_paste_target)
        e.hooks.forget_paste_target();
    // Clipboard output and email mode end with the job; email mode must be set again before the
    // next one.
    e.job.clipboard_output = false;
    e.settings.encode.email_mode = false;
    return static_cast<std::int32_t>(result);
}

// Asks a running job to stop and returns without waiting for it.
void encode_cleanup()
{
    Engine& e = engine();
    EncodeState& state = engine_encode_state();
    // A running job ends at its next check and cleans up after itself.
    if (state.encoding)
        state.stop = true;
    // The flag is set in the state and in the settings, because run_encode derives the state's
    // flag from the setting at the next job.
    state.all_in_one_start = true;
    e.settings.encode.all_one_start_mark = 1;
}

// The io object lives for this one call; its destructor puts the report paths and flags back into
// the engine after the result is known.
bool write_report(int kind, int new_line, const std::string& text)
{
    EngineReportIo io(engine());
    return io.reports().VMEWRITEREPORT(kind, new_line, text);
}

// Binds the encode unit into the engine when the library is loaded.
const bool bound = [] {
    // This runs while the library's static objects are initialised, so engine() must already work
    // at that point.
    EngineHooks& hooks = engine().hooks;
    hooks.encode_file = run_encode;
    hooks.encode_cleanup = encode_cleanup;
    hooks.write_report = write_report;
    return true;
}();

} // namespace

} // namespace vme::encode

using namespace vme;
using namespace vme::encode;

int32_t VMEENCODEFILE(int16_t toClipboard, const char* inputFile)
{
    return run_encode(toClipboard, inputFile);
}

uint16_t VMEGETPERCENTDATA(void)
{
    Engine& e = engine();
    // While the decoding flag is set the percentage is the decoder's; at other times it comes from
    // the encode state, even with no job running.
    if (e.job.flags.decoding)
        return static_cast<std::uint16_t>(decode::library_decode_engine().file_percent());
    return vme::encode::VMEGETPERCENTDATA(engine_encode_state());
}

int16_t VMEOPENREPORT(int16_t encode, const char* dir)
{
    // A null directory is passed on as an empty string.
    EngineReportIo io(engine());
    return io.reports().VMEOPENREPORT(encode != 0, dir ? dir : "") ? 1 : 0;
}

int16_t VMEWRITEREPORT(int16_t kind, int16_t newLine, const char* text)
{
    EngineReportIo io(engine());
    return io.reports().VMEWRITEREPORT(kind, newLine, text ? text : "") ? 1 : 0;
}

void VMEVIEWNOW(const char* path)
{
    Engine& e = engine();
    EngineReportIo io(e);
    io.reports().VMEVIEWNOW(path ? path : "", e.settings.general.viewer_option);
}

void VMEVIEWREPORT(int16_t encode)
{
    Engine& e = engine();
    EngineReportIo io(e);
    io.reports().VMEVIEWREPORT(encode != 0, e.settings.general.viewer_option);
}
