/*
 * Runs the encode of one input file. encode_file prepares the shared EncodeState, builds an
 * EncodeJob and hands it to the encoder found for the code type. The encoder has to call
 * input_check before take, because input_check opens the input and loads the blocks that take
 * consumes; close_part ends an output part. Faults and interrupts lead to AbortEncodeCleanup,
 * which marks the state aborted, frees the input and undoes the output. The result code and the
 * closing text stay in the state after the job is gone.
 */
#include "encode/encode_job.h"

#include "job_text.h"

#include <text/ascii.h>

#include "encode/encode_texts.h"

#include "encode/layout.h"
#include "encode/progress.h"

#include <algorithm>
#include <cstdio>

namespace vme::encode {

using namespace job_text;

// The result packs two codes: the low word keeps the first positive one, the high word the first
// negative one without its sign. A later code does not replace one already there, and 0 clears
// both. After 905, 1705 and -3 the result is 0x00030389, that is 905 and 3.
void EncodeState::set_last_error(int code)
{
    if (code == 0)
        result = 0;
    else if (code > 0 && (result & 0xFFFFu) == 0)
        result |= static_cast<std::uint16_t>(code);
    else if (code < 0 && (result >> 16) == 0)
        result |= std::uint32_t { static_cast<std::uint16_t>(-code) } << 16;
}

std::uint16_t VMEGETPERCENTDATA(const EncodeState& state)
{
    return percent_done(state.progress);
}

EncodeJob::EncodeJob(JobSettings& settings, EncodeState& state, EncodeHost& host, bool to_clipboard)
    : m_settings(settings)
    , m_state(state)
    , m_host(host)
    , m_to_clipboard(to_clipboard)
    , m_out(line_end_of_file_type(static_cast<std::uint16_t>(settings.file_type)))
{
    m_state.aborted = false;
    m_state.stop = false;
    // Noted at the start because the mark in the state can change during the job;
    // AbortEncodeCleanup needs to know whether the output already held earlier files.
    m_continues_all_in_one = settings.all_in_one && !state.all_in_one_start;
}

EncodeJob::~EncodeJob()
{
    m_out.finish_writes();
    // Every part is closed by its encoder; one still open is not complete.
    if (m_output_file && !m_output_file->discard())
        m_output_file->close();
    free_input(); // a read ahead ends before its file closes
}

// Shows the message and then records the code. It does not end the job: the callers here follow it
// with AbortEncodeCleanup.
void EncodeJob::fail(int number, Message message)
{
    m_host.tell_user(message);
    m_state.set_last_error(number);
}

// Opens and measures the input, plans the parts, opens a clipboard or data buffer sink and loads
// the first blocks. When it returns false the cleanup has been done. The codes are built from the
// family: for family 10 an input that cannot be opened gives 1000, an empty one 1001, one too
// large 1002.
bool EncodeJob::input_check(Family family, const Planner& planner, bool attribute_tag_allowed)
{
    const std::string& path = m_state.input_path;
    if (m_settings.dos_attributes && attribute_tag_allowed)
        m_attribute_tag = encode::attribute_tag(m_host.attributes(path).value_or(0));

    m_input_file = m_host.open_input(path);
    if (!m_input_file) {
        fail(family.number * 100, warning(texts::family_input_access_fault(family.number, path), 1));
        AbortEncodeCleanup();
        return false;
    }
    if (m_settings.repairing && !m_input_file->seek(m_settings.repair_offset)) {
        fail(900, fatal(std::string(texts::read_fault)));
        AbortEncodeCleanup();
        return false;
    }
    m_host.write_report("Original File: ", false);
    m_host.write_report(path, true);

    const std::uint64_t file_size = m_input_file->size();
    const std::uint64_t offset = m_settings.repairing ? m_settings.repair_offset : 0;
    // A repair encodes only what follows its offset: 1000 bytes from offset 600 leave 400. An
    // offset at or past the end gives 0 instead of wrapping round, and is then reported as an
    // empty file.
    m_input_size = file_size > offset ? file_size - offset : 0;
    if (m_input_size == 0) {
        fail(family.number * 100 + 1,
            warning(texts::family_input_empty(family.number, path), 0));
        AbortEncodeCleanup();
        return false;
    }
    if (m_input_size > memory_input_limit && !m_settings.swapping) {
        fail(family.number * 100 + 2,
            error_box(texts::family_input_too_large(family.number), 0));
        AbortEncodeCleanup();
        return false;
    }
    m_host.write_report("Original File Size: " + std::to_string(m_input_size), true);
    const auto [plan, estimate] = planner(m_input_size);
    m_plan = plan;
    m_estimate = estimate;
    m_host.write_report("Approximate Encoded File Size (total): " + std::to_string(estimate), true);

    if (m_settings.email_mode)
        m_host.write_report("Encoding E-Mail/Post Data.", true);
    else if (m_settings.data_buffer_mode)
        m_host.write_report("Encoding into Data Buffer.", true);
    if (m_to_clipboard) {
        m_host.write_report("Encoding into the Clipboard.", true);
        // The estimate is approximate, so 32768 bytes are added as a reserve. The sum is made in
        // 64 bits and capped, so that the narrowing cannot wrap to a small size.
        m_clipboard_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(estimate + 32768, UINT32_MAX));
        m_special_sink = m_host.open_clipboard_output(m_clipboard_size);
        if (!m_special_sink) {
            AbortEncodeCleanup();
            return false;
        }
        m_out.set_sink(m_special_sink.get());
    } else if (m_settings.data_buffer_mode) {
        m_special_sink = m_host.open_data_buffer_output();
        if (!m_special_sink) {
            AbortEncodeCleanup();
            return false;
        }
        m_out.set_sink(m_special_sink.get());
    }

    // LoadEncodeInput.
    if (!m_settings.swapping)
        m_host.post_engine_update();
    m_input = std::make_unique<InputBlocks>(*m_input_file, m_input_size,
        InputBlocks::Options { m_settings.swapping, m_settings.swap_window, offset, m_sum_input });
    const bool loaded = m_input->LoadEncodeInput();
    m_state.progress = m_input->progress();
    if (m_settings.swapping)
        m_host.post_engine_update();
    if (!loaded) {
        switch (m_input->fault()) {
        case InputFault::OpenFault:
            fail(903, warning(texts::input_access_fault(path), 1));
            break;
        case InputFault::TooManyBlocks:
            fail(902, fatal(std::string(texts::block_memory_fault)));
            break;
        default:
            fail(900, fatal(std::string(texts::read_fault)));
            break;
        }
        AbortEncodeCleanup();
        return false;
    }
    return true;
}

// Counts n bytes as consumed, then looks for a read fault, an output fault and a stop request, in
// that order, so a fault wins over an interrupt.
EncodeJob::Taken EncodeJob::take(std::uint32_t n)
{
    const Step step = m_input->consume(n);
    switch (step) {
    case Step::SameBlock:
    case Step::Ended:
        break;
    case Step::NextBlock:
    case Step::NextChunk:
        // Pumping messages is what lets a stop request reach m_state.stop before the test below.
        // It happens on a change of block or chunk, not on every call.
        m_state.progress = m_input->progress();
        m_host.pump_messages();
        UpdateProgressText(m_state.input_path);
        break;
    case Step::Failed:
        if (m_input->fault() == InputFault::OpenFault)
            fail(903, warning(texts::input_access_fault(m_state.input_path), 1));
        else
            fail(900, fatal(std::string(texts::read_fault)));
        AbortEncodeCleanup();
        return Taken::Failed;
    }
    // Put calls return no result to the encoder, so a refused write is noticed here. The flush is
    // called for its fault path, which gives the message and cleans up.
    if (m_out.failed()) {
        FlushEncodeOutput();
        return Taken::Failed;
    }
    if (m_state.stop) {
        InterruptEncode();
        return Taken::Interrupted;
    }
    return Taken::Going;
}

void EncodeJob::UpdateProgressText(const std::string& name)
{
    const std::uint16_t percent = percent_done(m_state.progress);
    // The total differs from the file's own percent only when the caller supplies one.
    const std::uint16_t total = m_state.use_caller_percent ? m_state.caller_percent : percent;
    m_host.update_hook_percent(name, percent, total);
    m_state.update_title = progress_title(name, percent, total, m_settings.icon_window);
    m_host.post_engine_update();
    m_host.pump_messages();
}

void EncodeJob::PutOutputLine(std::string_view text, bool to_report)
{
    m_out.PutOutputLine(text);
    if (to_report)
        m_host.write_report(text, true);
}

void EncodeJob::write_header_lines(const HeaderLines& lines)
{
    for (const auto& line : lines)
        PutOutputLine(line.text, line.to_report);
}

bool EncodeJob::FlushEncodeOutput()
{
    // After an abort the waiting text is dropped, so nothing more reaches a sink.
    if (m_state.aborted) {
        m_out.discard();
        return false;
    }
    if (m_out.FlushEncodeOutput())
        return true;
    // Only an output file gets message 905; a failing clipboard or data buffer ends the job
    // without a message from here.
    if (m_output_file && m_out.sink() == m_output_file.get())
        fail(905, error_box(std::string(texts::output_write_fault), 0));
    AbortEncodeCleanup();
    return false;
}

// Ends one output part after flushing it. A clipboard part that is not the last is finished,
// passed to the hook script and followed by a new sink; the last one is left for encode_file to
// finish. The data buffer needs no more than the flush.
bool EncodeJob::close_part(bool last)
{
    if (!FlushEncodeOutput())
        return false;
    if (m_to_clipboard) {
        if (last)
            return true;
        const auto bytes = m_out.part_byte_count();
        if (!m_host.finish_clipboard_output() || !m_host.run_hook_auto_script(m_state.input_path, m_part, m_plan.parts, bytes)) {
            AbortEncodeCleanup();
            return false;
        }
        m_special_sink = m_host.open_clipboard_output(m_clipboard_size);
        if (!m_special_sink) {
            AbortEncodeCleanup();
            return false;
        }
        m_out.set_sink(m_special_sink.get());
        return true;
    }
    if (m_output_file) {
        const bool written = m_output_file->close();
        m_output_file.reset();
        // The output buffer holds a plain pointer to the file, so it has to be cleared along with
        // it.
        m_out.set_sink(nullptr);
        if (!written) {
            fail(1705, warning(std::string(texts::output_disk_fault), 0));
            AbortEncodeCleanup();
            return false;
        }
    }
    return true;
}

void EncodeJob::free_input()
{
    if (m_input)
        m_input->free_blocks();
    if (m_input_file)
        m_input_file->close();
}

// Ends the job early. The file and the sink are reset on the way, so a second call finds no output
// left to undo.
void EncodeJob::AbortEncodeCleanup()
{
    m_state.aborted = true;
    free_input();
    m_out.discard();
    if (m_output_file) {
        if (m_output_file->discard()) {
            // A staged output leaves its name as it was.
        } else if (m_continued_size) {
            // A continued all-in-one output gets back what it held before
            // this file, and stays open for the next file.
            m_output_file->truncate(*m_continued_size - m_removed_tail.size());
            // The tail taken off before this file was added goes back: with 5000 bytes held
            // earlier and a tail of 40, the file is cut to 4960 and the 40 bytes follow.
            m_output_file->write(std::span<const char>(m_removed_tail.data(), m_removed_tail.size()));
            m_output_file->close();
        } else {
            // The part in progress is incomplete: it does not stay behind.
            m_output_file->close();
            m_host.remove_file(m_output_path);
        }
        m_output_file.reset();
    }
    m_out.set_sink(nullptr);
    // Only an all-in-one output that this job began starts anew; one that
    // holds earlier files is continued by the next job.
    if (!m_continues_all_in_one)
        m_state.all_in_one_start = true;
    if (m_to_clipboard && m_special_sink) {
        m_special_sink.reset();
        m_host.discard_clipboard_output();
    }
    m_special_sink.reset();
}

// Writes its own closing text and report lines, so no summary is due after it. A long path is cut
// to fit the 512-byte text.
void EncodeJob::InterruptEncode()
{
    m_state.stop = false;
    char text[512];
    std::snprintf(text, sizeof text, "Velmora Interrupt: %d%s of %s processed...", int { percent_done(m_state.progress) }, "%",
        m_state.input_path.c_str());
    m_state.done_text = text;
    m_host.write_report("<<<" + m_state.done_text + ">>>", true);
    m_host.write_report(dashes(), true);
    m_state.set_last_error(909);
    AbortEncodeCleanup();
    m_state.update_title = "Velmora";
    m_host.post_engine_update();
}

void EncodeJob::EncodeSummary()
{
    m_host.write_report(m_settings.all_in_one ? "==" : dashes(), true);
    // The abort is tested first, so that a failed job in any mode does not claim success.
    if (m_state.aborted)
        m_state.done_text = "File encode unsuccessful...";
    else if (m_settings.email_mode)
        m_state.done_text = "E-Mail/Post data encode successful...";
    else if (m_to_clipboard)
        m_state.done_text = m_state.input_path + " encoded into the Clipboard...";
    else if (m_settings.data_buffer_mode)
        m_state.done_text = m_state.input_path + " encoded into Data Buffer...";
    else
        m_state.done_text = m_state.input_path + " encoded into " + std::to_string(m_part) + " file(s)...";
    m_state.update_title = "Velmora";
    m_host.post_engine_update();
}

// The settings come by value, so the corrections made here for e-mail mode and the code type do
// not reach the caller.
std::uint32_t encode_file(JobSettings settings, EncodeState& state, EncodeHost& host, bool to_clipboard,
    const std::string& input_file, const std::vector<std::pair<int, Encoder>>& encoders)
{
    state.set_last_error(0);
    state.done_text = "Process not completed...";
    state.clipboard_bytes = 0;
    host.delete_hook_script_data();
    state.encoding = true;
    if (settings.email_mode)
        settings.file_type = 0;
    // Only the low byte is compared, but an unknown type resets the whole value to 0.
    if ((settings.code_type & 0xFF) > 6)
        settings.code_type = 0;
    // Kept because the directory may change during the job; it is set back afterwards.
    const std::string directory = host.current_directory();
    state.input_path = text::to_lower(input_file);

    // Copied out of the job for the hook script, which runs after the inner block has destroyed
    // the job and so closed its files.
    std::uint32_t last_part = 0, total_parts = 0, part_bytes = 0;
    {
        EncodeJob job(settings, state, host, to_clipboard);
        const int code_type = settings.code_type & 0xFF;
        const auto found = std::find_if(encoders.begin(), encoders.end(), [&](const auto& e) { return e.first == code_type; });
        if (found != encoders.end()) {
            found->second(job);
        } else {
            state.set_last_error(908);
            job.AbortEncodeCleanup();
            job.EncodeSummary();
        }
        last_part = job.part();
        total_parts = job.total_parts();
        part_bytes = job.out().part_byte_count();
        if (to_clipboard && !state.aborted) {
            // The clipboard is finished while the job, which owns the sink, still exists.
            if (!host.finish_clipboard_output())
                state.aborted = true;
        }
    }
    host.set_current_directory(directory);
    if (to_clipboard && (state.result & 0xFFFFu) == 0)
        host.run_hook_auto_script(state.input_path, last_part, total_parts, part_bytes);

    host.delete_hook_script_data();
    state.progress = {};
    state.output_name.clear();
    state.input_path.clear();
    state.encoding = false;
    return state.result;
}

} // namespace vme::encode
