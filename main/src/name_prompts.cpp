/*
 * Builds the file names proposed for combined encode output and for ZIP archives from the encode
 * input. The input is cut down to its bare name, a fixed word stands in when nothing usable is
 * left, and an extension is added where needed.
 */
#include <velmora/name_prompts.h>

#include <text/ascii.h>

namespace velmora {

namespace {

std::string proposal_name(const std::string& encode_input, const char* fallback)
{
    const std::string name = text::to_lower(name_part_of(encode_input));
    // "*.*" is cut to "*", which cannot name a file, so the fallback is used.
    return name.empty() || name == "*" ? fallback : name;
}

} // namespace

std::string name_part_of(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\:/");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // The dot is looked for only after the folder part is gone, so "C:\A.B\FILE" keeps FILE. Only
    // the last extension goes: "a.tar.gz" gives "a.tar".
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string all_one_proposal(const std::string& encode_input, const std::string& extension_setting, int code_type)
{
    std::string extension = extension_setting;
    if (text::same_text(extension, "Default")) {
        static constexpr const char* kExtensions[] = { ".uue", ".xxe", ".usr", ".b64", ".hqx", ".b2a", ".boo" };
        // Code 3 gives ".b64"; 0 and anything outside 1 to 6 give ".uue", which also keeps the
        // index inside the table.
        extension = code_type >= 1 && code_type <= 6 ? kExtensions[code_type] : ".uue";
    }
    return text::to_lower(proposal_name(encode_input, "allfiles") + extension);
}

std::pair<std::string, std::string> split_at_first_dot(const std::string& text)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos)
        return { text.substr(0, 20), {} };
    // The second half keeps its dot, and both are capped at 20 characters: "backup.tar.gz" gives
    // "backup" and ".tar.gz".
    return { text.substr(0, std::min<std::size_t>(dot, 20)), text.substr(dot, 20) };
}

std::string zip_name_proposal(const std::string& encode_input)
{
    return proposal_name(encode_input, "archive");
}

std::string zip_archive_name(const std::string& name, const std::string& zip_extension)
{
    // At most 8 characters of the extension are used, dot included.
    return text::to_lower(name + zip_extension.substr(0, 8));
}

} // namespace velmora
