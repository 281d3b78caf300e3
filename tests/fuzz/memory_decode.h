// A decode engine over an in-memory DOS disk, kept from one fuzz input to
// the next: every decoder registered, no forms, no boxes, the shipped
// signature table in the engine directory. Each input is written as one
// file, decoded, and every file but the table is dropped afterwards.
#pragma once

#include "fuzz_support.h"

#include <decode/auto_detect.h>
#include <decode/decode_engine.h>
#include <decode/decode_host.h>
#include <decode/signature_table.h>
#include <formats/base64.h>
#include <formats/uu.h>
#include <mac/mac_passes.h>
#include <mime/mime.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace fuzz {

class MemoryDisk final : public vme::decode::DecodeFiles {
public:
    static constexpr const char* kTablePath = "c:\\velmora\\vmedcsig.dat";

    void put(const std::string& path, std::string data) { m_files[key(path)] = std::move(data); }
    // Drops the decoder's output (the table stays).
    void clear_outputs()
    {
        std::erase_if(m_files, [](const auto& entry) { return entry.first != kTablePath; });
    }

    std::unique_ptr<vme::decode::InputFile> open_read(const std::string& path) override
    {
        const auto it = m_files.find(key(path));
        return it == m_files.end() ? nullptr : std::make_unique<Reader>(it->second);
    }
    std::unique_ptr<vme::decode::OutputFile> create(const std::string& path) override
    {
        if (!directory_exists(directory_of(path)))
            return nullptr;
        m_files[key(path)].clear();
        return std::make_unique<Writer>(*this, key(path));
    }
    bool file_exists(const std::string& path) override { return m_files.count(key(path)) > 0; }
    bool directory_exists(const std::string& dir) override
    {
        std::string k = key(dir);
        if (!k.empty() && k.back() != '\\')
            k += '\\';
        return k == "c:\\" || k == "c:\\in\\" || k == "c:\\out\\" || k == "c:\\temp\\" || k == "c:\\velmora\\";
    }
    std::optional<int> attributes(const std::string& path) override
    {
        return file_exists(path) ? std::optional<int>(0x20) : std::nullopt;
    }
    bool set_attributes(const std::string& path, int) override { return file_exists(path); }
    bool remove(const std::string& path) override { return m_files.erase(key(path)) > 0; }
    bool rename(const std::string& from, const std::string& to) override
    {
        const auto it = m_files.find(key(from));
        if (it == m_files.end() || file_exists(to))
            return false;
        std::string data = std::move(it->second);
        m_files.erase(it);
        m_files[key(to)] = std::move(data);
        return true;
    }
    std::optional<std::uint64_t> free_space(const std::string&) override { return 1ull << 32; }
    std::optional<std::uint64_t> file_size(const std::string& path) override
    {
        const auto it = m_files.find(key(path));
        return it == m_files.end() ? std::nullopt : std::optional<std::uint64_t>(it->second.size());
    }

private:
    class Reader final : public vme::decode::InputFile {
    public:
        explicit Reader(std::string data)
            : m_data(std::move(data))
        {
        }
        std::optional<std::size_t> read(unsigned char* dest, std::size_t max) override
        {
            const std::size_t n = std::min(max, m_data.size() - std::min(m_at, m_data.size()));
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
        std::string m_data; // a copy: the input may be removed while it is read
        std::size_t m_at { 0 };
    };

    class Writer final : public vme::decode::OutputFile {
    public:
        Writer(MemoryDisk& disk, std::string key)
            : m_disk(disk)
            , m_key(std::move(key))
        {
        }
        bool write(const unsigned char* data, std::size_t count) override
        {
            std::string* target = file();
            if (!target)
                return false;
            if (target->size() < m_at + count)
                target->resize(m_at + count);
            std::memcpy(target->data() + m_at, data, count);
            m_at += count;
            return true;
        }
        bool seek(std::uint64_t offset) override
        {
            m_at = static_cast<std::size_t>(offset);
            return true;
        }
        std::uint64_t size() const override
        {
            const auto it = m_disk.m_files.find(m_key);
            return it == m_disk.m_files.end() ? 0 : it->second.size();
        }
        bool truncate(std::uint64_t size) override
        {
            std::string* target = file();
            if (!target)
                return false;
            target->resize(static_cast<std::size_t>(size));
            return true;
        }
        bool close() override { return true; }

    private:
        std::string* file()
        {
            const auto it = m_disk.m_files.find(m_key);
            return it == m_disk.m_files.end() ? nullptr : &it->second;
        }
        MemoryDisk& m_disk;
        std::string m_key;
        std::size_t m_at { 0 };
    };

    static std::string key(const std::string& path)
    {
        std::string k = path;
        std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return k;
    }
    static std::string directory_of(const std::string& path)
    {
        const std::size_t slash = path.rfind('\\');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

    std::map<std::string, std::string> m_files;
};

// Answers every form as a user who lets the job go on, and asks nothing else.
class QuietHost final : public vme::decode::DecodeHost {
public:
    vme::decode::DecodeFiles& files() override { return disk; }
    int ask_file_exists(std::string_view) override { return vme::decode::kExistsOverwrite; }
    MemoryDisk disk;
};

class DecodeBench {
public:
    static constexpr const char* kInputPath = "c:\\in\\input.txt";

    DecodeBench()
        : m_engine(m_host)
    {
        vme::uu::add_decode_pass(m_engine);
        vme::base64::add_decode_pass(m_engine);
        vme::mac::register_mac_decoders(m_engine);
        vme::decode::DecodeJobSettings& s = m_engine.settings();
        s.interaction_level = 2;
        s.auto_overwrite = 1;
        s.dir_option = 2;
        s.set_directory = "c:\\out\\";
        s.engine_directory = "c:\\velmora\\";
        s.temp_directory = "c:\\temp\\";
        s.swap_window_bytes = 4096;
        m_host.disk.put(MemoryDisk::kTablePath, vme::decode::build_signature_table(vme::decode::default_signature_groups()));
    }

    vme::decode::DecodeJobSettings& settings() { return m_engine.settings(); }

    // Decodes `input` as a user's file with the given code type; the output
    // stays on the disk until clear().
    std::uint32_t decode(std::string_view input, vme::CodeType code_type)
    {
        m_host.disk.put(kInputPath, std::string(input));
        m_engine.settings().code_type = vme::code_number(code_type);
        std::string out_name;
        const std::uint32_t result = m_engine.decode_file(false, kInputPath, out_name);
        m_engine.clear_requests();
        return result;
    }

    void clear() { m_host.disk.clear_outputs(); }

private:
    QuietHost m_host;
    vme::decode::DecodeEngine m_engine;
};

} // namespace fuzz
