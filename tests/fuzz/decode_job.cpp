// Any input through the whole decode job, as a user's file: auto-detection
// with every decoder it finds (both Base64 methods), and BOO, which has no
// marker. Runs on a headless desktop, kept from one input to the next,
// whose C: drive is a scratch folder; every output is removed after each
// input.
#include "fuzz_support.h"

#include <vmengine.h>

#include <desktop/desktop.h>
#include <win/display.h>
#include <win/dos.h>
#include <win/user.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <stdlib.h>

namespace {

LRESULT owner_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, message, wParam, lParam); }

struct Bench {
    std::filesystem::path root;
    desktop::Desktop desk;
    std::unique_ptr<desktop::AdoptedTask> task;

    Bench()
    {
        // A memory file system when there is one: the job's files need no disk.
        char shm_pattern[] = "/dev/shm/vmfuzz-XXXXXX";
        char tmp_pattern[] = "/tmp/vmfuzz-XXXXXX";
        const char* made = ::mkdtemp(shm_pattern);
        root = made ? made : ::mkdtemp(tmp_pattern);
        std::filesystem::create_directories(root / "velmora" / "in");
        std::filesystem::create_directories(root / "velmora" / "out");
        task = std::make_unique<desktop::AdoptedTask>(desk, "FUZZ");
        kernel::drives().set_drive('C', root);
        std::ofstream(root / "velmora" / "velmora.ini") << "[Velmora]\r\n";
        WNDCLASS wc {};
        wc.lpfnWndProc = owner_proc;
        wc.lpszClassName = "FuzzOwner";
        RegisterClass(&wc);
        const HWND owner = CreateWindow("FuzzOwner", "Fuzz", 0, 0, 0, 100, 100, 0, 0, 0, nullptr);
        fuzz::require((VMEINITDLL(owner, 1025, 30, 3, "C:\\VELMORA\\VELMORA.INI") >> 16) == VME_INIT_OK);
        VMEINTERACTLEVEL(2);
        VMEAUTOOVERWRITE(1);
        VMESETDECDIROPTION(2);
        char dir[] = "C:\\VELMORA\\OUT\\";
        VMESETDECDIRECTORY(dir);
    }
    ~Bench()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;
};

Bench& bench()
{
    static Bench instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bench& b = bench();
    {
        std::ofstream in(b.root / "velmora" / "in" / "input.txt", std::ios::binary | std::ios::trunc);
        in.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    VMESETDECBASE64MODE(size > 0 && (data[0] & 1) ? 1 : 0);
    VMESETMEMORYMODE(size > 0 && (data[size - 1] & 1) ? 1 : 0, 16);
    for (std::int16_t type : { std::int16_t { 8 }, std::int16_t { 6 } }) {
        VMESETDECCODETYPE(type);
        char out_name[256] = {};
        (void)VMEDECODEFILE(0, "C:\\VELMORA\\IN\\INPUT.TXT", out_name);
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(b.root / "velmora" / "out", ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    win::clear_shown_events();
    return 0;
}
