/*
 * Runs a decode job as a loop over the files in one input: the pass finds a start, decodes the
 * data and finishes the file, while the session holds the input, output and status. A quit goes to
 * quit_job, which closes and frees by itself, so the function returns at once; when the loop ends
 * otherwise, summary and then free_input follow. poll_interrupts turns the engine's pending
 * requests into a result for its caller.
 */
#include <decode/decode_pass.h>
#include <decode/decode_texts.h>

namespace vme::decode {

void run_decode_pass(DecodeSession& s, DecodePass& pass)
{
    DecodeEngine& engine = s.engine();
    engine.clear_requests();
    s.set_input_ready(true);
    s.set_all_files_ok(true);
    if (!s.open_input()) {
        s.set_input_ready(false);
        s.report(texts::decode_unsuccessful);
        s.summary();
        return;
    }
    bool repeated = false;
    for (;;) {
        const DecodePass::Start found = pass.find_start(repeated);
        if (found == DecodePass::Start::Quit) {
            s.quit_job();
            return;
        }
        if (found == DecodePass::Start::NotFound) {
            // Finding no start is a failure only on the first search; later it means the input
            // holds no further file.
            if (!repeated) {
                s.set_input_ready(false);
                s.report(texts::decode_unsuccessful);
            }
            break;
        }
        repeated = true;
        if (found == DecodePass::Start::Found) {
            const DecodePass::DataEnd end = pass.decode_data();
            if (end == DecodePass::DataEnd::Quit) {
                s.quit_job();
                return;
            }
            if (pass.finish_file(end)) {
                s.report(texts::files_decoded_ok);
            } else {
                s.report(texts::files_may_not_have_decoded);
                s.set_all_files_ok(false);
            }
            if (end == DecodePass::DataEnd::Stopped)
                break;
        }
        if (pass.one_file_per_input())
            break;
        if (engine.quit_requested()) {
            s.quit_job();
            return;
        }
        // The next file of the same input, from where this one ended.
        InputBlockStore& input = s.input();
        if (input.empty() || !input.has_more())
            break;
        input.set_end_of_input(false);
    }
    s.summary();
    s.free_input();
}

Interrupt poll_interrupts(DecodeSession& session)
{
    DecodeEngine& engine = session.engine();
    // Quit wins over stop and stays pending here, while stop_file clears the stop request.
    if (engine.quit_requested())
        return Interrupt::Quit;
    if (engine.stop_requested()) {
        session.stop_file();
        return Interrupt::Stopped;
    }
    return Interrupt::None;
}

} // namespace vme::decode
