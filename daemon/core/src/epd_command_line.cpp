/*
 * Splits the command line into words and assigns them by position. Mode and settings file are
 * required and checked in that order of need: first the count, then the mode. Later words are
 * optional and leave the defaults when absent.
 */
#include "daemon/epd_command_line.h"

#include <win/module.h>

#include <charconv>

namespace vmesock {

long decimal_or(std::string_view text, long fallback)
{
    // std::from_chars takes a minus sign but no plus, so a plus is removed first; a lone "+" then
    // counts as empty.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return fallback;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An overflow sets the error; "12x" parses as 12 but stops before the end, so it is refused
    // too.
    if (error != std::errc() || end != text.data() + text.size())
        return fallback;
    return value;
}

ParsedEpdCommandLine parse_epd_command_line(std::string_view text)
{
    const auto words = win::split_command_line(std::string(text));
    ParsedEpdCommandLine parsed;
    if (words.size() < 2) {
        parsed.error = EpdCommandLineError::TooFewArguments;
        return parsed;
    }
    // The fallback -1 sends a word that is no number into the same refusal as a mode out of range.
    const long mode = decimal_or(words[0], -1);
    if (mode < 0 || mode > 3) {
        parsed.error = EpdCommandLineError::BadMode;
        return parsed;
    }
    EpdCommandLine line;
    line.mode = static_cast<EpdMode>(mode);
    line.settings = words[1];
    if (words.size() > 2)
        line.protocol = static_cast<int>(decimal_or(words[2], 0));
    if (words.size() > 3)
        line.host = words[3];
    if (words.size() > 4)
        line.port = words[4];
    parsed.line = std::move(line);
    return parsed;
}

const char* command_line_error_text(EpdCommandLineError error)
{
    switch (error) {
    case EpdCommandLineError::TooFewArguments:
        return "ERROR VMS0001: Improper Velmora EPD execution...";
    case EpdCommandLineError::BadMode:
        return "ERROR VMS0002: Improper Velmora EPD execution...";
    }
    return "";
}

} // namespace vmesock
