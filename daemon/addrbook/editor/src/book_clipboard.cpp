// The clipboard's plain text, as the editor copies and pastes it.
#include "daemon/address_book_editor.h"

#include <win/gmem.h>
#include <win/user.h>

#include <cstring>

namespace vmesock {

// Puts the text on the clipboard as a movable block of size + 1 bytes, NUL included, which
// ClipboardText reads back. The block is filled before the clipboard is opened, so a failed
// allocation leaves the old contents alone.
bool CopyTextToClipboard(HWND owner, const std::string& text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
    if (!block)
        return false;
    if (auto* out = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(out, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
    } else {
        GlobalFree(block);
        return false;
    }
    if (!OpenClipboard(owner)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    // Once this succeeds the system owns the block and it must not be freed here; only a refused
    // block is still ours.
    const bool set = SetClipboardData(CF_TEXT, block) != 0;
    if (!set)
        GlobalFree(block);
    CloseClipboard();
    return set;
}

std::optional<std::string> ClipboardText(HWND owner)
{
    // nullopt means that no text could be had; a copied empty text comes back as an empty string.
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(owner))
        return std::nullopt;
    std::optional<std::string> text;
    if (const HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const auto* in = static_cast<const char*>(GlobalLock(block))) {
            // The text ends at its NUL, or at the end of the block.
            const std::size_t size = GlobalSize(block);
            text = std::string(in, strnlen(in, size));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace vmesock
