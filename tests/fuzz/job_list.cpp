// A job list handed over by another program as its head's global handle:
// up to six blocks of any size and content, linked by handles that may name
// another block of the list, none, or anything. JobListOpen accepts only a
// whole, well-formed chain; what it accepts reads, copies and drops safely.
#include "fuzz_support.h"

#include <common/joblist.h>

#include <desktop/desktop.h>
#include <win/gmem.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Bench {
    desktop::Desktop desk;
    std::unique_ptr<desktop::AdoptedTask> task = std::make_unique<desktop::AdoptedTask>(desk, "FUZZ");
};

// The blocks of one input, freed when the input is done.
class Blocks {
public:
    ~Blocks()
    {
        for (HGLOBAL handle : handles)
            GlobalFree(handle);
    }
    std::vector<HGLOBAL> handles;
};

// Each block takes two control bytes: its size and how its own-handle and
// next fields are set (kept as the data has them, or made to name itself,
// a block of the list or the end).
void build(Blocks& blocks, const std::uint8_t* data, std::size_t size)
{
    const std::size_t count = size > 0 ? 1 + data[0] % 6 : 1;
    std::size_t at = 1 + 2 * count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t size_byte = 1 + 2 * i < size ? data[1 + 2 * i] : 0;
        const DWORD bytes = (size_byte & 0x80) ? (size_byte & 0x7F) * 4u : sizeof(common::JobListNode) + (size_byte & 0x0F);
        const HGLOBAL handle = GlobalAlloc(GMEM_FIXED | GMEM_DDESHARE | GMEM_ZEROINIT, std::max<DWORD>(bytes, 1));
        fuzz::require(handle != 0);
        blocks.handles.push_back(handle);
        auto* block = static_cast<std::uint8_t*>(GlobalLock(handle));
        const std::size_t take = std::min<std::size_t>(bytes, at < size ? size - at : 0);
        if (take > 0)
            std::memcpy(block, data + at, take);
        at += take;
        GlobalUnlock(handle);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t link_byte = 2 + 2 * i < size ? data[2 + 2 * i] : 0;
        if (GlobalSize(blocks.handles[i]) < sizeof(common::JobListNode))
            continue;
        auto* node = static_cast<common::JobListNode*>(GlobalLock(blocks.handles[i]));
        if (link_byte & 0x80)
            node->handle = blocks.handles[i];
        if (link_byte & 0x40) {
            const std::size_t next = (link_byte & 0x0F) % (count + 1);
            node->nextSegment = next == count ? 0 : blocks.handles[next];
        }
        if (link_byte & 0x20)
            node->kind = link_byte & 0x03;
        if (link_byte & 0x10)
            node->name[255] = '\0';
        GlobalUnlock(blocks.handles[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace common;
    static Bench bench;
    Blocks blocks;
    build(blocks, data, size);

    JobListNode* head = nullptr;
    JobListNode* cursor = nullptr;
    if (!JobListOpen(head, cursor, blocks.handles.front()))
        return 0;
    const WORD count = JobListCount(head);
    fuzz::require(count < blocks.handles.size());
    (void)JobListHasEncode(head);
    (void)JobListHasDecode(head);
    char name[256];
    DWORD value = 0;
    WORD read = 0;
    while (JobListReadNext(cursor, name, value)) {
        fuzz::require(std::strlen(name) < sizeof name && HIWORD(value) <= 2);
        ++read;
    }
    fuzz::require(read == count);

    JobListNode* copy = nullptr;
    JobListNode* copy_cursor = nullptr;
    fuzz::require(JobListCopy(head, copy, copy_cursor));
    fuzz::require(JobListCount(copy) == count);
    JobListNode* tail = copy;
    for (JobListNode* next = nullptr; (JobListNext(tail, next), next); tail = next) { }
    JobListDropDecode(copy, tail);
    JobListDropEncode(copy, tail);
    fuzz::require(!JobListHasEncode(copy) && !JobListHasDecode(copy));
    JobListFree(copy);
    return 0;
}
