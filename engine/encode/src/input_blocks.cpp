#include "encode/input_blocks.h"

#include "sum_worker.h"

#include <algorithm>

namespace vme::encode {

InputBlocks::InputBlocks(InputSource& source, std::uint64_t size, Options options)
    : m_source(source)
    , m_size(size)
    , m_options(options)
{
    if (m_options.window == 0)
        m_options.window = 256000;
    if (m_options.bsd_sum)
        m_sum = std::make_unique<SumWorker>();
}

InputBlocks::~InputBlocks() = default;
InputBlocks::InputBlocks(InputBlocks&&) noexcept = default;

void InputBlocks::start_sum()
{
    if (!m_sum || at_end())
        return;
    // The stretches from the current position to the end of the loaded data:
    // exactly what the encoder takes before the next chunk replaces them.
    std::vector<std::span<const std::uint8_t>> stretches;
    for (std::uint32_t block = m_current; block <= m_block_count; ++block) {
        const std::uint32_t from = block == m_current ? m_position - 1 : 0;
        const std::uint32_t bytes = block_bytes(block);
        if (from < bytes)
            stretches.emplace_back(block_data(block) + from, bytes - from);
    }
    m_sum->post(std::move(stretches));
}

void InputBlocks::wait_for_sum()
{
    if (m_sum)
        m_sum->finish();
}

const codecs::uu::BsdSum& InputBlocks::bsd_sum()
{
    static const codecs::uu::BsdSum none;
    wait_for_sum();
    return m_sum ? m_sum->sum() : none;
}

std::uint32_t InputBlocks::block_bytes(std::uint32_t block) const
{
    return block == m_block_count ? m_last_size : input_block_size;
}

bool InputBlocks::load_blocks(std::uint64_t want)
{
    // Loading stops once `want` bytes are in, so an input of exactly
    // 1000 blocks needs no slot for a read that returns nothing. One large
    // read fills the blocks.
    constexpr std::uint64_t most = std::uint64_t { max_input_blocks } * input_block_size;
    m_block_count = 0;
    m_last_size = 0;
    const std::uint64_t ask = std::min(want, most);
    if (ask > m_capacity) {
        m_data.reset();
        m_data.reset(new std::uint8_t[ask]);
        m_capacity = ask;
    }
    std::uint64_t got = 0;
    while (got < ask) {
        const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(ask - got, most));
        const long n = m_source.read(m_data.get() + got, piece);
        if (n < 0) {
            m_fault = InputFault::ReadFault;
            return false;
        }
        if (n == 0)
            break; // the file is shorter than it was: encode what there is
        got += static_cast<std::uint64_t>(n);
    }
    if (got > 0) {
        m_block_count = static_cast<std::uint32_t>((got + input_block_size - 1) / input_block_size);
        m_last_size = static_cast<std::uint32_t>(got - std::uint64_t { m_block_count - 1 } * input_block_size);
    }
    if (got == most && want > most) {
        m_fault = InputFault::TooManyBlocks; // a block slot beyond the 1000
        return false;
    }
    return true;
}

bool InputBlocks::LoadEncodeInput()
{
    free_blocks();
    if (m_sum)
        m_sum->reset();
    m_ended = false;
    m_fault = InputFault::None;
    m_current = 1;
    m_position = 1;
    if (!m_options.swapping) {
        if (m_size > memory_input_limit) {
            m_source.close();
            m_fault = InputFault::TooManyBlocks;
            return false;
        }
        const bool ok = load_blocks(m_size);
        m_source.close();
        m_ended = ok && m_block_count == 0;
        if (ok)
            start_sum();
        return ok;
    }
    m_source.close();
    m_chunk_index = 0;
    m_chunk_count = static_cast<std::uint32_t>((m_size + m_options.window - 1) / m_options.window);
    if (!load_chunk())
        return false;
    m_ended = m_block_count == 0;
    start_sum();
    return true;
}

bool InputBlocks::load_chunk()
{
    forget_blocks();
    m_chunk_start = std::uint64_t { m_chunk_index } * m_options.window;
    if (!m_source.open()) {
        m_fault = InputFault::OpenFault;
        return false;
    }
    if (!m_source.seek(m_options.start_offset + m_chunk_start)) {
        m_source.close();
        m_fault = InputFault::ReadFault;
        return false;
    }
    // A chunk holds the window rounded up to whole blocks, so it overlaps
    // the next chunk, which starts exactly one window further.
    const std::uint64_t window_blocks = (std::uint64_t { m_options.window } + input_block_size - 1) / input_block_size;
    const std::uint64_t remaining = m_size > m_chunk_start ? m_size - m_chunk_start : 0;
    const bool ok = load_blocks(std::min(window_blocks * input_block_size, remaining));
    m_source.close();
    ++m_chunk_index;
    return ok;
}

std::span<const std::uint8_t> InputBlocks::available() const
{
    if (at_end() || m_block_count == 0)
        return {};
    const std::uint32_t bytes = block_bytes(m_current);
    if (m_position > bytes)
        return {};
    return { block_data(m_current) + (m_position - 1), bytes - (m_position - 1) };
}

Step InputBlocks::consume(std::uint32_t n)
{
    if (at_end())
        return m_fault != InputFault::None ? Step::Failed : Step::Ended;
    m_position += n;
    if (m_position <= block_bytes(m_current))
        return Step::SameBlock;
    return NextInputBlock();
}

Step InputBlocks::NextInputBlock()
{
    if (m_current < m_block_count) {
        ++m_current;
        m_position = 1;
        return Step::NextBlock;
    }
    const std::uint64_t next = m_chunk_start + std::uint64_t { m_current - 1 } * input_block_size + m_last_size;
    if (!m_options.swapping || m_chunk_index >= m_chunk_count || next >= m_size) {
        m_ended = true;
        return Step::Ended;
    }
    if (!load_chunk()) {
        m_ended = true;
        return Step::Failed;
    }
    // Continue at the same file offset inside the new chunk.
    const std::uint64_t offset = next - m_chunk_start;
    if (m_block_count == 0 || offset >= std::uint64_t { m_block_count - 1 } * input_block_size + m_last_size) {
        m_ended = true;
        return Step::Ended;
    }
    m_current = static_cast<std::uint32_t>(offset / input_block_size + 1);
    m_position = static_cast<std::uint32_t>(offset % input_block_size + 1);
    start_sum();
    return Step::NextChunk;
}

bool InputBlocks::at_end() const
{
    return m_ended || m_fault != InputFault::None;
}

void InputBlocks::forget_blocks()
{
    wait_for_sum();
    m_block_count = 0;
}

void InputBlocks::free_blocks()
{
    forget_blocks();
    m_data.reset();
    m_capacity = 0;
}

ProgressState InputBlocks::progress() const
{
    ProgressState state;
    state.current_block = m_block_count == 0 ? 0 : m_current;
    state.loaded_blocks = m_block_count;
    state.swapping = m_options.swapping;
    state.window = m_options.window;
    state.chunk_index = m_chunk_index;
    state.chunk_count = m_chunk_count;
    return state;
}

} // namespace vme::encode
