/*
 * Turns the lines of a decode log into a list of things to scan, carries one scan request as three
 * text lines, and words the scanner's ending as one line for the user. The functions share no
 * state and open no files; they work on lines and values handed to them. A log goes through
 * completed_files into scan_list, and exchange_text and read_request are the two directions of the
 * same three-line form. After a run, result_line picks the wording and asks exit_code_message only
 * when the scanner exited by itself.
 */
#include <scanlink/scan_exchange.h>

#include <text/ascii.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace scanlink {

std::vector<std::string> completed_files(const std::vector<std::string>& log_lines)
{
    std::vector<std::string> files;
    for (const auto& line : log_lines) {
        // The first star decides, and what follows it is ignored. In "x *" it stands at 2, which
        // leaves the one-character name "x". A star at 0 or 1 has no room for a name and a blank
        // before it, and the test also keeps star - 1 from wrapping.
        const std::size_t star = line.find('*');
        if (star == std::string::npos || star < 2 || line[star - 1] != ' ')
            continue;
        files.push_back(line.substr(0, star - 1));
    }
    return files;
}

ScanOption scan_option_of(int value)
{
    return value == 1 ? ScanOption::Files : ScanOption::Directories;
}

std::vector<std::string> scan_list(const std::vector<std::string>& files, ScanOption option)
{
    if (option == ScanOption::Files)
        return files;
    std::vector<std::string> directories;
    for (const auto& file : files) {
        // The separator stays in the result: "c:\in\a.exe" gives "c:\in\" and "c:a.exe" gives
        // "c:". A name without any separator has no directory to hand over and is skipped.
        // Directories that differ only in case count as one, in the spelling met first.
        const std::size_t cut = file.find_last_of("\\/:");
        const std::string directory = cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
        if (directory.empty())
            continue;
        // The directory itself: a scanner is handed no wildcard.
        if (std::none_of(directories.begin(), directories.end(), [&](const std::string& d) { return text::same_text(d, directory); }))
            directories.push_back(directory);
    }
    return directories;
}

std::string scanner_key(std::string_view scanner_path)
{
    // The extension stays in the key, so "f-prot.exe" and "f-prot" are two different scanners.
    const std::size_t cut = scanner_path.find_last_of("\\/:");
    return text::to_upper(cut == std::string_view::npos ? scanner_path : scanner_path.substr(cut + 1));
}

std::string default_template(std::string_view key)
{
    // ClamAV's scanner: one line a file found, no summary.
    if (key == "CLAMSCAN")
        return "--no-summary [filespec]";
    return {};
}

std::string with_filespec(std::string template_text)
{
    if (template_text.find("[filespec]") == std::string::npos)
        template_text += " [filespec]";
    return template_text;
}

std::optional<std::string> exchange_text(const ScanRequest& request)
{
    std::string text;
    // A line break inside a field would push the later fields down a line, so it is refused like
    // an overlong one. The limit does not count the CR LF added here.
    for (const std::string* line : { &request.scanner, &request.parameters, &request.key }) {
        if (line->size() > kLineMax || line->find_first_of("\r\n") != std::string::npos)
            return std::nullopt;
        text += *line + "\r\n";
    }
    return text;
}

std::optional<ScanRequest> read_request(const std::vector<std::string>& lines)
{
    // Lines after the third are ignored, and only the first three are measured. A one-line answer
    // is too short to be taken for a request.
    if (lines.size() < 3)
        return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if (lines[i].size() > kLineMax)
            return std::nullopt;
    return ScanRequest { lines[0], lines[1], lines[2] };
}

std::optional<std::string> exit_code_message(const std::vector<std::string>& dat_lines, std::string_view key, int exit_code)
{
    const std::string code = std::to_string(exit_code);
    for (const auto& line : dat_lines) {
        // A line is the key, one separator of any kind, the code, one more separator and the
        // message. The size test keeps the cut behind the key in range.
        if (line.size() > kLineMax || key.empty() || line.size() < key.size() + 1 || !text::same_text(line.substr(0, key.size()), key))
            continue;
        const std::string_view rest = std::string_view(line).substr(key.size() + 1);
        if (!rest.starts_with(code) || rest.size() <= code.size())
            continue;
        const char after = rest[code.size()];
        // For code 1 the line "SCAN.EXE,10,Scanner stopped" also starts with "1"; the digit after
        // it shows that the code is a longer number. The first line that passes wins.
        if (after >= '0' && after <= '9')
            continue;
        return std::string(rest.substr(code.size() + 1));
    }
    return std::nullopt;
}

int dos_error_of(int error, bool directory_exists)
{
    switch (error) {
    case ENOENT:
        return directory_exists ? 2 : 3;
    case ENOTDIR:
    case ELOOP:
        return 3;
    case EACCES:
    case EPERM:
    case ETXTBSY:
    case EISDIR:
        return 5;
    case ENOMEM:
    case EAGAIN:
        return 8;
    case E2BIG:
    case ENAMETOOLONG:
        return 10;
    case ENOEXEC:
    case ELIBBAD:
        return 11;
    // Zero has no case of its own in result_line and ends in the general SCL0014 message.
    default:
        return 0;
    }
}

std::string result_line(const ScanOutcome& outcome, const std::vector<std::string>& dat_lines, std::string_view key)
{
    switch (outcome.kind) {
    case ScanOutcome::Kind::NotStarted:
        switch (outcome.dos_error) {
        case 2: return "ERROR SCL0003: Virus Scanner program not found.";
        case 3: return "ERROR SCL0004: Virus Scanner path not found.";
        case 5: return "ERROR SCL0005: Access to the Virus Scanner program denied.";
        case 6: return "ERROR SCL0006: Invalid handle.";
        case 8: return "ERROR SCL0007: Not enough memory to run the Virus Scanner.";
        case 10: return "ERROR SCL0008: Invalid environment.";
        case 11: return "ERROR SCL0009: Invalid format.";
        case 18: return "ERROR SCL0010: No more files.";
        default: return "ERROR SCL0014: The Virus Scanner could not be started.";
        }
    case ScanOutcome::Kind::Interrupted:
        return "ERROR SCL0011: User Interrupt (Ctrl-C).";
    case ScanOutcome::Kind::Crashed:
        return "ERROR SCL0012: Device error.";
    case ScanOutcome::Kind::Exited:
        break;
    }
    // Codes are matched by their low byte: 257 is looked up as 1.
    const int code = outcome.exit_code & 0xFF;
    if (auto message = exit_code_message(dat_lines, key, code))
        return *message;
    return "WARNING SCL0001: Virus Scanner terminated with unknown exit code (" + std::to_string(code) + ").";
}

} // namespace scanlink
