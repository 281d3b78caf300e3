// verstamp: gives files the suite's version record, shows it, takes it away.
//
//   verstamp [--type app|dll|unknown] [--language HEX] [--codepage N] VERSION FILE...
//   verstamp --show FILE...     one line a file: "FILE VERSION TYPE LANGUAGE CODEPAGE",
//                               e.g. "velmora 2.1.0.0 app 0409 1252", or "FILE none"
//   verstamp --remove FILE...
//
// VERSION is one to four numbers of 0 to 65535 separated by dots (2.1 is
// 2.1.0.0). The defaults are type unknown, language 0409, code page 1252.
// Exit status: 0 done, 1 a file could not be stamped or (with --show) has
// no record, 2 a bad command line.
#include "win/version.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: verstamp [--type app|dll|unknown] [--language HEX] [--codepage N] VERSION FILE...\n"
    "       verstamp --show FILE...\n"
    "       verstamp --remove FILE...\n";

// A null `problem` prints the usage text alone. The result is the exit status for a bad command
// line, so `main` can return the call directly.
int usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "verstamp: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// Succeeds only if the whole text is a number in `base` that fits 16 bits; otherwise `out` is left
// alone. "12x" fails because parsing stops at the x, and so does "0x409" in base 16, since
// `from_chars` takes no prefix.
bool number16(std::string_view text, int base, std::uint16_t& out)
{
    // Wider than the result, so that hexadecimal 10000 arrives as 65536 and is refused by the
    // range check instead of wrapping to 0.
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
        return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

// Gives the same words that `--type` accepts, so shown output can be typed back in.
const char* type_name(ver::FileType type)
{
    switch (type) {
    case ver::FileType::App:
        return "app";
    case ver::FileType::Dll:
        return "dll";
    default:
        return "unknown";
    }
}

// `Done` falls to the empty default; `each_file` asks only about other results.
const char* problem_of(ver::StampResult result)
{
    switch (result) {
    case ver::StampResult::CannotOpen:
        return "cannot open it as a regular file";
    case ver::StampResult::Compressed:
        return "compressed: stamp the file before compressing it";
    case ver::StampResult::CannotWrite:
        return "cannot write it";
    default:
        return "";
    }
}

// A file without a record sets the status to 1 but does not stop the listing, and a later file
// with one does not reset it.
int show(const std::vector<std::string>& files)
{
    int status = 0;
    for (const auto& file : files) {
        const auto stamp = ver::read_file_stamp(file);
        if (!stamp) {
            std::printf("%s none\n", file.c_str());
            status = 1;
            continue;
        }
        std::printf("%s %s %s %04x %u\n", file.c_str(), ver::format_version(stamp->version).c_str(), type_name(stamp->type),
            stamp->language, stamp->code_page);
    }
    return status;
}

// Applies the operation to every file even after a failure, so one bad file does not keep the
// others from being handled. The status is 1 if at least one failed.
template <class Apply>
int each_file(const std::vector<std::string>& files, Apply&& apply)
{
    int status = 0;
    for (const auto& file : files)
        if (const auto result = apply(file); result != ver::StampResult::Done) {
            std::fprintf(stderr, "verstamp: %s: %s\n", file.c_str(), problem_of(result));
            status = 1;
        }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // The views point into `argv`, which lasts as long as `main`, so nothing is copied here.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty())
        return usage(nullptr);
    if (args[0] == "-h" || args[0] == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // These modes count only as the first argument. Further on, `--show` with something behind it
    // reaches the option loop and is refused as unknown.
    if (args[0] == "--show" || args[0] == "--remove") {
        const std::vector<std::string> files(args.begin() + 1, args.end());
        if (files.empty())
            return usage("no file named");
        if (args[0] == "--show")
            return show(files);
        return each_file(files, [](const std::string& file) { return ver::remove_file_stamp(file); });
    }

    ver::VersionStamp stamp;
    std::size_t at = 0;
    // Takes options in pairs and stops at the first argument without "--" or when no value can
    // follow. For `--type dll 2.1 a.exe`, `at` goes from 0 to 2 and rests on the version.
    for (; at + 1 < args.size() && args[at].starts_with("--"); at += 2) {
        const std::string_view option = args[at];
        const std::string_view value = args[at + 1];
        if (option == "--type") {
            if (value == "app")
                stamp.type = ver::FileType::App;
            else if (value == "dll")
                stamp.type = ver::FileType::Dll;
            else if (value == "unknown")
                stamp.type = ver::FileType::Unknown;
            else
                return usage("--type takes app, dll or unknown");
        } else if (option == "--language") {
            // Writes straight into `stamp`; on failure `main` returns before any file is stamped
            // with it.
            if (!number16(value, 16, stamp.language))
                return usage("--language takes a hexadecimal number up to ffff");
        } else if (option == "--codepage") {
            if (!number16(value, 10, stamp.code_page))
                return usage("--codepage takes a number up to 65535");
        } else {
            return usage("unknown option");
        }
    }
    // The loop leaves such an argument only when it is the last one, as in `--language 0407
    // --type`, where `at` is 2 of 3.
    if (at < args.size() && args[at].starts_with("--"))
        return usage("an option without its value");
    // The loop never moves `at` past the size, so this unsigned subtraction cannot wrap.
    if (args.size() - at < 2)
        return usage("a version and at least one file are needed");
    // Parsed before the first file is opened, so a bad version leaves all files unchanged.
    const auto version = ver::parse_version(args[at]);
    if (!version)
        return usage("the version is one to four numbers of 0 to 65535 separated by dots");
    stamp.version = *version;
    const std::vector<std::string> files(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
    // Capturing `stamp` by reference is enough, because `each_file` finishes before `main`
    // returns.
    return each_file(files, [&](const std::string& file) { return ver::stamp_file(file, stamp); });
}
