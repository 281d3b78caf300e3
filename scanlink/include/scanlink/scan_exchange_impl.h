// The template part of scan_exchange.h.
#pragma once

namespace scanlink {

template <typename Convert>
std::vector<std::string> scanner_arguments(const std::vector<std::string>& template_words, const std::string& entry, Convert convert)
{
    static constexpr std::string_view kFilespec = "[filespec]";
    std::vector<std::string> words;
    bool replaced = false;
    for (const auto& word : template_words) {
        const std::size_t at = replaced ? std::string::npos : word.find(kFilespec);
        if (at == std::string::npos) {
            words.push_back(convert(word));
            continue;
        }
        replaced = true;
        // The entry is one argument, however it is spelled.
        words.push_back(word.substr(0, at) + convert(entry) + word.substr(at + kFilespec.size()));
    }
    return words;
}

} // namespace scanlink
