// The owner's data buffer as an encode output: each flushed block is
// offered to the owner and awaited.
#pragma once

#include "encode/output_buffer.h"

namespace vme {
class Engine;
}

namespace vme::encode {

class DataBufferSink final : public OutputSink {
public:
    explicit DataBufferSink(Engine& e);
    // false when the owner went away.
    bool write(std::span<const char> bytes) override;

private:
    Engine& m_engine;
};

} // namespace vme::encode
