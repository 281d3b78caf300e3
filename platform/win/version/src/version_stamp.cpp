// The version record at the end of a file: its bytes, reading and writing it.
#include "win/version.h"

#include "win/lzexpand.h"

#include "file_descriptor.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ver {

namespace {

// Keeps a version record as the last kStampSize bytes of a file, where its signature identifies
// it. encode_stamp and read_stamp turn the record into bytes and back and must agree on the
// layout. The file functions read the tail and hand it to read_stamp; those that change a file go
// through open_for_stamp first, which refuses links, other non-regular files and compressed files.
// Failures come back as an empty optional or a StampResult.
constexpr char kSignature[16] = { 'V', 'S', '_', 'V', 'E', 'R', 'S', 'I', 'O', 'N', '_', 'I', 'N', 'F', 'O', 0x01 };
// The signature fills bytes 16 to 31 of the record; the fields lie in front of it, low byte first.
constexpr std::size_t kSignatureAt = 16;

void put16(std::uint8_t* at, std::uint16_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* at, std::uint32_t v)
{
    put16(at, static_cast<std::uint16_t>(v));
    put16(at + 2, static_cast<std::uint16_t>(v >> 16));
}

std::uint16_t get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

using detail::Fd;

// The last kStampSize bytes of an open file (fewer for a short file).
std::optional<std::vector<std::uint8_t>> read_tail(int fd, off_t size)
{
    // A file shorter than a record is read from 0 and gives fewer bytes, which read_stamp then
    // takes as having no record.
    const off_t from = std::max<off_t>(0, size - static_cast<off_t>(kStampSize));
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - from));
    std::size_t got = 0;
    while (got < tail.size()) {
        const ssize_t n = ::pread(fd, tail.data() + got, tail.size() - got, from + static_cast<off_t>(got));
        if (n <= 0)
            return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return tail;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t count, off_t at)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, data + done, count - done, at + static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

struct OpenForStamp {
    Fd file;
    off_t size { 0 };
    std::optional<VersionStamp> stamp;
};

// Opens a regular file (never through a link) to change its record.
std::optional<OpenForStamp> open_for_stamp(const std::filesystem::path& path, StampResult& error)
{
    OpenForStamp open;
    open.file.fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (open.file.fd < 0 || ::fstat(open.file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = StampResult::CannotOpen;
        return std::nullopt;
    }
    open.size = st.st_size;
    const auto tail = read_tail(open.file.fd, open.size);
    if (!tail) {
        error = StampResult::CannotOpen;
        return std::nullopt;
    }
    if (open.size >= static_cast<off_t>(lz::kHeaderSize)) {
        std::vector<std::uint8_t> head(lz::kHeaderSize);
        // The header alone tells a compressed file. Such a file is refused because its record
        // belongs within the expanded data, not behind the compressed bytes.
        if (::pread(open.file.fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) && lz::is_compressed(head)) {
            error = StampResult::Compressed;
            return std::nullopt;
        }
    }
    open.stamp = read_stamp(*tail);
    // The Fd moves into the result, leaving -1 here, so the descriptor stays open for the caller.
    return open;
}

} // namespace

// Takes one to four decimal parts and leaves the rest 0: "2.1" gives 2, 1, 0, 0. Empty text, a
// sign, an empty part as in "1..2", a closing dot, a fifth part and values above 65535 give
// nullopt.
std::optional<std::array<std::uint16_t, 4>> parse_version(std::string_view text)
{
    std::array<std::uint16_t, 4> version {};
    std::size_t part = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (;;) {
        // Runs at the start of each part, so "1." fails here with nothing after the dot, and a
        // fifth part fails before it could be stored outside the array.
        if (part == version.size() || at == end || *at < '0' || *at > '9')
            return std::nullopt;
        unsigned value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || value > 0xFFFF)
            return std::nullopt;
        version[part++] = static_cast<std::uint16_t>(value);
        at = next;
        if (at == end)
            return version;
        if (*at++ != '.')
            return std::nullopt;
    }
}

std::string format_version(const std::array<std::uint16_t, 4>& version)
{
    return std::to_string(version[0]) + '.' + std::to_string(version[1]) + '.' + std::to_string(version[2]) + '.'
        + std::to_string(version[3]);
}

std::array<std::uint8_t, kStampSize> encode_stamp(const VersionStamp& stamp)
{
    std::array<std::uint8_t, kStampSize> record {};
    put32(record.data(), stamp.high());
    put32(record.data() + 4, stamp.low());
    put16(record.data() + 8, stamp.language);
    put16(record.data() + 10, stamp.code_page);
    put16(record.data() + 12, static_cast<std::uint16_t>(stamp.type));
    std::memcpy(record.data() + kSignatureAt, kSignature, sizeof kSignature);
    return record;
}

std::optional<VersionStamp> read_stamp(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kStampSize)
        return std::nullopt;
    const std::uint8_t* record = bytes.data() + bytes.size() - kStampSize;
    if (std::memcmp(record + kSignatureAt, kSignature, sizeof kSignature) != 0)
        return std::nullopt;
    VersionStamp stamp;
    // Each 32-bit number is stored low byte first, so its upper half comes second: bytes 01 00 02
    // 00 at the start give 2 and 1, the version 2.1.
    stamp.version = { get16(record + 2), get16(record), get16(record + 6), get16(record + 4) };
    stamp.language = get16(record + 8);
    stamp.code_page = get16(record + 10);
    stamp.type = static_cast<FileType>(get16(record + 12));
    return stamp;
}

// The result is a view into the same memory; of two records in a row one is taken off.
std::span<const std::uint8_t> without_stamp(std::span<const std::uint8_t> bytes)
{
    return read_stamp(bytes) ? bytes.first(bytes.size() - kStampSize) : bytes;
}

// Follows links, unlike the functions that change a file. A file that cannot be read and one
// without a record both give nullopt.
std::optional<VersionStamp> read_file_stamp(const std::filesystem::path& path)
{
    Fd file { ::open(path.c_str(), O_RDONLY | O_CLOEXEC) };
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const auto tail = read_tail(file.fd, st.st_size);
    return tail ? read_stamp(*tail) : std::nullopt;
}

// An existing record is overwritten in place, otherwise one is appended, so repeated stamping does
// not make the file grow further.
StampResult stamp_file(const std::filesystem::path& path, const VersionStamp& stamp)
{
    StampResult error = StampResult::Done;
    auto open = open_for_stamp(path, error);
    if (!open)
        return error;
    const auto record = encode_stamp(stamp);
    const off_t at = open->stamp ? open->size - static_cast<off_t>(kStampSize) : open->size;
    return write_all(open->file.fd, record.data(), record.size(), at) ? StampResult::Done : StampResult::CannotWrite;
}

StampResult remove_file_stamp(const std::filesystem::path& path)
{
    StampResult error = StampResult::Done;
    auto open = open_for_stamp(path, error);
    if (!open)
        return error;
    // A file without a record is left as it is and counts as done.
    if (!open->stamp)
        return StampResult::Done;
    return ::ftruncate(open->file.fd, open->size - static_cast<off_t>(kStampSize)) == 0 ? StampResult::Done
                                                                                         : StampResult::CannotWrite;
}

} // namespace ver
