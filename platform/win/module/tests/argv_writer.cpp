// An outside program for the tests. Writes to the file named by its first
// argument: its current directory, the value of VELMORA_PROBE, then every
// further argument, one a line. VELMORA_PROBE_SLEEP_MS delays the end and
// VELMORA_PROBE_EXIT gives the exit code.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    if (const char* sleep = std::getenv("VELMORA_PROBE_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleep)));
    const std::string target = argv[1];
    const std::string partial = target + ".part";
    {
        std::ofstream out(partial, std::ios::binary);
        out << std::filesystem::current_path().string() << '\n';
        const char* probe = std::getenv("VELMORA_PROBE");
        out << (probe ? probe : "<unset>") << '\n';
        for (int i = 2; i < argc; ++i)
            out << argv[i] << '\n';
    }
    std::filesystem::rename(partial, target);
    const char* code = std::getenv("VELMORA_PROBE_EXIT");
    return code ? std::atoi(code) : 0;
}
