#include <decode/input_block_store.h>

#include <algorithm>
#include <cstring>

namespace vme::decode {

InputError InputBlockStore::load_all(BlockSource& source,
    const std::function<bool(const unsigned char*, std::size_t)>& block_loaded)
{
    clear();
    for (;;) {
        auto data = std::make_unique_for_overwrite<unsigned char[]>(kInputBlockSize);
        std::optional<std::size_t> count = source.read_block(data.get());
        if (!count) {
            m_error = InputError::ReadFailed;
            return m_error;
        }
        if (*count == 0)
            break;
        std::size_t valid = std::min(*count, kInputBlockSize);
        m_blocks.push_back(Block { data.get(), valid, m_held });
        m_memory.push_back(std::move(data));
        m_held += valid;
        if (block_loaded && !block_loaded(m_blocks.back().data, valid))
            break;
    }
    return InputError::None;
}

void InputBlockStore::append_block(const unsigned char* data, std::size_t count)
{
    count = std::min(count, kInputBlockSize);
    if (count == 0)
        return;
    auto copy = std::make_unique_for_overwrite<unsigned char[]>(kInputBlockSize);
    std::memcpy(copy.get(), data, count);
    m_blocks.push_back(Block { copy.get(), count, m_held });
    m_memory.push_back(std::move(copy));
    m_held += count;
}

InputError InputBlockStore::open_windowed(BlockSource& source, std::uint64_t total_size, std::uint64_t window_bytes)
{
    clear();
    m_source = &source;
    m_total_size = total_size;
    m_window_bytes = std::max<std::uint64_t>(window_bytes, 1);
    m_window_count = (total_size + m_window_bytes - 1) / m_window_bytes;
    if (m_window_count > 0 && !load_window(0))
        return m_error;
    return InputError::None;
}

void InputBlockStore::clear()
{
    m_blocks.clear();
    m_memory.clear();
    m_window_memory.reset();
    m_window_capacity = 0;
    m_held = 0;
    m_window_start = 0;
    m_block = 0;
    m_offset = 0;
    m_end_of_input = false;
    m_error = InputError::None;
    m_source = nullptr;
    m_total_size = 0;
    m_window_bytes = 0;
    m_window_count = 0;
    m_windows_loaded = 0;
    m_current_window = 0;
}

bool InputBlockStore::load_window(std::uint64_t window)
{
    std::uint64_t start = window * m_window_bytes;
    if (!m_source->seek(start)) {
        m_error = InputError::SeekFailed;
        return false;
    }
    m_blocks.clear();
    m_held = 0;
    m_window_start = start;
    m_block = 0;
    m_offset = 0;
    if (m_source->reads_stretches()) {
        if (!read_window_stretch(start))
            return false;
    } else if (!read_window_blocks()) {
        return false;
    }
    m_current_window = window;
    m_windows_loaded = std::max(m_windows_loaded, window + 1);
    if (m_window_loaded)
        m_window_loaded(window);
    return true;
}

// A window holds whole blocks until at least W bytes are in, so it
// normally overlaps the next window by a little. The last window's buffers
// take the new window's bytes.
bool InputBlockStore::read_window_blocks()
{
    std::vector<std::unique_ptr<unsigned char[]>> spare = std::move(m_memory);
    m_memory.clear();
    while (m_held < m_window_bytes) {
        std::unique_ptr<unsigned char[]> data;
        if (spare.empty()) {
            data = std::make_unique_for_overwrite<unsigned char[]>(kInputBlockSize);
        } else {
            data = std::move(spare.back());
            spare.pop_back();
        }
        std::optional<std::size_t> count = m_source->read_block(data.get());
        if (!count) {
            m_error = InputError::ReadFailed;
            return false;
        }
        if (*count == 0)
            break;
        std::size_t valid = std::min(*count, kInputBlockSize);
        m_blocks.push_back(Block { data.get(), valid, m_held });
        m_memory.push_back(std::move(data));
        m_held += valid;
    }
    return true;
}

// The same window of whole blocks read as one stretch, a system call
// instead of one a block: every block full but the last. Its memory holds
// the window's blocks, or those left to the input's end and one more (in
// case the file grew), and is kept for the next window.
bool InputBlockStore::read_window_stretch(std::uint64_t start)
{
    const std::uint64_t left = m_total_size > start ? m_total_size - start : 0;
    const std::uint64_t blocks = std::min((m_window_bytes + kInputBlockSize - 1) / kInputBlockSize,
        (left + kInputBlockSize - 1) / kInputBlockSize + 1);
    const std::size_t capacity = static_cast<std::size_t>(blocks) * kInputBlockSize;
    if (capacity > m_window_capacity) {
        m_window_memory = std::make_unique_for_overwrite<unsigned char[]>(capacity);
        m_window_capacity = capacity;
    }
    std::size_t got = 0;
    while (got < capacity) {
        std::optional<std::size_t> count = m_source->read_stretch(m_window_memory.get() + got, capacity - got);
        if (!count) {
            m_error = InputError::ReadFailed;
            return false;
        }
        if (*count == 0)
            break;
        got += std::min(*count, capacity - got);
    }
    for (std::size_t at = 0; at < got; at += kInputBlockSize)
        m_blocks.push_back(Block { m_window_memory.get() + at, std::min(kInputBlockSize, got - at), at });
    m_held = got;
    return true;
}

bool InputBlockStore::locate(std::uint64_t offset_in_window)
{
    if (offset_in_window >= m_held)
        return false;
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), offset_in_window,
        [](std::uint64_t value, const Block& block) { return value < block.start; });
    std::size_t index = static_cast<std::size_t>(it - m_blocks.begin()) - 1;
    m_block = index;
    m_offset = static_cast<std::size_t>(offset_in_window - m_blocks[index].start);
    return true;
}

void InputBlockStore::poke(unsigned char byte)
{
    if (!m_blocks.empty())
        m_blocks[m_block].data[m_offset] = byte;
}

bool InputBlockStore::last_byte_of_window() const
{
    return m_blocks.empty() || (m_block + 1 == m_blocks.size() && m_offset + 1 >= m_blocks[m_block].valid);
}

bool InputBlockStore::step_to(InputPosition target)
{
    if (target >= m_window_start && target - m_window_start < m_held) {
        std::size_t before = m_block;
        locate(target - m_window_start);
        if (m_block != before && m_block_passed)
            m_block_passed();
        return true;
    }
    if (!swapping() || target >= m_total_size)
        return false;
    std::uint64_t window = std::min(target / m_window_bytes, m_window_count - 1);
    if (!load_window(window) || !locate(target - m_window_start))
        return false;
    if (m_block_passed)
        m_block_passed();
    return true;
}

bool InputBlockStore::advance()
{
    if (m_blocks.empty()) {
        m_end_of_input = true;
        return false;
    }
    InputPosition here = position();
    if (!last_byte_of_window()) {
        Block& block = m_blocks[m_block];
        if (m_offset + 1 < block.valid) {
            ++m_offset;
        } else {
            ++m_block;
            m_offset = 0;
            if (m_block_passed)
                m_block_passed();
        }
        return true;
    }
    if (step_to(here + 1))
        return true;
    m_end_of_input = true;
    return false;
}

bool InputBlockStore::has_more()
{
    if (!last_byte_of_window())
        return true;
    // A swapped input goes on in the next window, which advance() loads.
    if (swapping() && !m_blocks.empty() && position() + 1 < m_total_size)
        return true;
    m_end_of_input = true;
    return false;
}

bool InputBlockStore::seek(InputPosition target)
{
    if (target >= m_window_start && target - m_window_start < m_held)
        return locate(target - m_window_start);
    if (!swapping() || target >= m_total_size)
        return false;
    std::uint64_t window = std::min(target / m_window_bytes, m_window_count - 1);
    return load_window(window) && locate(target - m_window_start);
}

void InputBlockStore::seek_last()
{
    if (swapping()) {
        if (m_total_size > 0)
            seek(m_total_size - 1);
        return;
    }
    if (!m_blocks.empty())
        locate(m_held - 1);
}

std::uint64_t InputBlockStore::progress_block() const
{
    return position() / kInputBlockSize + 1;
}

std::uint64_t InputBlockStore::progress_block_total() const
{
    std::uint64_t size = input_size();
    return std::max<std::uint64_t>(1, (size + kInputBlockSize - 1) / kInputBlockSize);
}

} // namespace vme::decode
