/*
 * Turns a parsed exchange into argument vectors for the ZIP or UNZIP program and the program's
 * answer into a result text. carry_out picks the path: zip gathers the files and runs the program
 * once, while unzip first lists the archive twice, for names and for link flags, sorts the members
 * into accepted and refused, and then extracts the accepted ones by name. Files and programs are
 * reached only through the map, run and read_list callbacks, so the logic holds no state and can
 * run without either program. Failures come back as a result beginning with "ERROR", with no
 * extracted files.
 */
#include <arcvane/arcvane.h>

#include <text/ascii.h>

#include <algorithm>

namespace arcvane {

namespace {

std::string strip_line_end(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

std::string last_line(const std::string& output)
{
    // The variable may share its name with the namespace, since a name before "::" is looked up
    // only among namespaces and types.
    const std::string text(text::trim(output, " \t\r\n"));
    const std::size_t cut = text.find_last_of('\n');
    return std::string(text::trim(cut == std::string::npos ? text : text.substr(cut + 1), " \t\r"));
}

// Looks only at the part after the last backslash, colon or slash, so the list file is recognised
// in any directory, and "C:arcvane.lst" counts too.
bool is_list_file(const std::string& dos_path)
{
    const std::size_t cut = dos_path.find_last_of("\\:/");
    return text::same_text(cut == std::string::npos ? dos_path : dos_path.substr(cut + 1), "arcvane.lst");
}

bool has_option(const std::vector<std::string>& parameters, std::initializer_list<const char*> options)
{
    for (const auto& p : parameters)
        for (const char* o : options)
            if (p == o)
                return true;
    return false;
}

// An empty directory stays empty, as a lone backslash would mean the root.
std::string with_backslash(std::string dir)
{
    if (!dir.empty() && dir.back() != '\\')
        dir += '\\';
    return dir;
}

Outcome zip(const Exchange& exchange, const PathMapper& map, const Runner& run,
    const std::function<std::optional<std::vector<std::string>>(const std::string&)>& read_list)
{
    const auto [archive, rest] = split_paths(exchange.paths);
    // Both paths are mapped before the test for empty ones, so a mapper has to accept an empty
    // string.
    const auto archive_path = map(archive);
    const auto rest_path = map(rest);
    if (archive.empty() || rest.empty() || !archive_path || !rest_path)
        return { "ERROR: ZIP needs an archive and the files to pack." , {} };
    std::vector<std::string> files;
    if (is_list_file(rest)) {
        const auto lines = read_list(*rest_path);
        // A list that cannot be read is reported here. One that is readable but holds only blank
        // lines gets past this and ends at the test for no files below.
        if (!lines)
            return { "ERROR: Cannot read the ZIP list file.", {} };
        for (const auto& line : *lines) {
            const std::string name(text::trim(strip_line_end(line)));
            if (name.empty())
                continue;
            const auto path = map(name);
            // One name that cannot be mapped ends the whole job before the program has started, so
            // no archive is made from part of the list.
            if (!path)
                return { "ERROR: Cannot find the file to ZIP \"" + name + "\".", {} };
            files.push_back(*path);
        }
    } else {
        files.push_back(*rest_path);
    }
    if (files.empty())
        return { "ERROR: There is no file to ZIP.", {} };
    std::vector<std::string> argv { exchange.program };
    for (const auto& word : words(exchange.parameters))
        argv.push_back(word);
    // The archive holds the files without their directories, as DOS archivers kept them.
    argv.push_back("-j");
    // zip takes the first argument that is no option as the archive, so this must stay ahead of
    // the files.
    argv.push_back(*archive_path);
    argv.insert(argv.end(), files.begin(), files.end());
    const Ran ran = run(argv);
    // This also covers the status -1 of a program that did not run.
    if (ran.status != 0)
        return { "ERROR: ZIP ended with status " + std::to_string(ran.status) + ": " + last_line(ran.output), {} };
    return { "ZIP archive " + text::to_lower(archive) + " created with " + std::to_string(files.size()) + " file(s).", {} };
}

Outcome unzip(const Exchange& exchange, const PathMapper& map, const Runner& run)
{
    const auto [archive, target] = split_paths(exchange.paths);
    const auto archive_path = map(archive);
    const auto target_path = map(target);
    if (archive.empty() || target.empty() || !archive_path || !target_path)
        return { "ERROR: UNZIP needs a ZIP file and a target directory.", {} };
    // -Z1 prints bare member names, one a line, which is why a name may hold blanks and still be
    // read whole.
    const Ran listed = run({ exchange.program, "-Z1", *archive_path });
    if (listed.status != 0)
        return { "ERROR: UNZIP cannot read the ZIP file: " + last_line(listed.output), {} };
    std::vector<std::string> names;
    for (const auto& line : words_by_line(listed.output))
        names.push_back(line);
    const Ran detailed = run({ exchange.program, "-Z", *archive_path });
    std::vector<bool> links = link_flags(words_by_line(detailed.output));
    if (links.size() != names.size())
        links.assign(names.size(), false);

    std::vector<std::string> safe;
    std::vector<std::string> refused;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names and flags belong together by position, so both listings have to keep the archive's
        // order.
        if (unsafe_member(names[i]) || links[i])
            refused.push_back(names[i]);
        else
            safe.push_back(names[i]);
    }
    // Begins with "; " so that it can be appended to the failure text as well as to the success
    // text, and is empty when nothing was refused.
    const std::string refusals = refused.empty() ? std::string()
                                                 : "; refused, as they would not stay inside the target directory: " + [&] {
                                                       std::string joined;
                                                       for (const auto& name : refused)
                                                           joined += (joined.empty() ? "" : ", ") + name;
                                                       return joined;
                                                   }();
    // This return is essential: unzip without member names extracts the whole archive, the refused
    // members included.
    if (safe.empty())
        return { "ERROR: UNZIP found no file to extract in " + text::to_lower(archive) + refusals, {} };

    std::vector<std::string> argv { exchange.program };
    const std::vector<std::string> parameters = words(exchange.parameters);
    argv.insert(argv.end(), parameters.begin(), parameters.end());
    // Nobody can answer a question about a file that exists: it stays.
    if (!has_option(parameters, { "-o", "-n" }))
        argv.push_back("-n");
    argv.push_back(*archive_path);
    // unzip reads member arguments as wildcard patterns, so a raw name with a "*" could match
    // other members, refused ones among them.
    for (const auto& name : safe)
        argv.push_back(literal_pattern(name));
    argv.push_back("-d");
    argv.push_back(*target_path);
    const Ran ran = run(argv);
    // 1: done with warnings (a file that exists was kept).
    if (ran.status != 0 && ran.status != 1)
        return { "ERROR: UNZIP ended with status " + std::to_string(ran.status) + ": " + last_line(ran.output), {} };
    Outcome outcome;
    // Built from the names asked for, not from the program's output, so a file that was already
    // there and kept is listed as well. Directory members, which end in a slash, are left out.
    for (const auto& name : safe) {
        if (!name.empty() && name.back() == '/')
            continue;
        std::string dos = name;
        std::replace(dos.begin(), dos.end(), '/', '\\');
        // With the target "C:\OUT" the member "docs/Read.txt" becomes "c:\out\docs\Read.txt": the
        // target is put in lower case, the member keeps the case it has in the archive.
        outcome.extracted.push_back(text::to_lower(with_backslash(target)) + dos);
    }
    outcome.result = "UNZIP: " + std::to_string(outcome.extracted.size()) + " file(s) extracted from " + text::to_lower(archive) + refusals;
    return outcome;
}

} // namespace

std::vector<std::string> words_by_line(const std::string& output)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t end = output.find('\n', at);
        std::string line = strip_line_end(output.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (!line.empty())
            lines.push_back(line);
        // A last line without a line feed ends the loop here. Going on would add 1 to npos, which
        // wraps to 0 and would start over from the beginning.
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

std::optional<Exchange> parse_exchange(const std::vector<std::string>& lines)
{
    if (lines.size() < 4)
        return std::nullopt;
    Exchange exchange { std::string(text::trim(strip_line_end(lines[0]))), std::string(text::trim(strip_line_end(lines[1]))),
        std::string(text::trim(strip_line_end(lines[2]))), std::string(text::trim(strip_line_end(lines[3]))) };
    if (!text::same_text(exchange.verb, "ZIP") && !text::same_text(exchange.verb, "UNZIP"))
        return std::nullopt;
    // carry_out compares the verb exactly, so it has to be in upper case from here on.
    exchange.verb = text::to_upper(exchange.verb);
    return exchange;
}

// Only the first blank separates, so "C:\A.ZIP C:\MY DIR" gives "C:\A.ZIP" and "C:\MY DIR": the
// second path may hold blanks, the archive may not. Without a blank the second part is empty,
// which both callers report as an error.
std::pair<std::string, std::string> split_paths(const std::string& line)
{
    const std::string text(text::trim(line));
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return { text, {} };
    return { text.substr(0, blank), std::string(text::trim(text.substr(blank + 1))) };
}

// Quotes have no meaning here: "a b" in quotes becomes two words, each keeping its quote
// character.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> found;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
        const std::size_t end = text.find_first_of(" \t", at);
        found.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // After the last word this is npos; the next search from there finds nothing and ends the
        // loop.
        at = end;
    }
    return found;
}

bool unsafe_member(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || (name.size() >= 2 && name[1] == ':'))
        return true;
    std::size_t at = 0;
    for (;;) {
        const std::size_t slash = name.find('/', at);
        // Compares whole parts between slashes, so "a/../b" is refused while "a..b/c" is not.
        if (name.substr(at, slash == std::string::npos ? std::string::npos : slash - at) == "..")
            return true;
        if (slash == std::string::npos)
            return false;
        at = slash + 1;
    }
}

// Puts each wildcard into brackets of its own: "a[1]*.txt" becomes "a[[]1][*].txt". A "]" needs
// nothing, as it is special only after an open bracket. A backslash is not handled, because
// unsafe_member has already refused such names.
std::string literal_pattern(const std::string& name)
{
    std::string pattern;
    for (char c : name) {
        if (c == '*' || c == '?' || c == '[')
            pattern += std::string("[") + c + "]";
        else
            pattern += c;
    }
    return pattern;
}

std::vector<bool> link_flags(const std::vector<std::string>& zipinfo_lines)
{
    std::vector<bool> flags;
    for (const auto& line : zipinfo_lines) {
        // A member line starts with its permissions, then the version "x.y".
        const std::size_t blank = line.find(' ');
        // The shortest permission text accepted has 7 characters, such as "-rw-a--". The heading
        // "Archive:" is long enough but fails on its "A", and a closing line that starts with a
        // count is too short.
        if (blank == std::string::npos || blank < 7 || line.find_first_not_of("-dlrwxsStTahv", 0) < blank)
            continue;
        const std::size_t version = line.find_first_not_of(' ', blank);
        if (version == std::string::npos || version + 2 >= line.size() || line[version + 1] != '.')
            continue;
        flags.push_back(line[0] == 'l');
    }
    return flags;
}

Outcome carry_out(const Exchange& exchange, const PathMapper& map, const Runner& run,
    const std::function<std::optional<std::vector<std::string>>(const std::string& linux_path)>& read_list)
{
    const Exchange resolved = exchange;
    if (exchange.verb == "ZIP")
        return zip(resolved, map, run, read_list);
    return unzip(resolved, map, run);
}

} // namespace arcvane
