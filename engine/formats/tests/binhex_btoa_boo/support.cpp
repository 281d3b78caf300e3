/*
 * Runs whole encode and decode jobs against an in-memory Disk, so that tests need no real files or
 * dialogs. EncodeHost and DecodeHost stand between the engine and the test: they answer its
 * questions from a prepared list, record what was shown and collect report lines, while file
 * access goes to the Disk. Encoder and decoder can share one Disk, which is how a file written by
 * run_encode is then read by a DecodeRig. Hosts and open outputs work on that Disk directly, so it
 * must outlive them.
 */
#include "support.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace mac_test {

using namespace vme;

// The first entry whose start matches wins, so a longer, more specific start must come before a
// shorter one. Without a match the message's own default answer is used.
int Messages::answer(const std::string& text, int fallback) const
{
    for (const auto& [start, value] : answers)
        if (text.starts_with(start))
            return value;
    return fallback;
}

bool Messages::any(std::string_view part) const
{
    return std::any_of(shown.begin(), shown.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

namespace {

bool any_line(const std::vector<std::string>& lines, std::string_view part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Report text arrives in pieces with and without line ends; lines are kept whole.
void add_report(std::vector<std::string>& lines, std::string& partial, std::string_view text, bool new_line)
{
    // Text waits in partial until a call with new_line set. "ab" without and then "c\r\nd" with it
    // give the two lines "abc" and "d". Text still waiting is in no line yet, so reported() can't
    // find it.
    partial += text;
    if (!new_line)
        return;
    std::size_t start = 0;
    for (;;) {
        const auto end = partial.find("\r\n", start);
        if (end == std::string::npos)
            break;
        lines.push_back(partial.substr(start, end - start));
        start = end + 2;
    }
    // What follows the last line end is a line too, even when empty: "x\r\n" with new_line set
    // gives "x" and "".
    lines.push_back(partial.substr(start));
    partial.clear();
}

// Reads from its own copy of the data, so later changes to the file on the disk don't show in an
// input that is already open.
class DiskInput final : public encode::InputFile {
public:
    explicit DiskInput(std::string data)
        : m_data(std::move(data))
    {
    }
    bool open() override { return true; }
    bool seek(std::uint64_t offset) override
    {
        // Seeking to the very end is allowed, but not beyond. This keeps m_at within the data, so
        // the subtraction in read can't wrap around.
        if (offset > m_data.size())
            return false;
        m_at = static_cast<std::size_t>(offset);
        return true;
    }
    long read(std::uint8_t* into, std::uint32_t count) override
    {
        // Near the end fewer bytes than asked for are given, and at the end 0.
        const std::size_t n = std::min<std::size_t>(count, m_data.size() - m_at);
        std::memcpy(into, m_data.data() + m_at, n);
        m_at += n;
        return static_cast<long>(n);
    }
    void close() override { }
    std::uint64_t size() override { return m_data.size(); }

private:
    std::string m_data;
    std::size_t m_at { 0 };
};

// Keeps no data of its own: each call looks the path up on the disk again, so written bytes are
// visible at once and not only after close.
class DiskOutput final : public encode::OutputFile {
public:
    DiskOutput(Disk& disk, std::string path)
        : m_disk(disk)
        , m_path(std::move(path))
    {
    }
    bool write(std::span<const char> bytes) override
    {
        // The second check makes writing fail once the file has been deleted, instead of bringing
        // it back.
        if (m_disk.fail_writes || !m_disk.has(m_path))
            return false;
        // There is no write position; bytes are added at the end, also after truncate has
        // shortened the file.
        m_disk.entry(m_path).data.append(bytes.data(), bytes.size());
        return true;
    }
    std::optional<std::string> read_tail(std::uint32_t count) override
    {
        const std::string& data = m_disk.data(m_path);
        // When count exceeds the file's size, the whole content is returned.
        return data.substr(data.size() - std::min<std::size_t>(count, data.size()));
    }
    std::uint64_t size() override { return m_disk.has(m_path) ? m_disk.data(m_path).size() : 0; }
    bool truncate(std::uint64_t size) override
    {
        m_disk.files[Disk::key(m_path)].data.resize(static_cast<std::size_t>(size));
        return true;
    }
    bool close() override { return true; }

private:
    Disk& m_disk;
    std::string m_path;
};

} // namespace

// ---------------------------------------------------------------- encode

int EncodeHost::tell_user(const encode::Message& message)
{
    // Text and caption are stored together, so the same index in both lists belongs to one
    // message.
    messages.shown.push_back(message.text);
    messages.captions.push_back(message.caption);
    if (message.to_report)
        write_report(message.text, true);
    return messages.answer(message.text, message.default_answer);
}

void EncodeHost::write_report(std::string_view text, bool new_line)
{
    add_report(report, m_partial, text, new_line);
}

std::unique_ptr<encode::InputFile> EncodeHost::open_input(const std::string& path)
{
    if (!m_disk.has(path))
        return nullptr;
    return std::make_unique<DiskInput>(m_disk.data(path));
}

std::optional<std::uint8_t> EncodeHost::attributes(const std::string& path)
{
    if (!m_disk.has(path))
        return std::nullopt;
    return static_cast<std::uint8_t>(m_disk.entry(path).attributes);
}

bool EncodeHost::set_attributes(const std::string& path, std::uint8_t attributes)
{
    if (!m_disk.has(path))
        return false;
    m_disk.entry(path).attributes = attributes;
    return true;
}

std::unique_ptr<encode::OutputFile> EncodeHost::open_output(const std::string& path, encode::OpenMode mode)
{
    if (!m_disk.has_directory(Disk::directory_of(path)))
        return nullptr;
    // Create empties an existing file. In another mode its content stays and writes continue after
    // it, while a missing file is made in either case.
    if (mode == encode::OpenMode::Create || !m_disk.has(path))
        m_disk.put(path, "");
    return std::make_unique<DiskOutput>(m_disk, path);
}

bool EncodeHost::append_text(const std::string& path, std::string_view text)
{
    // Goes straight to the stored data, so fail_writes has no effect here.
    m_disk.files[Disk::key(path)].data.append(text);
    return true;
}

bool EncodeHost::directory_ok(std::string& dir)
{
    // The caller's string is changed: "c:\out" comes back as "c:\out\", ready for a file name to
    // be added. An empty string stays empty.
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    return m_disk.has_directory(dir);
}

std::optional<std::string> EncodeHost::choose_content_type(const std::string&, std::span<const std::uint8_t>)
{
    // Counts the questions so that a test can tell whether the job asked at all; the answer is the
    // same each time.
    ++content_type_questions;
    return std::string("application/octet-stream");
}

bool EncodeHost::reported(std::string_view part) const { return any_line(report, part); }

// ---------------------------------------------------------------- decode

int DecodeHost::show_box(const decode::UserMessage& message)
{
    messages.shown.push_back(message.text);
    messages.captions.push_back(message.caption);
    return messages.answer(message.text, message.default_answer);
}

void DecodeHost::write_report(std::string_view text, bool new_line)
{
    add_report(report, m_partial, text, new_line);
}

bool DecodeHost::reported(std::string_view part) const { return any_line(report, part); }

int DecodeHost::count_reported(std::string_view part) const
{
    // Counts lines, not matches: a line that holds the text twice counts once.
    return static_cast<int>(
        std::count_if(report.begin(), report.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// ---------------------------------------------------------------- data file

std::optional<std::string> DiskDataFiles::read(const std::string& path)
{
    if (!m_disk.has(path))
        return std::nullopt;
    return m_disk.data(path);
}

bool DiskDataFiles::write(const std::string& path, const std::string& bytes)
{
    // A failing write leaves the first half behind, like a disk that fills up midway, so callers
    // must cope with a damaged file and not just with an unchanged one.
    m_disk.put(path, m_disk.fail_writes ? bytes.substr(0, bytes.size() / 2) : bytes);
    return !m_disk.fail_writes;
}

// ---------------------------------------------------------------- jobs

encode::JobSettings plain_settings(int code_type)
{
    // Fields not set here keep the defaults of JobSettings. Callers change the copy they get, for
    // instance to turn swapping on.
    encode::JobSettings s;
    s.code_type = static_cast<std::int16_t>(code_type);
    s.headers = false;
    s.interact_level = 2;
    s.auto_overwrite = true;
    return s;
}

std::vector<std::pair<int, encode::Encoder>> encode_passes(std::shared_ptr<const EncodePassNeeds> needs)
{
    PassTable table;
    // A null pointer means default needs, so callers that don't care about forms or versions can
    // pass nullptr.
    add_encode_passes(table, needs ? *needs : EncodePassNeeds {});
    return table.encode_passes();
}

EncodeRun run_encode(EncodeHost& host, const encode::JobSettings& settings, const std::string& input,
    std::shared_ptr<const EncodePassNeeds> context)
{
    // The state is returned with the result so that done_text can be checked after the job.
    EncodeRun run;
    run.result = encode::encode_file(settings, run.state, host, false, input, encode_passes(std::move(context)));
    return run;
}

DecodeRig::DecodeRig(Disk& disk, int code_type, std::shared_ptr<const EncodePassNeeds> context)
    : host(disk)
    , engine(host)
{
    decode::DecodeJobSettings& s = engine.settings();
    // Output goes to the fixed directory c:\out\, where the tests look for it.
    s.interaction_level = 2;
    s.code_type = static_cast<std::int16_t>(code_type);
    s.dir_option = 2;
    s.set_directory = "c:\\out\\";
    s.temp_directory = "c:\\temp\\";
    s.engine_directory = "c:\\velmora\\";
    s.auto_overwrite = 1;
    PassTable table;
    // Of the encode needs, decoding takes only free_memory; without a context a default one
    // supplies it.
    add_decode_passes(table, context ? context->free_memory : EncodePassNeeds {}.free_memory);
    table.add_decode_passes_to(engine);
}

std::uint32_t DecodeRig::decode(const std::string& path)
{
    // The output path goes into last_output, so it describes the latest call only.
    return engine.decode_file(false, path, last_output);
}

// The same size and seed give the same bytes on each run, since the generator is unsigned 32-bit
// arithmetic that wraps around. A failing case can therefore be repeated exactly.
std::string sample(std::size_t size, unsigned seed)
{
    std::string out(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // Of the 16 values, 0 starts a run, 1 gives a single 0x90 and the other 14 a plain byte.
        // BinHex marks repeats with 0x90, so that byte in the data has to be escaped.
        const unsigned pick = (state >> 16) % 16;
        // Runs of zeros and of 0x90, single 0x90 bytes and plain bytes.
        if (pick == 0 && i + 40 < size) {
            // Runs are 2 to 301 bytes long, so some exceed the 255 that one BinHex repeat count
            // can hold. None starts within the last 40 bytes, so samples of up to 40 bytes have no
            // deliberate run.
            const std::size_t run = 2 + (state >> 8) % 300;
            for (std::size_t k = 0; k < run && i < size; ++k, ++i)
                out[i] = (state & 1) ? '\0' : static_cast<char>(0x90);
            // The inner loop has already moved past the run and the outer loop will step once
            // more. A run of 5 from 100 ends with i at 105; going back to 104 makes the next byte
            // 105, where otherwise one would be skipped and stay zero.
            --i;
        } else if (pick == 1) {
            out[i] = static_cast<char>(0x90);
        } else {
            out[i] = static_cast<char>((state >> 20) & 0xFF);
        }
    }
    return out;
}

} // namespace mac_test
