// The file sorter as a user meets it: velmora with [Decode] Tandrel=1 sorts
// multi-part postings first, then decodes what the sorter handed back.
#include "../../main/tests/velmora_command_fixture.h"

#include <test_support/uu_posting.h>

namespace {

using namespace velmora_cli;
using test_support::uu_parts;

// Each test writes its settings with sorter_settings(), then runs velmora on one posting and
// compares what lands in decoded/ with m_data.
class TandrelCommand : public VelmoraCommand {
protected:
    void SetUp() override
    {
        VelmoraCommand::SetUp();
        // The settings name this directory for the part files, so it is made before the run.
        fs::create_directories(dir("temp"));
    }

    // velmora.ini: quiet, closing when done, Tandrel first, its part files in temp/.
    void sorter_settings(const std::string& tandrel = {}, const std::string& velmora = {})
    {
        // The order matters, since a key belongs to the section opened last: the velmora lines
        // must come before [Decode], and the tandrel lines go at the end, under [Tandrel].
        write_file(settings_file(),
            "[Velmora]\nInteractiveMode=2\nSoundEffects=0\nCloseWhenDone=1\nTempDirectory=" + dos_path(dir("temp"), true) + "\n" + velmora
                + "[Decode]\nTandrel=1\nDirOption=2\nDirectory=" + dos_path(dir("decoded"), true) + "\n[Tandrel]\n" + tandrel);
    }

    // Decodes one input through the sorter; the run's exit code and output.
    Outcome sort_and_decode(const std::string& posting, const std::string& answers = {})
    {
        write_file(dir("in") / "posting.uue", posting);
        std::vector<std::string> env;
        // The variable is set just for tests that bring answers; the others run without an answers
        // file.
        if (!answers.empty()) {
            write_file(m_root / "answers.txt", answers);
            env.push_back("VELMORA_ANSWERS=" + (m_root / "answers.txt").string());
        }
        return run({ settings_word(), (dir("in") / "posting.uue").string() }, 60000, env);
    }

    std::string decoded(const char* name) const { return read_file(dir("decoded") / name); }

    const std::string m_data = random_bytes(9000, 20);
};

TEST_F(TandrelCommand, PartsInAnyOrderDecodeToTheOriginal)
{
    const auto parts = uu_parts("data.bin", m_data, 4);
    struct Style {
        const char* name;
        std::function<std::string(int)> header;
    } styles[] = {
        { "mail subjects", [](int n) { return "From: poster@example.org\nSubject: data.bin (" + std::to_string(n) + "/4)\nDate: today\n\n"; } },
        { "section lines", [](int n) { return "section " + std::to_string(n) + "/4 file data.bin\n"; } },
        { "BEGIN lines", [](int n) { return "BEGIN --- part " + std::to_string(n) + "/4 of data.bin\n"; } },
    };
    for (const auto& style : styles) {
        SCOPED_TRACE(style.name);
        sorter_settings();
        // Emptied for each style, or the file decoded for the style before would let this one
        // pass.
        fs::remove_all(dir("decoded"));
        fs::create_directories(dir("decoded"));
        std::string posting;
        // Parts count from 1 in the headers and from 0 in the vector.
        for (int n : { 3, 1, 4, 2 })
            posting += style.header(n) + parts[static_cast<std::size_t>(n - 1)] + "\n";
        const Outcome outcome = sort_and_decode(posting);
        EXPECT_EQ(outcome.code, 0) << outcome.said;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 9000-byte strings on a
        // failure.
        EXPECT_TRUE(decoded("data.bin") == m_data) << outcome.said;
        // Shown here because Silent is not set; the tests with Silent=1 can do without it.
        EXPECT_NE(outcome.said.find("Tandrel has finished processing the file(s)..."), std::string::npos) << outcome.said;
    }
}

TEST_F(TandrelCommand, HeaderWithoutNumberAsksTheUser)
{
    const auto parts = uu_parts("data.bin", m_data, 3);
    const auto header = [](const std::string& subject) { return "From: a@example.org\nSubject: " + subject + "\n\n"; };
    // The middle header has neither a file name nor a part number, so the sorter has to ask about
    // it; the outer two are read without help.
    const std::string posting = header("data.bin (1/3)") + parts[0] + header("the rest, again") + parts[1] + header("data.bin (3/3)") + parts[2];
    // Each line of the answers serves one showing of a form, in order. The part number "x" and the
    // count 81 are refused, so the form comes up again and takes the next line. Just the first
    // case supplies part 2 of data.bin, which is why the other two cannot give the whole file.
    struct Case {
        const char* name;
        const char* answers;
        bool whole;
    } cases[] = {
        { "answered with name and part", "form name=TNAME_PART answer=OK field.id_Name=\"data.bin\" field.id_Number=2\n", true },
        { "a part number that is none, then cancelled",
            "form name=TNAME_PART answer=OK field.id_Name=\"data.bin\" field.id_Number=x\nform name=TNAME_PART answer=Cancel\n", false },
        { "ignored, 81 refused, then 12", "form name=TNAME_PART answer=IgnoreBtn\nform name=TIGNOREPT answer=OK field.id_NumChar=81\n"
                                          "form name=TIGNOREPT answer=OK field.id_NumChar=12\n",
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sorter_settings("Silent=1\n");
        fs::remove_all(dir("decoded"));
        fs::create_directories(dir("decoded"));
        const Outcome outcome = sort_and_decode(posting, c.answers);
        ASSERT_TRUE(outcome.code.has_value()) << outcome.said;
        // Exit code and content must agree: 0 with the whole file, something else without it.
        EXPECT_EQ(outcome.code == 0, c.whole) << outcome.said;
        EXPECT_EQ(decoded("data.bin") == m_data, c.whole) << outcome.said;
        // This text would mean that a form came up for which the answers held no fitting line.
        EXPECT_EQ(outcome.said.find("no answer closes it"), std::string::npos) << outcome.said;
        EXPECT_EQ(outcome.said.find("Tandrel has finished"), std::string::npos) << outcome.said;
    }
    // The ignored header's lines became a part of their own.
    EXPECT_TRUE(fs::exists(dir("temp") / "td2001.uue"));
}

TEST_F(TandrelCommand, OversizedInputIsPassedThroughUnsorted)
{
    sorter_settings();
    // One byte over 16,384,000, the smallest size that is refused.
    std::string big(16'384'001, 'x');
    const Outcome outcome = sort_and_decode(big);
    EXPECT_NE(outcome.said.find("ERROR TDL0009: Skipping file: \"Z:" ), std::string::npos) << outcome.said.substr(0, 2000);
    EXPECT_NE(outcome.said.find("(max file size = 16MB)"), std::string::npos);
    // The refusal comes before any part file is made.
    EXPECT_TRUE(files_in("temp").empty());
}

TEST_F(TandrelCommand, PartsOfAnEarlierRunAreNotTaken)
{
    const auto parts = uu_parts("data.bin", m_data, 3);
    // A part 2 from an earlier posting of the same name lies in the temporary directory.
    write_file(dir("temp") / "td1002.uue", "\n" + uu_parts("data.bin", random_bytes(9000, 99), 3)[1]);
    sorter_settings();
    // Part 2 is missing from the posting. If the stale td1002.uue stayed, the decoder would find
    // three parts in a row and join data from two postings.
    const Outcome outcome = sort_and_decode("section 1/3 file data.bin\n" + parts[0] + "section 3/3 file data.bin\n" + parts[2]);
    // The gap has to surface as a failed run and not as a short file reported as good.
    EXPECT_NE(outcome.code, 0) << outcome.said;
    EXPECT_FALSE(fs::exists(dir("temp") / "td1002.uue"));
    EXPECT_NE(decoded("data.bin").substr(0, 4000), random_bytes(9000, 99).substr(0, 4000));
}

TEST_F(TandrelCommand, StripThenSortInTwoRuns)
{
    const auto parts = uu_parts("data.bin", m_data, 2);
    std::string quoted;
    // The blocks stand in reverse order, so stripping alone is not enough and the second run must
    // really sort.
    for (int n : { 2, 1 }) {
        std::string block = "section " + std::to_string(n) + "/2 file data.bin\n" + parts[static_cast<std::size_t>(n - 1)];
        for (std::size_t at = 0; at < block.size();) {
            // Each block has to end in a line end, because the position moves on past the one
            // found here.
            const std::size_t end = block.find('\n', at);
            // The section headers are quoted too, so they can be recognised once the first run has
            // cut the two characters "> " that FlushChars=2 stands for.
            quoted += "> " + block.substr(at, end - at + 1);
            at = end + 1;
        }
    }
    sorter_settings("SwitchFLeft=1\nSwitchLoop=1\nFlushChars=2\nSilent=1\n");
    const Outcome outcome = sort_and_decode(quoted);
    EXPECT_EQ(outcome.code, 0) << outcome.said;
    EXPECT_TRUE(decoded("data.bin") == m_data) << outcome.said;
    // The key must not remain in the settings file once both runs are over.
    EXPECT_EQ(read_file(settings_file()).find("EndLoop"), std::string::npos);
}

TEST_F(TandrelCommand, StartedFromAShellItSaysWhoMayStartIt)
{
    // No velmora has been started here, and the list handle is simply made up.
    test_support::Process tandrel({ TANDREL_EXE, "12", settings_file().string() },
        { .stdout_file = log(), .stderr_file = log(), .append_output = true, .environment = environment() });
    // The refusal still ends with exit code 0, so the message in the log is what proves it.
    EXPECT_EQ(tandrel.wait(std::chrono::seconds(30)), 0);
    EXPECT_NE(read_file(log()).find("ERROR TDL0010: Only Velmora can execute Tandrel..."), std::string::npos) << read_file(log());
}

TEST_F(TandrelCommand, ListHandleThatIsNoListIsRefused)
{
    // A running velmora, and a start of tandrel from a shell with a handle
    // of its own choosing: the handle names no list.
    sorter_settings({}, "CloseWhenDone=0\n");
    write_file(m_root / "answers.txt", "# keeps the headless desktop usable\n");
    const std::vector<std::string> env = environment({ "VELMORA_ANSWERS=" + (m_root / "answers.txt").string() });
    VelmoraProcess first({ settings_word() }, env, log());
    // The starts below are meant to meet a running velmora, so it has to be up first.
    ASSERT_TRUE(wait_for_start(first)) << read_file(log());
    // Two numbers and one text that is no number, each started and waited for in turn.
    for (const char* handle : { "4242", "1", "x" }) {
        test_support::Process tandrel({ TANDREL_EXE, handle, settings_file().string() },
            { .stdout_file = log(), .stderr_file = log(), .append_output = true, .environment = env });
        EXPECT_EQ(tandrel.wait(std::chrono::seconds(30)), 0);
    }
    // The log is polled because the end of a tandrel process does not show that its message has
    // been written yet; the wait is limited to 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::size_t refused = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string said = read_file(log());
        // Reset on each round, since the whole log is read and counted afresh.
        refused = 0;
        for (std::size_t at = said.find("ERROR TDL0011"); at != std::string::npos; at = said.find("ERROR TDL0011", at + 1))
            ++refused;
        if (refused == 3)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(refused, 3u) << read_file(log());
    // The refused starts must not take the running velmora down with them.
    EXPECT_TRUE(first.running());
    // With CloseWhenDone=0 it does not end by itself, so it is told to stop and must do so in
    // time.
    first.send_signal(SIGTERM);
    EXPECT_TRUE(first.wait(30000).has_value());
}

} // namespace
