// The encode input held in memory: 16384-byte blocks, all of the file
// (at most 1000 blocks, 16,384,000 bytes) or, with memory swapping, a
// window of it that moves through the file chunk by chunk. While the
// encoder works through one chunk a helper thread reads the next into a
// second window, so at most two windows are held.
#pragma once

#include <codecs/uu.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "encode/progress.h"

namespace vme::encode {

class SumWorker;

inline constexpr std::uint32_t input_block_size = 16384;
inline constexpr std::uint32_t max_input_blocks = 1000;
// The largest input without memory swapping.
inline constexpr std::uint32_t memory_input_limit = input_block_size * max_input_blocks;

// The file the blocks come from.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual bool open() = 0;
    virtual bool seek(std::uint64_t offset) = 0;
    // Bytes read (0 at the end), or -1 on a read error.
    virtual long read(std::uint8_t* into, std::uint32_t count) = 0;
    virtual void close() = 0;
};

// What went wrong while loading; the numbers are the engine's error numbers.
enum class InputFault : std::uint16_t {
    None = 0,
    ReadFault = 900,       // "ERROR VME0900: File Read/Memory Allocation Fault."
    OpenFault = 903,       // "ERROR VME0903: Can't access encode input file: ..."
    TooManyBlocks = 902,   // a block slot beyond the 1000
};

enum class Step {
    SameBlock,    // more bytes in the current block
    NextBlock,    // moved to the next loaded block (pump, update progress)
    NextChunk,    // loaded the next swap chunk
    Ended,        // every byte taken
    Failed,       // see fault()
};

class InputBlocks {
public:
    struct Options {
        bool swapping { false };
        std::uint32_t window { 256000 };  // bytes, with swapping
        std::uint64_t start_offset { 0 }; // the repair offset
        // The BSD sum of every byte handed out: a worker thread runs it over
        // each loaded stretch while the encoder works on the same bytes.
        bool bsd_sum { false };
    };

    // `size` is the number of bytes to encode from start_offset on; the
    // source is open (from the input check) and positioned at start_offset.
    InputBlocks(InputSource& source, std::uint64_t size, Options options);
    ~InputBlocks();
    InputBlocks(InputBlocks&&) noexcept;

    // Loads the whole input, or the first swap chunk. The source is closed afterwards.
    bool LoadEncodeInput();

    // Bytes from the current position to the end of the current block's data.
    std::span<const std::uint8_t> available() const;
    // Takes n bytes of available(); at the end of the block, moves on.
    Step consume(std::uint32_t n);

    bool at_end() const;
    InputFault fault() const { return m_fault; }
    // With Options::bsd_sum: the sum of the bytes loaded so far from their
    // first handed-out position on (all of the input once at_end()).
    const codecs::uu::BsdSum& bsd_sum();
    void free_blocks();

    std::uint32_t current_block() const { return m_current; }
    std::uint32_t position() const { return m_position; }   // 1..16384
    std::uint32_t loaded_blocks() const { return m_block_count; }
    std::uint32_t last_block_size() const { return m_last_size; }
    std::uint64_t chunk_start() const { return m_chunk_start; }
    std::uint32_t chunk_index() const { return m_chunk_index; }
    std::uint32_t chunk_count() const { return m_chunk_count; }
    ProgressState progress() const;

private:
    bool load_blocks(std::uint64_t want);
    void set_loaded(std::uint64_t got);
    std::uint64_t chunk_bytes(std::uint64_t chunk_start) const;
    bool open_at(std::uint64_t chunk_start, InputFault& fault);
    void start_read_ahead();
    void finish_read_ahead();
    const std::uint8_t* block_data(std::uint32_t block) const { return m_data.get() + std::size_t { block - 1 } * input_block_size; }
    void forget_blocks();
    bool load_chunk();
    Step NextInputBlock();
    std::uint32_t block_bytes(std::uint32_t block) const;
    void start_sum();
    void wait_for_sum();

    InputSource& m_source;
    std::uint64_t m_size { 0 };
    Options m_options {};
    // The loaded blocks one after another, read in one call; the memory is
    // kept from chunk to chunk.
    std::unique_ptr<std::uint8_t[]> m_data;
    std::uint64_t m_capacity { 0 };
    std::uint32_t m_block_count { 0 };
    std::uint32_t m_last_size { 0 };
    std::uint32_t m_current { 0 };
    std::uint32_t m_position { 1 };
    std::uint64_t m_chunk_start { 0 };
    std::uint32_t m_chunk_index { 0 };
    std::uint32_t m_chunk_count { 0 };
    bool m_ended { false };
    InputFault m_fault { InputFault::None };
    // The next chunk, read ahead with swapping by a helper thread; apart,
    // so that it keeps its place when the blocks move.
    struct ReadAhead;
    std::unique_ptr<ReadAhead> m_ahead;
    // Apart, so that its helper thread keeps its place when the blocks
    // move; last, so that it is done before the blocks it reads go.
    std::unique_ptr<SumWorker> m_sum;
};

} // namespace vme::encode
