/*
 * Builds the decode unit, registers the engine's decode passes with its decoder, and gives callers
 * access to it.
 */
#include "decode_unit.h"

#include "frame/engine.h"

#include <formats/pass_table.h>

namespace vme::decode {

DecodeUnit::DecodeUnit()
    : m_host(engine(), m_running)
    , m_decoder(m_host)
{
    pass_table(engine()).add_decode_passes_to(m_decoder);
}

DecodeUnit& decode_unit(Engine& e) { return e.unit<DecodeUnit>(); }

} // namespace vme::decode
