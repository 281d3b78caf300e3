// Code type 6: BOO, the name line and then data lines up to the end of the input.
#include <decode/decode_texts.h>
#include <formats/boo.h>

#include <codecs/boo.h>

#include <decode/decode_pass.h>
#include <decode/output_naming.h>
#include <decode/pass_support.h>
#include <decode/text_reader.h>

#include <optional>
#include <vector>

namespace vme::boo {

using namespace vme::decode;

namespace {

// A longer line is read in pieces.
constexpr std::size_t kMaxLine = std::size_t { 1 } << 20;

class BooPass final : public LinePass {
public:
    explicit BooPass(DecodeSession& session)
        : LinePass(session)
    {
    }

    Start find_start(bool repeated) override;
    DataEnd decode_data() override;
    bool finish_file(DataEnd end) override;
    bool one_file_per_input() const override { return true; }

private:
    bool take_plain_line(Line& line);
    bool decode_line(const Line& line);
    void damaged(codecs::boo::LineStatus status, const Line& line);

    codecs::boo::Decoder m_decoder;
    // A line's bytes that did not fit the output buffer's free part.
    std::vector<std::uint8_t> m_bytes;
};

bool BooPass::finish_file(DataEnd)
{
    m_s.close_file();
    return m_s.input_ready();
}

DecodePass::Start BooPass::find_start(bool)
{
    DecodeSession& s = m_s;
    s.header_name() = std::string(kSearchingName);
    s.post_update();
    s.set_attributes(kAttrArchive);
    std::string name;
    while (!m_in.empty() && !m_in.end_of_input()) {
        name = codecs::boo::NameFromLine(m_lines.take(255).text);
        if (!name.empty())
            break;
        if (!m_lines.next_line())
            break;
    }
    if (name.empty()) {
        s.tell(message_box(texts::warning_1901_nothing_to_decode, kMbIconWarning, kSoundWarning, kLevelHigh), true);
        s.record(-1901);
        s.set_input_ready(false);
        s.close_abort();
        return Start::NotFound;
    }
    s.header_name() = name;
    if (s.repairing() ? !accept_repaired_output_name(s, 1900) : !s.decide_output_name(0))
        return Start::Skipped;
    m_lines.next_line();
    if (!s.open_output())
        return Start::Skipped;
    return Start::Found;
}

DecodePass::DataEnd BooPass::decode_data()
{
    DecodeSession& s = m_s;
    while (!m_in.empty() && !m_in.end_of_input()) {
        Line line;
        if (!take_plain_line(line)) {
            line = m_lines.take(kMaxLine);
            if (!line.text.empty() && !decode_line(line))
                return DataEnd::Broken;
        }
        switch (poll_interrupts(s)) {
        case Interrupt::Quit:
            return DataEnd::Quit;
        case Interrupt::Stopped:
            return DataEnd::Stopped;
        case Interrupt::None:
            break;
        }
        if ((line.has_break || line.text.empty()) && !m_lines.next_line_after(line))
            break;
    }
    s.set_complete();
    return DataEnd::Complete;
}

// The usual data line, taken and decoded where it lies: whole groups of
// code characters, the line length long, its line end in the block, its
// bytes fitting the output buffer. The cursor stays on its start, where
// next_line_after steps over it and its line ends in the block. False
// (nothing taken or kept) for any other line.
bool BooPass::take_plain_line(Line& line)
{
    constexpr std::size_t length = codecs::boo::kLineLength;
    const std::span<const unsigned char> rest = m_in.rest_of_block();
    const std::span<unsigned char> room = direct_output_room(m_s);
    if (rest.size() <= length || !is_line_break(rest[length]) || length / 4 * 3 > room.size())
        return false;
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), length);
    const std::size_t bytes = m_decoder.decode_plain_line(text, room.data());
    if (bytes == 0)
        return false;
    m_s.commit_output(bytes);
    m_s.set_complete();
    line = Line { text, length, true, true, m_in.position() };
    return true;
}

// Any other line: its bytes straight into the output buffer when they fit
// there, else through emit. False when the line was damaged or a flush
// failed.
bool BooPass::decode_line(const Line& line)
{
    DecodeSession& s = m_s;
    codecs::boo::Decoder::Decoded decoded = m_decoder.decode_line(line.text, direct_output_room(s));
    if (decoded.status == codecs::boo::LineStatus::NoRoom) {
        m_bytes.clear();
        decoded.status = m_decoder.decode_line(line.text, m_bytes);
    } else {
        s.commit_output(decoded.bytes);
    }
    if (decoded.status != codecs::boo::LineStatus::Decoded) {
        damaged(decoded.status, line);
        return false;
    }
    const bool kept = emit(s, m_bytes);
    m_bytes.clear();
    if (kept)
        s.set_complete();
    return kept;
}

// The damaged line was taken back whole; the file ends before it.
void BooPass::damaged(codecs::boo::LineStatus status, const Line& line)
{
    DecodeSession& s = m_s;
    const bool premature = status == codecs::boo::LineStatus::PrematureEnd;
    if (s.host().report_open())
        s.report(std::string(premature ? texts::error_1902_premature_eof_at_line : texts::error_1901_illegal_character_at_line)
            + where(m_decoder.line_number(), s));
    s.record(premature ? 1902 : 1901);
    s.set_input_ready(false);
    s.mark_repair_point();
    if (s.kind() != InputKind::Clipboard)
        s.report_bad_line(line.start, false);
}

} // namespace

void decode_boo(DecodeSession& session, std::uint64_t free_memory)
{
    if (!enough_memory(session, free_memory, 1903))
        return;
    BooPass pass(session);
    run_decode_pass(session, pass);
}

} // namespace vme::boo
