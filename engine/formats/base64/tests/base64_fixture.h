// Encode and decode jobs of the Base64 passes over a fresh temporary
// directory: DOS paths "c:\..." map into it, forms answer from scripts,
// messages and the report are recorded. Peer programs run from an argument
// vector with a bounded wait.
#pragma once

#include <decode/decode_engine.h>
#include <decode/decode_host.h>
#include <encode/encode_host.h>
#include <encode/encode_job.h>

#include <engine_test/quiet_encode_host.h>
#include <test_support/files.h>
#include <test_support/programs.h>
#include <test_support/temp_dir.h>
#include <test_support/text_lines.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mime_test {

// It has the name of its base, so code inside mime_test that says TempDir gets this one and the
// directory prefix needs no repeating.
class TempDir : public test_support::TempDir {
public:
    TempDir()
        : test_support::TempDir("vme-mime-")
    {
    }
};

using test_support::read_file;
using test_support::write_file;
// Bytes of every value in a fixed pseudo-random order.
std::string sample(std::size_t size, unsigned seed = 1);
using test_support::lines_of;

using PeerResult = test_support::ProgramOutput;
// Runs argv (argv[0] found on PATH) in `dir`, stdin from `input` (or
// /dev/null), at most `timeout_ms`; stdout collected.
inline PeerResult run_peer(const std::vector<std::string>& argv, const std::filesystem::path& dir,
    const std::optional<std::filesystem::path>& input = std::nullopt, int timeout_ms = 20000)
{
    // An absent input becomes an empty path, which is how the call asks for /dev/null.
    return test_support::run_capturing(argv,
        { .cwd = dir, .stdin_file = input.value_or(std::filesystem::path {}), .time_limit = std::chrono::milliseconds(timeout_ms) });
}
inline bool have_program(const std::string& name) { return test_support::find_program(name).has_value(); }

// Maps "c:\a\b.ext" into the temporary directory (lower case).
class DosDisk {
public:
    std::filesystem::path local(const std::string& dos_path) const;
    // The returned string goes straight into a decode call in the tests, so writing the input and
    // decoding it fit in one expression.
    std::string put(const std::string& dos_path, std::string_view contents) const;
    std::string get(const std::string& dos_path) const { return read_file(local(dos_path)); }
    bool has(const std::string& dos_path) const { return std::filesystem::exists(local(dos_path)); }
    // Public because some tests walk the whole directory tree rather than ask for one known path.
    // Hosts and file layers keep only references to the disk, so a DosDisk has to outlive the
    // Encoder or Decoder built on it.
    TempDir temp;
};

// Answers the encoder's questions without a person present: prompts take a preset value, and what
// would be shown or reported is kept for the test to inspect. Paths arrive in DOS form and reach
// real files through m_disk.
class EncodeHost final : public engine_test::QuietEncodeHost {
public:
    explicit EncodeHost(DosDisk& disk);

    int tell_user(const vme::encode::Message& message) override;
    void write_report(std::string_view text, bool new_line) override;
    std::unique_ptr<vme::encode::InputFile> open_input(const std::string& path) override;
    bool exists(const std::string& path) override { return m_disk.has(path); }
    std::optional<std::uint8_t> attributes(const std::string& path) override;
    // Reports success and changes nothing, so a test cannot see an attribute change through this
    // host.
    bool set_attributes(const std::string&, std::uint8_t) override { return true; }
    std::unique_ptr<vme::encode::OutputFile> open_output(const std::string& path, vme::encode::OpenMode mode) override;
    bool append_text(const std::string& path, std::string_view text) override;
    bool remove_file(const std::string& path) override;
    bool directory_ok(std::string& dir) override;
    // Gives the proposed name back, which is the answer of a user who accepts it unchanged.
    std::optional<std::string> ask_new_file_name(const std::string& name) override { return name; }
    std::optional<std::vector<std::string>> ask_description() override { return description; }
    std::optional<std::string> choose_content_type(const std::string& name, std::span<const std::uint8_t> sample) override;
    vme::encode::LocalTime now() override;
    // Counts calls, not time: the first call gives 1001 and the next 1002, so two readings in a
    // job differ and runs repeat exactly.
    std::uint32_t tick_count() override { return ++m_ticks; }

    bool reported(std::string_view text) const;

    DosDisk& m_disk;
    std::vector<std::string> report;
    std::vector<std::string> boxes;
    // Empty unless a test fills it, and an empty optional is then what ask_description() answers.
    std::optional<std::vector<std::string>> description;
    // The content-type choice; by default the one of the Base64 pass over
    // the input's first bytes with no type table.
    std::function<std::optional<std::string>(const std::string& name, std::span<const std::uint8_t> sample)> content_type;
    std::string last_input;

private:
    std::uint32_t m_ticks { 1000 };
    int m_clock { 0 };
    bool m_continued { false };
};

// The order of the members matters: host is built from disk by its default initializer, so disk
// must be declared before it.
struct Encoder {
    DosDisk& disk;
    EncodeHost host { disk };
    vme::encode::JobSettings settings;
    vme::encode::EncodeState state;

    explicit Encoder(DosDisk& d);
    // VMEENCODEFILE with the Base64 encoder plugged in.
    std::uint32_t encode(const std::string& dos_input);
};

// The decoder's view of the file system, with DOS paths translated by the shared disk. It holds a
// reference only.
class DecodeFiles final : public vme::decode::DecodeFiles {
public:
    explicit DecodeFiles(DosDisk& disk)
        : m_disk(disk)
    {
    }
    std::unique_ptr<vme::decode::InputFile> open_read(const std::string& path) override;
    std::unique_ptr<vme::decode::OutputFile> create(const std::string& path) override;
    // Accepts regular files only, unlike DosDisk::has(), which is also true for a directory.
    bool file_exists(const std::string& path) override { return std::filesystem::is_regular_file(m_disk.local(path)); }
    bool directory_exists(const std::string& dir) override { return std::filesystem::is_directory(m_disk.local(dir)); }
    std::optional<int> attributes(const std::string& path) override;
    bool set_attributes(const std::string& path, int attributes) override;
    bool remove(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    // Claims 2^40 bytes free for any path, far more than the samples need, so the real disk's
    // state does not influence a test.
    std::optional<std::uint64_t> free_space(const std::string&) override { return std::uint64_t { 1 } << 40; }
    std::optional<std::uint64_t> file_size(const std::string& path) override;

    std::map<std::string, int> attribute_bits;

private:
    DosDisk& m_disk;
};

class DecodeHost final : public vme::decode::DecodeHost {
public:
    explicit DecodeHost(DosDisk& disk)
        : m_files(disk)
    {
    }
    vme::decode::DecodeFiles& files() override { return m_files; }
    // Keeps the text and gives the message's own default answer, so a job that asks something goes
    // on without waiting.
    int show_box(const vme::decode::UserMessage& message) override
    {
        boxes.push_back(message.text);
        return message.default_answer;
    }
    bool report_open() const override { return true; }
    // The line-break flag is ignored and each call adds one element, so text written in two calls
    // sits in two elements.
    void write_report(std::string_view text, bool) override { report.emplace_back(text); }
    // Lets a test run code of its own in the middle of a job. With no hook set it does nothing.
    void pump_messages() override
    {
        if (on_pump)
            on_pump();
    }
    bool reported(std::string_view text) const;
    // The owner's data buffer, block by block.
    bool owns_buffer_protocol() const override { return true; }
    // Hands out the queued blocks in order, removing each one, and returns 0 once the queue is
    // empty. No size is passed in, so dest must have room for the whole block. An empty string in
    // the queue also gives 0 and cannot be told from the end.
    std::size_t request_buffer_block(unsigned char* dest) override
    {
        if (buffer_blocks.empty())
            return 0;
        const std::string block = buffer_blocks.front();
        buffer_blocks.erase(buffer_blocks.begin());
        std::copy(block.begin(), block.end(), dest);
        return block.size();
    }

    // Public so that tests can ask for the attributes of a file after the job.
    DecodeFiles m_files;
    std::vector<std::string> buffer_blocks;
    std::vector<std::string> boxes;
    std::vector<std::string> report;
    std::function<void()> on_pump;
};

// Members are built in the order declared, and each needs the one before it: the host takes the
// disk, the engine takes the host. Moving engine above host would hand it an object not yet
// constructed. Tests change engine.settings() after construction and before decode().
struct Decoder {
    DosDisk& disk;
    DecodeHost host { disk };
    vme::decode::DecodeEngine engine { host };
    std::string out_name;

    // Code type 3, the given method, interaction level Low.
    Decoder(DosDisk& d, int method);
    std::uint32_t decode(const std::string& dos_input);
};

// A result packs two numbers: the error in the low 16 bits and the warning in the high 16. For
// 0x00CC0000 the error is 0 and warning_of() gives 204.
inline std::uint16_t error_of(std::uint32_t result) { return static_cast<std::uint16_t>(result & 0xFFFF); }
inline std::uint16_t warning_of(std::uint32_t result) { return static_cast<std::uint16_t>(result >> 16); }

} // namespace mime_test
