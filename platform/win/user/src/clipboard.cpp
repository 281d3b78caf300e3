// The clipboard: one per desktop, opened by one window (or task) at a time.
// Its data are global memory blocks of the kernel layer, owned by the
// clipboard once set and freed when it is emptied.
#include "controls.h"

#include <win/clipboard_text.h>

#include <win/gmem.h>

#include <algorithm>
#include <cstring>

using namespace win::detail;

namespace {

// The one state all calls here share; it is fetched anew each time, and the functions in this file
// change it in place.
ClipboardState& board() { return service().clipboard; }

// Gives 0 when no task is running, so OpenClipboard can still compare callers by this value.
HTASK current_task()
{
    auto* task = desktop::Task::current();
    return task ? task->handle() : 0;
}

// A linear search, since the order of the entries is also the order EnumClipboardFormats walks.
// The iterator holds only until the list changes, so look up again after a SendMessage.
auto find_format(UINT format)
{
    auto& formats = board().formats;
    return std::find_if(formats.begin(), formats.end(), [&](const auto& f) { return f.first == format; });
}

std::optional<std::string> text_of_block(HANDLE block)
{
    const auto* p = static_cast<const char*>(block ? GlobalLock(block) : nullptr);
    if (!p)
        return std::nullopt;
    // The length is bounded by the block, so text without a terminator ends with the block: "abc",
    // a zero and padding give 3. A null or unlockable block gives nullopt, which callers can tell
    // from empty text.
    std::string text(p, strnlen(p, GlobalSize(block)));
    GlobalUnlock(block);
    return text;
}

// Text another program of the display put on its clipboard replaces what
// the desktop's clipboard holds (no window owns it then).
void take_foreign_text()
{
    auto text = win::display_driver().foreign_clipboard_text();
    if (!text)
        return;
    auto& c = board();
    // The new block is allocated and filled before the old contents are touched, so a failed
    // allocation leaves the clipboard as it was.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text->size() + 1));
    char* p = static_cast<char*>(block ? GlobalLock(block) : nullptr);
    if (!p) {
        if (block)
            GlobalFree(block);
        return;
    }
    std::memcpy(p, text->c_str(), text->size() + 1);
    GlobalUnlock(block);
    // The owner hears of the loss while its blocks still exist; they are freed only after it has
    // answered.
    if (c.owner && IsWindow(c.owner))
        SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
    for (auto& [format, handle] : c.formats)
        if (handle)
            GlobalFree(handle);
    // The handles were just freed, so the entries must go too. The changed flag is left alone:
    // text that came from the display is not by itself a reason to report back to it.
    c.formats.clear();
    c.formats.emplace_back(CF_TEXT, block);
    c.owner = 0;
}

} // namespace

namespace win::detail {

void clipboard_window_gone(HWND hwnd)
{
    auto& c = board();
    if (!hwnd)
        return;
    // The fields are reset directly, not through CloseClipboard, so the display driver is not told
    // of a change here.
    if (c.open && c.open_window == hwnd) {
        c.open = false;
        c.open_window = 0;
        c.open_task = 0;
    }
    if (c.owner == hwnd) {
        // Formats the owner promised but never rendered are gone with it.
        std::erase_if(c.formats, [](const auto& f) { return f.second == 0; });
        // Blocks already rendered stay readable without an owner.
        c.owner = 0;
    }
}

// Must run while the window can still answer messages and before clipboard_window_gone, which
// clears the owner and drops the entries that still have no block. Nothing is sent when every
// format already has its block.
void clipboard_owner_closing(HWND hwnd)
{
    auto& c = board();
    if (c.owner == hwnd && std::any_of(c.formats.begin(), c.formats.end(), [](const auto& f) { return f.second == 0; }))
        SendMessage(hwnd, WM_RENDERALLFORMATS, 0, 0);
}

bool copy_to_clipboard(HWND owner, const std::string& text)
{
    if (!OpenClipboard(owner))
        return false;
    // Emptying comes after opening, because it makes the window that opened the clipboard its
    // owner and does nothing on a closed one.
    EmptyClipboard();
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
    bool ok = false;
    if (block) {
        if (auto* p = static_cast<char*>(GlobalLock(block))) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
            // From here on an accepted block belongs to the clipboard. It is freed below only when
            // it could not be locked or was refused.
            ok = SetClipboardData(CF_TEXT, block) != 0;
        }
        if (!ok)
            GlobalFree(block);
    }
    CloseClipboard();
    return ok;
}

std::optional<std::string> paste_from_clipboard(HWND owner)
{
    // The availability check comes first because, on a closed clipboard, it also fetches text
    // another program copied.
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(owner))
        return std::nullopt;
    // A format that was only promised is rendered by its owner during this call, so the clipboard
    // must stay open until the text is copied out.
    auto text = text_of_block(GetClipboardData(CF_TEXT));
    CloseClipboard();
    return text;
}

} // namespace win::detail

namespace win {

bool copy_text_to_clipboard(HWND owner, const std::string& text) { return detail::copy_to_clipboard(owner, text); }

std::optional<std::string> clipboard_text(HWND owner) { return detail::paste_from_clipboard(owner); }

} // namespace win

BOOL OpenClipboard(HWND hwnd)
{
    auto& c = board();
    if (hwnd && !IsWindow(hwnd))
        return FALSE_;
    const HTASK task = current_task();
    // Opening again from the same window and task succeeds but is not counted: one CloseClipboard
    // ends it. Any other window or task is refused.
    if (c.open)
        return (c.open_window == hwnd && c.open_task == task) ? TRUE_ : FALSE_;
    c.open = true;
    c.open_window = hwnd;
    c.open_task = task;
    // Only changes made from this opening on are reported to the display at closing.
    c.changed = false;
    // The clipboard already counts as open here, so an owner that asks for formats while handling
    // WM_DESTROYCLIPBOARD does not start taking the foreign text a second time.
    take_foreign_text();
    return TRUE_;
}

BOOL CloseClipboard()
{
    auto& c = board();
    if (!c.open)
        return FALSE_;
    c.open = false;
    c.open_window = 0;
    c.open_task = 0;
    if (c.changed) {
        c.changed = false;
        auto it = find_format(CF_TEXT);
        // The driver gets nullopt when there is no CF_TEXT, and also when it was only promised:
        // its handle is 0 and the owner is not asked to render here.
        win::display_driver().clipboard_changed(it == c.formats.end() ? std::nullopt : text_of_block(it->second));
    }
    return TRUE_;
}

BOOL EmptyClipboard()
{
    auto& c = board();
    if (!c.open)
        return FALSE_;
    if (c.owner && IsWindow(c.owner))
        SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
    // The entries are moved out first, so the board is already empty while the old blocks are
    // freed.
    auto old = std::move(c.formats);
    c.formats.clear();
    for (auto& [format, handle] : old)
        if (handle)
            GlobalFree(handle);
    // The owner becomes the window given to OpenClipboard, or 0 if it was opened without one.
    c.owner = c.open_window;
    c.changed = true;
    return TRUE_;
}

// A data of 0 promises the format: the entry is kept with no block until GetClipboardData asks the
// owner for it. On success the caller must no longer free the block.
HANDLE SetClipboardData(UINT format, HANDLE data)
{
    auto& c = board();
    if (!c.open || format == 0)
        return 0;
    if (data) {
        if (GlobalFlags(data) & GMEM_INVALID_HANDLE)
            return 0;
        // The clipboard owns the block now: it outlives the task that made it.
        GlobalReAlloc(data, 0, static_cast<UINT>(GMEM_MODIFY | GMEM_DDESHARE | (GlobalFlags(data) & GMEM_DISCARDABLE)));
    }
    // A format has one entry at most; setting it again keeps its place in the enumeration. The old
    // block is freed unless the same handle is set once more.
    if (auto it = find_format(format); it != c.formats.end()) {
        if (it->second && it->second != data)
            GlobalFree(it->second);
        it->second = data;
    } else {
        c.formats.emplace_back(format, data);
    }
    // This also holds for a block delivered in answer to WM_RENDERFORMAT, so closing after such a
    // read reports the text to the display.
    c.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    auto& c = board();
    if (!c.open)
        return 0;
    auto it = find_format(format);
    if (it == c.formats.end())
        return 0;
    if (it->second == 0 && c.owner && IsWindow(c.owner)) {
        SendMessage(c.owner, WM_RENDERFORMAT, format, 0);
        // The owner's answer goes through SetClipboardData and may change the list, so the old
        // iterator cannot be used. The handle is still 0 if the owner rendered nothing.
        it = find_format(format);
        if (it == c.formats.end())
            return 0;
    }
    // The block stays the clipboard's: callers read or copy it but do not free it.
    return it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    // While nobody has it open, what another program of the display copied counts.
    if (!board().open)
        take_foreign_text();
    // A promised format counts as available, although it has no block yet.
    return find_format(format) != board().formats.end() ? TRUE_ : FALSE_;
}

// Counts promised formats too, and works on a closed clipboard.
int CountClipboardFormats() { return static_cast<int>(board().formats.size()); }

// Start with 0 and pass each answer back in. With formats 1 and 8 set in that order, 0 gives 1, 1
// gives 8 and 8 gives 0. A format that is not there also ends the walk.
UINT EnumClipboardFormats(UINT format)
{
    auto& c = board();
    if (!c.open || c.formats.empty())
        return 0;
    if (format == 0)
        return c.formats.front().first;
    auto it = find_format(format);
    if (it == c.formats.end() || it + 1 == c.formats.end())
        return 0;
    return (it + 1)->first;
}

HWND GetClipboardOwner()
{
    const HWND owner = board().owner;
    // The stored handle may belong to a window that no longer exists, so it is checked before it
    // is given out.
    return IsWindow(owner) ? owner : 0;
}

HWND GetOpenClipboardWindow()
{
    auto& c = board();
    return c.open ? c.open_window : 0;
}
