// Atoms: strings registered in a table and named by a 16-bit number.
//
// The global table is one per desktop, shared by every task; the local
// table is one per task. Names compare without case and are at most 255
// characters; each add counts one reference and each delete takes one
// away. String atoms are 0xC000 and above; "#123" names the integer atom
// 123 (1 to 0xBFFF), which needs no table.
#pragma once

#include <win/types.h>

#include <cstdint>

inline LPCSTR MAKEINTATOM(WORD atom) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(atom)); }

// The atom, or 0 when the name is empty, too long or the table is full.
ATOM GlobalAddAtom(LPCSTR name);
// The atom, or 0 when the name is not in the table.
ATOM GlobalFindAtom(LPCSTR name);
// 0 on success, the atom itself when it is unknown.
ATOM GlobalDeleteAtom(ATOM atom);
// Copies the name and returns its length; 0 for an unknown atom.
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size);

ATOM AddAtom(LPCSTR name);
ATOM FindAtom(LPCSTR name);
ATOM DeleteAtom(ATOM atom);
UINT GetAtomName(ATOM atom, LPSTR buffer, int size);
