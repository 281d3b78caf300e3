// Code type 6: BOO, the name line and then data lines up to the end of the input.
#include "decode_common.h"

#include <mac/mac_passes.h>

#include <codecs/boo.h>

#include <decode/output_naming.h>

#include <vector>

namespace vme::mac {

using namespace vme::decode;
using namespace vme::mac::detail;

namespace {

// A longer line is read in pieces.
constexpr std::size_t kMaxLine = std::size_t { 1 } << 20;

// One object decodes one input: run finds the name line, opens the output and feeds the data lines
// to m_decoder, which keeps its line number from call to call. The session is held by reference
// and must outlive the pass.
class BooPass {
public:
    explicit BooPass(DecodeSession& session)
        : m_s(session)
        , m_in(session.input())
    {
    }
    void run();

private:
    // Skipped means a name was found but no output was opened; run then writes just the summary,
    // with no closing result line.
    enum class Found { Name, Skipped, NotFound };
    enum class DataEnd { Complete, Damaged, Stopped, Quit };

    Found find_start();
    DataEnd decode_lines();
    void damaged(codecs::boo::LineStatus status, const InputLine& line);

    DecodeSession& m_s;
    InputBlockStore& m_in;
    codecs::boo::Decoder m_decoder;
    std::vector<std::uint8_t> m_bytes;
};

void BooPass::run()
{
    DecodeSession& s = m_s;
    s.engine().clear_requests();
    s.set_input_ready(true);
    s.set_all_files_ok(true);
    if (!s.open_input()) {
        s.set_input_ready(false);
        s.report("File decode unsuccessful...\r\n===");
        s.summary();
        return;
    }
    const Found found = find_start();
    if (found == Found::NotFound) {
        s.set_input_ready(false);
        s.report("File decode unsuccessful...\r\n===");
    } else if (found == Found::Name) {
        const DataEnd end = decode_lines();
        // Quit leaves before close_file, the summary and free_input; quit_job takes their place.
        // The other ends share the path below.
        if (end == DataEnd::Quit) {
            s.quit_job();
            return;
        }
        s.close_file();
        // The input-ready flag doubles as the success flag: damaged() clears it, so the result
        // line depends on it and not on the DataEnd value.
        if (s.input_ready()) {
            s.report("File(s) decoded ok...\r\n===");
        } else {
            s.report("File(s) may not have decoded correctly!\r\n===");
            s.set_all_files_ok(false);
        }
    }
    s.summary();
    s.free_input();
}

BooPass::Found BooPass::find_start()
{
    DecodeSession& s = m_s;
    s.header_name() = std::string(kSearchingName);
    s.post_update();
    s.set_attributes(kAttrArchive);
    std::string name;
    while (!m_in.empty() && !m_in.end_of_input()) {
        // A line over 255 characters is tested in pieces, because next_line skips nothing while
        // the cursor is inside a line: 600 characters are tried as 255, 255 and 90.
        name = codecs::boo::NameFromLine(read_line(m_in, 255).text);
        if (!name.empty())
            break;
        if (!next_line(m_in))
            break;
    }
    // This covers both an empty input, where the loop never ran, and one that ended without a name
    // line.
    if (name.empty()) {
        s.tell(box("WARNING VME1901: Nothing to Decode!", kMbIconWarning, kSoundWarning, kLevelHigh), true);
        s.record(-1901);
        s.set_input_ready(false);
        s.close_abort();
        return Found::NotFound;
    }
    s.header_name() = name;
    // A repair already has its output file, so the name is compared with that file instead of
    // being decided anew. Both ways need header_name set first.
    if (s.repairing() ? !accept_repair_name(s, 1900) : !s.decide_output_name(0))
        return Found::Skipped;
    // The result is ignored on purpose of the flow: with no data after the name, decode_lines
    // finds the input ended and returns Complete.
    next_line(m_in);
    if (!s.open_output())
        return Found::Skipped;
    return Found::Name;
}

BooPass::DataEnd BooPass::decode_lines()
{
    DecodeSession& s = m_s;
    while (!m_in.empty() && !m_in.end_of_input()) {
        const InputLine line = read_line(m_in, kMaxLine);
        if (!line.text.empty()) {
            m_bytes.clear();
            const codecs::boo::LineStatus status = m_decoder.decode_line(line.text, m_bytes);
            if (status != codecs::boo::LineStatus::Decoded) {
                damaged(status, line);
                // The line's bytes have not been passed to emit yet, so the output holds the lines
                // before it and nothing of this one.
                return DataEnd::Damaged;
            }
            if (!emit(s, m_bytes))
                return DataEnd::Damaged;
            s.set_complete();
        }
        // Requests are checked once per line or piece, after its bytes are in the buffer, so a
        // stop or quit never splits one.
        switch (poll_interrupts(s)) {
        case Interrupt::Quit:
            return DataEnd::Quit;
        case Interrupt::Stopped:
            return DataEnd::Stopped;
        case Interrupt::None:
            break;
        }
        // A piece cut at kMaxLine has text but no break, and the next read must go on from the
        // cursor. Empty text moves on as well, or the loop could stay on the same spot.
        if ((line.has_break || line.text.empty()) && !next_line(m_in))
            break;
    }
    s.set_complete();
    return DataEnd::Complete;
}

// The damaged line was taken back whole; the file ends before it.
void BooPass::damaged(codecs::boo::LineStatus status, const InputLine& line)
{
    DecodeSession& s = m_s;
    // Any status other than Decoded and PrematureEnd is reported as an illegal character, 1901.
    const bool premature = status == codecs::boo::LineStatus::PrematureEnd;
    if (s.host().report_open())
        s.report(std::string(premature ? "ERROR VME1902: Premature EOF at line # " : "ERROR VME1901: Illegal character at line # ")
            + where(m_decoder.line_number(), s));
    s.record(premature ? 1902 : 1901);
    s.set_input_ready(false);
    s.mark_repair_point();
    if (s.kind() != InputKind::Clipboard)
        s.report_bad_line(line.start, false);
}

} // namespace

void decode_boo(DecodeSession& session, const MacContext& context)
{
    // When memory is short, enough_memory has already written the message and the summary, so
    // there is nothing left to do here.
    if (enough_memory(session, context.free_memory(), 1903))
        BooPass(session).run();
}

} // namespace vme::mac
