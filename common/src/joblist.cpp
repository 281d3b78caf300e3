/*
 * Keeps a job list as a singly linked chain of global memory blocks that refer to each other by
 * handle, so a list can be passed on as the handle of its first block. That first node is a head
 * without an entry: counting, reading, searching and dropping start at the node after it.
 * JobListInit has to come before JobListAdd, which appends at the tail the caller holds, and
 * JobListOpen takes up a list known only by its handle. Failed allocations go to a report callback
 * kept per task.
 */
#include <common/joblist.h>

#include <desktop/task.h>
#include <win/gmem.h>

#include <cstring>
#include <unordered_set>

namespace common {

namespace {

struct JobListConfig {
    JobListFailureReport report;
};

// Code running outside any task shares one static configuration; inside a task each has its own.
JobListConfig& config()
{
    static JobListConfig outside_any_task;
    auto* task = desktop::Task::current();
    return task ? task->local<JobListConfig>() : outside_any_task;
}

JobListNode* node_of(HGLOBAL handle)
{
    if (handle == 0)
        return nullptr;
    auto* node = static_cast<JobListNode*>(GlobalLock(handle));
    if (node)
        GlobalUnlock(handle); // fixed block: the address stays valid until freed
    return node;
}

JobListNode* next_of(const JobListNode* node) { return node ? node_of(node->nextSegment) : nullptr; }

// Only the handle identifies the next node; the offset is kept at zero.
void link(JobListNode* node, const JobListNode* next)
{
    node->nextOffset = 0;
    node->nextSegment = next ? next->handle : 0;
}

void free_node(JobListNode* node)
{
    if (node)
        GlobalFree(node->handle);
}

// A block that can be a node of a list from outside.
bool plausible_node(HGLOBAL handle)
{
    // The size is checked before the block is read as a node, because a smaller block would be
    // read past its end.
    if (handle == 0 || (GlobalFlags(handle) & GMEM_INVALID_HANDLE) || GlobalSize(handle) < sizeof(JobListNode))
        return false;
    const JobListNode* node = node_of(handle);
    return node && node->handle == handle && std::memchr(node->name, '\0', sizeof node->name) != nullptr && node->kind <= 2;
}

// Unlinks and frees the entries of one kind, then sets tail to the last survivor so that later
// adds still append correctly. For kinds 1, 0, 1 and kind 1, the middle entry remains and becomes
// the tail. The head node is never tested, so it stays even if every entry goes.
void drop_kind(JobListNode*& head, JobListNode*& tail, std::uint16_t kind)
{
    if (JobListIsEmpty(head))
        return;
    JobListNode* trailing = head;
    JobListNode* entry = next_of(head);
    while (entry) {
        // The successor must be read before the entry is freed.
        JobListNode* following = next_of(entry);
        if (entry->kind == kind) {
            link(trailing, following);
            free_node(entry);
        } else {
            trailing = entry;
        }
        entry = following;
    }
    tail = trailing;
}

} // namespace

void SetJobListFailureReport(JobListFailureReport report) { config().report = std::move(report); }

// On failure node is left as it was. The report receives false when the allocation failed and true
// when the lock failed.
bool JobListNewNode(JobListNode*& node)
{
    const HGLOBAL handle = GlobalAlloc(GMEM_FIXED | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof(JobListNode));
    if (handle == 0) {
        if (config().report)
            config().report(false);
        return false;
    }
    auto* fresh = static_cast<JobListNode*>(GlobalLock(handle));
    if (!fresh) {
        GlobalFree(handle);
        if (config().report)
            config().report(true);
        return false;
    }
    fresh->name[0] = '\0';
    fresh->codeType = 0;
    fresh->kind = 2;
    fresh->handle = handle;
    link(fresh, nullptr);
    GlobalUnlock(handle);
    node = fresh;
    return true;
}

// Reads each successor before freeing its node and stops at a block that GlobalFree refuses. The
// caller's head becomes null in either case.
void JobListFree(JobListNode*& head)
{
    JobListNode* node = head;
    while (node) {
        JobListNode* next = next_of(node);
        if (GlobalFree(node->handle) != 0)
            break;
        node = next;
    }
    head = nullptr;
}

// Writes head and cursor only after the whole chain has passed. The set of seen handles ends the
// walk on a cycle, and handle 0 fails because nothing was seen.
bool JobListOpen(JobListNode*& head, JobListNode*& cursor, HGLOBAL handle)
{
    // The handle comes from outside: walk the whole chain before trusting it.
    std::unordered_set<HGLOBAL> seen;
    for (HGLOBAL h = handle; h != 0;) {
        if (!plausible_node(h) || !seen.insert(h).second)
            return false;
        h = node_of(h)->nextSegment;
    }
    if (seen.empty())
        return false;
    head = node_of(handle);
    cursor = next_of(head);
    return true;
}

bool JobListInit(JobListNode*& head, JobListNode*& tail)
{
    JobListFree(head);
    JobListNode* node = nullptr;
    if (!JobListNewNode(node))
        return false;
    head = tail = node;
    return true;
}

// The name may have at most 255 characters. Any failure, an overlong name included, frees the
// whole list and nulls both pointers, so the caller must not go on using either.
bool JobListAdd(JobListNode*& head, JobListNode*& tail, const char* name, DWORD value)
{
    const std::size_t length = name ? std::strlen(name) : 0;
    JobListNode* node = nullptr;
    if (!head || !tail || length > 255 || !JobListNewNode(node)) {
        JobListFree(head);
        tail = nullptr;
        return false;
    }
    std::memcpy(node->name, name ? name : "", length + 1);
    node->codeType = LOWORD(value);
    // The value packs codeType in its low word and kind in its high word.
    node->kind = HIWORD(value);
    link(tail, node);
    tail = node;
    return true;
}

bool JobListIsEmpty(JobListNode* head) { return !head || head->nextSegment == 0; }

// The destination's old list is freed before the source is read, so the two must be different
// lists. A null source gives an empty copy.
bool JobListCopy(JobListNode* source, JobListNode*& head, JobListNode*& cursor)
{
    JobListNode* tail = nullptr;
    if (!JobListInit(head, tail))
        return false;
    for (JobListNode* entry = next_of(source); entry; entry = next_of(entry)) {
        if (!JobListAdd(head, tail, entry->name, JobValue(entry->codeType, entry->kind)))
            return false;
    }
    cursor = next_of(head);
    return true;
}

WORD JobListCount(JobListNode* head)
{
    WORD count = 0;
    for (JobListNode* entry = next_of(head); entry; entry = next_of(entry))
        ++count;
    return count;
}

bool JobListHandle(JobListNode*& head, HGLOBAL& handle)
{
    if (!head)
        return false;
    handle = head->handle;
    if (handle == 0) {
        JobListFree(head);
        return false;
    }
    return true;
}

void JobListNext(JobListNode* cursor, JobListNode*& next) { next = next_of(cursor); }

// Copies the entry out and moves the cursor on. At the end it returns false with an empty name and
// kFreshJobValue, so both outputs are set either way.
bool JobListReadNext(JobListNode*& cursor, char name[256], DWORD& value)
{
    if (!cursor) {
        name[0] = '\0';
        value = kFreshJobValue;
        return false;
    }
    std::memcpy(name, cursor->name, sizeof cursor->name);
    name[255] = '\0';
    value = JobValue(cursor->codeType, cursor->kind);
    cursor = next_of(cursor);
    return true;
}

bool JobListHasEncode(JobListNode* head)
{
    for (JobListNode* entry = next_of(head); entry; entry = next_of(entry))
        if (entry->kind == 0)
            return true;
    return false;
}

bool JobListHasDecode(JobListNode* head)
{
    for (JobListNode* entry = next_of(head); entry; entry = next_of(entry))
        if (entry->kind == 1)
            return true;
    return false;
}

void JobListDropEncode(JobListNode*& head, JobListNode*& tail) { drop_kind(head, tail, 0); }
void JobListDropDecode(JobListNode*& head, JobListNode*& tail) { drop_kind(head, tail, 1); }

} // namespace common
