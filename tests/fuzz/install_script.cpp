// install.inf on any bytes: the Install section, the destination rule (its
// settings-file lookup answered from the same text), the numbered lists
// with their end markers, the welcome block and the settings rules with
// their marker bytes. Every value stays within 255 characters, a split
// rule gives back its own bytes, the welcome text keeps its limits, a File
// entry splits into parts that give back its text, and a name taken as
// relative never climbs above its directory.
#include "fuzz_support.h"

#include <install/install_names.h>
#include <install/install_script.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace install;
    const std::string_view file = fuzz::text_of(data, size);
    const TextScript script(file);
    const InstallSection section = read_install_section(script);
    fuzz::require(section.help_file.size() <= 20);
    for (const auto& name : section.program_classes)
        fuzz::require(name.size() <= kValueMax && name != "Dummy_Class");

    const std::string dest = destination_directory(section.default_dest_dir,
        [&](const std::string& s, const std::string& k, const std::string& d) { return script.read(s, k, d); });
    fuzz::require(!dest.empty() && dest.back() == '\\' && dest.find(':') != std::string::npos);

    for (const auto& field : read_numbered(script, "NewINI", "Section", "---no_field")) {
        (void)field;
    }
    for (int n = 1; n <= 3; ++n)
        for (const auto& text : read_numbered(script, "NewINI", std::to_string(n) + "KeyName", "---no_keyname")) {
            fuzz::require(text.size() <= kValueMax);
            if (const auto rule = split_rule(text)) {
                fuzz::require(rule->key.size() + 1 + rule->value.size() == text.size());
                fuzz::require(text.compare(0, rule->key.size(), rule->key) == 0);
            }
        }

    for (const char* key : { "File", "Dir" })
        for (const auto& value : read_numbered(script, "Install", key, "$$$$$$$$.###")) {
            const FileEntry entry = parse_file_entry(value);
            fuzz::require(entry.directory + entry.name + entry.extra + (entry.has_item_fields ? "," + entry.item_fields : "") == value);
            fuzz::require(entry.name.find_first_of("\\/") == std::string::npos);
            if (!is_relative_name(value))
                continue;
            fuzz::require(value.find(':') == std::string::npos && (value.empty() || (value.front() != '\\' && value.front() != '/')));
            std::size_t start = 0;
            for (std::size_t end; start <= value.size(); start = end + 1) {
                end = value.find_first_of("\\/", start);
                if (end == std::string::npos)
                    end = value.size();
                const std::string part = value.substr(start, end - start);
                fuzz::require(part != ".." && part != ".");
            }
        }

    for (bool skip : { false, true })
        if (const auto welcome = welcome_text_of_script(file, skip))
            fuzz::require(welcome->size() <= kWelcomeTextMax + kWelcomeLineMax + 2);
    fuzz::require(welcome_text_of_file(file).size() <= kWelcomeTextMax + kWelcomeLineMax + 2);
    return 0;
}
