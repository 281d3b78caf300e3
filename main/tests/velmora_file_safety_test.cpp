// The velmora command and the files it is given: the file named is the one
// read, no output follows a symbolic link or lands on its input, a stopped
// job leaves no partial file under a final name, and a cut MIME body is
// reported as cut.
#include "velmora_command_fixture.h"

#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <map>

namespace velmora_cli {
namespace {

constexpr int kSuccess = 0;
constexpr int kJobFailed = 1;

// Three characters, five free ones and four more make the twelve, as in "~vm00001.vm$". Only the
// name is looked at, so a directory named this way matches too.
bool is_temporary(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name.size() == 12 && name.starts_with("~vm") && name.ends_with(".vm$");
}

// Every entry under `root` without following links: a file's bytes, a
// link's target, a directory's mark.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    if (!fs::exists(fs::symlink_status(root)))
        return entries;
    // By default the iterator does not enter linked directories, so a link back to a parent cannot
    // make it loop. Keys are relative to `root`: for a flat directory they are the plain file
    // names, which is why the killed-job test can compare a snapshot with its own map.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        const std::string key = path.lexically_relative(root).string();
        // The link test has to come first: is_directory() follows links and would record a link to
        // a directory as a directory.
        if (fs::is_symlink(it->symlink_status()))
            entries[key] = "link to " + fs::read_symlink(path).string();
        else if (it->is_directory())
            entries[key] = "directory";
        else
            entries[key] = read_file(path);
    }
    return entries;
}

std::vector<fs::path> temporaries_under(const fs::path& root)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (is_temporary(entry.path()))
            found.push_back(entry.path());
    return found;
}

// UUencode of `bytes` under the begin name `name`, LF line ends.
std::string uuencode(const std::string& bytes, const std::string& name)
{
    // Zero becomes a backquote instead of a space, so no line ends in blanks. The values 1 to 63
    // become '!' to '_'; a full line's count of 45 becomes 'M'.
    const auto c = [](unsigned v) { return static_cast<char>(v == 0 ? '`' : v + 32); };
    std::string out = "begin 644 " + name + "\n";
    // 45 input bytes make 15 groups of four characters, so a full line is 61 characters long with
    // its count.
    for (std::size_t at = 0; at < bytes.size(); at += 45) {
        const std::size_t n = std::min<std::size_t>(45, bytes.size() - at);
        out += c(static_cast<unsigned>(n));
        for (std::size_t i = 0; i < n; i += 3) {
            // A last group of one or two bytes is filled up with zeros, and the count at the start
            // of the line says how many bytes are real. The single byte 0x41 gives "!00``": count
            // 1, then 16, 16, 0, 0.
            unsigned char b[3] = {};
            for (std::size_t k = 0; k < 3 && i + k < n; ++k)
                b[k] = static_cast<unsigned char>(bytes[at + i + k]);
            out += c(b[0] >> 2);
            out += c(((b[0] << 4) | (b[1] >> 4)) & 63);
            out += c(((b[1] << 2) | (b[2] >> 6)) & 63);
            out += c(b[2] & 63);
        }
        out += '\n';
    }
    // The lone backquote is a line with count zero, which closes the data before "end".
    return out + "`\nend\n";
}

std::string base64_lines(const std::string& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out, line;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes are packed into 24 bits and read out as four 6-bit indexes. Missing bytes
        // stay zero and their characters become '=': the single byte 'M' (0x4D) gives "TQ==".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        line += kAlphabet[(v >> 18) & 63];
        line += kAlphabet[(v >> 12) & 63];
        line += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        line += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
        // 72 characters are 18 whole groups, or 54 input bytes, so a group is never split across
        // lines and the length is sure to hit 72 exactly.
        if (line.size() == 72) {
            out += line + "\n";
            line.clear();
        }
    }
    // A shorter last line still has to be written out; it is empty when the input length is a
    // multiple of 54, and then no blank line is added.
    return line.empty() ? out : out + line + "\n";
}

class FileSafety : public VelmoraCommand {
protected:
    // Quiet settings with the output directory of each side and extra keys.
    void write_job_settings(const fs::path& encode_dir, const fs::path& decode_dir, const std::string& velmora_keys = {},
        const std::string& encode_keys = {}, const std::string& decode_keys = {}) const
    {
        // Each group of extra keys is put at the end of its own section, so the strings passed in
        // must be whole lines ending in "\n". CreateReportFile is written here only when the
        // caller has not set it, which keeps the key from appearing twice.
        std::string ini = "[Velmora]\nInteractiveMode=2\nSoundEffects=0\nCloseWhenDone=1\n" + velmora_keys;
        if (velmora_keys.find("CreateReportFile") == std::string::npos)
            ini += "CreateReportFile=0\n";
        ini += "[Encode]\nDirOption=2\nDirectory=" + dos_path(encode_dir, true) + "\n" + encode_keys;
        ini += "[Decode]\nDirOption=2\nDirectory=" + dos_path(decode_dir, true) + "\n" + decode_keys;
        write_file(settings_file(), ini);
    }

    std::string in(const char* name) const { return (dir("in") / name).string(); }
};

// ---- the named file ----

TEST_F(FileSafety, TheNamedFileIsReadAndTheNamedDirectoryWritten)
{
    // Two inputs and two output directories whose names differ only in case.
    write_file(dir("in") / "Data.txt", std::string(3000, 'U'));
    // The two inputs need a file system that tells case apart. Their lengths, 3000 and 40 bytes,
    // are what later shows which one was read.
    write_file(dir("in") / "data.txt", std::string(40, 'l'));
    write_file(dir("in") / "named.lst", in("Data.txt") + "\n");
    const fs::path upper = dir("encoded") / "Out";
    const fs::path lower = dir("encoded") / "out";
    struct Case {
        const char* what;
        std::string argument;
        std::string directory; // as the settings name it
        // Points at `upper` or `lower` above, and is compared by address later on to find the
        // directory that must stay empty.
        const fs::path* written; // nullptr: refused
        bool from_upper;
    };
    const Case cases[] = {
        { "both as they are on disk", in("Data.txt"), "Out", &upper, true },
        { "both in lower case", in("data.txt"), "out", &lower, false },
        { "Data.txt into out/", in("Data.txt"), "out", &lower, true },
        { "data.txt into Out/", in("data.txt"), "Out", &upper, false },
        { "a list file naming Data.txt", "@" + in("named.lst"), "Out", &upper, true },
        { "an input named in neither spelling", in("DATA.TXT"), "Out", nullptr, false },
        { "a directory named in neither spelling", in("Data.txt"), "OUT", nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both directories are made anew for each case, so the checks for emptiness see only what
        // this run wrote.
        for (const fs::path* d : { &upper, &lower }) {
            fs::remove_all(*d);
            fs::create_directories(*d);
        }
        write_job_settings(dir("encoded") / c.directory, dir("decoded"));
        const Outcome outcome = run({ settings_word(), c.argument });
        ASSERT_TRUE(outcome.code) << outcome.said;
        if (!c.written) {
            EXPECT_EQ(*outcome.code, kJobFailed) << outcome.said;
            // The message is checked only for the misspelled input; the misspelled directory is
            // checked by exit code and by the empty directories.
            if (c.argument.ends_with("DATA.TXT")) {
                EXPECT_NE(outcome.said.find("none as it is spelled"), std::string::npos) << outcome.said;
            }
            EXPECT_TRUE(fs::is_empty(upper) && fs::is_empty(lower)) << "nothing is written for a guessed name";
            continue;
        }
        EXPECT_EQ(*outcome.code, kSuccess) << outcome.said;
        const fs::path other = c.written == &upper ? lower : upper;
        EXPECT_TRUE(fs::is_empty(other)) << "written into the other directory";
        // Both inputs encode to data.uue with the begin name data.txt, in lower case even for
        // Data.txt. Neither name can tell which input was read, so the size has to.
        const fs::path output = *c.written / "data.uue";
        ASSERT_TRUE(fs::exists(output)) << outcome.said;
        const std::string text = read_file(output);
        EXPECT_NE(text.find("begin 644 data.txt"), std::string::npos);
        // 3000 bytes encode into more than 4000 characters, 40 into fewer than 100.
        EXPECT_EQ(text.size() > 2000, c.from_upper) << "the other input was read: " << text.size() << " bytes";
    }
}

// ---- links, hard links and the input itself ----

struct LinkCase {
    const char* name;
    bool decode;
    // Goes into the settings as AutoOverwrite=1 or 0 and decides which half of the test's final
    // checks applies.
    bool auto_overwrite;
    // What sits at the output's name before the run.
    enum class At { DanglingLink, LinkToFile, LinkToDirectory, HardLinkToInput, InputItself } at;
};

std::string link_case_name(const ::testing::TestParamInfo<LinkCase>& info)
{
    // Test names must be unique within a suite. The same case name appears up to four times in the
    // table, so side and overwrite mode are joined to it, as in "DecodeDanglingLinkAsking".
    return std::string(info.param.decode ? "Decode" : "Encode") + info.param.name + (info.param.auto_overwrite ? "AutoOverwrite" : "Asking");
}

class OutputNames : public FileSafety, public ::testing::WithParamInterface<LinkCase> { };

// The job runs twice on the same input: first into an empty directory to learn the right output,
// then with a link, a hard link or the input itself at the output's name. What lies outside the
// output directory and the input must be the same after the second run, whichever way it ends.
TEST_P(OutputNames, NoByteChangesOutsideTheOutputDirectoryAndTheInputStays)
{
    using At = LinkCase::At;
    const LinkCase c = GetParam();
    const fs::path outside = m_root / "outside";
    // For InputItself the decode writes into in/, where its own input lies.
    const fs::path out = c.at == At::InputItself ? dir("in") : dir("decoded");
    const fs::path encode_out = dir("encoded");
    fs::create_directories(outside / "dir");
    write_file(outside / "target.bin", "the target's own bytes");
    write_file(outside / "dir" / "kept.txt", "kept");

    const std::string original = random_bytes(20000, 5);
    // A decode reads in/orig.uue (in/self.uue naming itself); an encode in/orig.bin.
    const std::string input_name = c.decode ? (c.at == At::InputItself ? "self.uue" : "orig.uue") : "orig.bin";
    const std::string output_name = c.decode ? (c.at == At::InputItself ? "self.uue" : "orig.bin") : "orig.uue";
    // The begin line names the file a decode will write. With self.uue as both input and begin
    // name, the decoder is asked to write over what it is reading.
    const std::string input_bytes = c.decode ? uuencode(original, output_name) : original;
    const fs::path input = dir("in") / input_name;
    write_file(input, input_bytes);

    // What a clean run writes.
    const fs::path clean = m_root / "clean";
    fs::create_directories(clean);
    write_job_settings(clean, clean);
    // This run must come before anything is placed at the output's name. It has a directory of its
    // own, so its output cannot take that name either.
    ASSERT_EQ(velmora({ settings_word(), input.string() }), kSuccess);
    const std::string expected = read_file(clean / output_name);
    if (c.decode) {
        // Guards the reference itself: a short decode here would otherwise become the expected
        // result.
        ASSERT_EQ(expected.size(), original.size());
    }

    // For InputItself this is the same path as `input`, which is why the switch has nothing to
    // place in that case.
    const fs::path output = (c.decode ? out : encode_out) / output_name;
    switch (c.at) {
    // The target does not exist. If the program wrote through the link, missing.bin would turn up
    // as a new entry in the snapshot of `outside`.
    case At::DanglingLink: fs::create_symlink(outside / "missing.bin", output); break;
    case At::LinkToFile: fs::create_symlink(outside / "target.bin", output); break;
    case At::LinkToDirectory: fs::create_symlink(outside / "dir", output); break;
    // Both names share one inode, so truncating the output would empty the input as well.
    // Comparing path names cannot reveal this case.
    case At::HardLinkToInput: fs::create_hard_link(input, output); break;
    case At::InputItself: break;
    }
    const auto outside_before = snapshot(outside);
    // Stays empty when no link sits at the output's name; the checks below use that to skip the
    // link comparison.
    const auto link_before = fs::is_symlink(fs::symlink_status(output)) ? fs::read_symlink(output) : fs::path();

    write_job_settings(encode_out, out, c.auto_overwrite ? "AutoOverwrite=1\n" : "AutoOverwrite=0\n", "",
        c.at == At::InputItself ? "DirOption=0\n" : "");
    const Outcome outcome = run({ settings_word(), input.string() });
    ASSERT_TRUE(outcome.code) << outcome.said;

    EXPECT_EQ(snapshot(outside), outside_before) << "a byte changed outside the output directory";
    EXPECT_TRUE(read_file(input) == input_bytes) << "the input changed";
    // The whole test tree is searched, so a temporary left beside the input or in the clean
    // directory counts too.
    EXPECT_TRUE(temporaries_under(m_root).empty());

    const bool is_input = c.at == At::HardLinkToInput || c.at == At::InputItself;
    if (c.auto_overwrite) {
        if (is_input) {
            // Refused as an output that cannot be written.
            EXPECT_EQ(*outcome.code, kJobFailed) << outcome.said;
            // Decoder and encoder report the refusal under different message numbers.
            EXPECT_NE(outcome.said.find(c.decode ? "VME0411" : "VME0908"), std::string::npos) << outcome.said;
        } else {
            // The link is replaced by the output; its target stays as it was.
            EXPECT_EQ(*outcome.code, kSuccess) << outcome.said;
            // symlink_status() looks at the name itself. The next check follows links, so without
            // this one a link leading to the right bytes would pass.
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(output)));
            EXPECT_TRUE(fs::is_regular_file(output) && read_file(output) == expected) << "not the whole output";
        }
        return;
    }
    // Without overwriting a link is a name taken: it stays as it is.
    if (!link_before.empty()) {
        EXPECT_EQ(fs::read_symlink(output), link_before);
    }
    if (c.decode) {
        // At the Low level the decoder takes a free name instead.
        EXPECT_EQ(*outcome.code, kSuccess) << outcome.said;
        // The free name is the stem with a 1 added: orig.bin becomes orig1.bin, self.uue becomes
        // self1.uue.
        const fs::path renamed = out / (c.at == At::InputItself ? "self1.uue" : "orig1.bin");
        EXPECT_TRUE(fs::exists(renamed) && read_file(renamed) == expected) << outcome.said;
    } else {
        // At the Low level the encode ends "not overwritten": nothing is written.
        EXPECT_EQ(*outcome.code, kJobFailed) << outcome.said;
        // The one entry is the link or hard link placed before the run. This count holds because
        // the table has no encode case for InputItself, where nothing would have been placed.
        EXPECT_EQ(std::distance(fs::directory_iterator(encode_out), fs::directory_iterator()), 1);
    }
}

using At = LinkCase::At;
// Each placement comes once with overwriting and once without: ten decode cases and eight encode
// cases. InputItself is there for decode only, since an encode's orig.bin and orig.uue never share
// a name.
INSTANTIATE_TEST_SUITE_P(Table, OutputNames,
    ::testing::Values(LinkCase { "DanglingLink", true, false, At::DanglingLink }, LinkCase { "DanglingLink", true, true, At::DanglingLink },
        LinkCase { "LinkToFile", true, false, At::LinkToFile }, LinkCase { "LinkToFile", true, true, At::LinkToFile },
        LinkCase { "LinkToDirectory", true, false, At::LinkToDirectory }, LinkCase { "LinkToDirectory", true, true, At::LinkToDirectory },
        LinkCase { "HardLinkToInput", true, false, At::HardLinkToInput }, LinkCase { "HardLinkToInput", true, true, At::HardLinkToInput },
        LinkCase { "BeginNamesInput", true, false, At::InputItself }, LinkCase { "BeginNamesInput", true, true, At::InputItself },
        LinkCase { "DanglingLink", false, false, At::DanglingLink }, LinkCase { "DanglingLink", false, true, At::DanglingLink },
        LinkCase { "LinkToFile", false, false, At::LinkToFile }, LinkCase { "LinkToFile", false, true, At::LinkToFile },
        LinkCase { "LinkToDirectory", false, false, At::LinkToDirectory }, LinkCase { "LinkToDirectory", false, true, At::LinkToDirectory },
        LinkCase { "HardLinkToInput", false, false, At::HardLinkToInput }, LinkCase { "HardLinkToInput", false, true, At::HardLinkToInput }),
    link_case_name);

// ---- killed jobs and a full disk ----

// The killed jobs' input: VELMORA_KILL_TEST_MB (200 for the full run), else
// small enough for a sanitizer build.
std::size_t kill_test_bytes()
{
    const char* mb = std::getenv("VELMORA_KILL_TEST_MB");
    // Megabytes are decimal, so the default is 6,000,000 bytes. An empty variable counts as unset;
    // text that is not a number gives 0 through atoi.
    return static_cast<std::size_t>(mb && *mb ? std::atoi(mb) : 6) * 1000 * 1000;
}

class KilledJobs : public FileSafety {
protected:
    // Temporaries are counted as well as final names, so progress shows while a file is still
    // being written.
    std::uintmax_t bytes_under(const fs::path& d) const
    {
        // A file being written takes its name meanwhile: one gone is not counted.
        std::uintmax_t total = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(d))
            if (const auto size = fs::file_size(entry.path(), ec); !ec)
                total += size;
        return total;
    }

    // Every file under a final name holds what a complete job writes there.
    void expect_only_whole_files(const fs::path& d, const std::map<std::string, std::string>& full) const
    {
        for (const auto& entry : fs::directory_iterator(d)) {
            if (is_temporary(entry.path()))
                continue;
            // A final name that the complete job does not produce fails as well, not only one with
            // wrong bytes. Missing names are no failure here, since a killed job may not have
            // reached them.
            const auto same = full.find(entry.path().filename().string());
            EXPECT_TRUE(same != full.end() && read_file(entry.path()) == same->second) << entry.path() << " is not whole";
        }
    }
};

// For each direction a complete job first supplies the reference files and their total size. The
// same job is then killed at three points, its leavings are checked against the reference, and it
// is run once more to the end.
TEST_F(KilledJobs, AKilledJobLeavesNoPartialFileUnderAFinalNameAndTheNextOneTidiesUp)
{
    const std::string original = random_bytes(kill_test_bytes(), 17);
    write_file(dir("in") / "data.bin", original);
    // AutoOverwrite lets the repeated job replace the finished parts that a killed one has left
    // under their final names.
    const std::string settings_keys = "MemorySwapMode=1\nAutoOverwrite=1\n";
    for (bool decode : { false, true }) {
        SCOPED_TRACE(decode ? "decode" : "encode");
        // Encoded into parts of a fifth of the whole: finished parts keep their names.
        const fs::path out = decode ? dir("decoded") : dir("encoded");
        // The decode round needs its input in one piece, because just below it moves data.uue, and
        // no other part, to in/.
        const std::string encode_keys = decode ? "SingleFile=1\n" : "SingleFile=0\nBytesPerFile=" + std::to_string(original.size() / 4) + "\n";
        write_job_settings(dir("encoded"), dir("decoded"), settings_keys, encode_keys);
        fs::path input = dir("in") / "data.bin";
        if (decode) {
            ASSERT_EQ(velmora({ settings_word(), input.string() }, 600000), kSuccess);
            fs::rename(dir("encoded") / "data.uue", dir("in") / "data.uue");
            input = dir("in") / "data.uue";
        }
        // Emptied first, so the reference holds only what this job writes.
        for (const auto& entry : fs::directory_iterator(out))
            fs::remove(entry.path());
        ASSERT_EQ(velmora({ settings_word(), input.string() }, 600000), kSuccess);
        std::map<std::string, std::string> full;
        std::uintmax_t full_bytes = 0;
        for (const auto& entry : fs::directory_iterator(out)) {
            full[entry.path().filename().string()] = read_file(entry.path());
            full_bytes += entry.file_size();
            // Removed while being recorded, so that the byte count of the first killed job starts
            // from zero.
            fs::remove(entry.path());
        }
        for (int percent : { 20, 50, 90 }) {
            SCOPED_TRACE(percent);
            VelmoraProcess process({ settings_word(), input.string() }, environment(), log());
            // The total is that of the finished files: at 20 percent of 8,000,000 bytes the loop
            // stops once 1,600,000 are on disk. It also stops when the process ends, so a job too
            // quick to be caught cannot hang the test.
            while (process.running() && bytes_under(out) < full_bytes * static_cast<unsigned>(percent) / 100)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            // SIGKILL cannot be caught, so the program gets no chance to clean up. If the job had
            // already ended, the checks below still apply, as a complete job passes them too.
            const bool killed = process.send_signal(SIGKILL);
            // The process must be gone before the directory is read, or files could still change
            // during the comparison.
            const auto code = process.wait(30000);
            ASSERT_TRUE(code);
            std::cout << (decode ? "decode" : "encode") << " killed at " << percent << " % of " << full_bytes << " bytes: "
                      << (killed ? "killed" : "had ended") << ", " << bytes_under(out) << " bytes in " << fs::path(out).filename()
                      << "\n";
            expect_only_whole_files(out, full);

            // The same job again: whole, and no temporary left behind.
            ASSERT_EQ(velmora({ settings_word(), input.string() }, 600000), kSuccess);
            // Temporaries were let through after the kill; now the next job must have removed
            // them.
            EXPECT_TRUE(temporaries_under(out).empty());
            // Comparing whole maps finds extra entries as well as missing or changed ones.
            EXPECT_TRUE(snapshot(out) == full) << "not what a complete job writes";
            for (const auto& entry : fs::directory_iterator(out))
                fs::remove(entry.path());
        }
    }
}

// The first job cannot fit its output on the small disk and must leave nothing there; the second
// writes to the same place and must succeed.
TEST_F(KilledJobs, AFullDiskLeavesNoPartialFileAndTheNextJobThereWorks)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const fs::path small = m_root / "small";
    fs::create_directories(small);
    // The disk holds 2,097,152 bytes. The 3,000,000 bytes of big.bin do not fit, neither decoded
    // nor in their longer encoded form, while fits.bin takes some 413,000 bytes even when encoded.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2m") != 0)
        GTEST_SKIP() << "no tmpfs could be mounted here";
    // Made only after the mount has worked, and run on every way out of the test, a failed ASSERT
    // included. The mount lies inside the temporary directory, so it has to be gone before the
    // fixture removes that. MNT_DETACH takes it out of the tree even while it is still in use.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount { small };

    const std::string big = random_bytes(3 * 1000 * 1000, 23);
    const std::string fits = random_bytes(300 * 1000, 29);
    write_file(dir("in") / "big.bin", big);
    write_file(dir("in") / "fits.bin", fits);
    // Built by the test's own encoder, so the decode round does not depend on the program's
    // encoder. The inputs lie in in/ and take no room on the small disk.
    write_file(dir("in") / "big.uue", uuencode(big, "big.bin"));
    write_file(dir("in") / "fits.uue", uuencode(fits, "fits.bin"));
    for (bool decode : { false, true }) {
        SCOPED_TRACE(decode ? "decode" : "encode");
        write_job_settings(small, small, "CreateReportFile=0\n", "SingleFile=1\n");
        const Outcome full = run({ settings_word(), in(decode ? "big.uue" : "big.bin") });
        ASSERT_TRUE(full.code);
        EXPECT_EQ(*full.code, kJobFailed) << full.said;
        // Stricter than looking for final names: a leftover temporary would fail here too.
        EXPECT_TRUE(fs::is_empty(small)) << "a partial file stayed behind";

        // Also shows that the space was given back, as this output needs room on the same disk.
        const Outcome next = run({ settings_word(), in(decode ? "fits.uue" : "fits.bin") });
        ASSERT_TRUE(next.code);
        EXPECT_EQ(*next.code, kSuccess) << next.said;
        const fs::path written = small / (decode ? "fits.bin" : "fits.uue");
        EXPECT_TRUE(fs::exists(written));
        // Only the decoded file can be compared directly with the original; for an encode the exit
        // code and the file's presence are checked.
        if (decode) {
            EXPECT_TRUE(read_file(written) == fits);
        }
        EXPECT_TRUE(temporaries_under(small).empty());
        for (const auto& entry : fs::directory_iterator(small))
            fs::remove(entry.path());
    }
}

// ---- cut MIME bodies ----

TEST_F(FileSafety, ACutMimeBodyIsReportedIncomplete)
{
    const std::string original = random_bytes(30000, 31);
    // The boundary is a single "-". A delimiter line puts two dashes before it, giving "---", and
    // the closing one adds two more after it, giving "-----", the line that ends `whole` below.
    const std::string head = "MIME-Version: 1.0\nSubject: test\nContent-Type: multipart/mixed; boundary=\"-\"\n\n"
                             "This is a MIME encoded message.\n---\n"
                             "Content-Type: application/octet-stream; name=\"orig.bin\"\n"
                             "Content-Transfer-Encoding: base64\nContent-Disposition: inline; filename=\"orig.bin\"\n\n";
    const std::string body = base64_lines(original);
    const std::string whole = head + body + "\n-----\n";
    // Cut after a whole line half way, as a mailer that lost the rest.
    const std::size_t line_end = body.find('\n', body.size() / 2) + 1;
    const std::string cut = head + body.substr(0, line_end);

    // message/partial: the whole message in three parts; the middle one missing.
    const auto partial = [&](int number, const std::string& text) {
        // Number, total and the shared id are what tie the parts together. The text after the
        // blank line is a slice of the whole message, so part 1 carries the inner message's own
        // headers.
        return "MIME-Version: 1.0\nSubject: test (0" + std::to_string(number) + "/03)\n"
            + "Content-Type: message/partial; number=" + std::to_string(number) + "; total=3;\n\t id=\"abc@vm\"\n\n" + text;
    };
    const std::size_t third = whole.size() / 3;
    // Each cut falls just after a newline, so no line is split between parts and the three slices
    // joined in order give `whole` again.
    const std::size_t first_cut = whole.find('\n', third) + 1;
    const std::size_t second_cut = whole.find('\n', 2 * third) + 1;

    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> files;
        // The one file named on the command line. For a partial set the program has to find the
        // other parts in in/ by itself.
        const char* decoded;
        bool whole;
    };
    // `cut` ends in a newline, so dropping three characters takes that and two of the last line's
    // 72. The 70 left are 17 whole groups and a half one.
    const Case cases[] = {
        { "the whole message", { { "whole.b64", whole } }, "whole.b64", true },
        { "a body without its closing boundary", { { "cut.b64", cut } }, "cut.b64", false },
        { "a body cut inside a group", { { "group.b64", cut.substr(0, cut.size() - 3) } }, "group.b64", false },
        { "a partial set with every part", { { "all1.b64", partial(1, whole.substr(0, first_cut)) },
              { "all2.b64", partial(2, whole.substr(first_cut, second_cut - first_cut)) },
              { "all3.b64", partial(3, whole.substr(second_cut)) } },
            "all1.b64", true },
        { "a partial set with a part missing", { { "gap1.b64", partial(1, whole.substr(0, first_cut)) },
              { "gap3.b64", partial(3, whole.substr(second_cut)) } },
            "gap1.b64", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(dir("decoded")))
            fs::remove(entry.path());
        // Files of earlier cases stay in in/, so each case needs names of its own: a set named
        // like an earlier one would find that one's parts still there.
        for (const auto& [name, text] : c.files)
            write_file(dir("in") / name, text);
        // The report is turned on because the verdict is read from it, not only from the exit
        // code.
        write_job_settings(dir("encoded"), dir("decoded"), "CreateReportFile=1\n");
        const Outcome outcome = run({ settings_word(), in(c.decoded) });
        ASSERT_TRUE(outcome.code) << outcome.said;
        std::string report;
        // The report is written next to the decoded files and is found by its extension, so its
        // full name does not matter here.
        for (const auto& entry : fs::directory_iterator(dir("decoded")))
            if (entry.path().extension() == ".rpt")
                report += read_file(entry.path());
        if (c.whole) {
            EXPECT_EQ(*outcome.code, kSuccess) << outcome.said;
            EXPECT_TRUE(read_file(dir("decoded") / "orig.bin") == original);
            EXPECT_NE(report.find("File(s) decoded ok..."), std::string::npos) << report;
            continue;
        }
        EXPECT_EQ(*outcome.code, kJobFailed) << outcome.said;
        // Both lines are checked, so a report that gives the warning and still claims success
        // fails. What was decoded of a cut body is not compared.
        EXPECT_EQ(report.find("File(s) decoded ok..."), std::string::npos) << report;
        EXPECT_NE(report.find("File(s) may not have decoded correctly!"), std::string::npos) << report;
    }
}

} // namespace
} // namespace velmora_cli
