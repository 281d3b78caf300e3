// A file the engine writes through the DOS layer, with the close check of
// VMECLOSET and VMECLOSEF: a write that failed to reach the disk is
// remembered until the file is closed, and the close then shows the
// disk-write message.
#pragma once

#include <win/types.h>

#include <cstddef>
#include <string>

namespace vme {

class Engine;

enum class FileKind {
    Text,    // message VME1704
    Untyped, // message VME1705
};

class EngineFile {
public:
    EngineFile() = default;
    ~EngineFile();
    EngineFile(EngineFile&& other) noexcept;
    EngineFile& operator=(EngineFile&& other) noexcept;
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;

    // Opens an existing file for appending / creates (truncates) one.
    static EngineFile open_append(const std::string& dos_path);
    static EngineFile create(const std::string& dos_path);

    bool is_open() const { return m_handle >= 0; }
    int handle() const { return m_handle; }
    bool write_failed() const;

    // False when not every byte was written; the failure is kept for close.
    bool write(const void* data, std::size_t count);
    bool write(const std::string& text) { return write(text.data(), text.size()); }

    // Closes the file. After a failed write: the disk-write message through
    // VMETELLUSER (owner 0 = the active window) and 1; else 0.
    int close(FileKind kind, HWND owner);

private:
    explicit EngineFile(int handle)
        : m_handle(handle)
    {
    }
    int m_handle { -1 };
};

// Closes a DOS file handle with the same check (VMECLOSET, VMECLOSEF).
int close_checked(Engine& engine, int handle, FileKind kind, HWND owner);

} // namespace vme
