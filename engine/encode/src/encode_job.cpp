#include "encode/encode_job.h"

#include "encode/layout.h"
#include "encode/progress.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vme::encode {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string code_text(int family, int number)
{
    char code[16];
    std::snprintf(code, sizeof code, "VME%02d%02d", family, number);
    return code;
}

Message warning(std::string text, int level)
{
    Message m;
    m.text = std::move(text);
    m.style = mb_icon_exclamation;
    m.beep = mb_icon_exclamation;
    m.level = level;
    return m;
}

Message error_box(std::string text, int level)
{
    Message m;
    m.text = std::move(text);
    m.style = mb_icon_stop;
    m.beep = mb_icon_stop;
    m.level = level;
    return m;
}

Message fatal(std::string text)
{
    Message m = error_box(std::move(text), 2);
    m.caption = "Velmora Fatal Error";
    return m;
}

const std::string dashes(33, '-');

} // namespace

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
    m_continues_all_in_one = settings.all_in_one && !state.all_in_one_start;
}

EncodeJob::~EncodeJob()
{
    if (m_output_file)
        m_output_file->close();
    if (m_input_file)
        m_input_file->close();
}

void EncodeJob::fail(int number, Message message)
{
    m_host.tell_user(message);
    m_state.set_last_error(number);
}

bool EncodeJob::input_check(Family family, const Planner& planner, bool attribute_tag_allowed)
{
    const std::string& path = m_state.input_path;
    if (m_settings.dos_attributes && attribute_tag_allowed)
        m_attribute_tag = encode::attribute_tag(m_host.attributes(path).value_or(0));

    m_input_file = m_host.open_input(path);
    if (!m_input_file) {
        fail(family.number * 100, warning("ERROR " + code_text(family.number, 0) + ": Can't access encode input file: " + quoted(path), 1));
        AbortEncodeCleanup();
        return false;
    }
    if (m_settings.repairing && !m_input_file->seek(m_settings.repair_offset)) {
        fail(900, fatal("ERROR VME0900: File Read/Memory Allocation Fault."));
        AbortEncodeCleanup();
        return false;
    }
    m_host.write_report("Original File: ", false);
    m_host.write_report(path, true);

    const std::uint64_t file_size = m_input_file->size();
    const std::uint64_t offset = m_settings.repairing ? m_settings.repair_offset : 0;
    m_input_size = file_size > offset ? file_size - offset : 0;
    if (m_input_size == 0) {
        fail(family.number * 100 + 1,
            warning("ERROR " + code_text(family.number, 1) + ": Encode input file " + quoted(path) + " is empty!", 0));
        AbortEncodeCleanup();
        return false;
    }
    if (m_input_size > memory_input_limit && !m_settings.swapping) {
        fail(family.number * 100 + 2,
            error_box("ERROR " + code_text(family.number, 2) +
                    ": Input file exceeds Velmora's 16MB memory limit! Try using the \"Memory Swapping\" option for this file...",
                0));
        AbortEncodeCleanup();
        return false;
    }
    m_host.write_report("Original File Size: " + std::to_string(m_input_size), true);
    const auto [plan, estimate] = planner(m_input_size);
    m_plan = plan;
    m_host.write_report("Approximate Encoded File Size (total): " + std::to_string(estimate), true);

    if (m_settings.email_mode)
        m_host.write_report("Encoding E-Mail/Post Data.", true);
    else if (m_settings.data_buffer_mode)
        m_host.write_report("Encoding into Data Buffer.", true);
    if (m_to_clipboard) {
        m_host.write_report("Encoding into the Clipboard.", true);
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
        InputBlocks::Options { m_settings.swapping, m_settings.swap_window, offset });
    const bool loaded = m_input->LoadEncodeInput();
    m_state.progress = m_input->progress();
    if (m_settings.swapping)
        m_host.post_engine_update();
    if (!loaded) {
        switch (m_input->fault()) {
        case InputFault::OpenFault:
            fail(903, warning("ERROR VME0903: Can't access encode input file: " + quoted(path), 1));
            break;
        case InputFault::TooManyBlocks:
            fail(902, fatal("ERROR VME0902: Memory Allocation Fault."));
            break;
        default:
            fail(900, fatal("ERROR VME0900: File Read/Memory Allocation Fault."));
            break;
        }
        AbortEncodeCleanup();
        return false;
    }
    return true;
}

EncodeJob::Taken EncodeJob::take(std::uint32_t n)
{
    const Step step = m_input->consume(n);
    switch (step) {
    case Step::SameBlock:
    case Step::Ended:
        break;
    case Step::NextBlock:
    case Step::NextChunk:
        m_state.progress = m_input->progress();
        m_host.pump_messages();
        UpdateProgressText(m_state.input_path);
        break;
    case Step::Failed:
        if (m_input->fault() == InputFault::OpenFault)
            fail(903, warning("ERROR VME0903: Can't access encode input file: " + quoted(m_state.input_path), 1));
        else
            fail(900, fatal("ERROR VME0900: File Read/Memory Allocation Fault."));
        AbortEncodeCleanup();
        return Taken::Failed;
    }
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
    const std::uint16_t total = m_state.use_caller_percent ? m_state.caller_percent : percent;
    m_host.update_hook_percent(name, percent, total);
    m_state.update_title = progress_title(name, percent, total, m_settings.icon_window);
    m_host.post_engine_update();
    m_host.pump_messages();
}

void EncodeJob::choose_output_directory(const std::string& name)
{
    std::string dir = m_input_dir;
    int option = m_settings.dir_option;
    if (option == 2) {
        std::string set_dir = m_settings.set_directory;
        if (m_host.directory_ok(set_dir)) {
            dir = set_dir;
        } else {
            fail(906, warning("ERROR VME0906: Encoded file SET directory is invalid.", 0));
            option = 1;
        }
    }
    if (option == 1) {
        if (auto chosen = m_host.choose_directory("Encoding: " + name, m_input_dir))
            dir = *chosen;
    }
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    m_input_dir = dir;
    m_state.output_directory = lower(dir);
}

void EncodeJob::MakeEmailPostSubject(const std::string& path, std::uint32_t part, std::uint32_t total)
{
    if (m_settings.all_in_one && !m_state.all_in_one_start)
        return;
    std::string subject;
    if (m_settings.all_in_one)
        subject = header_safe(m_host.ini_string("E-Mail/Post", "MultiSubject", "This Message Contains Multiple Encoded Documents")).substr(0, 255);
    else
        subject = expand_subject(m_host.ini_string("E-Mail/Post", "PartsSubject", "Encoded Document: \\f (\\p/\\t)"),
            m_state.input_path, part, total);
    const bool mime = m_settings.headers && m_settings.header_type == 1;
    if (part > 1) {
        // A failing part list is ignored; the part is still written.
        m_host.append_text(part_list_path(m_state.email_record.path), part_list_entry(subject, path));
        return;
    }
    m_state.email_record = email_post_record(path, subject, mime, total);
}

bool EncodeJob::OpenEncodeOutput(bool skip_name_prompt)
{
    if (m_settings.name_first && !skip_name_prompt) {
        m_host.question_sound();
        auto name = m_host.ask_new_file_name(m_state.output_name);
        if (!name) {
            m_host.write_report("User did not select new filename...file skipped.", true);
            AbortEncodeCleanup();
            return false;
        }
        m_state.output_name = *name;
        m_host.write_report("User selected output filename: " + *name, true);
    }

    const bool continuing = m_settings.all_in_one && !m_state.all_in_one_start;
    // After a refused overwrite the same name is asked about, not overwritten again.
    bool automatic = m_settings.auto_overwrite;
    std::string path;
    for (;;) {
        std::string name = m_settings.all_in_one ? m_settings.all_in_one_name : m_state.output_name;
        if (!continuing && !m_settings.email_mode)
            choose_output_directory(name);
        m_state.output_directory = lower(m_state.output_directory);
        if (m_settings.email_mode) {
            if (!m_settings.all_in_one || m_state.all_in_one_start) {
                auto spool = free_spool_base_name([this] { return m_host.now(); },
                    [this](const std::string& n) { return m_host.exists(lower(m_settings.spool_directory) + lower(n)); });
                if (!spool) {
                    fail(908, warning("ERROR VME0908: Can't access encode output file.", 1));
                    AbortEncodeCleanup();
                    return false;
                }
                name = lower(*spool);
                if (m_settings.all_in_one)
                    m_state.all_in_one_spool_name = name;
            } else {
                name = m_state.all_in_one_spool_name;
            }
            m_state.output_directory = lower(m_settings.spool_directory);
            MakeEmailPostSubject(m_state.output_directory + name, m_part, m_plan.parts);
        }
        path = m_state.output_directory + name;
        if (continuing || !m_host.exists(path))
            break;

        m_host.write_report(quoted(name) + " exists...!", true);
        const int level = m_settings.interact_level;
        if (level == 0 || level == 1)
            m_host.question_sound();
        std::optional<ExistsAnswer> answer;
        if (automatic)
            answer = ExistsAnswer::Overwrite;
        else if (level == 0 || level == 1)
            answer = m_host.ask_file_exists(quoted(name) + " exists...!");

        if (!answer) {
            m_host.write_report(quoted(name) + " not overwritten.", true);
            AbortEncodeCleanup();
            return false;
        }
        if (*answer == ExistsAnswer::Overwrite) {
            const std::uint8_t attributes = m_host.attributes(path).value_or(0);
            if ((attributes & (attr_read_only | attr_hidden | attr_system)) == 0) {
                m_host.write_report("File overwritten.", true);
                break;
            }
            Message ask = warning(quoted(name) + " is System, Hidden or Read Only...continue with overwrite!?!", 2);
            ask.caption = "Encode Output File";
            ask.style = mb_yes_no_cancel | mb_icon_exclamation | mb_default_button2;
            ask.sound = 6;
            ask.default_answer = id_no;
            ask.to_report = false;
            const int reply = m_host.tell_user(ask);
            if (reply == id_yes) {
                m_host.write_report("Attempting to overwrite System, Hidden or Read Only file.", true);
                if (m_host.set_attributes(path, attr_archive)) {
                    m_host.write_report("File overwritten.", true);
                    break;
                }
                Message refused = warning("ERROR VME0907: Encode output file Attributes cannot be modified.", 2);
                refused.to_report = false;
                m_host.tell_user(refused);
                m_host.write_report("File Attributes could not be changed...overwrite aborted.", true);
                m_state.set_last_error(907);
                automatic = false;
                continue;
            }
            if (reply == id_cancel) {
                m_host.write_report(quoted(name) + " not overwritten.", true);
                AbortEncodeCleanup();
                return false;
            }
            automatic = false;
            continue;
        }
        if (*answer == ExistsAnswer::Rename) {
            m_host.question_sound();
            auto renamed = m_host.ask_new_file_name(name);
            if (!renamed) {
                m_host.write_report("User did not select new filename...file skipped.", true);
                AbortEncodeCleanup();
                return false;
            }
            m_host.write_report("User selected output filename: " + *renamed, true);
            if (m_settings.all_in_one)
                m_settings.all_in_one_name = *renamed;
            else
                m_state.output_name = *renamed;
            continue;
        }
        m_host.write_report(quoted(name) + " skipped.", true);
        if (*answer == ExistsAnswer::Cancel) {
            m_state.input_path = name;
            AbortEncodeCleanup();
            m_host.send_suite_command(24, 3);
            return false;
        }
        AbortEncodeCleanup();
        return false;
    }

    if (!open_output_file(path, continuing))
        return false;
    if (!m_settings.all_in_one && !m_settings.email_mode)
        m_host.write_report("Encoding File: " + path, true);
    return true;
}

bool EncodeJob::open_output_file(const std::string& path, bool continuing)
{
    auto file = m_host.open_output(path, continuing ? OpenMode::Append : OpenMode::Create);
    if (!file) {
        fail(908, warning("ERROR VME0908: Can't access encode output file.", 1));
        AbortEncodeCleanup();
        return false;
    }
    m_output_path = path;
    m_first_of_all_in_one = m_settings.all_in_one && !continuing;
    if (continuing) {
        m_continued_size = file->size();
        m_removed_tail.clear();
        if (m_settings.headers && m_settings.header_type == 1) {
            // Reopen over the "--" that closes the last boundary line, so
            // that line becomes the delimiter of the next body part; only
            // when the file really ends so.
            const std::string closing = "--" + std::string(line_end_bytes(m_out.line_end()));
            auto tail = file->read_tail(static_cast<std::uint32_t>(closing.size()));
            if (tail && *tail == closing && file->truncate(*m_continued_size - closing.size())) {
                m_removed_tail = closing;
                m_multipart_open = true;
            }
        }
    }
    m_output_file = std::move(file);
    m_out.set_sink(m_output_file.get());
    if (!m_removed_tail.empty())
        m_out.PutLineEnd(false);
    return true;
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
    if (m_state.aborted) {
        m_out.discard();
        return false;
    }
    if (m_out.FlushEncodeOutput())
        return true;
    if (m_output_file && m_out.sink() == m_output_file.get())
        fail(905, error_box("ERROR VME0905: Error writing to encode output file.", 0));
    AbortEncodeCleanup();
    return false;
}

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
        m_out.set_sink(nullptr);
        if (!written) {
            fail(1705, warning("ERROR VME1705: Problem writing to disk...", 0));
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

void EncodeJob::AbortEncodeCleanup()
{
    m_state.aborted = true;
    free_input();
    m_out.discard();
    if (m_output_file) {
        if (m_continued_size) {
            // A continued all-in-one output gets back what it held before
            // this file, and stays open for the next file.
            m_output_file->truncate(*m_continued_size - m_removed_tail.size());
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

void EncodeJob::InterruptEncode()
{
    m_state.stop = false;
    char text[512];
    std::snprintf(text, sizeof text, "Velmora Interrupt: %d%s of %s processed...", int { percent_done(m_state.progress) }, "%",
        m_state.input_path.c_str());
    m_state.done_text = text;
    m_host.write_report("<<<" + m_state.done_text + ">>>", true);
    m_host.write_report(dashes, true);
    m_state.set_last_error(909);
    AbortEncodeCleanup();
    m_state.update_title = "Velmora";
    m_host.post_engine_update();
}

void EncodeJob::EncodeSummary()
{
    m_host.write_report(m_settings.all_in_one ? "==" : dashes, true);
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

bool EncodeJob::WriteMimeHeaders(std::uint32_t part, std::uint32_t total)
{
    const bool new_message = !m_settings.all_in_one || m_state.all_in_one_start;
    if (part == 1) {
        if (new_message) {
            MessageHead head;
            head.email_mode = m_settings.email_mode;
            head.code_type = static_cast<std::uint16_t>(m_settings.code_type);
            if (m_settings.all_in_one)
                head.subject_name = m_settings.email_mode ? "multiple files" : m_settings.all_in_one_name;
            else
                head.subject_name = lower(m_state.internal_name);
            head.message_stamp = MakeMessageIdStamp(m_host.now(), m_host.tick_count());
            head.part = part;
            head.total = total;
            if (total > 1) {
                m_state.partial_id = MakeMessageIdStamp(m_host.now(), m_host.tick_count());
                head.partial_id = m_state.partial_id;
            }
            write_header_lines(mime_message_head(head));
        }
        // An all-in-one output is a multipart message even when the
        // descriptive text was cancelled: the next file continues it.
        const bool described = m_settings.description && RunDescTextDialog(true);
        if (!described && m_settings.all_in_one && m_state.all_in_one_start) {
            m_state.boundary = MakeMessageIdStamp(m_host.now(), m_host.tick_count());
            write_header_lines(mime_multipart_head(m_state.boundary));
            m_multipart_open = true;
        }
        auto type = m_host.choose_content_type(m_state.internal_name);
        if (!type) {
            m_host.write_report("Encode operation cancelled by User...", true);
            AbortEncodeCleanup();
            return false;
        }
        if (m_settings.descriptive_name && !m_settings.repairing) {
            if (auto name = m_host.ask_descriptive_name(m_state.internal_name))
                m_state.internal_name = name->substr(0, 63);
        }
        FileHeaders file;
        file.pending = "Content-Type: " + *type + ";";
        file.name = m_state.internal_name;
        file.code_type = static_cast<std::uint16_t>(m_settings.code_type);
        if (m_settings.dos_attributes)
            file.attribute_tag = m_attribute_tag.empty() ? std::string("[a]") : m_attribute_tag;
        write_header_lines(mime_file_headers(file));
    } else {
        write_header_lines(mime_later_part_head(m_settings.email_mode, MakeMessageIdStamp(m_host.now(), m_host.tick_count()),
            m_state.partial_id, part, total));
    }
    PutOutputLine("");
    return !m_state.aborted;
}

bool EncodeJob::RunDescTextDialog(bool mime_mode)
{
    auto lines = m_host.ask_description();
    if (!lines)
        return false;
    if (!mime_mode) {
        write_wrapped_text(*lines);
        return true;
    }
    const bool new_message = !m_settings.all_in_one || m_state.all_in_one_start;
    if (new_message) {
        m_state.boundary = MakeMessageIdStamp(m_host.now(), m_host.tick_count());
        write_header_lines(mime_multipart_head(m_state.boundary));
        m_multipart_open = true;
    }
    PutOutputLine("Content-Type: text/plain; charset=us-ascii", true);
    PutOutputLine("");
    write_wrapped_text(*lines);
    PutOutputLine("--" + header_safe(m_state.boundary));
    return true;
}

void EncodeJob::write_wrapped_text(const std::vector<std::string>& lines)
{
    constexpr std::size_t width = 76;
    std::string buffer;
    for (const auto& line : lines) {
        buffer += header_safe(line);
        bool cut = false;
        while (buffer.size() >= width) {
            // The last blank among characters 2 to 76 ends the line, and stays at its end.
            std::size_t at = width;
            for (std::size_t i = width; i >= 2; --i) {
                if (buffer[i - 1] == ' ') {
                    at = i;
                    break;
                }
            }
            PutOutputLine(std::string_view(buffer).substr(0, at));
            buffer.erase(0, at);
            cut = true;
        }
        if (cut && !buffer.empty()) {
            buffer += ' ';
        } else {
            PutOutputLine(buffer);
            buffer.clear();
        }
    }
    if (!buffer.empty()) {
        buffer.pop_back();
        PutOutputLine(buffer);
    }
    PutOutputLine("");
}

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
    if ((settings.code_type & 0xFF) > 6)
        settings.code_type = 0;
    const std::string directory = host.current_directory();
    state.input_path = lower(input_file);

    std::uint32_t last_part = 0, total_parts = 0, part_bytes = 0;
    {
        EncodeJob job(settings, state, host, to_clipboard);
        const int code_type = settings.code_type & 0xFF;
        if (code_type <= 2) {
            encode_uu(job);
        } else {
            const auto found = std::find_if(encoders.begin(), encoders.end(), [&](const auto& e) { return e.first == code_type; });
            if (found != encoders.end()) {
                found->second(job);
            } else {
                state.set_last_error(908);
                job.AbortEncodeCleanup();
                job.EncodeSummary();
            }
        }
        last_part = job.part();
        total_parts = job.total_parts();
        part_bytes = job.out().part_byte_count();
        if (to_clipboard && !state.aborted) {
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
