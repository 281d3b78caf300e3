/*
 * Helpers for a decoding pass, all working on the caller's DecodeSession. emit() copies decoded
 * bytes into the session's output buffer and flushes it as needed, while the others build message
 * texts or deal with a name mismatch, low memory or a wrong checksum. Where such a problem stops
 * the work, the code is recorded and the input marked not ready before control returns.
 */
#include <decode/pass_support.h>
#include <text/ascii.h>

#include <decode/dos_names.h>
#include <decode/output_naming.h>

#include <algorithm>
#include <cstdio>

namespace vme::decode {

namespace {

    // Pads with zeros to four digits, so 42 reads "0042"; snprintf cuts whatever exceeds the seven
    // characters the buffer can hold.
    std::string message_number(int code)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", code);
        return number;
    }

} // namespace

bool emit(DecodeSession& session, std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        // An empty buffer is not flushed, even if the bytes left exceed its size; they are then
        // copied in pieces, one round for each filling. On a failed flush the pieces committed
        // earlier stay committed.
        if (session.fill() > 0 && (session.buffer_needs_flush() || session.fill() + left > kOutputBufferSize)
            && !session.flush_output(true))
            return false;
        const std::span<unsigned char> room = session.output_room();
        const std::size_t take = std::min(left, room.size());
        std::copy_n(bytes.data() + at, take, room.data());
        session.commit_output(take);
        at += take;
    }
    return true;
}

// An empty span means the buffer must be flushed before more is written. Nothing is committed
// here.
std::span<unsigned char> direct_output_room(DecodeSession& session)
{
    if (session.buffer_needs_flush())
        return {};
    return session.output_room();
}

std::string where(std::uint32_t line, const DecodeSession& session)
{
    return std::to_string(line) + " of file \"" + session.display_name() + "\"";
}

std::string attribute_tag_of(std::string_view value)
{
    // A bracket further forward belongs to the name and is not looked at. "file.txt [rh]" gives
    // "[rh]"; without a closing bracket the rest of the value is returned.
    std::string_view tail = value.size() > 8 ? value.substr(value.size() - 8) : value;
    const auto open = tail.find('[');
    if (open == std::string_view::npos)
        return {};
    const auto close = tail.find(']', open);
    return std::string(tail.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1));
}

bool accept_repaired_output_name(DecodeSession& session, int code)
{
    // The repair's output path is the engine's output name while it runs.
    const std::string& repaired = session.engine().output_name();
    // With no separator find_last_of() gives npos, and adding 1 wraps to 0, so the whole name is
    // kept.
    const std::string bare = repaired.substr(repaired.find_last_of("\\:") + 1);
    if (text::to_lower(strip_name_quotes(session.header_name())) == text::to_lower(bare))
        return true;
    const UserMessage ask = message_box("ERROR VME" + message_number(code) + ": Script internal filenames do not match. Abort Script?",
        kMbIconQuestion, kSoundQuestion, kLevelMedium, kMbYesNo, kIdYes);
    // Only a Yes aborts; any other answer accepts the name despite the mismatch.
    if (session.tell(ask, false) != kIdYes)
        return true;
    session.record(code);
    session.set_input_ready(false);
    session.close_abort();
    return false;
}

bool enough_memory(DecodeSession& session, std::uint64_t free_bytes, int code)
{
    if (free_bytes >= kOutputBufferSize)
        return true;
    session.tell_and_report(message_box("ERROR VME" + message_number(code) + ": Memory Allocation Fault.", kMbIconError,
        kSoundError, kLevelEvery, kMbOk, 0, "Velmora Fatal Error"));
    session.record(code);
    session.set_input_ready(false);
    session.set_all_files_ok(false);
    session.summary();
    return false;
}

void report_checksum_mismatch(DecodeSession& session, const ChecksumMismatch& mismatch)
{
    if (session.host().report_open()) {
        session.report(mismatch.report_text);
        session.report(mismatch.listed);
        session.report(mismatch.computed);
    }
    // The box is shown whether or not a report is open.
    session.tell(message_box(mismatch.box_text, kMbIconError, kSoundError, kLevelEvery), false);
    session.record(mismatch.code);
    session.set_input_ready(false);
    session.mark_repair_point();
}

} // namespace vme::decode
