// The data-buffer protocol: an owner takes encoded output, or feeds decode
// input, in 16384-byte blocks instead of files. The engine posts its
// message and pumps the owner's messages until the owner answers through
// VMEGETENCODEBUF or VMESENDDECODEBUF.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vme {

inline constexpr std::size_t kDataBlockSize = 16384;

enum class BufferWait {
    Answered,  // the owner took or delivered the block
    Stopped,   // a stop (or quit) request or an abort ended the wait
    OwnerGone, // the owner is no longer a window: the job must abort
};

class DataBuffer {
public:
    // A buffer job begins: mode on, handshake cleared, the job's message number.
    void begin_encode_job(std::uint32_t requested_message);
    void begin_decode_job(std::uint32_t requested_message);
    void end_job();

    bool mode() const { return m_mode; }
    bool handshake() const { return m_handshake; }
    std::uint16_t encode_ready_message() const { return m_encode_ready_message; }
    std::uint16_t decode_needed_message() const { return m_decode_needed_message; }

    // Encode side: offers the output buffer (`count` valid bytes, at most
    // 16384) and waits until the owner took it. A buffer without bytes is
    // not offered.
    BufferWait offer_encode_block(const unsigned char* block, std::uint16_t count);
    // VMEGETENCODEBUF: fills all 16384 bytes of `dest` (the valid bytes, then
    // zeros); `count` gets the valid bytes.
    void take_encode_block(unsigned char* dest, std::uint16_t* count);

    // Decode side: asks the owner for the next input block, written into
    // `dest` (16384 bytes); `valid` gets the bytes delivered (0 ends the input).
    BufferWait request_decode_block(unsigned char* dest, std::uint16_t& valid);
    // VMESENDDECODEBUF: copies `count` bytes (clamped to 0..16384) into the
    // requested block.
    void deliver_decode_block(const unsigned char* source, std::int16_t count);

    void clear();

private:
    bool m_mode { false };
    bool m_handshake { false };
    std::uint16_t m_encode_ready_message { 0 };
    std::uint16_t m_decode_needed_message { 0 };
    const unsigned char* m_offered { nullptr };
    std::uint16_t m_offered_count { 0 };
    unsigned char* m_decode_dest { nullptr };
    std::uint16_t m_decode_valid { 0 };
};

} // namespace vme
