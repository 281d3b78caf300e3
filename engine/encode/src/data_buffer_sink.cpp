/*
 * Hands each block of encoded output to the owner's data buffer and adds the engine's stop request
 * to the encode state; the write fails only when the owner is gone.
 */
#include "data_buffer_sink.h"

#include "engine_encode_state.h"
#include "frame/engine.h"

namespace vme::encode {

DataBufferSink::DataBufferSink(Engine& e)
    : m_engine(e)
{
}

bool DataBufferSink::write(std::span<const char> bytes)
{
    const auto wait = m_engine.buffer.offer_encode_block(reinterpret_cast<const unsigned char*>(bytes.data()),
        static_cast<std::uint16_t>(bytes.size()));
    engine_encode_state().stop = engine_encode_state().stop || m_engine.job.stop_encode;
    return wait != BufferWait::OwnerGone;
}

} // namespace vme::encode
