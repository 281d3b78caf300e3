/*
 * Sorts a command text into a start token, a list file or a row of file names, and can rewrite the
 * names in it as absolute ones. Both ways trim the text first and split it with
 * win::split_command_line, so they agree on where a name begins and ends.
 */
#include <velmora/main_core.h>

#include <text/ascii.h>
#include <win/module.h>

#include <algorithm>

namespace velmora {

namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // Line ends are dropped at the back as well: " a.txt \r\n" gives "a.txt".
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The list file's name: after "@" up to the first blank (quotes allowed).
std::string list_file_name(const std::string& text)
{
    const auto words = win::split_command_line(text.substr(1));
    return words.empty() ? std::string() : words.front();
}

bool is_token(const std::string& text)
{
    return text::same_text(text, "Velmora_Engine_Extension") || text::same_text(text, "Velmora_Help_Key");
}

} // namespace

CommandText parse_command_text(const std::string& raw)
{
    const std::string text = trimmed(raw);
    CommandText result;
    if (text.empty())
        return result;
    // A token must be the whole text; beside other words it is taken as a file name.
    if (text::same_text(text, "Velmora_Engine_Extension")) {
        result.kind = CommandTextKind::FileManagerStart;
        return result;
    }
    if (text::same_text(text, "Velmora_Help_Key")) {
        result.kind = CommandTextKind::HelpKeyStart;
        return result;
    }
    // Only the first word after "@" is used; the rest of the text is ignored.
    if (text.front() == '@') {
        result.kind = CommandTextKind::ListFile;
        result.list_file = list_file_name(text);
        return result;
    }
    result.names = win::split_command_line(text);
    result.kind = result.names.empty() ? CommandTextKind::Empty : CommandTextKind::FileNames;
    return result;
}

bool is_reset_request(const std::vector<std::string>& parameters)
{
    return parameters.size() == 1 && text::same_text(parameters.front(), "-RESETVELMORA");
}

std::string absolute_command_text(const std::string& raw, const std::function<std::string(const std::string&)>& absolute)
{
    const std::string text = trimmed(raw);
    if (text.empty() || is_token(text))
        return text;
    if (text.front() == '@') {
        const std::string name = list_file_name(text);
        return name.empty() ? text : "@" + win::join_command_line({ absolute(name) });
    }
    // A list file may follow a directory word: "@" stays in front of its name.
    std::vector<std::string> words = win::split_command_line(text);
    for (auto& word : words)
        word = word.size() > 1 && word.front() == '@' ? "@" + absolute(word.substr(1)) : absolute(word);
    return win::join_command_line(words);
}

} // namespace velmora
