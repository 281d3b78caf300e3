#include <decode/auto_detect.h>
#include <decode/signature_table.h>

namespace vme::decode {

std::string scramble_line(std::string_view line, unsigned key)
{
    key %= 94;
    std::string out;
    out.push_back(static_cast<char>(key + 32));
    for (unsigned char c : line) {
        unsigned v = c + key;
        if (v > 126)
            v -= 95;
        out.push_back(static_cast<char>(v));
        key = v - 32;
    }
    return out;
}

std::string unscramble_line(std::string_view scrambled)
{
    std::string out;
    if (scrambled.size() < 2)
        return out;
    int key = static_cast<unsigned char>(scrambled[0]) - 32;
    for (std::size_t i = 1; i < scrambled.size(); ++i) {
        int d = static_cast<unsigned char>(scrambled[i]);
        int v = d - key;
        if (v < 32)
            v += 95;
        out.push_back(static_cast<char>(v));
        key = d - 32;
    }
    return out;
}

std::vector<SignatureGroup> parse_signature_table(std::string_view bytes)
{
    if (bytes.size() > kSignatureFileMax)
        bytes = bytes.substr(0, kSignatureFileMax);
    std::vector<SignatureGroup> groups;
    std::size_t at = 0;
    for (;;) {
        SignatureGroup group;
        std::string* fields[6] = { &group.extension, &group.description, &group.patterns[0], &group.patterns[1],
            &group.patterns[2], &group.patterns[3] };
        for (std::string* field : fields) {
            if (at >= bytes.size())
                return groups;
            std::size_t length = static_cast<unsigned char>(bytes[at]);
            if (at + 1 + length > bytes.size())
                return groups;
            *field = unscramble_line(bytes.substr(at + 1, length));
            at += 1 + length;
        }
        groups.push_back(std::move(group));
    }
}

std::string build_signature_table(const std::vector<SignatureGroup>& groups)
{
    std::string out;
    unsigned counter = 17;
    for (const SignatureGroup& group : groups) {
        const std::string* fields[6] = { &group.extension, &group.description, &group.patterns[0], &group.patterns[1],
            &group.patterns[2], &group.patterns[3] };
        for (const std::string* field : fields) {
            std::string stored = scramble_line(field->substr(0, 254), (counter++ * 37u) % 94u);
            out.push_back(static_cast<char>(stored.size()));
            out += stored;
        }
    }
    return out;
}

namespace {

    // The wildcard match of the data files: "|" is any one character, "~"
    // skips ahead to the next pattern character; without either, a prefix.
    bool wildcard_match(std::string_view name, std::string_view pattern)
    {
        if (name.empty() || pattern.empty())
            return false;
        if (pattern.find_first_of("|~") == std::string_view::npos)
            return name.substr(0, pattern.size()) == pattern;
        if (pattern.back() == '~')
            return false;
        bool result = false;
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < name.size() && j < pattern.size()) {
            if (pattern[j] == '|') {
                ++i;
                ++j;
                continue;
            }
            if (pattern[j] == '~') {
                ++j;
                while (i + 1 < name.size() && name[i] != pattern[j])
                    ++i;
            }
            result = name[i] == pattern[j];
            if (!result)
                return false;
            ++i;
            ++j;
        }
        return result;
    }

} // namespace

FileType detect_file_type(const std::vector<SignatureGroup>& groups, int code_type, std::string_view text)
{
    FileType type;
    int variant = -1;
    switch (code_type) {
    case kCodeUue: variant = 0; break;
    case kCodeXxe: variant = 1; break;
    case kCodeBase64: variant = 2; break;
    case kCodeBtoa: variant = 3; break;
    default: return type;
    }
    type.looked_up = true;
    for (const SignatureGroup& group : groups) {
        if (wildcard_match(text, group.patterns[variant])) {
            type.extension = group.extension;
            type.description = group.description;
            break;
        }
    }
    return type;
}

} // namespace vme::decode
