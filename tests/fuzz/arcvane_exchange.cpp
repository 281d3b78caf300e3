// Arcvane on any exchange file and any output of the archive programs: the
// extraction it runs names only members that stay inside the target
// directory, and every member it reports extracted is one of those.
#include "fuzz_support.h"

#include <arcvane/arcvane.h>
#include <text/ascii.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = fuzz::text_of(data, size);
    // The exchange file up to a NUL, then the outputs of the runs, NUL-separated.
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= input.size()) {
        const std::size_t end = input.find('\0', at);
        parts.emplace_back(input.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    const auto exchange = arcvane::parse_exchange(arcvane::words_by_line(parts[0]));
    if (!exchange)
        return 0;
    std::size_t next = 1;
    std::vector<std::string> extract_argv;
    const arcvane::Runner run = [&](const std::vector<std::string>& argv) {
        fuzz::require(!argv.empty());
        if (argv.size() > 1 && argv[1] != "-Z1" && argv[1] != "-Z")
            extract_argv = argv;
        arcvane::Ran ran;
        ran.status = next < parts.size() && !parts[next].empty() ? static_cast<unsigned char>(parts[next][0]) % 3 : 0;
        ran.output = next < parts.size() ? parts[next] : std::string();
        ++next;
        return ran;
    };
    const arcvane::Outcome outcome = arcvane::carry_out(
        *exchange, [](const std::string& dos) { return std::optional<std::string>(dos); }, run,
        [&](const std::string&) { return std::optional<std::vector<std::string>>(arcvane::words_by_line(parts.back())); });
    if (exchange->verb == "UNZIP" && extract_argv.size() >= 3) {
        // The extraction ends "archive patterns... -d target": no pattern
        // names a member that would leave the target (a member named as
        // the archive would be unsafe, so the walk stops at the archive).
        const auto [archive, target] = arcvane::split_paths(exchange->paths);
        fuzz::require(extract_argv[extract_argv.size() - 2] == "-d");
        for (std::size_t i = extract_argv.size() - 3; i > 0 && extract_argv[i] != archive; --i)
            fuzz::require(!arcvane::unsafe_member(extract_argv[i]));
        const std::string base = text::to_lower(target.empty() || target.back() == '\\' ? target : target + "\\");
        for (const auto& path : outcome.extracted) {
            fuzz::require(path.rfind(base, 0) == 0);
            std::string member = path.substr(base.size());
            for (auto& c : member)
                if (c == '\\')
                    c = '/';
            fuzz::require(!arcvane::unsafe_member(member));
        }
    }
    return 0;
}
