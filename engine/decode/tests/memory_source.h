// Test sources: bytes in memory handed out in blocks of chosen sizes.
#pragma once

#include <decode/input_block_store.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vme::decode::test {

class MemorySource final : public BlockSource {
public:
    explicit MemorySource(std::string data, std::vector<std::size_t> block_sizes = {})
        : m_data(std::move(data))
        , m_sizes(std::move(block_sizes))
    {
    }

    std::optional<std::size_t> read_block(unsigned char* dest) override { return take(dest, kInputBlockSize); }

    bool seek(std::uint64_t offset) override
    {
        if (offset > m_data.size())
            return false;
        m_at = static_cast<std::size_t>(offset);
        ++m_seeks;
        return true;
    }

    // A source that also reads stretches of several blocks, each read
    // answering at most the next of the block sizes when they are given.
    bool reads_stretches() const override { return m_stretches; }
    std::optional<std::size_t> read_stretch(unsigned char* dest, std::size_t max) override { return take(dest, max); }
    // A source the store may read ahead from its helper thread.
    bool reads_in_background() const override { return m_background; }

    int seeks() const { return m_seeks; }
    int reads() const { return m_reads; }
    void fail_at_read(int n) { m_fail_at_read = n; }
    // Every read from the n-th on fails (a medium gone for good).
    void fail_from_read(int n) { m_fail_from_read = n; }
    void read_stretches(bool on) { m_stretches = on; }
    void read_in_background(bool on) { m_background = on; }

private:
    // One read of at most `max` bytes (and the next block size), failing at the chosen read.
    std::optional<std::size_t> take(unsigned char* dest, std::size_t max)
    {
        if ((m_fail_at_read >= 0 && m_reads == m_fail_at_read) || (m_fail_from_read >= 0 && m_reads >= m_fail_from_read))
            return std::nullopt;
        std::size_t want = max;
        if (!m_sizes.empty())
            want = std::min(want, m_sizes[static_cast<std::size_t>(m_reads) % m_sizes.size()]);
        ++m_reads;
        std::size_t count = std::min(want, m_data.size() - std::min(m_data.size(), m_at));
        std::memcpy(dest, m_data.data() + m_at, count);
        m_at += count;
        return count;
    }

    std::string m_data;
    std::vector<std::size_t> m_sizes;
    std::size_t m_at { 0 };
    int m_reads { 0 };
    int m_seeks { 0 };
    int m_fail_at_read { -1 };
    int m_fail_from_read { -1 };
    bool m_stretches { false };
    bool m_background { false };
};

inline std::string pattern_bytes(std::size_t size)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return data;
}

// Everything from the cursor to the end, one advance at a time.
inline std::string read_rest(InputBlockStore& store)
{
    std::string out;
    if (store.empty())
        return out;
    do
        out.push_back(static_cast<char>(store.current()));
    while (store.advance());
    return out;
}

} // namespace vme::decode::test
