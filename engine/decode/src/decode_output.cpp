// Decoded output: the output name and directory, existing files, the
// output buffer, the part sequence across input files, repair points,
// closing, interrupts and the end of a decoder's run.
#include <text/ascii.h>
#include <decode/decode_texts.h>
#include <decode/decode_session.h>

#include <decode/dos_names.h>
#include <decode/output_naming.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vme::decode {

namespace {

    UserMessage warning(std::string text, int level = kLevelHigh)
    {
        return UserMessage { std::move(text), "Velmora", kMbOk | kMbIconWarning, kMbIconWarning, kSoundWarning, 0, level };
    }

    UserMessage error(std::string text, int level = kLevelHigh)
    {
        return UserMessage { std::move(text), "Velmora", kMbOk | kMbIconError, kMbIconError, kSoundError, 0, level };
    }

    // An empty directory and one ending in a colon stay as they are, so that a file name can be
    // appended directly: "c:\out" becomes "c:\out\", while "c:" is kept.
    std::string with_backslash(std::string dir)
    {
        if (!dir.empty() && dir.back() != '\\' && dir.back() != ':')
            dir += '\\';
        return dir;
    }

    // A marked offset must be greater than kRepairMinimum before a script is made, so stepping
    // back by kRepairBackUp cannot go below zero: the lowest start is 2049 - 1024 = 1025.
    constexpr std::uint64_t kRepairMinimum = 2048;
    constexpr std::uint64_t kRepairBackUp = 1024;

    constexpr std::size_t kPageSize = 4096;
    // Staged bytes are written once they pass kOutputWriteSize; the buffer
    // behind them needs its own room.
    constexpr std::size_t kStagingSize = kOutputWriteSize + kPageSize + kOutputBufferSize;

} // namespace

DecodeSession::DecodeSession(DecodeEngine& engine, CodeType code_type, InputKind kind, std::string input_path, bool dump)
    : m_engine(engine)
    , m_code_type(code_type)
    , m_kind(kind)
    , m_input_path(std::move(input_path))
    , m_dump_requested(dump)
    , m_staging(std::make_unique_for_overwrite<unsigned char[]>(kStagingSize))
    , m_buffer(m_staging.get())
{
    set_input_identity();
}

DecodeSession::~DecodeSession() = default;

int DecodeSession::tell(const UserMessage& message, bool also_report)
{
    int answer = host().tell_user(message, settings().interaction_level);
    if (also_report)
        report(message.text);
    return answer;
}

void DecodeSession::report(std::string_view text, bool new_line)
{
    host().write_report(text, new_line);
}

// ---------------------------------------------------------------- names

bool DecodeSession::name_dialog_loop(std::string& name, int mode, bool after_refusal)
{
    // The name the user types must pass the same check as a header name,
    // so no typed path can leave the output directory either. A form that
    // hands back the refused name unchanged (or keeps refusing) gets an
    // automatic name instead of being asked forever.
    for (int attempt = 0;; ++attempt) {
        std::optional<std::string> typed = host().ask_file_name(name);
        // Cancelling ends the file here: close_abort ends the input, and false tells the callers
        // to return without a name. In mode 1 it also asks the whole job to quit, and after a
        // refused name the 408 is recorded as negative.
        if (!typed) {
            report("User did not select new file name...file skipped.");
            if (mode == 1)
                m_engine.m_quit = true;
            if (after_refusal)
                record(-408);
            close_abort();
            return false;
        }
        std::string chosen = text::to_lower(*typed);
        report("User selected output filename: " + chosen);
        if (is_valid_file_name(chosen)) {
            name = chosen;
            return true;
        }
        record(408);
        tell(warning(texts::error_0408_illegal_dos_input_filename), false);
        report("\"" + chosen + "\" is an invalid DOS filename.");
        // attempt starts at 0, so the ninth refused name ends the asking even when every answer
        // differs. name is replaced only at the bottom of the loop, so here it still holds the
        // suggestion the form was given.
        if (chosen == text::to_lower(name) || attempt >= 8) {
            name = auto_create_name(chosen, text::to_lower(m_bare_name));
            report("Velmora auto-create filename: \"" + name + "\"");
            return true;
        }
        name = chosen;
    }
}

bool DecodeSession::decide_output_name(int mode)
{
    std::string name = strip_name_quotes(m_header_name);
    FileType type = detect_file_type();
    const bool high = settings().interaction_level == kLevelHigh;
    // With name_first set the user is asked even when the header gives a good name. Otherwise only
    // an empty or placeholder name is replaced: through the dialog at the high level, by an
    // automatic name below it. A bare name "pic" and an extension ".gif" give the suggestion
    // "pic.gif".
    if (settings().name_first || name.empty() || name == kSearchingName) {
        if (name.empty() || name == kSearchingName)
            name = m_bare_name + type.extension;
        name = text::to_lower(name);
        host().play_sound(kMbIconQuestion, kSoundQuestion);
        if (settings().name_first || high) {
            if (!name_dialog_loop(name, mode, false))
                return false;
        } else {
            name = auto_create_name(name, m_bare_name);
            report("Velmora auto-create filename: \"" + name + "\"");
        }
    }
    name = text::to_lower(name);
    if (!is_valid_file_name(name)) {
        tell(warning(texts::error_0408_illegal_dos_input_filename), false);
        report("\"" + name + "\" is an invalid DOS filename.");
        record(408);
        if (high) {
            if (!name_dialog_loop(name, mode, true))
                return false;
        } else {
            name = auto_create_name(name, text::to_lower(m_bare_name));
            report("Velmora auto-create filename: \"" + name + "\"");
        }
    }
    m_header_name = name;
    report("File being Decoded: " + name);
    return true;
}

std::string DecodeSession::choose_directory()
{
    const DecodeJobSettings& s = settings();
    // A set directory that does not exist falls through to asking the user, and a cancelled or
    // missing choice falls back to the input's directory. m_input_dir is returned without
    // with_backslash, so it must already be empty or end in a separator, because open_output
    // appends the name directly.
    switch (s.dir_option) {
    case 2:
        if (files().directory_exists(s.set_directory))
            return with_backslash(s.set_directory);
        record(409);
        tell_and_report(warning(texts::error_0409_decoded_file_set_directory_is_invalid));
        [[fallthrough]];
    case 1: {
        std::optional<std::string> chosen = host().ask_directory("Decoding: " + m_header_name, m_input_dir);
        if (chosen && files().directory_exists(*chosen))
            return with_backslash(*chosen);
        return m_input_dir;
    }
    default:
        return m_input_dir;
    }
}

// What to do about an output file that exists already.
DecodeSession::ExistingChoice DecodeSession::decide_existing(std::string& name)
{
    // Each continue asks again about the same file, so it is taken only where a user can answer;
    // with auto_overwrite or a lower level those branches return Abandon. A decision of 0 reaches
    // the default case, which makes up a name. TryName sends open_output back to test the new
    // name, since that may exist too.
    for (;;) {
        int decision = 0; // an automatic name
        if (settings().auto_overwrite)
            decision = kExistsOverwrite;
        else if (settings().interaction_level == kLevelHigh)
            decision = host().ask_file_exists("\"" + name + "\" exists...!");
        switch (decision) {
        case kExistsOverwrite: {
            int attributes = files().attributes(m_output_path).value_or(kAttrArchive);
            if (attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem)) {
                UserMessage ask { "\"" + name + "\" is System, Hidden or Read Only...continue with overwrite!?!",
                    "Decode Output File", kMbYesNoCancel | kMbIconQuestion | kMbDefButton2, kMbIconQuestion,
                    kSoundQuestion, kIdNo, kLevelEvery };
                int answer = tell(ask, false);
                if (answer == kIdCancel) {
                    report("\"" + name + "\" not overwritten.");
                    return ExistingChoice::Abandon;
                }
                if (answer != kIdYes) {
                    if (settings().auto_overwrite || settings().interaction_level != kLevelHigh)
                        return ExistingChoice::Abandon; // asking again would ask nobody
                    continue;
                }
                report("Attempting to overwrite System, Hidden or Read Only file.");
                if (!files().set_attributes(m_output_path, kAttrArchive)) {
                    tell(warning(texts::error_0410_file_attributes_cannot_be_modified_on,
                             kLevelEvery),
                        false);
                    report("File Attributes could not be changed...overwrite aborted.");
                    record(410);
                    if (settings().auto_overwrite || settings().interaction_level != kLevelHigh)
                        return ExistingChoice::Abandon;
                    continue;
                }
            }
            report("File overwritten.");
            return ExistingChoice::Create;
        }
        case kExistsRename: {
            host().play_sound(kMbIconQuestion, kSoundQuestion);
            std::optional<std::string> typed = host().ask_file_name(name);
            // The same name again would only bring the same question back.
            if (!typed || text::to_lower(*typed) == text::to_lower(name)) {
                report("User did not select new file name...file skipped.");
                return ExistingChoice::Abandon;
            }
            std::string chosen = text::to_lower(*typed);
            report("User selected output filename: " + chosen);
            if (!is_valid_file_name(chosen)) {
                record(408);
                report("\"" + chosen + "\" is an invalid DOS filename.");
                continue;
            }
            name = chosen;
            return ExistingChoice::TryName;
        }
        case kExistsSkip:
            report("\"" + name + "\" skipped.");
            return ExistingChoice::Skip;
        case kExistsCancel:
            report("\"" + name + "\" skipped.");
            host().send_suite_command(24, 3);
            return ExistingChoice::Skip;
        default: {
            std::string dir = m_output_dir;
            name = auto_create_name(name, text::to_lower(m_bare_name),
                [&](const std::string& candidate) { return files().file_exists(dir + candidate); });
            report("Velmora auto-create filename: \"" + name + "\"");
            return ExistingChoice::TryName;
        }
        }
    }
}

bool DecodeSession::accept_repair_name()
{
    // The names are compared without quotes and without regard to case. On a mismatch, Yes gives
    // the file up with 501, while any other answer carries on with the repair under the differing
    // name.
    if (text::to_lower(strip_name_quotes(m_header_name)) == text::to_lower(m_engine.m_repair_name))
        return true;
    UserMessage ask { texts::error_0501_script_internal_filenames_do_not_match, "Velmora",
        kMbYesNo | kMbIconQuestion, kMbIconQuestion, kSoundQuestion, kIdYes, kLevelMedium };
    if (tell(ask, false) != kIdYes)
        return true;
    record(501);
    m_input_ready = false;
    close_abort();
    return false;
}

bool DecodeSession::open_output()
{
    if (repairing()) {
        // The repair unit opened the damaged file at the repair offset; the
        // decoded bytes overwrite it from there.
        if (!m_engine.m_repair_file) {
            record(411);
            tell_and_report(warning(texts::error_0411_can_t_access_decode_output_file, kLevelMedium));
            close_abort();
            m_input_ready = false;
            return false;
        }
        // Bytes staged for an earlier output must reach it before m_output is replaced. The move
        // takes the file from the engine, so a later call ends with 411 unless m_repair_file has
        // been set again.
        restart_output();
        m_output = std::move(m_engine.m_repair_file);
        m_output_path = m_engine.m_repair_path;
        m_complete = false;
        m_input_ready = true;
        m_engine.m_last_output = m_output_path;
        if (settings().log_decodes)
            m_engine.m_log.add(m_output_path);
        m_part = split_part_number(m_bare_name, m_extension, settings().sort_by_extension != 0);
        m_display_name = text::to_lower(m_bare_name + m_extension);
        m_engine.m_input_display = m_display_name;
        post_update();
        return true;
    }
    std::string name = m_header_name;
    for (;;) {
        m_output_dir = text::to_lower(choose_directory());
        m_output_path = m_output_dir + name;
        if (!files().file_exists(m_output_path))
            break;
        report("\"" + name + "\" exists...!");
        host().play_sound(kMbIconQuestion, kSoundQuestion);
        ExistingChoice choice = decide_existing(name);
        if (choice == ExistingChoice::Create)
            break;
        if (choice == ExistingChoice::Abandon || choice == ExistingChoice::Skip) {
            close_abort();
            if (choice == ExistingChoice::Skip)
                m_input_ready = false;
            return false;
        }
    }
    m_header_name = name;
    m_complete = false;
    // A session can open several outputs in turn. A stale m_output_cut would have the new file
    // discarded on closing, and a stale m_write_failed would keep its own failed close from being
    // reported.
    m_write_failed = false;
    m_output_cut = false;
    restart_output();
    // An input is never written over, whatever name leads to it.
    if (!is_an_input(m_output_path))
        m_output = files().create(m_output_path);
    if (!m_output) {
        record(411);
        tell_and_report(warning(texts::error_0411_can_t_access_decode_output_file, kLevelMedium));
        close_abort();
        m_input_ready = false;
        return false;
    }
    m_input_ready = true;
    m_engine.m_last_output = m_output_path;
    if (settings().log_decodes)
        m_engine.m_log.add(m_output_path);
    m_part = split_part_number(m_bare_name, m_extension, settings().sort_by_extension != 0);
    m_display_name = text::to_lower(m_bare_name + m_extension);
    m_engine.m_input_display = m_display_name;
    post_update();
    return true;
}

// A new output starts with an empty buffer; bytes flushed for an output
// still open are written to it first.
void DecodeSession::restart_output()
{
    // The wait comes first because the helper may still be writing to m_output and sets
    // m_background_written when done; resetting the flag earlier would let an old result reach the
    // new output.
    wait_for_writes();
    m_background_written = true;
    if (m_output && m_staged > 0)
        m_output->write(m_staging.get(), m_staged);
    m_staged = 0;
    m_buffer = m_staging.get();
    m_fill = 0;
}

bool DecodeSession::is_an_input(const std::string& path)
{
    return std::any_of(m_inputs.begin(), m_inputs.end(), [&](const FileIdentity& input) { return files().names_file(path, input); });
}

bool DecodeSession::flush_output(bool show_error)
{
    // Nothing is copied: the filled bytes become staged and m_buffer moves behind them. With 100
    // bytes staged and 50 filled, m_staged becomes 150 and the next bytes go to offset 150, so a
    // pointer taken from m_buffer before a flush must not be used after it. Without an open output
    // the bytes are dropped and true is returned; false means a failed write.
    std::size_t count = m_fill;
    m_fill = 0;
    if (count == 0 || !m_output)
        return true;
    m_staged += count;
    m_buffer = m_staging.get() + m_staged;
    return m_staged < kOutputWriteSize || write_staged(false, show_error);
}

// Writes the staged bytes: all of them, or the whole pages among them with
// the rest kept at the front for the next write.
bool DecodeSession::write_staged(bool all, bool show_error)
{
    wait_for_writes();
    // Partial writes are whole pages: 10000 staged bytes give a count of 8192 and leave 1808 for
    // the next time. With all set, as on closing, the tail goes too.
    const std::size_t count = all ? m_staged : m_staged / kPageSize * kPageSize;
    // The helper's result is read and reset in one step, so a failed write is handled once, by the
    // write_staged that follows it. The bytes staged since then are dropped, because they would
    // come after a gap in the file.
    if (!std::exchange(m_background_written, true)) {
        m_staged = 0;
        m_buffer = m_staging.get();
        write_failed(show_error);
        return false;
    }
    if (!all && count > 0 && m_output && m_output->writes_in_background()) {
        // The pages go to the helper; the bytes behind them start the other block.
        if (!m_spare_staging)
            m_spare_staging = std::make_unique_for_overwrite<unsigned char[]>(kStagingSize);
        // After the swap m_spare_staging owns the pages being written and must stay untouched
        // until wait_for_writes, while the tail sits at the front of the new m_staging. The job
        // holds plain pointers to that block and to the file, so both must outlive it; this is why
        // write_staged begins by waiting.
        const std::size_t kept = m_staged - count;
        std::memcpy(m_spare_staging.get(), m_staging.get() + count, kept);
        std::swap(m_staging, m_spare_staging);
        m_staged = kept;
        m_buffer = m_staging.get() + m_staged;
        m_writing = true;
        m_writer.post([this, file = m_output.get(), data = m_spare_staging.get(), count] {
            m_background_written = file->write(data, count);
        });
        return true;
    }
    const bool written = count == 0 || !m_output || m_output->write(m_staging.get(), count);
    const std::size_t kept = written ? m_staged - count : 0;
    if (kept > 0)
        std::memmove(m_staging.get(), m_staging.get() + count, kept);
    m_staged = kept;
    m_buffer = m_staging.get() + m_staged;
    if (written)
        return true;
    write_failed(show_error);
    return false;
}

// Returns once a write handed to the helper is done (its result is kept
// for the next write_staged).
void DecodeSession::wait_for_writes()
{
    if (!m_writing)
        return;
    m_writer.finish();
    m_writing = false;
}

// A write that did not reach the disk: the output is cut and its data ends.
void DecodeSession::write_failed(bool show_error)
{
    // m_output_cut makes close_output_file discard an output still open and keeps
    // write_repair_script from making a script. Marking the end of input ends the data for the
    // decoding. show_error decides only about the message; 412 is recorded either way.
    m_write_failed = true;
    m_output_cut = true;
    if (show_error)
        tell_and_report(error(texts::error_0412_error_writing_to_decode_output_file));
    record(412);
    m_input_ready = false;
    m_store.set_end_of_input(true);
}

// ---------------------------------------------------------------- damage

void DecodeSession::mark_repair_point()
{
    // Only the first damage in a file is kept, so a repair starts from the earliest point. The
    // offset counts the bytes in the file plus those staged: 8192 written and 1000 staged give
    // 9192, and bytes still filling the buffer are left out. Without the wait, size would be read
    // while the helper is writing.
    if (m_repair_marked || repairing())
        return;
    m_repair_marked = true;
    wait_for_writes();
    m_repair_offset = m_output ? m_output->size() + m_staged : 0;
}

void DecodeSession::write_repair_script()
{
    // A damage offset of 9192 gives a script starting at 8168; a cut output gets none. This must
    // follow close_output_file, which may still set m_output_cut. The mark is cleared in either
    // case, ready for the next output.
    if (m_repair_marked && m_repair_offset > kRepairMinimum && !m_output_cut)
        host().create_repair_script(m_output_path, static_cast<std::uint32_t>(m_repair_offset - kRepairBackUp),
            code_number(m_code_type));
    m_repair_marked = false;
    m_repair_offset = 0;
}

void DecodeSession::report_bad_line(InputPosition position, bool with_clipboard)
{
    // The input is moved to the bad line and then restored, so decoding can go on from where it
    // was. The end mark is cleared because the input may already have ended when the error is
    // noticed. If the seek fails, an empty word is reported.
    InputBlockStore::Mark mark = m_store.save();
    std::string word;
    if (m_store.seek(position)) {
        m_store.set_end_of_input(false);
        word = read_word(m_store, 255).text;
    }
    m_store.restore(mark);
    report("Line which may have caused an Error: " + word);
    if (with_clipboard)
        host().put_on_clipboard(word);
}

void DecodeSession::close_output_file(bool show_error)
{
    // When flush_output fails, the staged bytes have already been dropped, so there is nothing
    // left to write. Either way no helper write is running afterwards, which the reset of m_output
    // below depends on.
    if (flush_output(show_error))
        write_staged(true, show_error);
    if (!m_output)
        return;
    // A window of a swapped input that could not be read ended its data early.
    if (!m_output_cut && m_store.last_error() != InputError::None) {
        m_output_cut = true;
        record(420);
        tell_and_report(warning(texts::error_0420_can_t_access_decode_input_file + m_input_path + "\""));
        m_input_ready = false;
    }
    // A part file read after the output was opened may be the output's own name.
    if (!m_output_cut && !repairing() && is_an_input(m_output_path)) {
        m_output_cut = true;
        record(411);
        tell_and_report(warning(texts::error_0411_can_t_access_decode_output_file, kLevelMedium));
        m_input_ready = false;
    }
    // The checks above must come first, because a cut output has to be discarded instead of closed
    // under its name. close is still called when discard gives false, but its failure is reported
    // only if no earlier error was.
    const bool dropped = m_output_cut && m_output->discard();
    // A file that did not take its name: nothing of it is there.
    if (!dropped && !m_output->close() && !m_output_cut && !m_write_failed)
        write_failed(show_error);
    m_output.reset();
}

void DecodeSession::close_abort()
{
    m_store.set_end_of_input(true);
    close_output_file(false);
    write_repair_script();
    // A swapped input reaches its dump window by window; once every byte
    // has passed (the size test of finish_dump) the move is complete even
    // though this file failed, as it is for an input held whole.
    if (m_dump_active)
        finish_dump(m_store.swapping());
}

void DecodeSession::close_file()
{
    bool was_open = m_output != nullptr;
    close_output_file(true);
    write_repair_script();
    if (!was_open)
        return;
    // The path was added on opening, so this second add marks it complete. A failed write or close
    // has cleared m_input_ready by now, which keeps the mark away.
    if (m_complete && m_input_ready && settings().log_decodes)
        m_engine.m_log.add(m_output_path);
    if (!files().set_attributes(m_output_path, m_attributes))
        m_attributes = kAttrArchive;
}

// ---------------------------------------------------------------- parts

bool DecodeSession::next_input_file()
{
    // Decoded bytes are flushed before the input changes; a failed write has ended the data, so no
    // further part is opened. A data buffer has no following part, and a clipboard input returns
    // true at once, without a search for a file.
    if (m_fill > 0 && !flush_output(true))
        return false;
    free_input();
    if (m_kind == InputKind::Buffer) {
        m_store.set_end_of_input(true);
        return false;
    }
    if (m_kind == InputKind::Clipboard)
        return true;

    std::string directory = m_input_dir;
    std::vector<NextPartCandidate> candidates;
    // An EMBL part names its follower in its "include" line.
    if (!m_include_name.empty() && is_valid_file_name(text::to_lower(m_include_name)))
        candidates.push_back({ text::to_lower(m_include_name), m_part.base });
    else
        candidates = next_part_candidates(m_part, m_extension);
    m_include_name.clear();

    for (;;) {
        for (const NextPartCandidate& candidate : candidates) {
            std::string path = text::to_lower(directory + candidate.file_name);
            if (files().file_exists(path)) {
                m_input_path = path;
                // The extension keeps its dot: "pic.002" gives "pic" and ".002". Without a dot,
                // substr takes the whole name and the extension is empty. m_part then describes
                // this part, so the next call looks for the one after it.
                std::size_t dot = candidate.file_name.rfind('.');
                std::string name = candidate.file_name.substr(0, dot);
                std::string extension = dot == std::string::npos ? std::string() : candidate.file_name.substr(dot);
                m_part = split_part_number(name, extension, settings().sort_by_extension != 0);
                set_input_identity();
                m_display_name = path;
                m_engine.m_input_display = path;
                return true;
            }
        }
        // No candidate exists at this point. A name supplied by the user becomes the sole
        // candidate and is tested at the top of the loop, which ends when a file is found or the
        // user declines.
        record(-413);
        UserMessage ask { texts::error_0413_next_decode_input_file_in_sequence + std::to_string(m_part.number + 1)
                + " ) cannot be found. Enter a new filename...",
            "Velmora", kMbOkCancel | kMbIconQuestion, kMbIconQuestion, kSoundQuestion, kIdCancel, kLevelMedium };
        if (tell(ask, false) != kIdOk) {
            m_input_ready = false;
            m_store.set_end_of_input(true);
            report(settings().interaction_level >= 2 ? texts::warning_0403_velmora_default_file_skip
                                                     : "User did not input next file.");
            record(-403);
            return false;
        }
        host().play_sound(kMbIconQuestion, kSoundQuestion);
        std::optional<std::string> chosen = host().ask_next_file(directory);
        if (!chosen) {
            m_input_ready = false;
            m_store.set_end_of_input(true);
            report("User did not input next file.");
            return false;
        }
        std::string path = text::to_lower(*chosen);
        std::size_t slash = path.find_last_of("\\:");
        if (slash != std::string::npos)
            directory = path.substr(0, slash + 1);
        std::string file_name = slash == std::string::npos ? path : path.substr(slash + 1);
        std::size_t dot = file_name.rfind('.');
        m_part = split_part_number(file_name.substr(0, dot),
            dot == std::string::npos ? std::string() : file_name.substr(dot), settings().sort_by_extension != 0);
        report("Trying file: " + directory + file_name);
        candidates = { { file_name, m_part.base } };
    }
}

// ---------------------------------------------------------------- the end

void DecodeSession::stop_file()
{
    // The file is stopped but not closed here; when it is closed, m_output_cut has the output
    // discarded. Clearing m_stop keeps the request from ending the next file too. A long display
    // name is cut to fit the text.
    char text[512];
    std::snprintf(text, sizeof text, "Velmora Interrupt: %d%s of %s processed...", file_percent(), "%",
        m_display_name.c_str());
    m_engine.m_done_text = text;
    report(std::string("<<<") + text + ">>>");
    m_store.set_end_of_input(true);
    m_input_ready = false;
    m_output_cut = true;
    m_engine.m_stop = false;
    record(kFileStopped);
}

void DecodeSession::quit_job()
{
    char text[512];
    // The percentage is taken before seek_last moves the input. Unlike stop_file, this closes the
    // output and frees the input itself, so run_decode_pass returns straight after it without a
    // summary.
    std::snprintf(text, sizeof text, "Velmora Interrupt: %d%s of %s processed...", file_percent(), "%",
        m_display_name.c_str());
    m_engine.m_done_text = text;
    report(std::string("<<<") + text + ">>>");
    report("File(s) may not have decoded correctly!");
    m_store.seek_last();
    m_input_ready = false;
    m_output_cut = true;
    record(kJobQuit);
    close_abort();
    free_input();
    post_update();
}

void DecodeSession::summary()
{
    if (m_store.swapping() && m_dump_active)
        finish_dump(true);
    report("---------------------------------\r\n");
    // open_output sets m_input_ready again for each file it opens, so an earlier failure would be
    // lost without m_all_files_ok; success needs both.
    if (m_input_ready && m_all_files_ok) {
        switch (m_kind) {
        case InputKind::Clipboard: m_engine.m_done_text = "File(s) decoded from Clipboard ok..."; break;
        case InputKind::Buffer: m_engine.m_done_text = "File(s) decoded from Data Buffer ok..."; break;
        case InputKind::File: m_engine.m_done_text = "File(s) decoded ok..."; break;
        }
    } else {
        m_engine.m_done_text = "File(s) may not have decoded correctly!";
    }
    post_update();
}

} // namespace vme::decode
