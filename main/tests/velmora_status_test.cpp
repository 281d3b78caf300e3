// The velmora command's exit status and what it says on standard error, the
// cases that used to hang, and stops by SIGTERM and SIGINT in the middle of
// an encode or a decode.
#include "velmora_command_fixture.h"

#include <csignal>
#include <functional>
#include <map>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace velmora_cli;
namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// The statuses the command documents.
constexpr int kSuccess = 0;
constexpr int kJobFailed = 1;
// Expected when no batch can start: no file is named, or the list file can't be opened. A list
// file that opens but names nothing gives kNothingProcessed instead.
constexpr int kUnusable = 2;
constexpr int kNothingProcessed = 3;
constexpr int kNoEncodedData = 4;
constexpr int kStopped = 5;

// Every case ends within this, or it hangs.
constexpr int kEndsWithin = 15000;

// Adds a path helper to the command fixture. The table of statuses and the stop runs both build on
// it.
class VelmoraStatus : public VelmoraCommand {
protected:
    // Only joins the path and creates nothing, so cases also use it to name a file that must not
    // exist.
    std::string in(const char* name) const { return (dir("in") / name).string(); }
};

// Declared ahead because the two types need each other: StatusCase takes a StatusTable& in
// prepare, and StatusTable takes StatusCase as its parameter type.
class StatusTable;

struct StatusCase {
    const char* name;
    // Prepares the case and answers the command's arguments; nullopt when
    // the case cannot run here.
    std::function<std::optional<std::vector<std::string>>(StatusTable&)> prepare;
    int status;
    const char* said; // a piece of standard error ("" for none to look for)
    // Text that must not appear. It stays null for cases that don't give it, and the test then
    // leaves the check out.
    const char* not_said = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StatusCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* out)
{
    *out << c.name;
}

// The prepare functions are lambdas outside the class, so they can't reach protected members. The
// using declarations below make the ones they need public.
class StatusTable : public VelmoraStatus, public ::testing::WithParamInterface<StatusCase> {
public:
    using VelmoraStatus::dir;
    using VelmoraStatus::in;
    using VelmoraStatus::run;
    using VelmoraStatus::settings_word;

    // The settings and a file, as a case's fixture.
    std::vector<std::string> with(std::vector<std::string> args)
    {
        // The settings directory goes ahead of the file names, so with({}) gives a command line
        // that holds the settings directory and nothing else.
        args.insert(args.begin(), settings_word());
        return args;
    }
    // Writes the bytes into the input directory and returns the full path, so that a call can
    // stand directly in an argument list.
    std::string file(const char* name, const std::string& bytes)
    {
        write_file(dir("in") / name, bytes);
        return in(name);
    }
    // Replaces the first occurrence only. The text in `from` must be in the file: otherwise find
    // gives npos and replace throws std::out_of_range.
    void change_settings(const std::string& from, const std::string& to)
    {
        std::string ini = read_file(settings_file());
        ini.replace(ini.find(from), from.size(), to);
        write_file(settings_file(), ini);
    }
};

// Each run closes by itself although CloseWhenDone is off: nobody can use
// its window (no display, no answer script).
TEST_P(StatusTable, EndsWithItsStatusAndSaysWhy)
{
    const StatusCase& c = GetParam();
    // Has to come before prepare, because a case may edit the settings file that this writes.
    write_settings({}, false);
    const auto args = c.prepare(*this);
    if (!args)
        GTEST_SKIP() << "needs another user or a tmpfs mount";
    const Outcome outcome = run(*args, kEndsWithin);
    ::umount(dir("encoded").c_str()); // the full-disk case's tmpfs
    // The code is empty when the run did not end in time, and the next line dereferences it, so
    // this check is fatal. It stands after the unmount because a failure here leaves the test at
    // once, which would otherwise keep the tmpfs mounted.
    ASSERT_TRUE(outcome.code) << "did not end within " << kEndsWithin << " ms:\n" << outcome.said;
    EXPECT_EQ(*outcome.code, c.status) << outcome.said;
    EXPECT_NE(outcome.said.find(c.said), std::string::npos) << outcome.said;
    if (c.not_said) {
        EXPECT_EQ(outcome.said.find(c.not_said), std::string::npos) << outcome.said;
    }
}

// The last argument names each test after its case, for example
// Runs/StatusTable.EndsWithItsStatusAndSaysWhy/GoodEncode. GoogleTest therefore needs the names to
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Runs, StatusTable,
    ::testing::Values(
        StatusCase { "GoodEncode", [](StatusTable& fx) { return fx.with({ fx.file("a.bin", random_bytes(3000, 1)) }); }, kSuccess, "",
            "Velmora: the batch" },
        StatusCase { "GoodDecode",
            [](StatusTable& fx) -> std::optional<std::vector<std::string>> {
                const std::string original = random_bytes(3000, 2);
                fx.file("b.bin", original);
                // The input of the decode comes from a real encode: b.bin becomes b.uue in the
                // output directory, and the run under test is then given that file.
                fx.run(fx.with({ fx.in("b.bin") }), kEndsWithin);
                return fx.with({ (fx.dir("encoded") / "b.uue").string() });
            },
            kSuccess, "", "Velmora: the batch" },
        StatusCase { "MissingInput", [](StatusTable& fx) { return fx.with({ fx.in("missing.bin") }); }, kJobFailed,
            "Can't access encode input file" },
        StatusCase { "EmptyInput", [](StatusTable& fx) { return fx.with({ fx.file("empty.bin", "") }); }, kJobFailed, "is empty!" },
        StatusCase { "NoEncodedData", [](StatusTable& fx) { return fx.with({ fx.file("letter.uue", "Dear reader,\r\nno data here.\r\n") }); },
            kNoEncodedData, "an input held no encoded data" },
        StatusCase { "UnreadableInput",
            [](StatusTable& fx) -> std::optional<std::vector<std::string>> {
                if (::geteuid() == 0)
                    return std::nullopt; // root reads every file
                const std::string name = fx.file("locked.bin", random_bytes(100, 3));
                // The permissions go only after the file is written; taken away earlier, they
                // would stop the test itself from filling it.
                fs::permissions(name, fs::perms::none);
                return fx.with({ name });
            },
            kJobFailed, "Can't access encode input file" },
        StatusCase { "ReadOnlyOutputDirectory",
            [](StatusTable& fx) -> std::optional<std::vector<std::string>> {
                if (::geteuid() == 0)
                    return std::nullopt; // root writes into every directory
                // Read and execute still let the directory be listed and entered. Only creating a
                // file in it fails, so the error comes from writing the output and not from
                // finding the directory.
                fs::permissions(fx.dir("encoded"), fs::perms::owner_read | fs::perms::owner_exec);
                return fx.with({ fx.file("c.bin", random_bytes(3000, 4)) });
            },
            kJobFailed, "ERROR VME" },
        StatusCase { "FullDisk",
            [](StatusTable& fx) -> std::optional<std::vector<std::string>> {
                // A 64 KB tmpfs as the output directory.
                if (::geteuid() != 0 || ::mount("velmora-test", fx.dir("encoded").c_str(), "tmpfs", 0, "size=64k") != 0)
                    return std::nullopt;
                // 400000 bytes are about six times the 65536 that the tmpfs holds, so the output
                // can't fit. Mounting needs root, while the two permission cases before this one
                // need another user, so no single run covers all three.
                return fx.with({ fx.file("d.bin", random_bytes(400000, 5)) });
            },
            kJobFailed, "ERROR VME" },
        StatusCase { "ExistingOutputNotOverwritten",
            [](StatusTable& fx) {
                // k.bin encodes to k.uue, so this file already occupies the output name. The stop
                // runs set AutoOverwrite=1 to get past such a file; this case leaves the setting
                // as the fixture wrote it.
                write_file(fx.dir("encoded") / "k.uue", "kept\r\n");
                return fx.with({ fx.file("k.bin", random_bytes(3000, 12)) });
            },
            kJobFailed, "a job failed" },
        StatusCase { "InvalidOutputDirectory",
            [](StatusTable& fx) {
                // The text searched for is built the same way as the fixture writes it, since it
                // has to match exactly. The directory put in its place is never created.
                fx.change_settings("Directory=" + dos_path(fx.dir("encoded"), true), "Directory=" + dos_path(fx.dir("no-such"), true));
                return fx.with({ fx.file("e.bin", random_bytes(3000, 6)) });
            },
            kJobFailed, "ERROR VME0906: Encoded file SET directory is invalid." },
        StatusCase { "Help", [](StatusTable&) { return std::optional(std::vector<std::string> { "--help" }); }, kSuccess, "Exit status:" },
        StatusCase { "ShortHelp", [](StatusTable&) { return std::optional(std::vector<std::string> { "-h" }); }, kSuccess, "Usage: velmora" },
        StatusCase { "NoArgumentWithoutDisplay", [](StatusTable&) { return std::optional(std::vector<std::string> {}); }, kUnusable,
            "no files to process" },
        StatusCase { "OnlyTheSettingsDirectory", [](StatusTable& fx) { return fx.with({}); }, kUnusable, "no files to process" },
        StatusCase { "Fifo",
            [](StatusTable& fx) {
                ::mkfifo((fx.dir("in") / "pipe").c_str(), 0600);
                // Nothing opens the other end for writing, so a command that opened this FIFO to
                // read it would block. Ending in time shows that the kind of file is checked
                // first.
                return fx.with({ fx.in("pipe") });
            },
            kJobFailed, "it is a FIFO, not a file" },
        StatusCase { "Device", [](StatusTable& fx) { return fx.with({ "/dev/null" }); }, kJobFailed, "it is a device, not a file" },
        StatusCase { "Directory", [](StatusTable& fx) { return fx.with({ fx.dir("in").string() }); }, kJobFailed,
            "it is a directory, not a file" },
        StatusCase { "SettingsDirectoryWithoutSlash",
            [](StatusTable& fx) { return std::optional(std::vector<std::string> { fx.dir("settings").string(), fx.file("f.bin", random_bytes(100, 7)) }); },
            kJobFailed, "trailing slash" },
        StatusCase { "MissingListFile", [](StatusTable& fx) { return fx.with({ "@" + fx.in("none.lst") }); }, kUnusable,
            "ERROR VMD1617: Unable to open List File..." },
        StatusCase { "EmptyListFile", [](StatusTable& fx) { return fx.with({ "@" + fx.file("empty.lst", "") }); }, kNothingProcessed,
            "names no file" },
        StatusCase { "ListFileIsAFifo",
            [](StatusTable& fx) {
                ::mkfifo((fx.dir("in") / "list").c_str(), 0600);
                // The same FIFO trap, but as the list file. Without a list there is no job that
                // could fail, so the status is kUnusable and not kJobFailed as for a FIFO given as
                // input.
                return fx.with({ "@" + fx.in("list") });
            },
            kUnusable, "ERROR VMD1617" },
        StatusCase { "OneNameTooLongAmongGoodOnes",
            [](StatusTable& fx) {
                // The middle name has 5 + 300 = 305 characters, over the limit of 255. Good files
                // stand on both sides of it, and one bad name is still enough for kJobFailed.
                return fx.with({ fx.file("g.bin", random_bytes(100, 8)), "/tmp/" + std::string(300, 'x'), fx.file("h.bin", random_bytes(100, 9)) });
            },
            kJobFailed, "longer than 255 characters" },
        StatusCase { "OneNameTooLongInAListFile",
            [](StatusTable& fx) {
                fx.file("i.bin", random_bytes(100, 10));
                // The first entry has 300 + 4 = 304 characters. It stands before the good name, so
                // the reader of the list meets the overlong line first.
                return fx.with({ "@" + fx.file("names.lst", std::string(300, 'y') + ".bin\r\ni.bin\r\n") });
            },
            kJobFailed, "longer than 255 characters" }),
    [](const ::testing::TestParamInfo<StatusCase>& param) { return std::string(param.param.name); });

// The table checks only the status and the message; this checks the output. two.bin stands after
// both bad names, so its encoded file proves that the batch went on past them.
TEST_F(VelmoraStatus, TheGoodNamesAmongBadOnesAreStillDone)
{
    write_settings();
    write_file(dir("in") / "one.bin", random_bytes(500, 1));
    write_file(dir("in") / "two.bin", random_bytes(500, 2));
    const Outcome outcome = run({ settings_word(), in("one.bin"), "/tmp/" + std::string(300, 'x'), in("missing.bin"), in("two.bin") }, kEndsWithin);
    ASSERT_TRUE(outcome.code);
    EXPECT_EQ(*outcome.code, kJobFailed);
    const auto encoded = files_in("encoded");
    // Fatal because the next lines index the list. They also rely on files_in giving the names in
    // order, one.uue before two.uue.
    ASSERT_EQ(encoded.size(), 2u) << outcome.said;
    EXPECT_EQ(encoded[0].filename(), "one.uue");
    EXPECT_EQ(encoded[1].filename(), "two.uue");
}

TEST_F(VelmoraStatus, HiddenMessagesGoToStandardErrorMarkedNotShown)
{
    // InteractiveMode=2 keeps the engine's warning from a person.
    write_settings();
    const Outcome outcome = run({ settings_word(), in("missing.bin") }, kEndsWithin);
    // The text ends at the opening quote, so the check doesn't depend on how the path of the file
    // is written.
    EXPECT_NE(outcome.said.find("ERROR VME1000: Can't access encode input file: \""), std::string::npos) << outcome.said;
    EXPECT_NE(outcome.said.find("(not shown)"), std::string::npos) << outcome.said;
}

TEST_F(VelmoraStatus, ASecondStartWaitsForItsBatchAndEndsWithItsStatus)
{
    write_settings({}, false);
    // The first start runs until it is asked to end: an answer script
    // reaches "a person", so its idle window stays.
    write_file(dir("run") / "answers.txt", "box text=\"nothing\" answer=OK\n");
    // Given to the first start and to each later one, so that all of them run under the same
    // answer script.
    const std::vector<std::string> env = { "VELMORA_ANSWERS=" + (dir("run") / "answers.txt").string() };
    // Gets the settings directory and no file. Without the answer script the same arguments end
    // with kUnusable, as the case OnlyTheSettingsDirectory shows.
    VelmoraProcess first({ settings_word() }, environment(env), log());
    // A run begun before the first one is up could find nobody to hand its files to and would
    // become the first start itself.
    ASSERT_TRUE(wait_for_start(first));
    write_file(dir("in") / "good.bin", random_bytes(2000, 3));
    write_file(dir("in") / "other.bin", random_bytes(2000, 4));
    write_file(dir("other") / "velmora.ini", "[Velmora]\n");
    write_file(dir("in") / "text.uue", "just text\r\n");

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* said;
    };
    // The failing file comes first on purpose: the good file after it must still give kSuccess, so
    // a status may not carry over from one batch to the next. The last case names other settings
    // and must succeed while saying that they are not used.
    const Case cases[] = {
        { "a failing file", { in("missing.bin") }, kJobFailed, "ended: a job failed (status 1)" },
        { "a good file", { in("good.bin") }, kSuccess, "" },
        { "no encoded data", { in("text.uue") }, kNoEncodedData, "no encoded data" },
        { "another settings directory", { dir("other").string() + "/", in("other.bin") }, kSuccess, "is not used" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.args, kEndsWithin, env);
        ASSERT_TRUE(outcome.code) << outcome.said;
        EXPECT_EQ(*outcome.code, c.status) << outcome.said;
        EXPECT_NE(outcome.said.find(c.said), std::string::npos) << outcome.said;
    }
    // Four batches have gone through by now, one of them failed, and none of them may have ended
    // the first start.
    EXPECT_TRUE(first.running());
    first.send_signal(SIGTERM);
    // The signal meets an idle program with no job to break off, so the status is kSuccess and not
    // kStopped.
    EXPECT_EQ(first.wait(kEndsWithin), kSuccess);
}

// ---- Stops ----

// The size of the stopped jobs' input: VELMORA_STOP_TEST_MB (300 for the
// full run), else small enough for a sanitizer build.
std::size_t stop_test_bytes()
{
    const char* mb = std::getenv("VELMORA_STOP_TEST_MB");
    // An unset or empty variable gives 24, so 24 * 1000 * 1000 = 24,000,000 bytes. The cast comes
    // before the multiplication, which is therefore done in std::size_t and not in int.
    return static_cast<std::size_t>(mb && *mb ? std::atoi(mb) : 24) * 1000 * 1000;
}

// One stop: which kind of job, which signal, and the share of the expected output that must be
// written before the signal is sent.
struct StopCase {
    bool decode;
    int signal;
    int percent;
};

// Builds the test name from the case: { false, SIGTERM, 20 } gives EncodeTermAt20 and { true,
// SIGINT, 90 } gives DecodeIntAt90.
std::string stop_case_name(const ::testing::TestParamInfo<StopCase>& param)
{
    return std::string(param.param.decode ? "Decode" : "Encode") + (param.param.signal == SIGTERM ? "Term" : "Int") + "At"
        + std::to_string(param.param.percent);
}

// Each test gets one large input. The helpers write the settings, make a complete run to compare
// with, and stop a second run at a chosen amount of output.
class StopRun : public VelmoraStatus, public ::testing::WithParamInterface<StopCase> {
protected:
    void SetUp() override
    {
        VelmoraStatus::SetUp();
        // The seed is fixed and the bytes are kept in memory, so that decoded files can be
        // compared with them at the end.
        m_original = random_bytes(stop_test_bytes(), 11);
        write_file(dir("in") / "data.bin", m_original);
    }

    // Parts of 2 MB, so that whole parts stay behind an encode stop.
    void write_stop_settings(bool parts)
    {
        write_settings();
        std::string ini = read_file(settings_file());
        // 10 is the length of the header line with its line feed, and 9 that of the [Encode] one
        // below, so the keys land directly under their headers. AutoOverwrite=1 is needed because
        // the run after a stop finds the parts that the stop left behind.
        ini.insert(ini.find("[Velmora]\n") + 10, "MemorySwapMode=1\nAutoOverwrite=1\n");
        ini.insert(ini.find("[Encode]\n") + 9, parts ? "SingleFile=0\nBytesPerFile=2000000\n" : "SingleFile=1\n");
        write_file(settings_file(), ini);
    }

    std::uintmax_t bytes_in(const char* name) const
    {
        // A part being written takes its name meanwhile: one gone is not counted.
        std::uintmax_t total = 0;
        // With an error code, file_size reports a file that vanished after the listing instead of
        // throwing, and the loop passes over it.
        std::error_code ec;
        for (const auto& file : files_in(name))
            if (const auto size = fs::file_size(file, ec); !ec)
                total += size;
        return total;
    }

    // Starts the job, signals it once `bytes` of output are written, and
    // answers its status and the time it took to end after the signal.
    std::pair<std::optional<int>, double> stop_at(const std::vector<std::string>& args, const char* output, std::uintmax_t bytes, int signal,
        bool twice = false)
    {
        VelmoraProcess process(args, environment(), log());
        // Looks at the output every half millisecond. The check that the process runs keeps the
        // loop from waiting forever for bytes that an ended job will not write.
        while (process.running() && bytes_in(output) < bytes)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        // Not an ASSERT, because those return without a value and this function has one to return.
        EXPECT_TRUE(process.running()) << "the job ended before it was signalled";
        // Taken before the signal is sent, so the measured time covers its delivery too. The
        // steady clock is not moved by changes to the system time.
        const auto signalled = std::chrono::steady_clock::now();
        process.send_signal(signal);
        if (twice)
            process.send_signal(signal);
        const auto code = process.wait(kEndsWithin);
        return { code, std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count() };
    }

    // A full encode into parts: each part's bytes by name; the parts are
    // removed again.
    std::map<std::string, std::string> full_parts()
    {
        write_stop_settings(true);
        // The long limit replaces kEndsWithin because this run has to work through the whole
        // input.
        EXPECT_EQ(velmora({ settings_word(), in("data.bin") }, 600000), kSuccess);
        std::map<std::string, std::string> parts;
        for (const auto& part : files_in("encoded")) {
            parts[part.filename().string()] = read_file(part);
            // files_in has already collected the names, so removing files doesn't disturb the
            // loop. The directory ends up empty, and bytes_in counts from zero for the run that is
            // stopped next.
            fs::remove(part);
        }
        // With very few parts a stop could come before the first one is complete, and comparing
        // the parts would prove nothing.
        EXPECT_GT(parts.size(), 3u);
        return parts;
    }

    // Every part left behind is whole: the same bytes as in a full run.
    void expect_whole_parts(const std::map<std::string, std::string>& full)
    {
        const auto parts = files_in("encoded");
        // Strictly fewer parts than in the full run, or the job was not really cut short.
        EXPECT_LT(parts.size(), full.size());
        for (const auto& part : parts) {
            const auto same = full.find(part.filename().string());
            // The end test comes first, since the iterator may not be dereferenced for a name that
            // the full run doesn't know. Such a part counts as not whole.
            EXPECT_TRUE(same != full.end() && read_file(part) == same->second) << part << " is not whole";
        }
    }

    // Encodes the input as one file, as the decode stops' input.
    fs::path encode_whole()
    {
        write_stop_settings(false);
        EXPECT_EQ(velmora({ settings_word(), in("data.bin") }, 600000), kSuccess);
        const fs::path encoded = dir("in") / "data.uue";
        // Moved out of the output directory to serve as input. This also leaves "encoded" empty.
        fs::rename(dir("encoded") / "data.uue", encoded);
        return encoded;
    }

    std::string m_original;
};

TEST_P(StopRun, EndsAtOnceWithWholeFilesAndTheNextRunWorks)
{
    const StopCase c = GetParam();
    if (!c.decode) {
        // A full run tells what the parts hold.
        const auto full = full_parts();
        std::uintmax_t all_bytes = 0;
        for (const auto& [name, bytes] : full)
            all_bytes += bytes.size();

        // Multiplied before it is divided, so the integer division loses less than one byte: with
        // 33,000,000 bytes in all and 20 percent, the signal goes out once 6,600,000 are written.
        const auto [code, seconds] = stop_at({ settings_word(), in("data.bin") }, "encoded", all_bytes * static_cast<unsigned>(c.percent) / 100, c.signal);
        ASSERT_TRUE(code) << "did not end after the signal";
        // Much tighter than kEndsWithin, which only tells a slow end from a hang.
        EXPECT_LT(seconds, 5.0);
        // A small input's last tenth may be written before the signal is
        // taken: then every part is there and whole, and the run good.
        const bool finished_first = c.percent >= 90 && *code == kSuccess;
        if (!finished_first) {
            EXPECT_EQ(*code, kStopped);
            expect_whole_parts(full);
        } else {
            EXPECT_EQ(files_in("encoded").size(), full.size());
        }
        std::cout << "stopped at " << c.percent << " %: status " << *code << ", ended " << seconds << " s after the signal, "
                  << files_in("encoded").size() << " of " << full.size() << " parts left, all whole\n";
        if (!finished_first) {
            EXPECT_NE(read_file(log()).find("<<<Velmora Batch Process QUIT>>>"), std::string::npos);
        }

        // The same job again runs to its end and decodes to the original.
        ASSERT_EQ(velmora({ settings_word(), in("data.bin") }, 600000), kSuccess);
        // As many parts as in the undisturbed run: those left by the stop were written over, not
        // added to.
        EXPECT_EQ(files_in("encoded").size(), full.size());
        // The first part leads the decoder through the set.
        ASSERT_EQ(velmora({ settings_word(), files_in("encoded").front().string() }, 600000), kSuccess);
    } else {
        const fs::path encoded = encode_whole();
        // The finished output is as large as the original, so its size sets the mark: 24,000,000
        // bytes at 50 percent give 12,000,000.
        const auto [code, seconds] = stop_at({ settings_word(), encoded.string() }, "decoded", m_original.size() * static_cast<unsigned>(c.percent) / 100, c.signal);
        ASSERT_TRUE(code) << "did not end after the signal";
        EXPECT_LT(seconds, 5.0);
        // Written in large blocks, a small input's last tenth may be decoded
        // before the signal is taken: then the file is whole and the run good.
        std::cout << "stopped at " << c.percent << " %: status " << *code << ", ended " << seconds << " s after the signal, "
                  << files_in("decoded").size() << " files left\n";
        if (!(c.percent >= 90 && *code == kSuccess)) {
            EXPECT_EQ(*code, kStopped);
            // The file decoded so far is not whole: it does not stay.
            EXPECT_TRUE(files_in("decoded").empty());
        } else {
            // Compared inside EXPECT_TRUE so that a difference doesn't print megabytes of binary
            // data, as EXPECT_EQ would.
            EXPECT_TRUE(read_file(dir("decoded") / "data.bin") == m_original);
        }
        ASSERT_EQ(velmora({ settings_word(), encoded.string() }, 600000), kSuccess);
    }
    // Both branches end with a complete decode after the stop, so the same final check serves them
    // both.
    ASSERT_TRUE(fs::exists(dir("decoded") / "data.bin"));
    EXPECT_TRUE(read_file(dir("decoded") / "data.bin") == m_original) << "the decoded bytes differ";
}

// Two kinds of job, two signals and three moments give 12 cases, each combination once.
INSTANTIATE_TEST_SUITE_P(Stops, StopRun,
    ::testing::Values(StopCase { false, SIGTERM, 20 }, StopCase { false, SIGTERM, 50 }, StopCase { false, SIGTERM, 90 },
        StopCase { false, SIGINT, 20 }, StopCase { false, SIGINT, 50 }, StopCase { false, SIGINT, 90 }, StopCase { true, SIGTERM, 20 },
        StopCase { true, SIGTERM, 50 }, StopCase { true, SIGTERM, 90 }, StopCase { true, SIGINT, 20 }, StopCase { true, SIGINT, 50 },
        StopCase { true, SIGINT, 90 }),
    stop_case_name);

// A plain TEST_F on a parameterized fixture has no parameter, so nothing used here may call
// GetParam. The loop covers both kinds of job instead.
TEST_F(StopRun, ASecondInterruptEndsAtOnceLeavingOnlyWholeFiles)
{
    for (bool decode : { false, true }) {
        SCOPED_TRACE(decode ? "decode" : "encode");
        // The encode pass leaves parts behind, which would otherwise count as output in the decode
        // pass.
        for (const char* name : { "encoded", "decoded" })
            for (const auto& file : files_in(name))
                fs::remove(file);
        std::vector<std::string> args = { settings_word() };
        std::map<std::string, std::string> full;
        if (decode) {
            args.push_back(encode_whole().string());
        } else {
            full = full_parts();
            args.push_back(in("data.bin"));
        }
        // Half the size of the original serves both passes. Encoded text is larger than its data,
        // so the encode is stopped before half of its output is written.
        const auto [code, seconds] = stop_at(args, decode ? "decoded" : "encoded", m_original.size() / 2, SIGINT, true);
        ASSERT_TRUE(code);
        // 128 + SIGINT is 130, the status shells give for a process ended by that signal. Which of
        // the two comes out depends on how far the first stop got when the second signal arrived.
        EXPECT_TRUE(*code == kStopped || *code == 128 + SIGINT) << *code;
        EXPECT_LT(seconds, 5.0);
        if (decode)
            EXPECT_TRUE(files_in("decoded").empty());
        else
            expect_whole_parts(full);
    }
}

} // namespace
