// The Arcvane link of the batch: what ZIP First and UNZIP After write for
// Arcvane, start, wait for and read back, against a stand-in Arcvane.
#include "recording_engine.h"

#include <win/messages.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora::testing {
namespace {

constexpr const char* kHome = "c:\\velmora\\";
const std::string kData = std::string(kHome) + "arcvane.dat";

class ArcvaneLink : public ::testing::Test {
protected:
    // Tests call this again to start over with a new core, changed settings or restored files. It
    // does not clear the recorded messages, reports, seen_data or seen_list, so a test that
    // repeats it clears what it checks.
    void SetUp() override
    {
        // extra lands behind the [Decode] keys, so it has to open with its own section header
        // unless it adds to [Decode].
        temp.write("[Velmora]\nTempDirectory=c:\\temp\\\nCreateReportFile=1\n[Encode]\nZIPFirst=1\n[Decode]\nUNZIPAfter=1\n" + extra);
        m_core = std::make_unique<MainCore>(engine, port, port, temp.file());
        m_core->apply_configuration();
        // As with WinExec, only a result above 32 means that the program started.
        port.start_result = 33;
        port.refuse_writes = false;
        arcvane_result = "ZIP archive c:\\temp\\pack.zip created with 2 file(s).";
        port.files[std::string(kHome) + "arcvane.pif"] = {};
        port.files[std::string(kHome) + "arcvane"] = {};
        port.zip_prompt = [this] {
            m_core->state().encode_input = "pack.zip";
            return true;
        };
        // Arcvane's part: line 1 becomes the result (unless a test says otherwise).
        port.on_start = [this](const std::string&) {
            // Copied at start time because the core deletes these files once Arcvane is done.
            seen_data = port.files[kData];
            if (port.files.count("c:\\temp\\arcvane.lst"))
                seen_list = port.files["c:\\temp\\arcvane.lst"];
            if (!arcvane_result.empty())
                port.files[kData][0] = arcvane_result;
            // The names of extracted files go into the home directory; the list of files to pack,
            // read above, lies in the temp directory under the same name.
            if (!unzipped.empty())
                port.files[std::string(kHome) + "arcvane.lst"] = unzipped;
        };
    }
    MainCore& core() { return *m_core; }
    bool told(const std::string& fragment) const
    {
        return std::any_of(engine.told.begin(), engine.told.end(), [&](const TellUser& t) { return t.text.find(fragment) != std::string::npos; });
    }
    // Kind 1 is the encode report and kind 0 the decode report.
    std::vector<std::string> report(int kind) const
    {
        std::vector<std::string> texts;
        for (const auto& [k, text] : engine.report_lines)
            if (k == kind)
                texts.push_back(text);
        return texts;
    }
    bool build(const std::vector<std::string>& names)
    {
        core().state().current_list.clear();
        for (const auto& name : names)
            core().state().current_list.push_back({ name, 0, 0 });
        return core().build_job_list(JobKind::Encode);
    }

public:
    // gtest has already run SetUp() when a test sets this, so the test must call SetUp() again for
    // it to count.
    std::string extra;
    TempSettings temp;
    RecordingEngine engine;
    RecordingPort port;
    std::unique_ptr<MainCore> m_core;
    std::string arcvane_result;
    std::vector<std::string> unzipped;
    std::vector<std::string> seen_data;
    std::vector<std::string> seen_list;
};

TEST_F(ArcvaneLink, ZipFirstPacksTheListAndEncodesTheArchive)
{
    ASSERT_TRUE(build({ "c:\\in\\a.bin", "c:\\in\\b.bin" }));
    EXPECT_EQ(seen_data, (std::vector<std::string> { "ZIP", "zip", "", "c:\\temp\\pack.zip c:\\temp\\arcvane.lst" }));
    EXPECT_EQ(seen_list, (std::vector<std::string> { "c:\\in\\a.bin", "c:\\in\\b.bin" }));
    EXPECT_EQ(port.started, (std::vector<std::string> { "c:\\velmora\\arcvane.pif c:\\velmora\\" }));
    EXPECT_EQ(port.start_directories, (std::vector<std::string> { kHome }));
    // The archive takes the place of the two files, so the batch has one job to encode.
    EXPECT_EQ(core().state().current_list, (JobEntries { { "c:\\temp\\pack.zip", 0, 0 } }));
    // Exchange and list files are gone.
    EXPECT_FALSE(port.files.count(kData));
    EXPECT_FALSE(port.files.count("c:\\temp\\arcvane.lst"));
    EXPECT_EQ(report(1), (std::vector<std::string> { "Creating ZIP list:", "Adding file: c:\\in\\a.bin", "Adding file: c:\\in\\b.bin", "===",
                             "ZIP archive c:\\temp\\pack.zip created with 2 file(s).", "===" }));
}

TEST_F(ArcvaneLink, ZipFirstWithOneFileWritesNoList)
{
    ASSERT_TRUE(build({ "c:\\in\\a.bin" }));
    EXPECT_EQ(seen_data.at(3), "c:\\temp\\pack.zip c:\\in\\a.bin");
    EXPECT_TRUE(seen_list.empty());
}

// Each failure in the table must leave an empty job list, so that the unpacked files are not
// encoded instead, and no exchange or list file behind.
TEST_F(ArcvaneLink, ZipFirstFailuresFailTheBuild)
{
    struct Case {
        const char* name;
        std::function<void(ArcvaneLink&)> arrange;
        const char* message;
    } cases[] = {
        { "no pif", [](ArcvaneLink& t) { t.port.files.erase(std::string(kHome) + "arcvane.pif"); }, "ERROR VMD1600" },
        { "no program", [](ArcvaneLink& t) { t.port.files.erase(std::string(kHome) + "arcvane"); }, "ERROR VMD1601" },
        { "not started", [](ArcvaneLink& t) { t.port.start_result = 2; }, "ERROR VMD1621" },
        { "line 1 unchanged", [](ArcvaneLink& t) { t.arcvane_result.clear(); }, "ERROR VMD1622" },
        { "an error", [](ArcvaneLink& t) { t.arcvane_result = "ERROR: ZIP ended with status 12: nothing to do"; }, "ERROR: ZIP ended" },
        { "the list cannot be written", [](ArcvaneLink& t) { t.port.refuse_writes = true; }, "ERROR VMD1620" },
        { "no name", [](ArcvaneLink& t) { t.port.zip_prompt = nullptr; }, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the files, results and prompt that the previous case broke.
        SetUp();
        engine.told.clear();
        c.arrange(*this);
        EXPECT_FALSE(build({ "c:\\in\\a.bin", "c:\\in\\b.bin" }));
        if (c.message) {
            EXPECT_TRUE(told(c.message)) << c.name;
        }
        EXPECT_TRUE(core().state().current_list.empty());
        EXPECT_FALSE(port.files.count(kData));
        EXPECT_FALSE(port.files.count("c:\\temp\\arcvane.lst"));
    }
}

TEST_F(ArcvaneLink, UnzipAfterADecodedArchive)
{
    // ZipShow=0 hides the Arcvane window, and the request then carries -o in front of the -q from
    // UnZipParam.
    extra = "[ZIP/UNZIP]\nZipShow=0\nUnZipParam=-q\n";
    SetUp();
    arcvane_result = "UNZIP: 2 file(s) extracted from c:\\out\\pack.zip";
    unzipped = { "c:\\out\\a.bin", "c:\\out\\b.bin" };
    engine.on_decode = [](const std::string&, std::string& output) {
        output = "c:\\out\\pack.zip";
        return 0;
    };
    // Set by hand because decode_one() is called directly here, without the build_job_list() that
    // opens reports.
    core().state().decode_report_open = true;
    core().state().decode_input = "c:\\in\\pack.uue";
    WPARAM result = 0;
    core().decode_one(result);
    // Hidden: the UNZIP parameters start with the override; into the decoded file's directory.
    EXPECT_EQ(seen_data, (std::vector<std::string> { "UNZIP", "unzip", "-o -q", "c:\\out\\pack.zip c:\\out\\" }));
    EXPECT_EQ(port.start_shows, (std::vector<int> { SW_HIDE }));
    const auto lines = report(0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Found file: c:\\out\\b.bin"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), arcvane_result), lines.end());
    EXPECT_FALSE(port.files.count(kData));
    EXPECT_FALSE(port.files.count(std::string(kHome) + "arcvane.lst"));

    // A decoded file that is no archive is left alone; one in lower case is unzipped.
    for (const auto& [output, unzips] : { std::pair { "c:\\out\\data.bin", false }, std::pair { "c:\\out\\PACK.Zip", true } }) {
        // Emptied so that the count below covers this decode alone.
        port.started.clear();
        engine.on_decode = [name = std::string(output)](const std::string&, std::string& out) {
            out = name;
            return 0;
        };
        core().decode_one(result);
        EXPECT_EQ(port.started.size(), unzips ? 1u : 0u) << output;
    }
    // Arcvane that leaves line 1: VMD1627.
    arcvane_result.clear();
    core().decode_one(result);
    EXPECT_TRUE(told("ERROR VMD1627"));
}

} // namespace
} // namespace velmora::testing
