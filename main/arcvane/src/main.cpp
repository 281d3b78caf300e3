// arcvane HOME: carries out the exchange file HOME/arcvane.dat (see
// arcvane/arcvane.h). Ends with 0 once it has written its result, 2 when
// there is no exchange file it can use (its first line then stays as it was).
#include <arcvane/arcvane.h>

#include <win/dos.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::optional<std::vector<std::string>> read_lines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Writes the file whole under a temporary name, then renames it into place.
bool write_lines(const fs::path& path, const std::vector<std::string>& lines)
{
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines)
            out << line << "\r\n";
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    return !error;
}

std::optional<std::string> map_path(const std::string& dos)
{
    if (dos.empty())
        return std::nullopt;
    if (dos.find(':') == std::string::npos && dos.find('\\') == std::string::npos)
        return dos; // a bare name: a program looked up in PATH
    const auto linux_path = kernel::dos_to_linux(dos);
    if (!linux_path)
        return std::nullopt;
    return linux_path->string();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: arcvane HOME_DIRECTORY\n");
        return 2;
    }
    const fs::path home = argv[1];
    const fs::path data = home / "arcvane.dat";
    auto lines = read_lines(data);
    if (!lines) {
        std::fprintf(stderr, "arcvane: cannot read %s\n", data.c_str());
        return 2;
    }
    const auto exchange = arcvane::parse_exchange(*lines);
    if (!exchange) {
        std::fprintf(stderr, "arcvane: %s is no exchange file\n", data.c_str());
        return 2;
    }
    arcvane::Exchange resolved = *exchange;
    if (auto program = map_path(resolved.program))
        resolved.program = *program;
    const arcvane::Outcome outcome = arcvane::carry_out(resolved, map_path, arcvane::run_program,
        [](const std::string& path) { return read_lines(path); });
    if (resolved.verb == "UNZIP" && !write_lines(home / "arcvane.lst", outcome.extracted))
        std::fprintf(stderr, "arcvane: cannot write %s\n", (home / "arcvane.lst").c_str());
    (*lines)[0] = outcome.result;
    if (!write_lines(data, *lines)) {
        std::fprintf(stderr, "arcvane: cannot write %s\n", data.c_str());
        return 2;
    }
    return 0;
}
