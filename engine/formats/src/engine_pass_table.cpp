// The engine's table of passes, over the engine's settings, memory figures
// and forms.
#include <formats/pass_table.h>

#include "frame/engine.h"

#include <mac/mac_passes.h>

#include <win/gmem.h>

namespace vme {

namespace {

    // The engine's encode passes: what they ask of the engine, and the EMBL
    // setting, which reads 0 after a job of a format that writes no EMBL output.
    void add_engine_encode_passes(PassTable& table)
    {
        const auto mac = mac::engine_mac_context();
        EncodePassNeeds needs;
        needs.free_memory = mac->free_memory;
        needs.btoa_version = mac->btoa_version;
        needs.finder = mac->finder;
        add_encode_passes(table, std::move(needs));
        for (CodeType type : { CodeType::Base64, CodeType::BinHex, CodeType::Btoa, CodeType::Boo })
            table.set_encode_pass(type, [run = table.encode_pass(type)](encode::EncodeJob& job) {
                engine().settings.encode.embl_file = 0;
                run(job);
            });
    }

    struct EnginePasses {
        EnginePasses()
        {
            add_decode_passes(table, [] { return std::uint64_t { GetFreeSpace(0) }; });
            add_engine_encode_passes(table);
        }
        PassTable table;
    };

} // namespace

const PassTable& pass_table(Engine& e) { return e.unit<EnginePasses>().table; }

} // namespace vme
