// Every line of any text through the UU, XX and user-table line decoders;
// the encoder's lines of the same bytes decode back to them.
#include "fuzz_support.h"

#include <codecs/uu.h>

#include <string>
#include <vector>

namespace {

// Cuts the text at each LF and appends to out the bytes of lines whose decode is Complete, so a
// damaged line adds nothing. One tilde counter runs through all lines of a call. out is not
// cleared, so a caller that compares it must pass it empty.
void decode_lines(const codecs::uu::CodeTable& table, std::string_view text, std::vector<std::uint8_t>& out)
{
    using namespace codecs::uu;
    TildeCounter tilde;
    // Reused for each line, so after a decode just the first decoded.bytes entries belong to that
    // line.
    std::vector<std::uint8_t> line_bytes(DecodeCapacity(63));
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        const auto start = ClassifyLine(table, line, 45);
        if (start.kind == LineKind::Full || start.kind == LineKind::Short) {
            const auto decoded = DecodeLine(table, line, start.length,
                end == std::string_view::npos ? Continuation::InputEnds : Continuation::LineEndFollows, line_bytes, tilde);
            fuzz::require(decoded.bytes <= line_bytes.size());
            if (decoded.status == DataStatus::Complete)
                out.insert(out.end(), line_bytes.begin(), line_bytes.begin() + static_cast<std::ptrdiff_t>(decoded.bytes));
            (void)JudgeLineLength(decoded, 60, start.kind == LineKind::Full);
            (void)LineChecksumMatches(decoded, 0);
        }
        // Must come before the cut below: npos + 1 wraps to 0, nothing would be removed and the
        // loop would not end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace codecs::uu;
    // The three tables' encoders are built once: each is ready for the next
    // input after finish().
    static std::vector<Encoder> encoders = [] {
        const auto user = CodeTable::User("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-", '=');
        fuzz::require(user.has_value());
        std::vector<Encoder> made;
        for (const auto& table : { CodeTable::Uu(), CodeTable::Xx(), *user }) {
            EncodeOptions options;
            options.table = table;
            options.blanks = table.character(0) == ' ' ? BlankOutput::AsPad : BlankOutput::Raw;
            auto encoder = Encoder::Create(options);
            fuzz::require(encoder.has_value());
            made.push_back(*encoder);
        }
        return made;
    }();
    const auto text = fuzz::text_of(data, size);
    for (auto& encoder : encoders) {
        const auto& table = encoder.options().table;
        std::vector<std::uint8_t> ignored;
        decode_lines(table, text, ignored);

        const auto bytes = fuzz::bytes_of(data, size);
        // Room for one partial line and one spare beyond the full ones, so encode() can take the
        // whole input in one call: 100 bytes give 100 / 45 + 2 = 4 lines, of which 45 + 45 + 10
        // fill three.
        std::string encoded((size / 45 + 2) * encoder.full_line_size(), '\0');
        const EncodeProgress progress = encoder.encode(bytes, { encoded.data(), encoded.size() });
        fuzz::require(progress.consumed == size);
        // finish() writes behind what encode() wrote, and the two counts together are the length
        // of the text.
        const std::size_t written = progress.written
            + encoder.finish({ encoded.data() + progress.written, encoded.size() - progress.written });
        encoded.resize(written);
        std::vector<std::uint8_t> back;
        decode_lines(table, encoded, back);
        // The size is compared first because std::equal reads as many bytes of data as back holds.
        fuzz::require(back.size() == size && std::equal(back.begin(), back.end(), data));
    }
    return 0;
}
