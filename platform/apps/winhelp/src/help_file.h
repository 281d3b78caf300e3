// The help file format and the macro syntax of the stand-in viewer (pure).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apps::winhelp {

struct Topic {
    long context { 0 };
    std::string title;
    std::string text;
    std::vector<std::string> keywords;
};

struct HelpFile {
    std::string title;
    std::vector<std::string> macros;
    std::vector<Topic> topics;

    const Topic* topic(long context) const;
};

// The parsed file, or nullopt with the reason (and its line) in *error.
std::optional<HelpFile> parse_help_file(std::string_view text, std::string* error = nullptr);

struct MacroArgument {
    enum class Kind { Number, String, Name };
    Kind kind { Kind::Number };
    long number { 0 };
    std::string text; // the string, or the name
};

struct MacroCall {
    std::string name;
    std::vector<MacroArgument> arguments;
};

// The calls of one MACRO line (separated by ';'); nullopt when it is malformed.
std::optional<std::vector<MacroCall>> parse_macros(std::string_view line);

} // namespace apps::winhelp
