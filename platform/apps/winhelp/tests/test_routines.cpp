// Exports for the tests' help-file macros: each call is kept as a line,
// read back with TESTCALLS.
#include <win/module.h>
#include <win/user.h>

#include <cstdint>
#include <string>

VELMORA_EXPORT_TABLE = {
    { 1, "TESTOPEN" },
    { 2, "TESTCOUNT" },
    { 3, "TESTCALLS" },
    { 4, "TESTQUIT" },
    { 0, nullptr },
};

namespace {
std::string g_calls;
}

extern "C" __attribute__((visibility("default"))) std::int16_t TESTOPEN(std::uint16_t word, std::uint16_t window, const char* path)
{
    char class_name[32] = {};
    GetClassName(window, class_name, sizeof class_name);
    g_calls += "open " + std::to_string(word) + " " + class_name + " " + path + "\n";
    return 1;
}

extern "C" __attribute__((visibility("default"))) std::int32_t TESTCOUNT(std::uint32_t value)
{
    g_calls += "count " + std::to_string(value) + "\n";
    return static_cast<std::int32_t>(value) * 2;
}

// Closes the viewer from inside its own macro.
extern "C" __attribute__((visibility("default"))) void TESTQUIT(std::uint16_t window)
{
    g_calls += "quit\n";
    DestroyWindow(window);
}

extern "C" __attribute__((visibility("default"))) const char* TESTCALLS() { return g_calls.c_str(); }
