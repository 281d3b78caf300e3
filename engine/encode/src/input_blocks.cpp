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
    for (std::uint32_t block = m_current; block <= m_blocks.size(); ++block) {
        const std::uint32_t from = block == m_current ? m_position - 1 : 0;
        const std::uint32_t bytes = block_bytes(block);
        if (from < bytes)
            stretches.emplace_back(m_blocks[block - 1].get() + from, bytes - from);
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
    return block == m_blocks.size() ? m_last_size : input_block_size;
}

bool InputBlocks::load_blocks(std::uint64_t want)
{
    // Loading stops once `want` bytes are in, so an input of exactly
    // 1000 blocks needs no slot for a read that returns nothing.
    std::uint64_t loaded = 0;
    m_last_size = 0;
    while (loaded < want) {
        if (m_blocks.size() == max_input_blocks) {
            m_fault = InputFault::TooManyBlocks;
            return false;
        }
        Block block(new std::uint8_t[input_block_size]);
        const auto ask = static_cast<std::uint32_t>(std::min<std::uint64_t>(input_block_size, want - loaded));
        std::uint32_t got = 0;
        while (got < ask) {
            const long n = m_source.read(block.get() + got, ask - got);
            if (n < 0) {
                m_fault = InputFault::ReadFault;
                return false;
            }
            if (n == 0)
                break;
            got += static_cast<std::uint32_t>(n);
        }
        if (got == 0)
            break; // the file is shorter than it was: encode what there is
        m_blocks.push_back(std::move(block));
        m_last_size = got;
        loaded += got;
        if (got < ask)
            break;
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
        m_ended = ok && m_blocks.empty();
        if (ok)
            start_sum();
        return ok;
    }
    m_source.close();
    m_chunk_index = 0;
    m_chunk_count = static_cast<std::uint32_t>((m_size + m_options.window - 1) / m_options.window);
    if (!load_chunk())
        return false;
    m_ended = m_blocks.empty();
    start_sum();
    return true;
}

bool InputBlocks::load_chunk()
{
    free_blocks();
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
    if (at_end() || m_blocks.empty())
        return {};
    const std::uint32_t bytes = block_bytes(m_current);
    if (m_position > bytes)
        return {};
    return { m_blocks[m_current - 1].get() + (m_position - 1), bytes - (m_position - 1) };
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
    if (m_current < m_blocks.size()) {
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
    if (m_blocks.empty() || offset >= std::uint64_t { m_blocks.size() - 1 } * input_block_size + m_last_size) {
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

void InputBlocks::free_blocks()
{
    wait_for_sum();
    m_blocks.clear();
}

ProgressState InputBlocks::progress() const
{
    ProgressState state;
    state.current_block = m_blocks.empty() ? 0 : m_current;
    state.loaded_blocks = static_cast<std::uint32_t>(m_blocks.size());
    state.swapping = m_options.swapping;
    state.window = m_options.window;
    state.chunk_index = m_chunk_index;
    state.chunk_count = m_chunk_count;
    return state;
}

} // namespace vme::encode
