#include "encode/input_blocks.h"

#include <file_port/hand_off.h>
#include "sum_worker.h"

#include <algorithm>

namespace vme::encode {

namespace {

// Inputs from this size on are summed by the helper thread.
constexpr std::uint64_t background_sum_from = 1048576;

// Reads up to `ask` bytes into `into`; false on a read error. A file
// shorter than it was gives what there is.
bool read_fully(InputSource& source, std::uint8_t* into, std::uint64_t ask, std::uint64_t& got)
{
    got = 0;
    while (got < ask) {
        const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(ask - got, memory_input_limit));
        const long n = source.read(into + got, piece);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace

// The source is open and placed from the post until finish_read_ahead();
// the chunk's fault counts when the encoder reaches that chunk.
struct InputBlocks::ReadAhead {
    std::unique_ptr<std::uint8_t[]> data;
    std::uint64_t capacity { 0 };
    std::uint64_t want { 0 };
    std::uint64_t got { 0 };
    InputFault fault { InputFault::None };
    bool pending { false };
    bool opened { false }; // opened and placed (else `fault` says why not)
    HandOff reader;        // last, so that a read still going ends before the data goes
};

InputBlocks::InputBlocks(InputSource& source, std::uint64_t size, Options options)
    : m_source(source)
    , m_size(size)
    , m_options(options)
{
    if (m_options.window == 0)
        m_options.window = 256000;
    if (m_options.bsd_sum)
        m_sum = std::make_unique<SumWorker>(m_size >= background_sum_from);
    if (m_options.swapping)
        m_ahead = std::make_unique<ReadAhead>();
}

InputBlocks::~InputBlocks() { finish_read_ahead(); }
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
    constexpr std::uint64_t most = memory_input_limit;
    m_block_count = 0;
    m_last_size = 0;
    const std::uint64_t ask = std::min(want, most);
    if (ask > m_capacity) {
        m_data.reset();
        m_data.reset(new std::uint8_t[ask]);
        m_capacity = ask;
    }
    std::uint64_t got = 0;
    if (!read_fully(m_source, m_data.get(), ask, got)) {
        m_fault = InputFault::ReadFault;
        return false;
    }
    set_loaded(got);
    if (got == most && want > most) {
        m_fault = InputFault::TooManyBlocks; // a block slot beyond the 1000
        return false;
    }
    return true;
}

void InputBlocks::set_loaded(std::uint64_t got)
{
    m_block_count = 0;
    m_last_size = 0;
    if (got > 0) {
        m_block_count = static_cast<std::uint32_t>((got + input_block_size - 1) / input_block_size);
        m_last_size = static_cast<std::uint32_t>(got - std::uint64_t { m_block_count - 1 } * input_block_size);
    }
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

// A chunk holds the window rounded up to whole blocks, so it overlaps the
// next chunk, which starts exactly one window further.
std::uint64_t InputBlocks::chunk_bytes(std::uint64_t chunk_start) const
{
    const std::uint64_t window_blocks = (std::uint64_t { m_options.window } + input_block_size - 1) / input_block_size;
    const std::uint64_t remaining = m_size > chunk_start ? m_size - chunk_start : 0;
    return std::min(window_blocks * input_block_size, remaining);
}

// Opens the source at a chunk's first byte; on failure it is closed.
bool InputBlocks::open_at(std::uint64_t chunk_start, InputFault& fault)
{
    if (!m_source.open()) {
        fault = InputFault::OpenFault;
        return false;
    }
    if (!m_source.seek(m_options.start_offset + chunk_start)) {
        m_source.close();
        fault = InputFault::ReadFault;
        return false;
    }
    return true;
}

bool InputBlocks::load_chunk()
{
    forget_blocks();
    m_chunk_start = std::uint64_t { m_chunk_index } * m_options.window;
    bool opened = false;
    bool ok = false;
    if (m_ahead && m_ahead->pending) {
        finish_read_ahead();
        opened = m_ahead->opened;
        if (m_ahead->fault != InputFault::None) {
            m_fault = m_ahead->fault;
        } else {
            std::swap(m_data, m_ahead->data);
            std::swap(m_capacity, m_ahead->capacity);
            set_loaded(m_ahead->got);
            ok = true;
        }
    } else if (open_at(m_chunk_start, m_fault)) {
        opened = true;
        ok = load_blocks(chunk_bytes(m_chunk_start));
        m_source.close();
    }
    // A chunk that could not be opened is not counted as loaded.
    if (opened)
        ++m_chunk_index;
    if (ok)
        start_read_ahead();
    return ok;
}

// The chunk after the current one, when the input goes on past it.
void InputBlocks::start_read_ahead()
{
    const std::uint64_t loaded_end = m_chunk_start + (m_block_count == 0 ? 0 : std::uint64_t { m_block_count - 1 } * input_block_size + m_last_size);
    if (!m_ahead || m_chunk_index >= m_chunk_count || loaded_end >= m_size)
        return;
    ReadAhead& ahead = *m_ahead;
    const std::uint64_t start = std::uint64_t { m_chunk_index } * m_options.window;
    ahead.want = chunk_bytes(start);
    ahead.got = 0;
    ahead.fault = InputFault::None;
    ahead.pending = true;
    ahead.opened = open_at(start, ahead.fault);
    if (!ahead.opened)
        return;
    if (ahead.want > ahead.capacity) {
        ahead.data.reset();
        ahead.data.reset(new std::uint8_t[ahead.want]);
        ahead.capacity = ahead.want;
    }
    ahead.reader.post([&ahead, &source = m_source] {
        if (!read_fully(source, ahead.data.get(), ahead.want, ahead.got))
            ahead.fault = InputFault::ReadFault;
    });
}

// Returns once the read ahead (if any) is done; the source is closed.
void InputBlocks::finish_read_ahead()
{
    if (!m_ahead || !m_ahead->pending)
        return;
    m_ahead->pending = false;
    m_ahead->reader.finish();
    if (m_ahead->opened)
        m_source.close();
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
    finish_read_ahead();
    forget_blocks();
    m_data.reset();
    m_capacity = 0;
    if (m_ahead) {
        m_ahead->data.reset();
        m_ahead->capacity = 0;
    }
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
