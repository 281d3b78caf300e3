/*
 * Keeps the encode services and state together in one unit held by the engine, and copies job
 * values to the engine's own job fields and requests back from them.
 */
#include "engine_encode_state.h"

#include "encode/engine_services.h"
#include "frame/engine.h"

namespace vme::encode {

namespace {

    // The encode unit's state, kept by the engine between jobs.
    struct EncodeUnit {
        EncodeServices services;
        EncodeState state;
    };

} // namespace

EncodeServices& encode_services() { return engine().unit<EncodeUnit>().services; }

EncodeState& engine_encode_state() { return engine().unit<EncodeUnit>().state; }

void publish_state(Engine& e, const EncodeState& state)
{
    e.job.flags.encoding = state.encoding;
    // Cleared first, then the low half is stored as a positive code, then the high half as a
    // negative one; with 0x00020005 the calls pass 0, 5 and -2, so the high half comes last.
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

void collect_requests(Engine& e, EncodeState& state)
{
    // Or-ed so that a stop already noted is not lost; the engine's flag is then cleared because
    // the request has been taken over.
    state.stop = state.stop || e.job.stop_encode;
    e.job.stop_encode = false;
    state.use_caller_percent = e.job.use_caller_percent;
    state.caller_percent = e.job.caller_percent;
}

} // namespace vme::encode
