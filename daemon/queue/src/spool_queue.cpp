/*
 * Works on a spool directory whose files hold the state: a recipient's status is rewritten in
 * place in its .RCP file, so it outlives the process. Taking, settling and resetting share one
 * record walker, which passes each record to a callback and writes back the status it answers. A
 * taken recipient moves from pending to in transaction, and settling makes it sent or pending
 * again. Settling with something sent can then remove the mail work files. RecipientTransaction
 * ties the two steps together, so leaving its scope without a commit returns what was taken.
 */
#include "daemon/spool_queue.h"

#include "spool/job_io.h"

#include <win/dos.h>

#include <optional>

namespace vmesock {

namespace {

// The record at `index` of an open recipient file; false on a short read.
bool read_record(kernel::DosFile& file, std::int64_t index, spool::RecipientRecord& record)
{
    char bytes[spool::kRecipientRecordSize];
    // Records have a fixed size and no header precedes them, so record 2 starts at twice the
    // record size.
    if (!file.seek(index * static_cast<std::int64_t>(spool::kRecipientRecordSize), 0))
        return false;
    auto n = file.read(bytes, sizeof bytes);
    if (!n || *n != sizeof bytes)
        return false;
    record = spool::decode_recipient_record(std::string_view(bytes, sizeof bytes));
    return true;
}

// Rewrites only the status of the record at `index` (the text stays byte for byte).
bool write_status(kernel::DosFile& file, std::int64_t index, spool::RecipientStatus status)
{
    const auto value = static_cast<std::uint16_t>(status);
    // The status is stored low byte first: 1 is written as 01 00.
    const std::uint8_t bytes[2] = { static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8) };
    // Reading the record moved the file position past it, so the write must seek back; the status
    // fills the record's first two bytes.
    if (!file.seek(index * static_cast<std::int64_t>(spool::kRecipientRecordSize), 0))
        return false;
    return file.write(bytes, sizeof bytes) == kernel::DosError::None;
}

std::int64_t record_count(kernel::DosFile& file)
{
    const auto size = file.size();
    // Integer division leaves out a cut record at the end: 390 bytes of 260-byte records count as
    // 1.
    return size ? *size / static_cast<std::int64_t>(spool::kRecipientRecordSize) : 0;
}

// Walks the records of a recipient file opened for update; `visit` answers
// the new status of a record, or nothing to leave it, and false from `more` stops.
template <class Visit>
void update_records(const std::string& rcp_path, Visit visit)
{
    if (!FileExists(rcp_path))
        return;
    auto file = kernel::DosFile::open(rcp_path, kernel::DosFile::Access::ReadWrite);
    if (!file)
        return;
    const std::int64_t count = record_count(*file);
    for (std::int64_t i = 0; i < count; ++i) {
        spool::RecipientRecord record;
        if (!read_record(*file, i, record))
            break;
        bool stop = false;
        // The status is written before `stop` is looked at, which lets a visitor mark a record and
        // end the walk in the same visit.
        if (auto status = visit(record, stop)) {
            if (!write_status(*file, i, *status))
                break;
        }
        if (stop)
            break;
    }
    file->close();
}

} // namespace

SpoolQueue::SpoolQueue(std::string spool_directory)
    : m_directory(std::move(spool_directory))
{
    // The empty test comes first because back() on an empty string is undefined.
    if (!m_directory.empty() && m_directory.back() != '\\')
        m_directory += '\\';
}

std::int32_t SpoolQueue::ScanQueue()
{
    m_queue.clear();
    for (const auto& name : spool::find_names(m_directory + "*.MQD")) {
        const std::string path = m_directory + name;
        const bool has_header = FileExists(spool::with_extension(path, "EHF")) || FileExists(spool::with_extension(path, "PHF"));
        // A job with .DAT and .PHF is listed; one with .EHF but no .DAT is deleted.
        if (FileExists(spool::with_extension(path, "DAT")) && has_header)
            m_queue.push_back(path);
        else
            DeleteQueueEntry(path);
    }
    return static_cast<std::int32_t>(m_queue.size());
}

int SpoolQueue::ResetStaleRecipients()
{
    int reset = 0;
    for (const auto& name : spool::find_names(m_directory + "*.RCP"))
        update_records(m_directory + name, [&](const spool::RecipientRecord& r, bool&) -> std::optional<spool::RecipientStatus> {
            if (r.status != static_cast<std::uint16_t>(spool::RecipientStatus::InTransaction))
                return std::nullopt;
            ++reset;
            return spool::RecipientStatus::Pending;
        });
    return reset;
}

bool SpoolQueue::ReadQueueControl(const std::string& mqd_path)
{
    if (!FileExists(mqd_path))
        return false;
    const auto bytes = kernel::read_whole_dos_file(mqd_path);
    if (!bytes)
        return false;
    const auto record = spool::decode_queue_record(*bytes);
    if (!record)
        return false;
    // Assigned only after a successful decode, so a failed read leaves the previous record in
    // `control`.
    control = *record;
    return true;
}

bool SpoolQueue::WriteQueueControl(const std::string& mqd_path)
{
    const auto bytes = spool::encode_queue_record(control);
    return spool::write_whole(mqd_path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
}

bool SpoolQueue::HasWorkFiles(int protocol) const
{
    // Without this check, any protocol other than 0 would be searched as news.
    if (protocol != 0 && protocol != 1)
        return false;
    return !spool::find_names(m_directory + (protocol == 0 ? "*.EHF" : "*.PHF")).empty();
}

std::string SpoolQueue::TakeNextRecipient(std::uint16_t mask, const std::string& rcp_path)
{
    std::string taken;
    update_records(rcp_path, [&](const spool::RecipientRecord& r, bool& stop) -> std::optional<spool::RecipientStatus> {
        // Kinds are bits: mask 7 takes kinds 1, 2, 4 and also 15 (15 & 7 = 7), but not 8 (8 & 7 =
        // 0).
        if (r.status != static_cast<std::uint16_t>(spool::RecipientStatus::Pending) || (r.kind & mask) == 0)
            return std::nullopt;
        taken = r.text;
        // One call takes one recipient; the next call passes over it because it is no longer
        // pending.
        stop = true;
        return spool::RecipientStatus::InTransaction;
    });
    return taken;
}

void SpoolQueue::SettleRecipients(bool success, const std::string& rcp_path)
{
    bool opened = false;
    update_records(rcp_path, [&](const spool::RecipientRecord& r, bool&) -> std::optional<spool::RecipientStatus> {
        // Set by any record read, whatever its status; a missing or empty file leaves it false and
        // nothing is deleted.
        opened = true;
        if (r.status != static_cast<std::uint16_t>(spool::RecipientStatus::InTransaction))
            return std::nullopt;
        return success ? spool::RecipientStatus::Sent : spool::RecipientStatus::Pending;
    });
    if (success && opened)
        RemoveWhenMailed(rcp_path);
}

void SpoolQueue::SettleRecipients(const std::string& rcp_path, const std::set<std::string>& sent)
{
    bool any_sent = false;
    update_records(rcp_path, [&](const spool::RecipientRecord& r, bool&) -> std::optional<spool::RecipientStatus> {
        if (r.status != static_cast<std::uint16_t>(spool::RecipientStatus::InTransaction))
            return std::nullopt;
        // Matching is by exact text, so two taken records with the same text get the same result.
        if (sent.count(r.text) == 0)
            return spool::RecipientStatus::Pending;
        any_sent = true;
        return spool::RecipientStatus::Sent;
    });
    if (any_sent)
        RemoveWhenMailed(rcp_path);
}

void SpoolQueue::RemoveWhenMailed(const std::string& rcp_path)
{
    // A file that cannot be read says nothing about its recipients: the mail work stays.
    const auto bytes = FileExists(rcp_path) ? kernel::read_whole_dos_file(rcp_path) : std::nullopt;
    if (!bytes)
        return;
    // The kind is compared whole, not by bit: an unsent record of kind 15 still counts as mail and
    // keeps both files.
    for (const auto& r : spool::decode_recipient_file(*bytes))
        if (r.status != static_cast<std::uint16_t>(spool::RecipientStatus::Sent) && r.kind != spool::kKindNewsgroups)
            return;
    DeleteFile(rcp_path.c_str());
    DeleteFile(spool::with_extension(rcp_path, "EHF").c_str());
}

void SpoolQueue::DeleteQueueEntry(const std::string& any_path) { spool::delete_job_files(any_path); }

void SpoolQueue::DeleteAllEntries()
{
    // Searches for bodies rather than control files, so a job that has no .MQD yet goes too.
    for (const auto& name : spool::find_names(m_directory + "*.DAT"))
        DeleteQueueEntry(m_directory + name);
    spool::remove_directory_when_empty(m_directory);
}

void SpoolQueue::DeleteListedEntries()
{
    // The paths are copied because the member list is emptied before the deletes run.
    const std::vector<std::string> listed = m_queue;
    m_queue.clear();
    for (const auto& path : listed)
        DeleteQueueEntry(path);
    spool::remove_directory_when_empty(m_directory);
}

RecipientTransaction::RecipientTransaction(SpoolQueue& queue, std::string rcp_path)
    : m_queue(queue)
    , m_rcp(std::move(rcp_path))
{
}

RecipientTransaction::~RecipientTransaction()
{
    // Runs on an early return or an exception as well, and does nothing if no recipient was taken
    // or a Commit came first.
    if (m_taken && !m_settled)
        m_queue.SettleRecipients(false, m_rcp);
}

std::string RecipientTransaction::Take(std::uint16_t mask)
{
    std::string text = m_queue.TakeNextRecipient(mask, m_rcp);
    // Stays true once set: the empty result that ends a loop of takes must not hide the earlier
    // ones.
    m_taken = m_taken || !text.empty();
    return text;
}

void RecipientTransaction::Commit(const std::set<std::string>& sent)
{
    if (m_taken && !m_settled)
        m_queue.SettleRecipients(m_rcp, sent);
    // All takes belong before the commit, since this flag turns off both a second Commit and the
    // destructor's settling.
    m_settled = true;
}

void RecipientTransaction::Commit()
{
    if (m_taken && !m_settled)
        m_queue.SettleRecipients(true, m_rcp);
    m_settled = true;
}

} // namespace vmesock
