/*
 * Carries input lines and decoded bytes between a decode session and a line-based decoder, and
 * handles the checks that can end a pass early. A decoder first passes enough_memory, then repeats
 * a cycle: read_line stops on the line break, the decoder makes bytes, emit buffers them,
 * poll_interrupts looks for requests and next_line crosses the break. No state is kept here
 * between calls; the cursor belongs to the input store and the rest to the session and its engine.
 * When enough_memory or accept_repair_name returns false, the code is already recorded and the
 * input marked not ready.
 */
#include "decode_common.h"

#include <decode/dos_names.h>
#include <decode/output_naming.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vme::mac::detail {

using namespace vme::decode;

InputLine read_line(InputBlockStore& input, std::size_t max)
{
    InputLine line;
    line.start = input.position();
    if (input.empty() || input.end_of_input())
        return line;
    // The limit is tested before the break: with max 255, a line of exactly 255 characters returns
    // has_break false, and the next call returns empty text with has_break true.
    while (line.text.size() < max) {
        const unsigned char c = input.current();
        if (is_line_break(c)) {
            line.has_break = true;
            return line;
        }
        line.text.push_back(static_cast<char>(c));
        if (!input.advance())
            return line;
    }
    return line;
}

bool next_line(InputBlockStore& input)
{
    if (input.empty() || input.end_of_input())
        return false;
    const int breaks = skip_line_breaks(input);
    // At the end of the input this is still true if breaks were skipped and the cursor came to
    // rest on an ordinary character.
    return !input.end_of_input() || (breaks > 0 && !is_line_break(input.current()));
}

bool emit(DecodeSession& session, std::span<const std::uint8_t> bytes)
{
    // The bytes of one call stay together in the buffer whenever they fit,
    // so that a decoder can still take back its last bytes.
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        // An empty buffer is never flushed, even for an oversized call. With 16000 of 16384 bytes
        // filled, 500 more would make 16500, so the flush comes first and the 500 stay together.
        if (session.fill() > 0 && (session.buffer_needs_flush() || session.fill() + left > kOutputBufferSize)
            && !session.flush_output(true))
            return false;
        const std::size_t take = std::min(left, kOutputBufferSize - session.fill());
        for (std::size_t i = 0; i < take; ++i)
            session.put_byte(bytes[at + i]);
        at += take;
    }
    return true;
}

UserMessage box(std::string text, unsigned icon, int sound, int level, unsigned buttons, int answer, std::string caption)
{
    // The fields are filled by position, and their order differs from the parameters: answer comes
    // before level here. The icon goes in twice, once joined with the buttons and once alone.
    return UserMessage { std::move(text), std::move(caption), buttons | icon, icon, sound, answer, level };
}

std::string where(std::uint32_t line, const DecodeSession& session)
{
    return std::to_string(line) + " of file \"" + session.display_name() + "\"";
}

Interrupt poll_interrupts(DecodeSession& session)
{
    DecodeEngine& engine = session.engine();
    // Quit wins when both requests are set. It is only reported to the caller, while a stop is
    // carried out here through stop_file.
    if (engine.quit_requested())
        return Interrupt::Quit;
    if (engine.stop_requested()) {
        session.stop_file();
        return Interrupt::Stopped;
    }
    return Interrupt::None;
}

std::string attribute_tag_of(std::string_view value)
{
    // "name [AR]" is cut to "ame [AR]" and gives "[AR]". A "[" further back than 8 characters is
    // not found and gives an empty string; a missing "]" keeps the rest of the tail.
    std::string_view tail = value.size() > 8 ? value.substr(value.size() - 8) : value;
    const auto open = tail.find('[');
    if (open == std::string_view::npos)
        return {};
    const auto close = tail.find(']', open);
    return std::string(tail.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1));
}

namespace {

std::string message_number(int code)
{
    char number[8];
    std::snprintf(number, sizeof number, "%04d", code);
    return number;
}

} // namespace

bool accept_repair_name(DecodeSession& session, int code)
{
    // The repair's output path is the engine's output name while it runs.
    const std::string& repaired = session.engine().output_name();
    // Without a backslash or colon, find_last_of returns npos, and npos + 1 wraps to 0, which
    // keeps the whole name.
    const std::string bare = repaired.substr(repaired.find_last_of("\\:") + 1);
    if (lower_ascii(strip_name_quotes(session.header_name())) == lower_ascii(bare))
        return true;
    const UserMessage ask = box("ERROR VME" + message_number(code) + ": Script internal filenames do not match. Abort Script?",
        kMbIconQuestion, kSoundQuestion, kLevelMedium, kMbYesNo, kIdYes);
    // The question is whether to abort, so Yes abandons the file and any other answer lets the
    // repair continue.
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
    session.tell_and_report(box("ERROR VME" + message_number(code) + ": Memory Allocation Fault.", kMbIconError, kSoundError,
        kLevelEvery, kMbOk, 0, "Velmora Fatal Error"));
    session.record(code);
    session.set_input_ready(false);
    session.set_all_files_ok(false);
    session.summary();
    return false;
}

} // namespace vme::mac::detail
