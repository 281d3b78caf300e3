// Spool jobs written through VMEHOOK's exports on a headless desktop: the
// files against the fixtures, jobs that appear whole or not at all, the
// bounded recipient loader, clean-up, counting, and unique Message-IDs.
#include <vmehook.h>
#include <vmengine.h>

#include <desktop/desktop.h>
#include <win/dos.h>
#include <win/profile.h>
#include <win/ticks.h>

#include <test_support/files.h>
#include <test_support/temp_dir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The directory comes from a macro set by the build, so the fixtures are found whatever the
// working directory is.
std::string fixture(const std::string& name)
{
    return test_support::read_file(fs::path(VELMORA_SPOOL_FIXTURES) / name);
}

// The Message-ID stamp of a header file replaced by "STAMP", after checking its form.
std::string with_stamp_placeholder(const std::string& text, std::string* stamp = nullptr)
{
    // "vm", date and time to the millisecond, the tick count, the run id and the serial.
    static const std::regex id("<(vm2026122714[0-9]{7}[0-9]+\\.[0-9a-f]{8}\\.[0-9]+)@");
    std::smatch m;
    // Without a match the text comes back unchanged and *stamp is not written. A caller that
    // passes an empty string can therefore tell by its still being empty that the header had no
    // valid stamp.
    if (!std::regex_search(text, m, id))
        return text;
    if (stamp)
        *stamp = m[1];
    return m.prefix().str() + "<STAMP@" + m.suffix().str();
}

// Each test works in a fresh SPOOL directory with the clock and time zone fixed, so that the files
// can be compared byte for byte. What still varies, the Message-ID stamp, is replaced before the
// comparison.
class SpoolJobTest : public ::testing::Test {
protected:
    SpoolJobTest()
    {
        ::setenv("VELMORA_ROOT", m_root.path().c_str(), 1);
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        m_desk = std::make_unique<desktop::Desktop>();
        m_task = std::make_unique<desktop::AdoptedTask>(*m_desk, "VELMORA");
        using namespace std::chrono;
        // The stamp pattern expects this date and hour, and the UTC zone set above keeps local
        // time equal to it. The seven digits after the hour are minutes, seconds and milliseconds.
        kernel::set_wall_clock(sys_days(year(2026) / December / 27) + hours(14) + minutes(5) + seconds(9));
        fs::create_directories(m_root.path() / "SPOOL");
        // The posted data is held by the library and not by the fixture, so each test starts by
        // putting in a known subject.
        set_subject("Encoded Document: DATA.BIN (1/1)");
    }
    ~SpoolJobTest() override
    {
        // The task was built on the desktop and has to go before it.
        m_task.reset();
        m_desk.reset();
        ::unsetenv("VELMORA_ROOT");
    }

    static void set_subject(const std::string& subject, int16_t flag = 1)
    {
        // The structure starts zeroed, so fields not set here are 0. snprintf cuts a subject that
        // is too long for its field and still ends it with a null.
        EMailPostData data {};
        data.flag = flag;
        data.parts = 1;
        std::snprintf(data.subject, sizeof data.subject, "%s", subject.c_str());
        VMESETEMAILPOSTDATA(&data);
    }

    void write_sender_settings()
    {
        // Tests that do not call this run without sender settings, and their fixtures are written
        // for that.
        const struct {
            const char* key;
            const char* value;
        } keys[] = { { "ReturnAddress", "sender@example.org" }, { "TimeZone", "EST" }, { "YourName", "Pat Sender" },
            { "Organization", "Example Org" }, { "ReplyTo", "replies@example.org" } };
        for (const auto& k : keys)
            WritePrivateProfileString("E-Mail/Post", k.key, k.value, kIni);
    }

    std::string job(const char* base, const char* ext) const
    {
        return test_support::read_file(m_root.path() / "SPOOL" / (std::string(base) + "." + ext));
    }
    bool has(const char* base, const char* ext) const { return fs::exists(m_root.path() / "SPOOL" / (std::string(base) + "." + ext)); }
    // The body's content does not matter to the headers. The file has to exist under the job's
    // name, because the other files take their spelling from it.
    void put_data(const char* base) const { test_support::write_file(m_root.path() / "SPOOL" / (std::string(base) + ".DAT"), "body\r\n"); }

    static constexpr const char* kIni = "C:\\VELMORA.INI";
    test_support::TempDir m_root { "velmora-spool-" };
    std::unique_ptr<desktop::Desktop> m_desk;
    std::unique_ptr<desktop::AdoptedTask> m_task;
};

TEST_F(SpoolJobTest, MailAndNewsJobAsTheFixtures)
{
    write_sender_settings();
    put_data("O0509120");
    const char* rcp = "C:\\SPOOL\\O0509120.RCP";
    std::string to;
    for (int i = 1; i <= 20; ++i)
        to += std::string(to.empty() ? "" : ",") + (i < 10 ? "u0" : "u") + std::to_string(i) + "@ex.org";
    SAVERCPDATA(1, rcp, to.c_str());
    SAVERCPDATA(2, rcp, "c1@x.org");
    SAVERCPDATA(4, rcp, "b@x.org,");
    // A trailing comma, a doubled comma and an empty list all give the splitting an empty item to
    // deal with. The fixture settles what may reach the file.
    SAVERCPDATA(8, rcp, "alt.test,,misc.test");
    SAVERCPDATA(8, rcp, "");
    EXPECT_EQ(job("O0509120", "RCP"), fixture("both.rcp"));

    // Action 1 asks for the mail header, 2 for the news header and 3 for both. A result of 1 means
    // the job was written.
    ASSERT_EQ(CREATEEPHEADER(3, "C:\\SPOOL\\O0509120.DAT", kIni), 1);
    EXPECT_EQ(job("O0509120", "MQD"), fixture("both.mqd"));
    std::string mail_stamp, news_stamp;
    EXPECT_EQ(with_stamp_placeholder(job("O0509120", "EHF"), &mail_stamp), fixture("both.ehf"));
    EXPECT_EQ(with_stamp_placeholder(job("O0509120", "PHF"), &news_stamp), fixture("both.phf"));
    EXPECT_FALSE(mail_stamp.empty());
    EXPECT_NE(mail_stamp, news_stamp) << "each header has its own Message-ID";
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(m_root.path() / "SPOOL"))
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
    // The job consists of several files but counts once.
    EXPECT_EQ(EPDSPOOLCOUNT("C:\\SPOOL\\"), 1);

    // The daemon's attempts survive a second call: an existing queue record stays.
    std::string counted = fixture("both.mqd");
    // One byte is made to differ from a fresh record, so a second call that rewrote the file would
    // be caught by the comparison.
    counted[4] = 2;
    test_support::write_file(m_root.path() / "SPOOL" / "O0509120.MQD", counted);
    ASSERT_EQ(CREATEEPHEADER(1, "C:\\SPOOL\\O0509120.DAT", kIni), 1);
    EXPECT_EQ(job("O0509120", "MQD"), counted);
}

TEST_F(SpoolJobTest, SubjectWithLineBreakAndALongRecipient)
{
    put_data("O0509121");
    // The subject holds a line break followed by text shaped like a header line of its own. The
    // fixture long.ehf settles how it comes out.
    set_subject("Part one\r\nBcc: victim@example.net");
    // With its seven-character domain the address has 296 characters, more than the 255 that one
    // recipient record takes.
    const std::string long_address = std::string(289, 'r') + "@ex.org";
    SAVERCPDATA(1, "C:\\SPOOL\\O0509121.RCP", long_address.c_str());
    EXPECT_EQ(job("O0509121", "RCP"), fixture("long.rcp"));
    ASSERT_EQ(CREATEEPHEADER(1, "C:\\SPOOL\\O0509121.DAT", kIni), 1);
    EXPECT_EQ(job("O0509121", "MQD"), fixture("long.mqd"));
    EXPECT_EQ(with_stamp_placeholder(job("O0509121", "EHF")), fixture("long.ehf"));
    EXPECT_FALSE(has("O0509121", "PHF"));
}

TEST_F(SpoolJobTest, AJobsFilesTakeTheSpellingOfItsDataFile)
{
    // The engine names the body in upper case; the caller passes the record's lower-case path.
    put_data("O0509122");
    SAVERCPDATA(1, "c:\\spool\\o0509122.rcp", "a@x.org");
    ASSERT_EQ(CREATEEPHEADER(1, "c:\\spool\\o0509122.dat", kIni), 1);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_root.path() / "SPOOL"))
        names.insert(entry.path().filename().string());
    // The exact set also rules out a second, lower-case copy of any file, which a file system that
    // tells case apart would keep beside the first.
    EXPECT_EQ(names, (std::set<std::string> { "O0509122.DAT", "O0509122.EHF", "O0509122.MQD", "O0509122.RCP" }));
}

// A job needs a recipient of kind 1 for mail and of kind 8 for news. If either half that was asked
// for lacks its own, the call returns 0 and both the half already possible and the input files are
// gone.
TEST_F(SpoolJobTest, AFailedCallLeavesNoJobBehind)
{
    struct Case {
        const char* name;
        uint16_t action;
        std::vector<std::pair<uint16_t, const char*>> recipients;
    };
    const Case cases[] = {
        { "mail with Cc only", 1, { { 2, "c@x.org" } } },
        { "news without newsgroups", 2, { { 1, "a@x.org" } } },
        { "both, the news half missing", 3, { { 1, "a@x.org" } } },
        { "both, the mail half missing", 3, { { 8, "alt.test" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put_data("B0000001");
        for (const auto& [kind, list] : c.recipients)
            SAVERCPDATA(kind, "C:\\SPOOL\\B0000001.RCP", list);
        EXPECT_EQ(CREATEEPHEADER(c.action, "C:\\SPOOL\\B0000001.DAT", kIni), 0);
        for (const char* ext : { "MQD", "EHF", "PHF", "RCP", "DAT" })
            EXPECT_FALSE(has("B0000001", ext)) << ext;
        // The job was the directory's only content: the directory went too.
        EXPECT_FALSE(fs::exists(m_root.path() / "SPOOL"));
        // The failed job took the directory along, so it is made anew for the next case.
        fs::create_directories(m_root.path() / "SPOOL");
    }

    // A failing job takes only jobs without header with it.
    put_data("A0000001");
    SAVERCPDATA(1, "C:\\SPOOL\\A0000001.RCP", "a@x.org");
    // A finished job is placed first. The next one fails for want of any recipient, and its
    // clean-up must pass over the finished one.
    ASSERT_EQ(CREATEEPHEADER(1, "C:\\SPOOL\\A0000001.DAT", kIni), 1);
    put_data("B0000001");
    EXPECT_EQ(CREATEEPHEADER(1, "C:\\SPOOL\\B0000001.DAT", kIni), 0);
    EXPECT_TRUE(has("A0000001", "MQD"));
    EXPECT_TRUE(has("A0000001", "EHF"));
    EXPECT_FALSE(has("B0000001", "DAT"));
}

TEST_F(SpoolJobTest, TheRecipientLoaderStaysWithinItsBuffer)
{
    // 300 records of 255 characters: 76,800 characters joined, more than the buffer.
    std::string list;
    for (int i = 0; i < 300; ++i)
        list += std::string(list.empty() ? "" : ",") + std::string(250, static_cast<char>('a' + i % 26)) + "@x.no";
    SAVERCPDATA(1, "C:\\SPOOL\\BIG.RCP", list.c_str());
    // The 64 extra bytes behind the limit are filled with a mark, so a write past it shows.
    std::vector<char> buffer(65528 + 64, '#');
    LOADRCPDATA(1, "C:\\SPOOL\\BIG.RCP", buffer.data());
    const std::size_t length = std::strlen(buffer.data());
    EXPECT_LT(length, 65528u);
    // Each item is 250 + 5 = 255 characters, and n items joined by commas take 256n - 1. At most
    // 255 of them fit, 65,279 characters; one more would make 65,535, beyond the limit.
    EXPECT_EQ((length + 1) % 256, 0u) << "whole items only";
    for (std::size_t i = 65528; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], '#') << "nothing beyond the buffer";

    // Masks select by kind; a missing file gives an empty list.
    SAVERCPDATA(1, "C:\\SPOOL\\K.RCP", "one");
    SAVERCPDATA(4, "C:\\SPOOL\\K.RCP", "two");
    SAVERCPDATA(2, "C:\\SPOOL\\K.RCP", "three");
    SAVERCPDATA(15, "C:\\SPOOL\\K.RCP", "four");
    char small[256];
    // The mask 3 is 1 | 2 and a record is taken if it shares a bit with it: "one" (1), "three" (2)
    // and "four" (15) do, "two" (4) does not. The order is that of the file.
    EXPECT_STREQ(LOADRCPDATA(3, "C:\\SPOOL\\K.RCP", small), "one,three,four");
    EXPECT_STREQ(LOADRCPDATA(3, "C:\\SPOOL\\NONE.RCP", small), "");

    // Appending after a cut record writes over it, so records stay aligned.
    const fs::path k = m_root.path() / "SPOOL" / "K.RCP";
    std::string bytes = test_support::read_file(k);
    test_support::write_file(k, bytes + std::string(100, 'x'));
    SAVERCPDATA(8, "C:\\SPOOL\\K.RCP", "five");
    // Four records of 260 bytes make 1040, and the cut one adds 100. The new record starts at 1040
    // and not at 1140, so the file ends at 1300.
    EXPECT_EQ(fs::file_size(k), 5u * 260);
    EXPECT_STREQ(LOADRCPDATA(8 | 1, "C:\\SPOOL\\K.RCP", small), "one,four,five");
}

TEST_F(SpoolJobTest, CleanUpAndCountMatchNamesWithoutCase)
{
    // A queued job with header, written in lower case by another program.
    for (const char* name : { "o0509120.dat", "o0509120.mqd", "o0509120.ehf", "o0509120.rcp" })
        test_support::write_file(m_root.path() / "SPOOL" / name, "x");
    // A job whose header was never written, and a leftover temporary record.
    for (const char* name : { "B1111111.DAT", "B1111111.RCP", "B1111111.PRT", "B1111111.MQ~" })
        test_support::write_file(m_root.path() / "SPOOL" / name, "x");
    // Only the lower-case job counts. The other has a data file but neither a queue record nor a
    // header.
    EXPECT_EQ(EPDSPOOLCOUNT("C:\\SPOOL\\"), 1);
    CLEANUPSPOOLDIR("C:\\SPOOL\\");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_root.path() / "SPOOL"))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string> { "o0509120.dat", "o0509120.ehf", "o0509120.mqd", "o0509120.rcp" }));
    EXPECT_EQ(EPDSPOOLCOUNT("C:\\SPOOL\\"), 1);
    // A directory that does not exist counts as empty.
    EXPECT_EQ(EPDSPOOLCOUNT("C:\\NOWHERE\\"), 0);
}

// Forty jobs with two headers each give eighty stamps, written so close together that the time
// alone could not keep them apart.
TEST_F(SpoolJobTest, MessageIdsNeverRepeatAcrossJobs)
{
    std::set<std::string> ids;
    for (int i = 0; i < 40; ++i) {
        char base[16];
        // The number is padded to seven digits, giving C0000000 to C0000039, names of eight
        // characters as the spool files have.
        std::snprintf(base, sizeof base, "C%.7d", i);
        put_data(base);
        // Kind 9 is 1 | 8, so this one record serves the mail half and the news half that action 3
        // asks for.
        SAVERCPDATA(9, (std::string("C:\\SPOOL\\") + base + ".RCP").c_str(), "a@x.org");
        ASSERT_EQ(CREATEEPHEADER(3, (std::string("C:\\SPOOL\\") + base + ".DAT").c_str(), kIni), 1);
        for (const char* ext : { "EHF", "PHF" }) {
            std::string stamp;
            with_stamp_placeholder(job(base, ext), &stamp);
            ASSERT_FALSE(stamp.empty());
            // insert reports false in second when the stamp is already in the set, which holds
            // those of all the jobs so far.
            EXPECT_TRUE(ids.insert(stamp).second) << stamp;
        }
    }
}

} // namespace
