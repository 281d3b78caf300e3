// Code type 6: BOO, the name line and then data lines up to the end of the input.
#include <decode/decode_texts.h>
#include <formats/boo.h>

#include <codecs/boo.h>

#include <decode/decode_pass.h>
#include <decode/line_cursor.h>
#include <decode/output_naming.h>
#include <decode/pass_support.h>

#include <vector>

namespace vme::boo {

using namespace vme::decode;

namespace {

// A longer line is read in pieces.
constexpr std::size_t kMaxLine = std::size_t { 1 } << 20;

class BooPass final : public DecodePass {
public:
    explicit BooPass(DecodeSession& session)
        : m_s(session)
        , m_in(session.input())
        , m_lines(session.input())
    {
    }

    Start find_start(bool repeated) override;
    DataEnd decode_data() override;
    bool finish_file(DataEnd end) override;
    bool one_file_per_input() const override { return true; }

private:
    using Line = LineCursor::Line;

    void damaged(codecs::boo::LineStatus status, const Line& line);

    DecodeSession& m_s;
    InputBlockStore& m_in;
    LineCursor m_lines;
    codecs::boo::Decoder m_decoder;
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
        const Line line = m_lines.take(kMaxLine);
        if (!line.text.empty()) {
            m_bytes.clear();
            const codecs::boo::LineStatus status = m_decoder.decode_line(line.text, m_bytes);
            if (status != codecs::boo::LineStatus::Decoded) {
                damaged(status, line);
                return DataEnd::Broken;
            }
            if (!emit(s, m_bytes))
                return DataEnd::Broken;
            s.set_complete();
        }
        switch (poll_interrupts(s)) {
        case Interrupt::Quit:
            return DataEnd::Quit;
        case Interrupt::Stopped:
            return DataEnd::Stopped;
        case Interrupt::None:
            break;
        }
        if ((line.has_break || line.text.empty()) && !m_lines.next_line())
            break;
    }
    s.set_complete();
    return DataEnd::Complete;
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
