#include <decode/input_block_store.h>

#include <algorithm>
#include <cstring>

#include <file_port/hand_off.h>

namespace vme::decode {

namespace {

    // Reads up to `capacity` bytes into `dest` in as few reads as the
    // source gives them; false on a read fault.
    bool read_stretches(BlockSource& source, unsigned char* dest, std::size_t capacity, std::size_t& got)
    {
        got = 0;
        while (got < capacity) {
            std::optional<std::size_t> count = source.read_stretch(dest + got, capacity - got);
            if (!count)
                return false;
            if (*count == 0)
                break;
            got += std::min(*count, capacity - got);
        }
        return true;
    }

} // namespace

// The next window, read by the helper thread; while `pending` the helper
// owns the source and the memory.
struct InputBlockStore::ReadAhead {
    std::unique_ptr<unsigned char[]> memory;
    std::size_t capacity { 0 };
    std::uint64_t window { 0 };
    std::size_t bytes { 0 };
    bool holds { false }; // memory holds `window` as read
    bool pending { false };
    HandOff reader; // last, so that a read still going ends before the memory goes
};

InputBlockStore::InputBlockStore() = default;
InputBlockStore::~InputBlockStore() { finish_read_ahead(); }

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
    finish_read_ahead();
    m_ahead.reset();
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
    const bool read_ahead = take_read_ahead(window);
    if (!read_ahead && !m_source->seek(start)) {
        m_error = InputError::SeekFailed;
        return false;
    }
    m_blocks.clear();
    m_held = 0;
    m_window_start = start;
    m_block = 0;
    m_offset = 0;
    if (read_ahead) {
        // The window's memory goes back to the helper for the next one.
        std::swap(m_window_memory, m_ahead->memory);
        std::swap(m_window_capacity, m_ahead->capacity);
        m_ahead->holds = false;
        set_window_blocks(m_ahead->bytes);
    } else if (m_source->reads_stretches()) {
        if (!read_window_stretch(start))
            return false;
    } else if (!read_window_blocks()) {
        return false;
    }
    m_current_window = window;
    start_read_ahead(window + 1);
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
    const std::size_t capacity = window_capacity(start);
    if (capacity > m_window_capacity) {
        m_window_memory = std::make_unique_for_overwrite<unsigned char[]>(capacity);
        m_window_capacity = capacity;
    }
    std::size_t got = 0;
    if (!read_stretches(*m_source, m_window_memory.get(), capacity, got)) {
        m_error = InputError::ReadFailed;
        return false;
    }
    set_window_blocks(got);
    return true;
}

std::size_t InputBlockStore::window_capacity(std::uint64_t start) const
{
    const std::uint64_t left = m_total_size > start ? m_total_size - start : 0;
    const std::uint64_t blocks = std::min((m_window_bytes + kInputBlockSize - 1) / kInputBlockSize,
        (left + kInputBlockSize - 1) / kInputBlockSize + 1);
    return static_cast<std::size_t>(blocks) * kInputBlockSize;
}

void InputBlockStore::set_window_blocks(std::size_t got)
{
    for (std::size_t at = 0; at < got; at += kInputBlockSize)
        m_blocks.push_back(Block { m_window_memory.get() + at, std::min(kInputBlockSize, got - at), at });
    m_held = got;
}

// Waits for the read ahead, if any; true when it read `window`. A read
// of another window is dropped, and a read that failed is left to the
// load of its window, which reads it again and reports what it finds.
bool InputBlockStore::take_read_ahead(std::uint64_t window)
{
    finish_read_ahead();
    return m_ahead && m_ahead->holds && m_ahead->window == window;
}

// The window after the one just loaded, read by the helper when the input
// goes on past it and the source may be read there. A line looked at in a
// window is kept (LineCursor::keep) before the cursor may leave it, so the
// memory of the window left may take the next one.
void InputBlockStore::start_read_ahead(std::uint64_t window)
{
    if (window >= m_window_count || !m_source->reads_stretches() || !m_source->reads_in_background())
        return;
    if (!m_ahead)
        m_ahead = std::make_unique<ReadAhead>();
    ReadAhead& ahead = *m_ahead;
    const std::uint64_t start = window * m_window_bytes;
    const std::size_t capacity = window_capacity(start);
    if (capacity > ahead.capacity) {
        ahead.memory.reset();
        ahead.memory = std::make_unique_for_overwrite<unsigned char[]>(capacity);
        ahead.capacity = capacity;
    }
    ahead.window = window;
    ahead.holds = false;
    ahead.pending = true;
    ahead.reader.post([&ahead, &source = *m_source, start, capacity] {
        ahead.holds = source.seek(start) && read_stretches(source, ahead.memory.get(), capacity, ahead.bytes);
    });
}

// Returns once no read ahead is going; the source is the caller's again.
void InputBlockStore::finish_read_ahead()
{
    if (m_ahead && m_ahead->pending) {
        m_ahead->reader.finish();
        m_ahead->pending = false;
    }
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
