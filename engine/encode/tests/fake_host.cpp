/*
 * Stands in for the encoder's surroundings in tests. DOS paths are mapped into a temporary
 * directory, questions are answered from values and queues the test fills beforehand, and ini
 * values live in a map. A test puts its input files in place, calls encode, which passes the
 * settings, the lasting state and the host itself to encode_file, and then examines the recorded
 * messages, files, clipboard or data buffer. Read and disk limits belong to the host and are
 * shared by pointer with the files it opens, so they can run out in the middle of a job.
 */
#include "fake_host.h"
#include <text/ascii.h>

#include <formats/uu.h>

#include <engine_test/fd_io.h>
#include <engine_test/lcg_bytes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace encode_test {

// The same size and seed give the same bytes on each run. The product wraps in unsigned
// arithmetic, and as the multiplier is odd, different seeds stay different; seed 0 becomes 1.
std::string sample(std::size_t size, unsigned seed) { return engine_test::lcg_bytes(size, seed * 2654435761u + 1); }

namespace {

// Input over a descriptor that it owns. The readable limit is held by pointer, so changing it in
// the host also affects files already open.
class FdInput final : public InputFile {
public:
    FdInput(int fd, const std::uint64_t* readable)
        : m_fd(fd)
        , m_readable(readable)
    {
    }
    ~FdInput() override { close(); }
    // A descriptor that is still open is kept with its position. After close, the file is opened
    // again by path and starts at offset 0.
    bool open() override { return m_fd >= 0 || reopen(); }
    bool seek(std::uint64_t offset) override { return m_fd >= 0 && lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) >= 0; }
    long read(std::uint8_t* into, std::uint32_t count) override
    {
        const off_t at = lseek(m_fd, 0, SEEK_CUR);
        // A read that would cross the limit fails as a whole instead of returning fewer bytes.
        // With a limit of 1000, asking for 200 at offset 900 gives -1 and the position stays at
        // 900.
        if (at < 0 || static_cast<std::uint64_t>(at) + count > *m_readable)
            return -1;
        return static_cast<long>(::read(m_fd, into, count));
    }
    void close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // The -1 makes a second close harmless, which the destructor relies on, and tells open to
        // reopen.
        m_fd = -1;
    }
    std::uint64_t size() override
    {
        struct stat st {};
        return fstat(m_fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }
    std::string path;

private:
    bool reopen()
    {
        m_fd = ::open(path.c_str(), O_RDONLY);
        return m_fd >= 0;
    }
    int m_fd { -1 };
    const std::uint64_t* m_readable;
};

class FdOutput final : public OutputFile, public ReportFile {
public:
    explicit FdOutput(int fd, std::size_t* room = nullptr)
        : m_fd(fd)
        , m_room(room)
    {
    }
    ~FdOutput() override { close(); }
    bool write(std::span<const char> bytes) override
    {
        // Room is charged only when the whole write fits. With 100 left, writing 60 leaves 40; a
        // following write of 50 fails, puts nothing in the file and leaves the 40. Without a
        // counter there is no limit.
        if (m_room) {
            if (bytes.size() > *m_room)
                return false;
            *m_room -= bytes.size();
        }
        return engine_test::write_all(m_fd, bytes);
    }
    bool write(std::string_view text) override { return write(std::span<const char>(text.data(), text.size())); }
    std::optional<std::string> read_tail(std::uint32_t count) override { return engine_test::read_tail(m_fd, size(), count); }
    std::uint64_t size() override
    {
        struct stat st {};
        return fstat(m_fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }
    bool truncate(std::uint64_t new_size) override
    {
        // ftruncate does not move the file position. Without the seek, a later write through a
        // descriptor not in append mode would start past the new end and leave a gap of zeros.
        return ftruncate(m_fd, static_cast<off_t>(new_size)) == 0 && lseek(m_fd, 0, SEEK_END) >= 0;
    }
    bool close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return true;
    }

private:
    int m_fd { -1 };
    std::size_t* m_room { nullptr };
};

// Collects output in a string it does not own, which must outlive the sink. When blocks is given,
// each write is also kept separately, so tests can see where the output was divided.
class StringSink final : public OutputSink {
public:
    explicit StringSink(std::string& into, std::vector<std::string>* blocks = nullptr)
        : m_into(into)
        , m_blocks(blocks)
    {
    }
    bool write(std::span<const char> bytes) override
    {
        m_into.append(bytes.data(), bytes.size());
        if (m_blocks)
            m_blocks->emplace_back(bytes.data(), bytes.size());
        return true;
    }

private:
    std::string& m_into;
    std::vector<std::string>* m_blocks;
};

} // namespace

FakeHost::FakeHost()
{
    settings.set_directory = "c:\\set\\";
    std::filesystem::create_directories(temp.path() / "windows");
}

// Maps a DOS path to the temporary directory in lower case, so C:\IN\A.BIN and c:\in\a.bin are the
// same file.
std::filesystem::path FakeHost::local(const std::string& dos_path) const
{
    std::string rest = text::to_lower(dos_path);
    // The longer prefix is tried first. Removing only c: from c:\in would leave a leading slash,
    // and joining an absolute path replaces the temporary directory instead of extending it.
    if (rest.rfind("c:\\", 0) == 0)
        rest = rest.substr(3);
    else if (rest.rfind("c:", 0) == 0)
        rest = rest.substr(2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return temp.path() / rest;
}

std::string FakeHost::put(const std::string& relative, std::string_view contents)
{
    const std::string path = dos(relative);
    write_file(local(path), contents);
    return path;
}

int FakeHost::tell_user(const Message& message)
{
    messages.push_back(message);
    int answer = message.default_answer;
    // A queued answer is used up only by a message that reaches the interact level. Lower ones get
    // their default answer and leave the queue for the next question, though they are recorded all
    // the same.
    if (message.level >= settings.interact_level && !box_answers.empty()) {
        answer = box_answers.front();
        box_answers.pop_front();
    }
    if (message.to_report)
        write_report(message.text, true);
    return answer;
}

void FakeHost::write_report(std::string_view text, bool new_line)
{
    reports.VMEWRITEREPORT(1, new_line ? 1 : 0, text);
}

std::unique_ptr<InputFile> FakeHost::open_input(const std::string& path)
{
    const auto file = local(path);
    const int fd = ::open(file.c_str(), O_RDONLY);
    // Opening a directory read-only can succeed, so directories are turned away here and their
    // descriptor is closed.
    if (fd < 0 || std::filesystem::is_directory(file)) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    auto input = std::make_unique<FdInput>(fd, &input_readable);
    input->path = file.string();
    return input;
}

bool FakeHost::exists(const std::string& path)
{
    return std::filesystem::is_regular_file(local(path));
}

std::optional<std::uint8_t> FakeHost::attributes(const std::string& path)
{
    const auto file = local(path);
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return std::nullopt;
    // The archive bit is set on every existing file, and read-only follows the owner's write
    // permission. Other bits have no counterpart in the file mode and come from hidden_system,
    // keyed by the local path.
    std::uint8_t bits = attr_archive;
    if ((st.st_mode & S_IWUSR) == 0)
        bits |= attr_read_only;
    if (auto it = hidden_system.find(file.string()); it != hidden_system.end())
        bits |= it->second;
    return bits;
}

bool FakeHost::set_attributes(const std::string& path, std::uint8_t bits)
{
    const auto file = local(path);
    // A test makes this call fail by putting this key in the ini map; its value doesn't matter.
    if (ini.count("test/fixed-attributes"))
        return false;
    hidden_system.erase(file.string());
    return chmod(file.c_str(), (bits & attr_read_only) ? 0444 : 0644) == 0;
}

std::unique_ptr<OutputFile> FakeHost::open_output(const std::string& path, OpenMode mode)
{
    // Recorded before the open, so failed attempts are listed too.
    opened_outputs.push_back(path);
    const auto file = local(path);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Append also needs read access, because read_tail fetches the end of the existing file
    // through the same descriptor.
    const int flags = mode == OpenMode::Create ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR | O_CREAT | O_APPEND;
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0)
        return nullptr;
    return std::make_unique<FdOutput>(fd, &disk_room);
}

bool FakeHost::append_text(const std::string& path, std::string_view text)
{
    // Goes through open_output, so the text counts against disk_room and a missing file is
    // created. The chain stops at the first step that fails.
    auto file = open_output(path, OpenMode::Append);
    return file && file->write(std::span<const char>(text.data(), text.size())) && file->close();
}

bool FakeHost::remove_file(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::remove(local(path), ec);
}

bool FakeHost::directory_ok(std::string& dir)
{
    // The caller's string gets its closing backslash even when the directory turns out not to
    // exist.
    if (dir.empty() || dir.back() != '\\')
        dir += '\\';
    return std::filesystem::is_directory(local(dir));
}

std::optional<ExistsAnswer> FakeHost::ask_file_exists(const std::string& text)
{
    messages.push_back({ "exists form: " + text });
    // With no answer queued the file is skipped, so a test that expects overwriting has to say so.
    if (exists_answers.empty())
        return ExistsAnswer::Skip;
    auto answer = exists_answers.front();
    exists_answers.pop_front();
    return answer;
}

std::optional<std::string> FakeHost::ask_new_file_name(const std::string&)
{
    if (new_names.empty())
        return std::nullopt;
    auto name = new_names.front();
    new_names.pop_front();
    return name;
}

std::optional<std::string> FakeHost::ask_descriptive_name(const std::string& name)
{
    auto it = ini.find("test/descriptive");
    // Without the test key the proposed name is accepted unchanged; choose_directory treats its
    // start directory the same way.
    return it == ini.end() ? std::optional<std::string>(name) : it->second;
}

std::optional<std::string> FakeHost::choose_directory(const std::string&, const std::string& start)
{
    auto it = ini.find("test/dialog-dir");
    return it == ini.end() ? std::optional<std::string>(start) : it->second;
}

std::optional<std::vector<std::string>> FakeHost::ask_description()
{
    return description;
}

std::optional<std::string> FakeHost::choose_content_type(const std::string&, std::span<const std::uint8_t>)
{
    return content_type;
}

void FakeHost::pump_messages()
{
    // Counted before the callback, so on_pump sees 1 on the first pump and can act at a chosen
    // pump.
    ++pumps;
    if (on_pump)
        on_pump(*this);
}

std::unique_ptr<OutputSink> FakeHost::open_clipboard_output(std::uint32_t)
{
    // Output gathers in a pending string and reaches clipboard only through
    // finish_clipboard_output. A job dropped halfway leaves the earlier clipboard text as it was.
    clipboard_pending.clear();
    return std::make_unique<StringSink>(clipboard_pending);
}

bool FakeHost::finish_clipboard_output()
{
    clipboard = clipboard_pending;
    clipboard_pending.clear();
    return true;
}

std::unique_ptr<OutputSink> FakeHost::open_data_buffer_output()
{
    data_buffer_text.clear();
    return std::make_unique<StringSink>(data_buffer_text, &data_blocks);
}

LocalTime FakeHost::now()
{
    // Each call moves the clock on by one millisecond, so times are repeatable but successive ones
    // differ. A clock_ms of 61500 gives minute 31, second 1 and 500 ms. Minutes stay between 30
    // and 59.
    const int ms = clock_ms++;
    return { 2026, 12, 21, 11, 30 + ms / 60000 % 30, ms / 1000 % 60, ms % 1000 };
}

std::string FakeHost::ini_string(const std::string& section, const std::string& key, const std::string& fallback)
{
    // Section and key are joined with a slash, as write_ini and delete_ini do. The test switches
    // are entries of the same map under the section test.
    auto it = ini.find(section + "/" + key);
    return it == ini.end() ? fallback : it->second;
}

std::unique_ptr<ReportFile> FakeHost::open(const std::string& path, OpenMode mode)
{
    const auto file = local(path);
    // Unlike open_output, appending here does not create a missing file, so it returns null. No
    // room counter is passed on either, so reports can still be written when disk_room is used up.
    const int flags = mode == OpenMode::Create ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY | O_APPEND;
    const int fd = ::open(file.c_str(), flags, 0644);
    if (fd < 0)
        return nullptr;
    return std::make_unique<FdOutput>(fd);
}

std::optional<std::vector<std::string>> FakeHost::read_lines(const std::string& path, std::size_t max_line)
{
    std::ifstream in(local(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary, so the CR of a DOS line end has to be removed here. That
        // comes before the cut: abcdef with CR LF and a limit of 4 gives abcd.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.substr(0, max_line));
    }
    return lines;
}

void FakeHost::write_ini(const std::string& section, const std::string& key, const std::string& value)
{
    ini[section + "/" + key] = value;
}

void FakeHost::delete_ini(const std::string& section, const std::string& key)
{
    ini.erase(section + "/" + key);
}

bool FakeHost::start_program(const std::vector<std::string>& argv)
{
    // Nothing is launched; the arguments are kept and the result is whatever the test has set.
    started.push_back(argv);
    return start_succeeds;
}

std::uint32_t FakeHost::encode(const std::string& dos_input, bool to_clipboard)
{
    // The state is the host's own and is not reset here, so consecutive calls act as files of one
    // batch.
    return encode_file(settings, state, *this, to_clipboard, dos_input, vme::uu::uu_encoders());
}

std::string report_text(FakeHost& host)
{
    // An empty path means there is no report to read, and the result is then an empty string.
    if (host.reports_slots.encode_path.empty())
        return {};
    return read_file(host.local(host.reports_slots.encode_path));
}

} // namespace encode_test
