// Queue access over a spool directory with jobs in every state: the scan,
// the control record, recipients taken and settled, stale transactions,
// truncated and wrong-sized files and names in any case.
#include "daemon/spool_queue.h"

#include "spool/records.h"

#include <desktop/desktop.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace vmesock;
namespace fs = std::filesystem;

namespace {

std::string records(const std::vector<spool::RecipientRecord>& list)
{
    std::string bytes;
    for (const auto& r : list) {
        const auto one = spool::encode_recipient_record(r);
        bytes.append(reinterpret_cast<const char*>(one.data()), one.size());
    }
    return bytes;
}

std::string queue_record(std::uint16_t action)
{
    const auto bytes = spool::encode_queue_record({ 1, 0, 0, action, "20261227", "140509" });
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class SpoolQueueTest : public ::testing::Test {
protected:
    SpoolQueueTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "VMESOCK");
        fs::create_directories(spool_dir());
    }
    ~SpoolQueueTest() override
    {
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    fs::path spool_dir() const { return m_root.path() / "SPOOL"; }
    void put(const std::string& name, const std::string& bytes) const { test_support::write_file(spool_dir() / name, bytes); }
    bool has(const std::string& name) const { return fs::exists(spool_dir() / name); }
    std::vector<std::uint16_t> statuses(const std::string& name) const
    {
        std::vector<std::uint16_t> out;
        for (const auto& r : spool::decode_recipient_file(test_support::read_file(spool_dir() / name)))
            out.push_back(r.status);
        return out;
    }
    std::set<std::string> files() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(spool_dir()))
            out.insert(e.path().filename().string());
        return out;
    }

    test_support::TempDir m_root { "velmora-queue-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
    SpoolQueue queue { "C:\\SPOOL" };
};

constexpr std::uint16_t kPending = 0, kInTransaction = 1, kSent = 2;

TEST_F(SpoolQueueTest, APassOverJobsInEveryState)
{
    // No body: deleted by the scan, with its other files.
    put("A1234567.MQD", queue_record(1));
    put("A1234567.RCP", records({ { 0, 1, "x@y.org" } }));
    put("A1234567.PRT", "list\r\n");
    // News work only.
    put("B0000001.MQD", queue_record(2));
    put("B0000001.DAT", "body");
    put("B0000001.PHF", "Path: \r\n");
    put("B0000001.RCP", records({ { 0, 8, "alt.test" } }));
    // Written in lower case by another program: a To and a newsgroup.
    put("c0000002.mqd", queue_record(3));
    put("c0000002.dat", "body");
    put("c0000002.ehf", "To: a@x.org\r\n");
    put("c0000002.rcp", records({ { 0, 1, "a@x.org" }, { 0, 8, "alt.test" } }));
    // A control file of the wrong size, whose send fails.
    put("D0000003.MQD", "short");
    put("D0000003.DAT", "body");
    put("D0000003.EHF", "To: d@x.org\r\n");
    put("D0000003.RCP", records({ { 0, 1, "d@x.org" }, { 0, 4, "bcc@x.org" } }));
    // A stale transaction of an earlier run, and a cut record at the end.
    put("E0000004.MQD", queue_record(1) + "tail");
    put("E0000004.DAT", "body");
    put("E0000004.EHF", "To: e@x.org\r\n");
    put("E0000004.RCP", records({ { 1, 1, "e@x.org" }, { 0, 2, "cc@x.org" } }).substr(0, 260 + 130));
    put("NOTES.TXT", "unrelated");

    EXPECT_EQ(queue.ResetStaleRecipients(), 1);
    EXPECT_EQ(statuses("E0000004.RCP"), (std::vector<std::uint16_t> { kPending }));

    ASSERT_EQ(queue.ScanQueue(), 4);
    for (const char* gone : { "A1234567.MQD", "A1234567.RCP", "A1234567.PRT" })
        EXPECT_FALSE(has(gone)) << gone;
    std::map<std::string, std::string> listed; // base name in upper case -> path
    for (const auto& path : queue.QueueList()) {
        std::string base = path.substr(std::string("C:\\SPOOL\\").size(), 8);
        std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        listed[base] = path;
    }
    EXPECT_EQ(listed.size(), 4u);
    EXPECT_TRUE(listed.count("C0000002")) << "found without case";

    // The control records: a short file is unreadable, a long one gives its first record.
    EXPECT_FALSE(queue.ReadQueueControl(listed["D0000003"]));
    ASSERT_TRUE(queue.ReadQueueControl(listed["E0000004"]));
    EXPECT_EQ(queue.control.action, 1);
    EXPECT_EQ(queue.control.date_queued, "20261227");
    queue.control.attempts = 3;
    ASSERT_TRUE(queue.WriteQueueControl(listed["E0000004"]));
    EXPECT_EQ(fs::file_size(spool_dir() / "E0000004.MQD"), 26u);
    ASSERT_TRUE(queue.ReadQueueControl(listed["E0000004"]));
    EXPECT_EQ(queue.control.attempts, 3);
    EXPECT_TRUE(queue.HasWorkFiles(0));
    EXPECT_TRUE(queue.HasWorkFiles(1));
    EXPECT_FALSE(queue.HasWorkFiles(2));

    // The mail pass: every job's mail recipients in one transaction; D's transfer fails.
    std::map<std::string, std::vector<std::string>> taken;
    for (const auto& [base, path] : listed) {
        RecipientTransaction transaction(queue, path.substr(0, path.size() - 3) + "RCP");
        for (std::string r; !(r = transaction.Take(7)).empty();)
            taken[base].push_back(r);
        if (base != "D0000003")
            transaction.Commit();
    }
    EXPECT_EQ(taken["C0000002"], (std::vector<std::string> { "a@x.org" }));
    EXPECT_EQ(taken["D0000003"], (std::vector<std::string> { "d@x.org", "bcc@x.org" }));
    EXPECT_EQ(taken["E0000004"], (std::vector<std::string> { "e@x.org" }));
    EXPECT_EQ(taken.count("B0000001"), 0u) << "newsgroups are never taken";

    // C and E have no mail recipient left: their .RCP and .EHF went.
    for (const char* gone : { "c0000002.rcp", "c0000002.ehf", "E0000004.RCP", "E0000004.EHF" })
        EXPECT_FALSE(has(gone)) << gone;
    // D's recipients are pending again, nothing of it was deleted.
    EXPECT_EQ(statuses("D0000003.RCP"), (std::vector<std::uint16_t> { kPending, kPending }));
    EXPECT_TRUE(has("D0000003.EHF"));

    // The next scan removes what is finished; nothing else is lost.
    EXPECT_EQ(queue.ScanQueue(), 2);
    EXPECT_EQ(files(), (std::set<std::string> { "B0000001.DAT", "B0000001.MQD", "B0000001.PHF", "B0000001.RCP",
                           "D0000003.DAT", "D0000003.EHF", "D0000003.MQD", "D0000003.RCP", "NOTES.TXT" }));
    EXPECT_TRUE(queue.HasWorkFiles(0)) << "D's mail is still to do";

    // Everything goes, but the unrelated file keeps the directory.
    queue.DeleteAllEntries();
    EXPECT_EQ(files(), (std::set<std::string> { "NOTES.TXT" }));
    fs::remove(spool_dir() / "NOTES.TXT");
    queue.DeleteAllEntries();
    EXPECT_FALSE(fs::exists(spool_dir()));
}

TEST_F(SpoolQueueTest, RecipientsTakenAndSettled)
{
    struct Case {
        const char* name;
        std::vector<spool::RecipientRecord> records;
        std::vector<std::string> takes; // results of TakeNextRecipient(7) in turn
        bool success;
        std::vector<std::uint16_t> after; // statuses after settling; empty: the file is gone
        bool header_kept;
    };
    const Case cases[] = {
        { "To and newsgroup, sent", { { 0, 1, "to@x.org" }, { 0, 8, "alt.test" } }, { "to@x.org", "" }, true, {}, false },
        { "only the first of two taken", { { 0, 1, "a@x.org" }, { 0, 1, "b@x.org" } }, { "a@x.org" }, true, { kSent, kPending }, true },
        { "a failure returns them", { { 0, 1, "a@x.org" }, { 0, 2, "b@x.org" } }, { "a@x.org", "b@x.org" }, false,
            { kPending, kPending }, true },
        { "chosen addresses are mail", { { 0, 15, "all@x.org" } }, { "all@x.org", "" }, true, {}, false },
        { "already sent ones stay", { { 2, 1, "old@x.org" }, { 0, 4, "new@x.org" } }, { "new@x.org" }, true, {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("J0000001.RCP", records(c.records));
        put("J0000001.EHF", "To: x\r\n");
        for (const auto& expected : c.takes)
            EXPECT_EQ(queue.TakeNextRecipient(7, "C:\\SPOOL\\J0000001.RCP"), expected);
        const auto during = statuses("J0000001.RCP");
        EXPECT_EQ(std::count(during.begin(), during.end(), kInTransaction),
            std::count_if(c.takes.begin(), c.takes.end(), [](const std::string& t) { return !t.empty(); }));
        queue.SettleRecipients(c.success, "C:\\SPOOL\\J0000001.RCP");
        if (c.after.empty()) {
            EXPECT_FALSE(has("J0000001.RCP"));
        } else {
            EXPECT_EQ(statuses("J0000001.RCP"), c.after);
        }
        EXPECT_EQ(has("J0000001.EHF"), c.header_kept);
        fs::remove(spool_dir() / "J0000001.RCP");
        fs::remove(spool_dir() / "J0000001.EHF");
    }
    // Texts are whole, at most 255 characters; a missing file gives nothing.
    put("K0000001.RCP", records({ { 0, 1, std::string(300, 'k') } }));
    EXPECT_EQ(queue.TakeNextRecipient(1, "C:\\SPOOL\\K0000001.RCP").size(), 255u);
    EXPECT_EQ(queue.TakeNextRecipient(1, "C:\\SPOOL\\NONE.RCP"), "");
}

} // namespace
