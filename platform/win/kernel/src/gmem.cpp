/*
 * Implements global memory as a per-desktop table of blocks reached by handle. A handle names a
 * record, not an address, so a resize can replace the bytes while the handle stays the same.
 * Locking turns the handle into a pointer, and for a moveable block the lock count keeps the bytes
 * from being moved or discarded. A block with an owner is removed when that task ends.
 */
#include <win/gmem.h>

#include "kernel_state.h"

#include <win/handle_table.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

struct GlobalBlock {
    std::unique_ptr<std::byte[]> storage; // null while discarded
    DWORD size { 0 };
    UINT flags { 0 };
    // Counts on moveable blocks only.
    unsigned locks { 0 };
    HTASK owner { 0 }; // 0: lives until freed
};

// The desktop's global heap. Blocks a task owns go when the task ends.
class GlobalHeap {
public:
    GlobalHeap()
    {
        // The callback keeps this heap's address, so the heap must stay where it was built.
        if (auto* desk = desktop::Desktop::current())
            desk->on_task_end([this](desktop::Task& task) { free_owned_by(task.handle()); });
    }

    HandleTable<GlobalBlock> blocks;

private:
    void free_owned_by(HTASK task)
    {
        // Handles are gathered first, so that the table is not changed while it is being walked.
        std::vector<HGLOBAL> owned;
        blocks.for_each([&](HGLOBAL handle, GlobalBlock& block) {
            if (block.owner == task)
                owned.push_back(handle);
        });
        for (auto handle : owned)
            blocks.remove(handle);
    }
};

GlobalHeap& heap() { return kernel::detail::desktop_state<GlobalHeap>(); }

GlobalBlock* find(HGLOBAL mem) { return mem == 0 ? nullptr : heap().blocks.find(mem); }

std::unique_ptr<std::byte[]> allocate(DWORD bytes, bool zero)
{
    // A failed allocation gives null instead of an exception, which the callers report as 0.
    std::unique_ptr<std::byte[]> storage(new (std::nothrow) std::byte[bytes]);
    if (storage && zero)
        std::memset(storage.get(), 0, bytes);
    return storage;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes)
{
    if (bytes > GMEM_MAX_BLOCK)
        return 0;
    const bool moveable = (flags & GMEM_MOVEABLE) != 0;
    // A moveable block of 0 bytes is allowed: it gets a handle but no storage, as if discarded,
    // and GlobalReAlloc can give it bytes later.
    if (bytes == 0 && !moveable)
        return 0;
    auto block = std::make_unique<GlobalBlock>();
    if (bytes > 0) {
        block->storage = allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
        if (!block->storage)
            return 0;
    }
    block->size = bytes;
    // GMEM_ZEROINIT is not kept: it acts on a single allocation, and GlobalReAlloc reads it from
    // its own flags.
    block->flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE | GMEM_NOT_BANKED | GMEM_NOTIFY);
    // A shareable block, or one made while no task is current, keeps owner 0 and outlives its
    // maker.
    if (!(flags & GMEM_DDESHARE))
        if (auto* task = desktop::Task::current())
            block->owner = task->handle();
    return heap().blocks.add(std::move(block));
}

void* GlobalLock(HGLOBAL mem)
{
    auto* block = find(mem);
    // A discarded block gives null and its lock count does not rise, so no unlock is due.
    if (!block || !block->storage)
        return nullptr;
    // Fixed blocks are always addressable; their lock count stays 0.
    if ((block->flags & GMEM_MOVEABLE) && block->locks < GMEM_LOCKCOUNT)
        ++block->locks;
    return block->storage.get();
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    auto* block = find(mem);
    if (!block || block->locks == 0)
        return 0;
    --block->locks;
    // After two locks the first unlock returns 1 and the second 0. An unknown handle or a block
    // that is not locked gives 0 as well.
    return block->locks > 0 ? 1 : 0;
}

DWORD GlobalSize(HGLOBAL mem)
{
    auto* block = find(mem);
    if (!block || !block->storage)
        return 0;
    return block->size;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags)
{
    auto* block = find(mem);
    if (!block)
        return 0;
    if (flags & GMEM_MODIFY) {
        const UINT changeable = GMEM_DISCARDABLE | GMEM_DDESHARE;
        // Only these two flags change; whether the block is moveable stays as allocated, and the
        // byte count is ignored.
        block->flags = (block->flags & ~changeable) | (flags & changeable);
        if (block->flags & GMEM_DDESHARE)
            block->owner = 0;
        else if (auto* task = desktop::Task::current(); task && block->owner == 0)
            block->owner = task->handle(); // no longer shareable: the caller's, freed with it
        return mem;
    }
    if (bytes > GMEM_MAX_BLOCK)
        return 0;
    const bool zero = (flags & GMEM_ZEROINIT) != 0;
    if (bytes == 0) {
        // Discards a moveable, unlocked block; a fixed or locked one cannot go.
        if (!(block->flags & GMEM_MOVEABLE) || block->locks > 0)
            return 0;
        block->storage.reset();
        block->size = 0;
        return mem;
    }
    // The size recorded is the smaller one, so growing again takes new storage: from 100 to 40
    // bytes stays in place, then 40 to 80 allocates and copies 40.
    if (block->storage && bytes <= block->size) {
        block->size = bytes; // shrinks in place: pointers stay valid
        return mem;
    }
    // Growing needs new storage, which would leave pointers into the old
    // one dangling: only an unlocked moveable block may move.
    if (!(block->flags & GMEM_MOVEABLE) || block->locks > 0)
        return 0;
    auto storage = allocate(bytes, false);
    // The old storage is still in place here, so a failure leaves the block and its contents as
    // they were.
    if (!storage)
        return 0;
    const DWORD kept = block->storage ? block->size : 0;
    if (kept)
        std::memcpy(storage.get(), block->storage.get(), kept);
    // Only the added tail is cleared: growing from 40 to 100 bytes zeroes bytes 40 to 99.
    if (zero)
        std::memset(storage.get() + kept, 0, bytes - kept);
    block->storage = std::move(storage);
    block->size = bytes;
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    // Success is 0; an unknown handle comes back unchanged.
    if (!find(mem))
        return mem;
    heap().blocks.remove(mem);
    return 0;
}

UINT GlobalFlags(HGLOBAL mem)
{
    auto* block = find(mem);
    if (!block)
        return GMEM_INVALID_HANDLE;
    UINT flags = static_cast<UINT>(block->locks & GMEM_LOCKCOUNT);
    flags |= block->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE);
    if (!block->storage)
        flags |= GMEM_DISCARDED;
    return flags;
}

HGLOBAL GlobalHandle(const void* address)
{
    if (!address)
        return 0;
    const auto p = reinterpret_cast<std::uintptr_t>(address);
    HGLOBAL found = 0;
    heap().blocks.for_each([&](HGLOBAL handle, GlobalBlock& block) {
        const auto start = reinterpret_cast<std::uintptr_t>(block.storage.get());
        // An address inside a block counts, not just its start, but the one just past its end does
        // not. Discarded blocks have start 0 and are passed over.
        if (start && p >= start && p < start + block.size)
            found = handle;
    });
    return found;
}

DWORD GetFreeSpace(UINT)
{
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it cannot tell, which must not reach the unsigned product.
    if (pages <= 0 || page_size <= 0)
        return 0;
    const unsigned long long bytes = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
    // Capped rather than cut off: 8 GiB free would otherwise wrap to 0 in 32 bits.
    return static_cast<DWORD>(std::min<unsigned long long>(bytes, 0xFFFFFFFFull));
}

namespace kernel {

HTASK global_owner(HGLOBAL mem)
{
    auto* block = find(mem);
    // 0 stands for an unknown handle as well as for a block without an owner.
    return block ? block->owner : 0;
}

std::size_t global_block_count() { return heap().blocks.size(); }

} // namespace kernel
