/*
 * Owns a DOS file handle for writing and reports lost data once, at close. A short write is noted
 * in the engine under the handle number, not in the object, so the note still applies after a
 * move. close() hands the handle to close_checked, which takes the note, closes the file and then
 * shows the message; destruction and move assignment drop the note without one.
 */
#include "services/engine_file.h"

#include "frame/engine.h"
#include "services/service_messages.h"
#include "services/tell_user.h"

#include <win/dos.h>

#include <utility>

namespace vme {

EngineFile::~EngineFile()
{
    if (m_handle >= 0) {
        // DOS handle numbers are reused, so a note left behind would make the next file with this
        // number look failed.
        engine().forget_failed_write(m_handle);
        _lclose(m_handle);
    }
}

bool EngineFile::write_failed() const
{
    return m_handle >= 0 && engine().write_failed(m_handle);
}

EngineFile::EngineFile(EngineFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1))
{
}

EngineFile& EngineFile::operator=(EngineFile&& other) noexcept
{
    if (this != &other) {
        if (m_handle >= 0) {
            engine().forget_failed_write(m_handle);
            _lclose(m_handle);
        }
        m_handle = std::exchange(other.m_handle, -1);
    }
    return *this;
}

EngineFile EngineFile::open_append(const std::string& dos_path)
{
    const HFILE handle = _lopen(dos_path.c_str(), OF_WRITE);
    if (handle == HFILE_ERROR)
        return EngineFile {};
    // Origin 2 is the end of the file; without this seek, writing would start at offset 0 and
    // overwrite existing data. No EngineFile owns the handle yet, so a failed seek must close it
    // here.
    if (_llseek(handle, 0, 2) == HFILE_ERROR) {
        _lclose(handle);
        return EngineFile {};
    }
    return EngineFile { handle };
}

EngineFile EngineFile::create(const std::string& dos_path)
{
    const HFILE handle = _lcreat(dos_path.c_str(), 0);
    return handle == HFILE_ERROR ? EngineFile {} : EngineFile { handle };
}

bool EngineFile::write(const void* data, std::size_t count)
{
    if (m_handle < 0)
        return false;
    if (count == 0)
        return !write_failed();
    const LONG written = _hwrite(m_handle, data, static_cast<LONG>(count));
    // An error return and a partial count are treated alike.
    if (written != static_cast<LONG>(count))
        engine().note_failed_write(m_handle);
    return !write_failed();
}

int EngineFile::close(FileKind kind, HWND owner)
{
    if (m_handle < 0)
        return 0;
    // The member is emptied before the call, so the destructor cannot close the same handle again.
    return close_checked(engine(), std::exchange(m_handle, -1), kind, owner);
}

int close_checked(Engine& e, int handle, FileKind kind, HWND owner)
{
    const bool failed = e.forget_failed_write(handle);
    _lclose(handle);
    if (!failed)
        return 0;
    constexpr UINT kExclamation = 0x30;
    const char* text = kind == FileKind::Text ? messages::kTextFileWriteFailed : messages::kFileWriteFailed;
    const HWND box_owner = owner != 0 ? owner : e.platform().active_window();
    tell_user(e, box_owner, text, kProductName, kExclamation, kExclamation, 7, 0, 0);
    return 1;
}

} // namespace vme
