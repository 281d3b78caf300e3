// The decode side of the engine library: the decode engine with its host
// over the engine's state, the services the engine's other units plug in,
// and the job now running. The engine object keeps the one unit.
#pragma once

#include "engine_binding.h"

#include <decode/decode_services.h>

namespace vme::decode {

class DecodeUnit {
public:
    // The unit of the library's engine, its decode passes from the
    // engine's table of passes.
    DecodeUnit();
    DecodeUnit(const DecodeUnit&) = delete;
    DecodeUnit& operator=(const DecodeUnit&) = delete;

    DecodeEngine& decoder() { return m_decoder; }
    DecodeServices& services() { return m_services; }
    // Names the decode engine while a job runs, so that the owner's stop
    // and quit requests reach it.
    void set_running(bool running) { m_running = running ? &m_decoder : nullptr; }

private:
    DecodeEngine* m_running { nullptr };
    DecodeServices m_services;
    EngineDecodeHost m_host;
    DecodeEngine m_decoder;
};

// The engine's unit, made at the first use.
DecodeUnit& decode_unit(Engine& e);

} // namespace vme::decode
