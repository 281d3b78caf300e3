/*
 * Hands out positive tokens for pointers and turns them back. token_for() fills a slot and
 * remembers the token by pointer, and pointer_for() checks the slot's generation before it
 * answers; null and 0 stand for each other.
 */
#include "far_pointers.h"
#include "user_service.h"

namespace win::detail {

LPARAM FarPointerTable::token_for(const void* pointer)
{
    if (!pointer)
        return 0;
    // A known pointer keeps its token but does not move in the ring, so its slot is still reused
    // when the 65536th newer pointer arrives.
    if (auto it = m_tokens.find(pointer); it != m_tokens.end())
        return it->second;
    const std::size_t slot = m_next;
    m_next = (m_next + 1) % kSlots;
    // The ring grows as it is first used, and is reused once it is full.
    if (slot == m_pointers.size()) {
        m_pointers.push_back(nullptr);
        m_generations.push_back(0);
    }
    if (m_pointers[slot])
        m_tokens.erase(m_pointers[slot]);
    // Generations 1..0x7FFF keep tokens positive and never 0.
    auto gen = static_cast<std::uint16_t>(m_generations[slot] % 0x7FFF + 1);
    // The first use of a slot gives 1, and 0x7FFF wraps to 1 again.
    m_generations[slot] = gen;
    m_pointers[slot] = pointer;
    // Generation 1 in slot 5 gives 0x00010005.
    const auto token = static_cast<LPARAM>((static_cast<std::uint32_t>(gen) << 16) | static_cast<std::uint32_t>(slot));
    m_tokens[pointer] = token;
    return token;
}

void* FarPointerTable::pointer_for(LPARAM token) const
{
    if (token <= 0)
        return nullptr;
    const auto value = static_cast<std::uint32_t>(token);
    const std::size_t slot = value & 0xFFFF;
    const auto gen = static_cast<std::uint16_t>(value >> 16);
    if (slot >= m_generations.size() || m_generations[slot] != gen)
        return nullptr;
    return const_cast<void*>(m_pointers[slot]);
}

} // namespace win::detail

namespace win {

LPARAM lparam_from(const void* pointer) { return detail::service().pointers.token_for(pointer); }
void* pointer_target(LPARAM token) { return detail::service().pointers.pointer_for(token); }

} // namespace win
