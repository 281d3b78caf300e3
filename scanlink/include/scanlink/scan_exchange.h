// What the two scanner links agree on, and the rules each applies: the
// decode log's completed files, the scan list, the scanner's key and
// parameter line, the exchange file scdlink.inf, the exit-code messages of
// scdlink.dat and the result line of one scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scanlink {

// Lines of the exchange file and of scdlink.dat are at most this long;
// a longer one is refused, never cut.
inline constexpr std::size_t kLineMax = 255;

// The completed output files of a vmedcode.dat: each line that ends its
// path with " *"; a "*" without a blank before it names nothing.
std::vector<std::string> completed_files(const std::vector<std::string>& log_lines);

enum class ScanOption {
    Files = 1,
    Directories = 2,
};
ScanOption scan_option_of(int value); // anything but 1 scans directories

// The entries to scan: every completed file in order (repeats kept), or the
// directory of each (with its trailing backslash), each once.
std::vector<std::string> scan_list(const std::vector<std::string>& files, ScanOption option);

// The upper-case file name of the scanner's path.
std::string scanner_key(std::string_view scanner_path);

// The template of a scanner that the settings name none for.
std::string default_template(std::string_view key);

// The template with " [filespec]" appended when it has none.
std::string with_filespec(std::string template_text);

// The scanner's arguments: the template's words, its first "[filespec]"
// replaced by the entry (one argument, whatever it holds); every word
// passed through `convert` (DOS paths become the paths the scanner opens).
template <typename Convert>
std::vector<std::string> scanner_arguments(const std::vector<std::string>& template_words, const std::string& entry, Convert convert);

// One scan request as scdlink.inf carries it.
struct ScanRequest {
    std::string scanner;    // line 1: the program
    std::string parameters; // line 2: its arguments, quoted where they need it
    std::string key;        // line 3: the scanner key
};
// The file's text (CR LF line ends); nullopt when a line would be too long.
std::optional<std::string> exchange_text(const ScanRequest& request);
// The request in a file's lines; nullopt unless three lines of at most 255 characters.
std::optional<ScanRequest> read_request(const std::vector<std::string>& lines);

// The message scdlink.dat gives a scanner key and exit code, if any line does.
std::optional<std::string> exit_code_message(const std::vector<std::string>& dat_lines, std::string_view key, int exit_code);

// How one run of the scanner ended.
struct ScanOutcome {
    enum class Kind {
        Exited,      // exit_code holds its code
        Interrupted, // ended by an interrupt or termination signal
        Crashed,     // ended by any other signal
        NotStarted,  // dos_error holds why
    };
    Kind kind { Kind::Exited };
    int exit_code { 0 };
    int dos_error { 0 };
};
// The DOS error of an errno from a failed start: 2 file not found, 3 path
// not found, 5 access denied, 8 not enough memory, 10 too long, 11 bad
// format; `directory_exists` tells a missing program from a missing path.
int dos_error_of(int error, bool directory_exists);
// The result line of one scan.
std::string result_line(const ScanOutcome& outcome, const std::vector<std::string>& dat_lines, std::string_view key);

} // namespace scanlink

#include <scanlink/scan_exchange_impl.h>
