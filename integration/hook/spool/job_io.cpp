/*
 * Finds, writes and deletes the files of a spool job, which share a base name and differ by
 * extension. Callers pass the path of one file and with_extension derives the others. write_whole
 * goes through a temporary name, while append_recipients writes records straight into the
 * recipient file. Clean-up starts from the .DAT files, deletes the jobs with neither header file
 * and then tries to remove the directory. Nothing is remembered between calls: the disk holds the
 * state.
 */
#include "spool/job_io.h"

#include <text/ascii.h>
#include <win/dos.h>

namespace spool {

const char* const kJobExtensions[6] = { "MQD", "RCP", "DAT", "EHF", "PHF", "PRT" };
// These must match what temp_path_of makes of MQD, EHF and PHF, or delete_job_files would miss the
// remains of an interrupted write.
const char* const kJobTempExtensions[3] = { "MQ~", "EH~", "PH~" };

namespace {

// The directory bit 0x10 is not set, so a directory holding only subdirectories looks empty to
// remove_directory_when_empty.
constexpr int kSearchAttributes = 0x2F;

std::string temp_path_of(const std::string& path)
{
    // Two letters of the extension are kept: JOB.MQD becomes JOB.MQ~. With a shorter extension or
    // none, ".~" is added to the whole name.
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('\\');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot < 3)
        return path + ".~";
    return path.substr(0, dot + 3) + "~";
}

} // namespace

std::vector<std::string> find_names(const std::string& pattern)
{
    std::vector<std::string> names;
    TSearchRec found;
    if (FindFirst(pattern, kSearchAttributes, found) == 0) {
        do
            names.push_back(found.Name);
        while (FindNext(found) == 0);
    }
    FindClose(found);
    return names;
}

std::string with_extension(std::string_view path, std::string_view extension)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('\\');
    std::string base(path);
    // A dot before the last backslash belongs to a directory: C:\A.B\JOB with DAT gives
    // C:\A.B\JOB.DAT.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        base = std::string(path.substr(0, dot));
    return base + "." + std::string(extension);
}

std::string job_spelling(const std::string& path)
{
    // With JOB1.DAT on disk, c:\sp\job1.rcp becomes c:\sp\JOB1.RCP; the directory part keeps the
    // caller's spelling.
    const auto names = find_names(with_extension(path, "DAT"));
    if (names.size() != 1)
        return path;
    const auto dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    return with_extension(directory_of(path) + names.front(), text::to_upper(extension));
}

std::string directory_of(std::string_view path)
{
    const auto slash = path.rfind('\\');
    if (slash == std::string_view::npos) {
        const auto colon = path.find(':');
        return colon == std::string_view::npos ? std::string() : std::string(path.substr(0, colon + 1));
    }
    return std::string(path.substr(0, slash + 1));
}

bool write_whole(const std::string& path, std::string_view bytes, bool replace)
{
    const std::string temp = temp_path_of(path);
    {
        auto file = kernel::DosFile::create(temp);
        if (!file)
            return false;
        const bool written = file->write(bytes.data(), bytes.size()) == kernel::DosError::None;
        const bool closed = file->close() == kernel::DosError::None;
        if (!written || !closed) {
            DeleteFile(temp.c_str());
            return false;
        }
    }
    // The old file goes only after the new bytes are written and closed, so a failed write leaves
    // it as it was.
    if (replace && FileExists(path))
        DeleteFile(path.c_str());
    if (!RenameFile(temp.c_str(), path.c_str())) {
        DeleteFile(temp.c_str());
        return false;
    }
    return true;
}

std::vector<RecipientRecord> read_recipients(const std::string& rcp_path)
{
    if (!FileExists(rcp_path))
        return {};
    const auto bytes = kernel::read_whole_dos_file(rcp_path);
    return bytes ? decode_recipient_file(*bytes) : std::vector<RecipientRecord> {};
}

void append_recipients(std::uint16_t kind, const std::string& rcp_path, std::string_view list)
{
    // An empty list returns before the file is opened, so it creates no empty recipient file.
    const auto items = split_list(list);
    if (items.empty())
        return;
    auto file = FileExists(rcp_path) ? kernel::DosFile::open(rcp_path, kernel::DosFile::Access::ReadWrite)
                                     : kernel::DosFile::create(rcp_path);
    if (!file)
        return;
    // Records go after the last whole record (a cut one is written over).
    const auto size = file->size();
    if (!size)
        return;
    // Integer division rounds down to a record boundary: 600 bytes hold two whole records, so
    // writing starts at 520.
    const auto whole = (*size / static_cast<std::int64_t>(kRecipientRecordSize)) * static_cast<std::int64_t>(kRecipientRecordSize);
    if (!file->seek(whole, 0))
        return;
    for (const auto& item : items) {
        const auto record = encode_recipient_record({ 0, kind, item });
        if (file->write(record.data(), record.size()) != kernel::DosError::None)
            break;
    }
    file->close();
}

void delete_job_files(const std::string& any_path)
{
    for (const char* ext : kJobExtensions)
        DeleteFile(with_extension(any_path, ext).c_str());
    for (const char* ext : kJobTempExtensions)
        DeleteFile(with_extension(any_path, ext).c_str());
}

void clean_up_spool_dir(const std::string& dir)
{
    // The names are all collected before the first deletion, so deleting does not disturb the
    // search.
    for (const auto& name : find_names(dir + "*.DAT")) {
        const std::string path = dir + name;
        if (!FileExists(with_extension(path, "EHF")) && !FileExists(with_extension(path, "PHF")))
            delete_job_files(path);
    }
    remove_directory_when_empty(dir);
}

void remove_directory_when_empty(const std::string& dir)
{
    if (!find_names(dir + "*.*").empty() || dir.size() < 2)
        return;
    RmDir(dir.back() == '\\' ? dir.substr(0, dir.size() - 1) : dir);
}

// A queue record still under its .MQ~ name does not match, so a job counts only once its record is
// renamed into place.
std::int32_t queued_job_count(const std::string& dir) { return static_cast<std::int32_t>(find_names(dir + "*.MQD").size()); }

} // namespace spool
