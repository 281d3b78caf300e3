// The engine's table of passes, over the engine's settings, memory figures,
// directory, file port and forms.
#include <formats/pass_table.h>

#include "frame/engine.h"

#include <formats/mac_info_window.h>

#include <win/gmem.h>

namespace vme {

namespace {

    std::uint64_t free_memory() { return std::uint64_t { GetFreeSpace(0) }; }

    // The engine's encode passes, and the EMBL setting, which reads 0 after
    // a job of a format that writes no EMBL output.
    void add_engine_encode_passes(PassTable& table)
    {
        add_encode_passes(table, engine_pass_needs());
        for (CodeType type : { CodeType::Base64, CodeType::BinHex, CodeType::Btoa, CodeType::Boo })
            table.set_encode_pass(type, [run = table.encode_pass(type)](encode::EncodeJob& job) {
                engine().settings.encode.embl_file = 0;
                run(job);
            });
    }

    struct EnginePasses {
        EnginePasses()
        {
            add_decode_passes(table, free_memory);
            add_engine_encode_passes(table);
        }
        PassTable table;
    };

} // namespace

EncodePassNeeds engine_pass_needs()
{
    EncodePassNeeds needs;
    needs.free_memory = free_memory;
    needs.btoa_version = [] { return int { engine().settings.encode.btoa_version }; };
    needs.finder.header_option = [] { return int { engine().settings.encode.binhex_header }; };
    needs.finder.engine_directory = [] { return engine().library_directory(); };
    needs.finder.data_files = mac::port_data_files([]() -> FilePort& { return engine().platform().file_port(); });
    needs.finder.run_form = [](mac::MacInfoForm& form, const std::string& input_file_name) {
        return mac::run_mac_info_window(engine().frame.owner, form, input_file_name);
    };
    return needs;
}

const PassTable& pass_table(Engine& e) { return e.unit<EnginePasses>().table; }

} // namespace vme
