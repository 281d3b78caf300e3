/*
 * Folds bytes into three running sums held between calls, so input may come in pieces of any size.
 */
#include "codecs/btoa.h"

namespace codecs::btoa {

void Checksums::update(std::span<const std::uint8_t> bytes)
{
    std::uint32_t e = eor, s = sum, r = rot;
    for (std::uint8_t c : bytes) {
        e ^= c;
        s += c + 1u;
        r = ((r << 1) | (r >> 31)) + c;
    }
    eor = e;
    sum = s;
    rot = r;
}

} // namespace codecs::btoa
