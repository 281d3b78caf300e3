// A decode engine over the engine tests' in-memory DOS disk, kept from one
// fuzz input to the next: every format's decode pass, no forms, no boxes, the
// shipped signature table in the engine directory. Each input is written as one
// file, decoded, and every file but the table is dropped afterwards.
#pragma once

#include "fuzz_support.h"

#include <engine_test/memory_disk.h>

#include <decode/auto_detect.h>
#include <decode/decode_engine.h>
#include <decode/decode_host.h>
#include <decode/signature_table.h>
#include <formats/pass_table.h>

#include <algorithm>
#include <memory>
#include <string>

namespace fuzz {

// Answers every form as a user who lets the job go on, and asks nothing else.
class QuietHost final : public vme::decode::DecodeHost {
public:
    static constexpr const char* kTablePath = "c:\\velmora\\vmedcsig.dat";

    QuietHost() { disk.free_bytes = std::uint64_t { 1 } << 32; }
    vme::decode::DecodeFiles& files() override { return m_files; }
    int ask_file_exists(std::string_view) override { return vme::decode::kExistsOverwrite; }

    // Drops the decoder's output (the table stays).
    void clear_outputs()
    {
        std::erase_if(disk.files, [](const auto& entry) { return entry.first != kTablePath; });
    }

    engine_test::MemoryDisk disk;

private:
    engine_test::MemoryDecodeFiles m_files { disk, engine_test::MemoryDecodeFiles::ReadOnly::Replace };
};

class DecodeBench {
public:
    static constexpr const char* kInputPath = "c:\\in\\input.txt";

    DecodeBench()
        : m_engine(m_host)
    {
        vme::PassTable passes;
        vme::add_decode_passes(passes, [] { return std::uint64_t { 1 } << 32; });
        passes.add_decode_passes_to(m_engine);
        vme::decode::DecodeJobSettings& s = m_engine.settings();
        s.interaction_level = 2;
        s.auto_overwrite = 1;
        s.dir_option = 2;
        s.set_directory = "c:\\out\\";
        s.engine_directory = "c:\\velmora\\";
        s.temp_directory = "c:\\temp\\";
        s.swap_window_bytes = 4096;
        m_host.disk.put(QuietHost::kTablePath, vme::decode::build_signature_table(vme::decode::default_signature_groups()));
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

    void clear() { m_host.clear_outputs(); }

private:
    QuietHost m_host;
    vme::decode::DecodeEngine m_engine;
};

} // namespace fuzz
