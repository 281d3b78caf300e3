// Pointers carried in a 32-bit lParam: each pointer gets a token from a
// ring of slots; a slot's generation changes when it is reused, so an old
// token answers nullptr instead of somebody else's memory.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace win::detail {

class FarPointerTable {
public:
    LPARAM token_for(const void* pointer);
    void* pointer_for(LPARAM token) const;

private:
    static constexpr std::size_t kSlots = 65536;
    std::vector<const void*> m_pointers;
    std::vector<std::uint16_t> m_generations;
    std::unordered_map<const void*, LPARAM> m_tokens;
    std::size_t m_next { 0 };
};

} // namespace win::detail
