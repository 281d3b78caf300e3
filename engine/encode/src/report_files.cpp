/*
 * Creates numbered report files, appends text to them and shows them to the user. VMEOPENREPORT
 * picks a slot, writes the header, stores the path in the ini file and switches the slot on.
 * VMEWRITEREPORT depends on that switch and opens and closes the file again for each piece of
 * text. VMEVIEWREPORT finds the path through the ini entry, not through the slots.
 */
#include "encode/report_files.h"

#include "encode/encode_texts.h"

namespace vme::encode {

namespace {

Message report_message(std::string text)
{
    Message m;
    m.text = std::move(text);
    m.style = mb_icon_exclamation;
    m.beep = mb_icon_exclamation;
    m.sound = 7;
    m.default_answer = 0;
    m.level = 0;
    m.to_report = false;
    return m;
}

} // namespace

// Returns false so that callers can report and leave in one statement. With both set, kind is not
// looked at.
bool Reports::fail(std::string text, ReportKind kind, bool both)
{
    m_io.tell_user(report_message(std::move(text)));
    if (both)
        close_all();
    else if (kind == ReportKind::Encode)
        m_slots.encode_on = false;
    else
        m_slots.decode_on = false;
    return false;
}

bool Reports::VMEOPENREPORT(bool encode, const std::string& dir)
{
    const ReportKind kind = encode ? ReportKind::Encode : ReportKind::Decode;
    const ReportSlot slot = next_report_slot(kind, dir, [this](const std::string& p) { return m_io.exists(p); });
    // This is just a warning: the slot still carries the path of the last number, and Create
    // replaces a file there.
    if (slot.all_taken)
        m_io.tell_user(report_message(too_many_reports_text(kind)));

    auto file = m_io.open(slot.path, OpenMode::Create);
    if (!file)
        return fail(std::string(texts::report_create_fault), kind, false);
    if (!file->write(report_header(kind))) {
        file->close();
        return fail(std::string(texts::report_header_fault), kind, false);
    }
    m_io.write_ini("Velmora", encode ? "EncodeReport" : "DecodeReport", slot.path);
    (encode ? m_slots.encode_path : m_slots.decode_path) = slot.path;
    // The result of the close decides whether the slot is on, since the disk can still fail at
    // this point.
    const bool closed = file->close();
    if (!closed)
        m_io.tell_user(report_message(std::string(texts::report_disk_fault)));
    (encode ? m_slots.encode_on : m_slots.decode_on) = closed;
    return closed;
}

// Returns false without a message when the report is off. A failed open or write closes both
// reports, while a failed close is told to the user and still returns true.
bool Reports::VMEWRITEREPORT(int kind, int new_line, std::string_view text)
{
    const bool encode = kind == 1;
    if (!(encode ? m_slots.encode_on : m_slots.decode_on))
        return false;
    const std::string& path = encode ? m_slots.encode_path : m_slots.decode_path;
    auto file = m_io.open(path, OpenMode::Append);
    if (!file)
        return fail(std::string(texts::report_write_fault), ReportKind::Encode, true);
    bool ok = file->write(text);
    if (ok && new_line == 1)
        ok = file->write("\r\n");
    const bool closed = file->close();
    if (!ok)
        return fail(std::string(texts::report_write_fault), ReportKind::Encode, true);
    if (!closed)
        m_io.tell_user(report_message(std::string(texts::report_disk_fault)));
    return true;
}

// Splits the command at blanks and tabs, a run of them counting as one, and adds the path as a
// single last argument even if it holds blanks.
std::vector<std::string> viewer_argv(std::string_view command, const std::string& path)
{
    std::vector<std::string> argv;
    std::string word;
    for (char c : command) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                argv.push_back(std::move(word));
            // A moved-from string has no specified content, so it is emptied before the next word.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        argv.push_back(std::move(word));
    argv.push_back(path);
    return argv;
}

void Reports::VMEVIEWNOW(const std::string& path, int viewer_option)
{
    if (viewer_option == 1 || viewer_option == 2) {
        std::string command = m_io.windows_directory() + "\\notepad.exe";
        if (viewer_option == 2)
            command = m_io.ini_string("Velmora", "Viewer", command);
        // Command, one blank and path may take 255 characters together: a command of 22 leaves 232
        // for the path. A longer pair is refused before a program is started.
        if (command.size() + 1 + path.size() > 255 || !m_io.start_program(viewer_argv(command, path))) {
            Message m = report_message(std::string(texts::viewer_failed));
            m.level = 2;
            m_io.tell_user(m);
        }
        return;
    }
    m_io.show_viewer_window(path.substr(0, 255));
}

void Reports::VMEVIEWREPORT(bool encode, int viewer_option)
{
    const char* key = encode ? "EncodeReport" : "DecodeReport";
    const std::string path = m_io.ini_string("Velmora", key, "");
    if (!path.empty())
        VMEVIEWNOW(path, viewer_option);
    // The entry is deleted even when it was empty, so a report is offered once.
    m_io.delete_ini("Velmora", key);
}

ViewerText load_viewer_text(ReportIo& io, const std::string& path)
{
    ViewerText view;
    auto lines = io.read_lines(path, 255);
    if (!lines) {
        view.lines = { "*** ERROR VME1500: Problem opening RPT file. ***" };
        return view;
    }
    constexpr std::size_t limit = 30000;
    // Whole lines while fewer than 30000 characters are shown; the note
    // follows whenever lines are left out.
    std::size_t total = 0, shown = 0;
    for (auto& line : *lines) {
        // The test comes before the line is added, so at 29990 characters a line of 100 is still
        // shown whole.
        if (total >= limit)
            break;
        total += line.size();
        view.lines.push_back(std::move(line));
        ++shown;
    }
    if (shown < lines->size()) {
        view.lines.emplace_back();
        view.lines.emplace_back("*** Report File Truncated at 30K by Velmora***");
    }
    return view;
}

void close_viewer(ReportIo& io, const std::string& path, bool delete_after_view)
{
    io.write_ini("Velmora", "DeleteRPT", delete_after_view ? "1" : "0");
    if (delete_after_view)
        io.remove(path);
}

bool delete_after_view_setting(ReportIo& io)
{
    const std::string value = io.ini_string("Velmora", "DeleteRPT", "1");
    // Anything but 0 means delete, an empty value included.
    return value.empty() || value != "0";
}

} // namespace vme::encode
