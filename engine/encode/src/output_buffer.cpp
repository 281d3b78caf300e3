/*
 * Gathers output text in a block and passes it to a sink in pieces of at most the sink's block
 * size. Text comes in through append, which empties the block as soon as it is full, either
 * directly or through a helper that writes one block while the other is filled. finish_writes
 * waits for that helper and turns its failure into m_failed. While m_failed is set, further text
 * is dropped and the flush calls report false.
 */
#include "encode/output_buffer.h"

#include <file_port/hand_off.h>

#include <algorithm>
#include <cstring>

namespace vme::encode {

LineEnd line_end_of_file_type(std::uint16_t file_type)
{
    switch (file_type) {
    case 1:
        return LineEnd::Cr;
    case 2:
        return LineEnd::Lf;
    default:
        return LineEnd::CrLf;
    }
}

std::string_view line_end_bytes(LineEnd end)
{
    switch (end) {
    case LineEnd::Cr:
        return "\r";
    case LineEnd::Lf:
        return "\n";
    case LineEnd::CrLf:
        break;
    }
    return "\r\n";
}

std::string_view file_type_name(LineEnd end)
{
    switch (end) {
    case LineEnd::Cr:
        return "MAC";
    case LineEnd::Lf:
        return "UNIX";
    case LineEnd::CrLf:
        break;
    }
    return "MS-DOS";
}

bool MemorySink::write(std::span<const char> bytes)
{
    if (m_blocks.size() >= m_fail_after)
        return false;
    m_blocks.emplace_back(bytes.data(), bytes.size());
    return true;
}

std::string MemorySink::text() const
{
    std::string all;
    for (const auto& block : m_blocks)
        all += block;
    return all;
}

OutputBuffer::OutputBuffer(LineEnd line_end)
    : m_buffer(new char[output_buffer_size])
    , m_line_end(line_end)
{
}

// Waits for the helper, whose task still uses this object's memory; text left in the block is not
// flushed here.
OutputBuffer::~OutputBuffer() { finish_writes(); }

void OutputBuffer::set_sink(OutputSink* sink)
{
    // A write in progress still uses the old sink and the spare block, so it must end before
    // either is replaced.
    finish_writes();
    m_sink = sink;
    // A block size of 0 is raised to 1, because append would never get on with a block that has no
    // room.
    const std::size_t block = sink ? std::max<std::size_t>(sink->block_size(), 1) : output_buffer_size;
    // The memory only grows. The spare block still has the old capacity, so it is dropped and
    // flush_full_block makes a new one when needed.
    if (block > m_capacity) {
        std::unique_ptr<char[]> larger(new char[block]);
        std::memcpy(larger.get(), m_buffer.get(), m_count);
        m_buffer = std::move(larger);
        m_spare.reset();
        m_capacity = block;
    }
    m_block = block;
    // append needs m_count to be below m_block, or its subtraction would wrap around, so waiting
    // text that fills the new block goes out now.
    if (m_count >= m_block)
        FlushEncodeOutput();
}

void OutputBuffer::append(const char* data, std::size_t size)
{
    // With a block of 8 that holds 6, a text of 5 gives 2 bytes, flushes, and leaves 3 in the
    // emptied block.
    while (size > 0) {
        const std::size_t take = std::min(m_block - m_count, size);
        std::memcpy(m_buffer.get() + m_count, data, take);
        m_count += take;
        data += take;
        size -= take;
        if (m_count == m_block)
            flush_full_block();
    }
}

void OutputBuffer::PutOutputChar(char c, bool raw)
{
    if (!raw && m_substitute && c == ' ')
        c = m_pad;
    append(&c, 1);
}

void OutputBuffer::PutLineEnd(bool count)
{
    const auto end = line_end_bytes(m_line_end);
    append(end.data(), end.size());
    if (count)
        m_part_bytes += static_cast<std::uint32_t>(end.size());
}

void OutputBuffer::PutOutputLine(std::string_view text)
{
    append(text.data(), text.size());
    PutLineEnd(false);
}

void OutputBuffer::put_raw(std::string_view text)
{
    append(text.data(), text.size());
}

void OutputBuffer::put_counted(std::string_view text)
{
    append(text.data(), text.size());
    m_part_bytes += static_cast<std::uint32_t>(text.size());
}

void OutputBuffer::commit_counted(std::size_t n)
{
    // The bytes are already in the free space of the block; n is cut to that room so that m_count
    // cannot pass m_block.
    n = std::min(n, free_space().size());
    m_count += n;
    m_part_bytes += static_cast<std::uint32_t>(n);
    if (m_count == m_block)
        flush_full_block();
}

// A full block for a sink that takes background writes goes to the helper
// in exchange for the spare block, which the helper's previous write has
// given back by then.
void OutputBuffer::flush_full_block()
{
    if (!m_sink || !m_sink->writes_in_background()) {
        FlushEncodeOutput();
        return;
    }
    if (!finish_writes()) {
        m_count = 0;
        return;
    }
    if (!m_spare)
        m_spare.reset(new char[m_capacity]);
    if (!m_writer)
        m_writer = std::make_unique<HandOff>();
    std::swap(m_buffer, m_spare);
    const std::span<const char> block(m_spare.get(), m_count);
    // The sink and the span are captured by value, so resetting m_count below does not change what
    // is written. The result is read only after finish.
    m_writer->post([this, sink = m_sink, block] { m_background_written = sink->write(block); });
    m_count = 0;
}

bool OutputBuffer::finish_writes()
{
    if (m_writer) {
        m_writer->finish();
        if (!m_background_written)
            m_failed = true;
        m_background_written = true;
    }
    return !m_failed;
}

void OutputBuffer::discard()
{
    finish_writes();
    m_count = 0;
}

bool OutputBuffer::FlushEncodeOutput()
{
    // The block handed over earlier must reach the sink first, or the output would be out of
    // order.
    finish_writes();
    // Whole blocks of the sink's size (text waiting from before a smaller
    // sink was set may exceed one).
    for (std::size_t at = 0; at < m_count && !m_failed; at += m_block) {
        const std::size_t size = std::min(m_block, m_count - at);
        if (!m_sink || !m_sink->write(std::span<const char>(m_buffer.get() + at, size)))
            m_failed = true;
    }
    m_count = 0;
    return !m_failed;
}

} // namespace vme::encode
