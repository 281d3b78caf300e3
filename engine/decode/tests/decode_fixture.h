// A decode engine over an in-memory DOS file system, with a host that
// records what the job showed, reported and asked.
#pragma once

#include <decode/decode_engine.h>
#include <decode/decode_host.h>
#include <decode/dos_names.h>
#include <decode/text_reader.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vme::decode::test {

class MemoryFiles final : public DecodeFiles {
public:
    struct Entry {
        std::string data;
        int attributes { kAttrArchive };
    };

    void put(const std::string& path, std::string data) { m_files[key(path)] = Entry { std::move(data), kAttrArchive }; }
    void add_directory(const std::string& dir) { m_dirs.insert(key(dir)); }
    bool has(const std::string& path) const { return m_files.count(key(path)) > 0; }
    const std::string& data(const std::string& path) const { return m_files.at(key(path)).data; }
    Entry& entry(const std::string& path) { return m_files.at(key(path)); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& [name, entry] : m_files)
            out.push_back(name);
        return out;
    }
    std::uint64_t free_bytes { ~0ull };
    int reads { 0 };
    bool fail_writes { false };

    class Reader final : public InputFile {
    public:
        Reader(const std::string& data, int& reads)
            : m_data(data)
            , m_reads(reads)
        {
        }
        std::optional<std::size_t> read(unsigned char* dest, std::size_t max) override
        {
            ++m_reads;
            std::size_t n = std::min(max, m_data.size() - std::min<std::size_t>(m_at, m_data.size()));
            std::memcpy(dest, m_data.data() + m_at, n);
            m_at += n;
            return n;
        }
        bool seek(std::uint64_t offset) override
        {
            if (offset > m_data.size())
                return false;
            m_at = static_cast<std::size_t>(offset);
            return true;
        }
        std::uint64_t size() const override { return m_data.size(); }

    private:
        std::string m_data; // a copy: the input may be deleted while read
        std::size_t m_at { 0 };
        int& m_reads;
    };

    class Writer final : public OutputFile {
    public:
        Writer(MemoryFiles& files, std::string path)
            : m_files(files)
            , m_path(std::move(path))
        {
        }
        bool write(const unsigned char* data, std::size_t count) override
        {
            if (m_files.fail_writes || !m_files.has(m_path))
                return false;
            std::string& target = m_files.entry(m_path).data;
            if (target.size() < m_at + count)
                target.resize(m_at + count);
            std::memcpy(target.data() + m_at, data, count);
            m_at += count;
            return true;
        }
        bool seek(std::uint64_t offset) override
        {
            m_at = static_cast<std::size_t>(offset);
            return true;
        }
        std::uint64_t size() const override { return m_files.has(m_path) ? m_files.data(m_path).size() : 0; }
        bool truncate(std::uint64_t size) override
        {
            m_files.entry(m_path).data.resize(static_cast<std::size_t>(size));
            return true;
        }
        bool close() override { return true; }

    private:
        MemoryFiles& m_files;
        std::string m_path;
        std::size_t m_at { 0 };
    };

    std::unique_ptr<InputFile> open_read(const std::string& path) override
    {
        if (!has(path))
            return nullptr;
        return std::make_unique<Reader>(data(path), reads);
    }
    std::unique_ptr<OutputFile> create(const std::string& path) override
    {
        if (!directory_exists(directory_of(path)))
            return nullptr;
        if (has(path) && (entry(path).attributes & kAttrReadOnly))
            return nullptr;
        m_files[key(path)] = Entry {};
        return std::make_unique<Writer>(*this, path);
    }
    // An existing file opened for writing without cutting it.
    std::unique_ptr<OutputFile> open_existing(const std::string& path) { return std::make_unique<Writer>(*this, path); }
    bool file_exists(const std::string& path) override { return has(path); }
    bool directory_exists(const std::string& dir) override
    {
        std::string k = key(dir);
        if (!k.empty() && k.back() != '\\')
            k += '\\';
        return m_dirs.count(k) > 0;
    }
    std::optional<int> attributes(const std::string& path) override
    {
        if (!has(path))
            return std::nullopt;
        return entry(path).attributes;
    }
    bool set_attributes(const std::string& path, int attributes) override
    {
        if (!has(path))
            return false;
        entry(path).attributes = attributes;
        return true;
    }
    bool remove(const std::string& path) override { return m_files.erase(key(path)) > 0; }
    bool rename(const std::string& from, const std::string& to) override
    {
        if (!has(from) || has(to))
            return false;
        m_files[key(to)] = m_files[key(from)];
        m_files.erase(key(from));
        return true;
    }
    std::optional<std::uint64_t> free_space(const std::string&) override { return free_bytes; }
    std::optional<std::uint64_t> file_size(const std::string& path) override
    {
        if (!has(path))
            return std::nullopt;
        return data(path).size();
    }

    static std::string directory_of(const std::string& path)
    {
        std::size_t slash = path.rfind('\\');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

private:
    static std::string key(const std::string& path) { return lower_ascii(path); }
    std::map<std::string, Entry> m_files;
    std::set<std::string> m_dirs { "c:\\", "c:\\in\\", "c:\\out\\", "c:\\temp\\", "c:\\velmora\\" };
};

class RecordingHost : public DecodeHost {
public:
    DecodeFiles& files() override { return m_files; }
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
        DecodeJobSettings& s = engine.settings();
        s.interaction_level = 2;
        s.engine_directory = "c:\\velmora\\";
        s.temp_directory = "c:\\temp\\";
        s.set_directory = "c:\\out\\";
    }

    std::uint32_t decode(const std::string& path)
    {
        std::string out;
        std::uint32_t result = engine.decode_file(false, path, out);
        last_out = out;
        return result;
    }

    std::vector<std::string> code_type_lines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : host.report)
            if (line.rfind("Code Type: ", 0) == 0)
                lines.push_back(line.substr(11));
        return lines;
    }

    RecordingHost host;
    DecodeEngine engine;
    std::string last_out;
    MemoryFiles& files() { return host.m_files; }
};

inline std::uint16_t word_error(std::uint32_t result) { return static_cast<std::uint16_t>(result & 0xFFFF); }
inline std::uint16_t word_warning(std::uint32_t result) { return static_cast<std::uint16_t>(result >> 16); }

} // namespace vme::decode::test
