// Code type 4: BinHex 4.0 texts found by their banner and opening colon;
// the header record checked, the data fork written and its CRC checked.
#include <decode/decode_texts.h>
#include <formats/binhex.h>

#include <codecs/binhex.h>

#include <decode/decode_pass.h>
#include <decode/output_naming.h>
#include <decode/pass_support.h>
#include <decode/text_reader.h>

#include <text/ascii.h>

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

namespace vme::binhex {

using namespace vme::decode;
namespace bh = codecs::binhex;
using text::to_lower;
using text::to_upper;

namespace {

// Upper bound on the characters handed over per feed. A text without line breaks therefore still
// returns to decode_data's interrupt poll after at most 4096 characters.
constexpr std::size_t kChunk = 4096;
constexpr std::size_t kOutputBudget = 8192;
// Flushed at the start of a text line above this, the buffer holds the whole
// output of the next line (a 64-character line gives at most 6096 bytes), so
// a damaged line can be taken back whole.
constexpr std::size_t kLineStartFlush = kOutputFlushMark - kOutputBudget;
// Kept in upper case because find_start raises the line's letters before comparing. As just the
// start is compared, whatever follows BINHEX on the banner line may vary.
constexpr std::string_view kBannerStart = "(THIS FILE MUST BE CONVERTED WITH BINHEX";

// One decoder carries a text through the whole pass. find_start replaces it, decode_header runs it
// up to the end of the header record, decode_data goes on with the same object, and finish_file
// asks it for the data CRC. These steps depend on that order, since each continues from the
// decoder state and cursor the step before left.
class BinHexPass final : public LinePass {
public:
    explicit BinHexPass(DecodeSession& session)
        : LinePass(session)
    {
    }

    Start find_start(bool repeated) override;
    DataEnd decode_data() override;
    bool finish_file(DataEnd end) override;

private:
    // Callers look at the status before `exhausted`: the last piece of the input can also be the
    // one that completes the header or the data.
    struct Fed {
        bh::DecodeResult result;
        bool exhausted { false };
    };

    Fed feed(bh::Decoder& decoder, std::vector<std::uint8_t>& out);
    Start decode_header();
    bool take_header();
    void illegal_character();
    void check_data_crc();

    bh::Decoder m_decoder;
    // Data fork bytes decoded but not yet emitted. The header phase can already leave some here,
    // which take_header writes once the output is open.
    std::vector<std::uint8_t> m_bytes;
    // Start of the line being fed, kept so that illegal_character can report where the damaged
    // line begins. For the first line it is the position of the opening colon.
    InputPosition m_line_start { 0 };
    // True when the last character used was a CR or LF. decode_data flushes early just at such
    // points.
    bool m_at_line_start { false };
};

// Hands the decoder the characters up to the next line end and puts the
// cursor after those it used.
BinHexPass::Fed BinHexPass::feed(bh::Decoder& decoder, std::vector<std::uint8_t>& out)
{
    Fed fed;
    if (m_in.empty() || m_in.end_of_input()) {
        fed.exhausted = true;
        return fed;
    }
    // The characters up to and with the next CR or LF, at most kChunk,
    // taken where they lie in the input block (a line that runs on into the
    // next block is fed in two pieces).
    const InputPosition start = m_in.position();
    const std::span<const unsigned char> rest = m_in.rest_of_block();
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), std::min(rest.size(), kChunk));
    const std::size_t lf = text.find('\n');
    // The earlier of CR and LF ends the piece. For "ab\r\ncd", lf is 3 and the search before it
    // finds the CR at 2, so the chunk is "ab\r". The LF then forms a one-character chunk of the
    // next feed, which moves m_line_start past it as well.
    const std::size_t line_end = std::min(lf, text.substr(0, lf).find('\r')); // npos: none in the piece
    const bool ends_in_break = line_end != std::string_view::npos;
    const std::string_view chunk = ends_in_break ? text.substr(0, line_end + 1) : text;
    fed.result = decoder.decode(chunk, out, kOutputBudget);
    const std::size_t used = fed.result.consumed;
    // The line start moves on just when the decoder used the break too. If it stops earlier, the
    // old value still names the line being worked on.
    if (ends_in_break && used == chunk.size())
        m_line_start = start + used;
    // The cursor goes past the characters used; past the block's last one
    // it moves on into the next block (at the input's end it stays there).
    if (used < rest.size())
        m_in.skip_in_block(used);
    else {
        m_in.skip_in_block(used - 1);
        m_in.advance();
    }
    m_at_line_start = used > 0 && (chunk[used - 1] == '\n' || chunk[used - 1] == '\r');
    // Asked after the cursor has moved, and true just when nothing of the chunk is left over
    // either, so characters the decoder has not used are not taken for the end.
    fed.exhausted = used == chunk.size() && m_in.end_of_input();
    return fed;
}

bool BinHexPass::finish_file(DataEnd end)
{
    // A stopped pass, or one whose input_ready was cleared as illegal_character does, gets no CRC
    // check, but its file is closed all the same. Data that broke off because the text ended is
    // still checked.
    if (end != DataEnd::Stopped && m_s.input_ready())
        check_data_crc();
    m_s.close_file();
    return m_s.input_ready();
}

DecodePass::Start BinHexPass::find_start(bool repeated)
{
    DecodeSession& s = m_s;
    // A fresh decoder and an empty buffer keep the header, CRC state and bytes of an earlier text
    // out of this one.
    m_decoder = bh::Decoder {};
    m_bytes.clear();
    s.set_attributes(kAttrArchive);
    s.header_name() = std::string(kSearchingName);
    s.post_update();
    // A colon counts just after the banner has been seen, so earlier lines that start with one are
    // passed over. Once set, the flag holds for the rest of this search, and other lines may stand
    // between banner and colon.
    bool banner = false;
    bool found = false;
    while (!m_in.empty() && !m_in.end_of_input()) {
        if (s.engine().quit_requested())
            return Start::Quit;
        const unsigned char c = m_in.current();
        if (c == '(') {
            const std::string words = read_word_line(m_in, 255, false).text;
            // substr clips to the shorter length, so a line shorter than the banner text simply
            // compares unequal.
            if (to_upper(std::string_view(words).substr(0, kBannerStart.size())) == kBannerStart)
                banner = true;
        } else if (c == ':' && banner) {
            found = true;
            break;
        } else if (c == 'C' || c == 'c') {
            const std::string name = read_until_char(m_in, 255, ':');
            if (to_upper(name) == "CONTENT-DISPOSITION:") {
                const std::string value = read_header_value(m_in, 255);
                if (to_upper(value).find("X-DOS-ATTRIBUTES") != std::string::npos) {
                    // When the tag does not parse, the archive attribute set at the start of the
                    // search stays in force.
                    if (auto tags = parse_attribute_tags(attribute_tag_of(value))) {
                        s.set_attributes(tags->attributes);
                        s.report(tags->report);
                    }
                }
            }
        }
        if (!m_lines.next_line())
            break;
    }
    if (!found) {
        // In auto mode or on a repeated search, finding nothing ends without a message and leaves
        // input_ready as it was. Otherwise -300 is recorded and input_ready is cleared.
        if (!repeated && !s.auto_mode()) {
            s.tell(message_box(texts::warning_0300_nothing_to_decode, kMbIconWarning, kSoundWarning, kLevelHigh), true);
            s.record(-300);
            s.set_input_ready(false);
        }
        s.close_abort();
        return Start::NotFound;
    }
    // Past the colon: the coded stream starts.
    m_line_start = m_in.position();
    // The line start is taken before this step, so damage in the first line is reported from the
    // colon on.
    m_in.advance();
    return decode_header();
}

// Feeds pieces until the header record is complete or has failed; statuses without a case of their
// own just ask for the next piece. Each failing way out calls close_abort and answers Skipped,
// with input_ready cleared.
DecodePass::Start BinHexPass::decode_header()
{
    DecodeSession& s = m_s;
    for (;;) {
        const Fed fed = feed(m_decoder, m_bytes);
        switch (fed.result.status) {
        case bh::DecodeStatus::HeaderReady:
            return take_header() ? Start::Found : Start::Skipped;
        case bh::DecodeStatus::HeaderCrcMismatch: {
            const bh::Header& header = m_decoder.header();
            if (s.host().report_open()) {
                s.report(texts::error_0301_file_header_crcs_do_not_match);
                s.report("CRC listed in file: " + std::to_string(header.listed_crc));
                s.report("CRC calculated by Velmora: " + std::to_string(header.computed_crc));
            }
            s.tell(message_box(texts::error_0301_file_header_crcs_check_encoded_file, kMbIconError, kSoundError,
                       kLevelEvery),
                false);
            s.record(301);
            s.set_input_ready(false);
            s.close_abort();
            return Start::Skipped;
        }
        case bh::DecodeStatus::IllegalCharacter:
            illegal_character();
            s.close_abort();
            return Start::Skipped;
        default:
            break;
        }
        if (fed.exhausted) {
            // The text ended inside the header record: it cannot be checked.
            s.tell(message_box(texts::error_0301_file_header_crcs_check_encoded_file, kMbIconError, kSoundError,
                       kLevelEvery),
                true);
            s.record(301);
            s.set_input_ready(false);
            s.close_abort();
            return Start::Skipped;
        }
    }
}

bool BinHexPass::take_header()
{
    DecodeSession& s = m_s;
    const bh::Header& header = m_decoder.header();
    if (s.host().report_open()) {
        s.report("BinHex Header Information:");
        s.report("   FileName: " + header.name + " ; Flags: " + std::to_string(header.flags));
        s.report("   File Type: " + std::string(header.finder.type.begin(), header.finder.type.end()) + " ; Creator: "
            + std::string(header.finder.creator.begin(), header.finder.creator.end()));
        s.report("   Data Length: " + std::to_string(header.data_length) + " ; Resource Length: "
            + std::to_string(header.resource_length));
    }
    s.header_name() = to_lower(header.name);
    // Both ways of settling the name can refuse. No output has been opened at that point, and
    // decode_header turns the false into Skipped.
    if (s.repairing() ? !accept_repaired_output_name(s, 302) : !s.decide_output_name(0))
        return false;
    if (!s.open_output())
        return false;
    // Data bytes that followed the header in the same characters.
    const bool kept = emit(s, m_bytes);
    m_bytes.clear();
    // The output is already open here, so a failed write still counts the header as taken. The
    // cleared input_ready makes finish_file leave out the CRC check and return false.
    if (!kept)
        s.set_input_ready(false);
    return true;
}

DecodePass::DataEnd BinHexPass::decode_data()
{
    DecodeSession& s = m_s;
    for (;;) {
        switch (poll_interrupts(s)) {
        case Interrupt::Quit:
            return DataEnd::Quit;
        case Interrupt::Stopped:
            return DataEnd::Stopped;
        case Interrupt::None:
            break;
        }
        // Flushing in the middle of a line would put its first bytes beyond the rollback below,
        // which can just lower the buffer's fill.
        if (m_at_line_start && s.fill() > kLineStartFlush && !s.flush_output(true))
            return DataEnd::Broken;
        const Fed fed = feed(m_decoder, m_bytes);
        // Emitted before the status is judged: the last piece may carry data along with its end
        // status, and the rollback is taken off a buffer that already holds this piece.
        const bool kept = emit(s, m_bytes);
        m_bytes.clear();
        // Covers a text with at least one data byte. An empty data fork stays at zero here and is
        // marked by the DataEnd case instead.
        if (m_decoder.data_written() > 0)
            s.set_complete();
        if (!kept)
            return DataEnd::Broken;
        switch (fed.result.status) {
        case bh::DecodeStatus::DataEnd:
            s.set_complete();
            return DataEnd::Complete;
        case bh::DecodeStatus::IllegalCharacter: {
            // The damaged line is not written.
            const auto drop = static_cast<std::size_t>(std::min<std::uint64_t>(fed.result.rollback, s.fill()));
            s.set_fill(s.fill() - drop);
            illegal_character();
            return DataEnd::Broken;
        }
        case bh::DecodeStatus::HeaderReady:
        case bh::DecodeStatus::HeaderCrcMismatch:
            return DataEnd::Broken;
        default:
            break;
        }
        if (fed.exhausted)
            return DataEnd::Broken;
    }
}

// Serves header and data alike. It leaves closing to the callers, because decode_header must abort
// the file while decode_data returns Broken. Clipboard input gets no bad-line report.
void BinHexPass::illegal_character()
{
    DecodeSession& s = m_s;
    if (s.host().report_open())
        s.report(texts::error_0300_illegal_character_at_line + where(m_decoder.line(), s));
    s.record(300);
    s.set_input_ready(false);
    s.mark_repair_point();
    if (s.kind() != InputKind::Clipboard)
        s.report_bad_line(m_line_start, false);
}

void BinHexPass::check_data_crc()
{
    DecodeSession& s = m_s;
    if (m_decoder.check_data_crc() == bh::CrcCheck::Ok) {
        s.report("File CRC ok.");
        return;
    }
    report_checksum_mismatch(s,
        { texts::error_0305_file_data_crcs_do_not_match, "CRC listed in file: " + std::to_string(m_decoder.listed_data_crc()),
            "CRC calculated by Velmora: " + std::to_string(m_decoder.computed_data_crc()),
            texts::error_0305_file_data_crcs_check_encoded_file, 305 });
}

} // namespace

void decode_binhex(DecodeSession& session, std::uint64_t free_memory)
{
    if (!enough_memory(session, free_memory, 303))
        return;
    BinHexPass pass(session);
    run_decode_pass(session, pass);
}

} // namespace vme::binhex
