// Global memory: blocks addressed by 16-bit handles that every task of the
// desktop can reach. A block belongs to the task that allocated it and is
// freed when that task ends, unless it was allocated shareable
// (GMEM_SHARE / GMEM_DDESHARE), in which case it lives until freed.
//
// Storage never moves while it may be addressed: a fixed block, or a
// moveable block with a lock count above 0, can shrink in place but not
// grow (GlobalReAlloc then fails and the block stays as it was). A pointer
// obtained from GlobalLock stays valid after GlobalUnlock until the block
// is freed or grown.
//
// Every call must run in a task or under a BatonScope, as all platform
// state is guarded by the desktop's baton.
#pragma once

#include <win/types.h>

#include <cstddef>

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_NOCOMPACT = 0x0010;
inline constexpr UINT GMEM_NODISCARD = 0x0020;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_MODIFY = 0x0080;
inline constexpr UINT GMEM_DISCARDABLE = 0x0100;
inline constexpr UINT GMEM_NOT_BANKED = 0x1000;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GMEM_NOTIFY = 0x4000;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Bits of GlobalFlags' answer.
inline constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
inline constexpr UINT GMEM_DISCARDED = 0x4000;
inline constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

// Largest block the desktop hands out (bytes).
inline constexpr DWORD GMEM_MAX_BLOCK = 0x40000000;

// A new block of `bytes` bytes, or 0. A moveable block of 0 bytes is
// allocated discarded (GlobalLock answers nullptr until it is reallocated).
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);

// Address of the block's first byte and one more lock; nullptr for an
// unknown handle or a discarded block.
void* GlobalLock(HGLOBAL mem);

// One lock fewer. TRUE while the block stays locked, FALSE when the lock
// count reached 0 or the handle is unknown.
BOOL GlobalUnlock(HGLOBAL mem);

// Size in bytes as allocated; 0 for an unknown handle or a discarded block.
DWORD GlobalSize(HGLOBAL mem);

// Resizes the block (the same handle comes back) or, with GMEM_MODIFY,
// changes its GMEM_DISCARDABLE / GMEM_DDESHARE flags (a block that stops
// being shareable belongs to the calling task from then on). GMEM_ZEROINIT clears
// the bytes a growth adds. 0 when the handle is unknown or the block cannot
// be resized; the block is then unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);

// Frees the block: 0 on success, the handle itself when it is unknown.
HGLOBAL GlobalFree(HGLOBAL mem);

// Lock count in the low byte plus GMEM_DISCARDABLE, GMEM_DISCARDED and
// GMEM_DDESHARE; GMEM_INVALID_HANDLE for an unknown handle.
UINT GlobalFlags(HGLOBAL mem);

// The handle of the block that holds `address` (any byte inside it), or 0.
HGLOBAL GlobalHandle(const void* address);

// Free global memory in bytes (what the machine has available, capped to
// 32 bits).
DWORD GetFreeSpace(UINT flags);

namespace kernel {

// The task that owns the block (0: shareable or allocated outside a task);
// 0 for an unknown handle too.
HTASK global_owner(HGLOBAL mem);

// Number of live global blocks of the desktop (for leak checks in tests).
std::size_t global_block_count();

} // namespace kernel
