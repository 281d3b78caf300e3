/*
 * Finds where a clipboard text ends and copies it out block by block, with the caller keeping the
 * position between calls.
 */
#include <clipboard/clipboard.h>

#include <algorithm>
#include <cstring>

namespace vme::clipboard {

std::size_t TextLength(const unsigned char* data, std::size_t size)
{
    const void* nul = size ? std::memchr(data, 0, size) : nullptr;
    return nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - data) : size;
}

std::size_t CopyBlock(std::string_view text, std::size_t position, unsigned char* dest)
{
    const std::size_t stream = text.size() + 1; // the text and its NUL
    if (position >= stream)
        return 0;
    const std::size_t count = std::min(stream - position, kBlockSize);
    // For 40000 characters the stream is 40001: at position 32768 count is 7233, of which 7232
    // come from the text and one is the NUL.
    const std::size_t from_text = position < text.size() ? std::min(count, text.size() - position) : 0;
    if (from_text)
        std::memcpy(dest, text.data() + position, from_text);
    if (from_text < count)
        dest[from_text] = 0;
    return count;
}

} // namespace vme::clipboard
