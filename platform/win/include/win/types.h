// Basic value types of the 16-bit platform the suite was written for.
// Integers keep their historical widths so that records, messages and
// settings stored by the suite keep their layout.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using INT16 = std::int16_t;
using LONG = std::int32_t;
using BOOL = int;
using WPARAM = std::uint16_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using ATOM = std::uint16_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

// Every handle is a 16-bit value from one table per kind; 0 is "none" and
// 3 is never issued (lParam 3 marks trusted senders of suite commands).
using HANDLE = std::uint16_t;
using HWND = HANDLE;
using HGLOBAL = HANDLE;
using HMENU = HANDLE;
using HTASK = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HICON = HANDLE;
using HDROP = HANDLE;
using HCURSOR = HANDLE;

inline constexpr BOOL TRUE_ = 1;
inline constexpr BOOL FALSE_ = 0;

constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) { return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return MAKELONG(lo, hi); }

// A number where a name is expected (an ordinal, a resource number): high
// word 0, low word the number.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0; }

struct POINT {
    int x { 0 };
    int y { 0 };
};

struct RECT {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };
};

// Longest DOS path the suite's fields hold, without the terminating NUL.
inline constexpr int MAX_DOS_PATH = 255;
