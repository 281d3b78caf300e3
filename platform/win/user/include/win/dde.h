// Dynamic data exchange between windows: the WM_DDE_* messages
// (win/messages.h), the global memory blocks and atoms they carry, and who
// frees which.
//
// A conversation starts with the client sending WM_DDE_INITIATE to every
// top-level window: SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, client,
// MAKELPARAM(aApplication, aTopic)), a 0 atom matching any. Each server that
// takes it sends WM_DDE_ACK back (wParam the server's window, lParam
// MAKELPARAM(aApplication, aTopic)). Every later message is posted, never
// sent, and its wParam is the sender's window. lParam by message:
//
//   WM_DDE_REQUEST    MAKELPARAM(format, aItem)
//   WM_DDE_DATA       MAKELPARAM(hData, aItem)      hData: a data block (below)
//   WM_DDE_POKE       MAKELPARAM(hData, aItem)
//   WM_DDE_ADVISE     MAKELPARAM(hOptions, aItem)
//   WM_DDE_UNADVISE   MAKELPARAM(format, aItem)
//   WM_DDE_EXECUTE    MAKELPARAM(0, hCommands)      hCommands: NUL-terminated text
//   WM_DDE_ACK        MAKELPARAM(status, aItem), or MAKELPARAM(status, hCommands)
//                     in answer to WM_DDE_EXECUTE
//   WM_DDE_TERMINATE  0
//
// Who frees what (blocks are GMEM_DDESHARE, so no task's end frees them;
// atoms are global atoms):
// - WM_DDE_INITIATE: the client adds both atoms and deletes them after the
//   send. The atoms of a server's WM_DDE_ACK are the server's additions; the
//   client deletes them.
// - An item atom travels on: the receiver of a request, advise, unadvise or
//   poke hands the same atom back in its WM_DDE_DATA or WM_DDE_ACK, and the
//   receiver of that answer deletes it (or hands it back once more in the
//   WM_DDE_ACK a data block asked for).
// - WM_DDE_DATA and WM_DDE_POKE: the receiver frees the block when DDE_FRELEASE is set,
//   unless it answers with a negative acknowledgement; otherwise the
//   sender frees it, after the WM_DDE_ACK when DDE_FACKREQ asked for one.
// - WM_DDE_EXECUTE: the client allocates the command block; the server
//   hands the same handle back in its WM_DDE_ACK and the client frees it
//   then.
// - A message that cannot be posted (PostMessage answers FALSE: the window
//   is gone) stays its sender's: the sender frees the block and deletes the
//   atom it would have handed on. The post_ helpers below do so.
// - WM_DDE_TERMINATE: either side posts it; the other answers with its own
//   and no further message of the conversation follows.
#pragma once

#include <win/types.h>

#include <optional>
#include <string>
#include <string_view>

// Status word of WM_DDE_ACK: the low byte is the server's own return code.
inline constexpr WORD DDE_FACK = 0x8000;
inline constexpr WORD DDE_FBUSY = 0x4000;
inline constexpr WORD DDE_FNOTPROCESSED = 0x0000;

// Flags word at the start of a data block.
inline constexpr WORD DDE_FACKREQ = 0x8000;  // the receiver answers with WM_DDE_ACK
inline constexpr WORD DDE_FRELEASE = 0x2000; // the receiver frees the block
inline constexpr WORD DDE_FRESPONSE = 0x1000; // the data answers a WM_DDE_REQUEST

// A data block: the flags word, the clipboard format as a 16-bit number,
// then the value. A CF_TEXT value is NUL-terminated text.
inline constexpr DWORD DDE_DATA_HEADER = 4;

namespace dde {

struct Data {
    WORD flags { 0 };
    UINT format { 0 };
    std::string value; // CF_TEXT: up to the NUL (or the block's end)
};

// A new shareable data block holding `value` (CF_TEXT gets its NUL), or 0.
HGLOBAL make_data(WORD flags, UINT format, std::string_view value);
// The block's header and value; nullopt for an unknown handle or a block
// too small for the header.
std::optional<Data> read_data(HGLOBAL block);

// A new shareable command block holding `commands` and its NUL, or 0.
HGLOBAL make_commands(std::string_view commands);
// The commands of a block, read no further than its size; nullopt for an
// unknown handle or a block without the terminating NUL.
std::optional<std::string> read_commands(HGLOBAL block);

// The name of a global atom ("" for 0 or an unknown atom).
std::string atom_name(ATOM atom);

// Posts a WM_DDE_REQUEST for `item` with an atom of its own; the atom is
// deleted again when the message cannot be posted.
BOOL post_request(HWND to, HWND from, UINT format, std::string_view item);
// Posts WM_DDE_DATA; when it cannot be posted the block is freed and the
// atom deleted.
BOOL post_data(HWND to, HWND from, HGLOBAL data, ATOM item);
// Posts WM_DDE_EXECUTE; when it cannot be posted the block is freed.
BOOL post_execute(HWND to, HWND from, HGLOBAL commands);
// Posts WM_DDE_ACK carrying an item atom (deleted when it cannot be posted).
BOOL post_ack(HWND to, HWND from, WORD status, ATOM item);
// Posts WM_DDE_ACK in answer to WM_DDE_EXECUTE (the command block is freed
// when it cannot be posted: the client is gone).
BOOL post_execute_ack(HWND to, HWND from, WORD status, HGLOBAL commands);
// Posts WM_DDE_TERMINATE when `to` is still a window.
BOOL post_terminate(HWND to, HWND from);

} // namespace dde
