// The encode output buffer: encoded text waiting for its destination (a
// file, the clipboard, the owner's data buffer) in blocks of the size that
// destination takes, with the line ends of the text file type and the part
// byte count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vme {
class HandOff;
}

namespace vme::encode {

// The block the clipboard and the owner's data buffer are handed.
inline constexpr std::size_t output_buffer_size = 16384;
// The block an output file is written in: few large writes.
inline constexpr std::size_t file_output_block_size = 1048576;

// Text file type: 0 MS-DOS CR LF, 1 MAC CR, 2 UNIX LF.
enum class LineEnd : std::uint16_t { CrLf = 0, Cr = 1, Lf = 2 };

// Any other value counts as CR LF.
LineEnd line_end_of_file_type(std::uint16_t file_type);
std::string_view line_end_bytes(LineEnd end);
std::string_view file_type_name(LineEnd end); // "MS-DOS", "MAC", "UNIX"

// Where flushed output goes. A false result fails the output.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual bool write(std::span<const char> bytes) = 0;
    // The bytes one write is handed at most; the buffer flushes when full.
    virtual std::size_t block_size() const { return output_buffer_size; }
    // True for a sink that may be written from a helper thread: each full
    // block is then written there while the coder fills the next, and the
    // sink is touched by no one else until the buffer has finished with it
    // (a new sink, an explicit flush, discard, finish_writes).
    virtual bool writes_in_background() const { return false; }
};

// Collects everything written, each flush as one block.
class MemorySink final : public OutputSink {
public:
    bool write(std::span<const char> bytes) override;
    std::size_t block_size() const override { return m_block_size; }
    std::string text() const;
    const std::vector<std::string>& blocks() const { return m_blocks; }
    void fail_after(std::size_t blocks) { m_fail_after = blocks; }
    void set_block_size(std::size_t size) { m_block_size = size; }

private:
    std::vector<std::string> m_blocks;
    std::size_t m_fail_after { SIZE_MAX };
    std::size_t m_block_size { output_buffer_size };
};


class OutputBuffer {
public:
    explicit OutputBuffer(LineEnd line_end = LineEnd::CrLf);
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Text already waiting goes to the new sink in blocks of its size.
    void set_sink(OutputSink* sink);
    OutputSink* sink() const { return m_sink; }
    void set_line_end(LineEnd end) { m_line_end = end; }
    LineEnd line_end() const { return m_line_end; }
    // The blank substitute of PutOutputChar (the pad character of the
    // active table); none with EMBL output.
    void set_blank_substitute(char pad, bool enabled) { m_pad = pad; m_substitute = enabled; }

    // Appends c; unless raw, a blank becomes the pad character.
    void PutOutputChar(char c, bool raw);
    // Appends the line end; with count, the part byte count grows by its bytes.
    void PutLineEnd(bool count);
    // Appends text raw and an uncounted line end.
    void PutOutputLine(std::string_view text);
    // Appends text raw, uncounted.
    void put_raw(std::string_view text);
    // Appends text raw; every byte counts in the part byte count.
    void put_counted(std::string_view text);
    // The free room behind the waiting text, for a writer that fills it in
    // place; commit_counted(n) then appends its first n bytes as put_counted
    // would (a full buffer is flushed).
    std::span<char> free_space() { return { m_buffer.get() + m_count, m_count < m_block ? m_block - m_count : 0 }; }
    void commit_counted(std::size_t n);

    // Empties the buffer into the sink; false when the sink failed now or before.
    bool FlushEncodeOutput();
    // Drops what is waiting (after an abort nothing more reaches the sink).
    void discard();
    // Returns once a block being written in the background is written, so
    // the sink may be used, closed or destroyed; false when a write failed.
    bool finish_writes();

    std::size_t pending() const { return m_count; }
    std::uint32_t part_byte_count() const { return m_part_bytes; }
    void reset_part_byte_count() { m_part_bytes = 0; }
    bool failed() const { return m_failed; }
    void clear_failure() { m_failed = false; }

private:
    void append(const char* data, std::size_t size);
    void flush_full_block();

    std::unique_ptr<char[]> m_buffer;   // m_capacity bytes, m_block of them in use
    std::unique_ptr<char[]> m_spare;    // the block being written in the background, or free
    std::unique_ptr<HandOff> m_writer;  // made for the first block written in the background
    bool m_background_written { true }; // the last background write
    std::size_t m_capacity { output_buffer_size };
    std::size_t m_block { output_buffer_size };
    std::size_t m_count { 0 };
    OutputSink* m_sink { nullptr };
    LineEnd m_line_end { LineEnd::CrLf };
    char m_pad { '`' };
    bool m_substitute { false };
    std::uint32_t m_part_bytes { 0 };
    bool m_failed { false };
};

} // namespace vme::encode
