// The daemon's command line: mode, settings file and, for the server test,
// protocol, server and port. Arguments are separated by blanks; a quoted
// argument keeps its blanks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vmesock {

enum class EpdMode : int {
    QueueDaemon = 0,
    AddressBook = 1,
    AddressSelection = 2,
    ServerTest = 3,
};

struct EpdCommandLine {
    EpdMode mode { EpdMode::QueueDaemon };
    std::string settings;   // as given; the start resolves it
    int protocol { 0 };     // server test: 0 SMTP, 1 NNTP
    std::string host;       // server test: at most 255 characters
    std::string port;       // server test: at most 32 characters
};

// Why a command line cannot be used: the message the start shows.
enum class EpdCommandLineError {
    TooFewArguments, // VMS0001
    BadMode,         // VMS0002
};

struct ParsedEpdCommandLine {
    std::optional<EpdCommandLine> line;
    EpdCommandLineError error { EpdCommandLineError::TooFewArguments };
};

// A whole decimal number (an optional sign, then digits), else `fallback`.
long decimal_or(std::string_view text, long fallback);

ParsedEpdCommandLine parse_epd_command_line(std::string_view text);

const char* command_line_error_text(EpdCommandLineError error);

} // namespace vmesock
