// The decode input held in memory: a chain of 16 KB blocks, each with its
// own count of valid bytes, and a cursor over them. With memory swapping
// only a window of the input is held; the window is reloaded as the cursor
// moves, so positions are absolute offsets into the whole input and stay
// valid across window changes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vme::decode {

inline constexpr std::size_t kInputBlockSize = 16384;

// Where the input bytes come from.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // Fills `dest` with up to kInputBlockSize bytes; 0 = no more data,
    // nullopt = the read failed.
    virtual std::optional<std::size_t> read_block(unsigned char* dest) = 0;
    // Moves the read position; only sources that support swapping can.
    virtual bool seek(std::uint64_t offset) = 0;
    // Sources that can fill several blocks with one read say so; a window
    // is then read as one stretch of up to `max` bytes into `dest`, the
    // count answered as read_block does.
    virtual bool reads_stretches() const { return false; }
    virtual std::optional<std::size_t> read_stretch(unsigned char* /*dest*/, std::size_t /*max*/) { return std::nullopt; }
    // True for a stretch source that may be placed and read from a helper
    // thread: with swapping, the window after the current one is then read
    // there while the decoder works through the current one.
    virtual bool reads_in_background() const { return false; }
};

enum class InputError {
    None,
    ReadFailed,
    SeekFailed,
};

// An absolute offset of one input byte.
using InputPosition = std::uint64_t;

class InputBlockStore {
public:
    InputBlockStore();
    ~InputBlockStore();
    InputBlockStore(const InputBlockStore&) = delete;
    InputBlockStore& operator=(const InputBlockStore&) = delete;

    // Loads the whole input from `source` until it brings no more bytes.
    // `block_loaded` runs after every block that brought bytes (the caller
    // appends it to a dump file); returning false stops the loading.
    InputError load_all(BlockSource& source,
        const std::function<bool(const unsigned char*, std::size_t)>& block_loaded = {});

    // Appends one block as delivered by an owner (short blocks allowed).
    void append_block(const unsigned char* data, std::size_t count);

    // Memory swapping: `total_size` bytes are read through `source` in
    // windows of at least `window_bytes`; window 0 is loaded now.
    InputError open_windowed(BlockSource& source, std::uint64_t total_size, std::uint64_t window_bytes);

    // Frees every block; the cursor goes back to the start.
    void clear();

    bool empty() const { return m_held == 0; }
    std::uint64_t held_bytes() const { return m_held; }
    std::size_t block_count() const { return m_blocks.size(); }
    bool swapping() const { return m_source != nullptr; }
    std::uint64_t window_count() const { return m_window_count; }
    std::uint64_t windows_loaded() const { return m_windows_loaded; }
    // The total input size: all bytes held, or the swapped file's size.
    std::uint64_t input_size() const { return swapping() ? m_total_size : m_held; }

    // The byte under the cursor (0 when nothing is held).
    unsigned char current() const { return m_blocks.empty() ? 0 : m_blocks[m_block].data[m_offset]; }
    // Overwrites the byte under the cursor (the decoders' end marks).
    void poke(unsigned char byte);

    // The valid bytes from the cursor to the end of its block, and a move
    // inside them (count below the span's size), for readers that scan
    // whole stretches.
    std::span<const unsigned char> rest_of_block() const
    {
        if (m_blocks.empty())
            return {};
        const Block& block = m_blocks[m_block];
        return { block.data + m_offset, block.valid - m_offset };
    }
    void skip_in_block(std::size_t count)
    {
        if (!m_blocks.empty())
            m_offset = std::min(m_offset + count, m_blocks[m_block].valid - 1);
    }

    // One byte on. At the last byte of the input: sets the end-of-input flag
    // and returns false, the cursor staying on that byte.
    bool advance();
    // True while the cursor is not on the last byte of the input; at the
    // last byte of a window it loads the next window first.
    bool has_more();

    InputPosition position() const
    {
        return m_blocks.empty() ? m_window_start : m_window_start + m_blocks[m_block].start + m_offset;
    }
    // Puts the cursor on an absolute position, loading its window when the
    // input is swapped. False (cursor unchanged) when the position lies
    // outside the input or its window cannot be loaded.
    bool seek(InputPosition position);
    // Moves the cursor onto the last byte of the input.
    void seek_last();

    // A remembered cursor: its position and the end-of-input flag.
    struct Mark {
        InputPosition position { 0 };
        bool end_of_input { false };
    };
    Mark save() const { return Mark { position(), m_end_of_input }; }
    void restore(const Mark& mark)
    {
        if (seek(mark.position))
            m_end_of_input = mark.end_of_input;
    }

    bool end_of_input() const { return m_end_of_input; }
    void set_end_of_input(bool value) { m_end_of_input = value; }

    // The block under the cursor counted from 1, and the blocks of the
    // whole input, for progress figures.
    std::uint64_t progress_block() const;
    std::uint64_t progress_block_total() const;

    InputError last_error() const { return m_error; }

    // Runs whenever the cursor passes into the next block.
    void on_block_passed(std::function<void()> callback) { m_block_passed = std::move(callback); }
    // Runs whenever a window has been loaded (its number, from 0).
    void on_window_loaded(std::function<void(std::uint64_t)> callback) { m_window_loaded = std::move(callback); }

private:
    struct Block {
        unsigned char* data { nullptr }; // in m_memory or m_window_memory
        std::size_t valid { 0 };
        std::uint64_t start { 0 }; // offset of its first byte within the window
    };

    bool load_window(std::uint64_t window);
    bool read_window_blocks();
    bool read_window_stretch(std::uint64_t start);
    std::size_t window_capacity(std::uint64_t start) const;
    void set_window_blocks(std::size_t got);
    bool take_read_ahead(std::uint64_t window);
    void start_read_ahead(std::uint64_t window);
    void finish_read_ahead();
    bool locate(std::uint64_t offset_in_window);
    bool last_byte_of_window() const;
    bool step_to(InputPosition target);

    std::vector<Block> m_blocks;
    std::vector<std::unique_ptr<unsigned char[]>> m_memory; // one per block read singly
    std::unique_ptr<unsigned char[]> m_window_memory;       // a window read as one stretch
    std::size_t m_window_capacity { 0 };
    std::uint64_t m_held { 0 };
    std::uint64_t m_window_start { 0 };
    std::size_t m_block { 0 };
    std::size_t m_offset { 0 };
    bool m_end_of_input { false };
    InputError m_error { InputError::None };

    BlockSource* m_source { nullptr };
    std::uint64_t m_total_size { 0 };
    std::uint64_t m_window_bytes { 0 };
    std::uint64_t m_window_count { 0 };
    std::uint64_t m_windows_loaded { 0 };
    std::uint64_t m_current_window { 0 };

    std::function<void()> m_block_passed;
    std::function<void(std::uint64_t)> m_window_loaded;

    // With a source read in the background: the next window, read ahead by
    // a helper thread. Last, so that a read still going ends before the
    // memory it fills goes.
    struct ReadAhead;
    std::unique_ptr<ReadAhead> m_ahead;
};

} // namespace vme::decode
