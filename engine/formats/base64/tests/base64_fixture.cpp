/*
 * Gives the Base64 tests a DOS disk inside a temporary directory and the hosts through which the
 * real encode and decode engines use it. DosDisk::local turns a DOS path into a path below that
 * directory, and the file calls of both hosts go through it. EncodeHost answers message boxes with
 * their default and keeps the texts for the tests to search. DecodeFiles keeps file attributes in
 * a map beside the real files. Encoder and Decoder preset the settings, which a test can change
 * before it runs a file.
 */
#include "base64_fixture.h"

#include <engine_test/fd_io.h>
#include <engine_test/lcg_bytes.h>

#include <decode/text_reader.h>
#include <formats/base64.h>
#include <mime/mime.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace mime_test {

// The product wraps as unsigned arithmetic, so every seed is allowed; seed 0 becomes 7.
std::string sample(std::size_t size, unsigned seed) { return engine_test::lcg_bytes(size, seed * 2654435761u + 7); }

// ---------------------------------------------------------------- the disk

std::filesystem::path DosDisk::local(const std::string& dos_path) const
{
    // "C:\IN\Data.Bin" becomes in/data.bin below the temporary directory: the drive is dropped,
    // the slashes turned and the letters lowered. Drives therefore share one tree.
    std::string rest = dos_path;
    if (rest.size() >= 2 && rest[1] == ':')
        rest = rest.substr(2);
    // DOS names ignore case while the local file system may not, so spellings that differ only in
    // case must reach the same file.
    std::transform(rest.begin(), rest.end(), rest.begin(), [](unsigned char c) { return c == '\\' ? '/' : static_cast<char>(std::tolower(c)); });
    // A leading slash would make the path absolute, and operator/ would then discard the temporary
    // directory.
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    return temp.path() / rest;
}

// Returns the DOS path unchanged so that a test can pass the result straight to encode or decode.
std::string DosDisk::put(const std::string& dos_path, std::string_view contents) const
{
    write_file(local(dos_path), contents);
    return dos_path;
}

// ---------------------------------------------------------------- encode host

namespace {

// Opens the file on construction, so the caller must ask ok before using it. The file can be
// closed and opened again; a reopened file starts at offset 0.
class FileInput final : public vme::encode::InputFile {
public:
    explicit FileInput(std::filesystem::path path)
        : m_path(std::move(path))
    {
        open();
    }
    ~FileInput() override { close(); }
    bool open() override
    {
        // Opening an open file keeps the descriptor and its position.
        if (m_fd < 0)
            m_fd = ::open(m_path.c_str(), O_RDONLY);
        return m_fd >= 0;
    }
    bool seek(std::uint64_t offset) override { return m_fd >= 0 && lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) >= 0; }
    long read(std::uint8_t* into, std::uint32_t count) override { return static_cast<long>(::read(m_fd, into, count)); }
    void close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    std::uint64_t size() override
    {
        // The size is asked by path and so works while the file is closed; an error counts as 0.
        std::error_code ec;
        const auto n = std::filesystem::file_size(m_path, ec);
        return ec ? 0 : n;
    }
    bool ok() const { return m_fd >= 0; }

private:
    std::filesystem::path m_path;
    int m_fd { -1 };
};

// Writes through a bare descriptor, without buffering, so size and read_tail see each write at
// once.
class FileOutput final : public vme::encode::OutputFile {
public:
    FileOutput(std::filesystem::path path, bool append)
        : m_path(std::move(path))
    {
        // Missing directories are made here, whereas DecodeFiles::create refuses them.
        std::filesystem::create_directories(m_path.parent_path());
        // Opened for reading as well, since read_tail reads back through the same descriptor.
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
    }
    ~FileOutput() override { close(); }
    bool ok() const { return m_fd >= 0; }
    bool write(std::span<const char> bytes) override { return engine_test::write_all(m_fd, bytes); }
    std::optional<std::string> read_tail(std::uint32_t count) override { return engine_test::read_tail(m_fd, size(), count); }
    std::uint64_t size() override
    {
        // Measuring moves the file position to the end, so a write after size is appended.
        const off_t end = lseek(m_fd, 0, SEEK_END);
        return end < 0 ? 0 : static_cast<std::uint64_t>(end);
    }
    // The next write goes to the new end, as with the product's output files.
    bool truncate(std::uint64_t new_size) override
    {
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
    std::filesystem::path m_path;
    int m_fd { -1 };
};

} // namespace

EncodeHost::EncodeHost(DosDisk& disk)
    : m_disk(disk)
{
    // The name is ignored and only the sample decides. As a plain member, the function can be
    // replaced by a test that wants another choice.
    content_type = [](const std::string&, std::span<const std::uint8_t> sample) -> std::optional<std::string> {
        vme::mime::ContentTypeRequest request;
        request.sample = sample;
        return vme::mime::ChooseMimeContentType(request, vme::mime::MimeTypeTable::parse(std::string_view()), {});
    };
}

int EncodeHost::tell_user(const vme::encode::Message& message)
{
    // Each box is kept, but it enters the report only when the message asks for that. The default
    // answer comes back at once, so no test waits for a user.
    boxes.push_back(message.text);
    if (message.to_report)
        report.push_back(message.text);
    return message.default_answer;
}

void EncodeHost::write_report(std::string_view text, bool new_line)
{
    if (!report.empty() && !m_continued)
        report.back() += std::string(text);
    else
        report.emplace_back(text);
    m_continued = !new_line;
}

std::unique_ptr<vme::encode::InputFile> EncodeHost::open_input(const std::string& path)
{
    auto file = std::make_unique<FileInput>(m_disk.local(path));
    // Null tells the engine that the input could not be opened; last_input then keeps the previous
    // path.
    if (!file->ok())
        return nullptr;
    last_input = m_disk.local(path).string();
    return file;
}

std::optional<std::uint8_t> EncodeHost::attributes(const std::string& path)
{
    if (!m_disk.has(path))
        return std::nullopt;
    // Every existing path gets the archive attribute; nothing is read from the local file.
    return vme::encode::attr_archive;
}

std::unique_ptr<vme::encode::OutputFile> EncodeHost::open_output(const std::string& path, vme::encode::OpenMode mode)
{
    auto file = std::make_unique<FileOutput>(m_disk.local(path), mode == vme::encode::OpenMode::Append);
    if (!file->ok())
        return nullptr;
    return file;
}

bool EncodeHost::append_text(const std::string& path, std::string_view text)
{
    // The file is created if missing and closed again by the destructor when the call returns.
    FileOutput file(m_disk.local(path), true);
    return file.ok() && file.write(std::span<const char>(text.data(), text.size()));
}

bool EncodeHost::remove_file(const std::string& path)
{
    // With an error code the call returns false on failure instead of throwing into the engine.
    std::error_code ec;
    return std::filesystem::remove(m_disk.local(path), ec);
}

bool EncodeHost::directory_ok(std::string& dir)
{
    // The caller's string is changed, so that a file name can be appended to it directly. An empty
    // directory stays empty and is looked up as the root of the disk.
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    return std::filesystem::is_directory(m_disk.local(dir));
}

std::optional<std::string> EncodeHost::choose_content_type(const std::string& name, std::span<const std::uint8_t> sample)
{
    return content_type(name, sample);
}

vme::encode::LocalTime EncodeHost::now()
{
    // Each call moves on by one millisecond, so calls in a row give different times whatever the
    // real clock says: count 1234 gives second 1 and millisecond 234.
    ++m_clock;
    return { 2026, 12, 21, 11, 30, m_clock / 1000 % 60, m_clock % 1000 };
}

bool EncodeHost::reported(std::string_view text) const
{
    // The text must lie within one report line; a match across two lines is not found.
    return std::any_of(report.begin(), report.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

Encoder::Encoder(DosDisk& d)
    : disk(d)
{
    // Headers start switched off, so the output holds no MIME or section lines unless a test turns
    // them on.
    settings.code_type = 3;
    settings.file_type = 2;
    settings.headers = false;
    settings.interact_level = 2;
    settings.auto_overwrite = true;
}

std::uint32_t Encoder::encode(const std::string& dos_input)
{
    // Settings and state are members, so whatever one call changes in them is still there for the
    // next.
    return vme::encode::encode_file(settings, state, host, false, dos_input, vme::base64::base64_encoders());
}

// ---------------------------------------------------------------- decode host

namespace {

// Takes the size once on construction; later changes to the file do not show in it.
class DecodeInput final : public vme::decode::InputFile {
public:
    explicit DecodeInput(const std::filesystem::path& path)
        : m_in(path, std::ios::binary)
    {
        std::error_code ec;
        m_size = std::filesystem::file_size(path, ec);
    }
    bool ok() const { return static_cast<bool>(m_in); }
    std::optional<std::size_t> read(unsigned char* dest, std::size_t max) override
    {
        m_in.read(reinterpret_cast<char*>(dest), static_cast<std::streamsize>(max));
        // The count is taken before the state is cleared. A short read at the end sets the end and
        // fail bits, which would make further reads fail, so they are cleared. The end of the file
        // is a count of 0, and only a broken stream gives nullopt.
        const auto n = m_in.gcount();
        if (m_in.bad())
            return std::nullopt;
        m_in.clear();
        return static_cast<std::size_t>(n);
    }
    bool seek(std::uint64_t offset) override
    {
        m_in.clear();
        m_in.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(m_in);
    }
    std::uint64_t size() const override { return m_size; }

private:
    std::ifstream m_in;
    std::uint64_t m_size { 0 };
};

class DecodeOutput final : public vme::decode::OutputFile {
public:
    explicit DecodeOutput(std::filesystem::path path)
        : m_path(std::move(path))
        , m_out(m_path, std::ios::binary | std::ios::trunc | std::ios::in | std::ios::out)
    {
        // Opening with in and out alone does not create a file, so the second attempt makes it
        // with an ofstream first.
        if (!m_out) {
            std::ofstream create(m_path, std::ios::binary);
            create.close();
            m_out.open(m_path, std::ios::binary | std::ios::in | std::ios::out);
        }
    }
    bool ok() const { return static_cast<bool>(m_out); }
    bool write(const unsigned char* data, std::size_t count) override
    {
        // A failed write leaves the stream in its failed state, so later writes and seeks report
        // failure too.
        m_out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(count));
        return static_cast<bool>(m_out);
    }
    bool seek(std::uint64_t offset) override
    {
        m_out.seekp(static_cast<std::streamoff>(offset));
        return static_cast<bool>(m_out);
    }
    std::uint64_t size() const override
    {
        // Buffered bytes are not yet in the file that file_size measures, so they are flushed
        // first; flush is not const, hence the cast.
        const_cast<std::fstream&>(m_out).flush();
        std::error_code ec;
        const auto n = std::filesystem::file_size(m_path, ec);
        return ec ? 0 : n;
    }
    bool truncate(std::uint64_t size) override
    {
        // Without the flush, buffered bytes could be written after the cut and lengthen the file
        // again. The write position is not moved, so the caller has to seek.
        m_out.flush();
        std::error_code ec;
        std::filesystem::resize_file(m_path, size, ec);
        return !ec;
    }
    bool close() override
    {
        m_out.close();
        return true;
    }

private:
    std::filesystem::path m_path;
    std::fstream m_out;
};

} // namespace

std::unique_ptr<vme::decode::InputFile> DecodeFiles::open_read(const std::string& path)
{
    // Opening a directory for reading can succeed on POSIX systems, so anything but a regular file
    // is turned away first.
    if (!std::filesystem::is_regular_file(m_disk.local(path)))
        return nullptr;
    auto file = std::make_unique<DecodeInput>(m_disk.local(path));
    if (!file->ok())
        return nullptr;
    return file;
}

std::unique_ptr<vme::decode::OutputFile> DecodeFiles::create(const std::string& path)
{
    const auto local = m_disk.local(path);
    // A missing directory is an error for the engine to handle and is not created here.
    if (!std::filesystem::is_directory(local.parent_path()))
        return nullptr;
    auto file = std::make_unique<DecodeOutput>(local);
    if (!file->ok())
        return nullptr;
    return file;
}

std::optional<int> DecodeFiles::attributes(const std::string& path)
{
    if (!file_exists(path))
        return std::nullopt;
    // The map is keyed by the local path, so spellings of one DOS name that differ in case share
    // an entry. A file without an entry counts as having the archive attribute.
    auto it = attribute_bits.find(m_disk.local(path).string());
    return it == attribute_bits.end() ? vme::decode::kAttrArchive : it->second;
}

bool DecodeFiles::set_attributes(const std::string& path, int attributes)
{
    if (!file_exists(path))
        return false;
    attribute_bits[m_disk.local(path).string()] = attributes;
    return true;
}

bool DecodeFiles::remove(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::remove(m_disk.local(path), ec);
}

bool DecodeFiles::rename(const std::string& from, const std::string& to)
{
    std::error_code ec;
    // An existing target file is replaced, as POSIX rename does.
    std::filesystem::rename(m_disk.local(from), m_disk.local(to), ec);
    return !ec;
}

std::optional<std::uint64_t> DecodeFiles::file_size(const std::string& path)
{
    std::error_code ec;
    const auto n = std::filesystem::file_size(m_disk.local(path), ec);
    if (ec)
        return std::nullopt;
    return n;
}

bool DecodeHost::reported(std::string_view text) const
{
    return std::any_of(report.begin(), report.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

Decoder::Decoder(DosDisk& d, int method)
    : disk(d)
{
    // The pass must be added before decode is called, or the engine has nothing for this code
    // type.
    vme::base64::add_decode_pass(engine);
    auto& s = engine.settings();
    s.code_type = 3;
    // Method 0 reads MIME messages and 1 the raw form with "base64 file" and section lines.
    s.base64_method = static_cast<std::int16_t>(method);
    s.interaction_level = 2;
    s.auto_overwrite = 1;
    s.engine_directory = "c:\\velmora\\";
    // These are paths on the test disk, and DecodeFiles::create does not make missing directories,
    // so a file can be written there only if the directory exists.
    s.temp_directory = "c:\\temp\\";
}

std::uint32_t Decoder::decode(const std::string& dos_input)
{
    return engine.decode_file(false, dos_input, out_name);
}

} // namespace mime_test
