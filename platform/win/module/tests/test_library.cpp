// A small library with an export table, as the suite's libraries have.
#include <win/module.h>

namespace {
int g_calls = 0; // one data area for every caller
}

extern "C" __attribute__((visibility("default"))) int VMTESTADD(int a, int b) { return a + b; }
extern "C" __attribute__((visibility("default"))) int VMTESTCALLS() { return ++g_calls; }
// Exported by the linker but not in the table: not found by GetProcAddress.
extern "C" __attribute__((visibility("default"))) int vmtest_internal() { return -1; }

VELMORA_EXPORT_TABLE = {
    { 1, "VMTESTADD" },
    { 7, "VMTESTCALLS" },
    { 0, nullptr },
};
