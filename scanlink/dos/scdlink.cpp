// SCDLINK: runs the virus scanner that scdlink.inf names and writes the
// outcome back as the file's one line. A plain program: the scanner is
// started from an argument vector, never through a shell, and every
// outcome, errors included, becomes a result line.
#include <scanlink/scan_exchange.h>

#include <text/ascii.h>
#include <text/lines.h>
#include <win/module.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Reads a request from scdlink.inf in the directory given as first argument, runs the scanner as a
// child process and replaces the request with one result line. main goes through these steps in
// order, and each failure ends in write_result, which never returns; the code after such a check
// can therefore use the value without testing it again. run_scanner sorts the child's end into a
// ScanOutcome, and scdlink.dat is consulted only after a normal exit.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using scanlink::ScanOutcome;

// A file that cannot be opened gives nullopt, which main reports as an error; an empty file is not
// one.
std::optional<std::vector<std::string>> read_lines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return text::read_lines(in);
}

// Replaces the exchange file with the one result line (written beside it
// and renamed, so that the Windows link never reads half a line) and ends.
[[noreturn]] void write_result(const fs::path& exchange, const std::string& text)
{
    const fs::path temporary = exchange.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text << "\r\n";
        // Closed before the test, so that a failed flush of buffered data is noticed too.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            // The exchange file is left as it was. The exit status is 0 here as well, so it tells
            // the caller nothing about failure.
            std::exit(0);
        }
    }
    std::error_code error;
    fs::rename(temporary, exchange, error);
    if (error)
        fs::remove(temporary, error);
    std::exit(0);
}

// Follows the link to the running program and falls back to the current directory if it cannot be
// read.
fs::path own_directory()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

ScanOutcome run_scanner(const scanlink::ScanRequest& request)
{
    std::vector<std::string> args { request.scanner };
    for (auto& word : win::split_command_line(request.parameters))
        args.push_back(word);
    // Pointers are taken only once args is complete, because a further push_back could move the
    // strings. posix_spawn needs the null at the end.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ScanOutcome outcome;
    pid_t pid = -1;
    // Takes the path as given, without a search of PATH, and returns the error number itself
    // instead of setting errno.
    if (const int error = posix_spawn(&pid, request.scanner.c_str(), nullptr, nullptr, argv.data(), environ); error != 0) {
        std::error_code ignored;
        const fs::path parent = fs::path(request.scanner).parent_path();
        outcome.kind = ScanOutcome::Kind::NotStarted;
        // Also passes on whether the scanner's directory exists; a bare name without a directory
        // counts as existing.
        outcome.dos_error = scanlink::dos_error_of(error, parent.empty() || fs::is_directory(parent, ignored));
        return outcome;
    }
    int status = 0;
    // A signal handled meanwhile may interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // Signals that ask a program to end count as an interruption; others, such as SIGSEGV,
        // count as a crash.
        const bool stopped = signal == SIGINT || signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT || signal == SIGKILL;
        outcome.kind = stopped ? ScanOutcome::Kind::Interrupted : ScanOutcome::Kind::Crashed;
        return outcome;
    }
    outcome.exit_code = WEXITSTATUS(status);
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    if (text::same_text(first, "-V")) {
        std::cout << "scdlink: version 1.1.0.a\n";
        return 0;
    }
    if (first.empty() || first == "-?") {
        std::cout << "\n\x1b[33mSCDLink for Velmora v1.1\n\x1b[37m\nThis program requires Velmora to function correctly...\n\n";
        // With no directory given, the result goes beside the program itself.
        write_result(own_directory() / "scdlink.inf", "ERROR SCL0100: SCDLink not executed correctly...");
    }
    const fs::path directory(first);
    const fs::path exchange = directory / "scdlink.inf";
    const auto lines = read_lines(exchange);
    if (!lines)
        write_result(exchange, "ERROR SCL0001: Cannot access SCDLink Data file.");
    const auto request = scanlink::read_request(*lines);
    if (!request)
        write_result(exchange, "ERROR SCL0002: Unable to read SCDLink Data.");
    // The flush puts this line out before the scanner, which shares the output, writes its own.
    std::cout << "\nVelmora SCDLink executing Virus Scanner..." << std::endl;
    const ScanOutcome outcome = run_scanner(*request);
    std::vector<std::string> dat;
    if (outcome.kind == ScanOutcome::Kind::Exited) {
        std::error_code error;
        // The file is optional: when it is missing, dat stays empty, but one that exists and
        // cannot be read is an error.
        if (fs::exists(directory / "scdlink.dat", error)) {
            auto read = read_lines(directory / "scdlink.dat");
            if (!read)
                write_result(exchange, "ERROR SCL0013: Unable to read SCDLink exit code data.");
            dat = std::move(*read);
        }
    }
    write_result(exchange, scanlink::result_line(outcome, dat, request->key));
}
