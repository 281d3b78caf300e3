/*
 * Serves a sort run's files, messages and questions through the Windows file, window and memory
 * calls. Output goes through a single handle, so create, write and close belong together and a
 * second create ends the file before it. A question travels as a shared memory block whose handle
 * is posted to the main window; the pump notes the reply, and the answer is then read back out of
 * the same block. Both reading and waiting pump messages, so a WM_QUIT can leave them as an
 * exception, and the small guard structs release their resources on that path too.
 */
#include "desktop_sort_port.h"

#include <sorter/sort_question_block.h>

#include <velmora/messages.h>
#include <vmengine.h>

#include <desktop/task.h>
#include <win/gmem.h>
#include <win/ticks.h>
#include <win/user.h>

#include <algorithm>

namespace sorter {

namespace {

    constexpr DWORD kFormWaitMs = 5000;
    constexpr UINT kWaitTimerMs = 50;

    // A block of global memory, freed with its last owner.
    struct QuestionBlock {
        HGLOBAL handle { GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, kQuestionBlockSize) };
        // Depends on handle being declared first, since members are initialized in that order; a
        // failed allocation leaves this null.
        std::uint8_t* bytes { handle ? static_cast<std::uint8_t*>(GlobalLock(handle)) : nullptr };
        ~QuestionBlock()
        {
            if (bytes)
                GlobalUnlock(handle);
            if (handle)
                GlobalFree(handle);
        }
    };

    // A timer of the task, so that a wait for messages wakes to look at the clock.
    struct WaitTimer {
        // With no window given, WM_TIMER lands in the task's own queue, which is enough to end a
        // WaitMessage.
        UINT id { SetTimer(0, 0, kWaitTimerMs, nullptr) };
        ~WaitTimer()
        {
            if (id)
                KillTimer(0, id);
        }
    };

} // namespace

void tell_sorter_message(const std::string& text, Box box)
{
    const bool hand = box == Box::Hand;
    const HWND owner = hand ? GetActiveWindow() : 0;
    const UINT style = hand ? MB_ICONHAND : MB_ICONEXCLAMATION;
    VMETELLUSER(owner, text.c_str(), "Velmora", static_cast<uint16_t>(style), static_cast<uint16_t>(style), 7, 0, 2);
}

DesktopSortPort::~DesktopSortPort()
{
    if (m_out != HFILE_ERROR)
        _lclose(m_out);
}

SortPort::ReadResult DesktopSortPort::read_file(const std::string& path, std::size_t max)
{
    const HFILE file = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_NONE);
    if (file == HFILE_ERROR)
        return { ReadFailure::CannotOpen, {} };
    // Closes the file on every way out, including the exception the pump throws on WM_QUIT.
    struct Closer {
        HFILE file;
        ~Closer() { _lclose(file); }
    } closer { file };
    // Seeking to the end yields the size; the second seek must return to 0 before reading starts.
    const LONG size = _llseek(file, 0, 2);
    if (size < 0 || _llseek(file, 0, 0) != 0)
        return { ReadFailure::ReadFault, {} };
    if (static_cast<std::size_t>(size) > max)
        return { ReadFailure::TooLarge, {} };
    ReadResult result;
    result.data.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < result.data.size()) {
        // A file of 20,000 bytes is read as 8,192, 8,192 and 3,616, with messages handled after
        // each piece.
        const UINT chunk = static_cast<UINT>(std::min<std::size_t>(8192, result.data.size() - done));
        const UINT read = _lread(file, result.data.data() + done, chunk);
        if (read == static_cast<UINT>(HFILE_ERROR) || read > chunk)
            return { ReadFailure::ReadFault, {} };
        if (read == 0)
            break; // the file shrank while it was read
        done += read;
        m_pump.pump();
    }
    result.data.resize(done);
    return result;
}

bool DesktopSortPort::create(const std::string& path)
{
    if (m_out != HFILE_ERROR)
        _lclose(m_out);
    m_out = _lcreat(path.c_str(), 0);
    return m_out != HFILE_ERROR;
}

bool DesktopSortPort::write(std::string_view bytes)
{
    // A short write counts as a failure, as happens when the disk fills up.
    return m_out != HFILE_ERROR && _hwrite(m_out, bytes.data(), static_cast<LONG>(bytes.size())) == static_cast<LONG>(bytes.size());
}

bool DesktopSortPort::close()
{
    if (m_out == HFILE_ERROR)
        return false;
    const HFILE file = m_out;
    // Cleared before the close is tried, so that neither the destructor nor the next create closes
    // the same handle again.
    m_out = HFILE_ERROR;
    return VMECLOSEF(file, 0) == 0;
}

void DesktopSortPort::remove(const std::string& path)
{
    DeleteFile(path.c_str());
}

std::vector<std::string> DesktopSortPort::files_in(const std::string& directory)
{
    std::vector<std::string> names;
    // Only names starting with "td" are listed, the prefix part files carry; they come back
    // without the directory.
    TSearchRec found {};
    for (int error = FindFirst(directory + "td*.*", faReadOnly | faHidden | faSysFile | faArchive, found); error == 0;
         error = FindNext(found))
        names.push_back(found.Name);
    FindClose(found);
    return names;
}

void DesktopSortPort::tell(const std::string& text, Box box)
{
    tell_sorter_message(text, box);
}

template <typename Done>
bool DesktopSortPort::wait(Done done)
{
    WaitTimer timer;
    for (;;) {
        // Pumping comes first because it is what sets the answer flag that done() may look at.
        m_pump.pump();
        // Tested before done(), so a vanished main window wins even over an answer that has
        // arrived.
        if (!IsWindow(m_main))
            return false;
        if (done())
            return true;
        WaitMessage();
    }
}

std::optional<SortAnswer> DesktopSortPort::ask(const std::string& line)
{
    const int sound = VMESOUNDOPTION(-1, nullptr, nullptr);
    if (sound == 1)
        MessageBeep(MB_ICONQUESTION);
    else if (sound == 2)
        VMEMMSOUND(9);
    QuestionBlock block;
    if (!block.bytes)
        return std::nullopt;
    write_field(block.bytes, QuestionField::Line, line);
    // Preset so that a reply which leaves the result untouched reads as a cancelled question.
    write_result(block.bytes, static_cast<std::uint16_t>(QuestionResult::Cancelled));
    // An answer may come before this program sees the form: the flag is
    // cleared before the question leaves.
    m_pump.clear_answer();
    const auto* task = desktop::Task::current();
    // The task handle goes along to tell the receiver which task asked.
    if (!task || !PostMessage(m_main, velmora::WM_SORTQUESTION, block.handle, static_cast<LPARAM>(task->handle())))
        return std::nullopt;
    const DWORD posted = GetTickCount();
    const bool form_or_answer = wait([&] {
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from
        // 0xFFFFFF00 to 0x100 gives 512 ms.
        return m_pump.answer_arrived() || FindWindow("TNAME_PART", nullptr) != 0 || GetTickCount() - posted > kFormWaitMs;
    });
    // The wait also ends on the time limit, so the form and the answer are checked once more to
    // tell that case apart.
    if (!form_or_answer || (!m_pump.answer_arrived() && FindWindow("TNAME_PART", nullptr) == 0))
        return std::nullopt;
    // No time limit here: once the form is up, the user may take as long as needed.
    if (!wait([&] { return m_pump.answer_arrived(); }))
        return std::nullopt;
    SortAnswer answer;
    switch (static_cast<QuestionResult>(read_result(block.bytes))) {
    case QuestionResult::NameAndPart:
        answer.kind = SortAnswer::Kind::NameAndPart;
        answer.name = read_field(block.bytes, QuestionField::Name);
        answer.part = read_field(block.bytes, QuestionField::Part);
        return answer;
    case QuestionResult::Ignore:
        answer.kind = SortAnswer::Kind::Ignore;
        answer.part = read_field(block.bytes, QuestionField::Part);
        return answer;
    // Cancelled and unknown results alike give no answer.
    default:
        return std::nullopt;
    }
}

} // namespace sorter
