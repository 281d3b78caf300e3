/*
 * Guesses which text encodings a block of input holds, from header lines and from the characters
 * used in the lines after a "begin". detect_over feeds overlapping blocks to scan_block, which
 * looks for markers first and then narrows the UU, XX and user tables section by section. Both
 * scans report through add, so in Auto1 the first format ends the work, while Auto2 goes on
 * collecting into m_found. Once m_finished is set the scans answer false, and callers pass that up
 * at once. result then picks one format out of the set.
 */
#include <decode/auto_detect.h>
#include <text/ascii.h>

#include <array>
#include <bit>
#include <cctype>

namespace vme::decode {

namespace {

    struct Marker {
        std::string_view text;
        CodeType type;
    };

    // Tested in this order; each line is upper-cased for the comparison
    // except for "xbtoa", which must be written as is.
    constexpr std::array<Marker, 14> kMarkers { {
        { "CONTENT-TRANSFER-ENCODING:X-UUE", CodeType::Uue },
        { "CONTENT-TRANSFER-ENCODING: X-UUE", CodeType::Uue },
        { "CONTENT-TRANSFER-ENCODING:X-XXE", CodeType::Xxe },
        { "CONTENT-TRANSFER-ENCODING: X-XXE", CodeType::Xxe },
        { "CONTENT-TRANSFER-ENCODING:X-USERCODE", CodeType::User },
        { "CONTENT-TRANSFER-ENCODING: X-USERCODE", CodeType::User },
        { "CONTENT-TRANSFER-ENCODING:BASE64", CodeType::Base64 },
        { "CONTENT-TRANSFER-ENCODING: BASE64", CodeType::Base64 },
        { "(THIS FILE MUST BE CONVERTED WITH BINHEX", CodeType::BinHex },
        { "CONTENT-TYPE: APPLICATION/MAC-BINHEX40", CodeType::BinHex },
        { "CONTENT-TYPE:APPLICATION/MAC-BINHEX40", CodeType::BinHex },
        { "xbtoa", CodeType::Btoa },
        { "CONTENT-TRANSFER-ENCODING:X-BTOA", CodeType::Btoa },
        { "CONTENT-TRANSFER-ENCODING: X-BTOA", CodeType::Btoa },
    } };

    // A NUL ends a line but next_line does not step over it, so the scans rely on a block that
    // holds no NUL.
    constexpr bool ends_line(char c)
    {
        return c == '\0' || c == '\n' || c == '\r';
    }

    // The line at `at`, at most `max` characters.
    std::string_view line_at(std::string_view block, std::size_t at, std::size_t max)
    {
        std::size_t end = at;
        while (end < block.size() && end - at < max && !ends_line(block[end]))
            ++end;
        return block.substr(at, end - at);
    }

    // The start of the next line, or npos when the block ends first.
    std::size_t next_line(std::string_view block, std::size_t at)
    {
        while (at < block.size() && !ends_line(block[at]))
            ++at;
        // A run of line breaks is passed in one go, so CR LF counts once and blank lines in
        // between are not visited. With no further line the result is block.size(), which ends the
        // callers' loops.
        while (at < block.size() && (block[at] == '\r' || block[at] == '\n'))
            ++at;
        return at;
    }

    bool is_end_line(std::string_view line)
    {
        // The character after "end" must be a blank or missing, so a data line that merely starts
        // with these letters does not close the section.
        return line.substr(0, 3) == "end" && (line.size() == 3 || line[3] == ' ' || line[3] == '\t');
    }

    constexpr unsigned kAllCandidates = 0b111; // bit 0 UU, 1 XX, 2 user

} // namespace

// Any mode other than Auto2 is taken as Auto1. The order of the tables must match the bits of
// kAllCandidates and kTypeOf.
AutoDetector::AutoDetector(CodeType mode, std::string_view user_table)
    : m_mode(mode == CodeType::Auto2 ? CodeType::Auto2 : CodeType::Auto1)
{
    m_tables[0] = std::string(kUuDecodeTable);
    m_tables[1] = std::string(kXxDecodeTable);
    m_tables[2] = std::string(user_table);
}

// True means go on scanning. Adding a format that is already in the set changes nothing, which
// matters because overlapping blocks are scanned twice.
bool AutoDetector::add(CodeType type)
{
    code_set_add(m_found, type);
    if (m_mode == CodeType::Auto1)
        m_finished = true;
    return !m_finished;
}

bool AutoDetector::poll()
{
    if (m_keep_going && !m_keep_going()) {
        m_interrupted = true;
        m_finished = true;
    }
    return !m_finished;
}

bool AutoDetector::scan_block(std::string_view block)
{
    if (m_finished)
        return false;
    // Without this cut next_line would stand still on the NUL and the loops of both scans would
    // not end.
    std::size_t nul = block.find('\0');
    if (nul != std::string_view::npos)
        block = block.substr(0, nul);
    if (!scan_markers(block))
        return false;
    return scan_tables(block);
}

bool AutoDetector::scan_markers(std::string_view block)
{
    for (std::size_t at = 0; at < block.size(); at = next_line(block, at)) {
        char first = block[at];
        // A cheap test that spares most lines the comparison. It must let through the first letter
        // of each marker; an upper-case X is left out because "xbtoa" is matched as written.
        if (first == '(' || first == 'C' || first == 'c' || first == 'x') {
            // 40 is the length of the longest marker, the BinHex sentence; a longer marker would
            // need a larger limit here or it could not match.
            std::string_view line = line_at(block, at, 40);
            for (const Marker& marker : kMarkers) {
                bool hit = marker.type == CodeType::Btoa && marker.text == "xbtoa"
                    ? line.substr(0, marker.text.size()) == marker.text
                    : text::starts_with_text(line, marker.text);
                if (!hit)
                    continue;
                // Noted before add, because in Auto1 add ends the scan on this very line.
                if (marker.type == CodeType::Base64)
                    m_base64_marker = true;
                if (!add(marker.type))
                    return false;
            }
        }
        if (!poll())
            return false;
    }
    return true;
}

// Puts the candidate left over into the set once fewer than two remain.
bool AutoDetector::settle_candidates(unsigned candidates)
{
    // Only a single remaining bit gives a format: 0b010 adds Xxe, while 0b011 or 0 adds nothing
    // and lets the scan go on.
    static constexpr CodeType kTypeOf[3] = { CodeType::Uue, CodeType::Xxe, CodeType::User };
    for (int i = 0; i < 3; ++i)
        if (candidates == (1u << i))
            return add(kTypeOf[i]);
    return true;
}

bool AutoDetector::scan_tables(std::string_view block)
{
    std::size_t at = 0;
    while (at < block.size()) {
        if (block.substr(at, 5) != "begin") {
            at = next_line(block, at);
            continue;
        }
        // A section: the lines after "begin" up to its "end" line (or the
        // next "begin"). The candidates start afresh for every section and
        // a line that fits no table leaves the last set that was not empty,
        // so a trailer such as "sum -r/size ..." cannot hide the format.
        unsigned candidates = kAllCandidates;
        at = next_line(block, at);
        while (at < block.size() && std::popcount(candidates) >= 2) {
            std::string_view line = line_at(block, at, 80);
            // The line is not consumed, so the outer loop sees a "begin" again and opens a new
            // section with it.
            if (line.substr(0, 5) == "begin" || is_end_line(line))
                break;
            // Worked on as a copy, so that a line that fits no table can be dropped without losing
            // what earlier lines showed.
            unsigned left = candidates;
            for (char c : line) {
                for (int i = 0; i < 3; ++i)
                    if ((left & (1u << i)) && m_tables[i].find(c) == std::string::npos)
                        left &= ~(1u << i);
                // With one candidate left the rest of the line is not tested; that candidate is
                // accepted as it stands.
                if (std::popcount(left) < 2)
                    break;
            }
            if (left == 0) {
                at = next_line(block, at);
                break;
            }
            candidates = left;
            if (std::popcount(candidates) < 2 && !settle_candidates(candidates))
                return false;
            if (!poll())
                return false;
            at = next_line(block, at);
        }
        // An untouched set means the lines told nothing, so nothing is added. If two remain, as in
        // 0b011, Xxe goes in first, and in Auto1 that ends the scan before Uue is reached.
        if (candidates != kAllCandidates) {
            if ((candidates & 0b010) && !add(CodeType::Xxe))
                return false;
            if ((candidates & 0b001) && !add(CodeType::Uue))
                return false;
        }
    }
    return true;
}

CodeType AutoDetector::result() const
{
    // Searched backwards, so of several formats the last in pass order is returned. The bare mode
    // comes back when none was found, and decode_file tests for that.
    for (auto type = kFormatCodeTypes.rbegin(); type != kFormatCodeTypes.rend(); ++type)
        if (code_set_has(m_found, *type))
            return *type;
    return m_mode;
}

void detect_over(DetectSource& source, AutoDetector& detector, const std::function<void()>& between_blocks)
{
    std::string block(kDetectBlockSize, '\0');
    for (;;) {
        std::size_t count = source.read(block.data(), kDetectBlockSize);
        if (count == 0)
            return;
        if (!detector.scan_block(std::string_view(block.data(), count)))
            return;
        // A short block is taken as the end of the input, so a source must fill the block whenever
        // it has more data.
        if (count < kDetectBlockSize)
            return;
        // The next block repeats the tail of this one, so that a marker line cut by the block edge
        // is seen whole.
        source.step_back(kDetectOverlap);
        if (between_blocks)
            between_blocks();
    }
}

std::vector<CodeType> decode_pass_order(CodeTypeSet set)
{
    // The order comes from kFormatCodeTypes, not from the order in which the formats were found.
    std::vector<CodeType> order;
    for (CodeType type : kFormatCodeTypes)
        if (code_set_has(set, type))
            order.push_back(type);
    return order;
}

} // namespace vme::decode
