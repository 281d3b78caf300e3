// A decode job whose files are read and written by helper threads: a
// write or a read that fails in a later stretch of the file is reported,
// and no output is left behind.
#include "decode_fixture.h"
#include "memory_source.h"
#include "reference_encoder.h"

#include <gtest/gtest.h>

#include <mutex>

namespace vme::decode {
namespace {

    using test::encode_file;
    using test::pattern_bytes;
    using test::word_error;

    // Files of the memory disk read and written in the background, as the
    // engine's file port allows: an input is the disk's reader, an output
    // gathers its bytes apart and takes its name only when closed (a staged
    // file). Reads or writes fail from a chosen one on, counted from 0
    // across all files.
    class BackgroundFiles final : public DecodeFiles {
    public:
        // Keeps only a reference, so the disk has to outlive this object and the readers and
        // writers it hands out.
        explicit BackgroundFiles(test::MemoryFiles& disk)
            : m_disk(disk)
        {
        }

        // The number of the first read that fails; a negative value lets every read pass. Set it
        // before the job starts.
        int fail_from_read { -1 };
        int fail_from_write { -1 };

        // A path the disk can't open gives null and no Reader, so a failed open takes no read
        // number.
        std::unique_ptr<InputFile> open_read(const std::string& path) override
        {
            auto file = m_disk.open_read(path);
            return file ? std::make_unique<Reader>(*this, std::move(file)) : nullptr;
        }
        // Only the directory is checked here. The name does not appear on the disk until the
        // writer is closed, so file_exists() does not see an output that is still being written.
        std::unique_ptr<OutputFile> create(const std::string& path) override
        {
            if (!m_disk.has_directory(engine_test::MemoryDisk::directory_of(path)))
                return nullptr;
            return std::make_unique<Writer>(*this, path);
        }
        bool file_exists(const std::string& path) override { return m_disk.has(path); }
        bool directory_exists(const std::string& dir) override { return m_disk.has_directory(dir); }
        std::optional<int> attributes(const std::string& path) override { return m_disk.attributes(path); }
        bool set_attributes(const std::string& path, int attributes) override { return m_disk.set_attributes(path, attributes); }
        bool remove(const std::string& path) override { return m_disk.remove(path); }
        bool rename(const std::string& from, const std::string& to) override { return m_disk.rename(from, to); }
        std::optional<std::uint64_t> free_space(const std::string& dir) override { return m_disk.free_space(dir); }
        std::optional<std::uint64_t> file_size(const std::string& path) override { return m_disk.file_size(path); }

    private:
        // Numbers the calls and lets those below fail_from pass: with 2, calls 0 and 1 succeed and
        // call 2 and all later ones fail. The lock is needed because reads and writes may come
        // from helper threads. With a negative fail_from nothing is counted.
        bool allow(int& count, int fail_from)
        {
            std::lock_guard lock(m_mutex);
            return fail_from < 0 || count++ < fail_from;
        }

        class Reader final : public InputFile {
        public:
            Reader(BackgroundFiles& files, std::unique_ptr<InputFile> file)
                : m_files(files)
                , m_file(std::move(file))
            {
            }
            // A refused read returns nullopt before the disk's reader is touched, so its position
            // stays where it was.
            std::optional<std::size_t> read(unsigned char* dest, std::size_t max) override
            {
                if (!m_files.allow(m_files.m_reads, m_files.fail_from_read))
                    return std::nullopt;
                return m_file->read(dest, max);
            }
            bool seek(std::uint64_t offset) override { return m_file->seek(offset); }
            std::uint64_t size() const override { return m_file->size(); }
            // Tells the engine that this file may be read in the background; the Writer has the
            // matching answer for writes.
            bool reads_in_background() const override { return true; }

        private:
            BackgroundFiles& m_files;
            std::unique_ptr<InputFile> m_file;
        };

        class Writer final : public OutputFile {
        public:
            Writer(BackgroundFiles& files, std::string path)
                : m_files(files)
                , m_path(std::move(path))
            {
            }
            // A refused write leaves m_data as it was, so size() counts accepted bytes only.
            bool write(const unsigned char* data, std::size_t count) override
            {
                if (!m_files.allow(m_files.m_writes, m_files.fail_from_write))
                    return false;
                m_data.append(reinterpret_cast<const char*>(data), count);
                return true;
            }
            // Bytes can only be appended; there is no way back to an earlier offset.
            bool seek(std::uint64_t) override { return false; }
            std::uint64_t size() const override { return m_data.size(); }
            bool truncate(std::uint64_t size) override
            {
                m_data.resize(static_cast<std::size_t>(size));
                return true;
            }
            // The one place where output reaches the disk. The data is moved out, so the writer is
            // finished after this. Closing takes no write number and can't fail.
            bool close() override
            {
                m_files.m_disk.put(m_path, std::move(m_data));
                return true;
            }
            // Nothing has to be removed, because an unclosed writer has put nothing on the disk.
            bool discard() override { return true; }
            bool writes_in_background() const override { return true; }

        private:
            BackgroundFiles& m_files;
            std::string m_path;
            std::string m_data;
        };

        test::MemoryFiles& m_disk;
        // Guards m_reads and m_writes, which all open files share.
        std::mutex m_mutex;
        int m_reads { 0 };
        int m_writes { 0 };
    };

    constexpr const char* kInput = "c:\\in\\big.uue";

    // A UU decode job on files read and written in the background.
    struct Fixture : test::DecodeFixture {
        // The host keeps a pointer to the background member, so a Fixture must stay where it was
        // built. The fixed code type skips detection, so no reads are spent on it before the
        // decode pass.
        Fixture()
        {
            host.other_files = &background;
            engine.settings().code_type = code_number(CodeType::Uue);
        }

        // The files on the disk besides the input.
        std::vector<std::string> outputs() const
        {
            std::vector<std::string> names = host.m_files.names();
            std::erase(names, std::string(kInput));
            return names;
        }
        // Counts the lines instead of only finding one, so that a test can tell a single report
        // from a repeated one.
        int reported(std::string_view text) const
        {
            return static_cast<int>(std::count_if(host.report.begin(), host.report.end(),
                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
        }

        // Built from host.m_files, which is ready by then because the base class is constructed
        // first.
        BackgroundFiles background { host.m_files };
    };

    // Well over four of the output's 256 KB writes.
    const std::string& payload()
    {
        // 1300000 bytes are four writes of 262144 and a rest of 251424, so the writes are numbered
        // 0 to 4. The static string is built once and shared by all tests.
        static const std::string bytes = pattern_bytes(1300000);
        return bytes;
    }

    TEST(BackgroundIo, WholeFileDecodesAsWithoutHelpers)
    {
        // Runs once with the input held whole and once swapped in windows; both must give the same
        // bytes.
        for (bool swapping : { false, true }) {
            Fixture f;
            f.engine.settings().memory_mode = swapping ? 1 : 0;
            f.engine.settings().swap_window_bytes = 100000;
            f.host.m_files.put(kInput, encode_file(payload()));
            const std::uint32_t result = f.decode(kInput);
            const std::string& out = f.last_out;
            EXPECT_EQ(result, 0u) << swapping;
            ASSERT_TRUE(f.host.m_files.has(out)) << swapping;
            // Comparing inside EXPECT_TRUE keeps a failure from printing more than a megabyte of
            // data.
            EXPECT_TRUE(f.host.m_files.data(out) == payload()) << swapping;
        }
    }

    struct FailureCase {
        const char* name;
        bool reads; // else writes
        // The number of the first failing read or write, from 0. The side not chosen keeps its -1
        // and works.
        int fail_from;
        int error;
    };

    class LaterFailure : public ::testing::TestWithParam<FailureCase> { };

    TEST_P(LaterFailure, IsReportedAndLeavesNoOutput)
    {
        const FailureCase& c = GetParam();
        Fixture f;
        // Swapped in windows of 100000 bytes, read ahead one window on.
        f.engine.settings().memory_mode = 1;
        // The encoded text is over 1.8 million bytes, 63 for each full line. Seven reads of at
        // most one window cover 700000 of them, so failing read 6 falls well inside the file.
        f.engine.settings().swap_window_bytes = 100000;
        f.host.m_files.put(kInput, encode_file(payload()));
        (c.reads ? f.background.fail_from_read : f.background.fail_from_write) = c.fail_from;
        const std::uint32_t result = f.decode(kInput);
        EXPECT_EQ(word_error(result), c.error);
        // For error 412 the text is "VME0412". It must appear once, even though the writes after
        // the failing one would fail too.
        EXPECT_EQ(f.reported("VME0" + std::to_string(c.error)), 1);
        // Holds only if the session discards the output: a close would have put the bytes gathered
        // so far on the disk.
        EXPECT_EQ(f.outputs(), std::vector<std::string> {});
        EXPECT_EQ(f.engine.done_text(), "File(s) may not have decoded correctly!");
    }

    INSTANTIATE_TEST_SUITE_P(Stretches, LaterFailure,
        ::testing::Values(FailureCase { "first_write", false, 0, 412 }, FailureCase { "third_write", false, 2, 412 },
            // The last write is the one the close makes.
            FailureCase { "last_write", false, 4, 412 }, FailureCase { "read_of_a_later_window", true, 6, 420 }),
        [](const auto& failure) { return std::string(failure.param.name); });

} // namespace
} // namespace vme::decode
