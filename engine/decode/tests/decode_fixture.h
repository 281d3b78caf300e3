// A decode engine over an in-memory DOS file system, with a host that
// records what the job showed, reported and asked.
#pragma once

#include <decode/decode_engine.h>
#include <decode/decode_host.h>
#include <decode/dos_names.h>
#include <decode/text_reader.h>

#include <formats/uu.h>

#include <engine_test/memory_disk.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vme::decode::test {

// The in-memory disk and its decode file interface in one object.
class MemoryFiles final : public engine_test::MemoryDisk, public engine_test::MemoryDecodeFiles {
public:
    // The bases are built in the order they are listed, so the MemoryDisk half already exists when
    // MemoryDecodeFiles receives a reference to it. Swapping the two bases would hand over a disk
    // not yet constructed.
    MemoryFiles()
        : MemoryDecodeFiles(static_cast<MemoryDisk&>(*this))
    {
    }
};

class RecordingHost : public DecodeHost {
public:
    DecodeFiles& files() override { return other_files ? *other_files : m_files; }
    // The box text is kept before an answer is looked up, so boxes also lists those answered by
    // default. A key in answers has to equal the first 17 characters: a longer key never matches,
    // and a shorter one matches only a text of just that length.
    int show_box(const UserMessage& message) override
    {
        boxes.push_back(message.text);
        if (answers.count(message.text.substr(0, 17)))
            return answers[message.text.substr(0, 17)];
        return message.default_answer;
    }
    bool report_open() const override { return true; }
    void write_report(std::string_view text, bool) override { report.emplace_back(text); }
    void create_repair_script(std::string_view path, std::uint32_t offset, int type) override
    {
        repairs.push_back({ std::string(path), offset, type });
    }
    int read_setting(std::string_view key, int fallback) override
    {
        auto it = ini.find(std::string(key));
        return it == ini.end() ? fallback : it->second;
    }
    void write_setting(std::string_view key, int value) override { ini[std::string(key)] = value; }
    std::optional<std::string> clipboard_text() override { return clipboard; }
    void put_on_clipboard(std::string_view text) override { clipboard = std::string(text); }
    void pump_messages() override
    {
        if (on_pump)
            on_pump();
    }
    void post_decode_buffer_needed(unsigned message) override
    {
        buffer_requests.push_back(message);
    }

    // Searches each report entry by itself, so a text spread over two write_report calls is not
    // found.
    bool reported(std::string_view text) const
    {
        return std::any_of(report.begin(), report.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    struct Repair {
        std::string path;
        std::uint32_t offset;
        int type;
    };

    MemoryFiles m_files;
    // Not owned: whoever sets it keeps the object alive while the job uses it.
    DecodeFiles* other_files { nullptr }; // the job's files instead of m_files
    std::vector<std::string> boxes;
    std::vector<std::string> report;
    std::vector<Repair> repairs;
    std::map<std::string, int> answers; // by the first 17 characters of a box text
    std::map<std::string, int> ini;
    std::optional<std::string> clipboard;
    std::function<void()> on_pump;
    std::vector<unsigned> buffer_requests;
};

// A decode engine at interaction level Low (no boxes but level-2 ones).
struct DecodeFixture {
    DecodeFixture()
        : engine(host)
    {
        uu::add_decode_pass(engine);
        DecodeJobSettings& s = engine.settings();
        s.interaction_level = 2;
        s.engine_directory = "c:\\velmora\\";
        s.temp_directory = "c:\\temp\\";
        s.set_directory = "c:\\out\\";
    }

    // The output path goes into last_out whatever the result is, so a failed decode replaces the
    // path of the one before.
    std::uint32_t decode(const std::string& path)
    {
        std::string out;
        std::uint32_t result = engine.decode_file(false, path, out);
        last_out = out;
        return result;
    }

    // A line counts only when the prefix stands at its start, which rfind with position 0 tests
    // without searching further. The prefix is 11 characters long, so "Code Type: XX" gives "XX".
    std::vector<std::string> code_type_lines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : host.report)
            if (line.rfind("Code Type: ", 0) == 0)
                lines.push_back(line.substr(11));
        return lines;
    }

    // Has to stay declared above engine: members are built in this order, and the constructor
    // passes host to engine.
    RecordingHost host;
    DecodeEngine engine;
    std::string last_out;
    MemoryFiles& files() { return host.m_files; }
};

// A decode result packs two words, the error low and the warning high. With 501 * 65536 + 421 =
// 32833957, word_error gives 421 and word_warning 501.
inline std::uint16_t word_error(std::uint32_t result) { return static_cast<std::uint16_t>(result & 0xFFFF); }
inline std::uint16_t word_warning(std::uint32_t result) { return static_cast<std::uint16_t>(result >> 16); }

} // namespace vme::decode::test
