/*
 * Keeps the files of spool jobs on disk. The files of one job share a directory and base name and
 * differ only in extension, so the path of one leads to all the others. Whole files are written
 * under a temporary name and then renamed, while recipients are appended in place as fixed-size
 * records. create_job_headers ties this together: it reads settings and recipients, writes the
 * headers and adds the queue record last. A job left without a header is treated as abandoned and
 * is removed by the clean-up.
 */
#include "spool/job_files.h"

#include "spool/header_text.h"
#include "spool/records.h"

#include <vmengine.h>
#include <win/dos.h>
#include <win/profile.h>
#include <win/ticks.h>

#include <cstdio>

namespace spool {

// The queue record stands first and so is deleted first: the daemon no longer finds a job whose
// other files are going.
const char* const kJobExtensions[6] = { "MQD", "RCP", "DAT", "EHF", "PHF", "PRT" };
// The names temp_path_of makes from MQD, EHF and PHF; a new extension written through write_whole
// needs its entry here to be cleaned up.
const char* const kJobTempExtensions[3] = { "MQ~", "EH~", "PH~" };

namespace {

constexpr int kSearchAttributes = 0x2F;

std::string temp_path_of(const std::string& path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('\\');
    // A dot before the last backslash belongs to a directory. "JOB1.EHF" becomes "JOB1.EH~", while
    // a name with no extension or one of a single letter gets ".~" added: "JOB1.A" becomes
    // "JOB1.A.~".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot < 3)
        return path + ".~";
    return path.substr(0, dot + 3) + "~";
}

// The names FindFirst finds for a pattern.
std::vector<std::string> find_names(const std::string& pattern)
{
    // The names, without directory, are collected before anything is done with them, so a caller
    // can delete files while it walks the list.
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

std::string profile_value(const std::string& ini, const char* key, const char* fallback)
{
    // Room for 255 characters and the terminator; what is longer is cut.
    char value[256] = {};
    GetPrivateProfileString("E-Mail/Post", key, fallback, value, sizeof value, ini.c_str());
    return value;
}

std::string stamp_now()
{
    const auto t = kernel::local_date_time();
    char stamp[64];
    // Date and time down to the millisecond, then the tick count without padding. At most 29
    // characters go into the buffer; the suffix is added outside it.
    std::snprintf(stamp, sizeof stamp, "vm%.4d%.2d%.2d%.2d%.2d%.2d%.3d%u", t.year, t.month, t.day, t.hour, t.minute,
        t.second, t.millisecond, static_cast<unsigned>(GetTickCount()));
    return stamp + kernel::unique_stamp_suffix();
}

} // namespace

std::string with_extension(std::string_view path, std::string_view extension)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('\\');
    std::string base(path);
    // Only a dot after the last backslash starts an extension: "C:\SP.OOL\JOB" with "RCP" gives
    // "C:\SP.OOL\JOB.RCP".
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        base = std::string(path.substr(0, dot));
    return base + "." + std::string(extension);
}

std::string directory_of(std::string_view path)
{
    const auto slash = path.rfind('\\');
    if (slash == std::string_view::npos) {
        // "C:JOB.DAT" gives "C:" and a bare "JOB.DAT" gives an empty string. The ending backslash
        // or colon is kept, so a name or pattern can be added directly.
        const auto colon = path.find(':');
        return colon == std::string_view::npos ? std::string() : std::string(path.substr(0, colon + 1));
    }
    return std::string(path.substr(0, slash + 1));
}

std::optional<std::string> read_whole(const std::string& path)
{
    auto file = kernel::DosFile::open(path, kernel::DosFile::Access::Read);
    if (!file)
        return std::nullopt;
    std::string bytes;
    char block[16384];
    for (;;) {
        auto n = file->read(block, sizeof block);
        // A read error drops what was read so far: the caller gets the whole file or nothing. An
        // empty file gives an empty string, not nullopt.
        if (!n)
            return std::nullopt;
        if (*n == 0)
            break;
        bytes.append(block, *n);
    }
    return bytes;
}

bool write_whole(const std::string& path, std::string_view bytes, bool replace)
{
    // The temporary file lies in the same directory, so the rename moves no data and nobody sees a
    // half-written file under the final name.
    const std::string temp = temp_path_of(path);
    {
        auto file = kernel::DosFile::create(temp);
        if (!file)
            return false;
        const bool written = file->write(bytes.data(), bytes.size()) == kernel::DosError::None;
        // Closed explicitly because an error may show up only then. The file must also be closed
        // before it is deleted or renamed.
        const bool closed = file->close() == kernel::DosError::None;
        if (!written || !closed) {
            DeleteFile(temp.c_str());
            return false;
        }
    }
    // The old file goes only once the new bytes are complete, so a failed write leaves it
    // untouched.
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
    // A missing file and an unreadable one both count as no recipients; build_header then refuses
    // the header.
    if (!FileExists(rcp_path))
        return {};
    const auto bytes = read_whole(rcp_path);
    return bytes ? decode_recipient_file(*bytes) : std::vector<RecipientRecord> {};
}

void append_recipients(std::uint16_t kind, const std::string& rcp_path, std::string_view list)
{
    const auto items = split_list(list);
    // Leaves before the file is opened, so an empty list creates no recipient file.
    if (items.empty())
        return;
    // An existing file is opened rather than created, since creating it would drop the records it
    // holds.
    auto file = FileExists(rcp_path) ? kernel::DosFile::open(rcp_path, kernel::DosFile::Access::ReadWrite)
                                     : kernel::DosFile::create(rcp_path);
    if (!file)
        return;
    // Records go after the last whole record (a cut one is written over).
    const auto size = file->size();
    if (!size)
        return;
    // Integer division drops the incomplete part: with records of 100 bytes, a file of 250 would
    // be continued at 200.
    const auto whole = (*size / static_cast<std::int64_t>(kRecipientRecordSize)) * static_cast<std::int64_t>(kRecipientRecordSize);
    if (!file->seek(whole, 0))
        return;
    for (const auto& item : items) {
        const auto record = encode_recipient_record({ 0, kind, item });
        // Stops at the first failure. A record cut short here is written over by the next append.
        if (file->write(record.data(), record.size()) != kernel::DosError::None)
            break;
    }
    file->close();
}

void delete_job_files(const std::string& any_path)
{
    // The path of any file of the job will do, since only its extension is replaced. Files that do
    // not exist are simply passed over.
    for (const char* ext : kJobExtensions)
        DeleteFile(with_extension(any_path, ext).c_str());
    for (const char* ext : kJobTempExtensions)
        DeleteFile(with_extension(any_path, ext).c_str());
}

void clean_up_spool_dir(const std::string& dir)
{
    for (const auto& name : find_names(dir + "*.DAT")) {
        const std::string path = dir + name;
        // One header of either kind keeps the job. A queue record alone does not, so a job needs
        // its header on disk before this runs over its directory.
        if (!FileExists(with_extension(path, "EHF")) && !FileExists(with_extension(path, "PHF")))
            delete_job_files(path);
    }
    // The size test keeps an empty path, the current directory, and a lone backslash away from
    // RmDir, which is given the name without its ending backslash.
    if (find_names(dir + "*.*").empty() && dir.size() > 1) {
        const std::string without = dir.back() == '\\' ? dir.substr(0, dir.size() - 1) : dir;
        RmDir(without);
    }
}

// Counts queue records, so a job whose .MQD is not yet in place is left out.
std::int32_t queued_job_count(const std::string& dir) { return static_cast<std::int32_t>(find_names(dir + "*.MQD").size()); }

SenderSettings read_sender_settings(const std::string& ini_path)
{
    SenderSettings s;
    // The copy into a std::string provides the terminator that a string_view does not promise; it
    // lives until the call is over.
    s.return_address = profile_value(ini_path, "ReturnAddress", std::string(kAnonymousSender).c_str());
    s.time_zone = profile_value(ini_path, "TimeZone", std::string(kDefaultTimeZone).c_str());
    s.your_name = profile_value(ini_path, "YourName", "");
    s.organization = profile_value(ini_path, "Organization", "");
    s.reply_to = profile_value(ini_path, "ReplyTo", "");
    return s;
}

bool create_job_headers(std::uint16_t action, const std::string& data_file, const std::string& ini_path)
{
    const SenderSettings sender = read_sender_settings(ini_path);
    EMailPostData post {};
    VMEGETEMAILPOSTDATA(&post);
    // Makes sure the subject ends inside its array before it is read as a C string.
    post.subject[sizeof post.subject - 1] = '\0';
    const auto records = read_recipients(with_extension(data_file, "RCP"));

    std::vector<HeaderKind> kinds;
    if (action & kActionMail)
        kinds.push_back(HeaderKind::Mail);
    // An action with neither bit set is handled as news; one with both gives two headers, mail
    // first.
    if ((action & kActionNews) || !(action & kActionMail))
        kinds.push_back(HeaderKind::News);

    std::vector<std::string> written;
    const auto fail = [&] {
        for (const auto& path : written)
            DeleteFile(path.c_str());
        // Runs after the headers are deleted, so this job, if no other header of it remains, is
        // cleared away along with the abandoned ones.
        clean_up_spool_dir(directory_of(data_file));
        return false;
    };

    // One reading serves the headers and the queue record, so their times agree even if the clock
    // moves on meanwhile.
    const auto now = kernel::local_date_time();
    for (HeaderKind kind : kinds) {
        HeaderInput in;
        in.kind = kind;
        in.stamp = stamp_now();
        in.date = { now.year, now.month, now.day, now.hour, now.minute, now.second, now.weekday };
        in.return_address = sender.return_address;
        in.time_zone = sender.time_zone;
        in.your_name = sender.your_name;
        in.organization = sender.organization;
        in.reply_to = sender.reply_to;
        in.subject = post.subject;
        in.to = join_recipients(records, kKindTo);
        in.cc = join_recipients(records, kKindCc);
        in.newsgroups = join_recipients(records, kKindNewsgroups);
        const auto text = build_header(in);
        // A kind without recipients fails the whole job, including a header of the other kind
        // already written.
        if (!text)
            return fail();
        const std::string path = with_extension(data_file, kind == HeaderKind::Mail ? "EHF" : "PHF");
        if (!write_whole(path, *text, true))
            return fail();
        written.push_back(path);
    }

    // The daemon takes a job by its queue record, so it comes last.
    const std::string mqd = with_extension(data_file, "MQD");
    if (!FileExists(mqd)) {
        QueueRecord record;
        // Only the low byte of the flag is kept, as a signed value: 0x01FF is stored as -1.
        record.header_flag = static_cast<std::int8_t>(post.flag & 0xFF);
        record.action = action;
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%.4d%.2d%.2d", now.year % 10000, now.month % 100, now.day % 100);
        // Two digits per field fill six characters, so 14:07:09 gives "140709" and fits the
        // buffer.
        std::snprintf(time, sizeof time, "%.2d%.2d%.2d", now.hour % 100, now.minute % 100, now.second % 100);
        record.date_queued = date;
        record.time_queued = time;
        const auto bytes = encode_queue_record(record);
        // There is no old record to replace, as was just tested. If the write fails, the headers
        // go too, so no job is left half queued.
        if (!write_whole(mqd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), false))
            return fail();
    }
    return true;
}

} // namespace spool
