/*
 * Turns coded characters back into the header record and the data fork, keeping its place between
 * calls in the Decoder. Four characters give three bytes, stream_byte() expands the runs, and
 * produce() hands each byte to the part of the stream that m_phase names. plain_groups() is a
 * shortcut past those two steps for stretches of the data fork without markers, and leaves the
 * same state behind. Output buffers the fork bytes of one call, so the caller's vector and the
 * data CRC are up to date once decode() has returned.
 */
#include "codecs/binhex.h"

#include <algorithm>
#include <cstring>

namespace codecs::binhex {

namespace {

// Both values have bit 6 set, which no code 0..63 has, so one OR over four table entries tells
// whether all four characters are codes.
constexpr std::uint8_t kSkip = 64;
constexpr std::uint8_t kIllegal = 65;

constexpr std::array<std::uint8_t, 256> MakeValues()
{
    std::array<std::uint8_t, 256> values {};
    values.fill(kIllegal);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    for (unsigned char c : { '\t', '\n', '\f', '\r', '\x1a', ' ' })
        values[c] = kSkip;
    return values;
}

constexpr auto kValues = MakeValues();

} // namespace

// Data fork bytes gather here and go to the caller's vector in blocks, the
// data CRC taken over each block as it leaves.
struct Decoder::Output {
    // The most one group can add: the count of a marker that closed the
    // previous group (254 copies), then a marker and its count (254 more).
    static constexpr std::size_t kGroupMost = 508;

    Output(std::vector<std::uint8_t>& out, Crc& crc)
        : m_out(out)
        , m_crc(crc)
    {
    }
    // decode() returns from many places; flushing here delivers the bytes on each of them and
    // completes the CRC before check_data_crc() can read it.
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Called before each group, so a group never runs past the buffer.
    void make_room()
    {
        // A group may start with at most 16384 - 508 = 15876 bytes in the buffer. put() and the
        // memset in repeat_last() test no bound themselves and rely on this.
        if (m_fill > sizeof m_bytes - kGroupMost)
            flush();
    }
    std::uint8_t* at() { return m_bytes + m_fill; }
    std::size_t room() const { return sizeof m_bytes - m_fill; }
    void added(std::size_t count) { m_fill += count; }
    void put(std::uint8_t byte) { m_bytes[m_fill++] = byte; }
    void flush()
    {
        m_crc.update(std::span(m_bytes, m_fill));
        m_out.insert(m_out.end(), m_bytes, m_bytes + m_fill);
        m_produced += m_fill;
        m_fill = 0;
    }
    // Bytes given in this call, flushed or not.
    std::size_t produced() const { return m_produced + m_fill; }

private:
    std::vector<std::uint8_t>& m_out;
    Crc& m_crc;
    std::size_t m_produced { 0 };
    std::size_t m_fill { 0 };
    std::uint8_t m_bytes[16384];
};

// Routes one byte of the expanded stream to the header, the data fork or the
// listed data CRC. Returns false when the header record turned out damaged.
bool Decoder::produce(std::uint8_t byte, Output& out)
{
    // Kept in all phases, since a run may cross from one part of the stream to the next, such as a
    // fork ending in 0x00 before a CRC that begins with 0x00.
    m_last = byte;
    switch (m_phase) {
    case Phase::Header:
        m_header_bytes.push_back(byte);
        // Around the name stand 22 bytes: its length 1, version 1, type 4, creator 4, flags 2, two
        // fork lengths of 4 and the CRC 2. A 5-character name makes a record of 27.
        if (m_header_bytes.size() == std::size_t { m_header_bytes[0] } + 22)
            return finish_header();
        return true;
    case Phase::Data:
        out.put(byte);
        ++m_line_output;
        if (++m_data_written == m_header.data_length)
            m_phase = Phase::ListedCrc;
        return true;
    case Phase::ListedCrc:
        m_listed_crc = static_cast<std::uint16_t>((m_listed_crc << 8) | byte);
        if (++m_crc_bytes == 2)
            m_phase = Phase::Done;
        return true;
    case Phase::Done:
    case Phase::Damaged:
        return true;
    }
    return true;
}

// Runs when the last byte of the record is in, so the offsets after the name stay inside the
// vector for any name length. The fields are filled before the CRCs are compared, so header()
// shows them for a damaged record too.
bool Decoder::finish_header()
{
    const auto& bytes = m_header_bytes;
    std::size_t n = bytes[0];
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t { bytes[at] } << 24) | (std::uint32_t { bytes[at + 1] } << 16) |
               (std::uint32_t { bytes[at + 2] } << 8) | bytes[at + 3];
    };
    m_header.name.assign(bytes.begin() + 1, bytes.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    std::size_t at = 1 + n;
    m_header.version = bytes[at];
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), 4, m_header.finder.type.begin());
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 5), 4, m_header.finder.creator.begin());
    m_header.flags = static_cast<std::uint16_t>((bytes[at + 9] << 8) | bytes[at + 10]);
    m_header.data_length = be32(at + 11);
    m_header.resource_length = be32(at + 15);
    m_header.listed_crc = static_cast<std::uint16_t>((bytes[at + 19] << 8) | bytes[at + 20]);
    m_header.computed_crc = ComputeCrc(std::span(bytes).first(n + 20));
    if (m_header.listed_crc != m_header.computed_crc) {
        m_phase = Phase::Damaged;
        return false;
    }
    // produce() leaves the data phase when the count, after adding a byte, equals the length. That
    // cannot happen at length 0, so an empty fork goes straight to its CRC.
    m_phase = m_header.data_length == 0 ? Phase::ListedCrc : Phase::Data;
    return true;
}

// A run repeats the last byte; in the data fork the copies are bounded by what
// the header record announced, so a damaged count cannot run past the fork.
void Decoder::repeat_last(unsigned count, Output& out)
{
    // A run can outlast the fork: with 2 bytes left and 5 copies to make, 2 go to the fork, 2 form
    // the listed CRC and the last is dropped because the phase is then Done.
    while (count > 0 && m_phase != Phase::Done && m_phase != Phase::Damaged) {
        if (m_phase == Phase::Data) {
            std::uint64_t room = std::uint64_t { m_header.data_length } - m_data_written;
            unsigned take = static_cast<unsigned>(std::min<std::uint64_t>(count, room));
            std::memset(out.at(), m_last, take);
            out.added(take);
            m_data_written += take;
            m_line_output += take;
            count -= take;
            if (m_data_written == m_header.data_length)
                m_phase = Phase::ListedCrc;
            continue;
        }
        // One copy at a time, because any of them may complete the header or the CRC and so change
        // where the next one goes.
        if (!produce(m_last, out))
            return;
        --count;
    }
}

bool Decoder::stream_byte(std::uint8_t byte, Output& out)
{
    if (m_marker_pending) {
        m_marker_pending = false;
        // The literal 0x90 becomes the last byte like any other, so 0x90 0x00 0x90 0x05 gives five
        // of them.
        if (byte == 0)
            return produce(kRunMarker, out);
        // The count includes the byte already produced: 0x41 0x90 0x03 adds two copies to make
        // three, and a count of 1 adds none.
        repeat_last(byte - 1u, out);
        return m_phase != Phase::Damaged;
    }
    if (byte == kRunMarker) {
        m_marker_pending = true;
        return true;
    }
    return produce(byte, out);
}

// Whole groups of the data fork that hold neither a marker nor its count,
// straight into the output: the bulk of every file. Stops before the first
// group that needs the run-length state, a character that is no code (line
// ends among them), the group that would complete the fork, or once the
// budget is reached.
std::size_t Decoder::plain_groups(const unsigned char* chars, std::size_t size, Output& out, std::size_t output_budget)
{
    if (m_phase != Phase::Data || m_marker_pending)
        return 0;
    const std::uint64_t length = m_header.data_length;
    std::size_t i = 0;
    for (;;) {
        // Every bound as a count of groups, so the loop below tests only the characters.
        const std::size_t produced = out.produced();
        if (produced >= output_budget || m_data_written + 3 >= length)
            break;
        // Rounded up so that the group reaching the budget is included: 4 bytes left allow 2
        // groups. Adding 2 before the division could overflow with a budget of SIZE_MAX.
        const std::size_t under_budget = (output_budget - produced) / 3 + ((output_budget - produced) % 3 != 0);
        // Leaves at least one fork byte to the slower path, which changes the phase: 10 bytes left
        // allow 3 groups, 9 bytes only 2. The test above keeps the subtraction from wrapping.
        const auto before_end = static_cast<std::size_t>((length - m_data_written - 1) / 3);
        std::size_t room = out.room() / 3;
        if (room == 0) {
            out.flush();
            room = out.room() / 3;
        }
        const std::size_t most = std::min({ (size - i) / 4, under_budget, before_end, room });
        const unsigned char* in = chars + i;
        std::uint8_t* to = out.at();
        std::size_t g = 0;
        for (; g < most; ++g, in += 4, to += 3) {
            const unsigned a = kValues[in[0]], b = kValues[in[1]], c = kValues[in[2]], d = kValues[in[3]];
            if ((a | b | c | d) >= 64)
                break;
            const unsigned word = (a << 18) | (b << 12) | (c << 6) | d;
            const auto b0 = static_cast<std::uint8_t>(word >> 16), b1 = static_cast<std::uint8_t>(word >> 8),
                       b2 = static_cast<std::uint8_t>(word);
            if (b0 == kRunMarker || b1 == kRunMarker || b2 == kRunMarker)
                break;
            to[0] = b0;
            to[1] = b1;
            to[2] = b2;
        }
        if (g > 0) {
            out.added(3 * g);
            // A marker in the next group repeats this byte.
            m_last = to[-1];
            m_data_written += 3 * g;
            m_line_output += 3 * g;
            i += 4 * g;
        }
        // Stopping short means the next group needs the caller. Otherwise a bound was met and all
        // are taken anew, so that a full buffer, for one, is flushed and the work goes on.
        if (g < most || g == 0)
            break;
    }
    return i;
}

DecodeResult Decoder::decode(std::string_view text, std::vector<std::uint8_t>& vector_out, std::size_t output_budget)
{
    if (m_phase == Phase::Done)
        return { DecodeStatus::DataEnd, 0, 0 };
    if (m_phase == Phase::Damaged)
        return { DecodeStatus::HeaderCrcMismatch, 0, 0 };

    const auto* chars = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    Output out(vector_out, m_crc);
    std::size_t i = 0;

    // Codes one complete group and tells what the caller must hear about.
    auto finish_group = [&](unsigned word) -> DecodeStatus {
        // HeaderReady is reported by the group that ends the record, ahead of DataEnd. With an
        // empty fork the CRC may end in that same group; the next call then returns DataEnd
        // without using a character.
        bool had_header = m_phase != Phase::Header;
        std::uint8_t bytes[3] = { static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                                  static_cast<std::uint8_t>(word) };
        out.make_room();
        for (std::uint8_t byte : bytes) {
            if (m_phase == Phase::Done)
                break;
            if (!stream_byte(byte, out))
                return DecodeStatus::HeaderCrcMismatch;
        }
        if (!had_header && m_phase != Phase::Header)
            return DecodeStatus::HeaderReady;
        if (m_phase == Phase::Done)
            return DecodeStatus::DataEnd;
        if (out.produced() >= output_budget)
            return DecodeStatus::OutputFull;
        return DecodeStatus::NeedInput;
    };

    while (i < size) {
        // Line and block ends can split a group. A first line of 64 holds the colon and 63 codes,
        // which is 15 groups and 3 characters, so the code below collects the split group and this
        // path resumes once it is complete.
        if (m_group_fill == 0 && i + 4 <= size) {
            // Whole groups of four characters with nothing between them.
            bool any = false;
            while (i + 4 <= size) {
                const std::size_t plain = plain_groups(chars + i, size - i, out, output_budget);
                if (plain > 0) {
                    i += plain;
                    any = true;
                    if (out.produced() >= output_budget)
                        return { DecodeStatus::OutputFull, i, 0 };
                    if (i + 4 > size)
                        break;
                }
                // Coding this group here also ensures progress: even a budget of 0 uses up one
                // group.
                unsigned a = kValues[chars[i]], b = kValues[chars[i + 1]], c = kValues[chars[i + 2]],
                         d = kValues[chars[i + 3]];
                if ((a | b | c | d) >= 64)
                    break;
                i += 4;
                any = true;
                DecodeStatus status = finish_group((a << 18) | (b << 12) | (c << 6) | d);
                if (status != DecodeStatus::NeedInput)
                    return { status, i, 0 };
            }
            // The last character read was a code, so a line feed coming next is a line end of its
            // own and not the second half of a CR LF pair.
            if (any)
                m_after_cr = false;
            if (i >= size)
                break;
        }
        unsigned char ch = chars[i];
        std::uint8_t value = kValues[ch];
        if (value == kIllegal)
            return { DecodeStatus::IllegalCharacter, i, m_line_output };
        ++i;
        if (value == kSkip) {
            // CR, LF and CR LF each count as one line end. The flag outlives the call, so a pair
            // split between two blocks is still counted once.
            if (ch == '\r' || (ch == '\n' && !m_after_cr)) {
                ++m_line;
                m_line_output = 0;
            }
            m_after_cr = ch == '\r';
            continue;
        }
        m_after_cr = false;
        m_group[m_group_fill++] = value;
        if (m_group_fill == 4) {
            m_group_fill = 0;
            DecodeStatus status = finish_group((unsigned { m_group[0] } << 18) | (unsigned { m_group[1] } << 12) |
                                               (unsigned { m_group[2] } << 6) | m_group[3]);
            if (status != DecodeStatus::NeedInput)
                return { status, i, 0 };
        }
    }
    return { DecodeStatus::NeedInput, i, 0 };
}

CrcCheck Decoder::check_data_crc() const
{
    // The phase is tested because a new decoder holds 0 in both CRCs, which would compare equal
    // before anything was read.
    return m_phase == Phase::Done && m_listed_crc == m_crc.finish() ? CrcCheck::Ok : CrcCheck::Mismatch;
}

DecodedFile DecodeStream(std::string_view text, std::size_t block_size)
{
    DecodedFile file;
    Decoder decoder;
    // An empty block uses no characters and gives NeedInput, so a size of 0 would loop forever.
    block_size = std::max<std::size_t>(block_size, 1);
    std::size_t at = 0;
    for (;;) {
        std::string_view block = text.substr(at, block_size);
        DecodeResult result = decoder.decode(block, file.data);
        at += result.consumed;
        file.status = result.status;
        // Goes on even at the end of the text, as the group that ended the header may have
        // completed the CRC too. substr() accepts a position equal to the size and gives an empty
        // block.
        if (result.status == DecodeStatus::HeaderReady || result.status == DecodeStatus::OutputFull)
            continue;
        if (result.status == DecodeStatus::IllegalCharacter) {
            std::size_t drop = static_cast<std::size_t>(std::min<std::uint64_t>(result.rollback, file.data.size()));
            file.data.resize(file.data.size() - drop);
            break;
        }
        // Text that ends too early leaves the status at NeedInput, and the CRC check then gives
        // Mismatch.
        if (result.status != DecodeStatus::NeedInput || at >= text.size())
            break;
    }
    file.header = decoder.header();
    file.data_crc = decoder.check_data_crc();
    return file;
}

} // namespace codecs::binhex
