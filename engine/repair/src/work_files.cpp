/*
 * Handles the files a repair writes: scripts, a temporary directory and block-wise copies between
 * offsets. Failures come back as false or an empty path, with no message shown, so callers must
 * check them. WorkDirectory ties its files to its own lifetime, so whatever is needed from it must
 * be copied out before it goes out of scope.
 */
#include "work_files.h"

#include <win/dos.h>

#include <vector>

namespace vme::repair {

bool write_new_file(const std::string& path, const std::string& text)
{
    auto file = kernel::DosFile::create(path);
    if (!file)
        return false;
    const bool written = file->write(text.data(), text.size()) == kernel::DosError::None;
    // Closed even after a failed write, so that the file is no longer open when it is deleted.
    const bool closed = file->close() == kernel::DosError::None;
    if (!written || !closed) {
        DeleteFile(path.c_str());
        return false;
    }
    return true;
}

WorkDirectory::WorkDirectory()
{
    // A unique name from the temporary-file service, made a directory.
    char name[MAX_DOS_PATH + 1] = {};
    if (GetTempFileName(0, "vmr", 0, name) == 0)
        return;
    // The service has already created an empty file of this name, which would make MkDir fail.
    DeleteFile(name);
    if (MkDir(name) == 0)
        m_path = std::string(name) + "\\";
}

WorkDirectory::~WorkDirectory()
{
    if (m_path.empty())
        return;
    // The names are collected first, so that deleting does not disturb the running search.
    TSearchRec found;
    std::vector<std::string> names;
    for (int rc = FindFirst(m_path + "*.*", faAnyFile & ~faDirectory, found); rc == 0; rc = FindNext(found))
        names.push_back(found.Name);
    FindClose(found);
    for (const auto& n : names) {
        // A read-only file could not be deleted, so its attributes are cleared first.
        FileSetAttr(m_path + n, 0);
        DeleteFile((m_path + n).c_str());
    }
    RmDir(m_path.substr(0, m_path.size() - 1));
}

bool copy_from_offset(const std::string& from, std::int64_t from_offset, const std::string& to, std::int64_t to_offset,
    bool create, const std::function<void()>& pump)
{
    auto in = kernel::DosFile::open(from, kernel::DosFile::Access::Read);
    if (!in || !in->seek(from_offset, 0))
        return false;
    // Opening instead of creating keeps the bytes before `to_offset`, the good part of a damaged
    // file.
    auto out = create ? kernel::DosFile::create(to) : kernel::DosFile::open(to, kernel::DosFile::Access::Write);
    if (!out || !out->seek(to_offset, 0))
        return false;
    std::vector<unsigned char> block(16384);
    for (;;) {
        auto n = in->read(block.data(), block.size());
        if (!n)
            return false;
        if (*n == 0)
            break;
        if (out->write(block.data(), *n) != kernel::DosError::None)
            return false;
        if (pump)
            pump();
    }
    // A write of no bytes cuts the file here.
    if (_lwrite(out->handle(), "", 0) != 0)
        return false;
    return out->close() == kernel::DosError::None;
}

} // namespace vme::repair
