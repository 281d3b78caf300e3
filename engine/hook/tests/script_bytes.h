// Builds hook script files for tests: header, command records, resources.
#pragma once

#include <hook/hook_script.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hook_test {

// The low byte goes first and bits above the asked width are dropped: 0x1234 in 2 bytes appends 34
// 12.
inline void put_le(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The result is 20 bytes long: two 16-bit fields, then four 32-bit ones. A negative parameter goes
// out in two's complement, so -1 becomes FF FF FF FF.
inline std::string record(std::uint16_t command, std::int32_t p1 = 0, std::int32_t p2 = 0, std::int32_t p3 = 0, std::int32_t p4 = 0,
    std::uint16_t keep = 0)
{
    std::string out;
    put_le(out, command, 2);
    put_le(out, keep, 2);
    for (std::int32_t p : { p1, p2, p3, p4 })
        put_le(out, static_cast<std::uint32_t>(p), 4);
    return out;
}

inline std::string resource(std::uint16_t number, const std::string& text)
{
    std::string out;
    put_le(out, number, 2);
    // The length field has 16 bits, so the text must stay below 65536 bytes.
    put_le(out, static_cast<std::uint32_t>(text.size()), 2);
    return out + text;
}

// A whole file: signature, the resource list offset, the records, the resources.
inline std::string script(const std::vector<std::string>& records, const std::vector<std::string>& resources = {})
{
    std::string body;
    for (const auto& r : records)
        body += r;
    std::string out(vme::hook::kScriptSignature);
    // The 20 stands for the bytes ahead of the records, this 3-byte field included. One record
    // gives 20 + 20 = 40, stored as 28 00 00.
    put_le(out, static_cast<std::uint32_t>(20 + body.size()), 3);
    out += body;
    for (const auto& r : resources)
        out += r;
    return out;
}

} // namespace hook_test
