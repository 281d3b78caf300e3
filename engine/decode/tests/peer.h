// Runs a peer tool from an argument vector (no shell) in a scratch
// directory and hands back what it wrote.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vme::decode::test {

inline bool have_tool(const std::string& name)
{
    for (const char* dir : { "/usr/bin/", "/bin/", "/usr/local/bin/" })
        if (access((std::string(dir) + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vmedecXXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            m_path = buf.data();
    }
    ~ScratchDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    void write(const std::string& name, const std::string& data) const
    {
        std::ofstream(m_path / name, std::ios::binary) << data;
    }
    std::optional<std::string> read(const std::string& name) const
    {
        std::ifstream in(m_path / name, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    std::filesystem::path m_path;
};

// Runs argv in `dir` with stdout to `stdout_file` (inside dir); true on exit 0.
inline bool run_tool(const ScratchDir& dir, const std::vector<std::string>& argv, const std::string& stdout_file)
{
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0)
            _exit(127);
        if (!stdout_file.empty()) {
            FILE* out = std::freopen(stdout_file.c_str(), "wb", stdout);
            if (!out)
                _exit(127);
        }
        std::freopen("/dev/null", "r", stdin);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace vme::decode::test
