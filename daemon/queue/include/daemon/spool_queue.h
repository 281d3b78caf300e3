// The daemon's access to the spool queue: the list of queued jobs (their
// .MQD paths), the control record of the job in hand, and the recipients
// of a job taken for a transaction and settled after it.
//
// Every path is the spool directory (ending in a backslash) followed by a
// file name; names are matched without case. A job counts as complete when
// its .MQD has a .DAT and at least one header file (.EHF mail work, .PHF
// news work); the scan deletes the others whole.
#pragma once

#include "spool/records.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vmesock {

class SpoolQueue {
public:
    explicit SpoolQueue(std::string spool_directory);

    const std::string& directory() const { return m_directory; }

    // The .MQD paths of the complete jobs in the order the search found them.
    const std::vector<std::string>& QueueList() const { return m_queue; }
    // The job in hand (from 0).
    int current { 0 };
    // The control record read last.
    spool::QueueRecord control;

    // Rebuilds the list and deletes incomplete jobs; the count of complete ones.
    std::int32_t ScanQueue();
    // Recipients left "in transaction" by a run that ended without settling
    // them (the daemon was stopped or failed mid-send) return to pending;
    // called once at start, before any send. The count reset.
    int ResetStaleRecipients();

    // True when the file's first 26-byte record was read into `control`.
    bool ReadQueueControl(const std::string& mqd_path);
    // True when the file now holds `control` as its only record (written
    // under a temporary name and renamed, so it is never seen half-written).
    bool WriteQueueControl(const std::string& mqd_path);
    // Any *.EHF (protocol 0, SMTP) or *.PHF (1, NNTP) in the spool directory.
    bool HasWorkFiles(int protocol) const;

    // The text of the first pending record whose kind shares a bit with the
    // mask (at most 255 characters), which is marked in transaction; empty
    // when there is none or the file cannot be used.
    std::string TakeNextRecipient(std::uint16_t mask, const std::string& rcp_path);
    // Ends a transaction: records in transaction become sent (success) or
    // pending again; after a success, the .RCP and the job's .EHF go when no
    // mail recipient is left.
    void SettleRecipients(bool success, const std::string& rcp_path);
    // Ends a transaction in which only some recipients were accepted: the
    // records in transaction whose text is in `sent` become sent, the others
    // pending again; then the files go as after a success.
    void SettleRecipients(const std::string& rcp_path, const std::set<std::string>& sent);
    // Deletes the .RCP and the job's .EHF when no mail recipient is left
    // (every record sent or of kind Newsgroups); changes no record.
    void RemoveWhenMailed(const std::string& rcp_path);

    // Deletes the job's files (any of its paths names it).
    void DeleteQueueEntry(const std::string& any_path);
    // Deletes every job, then the spool directory when nothing is left in it.
    void DeleteAllEntries();
    // Deletes the jobs of the list only (a body being written has no .MQD
    // yet and stays), then the spool directory when nothing is left in it.
    void DeleteListedEntries();

private:
    std::string m_directory;
    std::vector<std::string> m_queue;
};

// A transaction over one job's recipients that settles as a failure unless
// it was committed: a recipient taken is never left in transaction.
class RecipientTransaction {
public:
    RecipientTransaction(SpoolQueue& queue, std::string rcp_path);
    ~RecipientTransaction();
    RecipientTransaction(const RecipientTransaction&) = delete;
    RecipientTransaction& operator=(const RecipientTransaction&) = delete;

    std::string Take(std::uint16_t mask);
    // The message was accepted: the recipients taken are sent.
    void Commit();
    // The message was accepted for `sent` only: those are sent, the other
    // recipients taken are pending again.
    void Commit(const std::set<std::string>& sent);

private:
    SpoolQueue& m_queue;
    std::string m_rcp;
    bool m_taken { false };
    bool m_settled { false };
};

} // namespace vmesock
