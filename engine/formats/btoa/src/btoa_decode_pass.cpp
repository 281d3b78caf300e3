// Code type 5: btoa 4.0 and 5.2 texts from their "Begin" line to the
// "xbtoa End" line, with line, character and checksum tests and the output
// cut to the listed size.
#include <decode/decode_texts.h>
#include <formats/btoa.h>

#include <codecs/btoa.h>

#include <decode/decode_pass.h>
#include <decode/output_naming.h>
#include <decode/pass_support.h>
#include <decode/text_reader.h>

#include <text/ascii.h>

#include <optional>
#include <vector>

namespace vme::btoa {

using namespace vme::decode;
namespace bt = codecs::btoa;
using text::to_lower;
using text::to_upper;

namespace {

// A line longer than this is read in pieces; a btoa line holds at most 255 characters.
constexpr std::size_t kMaxLine = 4096;

class BtoaPass final : public LinePass {
public:
    explicit BtoaPass(DecodeSession& session)
        : LinePass(session)
    {
    }

    Start find_start(bool repeated) override;
    DataEnd decode_data() override;
    bool finish_file(DataEnd end) override;

private:
    bool take_digit_lines(Line& line, bt::LineStatus& status, std::size_t& kept);
    bool take_digit_line(Line& line, bt::LineStatus& status, std::size_t& kept);
    bt::LineStatus decode_line(std::string_view text, std::size_t& kept);
    void header_field(const std::string& field, bool& name_known);
    bool too_long(Line& line);
    void examine_end_line();

    std::optional<bt::Decoder> m_decoder;
    // Decoded bytes that did not go straight into the output buffer.
    std::vector<std::uint8_t> m_bytes;
    std::string m_end_line;
};

bool BtoaPass::finish_file(DataEnd end)
{
    if (end == DataEnd::Complete && m_s.input_ready())
        examine_end_line();
    m_s.close_file();
    return m_s.input_ready();
}

// A Content-Type or Content-Disposition header before the begin line.
void BtoaPass::header_field(const std::string& field, bool& name_known)
{
    DecodeSession& s = m_s;
    const std::string name = to_upper(field);
    if (name != "CONTENT-TYPE:" && name != "CONTENT-DISPOSITION:")
        return;
    std::string value = read_header_value(m_in, 255);
    std::vector<std::string> words;
    while (!value.empty() && words.size() < 64) {
        std::string word = take_word(value, 255);
        if (!word.empty())
            words.push_back(word);
    }
    auto take_name = [&](const std::string& word) {
        if (name_known)
            return;
        const ParamResult param = param_value(word, 255);
        if (param.usable && !param.value.empty()) {
            s.header_name() = to_lower(param.value);
            name_known = true;
        }
    };
    if (name == "CONTENT-TYPE:") {
        for (const std::string& word : words) {
            if (to_upper(word).starts_with("NAME")) {
                take_name(word);
                break;
            }
        }
        return;
    }
    if (words.empty() || (to_upper(words.front()) != "ATTACHMENT" && to_upper(words.front()) != "INLINE"))
        return;
    for (const std::string& word : words) {
        const std::string up = to_upper(word);
        if (up.starts_with("FILE")) {
            take_name(word);
        } else if (up.starts_with("X-DOS-ATTRIBUTES")) {
            if (auto tags = parse_attribute_tags(param_value(word, 255).value)) {
                s.set_attributes(tags->attributes);
                s.report(tags->report);
            }
        }
    }
}

DecodePass::Start BtoaPass::find_start(bool repeated)
{
    DecodeSession& s = m_s;
    m_decoder.reset();
    m_end_line.clear();
    s.set_attributes(kAttrArchive);
    s.header_name() = std::string(kSearchingName);
    s.post_update();
    bool name_known = false;
    std::optional<bt::BeginInfo> begin;
    while (!m_in.empty() && !m_in.end_of_input()) {
        if (s.engine().quit_requested())
            return Start::Quit;
        const unsigned char c = m_in.current();
        if (c == 'x') {
            begin = bt::ParseBeginLine(m_lines.take(kMaxLine).text);
            if (begin)
                break;
        } else if (c == 'C' || c == 'c') {
            header_field(read_until_char(m_in, 255, ':'), name_known);
        }
        if (!m_lines.next_line())
            break;
    }
    if (!begin) {
        if (!repeated && !s.auto_mode()) {
            s.tell(message_box(texts::warning_1800_nothing_to_decode, kMbIconWarning, kSoundWarning, kLevelHigh), true);
            s.record(-1800);
            s.set_input_ready(false);
        }
        s.close_abort();
        return Start::NotFound;
    }
    if (begin->version == bt::Version::V52 && !begin->name.empty())
        s.header_name() = begin->name;
    if (s.repairing() ? !accept_repaired_output_name(s, 1801) : !s.decide_output_name(0))
        return Start::Skipped;
    m_lines.next_line();
    if (!s.open_output())
        return Start::Skipped;
    m_decoder.emplace(begin->version, begin->line_length);
    return Start::Found;
}

DecodePass::DataEnd BtoaPass::decode_data()
{
    DecodeSession& s = m_s;
    bt::Decoder& decoder = *m_decoder;
    for (;;) {
        // At the end of the input the line is no data line: the end line is missing.
        const bool ended = m_in.empty() || m_in.end_of_input();
        Line line;
        m_bytes.clear();
        std::size_t kept = 0;
        bt::LineStatus status = bt::LineStatus::NotData;
        if (!ended && !take_digit_lines(line, status, kept) && !take_digit_line(line, status, kept)) {
            line = m_lines.take(kMaxLine);
            status = decode_line(line.text, kept);
        }
        switch (status) {
        case bt::LineStatus::NotData: {
            const std::size_t first = line.text.find_first_not_of(' ');
            const std::string text(line.text.substr(first == std::string_view::npos ? line.text.size() : first));
            if (text.starts_with("xbtoa")) {
                m_end_line = text;
                s.set_complete();
                return DataEnd::Complete;
            }
            if (s.host().report_open())
                s.report(texts::error_1803_premature_eof_at_line + where(decoder.line_number(), s));
            s.record(1803);
            s.set_input_ready(false);
            s.mark_repair_point();
            return DataEnd::Broken;
        }
        case bt::LineStatus::TooLong:
            if (!too_long(line))
                return DataEnd::Broken;
            break;
        case bt::LineStatus::IllegalCharacter:
            if (s.host().report_open())
                s.report(texts::error_1805_illegal_character_at_line + where(decoder.line_number(), s));
            s.record(1805);
            s.set_input_ready(false);
            s.mark_repair_point();
            if (s.kind() != InputKind::Clipboard)
                s.report_bad_line(line.start, false);
            return DataEnd::Broken;
        case bt::LineStatus::LineChecksumMismatch:
            s.tell(message_box(texts::error_1800_encoded_line + std::to_string(decoder.line_number())
                           + " checksums do not match...disabling analysis...",
                       kMbIconError, kSoundError, kLevelHigh),
                true);
            s.record(1800);
            s.set_input_ready(false);
            if (s.kind() != InputKind::Clipboard)
                s.report_bad_line(line.start, false);
            break;
        case bt::LineStatus::Decoded:
            break;
        }
        if (!emit(s, m_bytes))
            return DataEnd::Broken;
        if (kept > 0 || !m_bytes.empty())
            s.set_complete();
        switch (poll_interrupts(s)) {
        case Interrupt::Quit:
            return DataEnd::Quit;
        case Interrupt::Stopped:
            return DataEnd::Stopped;
        case Interrupt::None:
            break;
        }
        // A line cut at kMaxLine goes on as the next line; otherwise move past the line end.
        if (line.has_break || m_in.end_of_input() || status == bt::LineStatus::TooLong)
            m_lines.next_line();
    }
}

// The run of usual data lines from the cursor on inside its block, each
// decoded where it lies as take_digit_line decodes it, with a single line
// end (LF or CR LF) and the next line's first byte in the block behind it.
// The cursor stops on the first line that is anything else, for the lines
// one by one; it never leaves the block, so the run ends before the output
// buffer needs a flush. A line whose check character does not match ends
// the run taken, as take_digit_line leaves it (true).
bool BtoaPass::take_digit_lines(Line& line, bt::LineStatus& status, std::size_t& kept)
{
    DecodeSession& s = m_s;
    bt::Decoder& decoder = *m_decoder;
    const auto length = static_cast<std::size_t>(decoder.line_length());
    const std::span<const unsigned char> rest = m_in.rest_of_block();
    const unsigned char* const start = rest.data();
    const unsigned char* const end = start + rest.size();
    const unsigned char* p = start;
    bool decoded = false;
    bool taken = false;
    while (static_cast<std::size_t>(end - p) > length + 2 && !s.buffer_needs_flush()) {
        const unsigned char* next = p + length;
        if (next[0] == kLineFeed && !is_line_break(next[1]))
            next += 1;
        else if (next[0] == kCarriageReturn && next[1] == kLineFeed && next + 2 < end && !is_line_break(next[2]))
            next += 2;
        else
            break;
        const std::span<unsigned char> room = s.output_room();
        if (bt::Decoder::MaxBytes(length) > room.size())
            break;
        const std::string_view text(reinterpret_cast<const char*>(p), length);
        const bt::Decoder::Decoded line_decoded = decoder.decode_digit_line(text, room.data());
        if (line_decoded.status == bt::LineStatus::NotData)
            break;
        s.commit_output(line_decoded.bytes);
        decoded |= line_decoded.bytes > 0;
        if (line_decoded.status != bt::LineStatus::Decoded) {
            m_in.skip_in_block(static_cast<std::size_t>(p - start));
            line = Line { text, length, true, true, m_in.position() };
            m_in.skip_in_block(length);
            status = line_decoded.status;
            kept = line_decoded.bytes;
            taken = true;
            break;
        }
        p = next;
    }
    if (!taken)
        m_in.skip_in_block(static_cast<std::size_t>(p - start));
    if (decoded)
        s.set_complete();
    return taken;
}

// The usual data line, taken and decoded where it lies: digits only, the
// line length long, its line end in the block, its bytes fitting the
// output buffer. The cursor stays on its line end, as take leaves it. False
// (nothing taken or decoded) for any other line.
bool BtoaPass::take_digit_line(Line& line, bt::LineStatus& status, std::size_t& kept)
{
    const auto length = static_cast<std::size_t>(m_decoder->line_length());
    const std::span<const unsigned char> rest = m_in.rest_of_block();
    const std::span<unsigned char> room = direct_output_room(m_s);
    if (rest.size() <= length || !is_line_break(rest[length]) || bt::Decoder::MaxBytes(length) > room.size())
        return false;
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), length);
    const bt::Decoder::Decoded decoded = m_decoder->decode_digit_line(text, room.data());
    if (decoded.status == bt::LineStatus::NotData)
        return false;
    m_s.commit_output(decoded.bytes);
    kept = decoded.bytes;
    status = decoded.status;
    line = Line { text, length, true, true, m_in.position() };
    m_in.skip_in_block(length);
    return true;
}

// A line's bytes go straight into the output buffer when they surely fit
// there (`kept` of them), else into m_bytes.
bt::LineStatus BtoaPass::decode_line(std::string_view text, std::size_t& kept)
{
    const std::span<unsigned char> room = direct_output_room(m_s);
    if (bt::Decoder::MaxBytes(text.size()) > room.size())
        return m_decoder->decode_line(text, m_bytes);
    const bt::Decoder::Decoded decoded = m_decoder->decode_line(text, room.data());
    m_s.commit_output(decoded.bytes);
    kept = decoded.bytes;
    return decoded.status;
}

// A line longer than the line length: asked whether to go on without length checks.
bool BtoaPass::too_long(Line& line)
{
    DecodeSession& s = m_s;
    bt::Decoder& decoder = *m_decoder;
    const std::string at = where(decoder.line_number(), s);
    s.report(texts::error_1804_encoded_line + at + " is too long!");
    s.record(1804);
    const int answer = s.tell(message_box(texts::error_1804_encoded_line + at
                                      + " is too long! Would you like to continue decoding anyway? (further length checks "
                                        "will be disabled)...",
                                  kMbIconQuestion, kSoundQuestion, kLevelMedium, kMbYesNo | kMbDefButton2, kIdNo),
        false);
    s.set_input_ready(false);
    // The line's text is needed after the bad line's report, which moves the cursor.
    m_lines.keep(line);
    if (s.kind() != InputKind::Clipboard) {
        const int copy = s.tell(message_box("Would you like to copy the \"long\" line to the Clipboard?", kMbIconQuestion,
                                    kSoundQuestion, kLevelHigh, kMbYesNo, kIdYes),
            false);
        s.report_bad_line(line.start, copy == kIdYes);
    }
    s.mark_repair_point();
    if (answer != kIdYes)
        return false;
    decoder.disable_long_line_check();
    // The line's first line-length characters are decoded; the rest is passed over.
    m_bytes.clear();
    decoder.decode_line(line.text.substr(0, static_cast<std::size_t>(decoder.line_length())), m_bytes);
    return true;
}

void BtoaPass::examine_end_line()
{
    DecodeSession& s = m_s;
    const bt::Decoder& decoder = *m_decoder;
    const bt::EndCheck check = bt::CheckEndLine(m_end_line, decoder);
    if (check.size == bt::SizeCheck::HexMismatch) {
        s.report(texts::warning_1801_filesize_crc_mismatch);
        s.record(-1801);
        s.set_input_ready(false);
    } else if (check.keep_size < decoder.decoded_size()) {
        // The fill bytes of the last group are still in the output buffer.
        const std::uint64_t cut = decoder.decoded_size() - check.keep_size;
        if (cut <= s.fill()) {
            s.set_fill(s.fill() - static_cast<std::size_t>(cut));
        } else {
            s.report(texts::warning_1802_unable_to_correct_file_length);
            s.record(-1802);
            s.set_input_ready(false);
        }
    }
    if (check.checksums_ok) {
        s.report("File CRC ok.");
        return;
    }
    report_checksum_mismatch(s,
        { texts::error_1806_file_data_crcs_do_not_match,
            "CRC listed in file: E = " + check.listed_e + " S = " + check.listed_s + " R = " + check.listed_r,
            "CRC calculated by Velmora: E = " + check.computed_e + " S = " + check.computed_s + " R = " + check.computed_r,
            texts::error_1806_file_data_crcs_check_encoded_file, 1806 });
}

} // namespace

void decode_btoa(DecodeSession& session, std::uint64_t free_memory)
{
    if (!enough_memory(session, free_memory, 1802))
        return;
    BtoaPass pass(session);
    run_decode_pass(session, pass);
}

} // namespace vme::btoa
