// The passes of every format: for each code type its decode pass and its
// encode pass. The engine fills one table when it starts and hands the
// decode passes to its decode engine and the encode passes to its encode job.
#pragma once

#include <decode/decode_engine.h>
#include <encode/encode_job.h>
#include <formats/binhex.h>
#include <frame/code_type.h>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vme {

class Engine;

class PassTable {
public:
    using DecodePass = decode::DecodeEngine::FormatDecoder;
    using EncodePass = encode::Encoder;

    // Detection modes have no passes: setting one is ignored, and their
    // passes are empty.
    void set_decode_pass(CodeType type, DecodePass pass);
    void set_encode_pass(CodeType type, EncodePass pass);
    const DecodePass& decode_pass(CodeType type) const;
    const EncodePass& encode_pass(CodeType type) const;

    // Every decode pass of the table becomes the engine's pass of its type.
    void add_decode_passes_to(decode::DecodeEngine& engine) const;
    // The encode passes of the table as the encode job takes them.
    std::vector<std::pair<int, EncodePass>> encode_passes() const;

private:
    struct Entry {
        DecodePass decode;
        EncodePass encode;
    };
    std::array<Entry, kFormatCodeTypes.size()> m_entries {};
    Entry m_none {};
};

// Fills in the decode pass of every format. The BinHex, btoa and BOO passes
// ask `free_memory` at their start whether their buffer fits.
void add_decode_passes(PassTable& table, std::function<std::uint64_t()> free_memory);

// What the encode passes ask of the engine when they start.
struct EncodePassNeeds {
    // Free memory in bytes: the BinHex, btoa and BOO passes need their buffer.
    std::function<std::uint64_t()> free_memory = [] { return std::uint64_t { 1 } << 32; };
    // VMESETENCBTOAVERSION: 0 version 4.0, otherwise 5.2.
    std::function<int()> btoa_version = [] { return 1; };
    // The BinHex header's Finder information.
    binhex::FinderSource finder;
};

// Fills in the encode pass of every format.
void add_encode_passes(PassTable& table, EncodePassNeeds needs);

// The engine's table, filled when the engine first asks for it (the
// engine keeps it). In the engine library only.
const PassTable& pass_table(Engine& e);
// What the engine's encode passes ask of it: its settings (VMESETENCBTOAVERSION,
// VMESETENCBINHEXHDR), its directory, its file port, GetFreeSpace and
// THQXMAC_INFO on the form library. In the engine library only.
EncodePassNeeds engine_pass_needs();

} // namespace vme
