// Arcvane, the ZIP helper the main program starts through arcvane.pif in
// its home directory: it reads the exchange file arcvane.dat there, runs
// the configured ZIP or UNZIP program (Debian's zip and unzip) from an
// argument vector, writes its result into line 1 of arcvane.dat and, for
// UNZIP, the extracted files into arcvane.lst beside it.
//
// arcvane.dat (written by the main program):
//   1 "ZIP" or "UNZIP"
//   2 the program: a bare name looked up in PATH, or a DOS path
//   3 its parameters, split at blanks (no shell sees them)
//   4 ZIP: archive, a blank, then one file or the list file arcvane.lst
//     (one DOS path a line); UNZIP: the ZIP file, a blank, the target directory
// Line 1 afterwards: the result, beginning with "ERROR" on failure.
//
// UNZIP extracts only names that stay inside the target directory: names
// that are absolute, hold a ".." part or a drive, and links, are refused
// and named in the result.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace arcvane {

struct Exchange {
    std::string verb;       // "ZIP" or "UNZIP"
    std::string program;
    std::string parameters;
    std::string paths;      // line 4
};

// The four lines; nullopt when there are fewer or the first is no verb.
std::optional<Exchange> parse_exchange(const std::vector<std::string>& lines);

// Line 4 split at its first blank.
std::pair<std::string, std::string> split_paths(const std::string& line);

// Parameters split at blanks and tabs.
std::vector<std::string> words(const std::string& text);
// The lines of a program's output that are not empty.
std::vector<std::string> words_by_line(const std::string& output);

// True when an archive member's name would land outside the target
// directory: absolute, a drive letter, a backslash, or a ".." part.
bool unsafe_member(const std::string& name);

// A member name as an unzip pattern that matches only itself.
std::string literal_pattern(const std::string& name);

// The members' link flags from `unzip -Z` lines ("lrwxrwxrwx ..." for a
// link), in member order; lines that describe no member are skipped.
std::vector<bool> link_flags(const std::vector<std::string>& zipinfo_lines);

// What a run of a program left: its exit status (-1 when it did not run)
// and its output.
struct Ran {
    int status { -1 };
    std::string output;
};
using Runner = std::function<Ran(const std::vector<std::string>& argv)>;

// Maps a DOS path to the Linux path the programs open.
using PathMapper = std::function<std::optional<std::string>(const std::string& dos)>;

struct Outcome {
    std::string result;                 // line 1 of arcvane.dat
    std::vector<std::string> extracted; // UNZIP: the DOS paths of the extracted files
};

// Carries out the exchange: ZIP packs, UNZIP lists and then extracts the
// safe members. `read_list` reads the ZIP list file.
Outcome carry_out(const Exchange& exchange, const PathMapper& map, const Runner& run,
    const std::function<std::optional<std::vector<std::string>>(const std::string& linux_path)>& read_list);

// The real program run: posix_spawnp, standard input from /dev/null,
// output and errors collected.
Ran run_program(const std::vector<std::string>& argv);

} // namespace arcvane
