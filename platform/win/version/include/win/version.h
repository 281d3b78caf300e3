// File versions and installing files by version.
//
// Version stamp. Linux files carry no version resource, so the suite gives a
// file its version with a 32-byte record at the very end of the file (all
// numbers little-endian):
//
//   offset  size  field
//   0       4     file version, high part: major << 16 | minor
//   4       4     file version, low part:  release << 16 | build
//   8       2     language (0x0409 U.S. English by default)
//   10      2     code page (1252 by default)
//   12      2     file type: 0 unknown, 1 program (VFT_APP), 2 library (VFT_DLL)
//   14      2     0
//   16      16    the signature "VS_VERSION_INFO" followed by the byte 0x01
//
// A file whose last 32 bytes end with the signature has that version; any
// other file has none. Programs and libraries run as before with the record
// behind their code, and a stamped file keeps its version through copying
// and compression (stamp before compressing: the expanded bytes hold the
// record). Versions compare as the 64-bit number high:low, so 2.1.0.0 is
// older than 2.1.0.1 and than 2.10; language, code page and type compare as
// they stand. The `verstamp` command stamps, shows and removes the record.
//
// VerInstallFile installs one file by version, as the platform's version
// service does: the source (expanded when it is compressed) is copied to a
// temporary file in the destination directory and, unless a result bit
// below stops it, renamed over the destination in one step, so a reader
// never sees half a file. A file without a stamp on either side installs
// without a version check.
#pragma once

#include <win/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ver {

enum class FileType : std::uint16_t {
    Unknown = 0,
    App = 1,
    Dll = 2,
};

struct VersionStamp {
    std::array<std::uint16_t, 4> version {}; // major, minor, release, build
    std::uint16_t language { 0x0409 };
    std::uint16_t code_page { 1252 };
    FileType type { FileType::Unknown };

    std::uint32_t high() const { return static_cast<std::uint32_t>(version[0]) << 16 | version[1]; }
    std::uint32_t low() const { return static_cast<std::uint32_t>(version[2]) << 16 | version[3]; }
    std::uint64_t number() const { return static_cast<std::uint64_t>(high()) << 32 | low(); }
    bool operator==(const VersionStamp&) const = default;
};

inline constexpr std::size_t kStampSize = 32;

// "2", "2.1", "2.1.0.3": one to four numbers of 0 to 65535 (missing ones
// are 0); nullopt for anything else.
std::optional<std::array<std::uint16_t, 4>> parse_version(std::string_view text);
// "2.1.0.3".
std::string format_version(const std::array<std::uint16_t, 4>& version);

// The record's 32 bytes.
std::array<std::uint8_t, kStampSize> encode_stamp(const VersionStamp& stamp);
// The version of a file's bytes (the record at their end), or nullopt.
std::optional<VersionStamp> read_stamp(std::span<const std::uint8_t> bytes);
// The bytes without their record (as they are when they have none).
std::span<const std::uint8_t> without_stamp(std::span<const std::uint8_t> bytes);

// The version of the Linux file at `path`: nullopt when it has none or
// cannot be read.
std::optional<VersionStamp> read_file_stamp(const std::filesystem::path& path);

enum class StampResult {
    Done,
    CannotOpen,
    Compressed, // an SZDD file: its record would not survive expansion
    CannotWrite,
};
// Gives the file the version (replacing a record it has) / takes its record
// away (a file without one is left as it is).
StampResult stamp_file(const std::filesystem::path& path, const VersionStamp& stamp);
StampResult remove_file_stamp(const std::filesystem::path& path);

} // namespace ver

// ---- Installing files by version ----

inline constexpr UINT VIFF_FORCEINSTALL = 0x0001;  // install whatever the versions say
inline constexpr UINT VIFF_DONTDELETEOLD = 0x0002; // keep a copy found in the current directory

// Result bits. 0 means installed; every bit that is set says why not (or,
// for VIF_TEMPFILE, what was left behind).
inline constexpr DWORD VIF_TEMPFILE = 0x00000001;         // the copy was left as szTmpFile in the destination directory
inline constexpr DWORD VIF_MISMATCH = 0x00000002;         // with one of the four below: force installs it
inline constexpr DWORD VIF_SRCOLD = 0x00000004;           // the source is older than the destination
inline constexpr DWORD VIF_DIFFLANG = 0x00000008;         // the languages differ
inline constexpr DWORD VIF_DIFFCODEPG = 0x00000010;       // the code pages differ
inline constexpr DWORD VIF_DIFFTYPE = 0x00000020;         // the file types differ
inline constexpr DWORD VIF_WRITEPROT = 0x00000040;        // the destination is read-only (force does not help)
inline constexpr DWORD VIF_FILEINUSE = 0x00000080;        // the destination is a program or library in use
inline constexpr DWORD VIF_OUTOFSPACE = 0x00000100;       // the destination's disk is full
inline constexpr DWORD VIF_ACCESSVIOLATION = 0x00000200;  // permission denied creating, replacing or deleting
inline constexpr DWORD VIF_SHARINGVIOLATION = 0x00000400; // the destination is busy
inline constexpr DWORD VIF_CANNOTCREATE = 0x00000800;     // the temporary copy cannot be made
inline constexpr DWORD VIF_CANNOTDELETE = 0x00001000;     // what is at the destination's name cannot be replaced
inline constexpr DWORD VIF_CANNOTRENAME = 0x00002000;     // the copy cannot take the destination's name
inline constexpr DWORD VIF_CANNOTDELETECUR = 0x00004000;  // installed, but the old copy in szCurDir stayed
inline constexpr DWORD VIF_OUTOFMEMORY = 0x00008000;
inline constexpr DWORD VIF_CANNOTREADSRC = 0x00010000;    // the source is missing, unreadable, truncated or damaged
inline constexpr DWORD VIF_CANNOTREADDST = 0x00020000;    // the destination's version cannot be read
inline constexpr DWORD VIF_BUFFTOOSMALL = 0x00040000;     // szTmpFile cannot hold the temporary file's name

// Installs szSrcDir + szSrcFileName as szDestDir + szDestFileName (DOS
// paths; the directories with or without a trailing backslash, the file
// names plain names without a directory). szCurDir is where a copy of the
// file lies now (empty or the destination directory: the destination
// itself); a copy there other than the destination is deleted once the
// new file is in place, unless VIFF_DONTDELETEOLD.
//
// Without VIFF_FORCEINSTALL, when both files carry a version and the
// source is older or differs in language, code page or type, nothing is
// installed: the result is VIF_MISMATCH with the reasons, and VIF_TEMPFILE
// with the copy's name (a plain name in the destination directory) in
// szTmpFile. Whenever VIF_TEMPFILE comes back the caller deletes that file
// or installs it by calling again with it as the source. On every other
// failure nothing is left behind.
//
// The installed file keeps the source's date and time and is executable
// when the source is, or when its content starts as a program does (an
// ELF header or "#!"). *lpwTmpFileLen is the size of szTmpFile; it comes
// back as the length of the name put there (or, with VIF_BUFFTOOSMALL, the
// size it needs).
DWORD VerInstallFile(UINT uFlags, LPCSTR szSrcFileName, LPCSTR szDestFileName, LPCSTR szSrcDir, LPCSTR szDestDir,
    LPCSTR szCurDir, LPSTR szTmpFile, UINT* lpwTmpFileLen);
