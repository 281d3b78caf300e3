// The shipped file-type signatures. Each type is given by its leading
// bytes (a byte marked unknown varies from file to file); the patterns are
// the characters of their encoded form that those bytes fix.
#include <decode/auto_detect.h>
#include <decode/signature_table.h>

#include <optional>
#include <string>
#include <vector>

namespace vme::decode {

namespace {

    // A leading byte, or nullopt when it varies.
    using Magic = std::vector<std::optional<unsigned char>>;

    struct KnownType {
        const char* extension;
        const char* description;
        Magic magic;
    };

    Magic bytes(std::string_view text)
    {
        Magic m;
        for (unsigned char c : text)
            m.push_back(c);
        return m;
    }

    Magic with_gap(std::string_view head, std::size_t gap, std::string_view tail)
    {
        Magic m = bytes(head);
        m.insert(m.end(), gap, std::nullopt);
        Magic t = bytes(tail);
        m.insert(m.end(), t.begin(), t.end());
        return m;
    }

    // The 6-bit characters of the bytes through `table`; a character whose
    // bits are not all known becomes "|", and the pattern ends at the last
    // known character.
    std::string six_bit_pattern(const Magic& magic, std::string_view table, bool length_char)
    {
        std::string out = length_char ? "|" : "";
        std::size_t bits = magic.size() * 8;
        std::size_t last_known = out.size();
        for (std::size_t first = 0; first + 6 <= bits; first += 6) {
            bool known = true;
            unsigned value = 0;
            for (std::size_t b = first; b < first + 6; ++b) {
                const auto& byte = magic[b / 8];
                if (!byte) {
                    known = false;
                    break;
                }
                value = (value << 1) | ((*byte >> (7 - b % 8)) & 1u);
            }
            out.push_back(known ? table[value] : '|');
            if (known)
                last_known = out.size();
        }
        out.resize(last_known);
        return out;
    }

    // btoa: each whole group of 4 known bytes is 5 base-85 digits from "!",
    // or "z" for four zero bytes.
    std::string btoa_pattern(const Magic& magic)
    {
        std::string out;
        for (std::size_t at = 0; at + 4 <= magic.size(); at += 4) {
            std::uint32_t word = 0;
            for (std::size_t k = 0; k < 4; ++k) {
                if (!magic[at + k])
                    return out;
                word = (word << 8) | *magic[at + k];
            }
            if (word == 0) {
                out += 'z';
                continue;
            }
            char digits[5];
            for (int k = 4; k >= 0; --k) {
                digits[k] = static_cast<char>('!' + word % 85);
                word /= 85;
            }
            out.append(digits, 5);
        }
        return out;
    }

    std::string uu_pattern(const Magic& magic)
    {
        std::string pattern = six_bit_pattern(magic, kUuDecodeTable, true);
        for (char& c : pattern)
            if (c == ' ')
                c = '`'; // a zero value is written as "`"
        return pattern.size() > 1 ? pattern : std::string();
    }

    std::string xx_pattern(const Magic& magic)
    {
        std::string pattern = six_bit_pattern(magic, kXxDecodeTable, true);
        return pattern.size() > 1 ? pattern : std::string();
    }

    constexpr std::string_view kBase64Table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::vector<SignatureGroup> default_signature_groups()
{
    using namespace std::string_view_literals;
    const KnownType types[] = {
        { ".zip", "ZIP Archive", bytes("PK\x03\x04"sv) },
        { ".gif", "GIF Image", bytes("GIF8"sv) },
        { ".jpg", "JPEG Image", bytes("\xFF\xD8\xFF"sv) },
        { ".png", "PNG Image", bytes("\x89PNG\r\n\x1a\n"sv) },
        { ".pdf", "PDF Document", bytes("%PDF-"sv) },
        { ".ps", "PostScript Document", bytes("%!PS"sv) },
        { ".gz", "GZIP Archive", bytes("\x1F\x8B\x08"sv) },
        { ".rar", "RAR Archive", bytes("Rar!\x1A\x07"sv) },
        { ".arj", "ARJ Archive", bytes("\x60\xEA"sv) },
        { ".lzh", "LHA Archive", with_gap("", 2, "-lh") },
        { ".doc", "Microsoft Office Document", bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv) },
        { ".mid", "MIDI Music", bytes("MThd"sv) },
        { ".wav", "WAVE Sound", with_gap("RIFF", 4, "WAVE") },
        { ".avi", "AVI Video", with_gap("RIFF", 4, "AVI ") },
        { ".tif", "TIFF Image", bytes("II*\0"sv) },
        { ".tif", "TIFF Image", bytes("MM\0*"sv) },
        { ".bmp", "Windows Bitmap", bytes("BM"sv) },
        { ".exe", "DOS/Windows Program", bytes("MZ"sv) },
    };
    std::vector<SignatureGroup> groups;
    for (const KnownType& type : types) {
        SignatureGroup group;
        group.extension = type.extension;
        group.description = type.description;
        group.patterns[0] = uu_pattern(type.magic);
        group.patterns[1] = xx_pattern(type.magic);
        group.patterns[2] = six_bit_pattern(type.magic, kBase64Table, false);
        group.patterns[3] = btoa_pattern(type.magic);
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace vme::decode
