/*
 * Converts signature groups to and from their stored form and looks up a file type by the start of
 * its encoded text. A stored group is six fields in fixed order, each a length byte followed by
 * scrambled text, so reader and writer must list the fields alike. The four patterns of a group
 * belong to one encoding each, and detect_file_type() picks among them by code type.
 */
#include <decode/auto_detect.h>
#include <decode/signature_table.h>

#include <codecs/scramble.h>
#include <services/wildcard.h>

namespace vme::decode {

std::vector<SignatureGroup> parse_signature_table(std::string_view bytes)
{
    if (bytes.size() > kSignatureFileMax)
        bytes = bytes.substr(0, kSignatureFileMax);
    std::vector<SignatureGroup> groups;
    std::size_t at = 0;
    for (;;) {
        SignatureGroup group;
        // The pointers lead into this round's group, so they are set up again for each one.
        std::string* fields[6] = { &group.extension, &group.description, &group.patterns[0], &group.patterns[1],
            &group.patterns[2], &group.patterns[3] };
        for (std::string* field : fields) {
            if (at >= bytes.size())
                return groups;
            std::size_t length = static_cast<unsigned char>(bytes[at]);
            // A length of 5 at offset 10 needs 16 bytes in all. If fewer are there, the unfinished
            // group is dropped and the complete ones are returned.
            if (at + 1 + length > bytes.size())
                return groups;
            codecs::scramble::ScrambleResult plain = codecs::scramble::UnscrambleLine(bytes.substr(at + 1, length));
            if (!plain.ok())
                return groups; // a damaged record ends the table
            *field = std::move(plain.text);
            at += 1 + length;
        }
        groups.push_back(std::move(group));
    }
}

std::string build_signature_table(const std::vector<SignatureGroup>& groups)
{
    std::string out;
    codecs::scramble::LineScrambler scrambler;
    for (const SignatureGroup& group : groups) {
        const std::string* fields[6] = { &group.extension, &group.description, &group.patterns[0], &group.patterns[1],
            &group.patterns[2], &group.patterns[3] };
        for (const std::string* field : fields) {
            // Long fields are cut first, as the stored length has to fit the single byte written
            // below.
            codecs::scramble::ScrambleResult stored = scrambler.ScrambleLine(field->substr(0, codecs::scramble::kMaxPlainLength));
            if (!stored.ok())
                stored.text = " "; // an unprintable field is stored empty
            out.push_back(static_cast<char>(stored.text.size()));
            out += stored.text;
        }
    }
    return out;
}

FileType detect_file_type(const std::vector<SignatureGroup>& groups, CodeType code_type, std::string_view text)
{
    FileType type;
    int variant = -1;
    // The numbers must match the order in which default_signature_groups() fills the patterns.
    switch (code_type) {
    case CodeType::Uue: variant = 0; break;
    case CodeType::Xxe: variant = 1; break;
    case CodeType::Base64: variant = 2; break;
    case CodeType::Btoa: variant = 3; break;
    default: return type;
    }
    type.looked_up = true;
    for (const SignatureGroup& group : groups) {
        // The first match wins, so the order of the groups matters. Without a match `looked_up` is
        // still true.
        if (WildcardMatch(text, group.patterns[variant])) {
            type.extension = group.extension;
            type.description = group.description;
            break;
        }
    }
    return type;
}

} // namespace vme::decode
