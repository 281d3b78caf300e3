// Opening the output of a part: the name prompt, the directory, the spool
// name and subject of e-mail output, and the rules for existing files.
#include "encode/encode_job.h"

#include "job_text.h"

#include <text/ascii.h>

#include "encode/encode_texts.h"

#include "encode/layout.h"

#include <algorithm>

namespace vme::encode {

using namespace job_text;

// Option 2 takes the set directory, option 1 asks the user, and other values keep the input
// directory. The result also replaces m_input_dir, so a later call starts from it.
void EncodeJob::choose_output_directory(const std::string& name)
{
    std::string dir = m_input_dir;
    int option = m_settings.dir_option;
    if (option == 2) {
        std::string set_dir = m_settings.set_directory;
        if (m_host.directory_ok(set_dir)) {
            dir = set_dir;
        } else {
            fail(906, warning(std::string(texts::set_directory_invalid), 0));
            option = 1;
        }
    }
    // Not an else branch, because an unusable set directory has just changed the option to 1. A
    // cancelled dialog keeps the directory found so far.
    if (option == 1) {
        if (auto chosen = m_host.choose_directory("Encoding: " + name, m_input_dir))
            dir = *chosen;
    }
    // Paths are made by plain joining, so the directory must end in a backslash; an empty one
    // stays empty.
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    m_input_dir = dir;
    m_state.output_directory = text::to_lower(dir);
}

// Part 1 creates the e-mail record, and later parts append to the list file found through that
// record's path, so part 1 must come first.
void EncodeJob::MakeEmailPostSubject(const std::string& path, std::uint32_t part, std::uint32_t total)
{
    // All-in-one output has one subject, made with its first file; later files leave the record
    // alone.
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

// Goes round until the path is free or may be overwritten, then opens it. Each way of giving up
// runs AbortEncodeCleanup before false is returned, here or in open_output_file, so callers need
// not clean up again.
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

    // A later file of an all-in-one output is appended, so for it the directory choice and the
    // questions about an existing file are passed over.
    const bool continuing = m_settings.all_in_one && !m_state.all_in_one_start;
    // After a refused overwrite the same name is asked about, not overwritten again.
    bool automatic = m_settings.auto_overwrite;
    std::string path;
    for (;;) {
        // The name is built afresh in each round, which is how a rename made further down takes
        // effect.
        std::string name = m_settings.all_in_one ? m_settings.all_in_one_name : m_state.output_name;
        if (!continuing && !m_settings.email_mode)
            choose_output_directory(name);
        m_state.output_directory = text::to_lower(m_state.output_directory);
        if (m_settings.email_mode) {
            if (!m_settings.all_in_one || m_state.all_in_one_start) {
                auto spool = free_spool_base_name([this] { return m_host.now(); },
                    [this](const std::string& n) { return m_host.exists(text::to_lower(m_settings.spool_directory) + n); });
                if (!spool) {
                    fail(908, warning(std::string(texts::output_access_fault), 1));
                    AbortEncodeCleanup();
                    return false;
                }
                name = *spool; // spool names keep their upper-case letter and digits
                // Kept because the later files of the same all-in-one output must go to this spool
                // file and not to a new one.
                if (m_settings.all_in_one)
                    m_state.all_in_one_spool_name = name;
            } else {
                name = m_state.all_in_one_spool_name;
            }
            m_state.output_directory = text::to_lower(m_settings.spool_directory);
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

        // No answer means that the interaction level forbids asking and automatic overwriting is
        // off, so the existing file is kept and this one is given up.
        if (!answer) {
            m_host.write_report(quoted(name) + " not overwritten.", true);
            AbortEncodeCleanup();
            return false;
        }
        if (*answer == ExistsAnswer::Overwrite) {
            // Attributes that cannot be read count as none, which leads to the plain overwrite.
            const std::uint8_t attributes = m_host.attributes(path).value_or(0);
            if ((attributes & (attr_read_only | attr_hidden | attr_system)) == 0) {
                m_host.write_report("File overwritten.", true);
                break;
            }
            Message ask = warning(quoted(name) + " is System, Hidden or Read Only...continue with overwrite!?!", 2);
            ask.caption = "Encode Output File";
            // The second button and the default answer are both No, so overwriting a protected
            // file takes a deliberate Yes.
            ask.style = mb_yes_no_cancel | mb_icon_exclamation | mb_default_button2;
            ask.sound = 6;
            ask.default_answer = id_no;
            ask.to_report = false;
            const int reply = m_host.tell_user(ask);
            if (reply == id_yes) {
                m_host.write_report("Attempting to overwrite System, Hidden or Read Only file.", true);
                // Setting archive alone takes away the read-only, hidden and system bits before
                // the file is opened for writing.
                if (m_host.set_attributes(path, attr_archive)) {
                    m_host.write_report("File overwritten.", true);
                    break;
                }
                Message refused = warning(std::string(texts::attributes_refused), 2);
                refused.to_report = false;
                m_host.tell_user(refused);
                m_host.write_report("File Attributes could not be changed...overwrite aborted.", true);
                m_state.set_last_error(907);
                // Without this the next round would choose overwrite by itself and fail on the
                // same attributes again. Now it asks, or gives up if the interaction level does
                // not allow questions.
                automatic = false;
                continue;
            }
            // Cancel gives up the file, while No goes back to the question about the existing
            // name.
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
            // The same name again would only bring the same question back.
            if (!renamed || text::to_lower(*renamed) == text::to_lower(name)) {
                m_host.write_report("User did not select new filename...file skipped.", true);
                AbortEncodeCleanup();
                return false;
            }
            m_host.write_report("User selected output filename: " + *renamed, true);
            // The new name must go where the top of the loop reads it, which for all-in-one output
            // is the settings.
            if (m_settings.all_in_one)
                m_settings.all_in_one_name = *renamed;
            else
                m_state.output_name = *renamed;
            continue;
        }
        m_host.write_report(quoted(name) + " skipped.", true);
        // Cancel differs from a plain skip by also sending a command to the suite, after the
        // cleanup.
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

// Opens the settled path and makes it the sink of the output buffer. When an all-in-one output is
// continued, its last MIME boundary is reopened first, so that new text joins the same multipart
// message.
bool EncodeJob::open_output_file(const std::string& path, bool continuing)
{
    // The input is never written over, whatever name leads to it.
    const auto input = m_input_file ? m_input_file->identity() : std::nullopt;
    // Compared by file identity and not by spelling, and before open_output, so that the input is
    // not opened in Create mode. An input without an identity passes this test.
    if (input && m_host.names_file(path, *input)) {
        m_host.write_report(quoted(path) + " is the input file itself.", true);
        fail(908, warning(std::string(texts::output_access_fault), 1));
        AbortEncodeCleanup();
        return false;
    }
    auto file = m_host.open_output(path, continuing ? OpenMode::Append : OpenMode::Create);
    if (!file) {
        fail(908, warning(std::string(texts::output_access_fault), 1));
        AbortEncodeCleanup();
        return false;
    }
    m_output_path = path;
    m_first_of_all_in_one = m_settings.all_in_one && !continuing;
    // A new file of at least a block gets the room of its share of the
    // estimate, less a sixteenth, which the estimate allows for over the
    // usual size; for smaller files the call would cost more than it saves.
    const std::uint64_t share = m_estimate / std::max<std::uint32_t>(m_plan.parts, 1);
    if (!continuing && share >= file_output_block_size)
        file->reserve(share - share / 16);
    if (continuing) {
        // Taken before the tail is cut, so that together with m_removed_tail it describes the file
        // as it was found.
        m_continued_size = file->size();
        m_removed_tail.clear();
        if (m_settings.headers && m_settings.header_type == 1) {
            // Reopen over the "--" that closes the last boundary line, so
            // that line becomes the delimiter of the next body part; only
            // when the file really ends so.
            const std::string closing = "--" + std::string(line_end_bytes(m_out.line_end()));
            // With CR LF line ends the closing text is 4 bytes, so a file of 1000 bytes that ends
            // in it is cut to 996. A file with other line ends does not match and stays whole.
            auto tail = file->read_tail(static_cast<std::uint32_t>(closing.size()));
            if (tail && *tail == closing && file->truncate(*m_continued_size - closing.size())) {
                m_removed_tail = closing;
                m_multipart_open = true;
            }
        }
    }
    m_output_file = std::move(file);
    // The buffer gets a plain pointer, so m_output_file has to stay alive for as long as it is the
    // sink.
    m_out.set_sink(m_output_file.get());
    // The cut also took the line end of the boundary line, so it is put back. This must follow
    // set_sink to reach the new file.
    if (!m_removed_tail.empty())
        m_out.PutLineEnd(false);
    return true;
}

} // namespace vme::encode
