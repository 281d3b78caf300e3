/*
 * Runs whole sorts on the in-memory port and checks the part files written, the jobs handed back,
 * their names and the messages told. Each test fills a SortCase with settings and inputs, calls
 * go() once, then looks at the port. The tests cover two modes: sorting postings into numbered
 * part files, and, with strip set, copying each input with the start of its lines cut off.
 */
#include "fake_port.h"

#include <sorter/part_rules.h>
#include <sorter/text_cursor.h>

#include <gtest/gtest.h>

namespace sorter {
namespace {

using testing::FakePort;
using testing::kTemp;
using testing::paths;
using testing::temp_settings;

constexpr std::uint32_t kDecode = 0x10007;

// Settings and inputs must be complete before go(), which hands them to the run.
struct SortCase {
    FakePort port;
    SortSettings settings { temp_settings() };
    std::vector<JobItem> inputs;

    void input(const std::string& path, const std::string& bytes, std::uint32_t value = kDecode)
    {
        // The stored key is lowered but the job keeps its path as given, so inputs can differ in
        // case from what is on the disk.
        port.files[text::to_lower(path)] = bytes;
        inputs.push_back({ path, value });
    }
    std::vector<std::string> go()
    {
        SortRun run(settings, port, inputs);
        // Expected true in every test here, also when inputs are skipped or writes fail; those
        // show in the result and the messages.
        EXPECT_TRUE(run.run());
        // Copied out because the run is gone when go() returns.
        names = run.names();
        return paths(run.result());
    }
    std::vector<std::string> names;
};

std::string temp(const std::string& name) { return std::string(kTemp) + name; }

TEST(SortRun, HeaderLineStyles)
{
    // A section line leaves the text behind the file name to the body, here "   [ x ]", while the
    // other styles start the body at the header's line end. With X-File-Name and no X-Part the
    // part is 1, and the line that follows is already body, so no empty line precedes it. Part and
    // name may also stand on separate lines with another between them, as in the last case.
    struct Case {
        const char* header;
        const char* part_file;
        const char* body_starts;
    } cases[] = {
        { "section 2/5   file foo.zip   [ x ]", "td1002.uue", "   [ x ]\n" },
        { "Subject: foo.zip (03/10)", "td1003.uue", "\n" },
        { "BEGIN --- part 12/20 of data.arj", "td1012.uue", "\n" },
        { "POST a foo.zip b 4/9", "td1004.uue", "\n" },
        { "POST a b foo.zip c 5/9", "td1005.uue", "\n" },
        { "X-File-Name: foo.zip\nX-Part: 6", "td1006.uue", "\n" },
        { "X-File-Name: foo.zip\nM body", "td1001.uue", "M body\n" },
        { "part=7 id=1\nx\nname=foo.zip", "td1007.uue", "\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        SortCase run;
        // The junk line stands before the header, so it belongs to no part and must not be
        // written.
        run.input("c:\\in\\post.uue", std::string("junk\n") + c.header + "\nM line one\n");
        run.go();
        const std::string written = run.port.file(temp(c.part_file));
        EXPECT_TRUE(written.starts_with(c.body_starts)) << written;
        EXPECT_NE(written.find("M line one\n"), std::string::npos) << written;
        EXPECT_EQ(written.find("junk"), std::string::npos);
    }
}

TEST(SortRun, PostingsOfTwoInputsAndTheirNames)
{
    for (bool force_ext_sort : { false, true }) {
        SortCase run;
        run.settings.force_ext_sort = force_ext_sort;
        run.input("c:\\in\\a.uue",
            "section 1/2 file foo.zip\nM one\nsection 2/2 file foo.zip\nM two\n");
        run.input("c:\\in\\b.uue", "section 1/1 file bar.arj\nM three\n");
        const auto result = run.go();
        // Each new name takes the next index: foo.zip is 1 and bar.arj is 2, although they come
        // from different inputs.
        const std::vector<std::string> names = force_ext_sort
            ? std::vector<std::string> { "td1_.001", "td1_.002", "td2_.001" }
            : std::vector<std::string> { "td1001.uue", "td1002.uue", "td2001.uue" };
        for (const auto& n : names)
            EXPECT_TRUE(run.port.has(temp(n))) << n;
        // One job per posting comes back, the one for its first part; foo.zip's second part is
        // written but not listed.
        EXPECT_EQ(result, (std::vector<std::string> { temp(names[0]), temp(names[2]) }));
        EXPECT_EQ(run.names, (std::vector<std::string> { "foo.zip", "bar.arj" }));
        // The leading line end is the header line's own, which is left to the body.
        EXPECT_EQ(run.port.file(temp(names[1])), "\nM two\n");
    }
}

TEST(SortRun, PartsInAnyOrderBehindMailHeaders)
{
    SortCase run;
    std::string mail;
    // Part 1 arrives second, so the job handed back must be picked by part number and not by
    // arrival.
    for (int part : { 3, 1, 4, 2 })
        mail += "From: poster@example.org\nSubject: data.bin (" + std::to_string(part) + "/4)\n\nM part " + std::to_string(part) + "\n\n";
    run.input("c:\\in\\mail.uue", mail);
    EXPECT_EQ(run.go(), std::vector<std::string> { temp("td1001.uue") });
    for (int part : { 1, 2, 3, 4 }) {
        const std::string written = run.port.file(temp("td100" + std::to_string(part) + ".uue"));
        EXPECT_NE(written.find("M part " + std::to_string(part) + "\n"), std::string::npos) << written;
        EXPECT_EQ(written.find("Subject"), std::string::npos) << written;
    }
}

TEST(SortRun, WhereBodiesEnd)
{
    // The lower-case "end" closes uuencoded data, so it has to stay in the part, while "END",
    // "End" and "SHAR_EOF" stop the body and are dropped themselves. Inside a Subject posting a
    // section line is plain body, but another Subject line ends the part even if it holds no name
    // or number. A last line without a line end is kept.
    struct Case {
        const char* name;
        const char* data;
        const char* part1;
    } cases[] = {
        { "lower-case end runs on", "section 1/2 file f.zip\nend\nmore\nsection 2/2 file f.zip\nx\n", "\nend\nmore\n" },
        { "END", "section 1/2 file f.zip\nbody\nEND part\nafter\n", "\nbody\n" },
        { "End", "section 1/2 file f.zip\nbody\nEnd\n", "\nbody\n" },
        { "SHAR_EOF", "section 1/2 file f.zip\nbody\nSHAR_EOF\n", "\nbody\n" },
        { "last line of one character", "section 1/2 file f.zip\nbody\n`", "\nbody\n`" },
        { "Subject's own section line", "Subject: f.zip (1/2)\nsection 1/2 file f.zip\nbody\n", "\nsection 1/2 file f.zip\nbody\n" },
        { "next Subject ends it", "Subject: f.zip (1/2)\nbody\nSubject: f.zip (2/2)\nx\n", "\nbody\n" },
        { "any Subject ends it", "Subject: f.zip (1/2)\nbody\nSubject: hello\nx\n", "\nbody\n" },
        { "next BEGIN ends it", "BEGIN f.zip 1/2\nbody\nBEGIN f.zip 2/2\nx\n", "\nbody\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SortCase run;
        run.input("c:\\in\\a.uue", c.data);
        run.go();
        EXPECT_EQ(run.port.file(temp("td1001.uue")), c.part1);
    }
}

TEST(SortRun, SumLines)
{
    SortCase run;
    // The first sum line closes a part and is left out. In part 2 the lines behind it, "sum y" and
    // "M three?", are dropped as well, because nothing is collected until the next header.
    run.input("c:\\in\\a.uue",
        "section 1/3 file foo.zip\nM one\nsum -r/size 1/2\n\nsection 2/3 file foo.zip\nM two\nsum x\nsum y\nM three?\n");
    run.go();
    EXPECT_EQ(run.port.file(temp("td1001.uue")), "\nM one\n");
    EXPECT_EQ(run.port.file(temp("td1002.uue")), "\nM two\n");
}

TEST(SortRun, ZeroPaddedFirstPartIsAFirstPart)
{
    SortCase run;
    // "01" has to count as 1 by value; compared as text it would not be a first part and the
    // posting would not be handed back.
    run.input("c:\\in\\a.uue", "Subject: foo.zip (01/02)\nM one\nSubject: foo.zip (02/02)\nM two\n");
    EXPECT_EQ(run.go(), std::vector<std::string> { temp("td1001.uue") });
}

TEST(SortRun, PartsOfAnEarlierRunAreCleared)
{
    SortCase run;
    // Of these three leftovers just the first has both the index and the naming style of this run.
    // The input skips part 2, so a stale one left in place would fill the gap with foreign data.
    run.port.files[temp("td1002.uue")] = "stale part 2";
    run.port.files[temp("td1_.002")] = "another naming";
    run.port.files[temp("td10001.uue")] = "index 10";
    run.input("c:\\in\\a.uue", "section 1/3 file foo.zip\nM one\nsection 3/3 file foo.zip\nM three\n");
    // This input's path is also the name that part 3 of foo.zip would get.
    run.input(temp("td1003.uue"), "an input that lives in the temporary directory\n");
    run.go();
    EXPECT_EQ(run.port.file(temp("td1001.uue")), "\nM one\n");
    EXPECT_FALSE(run.port.has(temp("td1002.uue")));
    EXPECT_TRUE(run.port.has(temp("td1_.002")));
    EXPECT_TRUE(run.port.has(temp("td10001.uue")));
    // Part 3 would replace a later input: it is refused, the input kept.
    EXPECT_EQ(run.port.file(temp("td1003.uue")), "an input that lives in the temporary directory\n");
    EXPECT_EQ(run.port.told, std::vector<std::string> { "ERROR TDL0007: Skipping file: \"c:\\tmp\\td1003.uue\"" });
}

TEST(SortRun, SkippedAndPassedInputs)
{
    SortCase run;
    // Comes back untouched and without a message although its text holds a section header; its
    // value differs from kDecode.
    run.input("c:\\in\\notes.txt", "section 1/2 file foo.zip\n", 0x20000);
    // This path is dropped silently, while the other five come back in input order.
    run.input("NO_FILE_FOUND", "");
    run.input("c:\\in\\missing.uue", "");
    // input() has just stored the file, so it is erased again to make the read fail.
    run.port.files.erase("c:\\in\\missing.uue");
    run.input("c:\\in\\empty.uue", "");
    run.input("c:\\in\\plain.uue", "nothing here\n");
    // One byte over the limit, which is enough to have it refused unread.
    run.input("c:\\in\\big.uue", std::string(kMaxInputSize + 1, 'x'));
    const auto result = run.go();
    EXPECT_EQ(result, (std::vector<std::string> { "c:\\in\\notes.txt", "c:\\in\\missing.uue", "c:\\in\\empty.uue", "c:\\in\\plain.uue",
                          "c:\\in\\big.uue" }));
    EXPECT_EQ(run.port.told,
        (std::vector<std::string> { "ERROR TDL0008: Skipping file: \"c:\\in\\missing.uue\"",
            "ERROR TDL0009: Skipping file: \"c:\\in\\big.uue\" (max file size = 16MB)" }));
    // One name for each job handed back, so the dropped path has none.
    EXPECT_EQ(run.names.size(), 5u);
}

TEST(SortRun, LargestInputIsScannedAcrossBlocks)
{
    SortCase run;
    // Exactly the limit, which is still accepted.
    std::string data(kMaxInputSize, 'x');
    const std::string header = "\nsection 1/1 file big.zip\n";
    // The header straddles a block boundary.
    data.replace(8 * kBlockSize - 10, header.size(), header);
    data.back() = '\n';
    run.input("c:\\in\\big.uue", data);
    EXPECT_EQ(run.go(), std::vector<std::string> { temp("td1001.uue") });
    // What follows the header, plus one for the header's own line end at the start of the body.
    EXPECT_EQ(run.port.file(temp("td1001.uue")).size(), kMaxInputSize - (8 * kBlockSize - 10 + header.size()) + 1);
    // One pump for each block boundary inside the input; its end does not count as one.
    EXPECT_EQ(run.port.pumps, 1999);
}

TEST(SortRun, BlockBoundaries)
{
    // A header that starts just before, on or after a block boundary, and
    // inputs that end just before, on and after one: every byte after the
    // header reaches the part, the last one included.
    const std::string header = "section 1/1 file f.zip\n";
    for (std::size_t size : { kBlockSize - 1, kBlockSize, kBlockSize + 1, 2 * kBlockSize })
        for (std::size_t header_at : { std::size_t { 0 }, kBlockSize - 30, kBlockSize - 1 - header.size(), kBlockSize - 5 }) {
            SCOPED_TRACE(std::to_string(size) + " bytes, header at " + std::to_string(header_at));
            // Leaves out pairs where no body byte would follow the header. The 23-character header
            // placed 5 before the boundary therefore runs with the two-block input alone.
            if (header_at + header.size() >= size)
                continue;
            std::string data(size, 'M');
            for (std::size_t i = 79; i < size; i += 80)
                data[i] = '\n';
            // A header must begin a line, so the filler byte before it becomes a line end.
            if (header_at > 0)
                data[header_at - 1] = '\n';
            data.replace(header_at, header.size(), header);
            // Differs from the filler, so a lost last byte shows, and it leaves the input without
            // a final line end.
            data.back() = 'Z';
            SortCase run;
            run.input("c:\\in\\a.uue", data);
            EXPECT_EQ(run.go(), std::vector<std::string> { temp("td1001.uue") });
            EXPECT_EQ(run.port.file(temp("td1001.uue")), "\n" + data.substr(header_at + header.size()));
        }
}

TEST(SortRun, QuestionsAndTheirAnswers)
{
    SortCase run;
    // Taken in order: no answer skips "news digest" and its line, the second answer makes "the
    // rest" part 2 of pic.gif, and the third ignores "BEGIN cut here".
    run.port.answers = { std::nullopt, SortAnswer { SortAnswer::Kind::NameAndPart, "pic.gif", "2" },
        SortAnswer { SortAnswer::Kind::Ignore, {}, "12" } };
    run.input("c:\\in\\a.uue",
        "Subject: news digest\nskipped\n"
        "Subject: the rest\nM two\nEND\n"
        "BEGIN cut here\nM ign 1\n"
        "BEGIN cut here too\nM ign 2\n");
    // The same header is asked about again, so an ignore holds for one input. No answers are left
    // by now, and the file passes through under its own name.
    run.input("c:\\in\\b.uue", "BEGIN cut here\nnot ignored in the next file\n");
    run.go();
    // "BEGIN cut here too" is missing here: the ignore answer covers it as well, and its lines
    // become part 2 of the same ignored posting.
    EXPECT_EQ(run.port.asked,
        (std::vector<std::string> { "Subject: news digest", "Subject: the rest", "BEGIN cut here", "BEGIN cut here" }));
    EXPECT_EQ(run.port.file(temp("td1002.uue")), "\nM two\n");
    EXPECT_EQ(run.port.file(temp("td2001.uue")), "\nM ign 1\n");
    EXPECT_EQ(run.port.file(temp("td2002.uue")), "\nM ign 2\n");
    EXPECT_EQ(run.names, (std::vector<std::string> { "pic.gif", "ignored_files", "b.uue" }));
}

TEST(SortRun, UseHeadersOnly)
{
    SortCase run;
    run.settings.use_headers = true;
    run.settings.header_begin = "==>";
    run.settings.header_end = "<==";
    // With use_headers the section line is no header, so no.zip gets no index and x.zip is number
    // 1. The "<==" line closes the part, which keeps "after" out of both files.
    run.input("c:\\in\\a.uue", "section 1/1 file no.zip\n==> x.zip 1/2\nM one\n<== end\nafter\n==> x.zip 2/2\nM two\n");
    EXPECT_EQ(run.go(), std::vector<std::string> { temp("td1001.uue") });
    EXPECT_EQ(run.port.file(temp("td1001.uue")), "\nM one\n");
    EXPECT_EQ(run.port.file(temp("td1002.uue")), "\nM two\n");
}

TEST(SortRun, FailedPartIsNeitherLeftNorHandedBack)
{
    SortCase run;
    // Creating still works, so an empty part file exists when the write fails and has to be
    // removed again.
    run.port.fail_writes = true;
    run.input("c:\\in\\a.uue", "section 1/1 file foo.zip\nM one\n");
    // The input is not handed back in place of the failed part either.
    EXPECT_EQ(run.go(), std::vector<std::string> {});
    EXPECT_FALSE(run.port.has(temp("td1001.uue")));
    EXPECT_EQ(run.port.told, std::vector<std::string> { "ERROR TDL0004: Problem writing to disk." });
}

TEST(SortRun, HtmlEntitiesAreRead)
{
    SortCase run;
    run.settings.filter_html = true;
    // The two known entities are decoded, while the unknown one is copied as it stands.
    run.input("c:\\in\\a.uue", "section 1/1 file foo.zip\nM&lt;&#65;&nbsp;\n");
    run.go();
    EXPECT_EQ(run.port.file(temp("td1001.uue")), "\nM<A&nbsp;\n");
}

TEST(StripMode, CutsEveryLine)
{
    // flush is the number of characters cut from each line, and 0 cuts the leading spaces instead.
    // With 2, "> > begin" keeps "> begin", and a line shorter than that becomes empty but keeps
    // its line end.
    struct Case {
        int flush;
        const char* in;
        const char* out;
    } cases[] = {
        { 2, "> > begin\n> M\n\n>\n", "> begin\nM\n\n\n" },
        { 0, "   begin\n  M x\n", "begin\nM x\n" },
        { 1, "ab\tcd\n", "b\td\n" }, // a TAB starts a new line
    };
    for (const auto& c : cases) {
        SortCase run;
        run.settings.strip = true;
        run.settings.flush_chars = c.flush;
        run.input("c:\\in\\a.uue", c.in);
        EXPECT_EQ(run.go(), std::vector<std::string> { temp("a.uue") });
        EXPECT_EQ(run.port.file(temp("a.uue")), c.out);
    }
}

TEST(StripMode, NeverOverwritesAnInputOrItsOwnCopies)
{
    SortCase run;
    run.settings.strip = true;
    run.settings.flush_chars = 1;
    // This input already has the path its own copy would get, so the copy moves to a~1.
    run.input(temp("a.uue"), ">one\n");
    run.input("c:\\in\\a.uue", ">two\n");
    // Names are compared without case, so A.UUE collides as well and ends as a~3.
    run.input("c:\\other\\A.UUE", ">three\n");
    const auto result = run.go();
    EXPECT_EQ(result, (std::vector<std::string> { temp("a~1.uue"), temp("a~2.uue"), temp("a~3.uue") }));
    EXPECT_EQ(run.port.file(temp("a.uue")), ">one\n");
    EXPECT_EQ(run.port.file(temp("a~1.uue")), "one\n");
    EXPECT_EQ(run.port.file(temp("a~2.uue")), "two\n");
    EXPECT_EQ(run.port.file(temp("a~3.uue")), "three\n");
}

TEST(StripMode, UncreatableCopyLeavesTheInput)
{
    SortCase run;
    run.settings.strip = true;
    run.port.fail_create = true;
    run.input("c:\\in\\a.uue", "x\n");
    // The job falls back to the original path, while the message names the copy that could not be
    // made.
    EXPECT_EQ(run.go(), std::vector<std::string> { "c:\\in\\a.uue" });
    EXPECT_EQ(run.port.told, std::vector<std::string> { "ERROR TDL0006: Skipping file: \"c:\\tmp\\a.uue\"" });
}

} // namespace
} // namespace sorter
