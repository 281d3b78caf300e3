// The MIME content-type choice: the type table vmemime.dat, its built-in
// stand-in, the guess from the first bytes of the input and the form.
#include "mime/mime.h"

#include <codecs/base64.h>
#include <codecs/scramble.h>
#include <encode/encode_job.h>
#include <services/wildcard.h>

#include <algorithm>

namespace vme::mime {

namespace {

    // A content type that goes into a header line: no control characters, at most 255 characters.
    std::string header_fit(std::string_view text)
    {
        // Cut first, then each control character becomes one space, so the length holds and a CR
        // LF cannot start a new header line.
        std::string out(text.substr(0, std::min(text.size(), kMaxContentTypeLength)));
        for (char& c : out)
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                c = ' ';
        return out;
    }

} // namespace

// Names only, offered when the table has no data. The guess then stays at index 0, so the first
// name is the one preselected.
const std::vector<std::string>& builtin_content_types()
{
    static const std::vector<std::string> types {
        "application/octet-stream",
        "application/postscript",
        "application/zip",
        "audio/basic",
        "audio/X-voc",
        "audio/X-wav",
        "image/gif",
        "image/jpeg",
        "image/X-bmp",
        "video/mpeg",
        "video/quicktime",
        "video/X-msvideo",
        "text/plain; charset=us-ascii",
    };
    return types;
}

const std::vector<MimeTypeEntry>& shipped_content_types()
{
    using namespace std::string_literals;
    // Order matters: guess_content_type takes the first match. Each | stands for one byte.
    // Patterns holding a NUL need the s suffix; without it "II*\x00" would arrive as three
    // characters and "\x00\x00\x01\xba" as an empty pattern.
    static const std::vector<MimeTypeEntry> types {
        // First, so that the form preselects it when nothing matches; its
        // empty pattern never matches.
        { "application/octet-stream", "" },
        { "application/zip", "PK\x03\x04"s },
        { "application/x-gzip", "\x1f\x8b\x08"s },
        { "application/pdf", "%PDF-" },
        { "application/postscript", "%!PS" },
        { "application/mac-binhex40", "(This file must be converted with BinHex" },
        { "application/msword", "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"s },
        { "image/gif", "GIF8" },
        { "image/jpeg", "\xff\xd8\xff"s },
        { "image/png", "\x89PNG\r\n\x1a\n"s },
        { "image/tiff", "II*\x00"s },
        { "image/tiff", "MM\x00*"s },
        { "image/X-bmp", "BM||||\x00\x00\x00\x00"s },
        { "audio/X-wav", "RIFF||||WAVE" },
        { "audio/basic", ".snd" },
        { "audio/X-voc", "Creative Voice File" },
        { "video/X-msvideo", "RIFF||||AVI " },
        { "video/mpeg", "\x00\x00\x01\xba"s },
        { "video/mpeg", "\x00\x00\x01\xb3"s },
        { "video/quicktime", "||||moov" },
        { "video/quicktime", "||||mdat" },
        { "text/html", "<html" },
        { "text/html", "<HTML" },
    };
    return types;
}

MimeTypeTable MimeTypeTable::parse(std::string_view bytes)
{
    return parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Reads pairs, scrambled content type then plain pattern, up to the first one that is cut off or
// does not unscramble. Earlier pairs are kept.
MimeTypeTable MimeTypeTable::parse(std::span<const std::uint8_t> bytes)
{
    MimeTypeTable table;
    bytes = bytes.first(std::min(bytes.size(), kMimeTableMax));
    // Set from the bytes, not the entries: a table with no readable pair still counts as present,
    // and content_type_list then gives an empty list.
    table.m_has_data = !bytes.empty();
    std::size_t at = 0;
    // Takes one length-prefixed string; false when it runs past the data.
    auto take = [&](std::string& out) {
        if (at >= bytes.size())
            return false;
        const std::size_t length = bytes[at];
        // The subtraction cannot wrap, as at is below the size here. With the bytes FF 61 62 63,
        // length 255 exceeds the 3 left, so nothing is taken.
        if (length > bytes.size() - at - 1)
            return false;
        out.assign(reinterpret_cast<const char*>(bytes.data()) + at + 1, length);
        at += 1 + length;
        return true;
    };
    while (at < bytes.size()) {
        std::string scrambled;
        MimeTypeEntry entry;
        if (!take(scrambled) || !take(entry.pattern))
            break;
        const auto plain = codecs::scramble::UnscrambleLine(scrambled);
        if (!plain.ok())
            break;
        entry.content_type = plain.text;
        table.m_entries.push_back(std::move(entry));
    }
    return table;
}

std::string MimeTypeTable::build(const std::vector<MimeTypeEntry>& entries)
{
    std::string out;
    codecs::scramble::LineScrambler scrambler;
    for (const auto& entry : entries) {
        const auto scrambled = scrambler.ScrambleLine(entry.content_type);
        // The length byte counts the scrambled text, so that is what must fit in 255. An entry
        // left out here moves the later ones up by one index.
        if (!scrambled.ok() || scrambled.text.size() > 255 || entry.pattern.size() > 255)
            continue;
        out += static_cast<char>(scrambled.text.size());
        out += scrambled.text;
        out += static_cast<char>(entry.pattern.size());
        out += entry.pattern;
    }
    return out;
}

// Starts from the default for the code type, then lets plain text and last a matching pattern
// replace it. Index 0 means a match on the first entry or no match at all.
ContentGuess guess_content_type(const MimeTypeTable& table, int code_type, std::optional<std::span<const std::uint8_t>> sample)
{
    ContentGuess guess;
    guess.content_type = std::string(code_type == kCodeBinHex ? kBinHexType : kOctetStream);
    if (!sample || !table.has_data() || code_type == kCodeBinHex)
        return guess;
    const auto first = sample->first(std::min(sample->size(), codecs::base64::kContentSampleSize));
    if (codecs::base64::IsPlainTextSample(first))
        guess.content_type = std::string(kPlainText);
    const std::string_view text(reinterpret_cast<const char*>(first.data()), first.size());
    const auto& entries = table.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& pattern = entries[i].pattern;
        // A sample shorter than the pattern's characters cannot hold it.
        const auto needed = pattern.size() - static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '~'));
        // With ~ left out of the count, <ht~> needs 4 bytes; RIFF||||WAVE needs 12, which rules
        // out a sample of just RIFF. The empty pattern of octet-stream fails the two-character
        // minimum.
        if (pattern.size() >= 2 && text.size() >= needed && WildcardMatch(text, pattern)) {
            guess.content_type = entries[i].content_type;
            guess.preselected = i;
            break;
        }
    }
    return guess;
}

std::vector<std::string> content_type_list(const MimeTypeTable& table)
{
    if (!table.has_data())
        return builtin_content_types();
    std::vector<std::string> list;
    for (const auto& entry : table.entries())
        list.push_back(entry.content_type);
    return list;
}

// Guesses first in every case, as the guess gives the form its preselection and is the result when
// no form is shown. nullopt means the form was cancelled.
std::optional<std::string> ChooseMimeContentType(const ContentTypeRequest& request, const MimeTypeTable& table,
    const ContentTypeForm& form)
{
    ContentGuess guess = guess_content_type(table, request.code_type, request.sample);
    if (!request.guess && request.code_type != kCodeBinHex && form) {
        const auto list = content_type_list(table);
        const std::size_t preselected = guess.preselected < list.size() ? guess.preselected : 0;
        auto chosen = form("File: " + request.file_name, list, preselected);
        if (!chosen)
            return std::nullopt;
        // An empty choice keeps the guess. Other text is taken whether listed or not, so it must
        // still pass through header_fit.
        if (!chosen->empty())
            guess.content_type = *chosen;
    }
    std::string type = header_fit(guess.content_type);
    // Must follow the clean-up: a choice of just CR LF is two spaces by now and becomes
    // octet-stream.
    if (type.find_first_not_of(' ') == std::string::npos)
        type = std::string(kOctetStream);
    return type;
}

// A view into the job's input, not a copy, so use it before that input changes. With no block
// loaded, nullopt leaves guess_content_type at its default.
std::optional<std::span<const std::uint8_t>> content_sample(encode::EncodeJob& job)
{
    encode::InputBlocks* input = job.input();
    if (!input || input->loaded_blocks() == 0)
        return std::nullopt;
    const auto available = input->available();
    return available.first(std::min(available.size(), codecs::base64::kContentSampleSize));
}

} // namespace vme::mime
