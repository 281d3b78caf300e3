// The suite's shared job list: files to encode or decode, each with its
// code type and kind, built of shareable global memory blocks so that the
// head's 16-bit handle can cross from one program to another.
//
// A node's `next` field is a far pointer in the platform's form (offset,
// then segment); here the segment is the next node's own global handle and
// the offset 0, so a list can be checked block by block when it arrives
// from outside.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <functional>

namespace common {

#pragma pack(push, 1)
struct JobListNode {
    char name[256];          // NUL-terminated full path, at most 255 characters
    std::uint16_t codeType;  // CodeType
    std::uint16_t kind;      // 0 encode, 1 decode, 2 by extension
    std::uint16_t handle;    // the node's own global handle
    std::uint16_t nextOffset;
    std::uint16_t nextSegment; // handle of the next node; 0 at the end
};
#pragma pack(pop)
static_assert(sizeof(JobListNode) == 266);

// codeType and kind travel together: low word code type, high word kind.
inline constexpr DWORD kFreshJobValue = 0x20000;
constexpr DWORD JobValue(std::uint16_t codeType, std::uint16_t kind) { return codeType | (DWORD(kind) << 16); }

// How a program reports a failed node allocation (its own message and
// caption); `lockFailed` tells the lock failure from the allocation failure.
using JobListFailureReport = std::function<void(bool lockFailed)>;
void SetJobListFailureReport(JobListFailureReport report);

bool JobListNewNode(JobListNode*& node);
void JobListFree(JobListNode*& head);
// Opens a list received from another program. The handle must name a live
// list: every node a 266-byte block whose own handle field matches, names
// terminated within 256 bytes, kinds 0 to 2, and a chain that ends.
bool JobListOpen(JobListNode*& head, JobListNode*& cursor, HGLOBAL handle);
bool JobListInit(JobListNode*& head, JobListNode*& tail);
// Appends an entry; a name of more than 255 characters is refused, not cut.
// On failure the whole list is freed (head = nullptr).
bool JobListAdd(JobListNode*& head, JobListNode*& tail, const char* name, DWORD value);
bool JobListIsEmpty(JobListNode* head);
bool JobListCopy(JobListNode* source, JobListNode*& head, JobListNode*& cursor);
WORD JobListCount(JobListNode* head);
bool JobListHandle(JobListNode*& head, HGLOBAL& handle);
void JobListNext(JobListNode* cursor, JobListNode*& next);
bool JobListReadNext(JobListNode*& cursor, char name[256], DWORD& value);
bool JobListHasEncode(JobListNode* head);
bool JobListHasDecode(JobListNode* head);
// Remove (and free) every entry of kind 0 / 1; tail becomes the last node left.
void JobListDropEncode(JobListNode*& head, JobListNode*& tail);
void JobListDropDecode(JobListNode*& head, JobListNode*& tail);

} // namespace common
