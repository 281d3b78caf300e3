// The engine's table of passes, over the engine's memory figures.
#include <formats/pass_table.h>

#include "frame/engine.h"

#include <win/gmem.h>

namespace vme {

namespace {

    struct EnginePasses {
        EnginePasses() { add_decode_passes(table, [] { return std::uint64_t { GetFreeSpace(0) }; }); }
        PassTable table;
    };

} // namespace

const PassTable& pass_table(Engine& e) { return e.unit<EnginePasses>().table; }

} // namespace vme
