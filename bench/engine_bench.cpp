// Runs one encode or decode job through the engine's exported functions,
// on a headless desktop with a window as the engine's owner, and prints the
// job's wall time in seconds. Also makes the benchmark's input files.
//
//   engine_bench make random|text BYTES FILE
//   engine_bench encode CODETYPE INPUT OUTDIR
//   engine_bench decode CODETYPE INPUT OUTDIR
#include <vmengine.h>

#include <desktop/desktop.h>
#include <win/dos.h>
#include <win/user.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The generator has a fixed seed, so the same kind and size give the same bytes on every run and
// timings stay comparable. Any kind other than "random" produces text. BYTES of 0 skips the loop
// and leaves an empty file.
int make_input(const std::string& kind, std::uint64_t bytes, const std::string& file)
{
    std::ofstream out(file, std::ios::binary);
    std::mt19937_64 rng(20261221);
    std::vector<char> block(1 << 16);
    static const char* words[] = { "the ", "encoded ", "file ", "of ", "mail ", "and ", "news ", "part ", "line ", "velmora ", "data ",
        "binary ", "text, ", "which ", "arrives. " };
    std::uint64_t left = bytes;
    std::size_t column = 0;
    while (left > 0) {
        // The last block is shorter than the buffer: 100000 bytes go out as 65536 and then 34464.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        if (kind == "random") {
            // Each draw supplies 8 bytes, and the copy is cut at the end of the block: with n = 10
            // it copies 8 bytes and then 2.
            for (std::size_t i = 0; i < n; i += 8) {
                const std::uint64_t v = rng();
                std::memcpy(block.data() + i, &v, std::min<std::size_t>(8, n - i));
            }
        } else {
            std::size_t i = 0;
            while (i < n) {
                const char* w = words[rng() % (sizeof words / sizeof *words)];
                for (const char* c = w; *c && i < n; ++c)
                    block[i++] = *c;
                column += std::strlen(w);
                // Lines break after the word that takes them past 68 columns. When that word has
                // filled the block there is no room for the newline; column lives outside the
                // block loop, so the break then follows the first word of the next block.
                if (column > 68 && i < n) {
                    block[i++] = '\n';
                    column = 0;
                }
            }
        }
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    // A failed open or write leaves the stream in a failed state that later writes do not clear,
    // so one test after the loop covers them all.
    return out ? 0 : 1;
}

LRESULT owner_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

// Ends the whole process with status 2 when the path cannot be converted, so callers use the
// result without a test.
std::string dos_of(const std::filesystem::path& path)
{
    auto dos = kernel::linux_to_dos(std::filesystem::absolute(path));
    if (!dos) {
        std::fprintf(stderr, "engine_bench: %s has no DOS path\n", path.c_str());
        std::exit(2);
    }
    return *dos;
}

int run_job(bool encode, int code_type, const std::filesystem::path& input, const std::filesystem::path& outdir)
{
    desktop::Desktop desk;
    desktop::AdoptedTask task(desk, "BENCH");
    std::filesystem::create_directories(outdir);
    const std::filesystem::path ini = outdir / "velmora.ini";
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // VMEINITDLL is given their path.
    std::ofstream(ini) << "[Velmora]\r\n";

    WNDCLASS wc {};
    wc.lpfnWndProc = owner_proc;
    wc.lpszClassName = "BenchOwner";
    RegisterClass(&wc);
    const HWND owner = CreateWindow("BenchOwner", "Bench", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
    const std::int32_t init = VMEINITDLL(owner, 1025, 30, 3, dos_of(ini).c_str());
    if ((init >> 16) != VME_INIT_OK) {
        std::fprintf(stderr, "engine_bench: VMEINITDLL failed (%d)\n", init >> 16);
        return 2;
    }
    VMEINTERACTLEVEL(2);
    VMEAUTOOVERWRITE(1);
    VMESETMEMORYMODE(1, 1024); // memory swapping on, a 1 MB window

    char dir[256] = {};
    std::snprintf(dir, sizeof dir, "%s", (dos_of(outdir) + "\\").c_str());
    std::int32_t result = 0;
    // The clock starts after the engine is initialised, so start-up is not measured; the option
    // calls of the chosen branch are.
    const auto start = std::chrono::steady_clock::now();
    if (encode) {
        VMESETENCCODETYPE(static_cast<std::int16_t>(code_type));
        VMESETENCHEADERS(0);
        VMESETENCSINGLEFILE(1);
        VMESETENCFILETYPE(2); // LF line ends, as the peers write
        VMESETENCDIROPTION(2);
        VMESETENCDIRECTORY(dir);
        result = VMEENCODEFILE(0, dos_of(input).c_str());
    } else {
        VMESETDECCODETYPE(static_cast<std::int16_t>(code_type));
        VMESETDECBASE64MODE(1); // raw Base64, as coreutils writes it
        VMESETDECDIROPTION(2);
        VMESETDECDIRECTORY(dir);
        char out_name[256] = {};
        result = VMEDECODEFILE(0, dos_of(input).c_str(), out_name);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DestroyWindow(owner);
    // The low word is the error and the high word the warning, and only an error fails the run.
    // 0x00030000 is warning 3 and still prints the time; 0x00030005 is error 5 with warning 3 and
    // returns 1.
    if ((result & 0xFFFF) != 0) {
        std::fprintf(stderr, "engine_bench: job ended with error %d (warning %d)\n", result & 0xFFFF, (result >> 16) & 0xFFFF);
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "make")
        return make_input(argv[2], std::strtoull(argv[3], nullptr, 10), argv[4]);
    if (argc == 5 && (std::string(argv[1]) == "encode" || std::string(argv[1]) == "decode"))
        return run_job(std::string(argv[1]) == "encode", std::atoi(argv[2]), argv[3], argv[4]);
    std::fprintf(stderr, "usage: engine_bench make random|text BYTES FILE | encode|decode CODETYPE INPUT OUTDIR\n");
    return 2;
}
