// The destinations form's rules and the queueing of an encoded job's parts
// against a spool that records what it is asked to write.
#include <velmora/mail_destinations.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace velmora {
namespace {

// Runs the destination rules and the queueing of mail parts against a spool held in memory. A test
// fills engine_job and files, calls queue_mail_job or spool_mail_request, and then reads what was
// recorded in jobs_set, saved, headers and deleted. Calls told to fail are recorded before they
// return false, so the counts include the failing one. Deleting a path also drops it from files,
// so a later read of it finds nothing.
struct RecordingSpool final : MailSpoolPort {
    MailJob engine_job;
    std::map<std::string, std::vector<std::string>> files; // path -> lines
    std::vector<MailJob> jobs_set;
    std::vector<std::tuple<std::uint16_t, std::string, std::string>> saved;
    std::vector<std::pair<std::uint16_t, std::string>> headers;
    std::set<std::string> deleted;
    int header_fails_at { 0 }; // the header call that fails (1 = the first)
    bool recipients_fail { false };

    MailJob job() override { return engine_job; }
    bool set_job(const MailJob& job) override
    {
        jobs_set.push_back(job);
        return true;
    }
    bool save_recipients(std::uint16_t kind, const std::string& rcp, const std::string& list) override
    {
        saved.emplace_back(kind, rcp, list);
        return !recipients_fail;
    }
    bool create_header(std::uint16_t action, const std::string& data_file) override
    {
        headers.emplace_back(action, data_file);
        // The list has already grown, so its size is the number of this call. With header_fails_at
        // at 0 no call matches and none fails.
        return static_cast<int>(headers.size()) != header_fails_at;
    }
    bool file_exists(const std::string& path) override { return files.count(path) != 0; }
    void delete_file(const std::string& path) override
    {
        deleted.insert(path);
        files.erase(path);
    }
    std::optional<std::vector<std::string>> read_lines(const std::string& path) override
    {
        const auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
};

// Part 1 of 3 is described by the job itself. The .PRT list beside it holds two lines for each
// later part, first its subject and then its data file, which makes four lines here.
RecordingSpool three_part_job()
{
    RecordingSpool spool;
    spool.engine_job = { 1, 3, "C:\\VELMORA\\~MQUEUE\\K4503017", "data.bin (1/3)" };
    spool.files["C:\\VELMORA\\~MQUEUE\\K4503017.PRT"] = { "engine subject 2", "c:\\velmora\\~mqueue\\k4503018.dat",
        "engine subject 3", "c:\\velmora\\~mqueue\\k4503019.dat" };
    return spool;
}

// The @ counts only from the second character on: a@b is enough, @b is not. A newsgroup is enough
// by itself, even beside an incomplete address.
TEST(MailDestinations, OkNeedsAnAddressAfterItsFirstCharacterOrANewsgroup)
{
    struct Case {
        const char* to;
        const char* post;
        bool ok;
    } cases[] = { { "a@b", "", true }, { "@b", "", false }, { "@b", "alt.test", true }, { "", "alt.test", true },
        { "", "", false }, { "nobody", "", false } };
    for (const auto& c : cases)
        EXPECT_EQ(destinations_complete(c.to, c.post), c.ok) << c.to << " / " << c.post;
}

TEST(MailDestinations, ListsAreTrimmedAndUnsafeAddressesRefused)
{
    // Spaces around the entries and empty entries are dropped, so the two trailing commas leave no
    // trace.
    EXPECT_EQ(normalised_list(" a@x.org , b@y.org,, "), "a@x.org,b@y.org");
    EXPECT_EQ(normalised_list(""), "");
    // Each bad entry follows a good one, so the check has to go past the first address, and the
    // refused text must be the bad entry alone.
    for (const char* bad : { "a b@x.org", "a@x.org>", "<a@x.org", "a@x\r\n.org", "a@x\t.org" }) {
        std::string refused;
        EXPECT_FALSE(normalised_list(std::string("ok@x.org,") + bad, &refused)) << bad;
        EXPECT_EQ(refused, bad);
    }
}

// With apply_all the typed subject goes to every part, and number adds the count, as in "Test
// (2/3)". Without apply_all only part 1 takes it, and the later parts keep the subjects from the
// part list.
TEST(MailDestinations, SubjectsOfThePartsFollowTheTwoBoxes)
{
    struct Case {
        bool apply_all, number;
        std::vector<std::string> subjects;
    } cases[] = {
        { true, true, { "Test (1/3)", "Test (2/3)", "Test (3/3)" } },
        { true, false, { "Test", "Test", "Test" } },
        { false, false, { "Test", "engine subject 2", "engine subject 3" } },
    };
    for (const auto& c : cases) {
        RecordingSpool spool = three_part_job();
        // The fields are to, cc, bcc, newsgroups, subject and then the two boxes.
        const auto outcome = queue_mail_job(spool, { "a@x.org, b@y.org", "", "", "", "Test", c.apply_all, c.number });
        ASSERT_EQ(outcome.result, MailQueueResult::Queued);
        EXPECT_EQ(outcome.parts_queued, 3);
        ASSERT_EQ(spool.jobs_set.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(spool.jobs_set[i].subject, c.subjects[i]) << i;
        // A later part's job path is its data file from the list without the .dat ending.
        EXPECT_EQ(spool.jobs_set[1].path, "c:\\velmora\\~mqueue\\k4503018");
        // The first data file is the job path plus .DAT; the later ones are passed on exactly as
        // the list spells them. Action 1 stands for mail alone.
        const std::vector<std::pair<std::uint16_t, std::string>> headers = { { 1, "C:\\VELMORA\\~MQUEUE\\K4503017.DAT" },
            { 1, "c:\\velmora\\~mqueue\\k4503018.dat" }, { 1, "c:\\velmora\\~mqueue\\k4503019.dat" } };
        EXPECT_EQ(spool.headers, headers);
        EXPECT_TRUE(spool.deleted.count("C:\\VELMORA\\~MQUEUE\\K4503017.PRT")) << "the part list is gone";
    }
}

TEST(MailDestinations, EveryFieldGoesToItsKindAndBothActionsToOneJob)
{
    RecordingSpool spool;
    // A job of one part needs no part list, so files can stay empty here.
    spool.engine_job = { 0, 1, "C:\\Q\\A0000000", "x" };
    ASSERT_EQ(queue_mail_job(spool, { "to@x.org", "cc@x.org", "bcc@x.org", " alt.test ", "Subject", false, false }).result,
        MailQueueResult::Queued);
    // The kinds 1, 2, 4 and 8 mark to, cc, bcc and newsgroups. All four go to the same .RCP file,
    // named after the job path.
    const std::vector<std::tuple<std::uint16_t, std::string, std::string>> saved = { { 1, "C:\\Q\\A0000000.RCP", "to@x.org" },
        { 2, "C:\\Q\\A0000000.RCP", "cc@x.org" }, { 4, "C:\\Q\\A0000000.RCP", "bcc@x.org" },
        { 8, "C:\\Q\\A0000000.RCP", "alt.test" } };
    EXPECT_EQ(spool.saved, saved);
    ASSERT_EQ(spool.headers.size(), 1u);
    EXPECT_EQ(spool.headers[0].first, 3) << "mail and news in one job";
    EXPECT_EQ(spool.jobs_set[0].subject, "Subject");
}

TEST(MailDestinations, FailuresStopTheQueueingAndAreReported)
{
    {
        RecordingSpool spool = three_part_job();
        // Part 1 succeeds and counts as queued, part 2 fails, and part 3 is never tried. The part
        // list is deleted even so.
        spool.header_fails_at = 2;
        const auto outcome = queue_mail_job(spool, { "a@x.org", "", "", "", "T", true, true });
        EXPECT_EQ(outcome.result, MailQueueResult::HeaderFailed);
        EXPECT_EQ(outcome.parts_queued, 1);
        EXPECT_EQ(spool.headers.size(), 2u) << "part 3 is not queued";
        EXPECT_NE(mail_queue_failure_text(outcome).find("k4503018.dat"), std::string::npos);
        EXPECT_TRUE(spool.deleted.count("C:\\VELMORA\\~MQUEUE\\K4503017.PRT"));
    }
    {
        RecordingSpool spool = three_part_job();
        // Three parts are announced but their list is gone. This must be noticed before the first
        // header, or part 1 would be sent without the rest.
        spool.files.clear();
        EXPECT_EQ(queue_mail_job(spool, { "a@x.org", "", "", "", "T", true, true }).result, MailQueueResult::PartListMissing);
        EXPECT_TRUE(spool.headers.empty());
    }
    {
        RecordingSpool spool = three_part_job();
        // Three of the four lines remain, so part 3 has a subject but no data file.
        spool.files["C:\\VELMORA\\~MQUEUE\\K4503017.PRT"].pop_back();
        EXPECT_EQ(queue_mail_job(spool, { "a@x.org", "", "", "", "T", true, true }).result, MailQueueResult::PartListMissing)
            << "a cut part list";
    }
    {
        RecordingSpool spool = three_part_job();
        // The recipients must be saved before the header is made, so a failure there leaves no
        // header behind.
        spool.recipients_fail = true;
        EXPECT_EQ(queue_mail_job(spool, { "a@x.org", "", "", "", "T", true, true }).result, MailQueueResult::RecipientsNotSaved);
        EXPECT_TRUE(spool.headers.empty());
    }
    {
        RecordingSpool spool = three_part_job();
        // The bad address is in the cc field while the to field is fine. All fields are checked
        // before the first write.
        const auto outcome = queue_mail_job(spool, { "a@x.org", "evil>@x.org", "", "", "T", true, true });
        EXPECT_EQ(outcome.result, MailQueueResult::BadAddress);
        EXPECT_TRUE(spool.jobs_set.empty() && spool.saved.empty()) << "nothing is written";
    }
}

TEST(MailDestinations, OneRequestFileIsQueuedAsOneMail)
{
    RecordingSpool spool;
    ASSERT_EQ(spool_mail_request(spool, "C:\\Q\\B1000000.dat", "Request", "a@x.org").result, MailQueueResult::Queued);
    // The job path is the file without .dat, while the header gets the full file name.
    EXPECT_EQ(spool.jobs_set.at(0).path, "C:\\Q\\B1000000");
    EXPECT_EQ(spool.headers.at(0), std::make_pair(std::uint16_t { 1 }, std::string("C:\\Q\\B1000000.dat")));
    // The spool is reused, so the first request was header call 1 and the next one is call 2.
    spool.header_fails_at = 2;
    EXPECT_EQ(spool_mail_request(spool, "C:\\Q\\B1000001.dat", "Request", "a@x.org").result, MailQueueResult::HeaderFailed);
    EXPECT_EQ(spool_mail_request(spool, "C:\\Q\\B1000002.dat", "Request", "").result, MailQueueResult::BadAddress);
}

TEST(MailDestinations, SpoolNamesCarryTheMoment)
{
    // The hour becomes a letter from A for 0 to X for 23, followed by two digits each for minute
    // and second and three for the last number: 10, 45, 3, 17 gives K, 45, 03, 017. That is always
    // eight characters before the ending.
    EXPECT_EQ(spool_name(10, 45, 3, 17), "K4503017.dat");
    EXPECT_EQ(spool_name(0, 0, 0, 0), "A0000000.dat");
    EXPECT_EQ(spool_name(23, 59, 59, 999), "X5959999.dat");
}

} // namespace
} // namespace velmora
