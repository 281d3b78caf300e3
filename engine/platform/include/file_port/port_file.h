// A file opened through the engine's file port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vme {

// Which file a name or an open file is: device and inode.
struct FileIdentity {
    std::uint64_t device { 0 };
    std::uint64_t inode { 0 };
    bool operator==(const FileIdentity&) const = default;
};

class PortFile {
public:
    enum class Origin { Start = 0, Current = 1, End = 2 };

    virtual ~PortFile() = default;

    // Bytes read (0 at the end of the file), or nothing on a read fault.
    virtual std::optional<std::size_t> read(void* into, std::size_t count) = 0;
    // false once any write to the file has failed: a failed write stays
    // reported until the file is closed.
    virtual bool write(const void* bytes, std::size_t count) = 0;
    // The new position, or nothing.
    virtual std::optional<std::uint64_t> seek(std::int64_t offset, Origin origin) = 0;
    // The file's length in bytes, or nothing.
    virtual std::optional<std::uint64_t> size() const = 0;
    // Cuts the file to `size` bytes and leaves the position at its end.
    virtual bool truncate(std::uint64_t size) = 0;
    // Closes the file; false when it did not close or when a write failed
    // while it was open (the check VMECLOSEF makes). Closing twice answers
    // the first close's result again.
    virtual bool close() = 0;
    // A staged file (FilePort::create_staged) takes its name and is closed;
    // false when it did not (it is removed then) or a write failed. Any
    // other file is closed.
    virtual bool commit() = 0;
    virtual bool is_open() const = 0;
    // The file this is; nothing when it cannot be told.
    virtual std::optional<FileIdentity> identity() const = 0;
    // Sets disk room aside for the file to grow to `bytes` bytes while its
    // length stays as it is; room left unused goes back when it is closed.
    // Only a way to write faster: false when it was not done.
    virtual bool reserve(std::uint64_t) { return false; }
};

} // namespace vme
