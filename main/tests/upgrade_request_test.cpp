// The upgrade request form's rules, its request files and the sending pass
// against a port that records what it is asked to write and queue.
#include "recording_engine.h"

#include <velmora/upgrade_request.h>

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

using testing::TempSettings;

// Checks the rules of the upgrade request with no disk, spool or daemon behind them: this port
// keeps in memory what it is asked to do. The sending pass takes a ticked request through writing,
// copying and queueing before it turns to the next, and starts the daemon once after the last. A
// test sets the failure it wants on the port before the pass, then compares the port's records
// with the outcome. The requests run in the fixed order software, help file, information, maker,
// which also orders the flags and addresses.
struct RecordingUpgradePort final : UpgradeRequestPort {
    std::map<std::string, std::vector<std::string>> files;
    std::vector<std::string> copies;
    std::vector<std::tuple<std::string, std::string, std::string>> queued; // copy, subject, recipient
    int started { 0 };
    std::string fail_write, fail_copy, fail_queue; // the file or copy that fails
    bool daemon_starts { true };

    bool write_request(const std::string& path, const std::vector<std::string>& lines) override
    {
        if (path == fail_write)
            return false;
        // Stored by path, so writing the same file twice keeps the later lines. A refused write
        // leaves no entry.
        files[path] = lines;
        return true;
    }
    std::string copy_to_spool(const std::string& source) override
    {
        // An empty name is how the port reports that no copy was made.
        if (source == fail_copy)
            return {};
        // The number is the count of copies made so far: the first copy is A0000000.dat, the
        // second A0000010.dat. The failure table below relies on this to name the second copy.
        copies.push_back("C:\\VELMORA\\~MQUEUE\\A00000" + std::to_string(copies.size()) + "0.dat");
        return copies.back();
    }
    MailQueueOutcome spool_mail(const std::string& data_file, const std::string& subject, const std::string& recipient) override
    {
        // Recorded before the failure check, so a mail that is refused still counts among the
        // queued ones.
        queued.emplace_back(data_file, subject, recipient);
        if (data_file == fail_queue)
            return { MailQueueResult::HeaderFailed, data_file, 0 };
        return { MailQueueResult::Queued, {}, 1 };
    }
    bool start_mail_daemon() override
    {
        // Counted even when the start is then reported as failed.
        ++started;
        return daemon_starts;
    }
};

// The positions match the flags passed to form_for: software, help file, information, maker.
const UpgradeAddresses kTo { "soft@ar.example", "help@ar.example", "info@ar.example", "maker@ar.example" };

// Builds a filled-in form in which just the ticks, size and address vary. Size index 0 stands for
// NA.
UpgradeForm form_for(std::array<bool, 4> requested, int size_index = 0, std::string address = "me@example.org")
{
    return { "Pat Doe", std::move(address), requested, size_index };
}

TEST(UpgradeRequest, RequestFilesHoldWhatEachAutoResponderReads)
{
    using R = UpgradeRequest;
    // The three lines that open a request file whichever request it is: the address line between
    // two empty ones.
    const std::vector<std::string> head { "", "This file should be e-mailed AS IS to: x@ar.example", "" };
    struct Case {
        R request;
        std::vector<std::string> body;
    };
    // The software request adds the product and version to what the help file request holds. The
    // last two have no body, so their files end after the opening lines.
    const Case cases[] = {
        { R::Software, { "username=Pat Doe", "email=me@example.org", "software=velmora", "filesize=250K", "version=2.7.3", "" } },
        { R::HelpFile, { "username=Pat Doe", "email=me@example.org", "filesize=250K", "" } },
        { R::Information, {} },
        { R::Maker, {} },
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.body.begin(), c.body.end());
        EXPECT_EQ(upgrade_request_lines(c.request, "x@ar.example", "Pat Doe", "me@example.org", "250K"), expected)
            << static_cast<int>(c.request);
    }
}

TEST(UpgradeRequest, SizeCodesAndTheSendButton)
{
    // Codes are looked up by position in the form's list. An index outside it, such as 7 or -1,
    // gives NA just as the first entry does.
    const std::pair<int, const char*> sizes[] = { { 0, "NA" }, { 1, "500K" }, { 3, "150K" }, { 6, "25K" }, { 7, "NA" }, { -1, "NA" } };
    for (const auto& [index, code] : sizes)
        EXPECT_EQ(upgrade_size_code(index), code) << index;

    struct Case {
        const char* name;
        const char* address;
        bool any;
        bool enabled;
    };
    // The button needs a name, an address without blanks and at least one ticked request; taking
    // away one of them is enough to disable it.
    const Case cases[] = {
        { "Pat", "me@example.org", true, true },
        { "", "me@example.org", true, false },
        { "Pat", "", true, false },
        { "Pat", "me @example.org", true, false }, // a blank in the address
        { "Pat", "me@example.org", false, false },
        { "Pat", "me", true, true }, // refused only when sending
    };
    for (const auto& c : cases)
        EXPECT_EQ(upgrade_send_enabled(c.name, c.address, c.any), c.enabled) << c.name << "|" << c.address << "|" << c.any;
}

TEST(UpgradeRequest, AddressesAreSettingsWithDefaults)
{
    TempSettings temp;
    // Nothing has been written to the settings yet, so all four addresses are defaults.
    EXPECT_EQ(upgrade_addresses(temp.file()), (UpgradeAddresses { "softreq@tavrek.example", "helpreq@tavrek.example",
                                                  "inforeq@tavrek.example", "tvrekreq@tavrek.example" }));
    temp.write("[Upgrade]\r\nSoftwareRequestTo=soft@ar.example\r\nMakerRequestTo=maker@ar.example\r\n");
    const UpgradeAddresses set = upgrade_addresses(temp.file());
    EXPECT_EQ(set[0], "soft@ar.example");
    // An address falls back on its own: the help file entry keeps its default although its
    // neighbours are set.
    EXPECT_EQ(set[1], "helpreq@tavrek.example");
    EXPECT_EQ(set[3], "maker@ar.example");
}

TEST(UpgradeRequest, EveryRequestIsWrittenCopiedAndQueuedToItsAddress)
{
    RecordingUpgradePort port;
    const UpgradeOutcome outcome = send_upgrade_requests(port, form_for({ true, true, true, true }, 2), kTo, "c:\\work\\");
    EXPECT_EQ(outcome.result, UpgradeResult::Sent);
    const std::vector<std::string> written { "c:\\work\\softreq.txt", "c:\\work\\helpreq.txt", "c:\\work\\vinforeq.txt",
        "c:\\work\\tvrekreq.txt" };
    EXPECT_EQ(outcome.written, written);
    ASSERT_EQ(port.queued.size(), 4u);
    const char* subjects[] = { "VELMORA SOFTWARE REQUEST", "VELMORA HELP FILE REQUEST", "VELMORA INFORMATION REQUEST",
        "TAVREK INFORMATION REQUEST" };
    for (std::size_t i = 0; i < 4; ++i) {
        // The mail is queued with the spool copy as its data file, not with the file in the
        // working directory. One index fits all the lists because no request is skipped here.
        EXPECT_EQ(port.queued[i], std::make_tuple(port.copies[i], std::string(subjects[i]), kTo[i]));
        EXPECT_EQ(port.files[written[i]][1], "This file should be e-mailed AS IS to: " + kTo[i]);
    }
    // Size index 2 gives 250K. The line is at position 6: three opening lines, then user name,
    // address and product come before it.
    EXPECT_EQ(port.files["c:\\work\\softreq.txt"][6], "filesize=250K");
    EXPECT_EQ(port.started, 1);
}

TEST(UpgradeRequest, OnlyTheRequestsAskedForAreSent)
{
    RecordingUpgradePort port;
    const UpgradeOutcome outcome = send_upgrade_requests(port, form_for({ false, false, true, true }), kTo, "c:\\work\\");
    EXPECT_EQ(outcome.result, UpgradeResult::Sent);
    EXPECT_EQ(port.files.size(), 2u);
    EXPECT_EQ(port.files["c:\\work\\vinforeq.txt"].size(), 3u) << "just the address line between two empty lines";
    ASSERT_EQ(port.queued.size(), 2u);
    // Requests that were not ticked leave no gap: the first mail queued goes to the third address.
    EXPECT_EQ(std::get<2>(port.queued[0]), kTo[2]);
    EXPECT_EQ(std::get<2>(port.queued[1]), kTo[3]);
}

TEST(UpgradeRequest, TheFirstFailureStopsTheRest)
{
    struct Case {
        const char* what;
        std::function<void(RecordingUpgradePort&)> arrange;
        UpgradeResult result;
        std::size_t queued;
        int started;
    };
    // The software request goes through in all four cases. A failed write or copy of the second
    // request therefore leaves one mail queued, while a refused second mail has already been
    // recorded and makes two. The daemon is asked to start only when all four are queued, so just
    // the last case counts a start.
    const Case cases[] = {
        { "a request file not written", [](auto& p) { p.fail_write = "c:\\work\\helpreq.txt"; }, UpgradeResult::SpoolFailed, 1, 0 },
        { "a copy not made", [](auto& p) { p.fail_copy = "c:\\work\\helpreq.txt"; }, UpgradeResult::SpoolFailed, 1, 0 },
        { "a copy not queued", [](auto& p) { p.fail_queue = "C:\\VELMORA\\~MQUEUE\\A0000010.dat"; }, UpgradeResult::SpoolFailed, 2, 0 },
        { "the daemon not started", [](auto& p) { p.daemon_starts = false; }, UpgradeResult::DaemonFailed, 4, 1 },
    };
    for (const auto& c : cases) {
        // A new port for the case, so that records and failures from the one before do not carry
        // over.
        RecordingUpgradePort port;
        c.arrange(port);
        const UpgradeOutcome outcome = send_upgrade_requests(port, form_for({ true, true, true, true }), kTo, "c:\\work\\");
        EXPECT_EQ(outcome.result, c.result) << c.what;
        EXPECT_EQ(port.queued.size(), c.queued) << c.what;
        EXPECT_EQ(port.started, c.started) << c.what;
    }
}

TEST(UpgradeRequest, AnAddressWithoutAtIsRefusedBeforeAnythingIsWritten)
{
    RecordingUpgradePort port;
    // The missing @ is noticed before the first write, so a refused form leaves neither request
    // files nor a daemon start behind.
    const UpgradeOutcome outcome = send_upgrade_requests(port, form_for({ true, false, false, false }, 0, "me.example.org"), kTo, "c:\\w\\");
    EXPECT_EQ(outcome.result, UpgradeResult::NotQualified);
    EXPECT_TRUE(port.files.empty());
    EXPECT_EQ(port.started, 0);
}

} // namespace
} // namespace velmora
