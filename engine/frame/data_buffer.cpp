/*
 * Passes data blocks between the engine and an owner window. The engine's call stores a block
 * pointer, posts a message and pumps messages until the owner answers through take_encode_block or
 * deliver_decode_block, which set m_handshake. The pointer is kept only for the length of the
 * wait, so a late answer finds no block to copy. A begin call has to come first, as it chooses the
 * message number that is posted.
 */
#include "frame/data_buffer.h"

#include "frame/engine.h"
#include "frame/message_number.h"

#include <algorithm>
#include <cstring>

namespace vme {

void DataBuffer::begin_encode_job(std::uint32_t requested_message)
{
    m_mode = true;
    m_handshake = false;
    m_encode_ready_message = choose_message_number(requested_message, kDefaultEncodeBufReady);
}

void DataBuffer::begin_decode_job(std::uint32_t requested_message)
{
    m_mode = true;
    m_handshake = false;
    m_decode_needed_message = choose_message_number(requested_message, kDefaultDecodeBufNeeded);
}

void DataBuffer::end_job()
{
    m_mode = false;
    m_offered = nullptr;
    m_decode_dest = nullptr;
}

void DataBuffer::clear()
{
    *this = DataBuffer {};
}

// Pumps the owner's messages until `answered` or `interrupted` holds.
template <class Answered, class Interrupted>
static BufferWait wait_for_owner(Engine& e, std::uint16_t message, Answered answered, Interrupted interrupted)
{
    const HWND owner = e.frame.owner;
    if (!e.platform().is_window(owner) || !e.platform().post_message(owner, message, 0, 0))
        return BufferWait::OwnerGone;
    for (;;) {
        // Tested before the stop request, so a block answered in the same round as a stop still
        // counts as answered.
        if (answered())
            return BufferWait::Answered;
        if (interrupted())
            return BufferWait::Stopped;
        // The owner can close while messages are pumped; without this check the loop would wait
        // for an answer that cannot come.
        if (!e.platform().is_window(e.frame.owner))
            return BufferWait::OwnerGone;
        e.platform().pump_messages();
    }
}

BufferWait DataBuffer::offer_encode_block(const unsigned char* block, std::uint16_t count)
{
    if (count == 0)
        return BufferWait::Answered;
    Engine& e = engine();
    m_offered = block;
    // Keeps the copy and the zero fill in take_encode_block within one block: a count of 20000
    // becomes 16384, leaving 0 bytes to fill.
    m_offered_count = std::min<std::uint16_t>(count, kDataBlockSize);
    // Only an answer to this block counts.
    m_handshake = false;
    const BufferWait end = wait_for_owner(
        e, m_encode_ready_message, [this] { return m_handshake; },
        [&e] { return e.job.stop_encode || e.job.encode_aborted; });
    m_handshake = false;
    m_offered = nullptr;
    m_offered_count = 0;
    return end;
}

void DataBuffer::take_encode_block(unsigned char* dest, std::uint16_t* count)
{
    std::uint16_t copied = 0;
    if (m_offered && m_offered_count > 0 && dest) {
        // The owner's 16384 bytes are always filled; only the valid bytes
        // come from the engine's buffer, the rest are zero.
        std::memcpy(dest, m_offered, m_offered_count);
        std::memset(dest + m_offered_count, 0, kDataBlockSize - m_offered_count);
        copied = m_offered_count;
    }
    if (count)
        *count = copied;
    // Set even when nothing was copied, so a call with a null dest also ends the wait, with a
    // count of 0.
    m_handshake = true;
}

BufferWait DataBuffer::request_decode_block(unsigned char* dest, std::uint16_t& valid)
{
    Engine& e = engine();
    m_decode_dest = dest;
    m_decode_valid = 0;
    m_handshake = false;
    const BufferWait end = wait_for_owner(
        e, m_decode_needed_message, [this] { return m_handshake; },
        [&e] { return e.job.stop_decode || e.job.quit_decode; });
    // Bytes count only if the wait ended with an answer; after a stop or a lost owner the caller
    // gets 0.
    valid = end == BufferWait::Answered ? m_decode_valid : 0;
    m_handshake = false;
    m_decode_dest = nullptr;
    return end;
}

void DataBuffer::deliver_decode_block(const unsigned char* source, std::int16_t count)
{
    // Only an input block the engine asked for can be filled.
    if (!m_decode_dest)
        return;
    // A count of -5 becomes 0 and 20000 becomes 16384. Zero still sets the handshake below, which
    // is how the owner ends the input.
    const std::uint16_t clamped = static_cast<std::uint16_t>(std::clamp<int>(count, 0, kDataBlockSize));
    m_decode_valid = 0;
    if (clamped > 0 && source) {
        std::memcpy(m_decode_dest, source, clamped);
        m_decode_valid = clamped;
    }
    m_handshake = true;
}

} // namespace vme
