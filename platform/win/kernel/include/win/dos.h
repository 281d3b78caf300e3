// The DOS file layer: drive letters, DOS paths and DOS file calls on top of
// the Linux file system.
//
// A drive table maps letters to Linux directories: by default C: is the
// suite's root directory ($VELMORA_ROOT, else ~/.velmora/c), which holds
// the Windows directory C:\WINDOWS and the system directory
// C:\WINDOWS\SYSTEM, and Z: is "/". A DOS path is resolved component by
// component: a name that exists as spelled wins, else a name that differs
// only in case is taken as it is on disk; a name that does not exist keeps
// the caller's spelling (so new files are created as spelled). Where several
// names on disk differ only in case, the one the user named (see
// remember_named_path) wins over the exact spelling; with none named and
// none exact the path is ambiguous and refused. Paths of more than
// MAX_DOS_PATH characters are refused, never cut.
//
// Files are written without following a symbolic link at their path: a
// link counts as a name taken by another file, writing to it is refused,
// and creating a file there replaces the link, never its target.
//
// Each task has its own current drive and a current directory per drive.
// DOS attributes: read-only is the absence of write bits; hidden, system
// and archive are kept in an extended attribute (or, where the file system
// has none, in a table of the desktop).
#pragma once

#include <win/types.h>

#include <desktop/task.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kernel {

// DOS error codes as the platform numbered them.
enum class DosError : int {
    None = 0,
    InvalidFunction = 1,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    InvalidDrive = 15,
    CurrentDirectory = 16, // the current directory cannot be removed
    NoMoreFiles = 18,
    WriteFault = 29,
    ReadFault = 30,
    FileExists = 80,
    DiskFull = 112,
    InvalidName = 123,
    PathTooLong = 206,
    AmbiguousName = 0x7FFF, // the layer's own: several names differ only in case, none as spelled
};

// A value or the DOS error that prevented it.
template <class T>
class Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(DosError error)
        : m_error(error)
    {
    }
    explicit operator bool() const { return m_value.has_value(); }
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    DosError error() const { return m_error; }

private:
    std::optional<T> m_value;
    DosError m_error { DosError::None };
};

// Drive letters of the desktop. Letters are 'A' to 'Z' (either case).
class DriveTable {
public:
    DriveTable(); // the default drives

    void set_drive(char letter, std::filesystem::path root);
    void remove_drive(char letter);
    std::optional<std::filesystem::path> root(char letter) const;
    std::vector<char> letters() const;

    // The root the defaults give C: ($VELMORA_ROOT or ~/.velmora/c).
    static std::filesystem::path default_c_root();

private:
    std::array<std::optional<std::filesystem::path>, 26> m_roots {};
};

// The drive table of the current desktop (a process without a desktop gets
// one table of its own with the defaults).
DriveTable& drives();

inline constexpr const char* kWindowsDirectory = "C:\\WINDOWS";
inline constexpr const char* kSystemDirectory = "C:\\WINDOWS\\SYSTEM";

// Makes sure the Windows and system directories exist on disk (created
// lower-case when missing) and returns the Windows directory's Linux path.
Result<std::filesystem::path> windows_directory();

// The absolute DOS form of a path: drive letter, backslashes, "." and ".."
// resolved, relative paths against the task's current directory of that
// drive. The spelling is the caller's.
Result<std::string> full_dos_path(std::string_view path);

// A path the user named (command line, list file, settings, a dialog) as
// spelled: later look-ups of it in another case (the suite lower-cases
// names) find the entries named here where several differ only in case.
void remember_named_path(std::string_view path);

// The Linux path of a DOS path, found as described above.
Result<std::filesystem::path> dos_to_linux(std::string_view path);

// The DOS path of a Linux path: under a drive root it becomes a path on
// that drive (the longest root wins), any other absolute path a Z: path. A
// relative Linux path is made absolute against the process's directory.
Result<std::string> linux_to_dos(const std::filesystem::path& path);

// Current drive (0 = A:) and directory of the calling task.
int current_drive();
DosError set_current_drive(int drive);
// "C:\" or "C:\VELMORA\OUT" (the directory's spelling on disk); drive 0 is the current drive, 1 = A:.
Result<std::string> current_directory(int drive = 0);
DosError change_directory(std::string_view path);

// The same for a given task (the desktop host sets where a task starts). A
// relative path is taken against the calling task's directory.
DosError set_task_directory(desktop::Task& task, std::string_view path);
Result<std::string> task_directory(desktop::Task& task);

// Packed DOS date and time: date in the high word, time in the low word.
DWORD dos_date_time(std::filesystem::file_time_type time);
std::filesystem::file_time_type from_dos_date_time(DWORD packed);

// DOS attributes of a Linux file; nullopt when it does not exist.
std::optional<int> linux_file_attributes(const std::filesystem::path& path);
DosError set_linux_file_attributes(const std::filesystem::path& path, int attributes);
// Keeps the stored attributes with a file renamed by other means.
void move_file_attributes(const std::filesystem::path& from, const std::filesystem::path& to);

struct FindState;

// Which file a name or an open file is: device and inode.
struct FileIdentity {
    std::uint64_t device { 0 };
    std::uint64_t inode { 0 };
    bool operator==(const FileIdentity&) const = default;
};

// True when the entry at `path`, or the file a link there leads to, is `file`.
bool names_file(std::string_view path, const FileIdentity& file);

// The temporary files of staged outputs ("~vmXXXXX.vm$"). A name of that
// form in `dir` (a Linux directory) whose writer has ended is removed.
bool is_staged_file_name(std::string_view name);
void remove_stale_staged_files(const std::filesystem::path& dir);

// A file opened through the DOS layer; closed when the object goes.
class DosFile {
public:
    enum class Access { Read, Write, ReadWrite };

    static Result<DosFile> open(std::string_view path, Access access);
    // Creates the file, or truncates it when it exists (a read-only file is refused).
    static Result<DosFile> create(std::string_view path);
    // A new file for `path` written under a temporary name in its directory
    // (locked while open, see remove_stale_staged_files, which runs first):
    // commit() gives it the name `path`; closed without commit it is removed.
    // A directory or a read-only file at `path` is refused.
    static Result<DosFile> create_staged(std::string_view path);

    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    ~DosFile();

    Result<std::size_t> read(void* buffer, std::size_t count);
    DosError write(const void* buffer, std::size_t count);
    // Moves the file position; origin 0 start, 1 current, 2 end. Returns the new position.
    Result<std::int64_t> seek(std::int64_t offset, int origin);
    Result<std::int64_t> size() const;
    DosError close();
    // A staged file takes its name, replacing a file or link of that name,
    // and is closed; for another file the same as close().
    DosError commit();
    // Sets disk room aside for the file to grow to `bytes` bytes, so that
    // its writes need not find room block by block; its length stays as it
    // is. Room a file leaves unused is given back when it is closed. False
    // (nothing changed) when the file system cannot, for a file that is no
    // regular file, or when the drive has less than twice that room free.
    bool reserve(std::uint64_t bytes);
    // The file's device and inode.
    std::optional<FileIdentity> identity() const;

    bool is_open() const { return m_handle != -1; }
    // The HFILE of the file (the handle-based calls below accept it).
    int handle() const { return m_handle; }

private:
    explicit DosFile(int handle)
        : m_handle(handle)
    {
    }
    int m_handle { -1 };
};

// The whole file at `path`, or of a longer file its first `limit` bytes;
// nothing when it cannot be opened or read.
std::optional<std::string> read_whole_dos_file(std::string_view path, std::size_t limit = std::numeric_limits<std::size_t>::max());

} // namespace kernel

// DOS attribute bits.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

// ---- Windows directory, drives and the current directory ----

// Copy "C:\WINDOWS" / "C:\WINDOWS\SYSTEM" and return the length; when the
// buffer is too small nothing is copied and the size needed (with the NUL)
// is returned.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
// DRIVE_FIXED for a letter of the drive table (0 = A:), else 0.
UINT GetDriveType(int drive);

// Current drive 0 = A:, and setting it (answers the number of drive letters, 26).
int getdisk();
int setdisk(int drive);

// "C:\VELMORA" form; answers the length, or the size needed when the buffer is too small, 0 on failure.
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectory(LPCSTR path);

// Changes the current directory (and drive, when the path names one).
// Return 0 or the DOS error code.
int ChDir(std::string_view path);
int MkDir(std::string_view path);
int RmDir(std::string_view path);
// Current directory of a drive (0 current, 1 A:, ...); empty when the drive is invalid.
std::string GetDir(int drive);

// ---- Files by name ----

bool FileExists(std::string_view path);      // a file, not a directory
bool DirectoryExists(std::string_view path); // a directory (a valid drive root counts)
BOOL DeleteFile(LPCSTR path);                // FALSE for a read-only file or a directory
BOOL RenameFile(LPCSTR from, LPCSTR to);     // FALSE when the target exists (a new spelling of the same name is allowed)

// Size in bytes, or -1.
std::int64_t FileSizeByName(std::string_view path);

// The file's DOS date and time, or -1 when it does not exist.
LONG FileAge(std::string_view path);
// Sets a file's date and time by name: 0 or the DOS error code.
int FileSetDateByName(std::string_view path, LONG age);

// DOS attributes, or -1 when the file does not exist.
int FileGetAttr(std::string_view path);
// 0 or the DOS error code. faDirectory and faVolumeID are ignored.
int FileSetAttr(std::string_view path, int attributes);

// Free bytes of a drive (0 current, 1 A:, 3 C:, ...), -1 for an invalid drive.
std::int64_t DiskFree(int drive);
std::int64_t DiskSize(int drive);

// ---- Finding files ----

// One file found: its name on disk, size, DOS date and time, attributes.
struct TSearchRec {
    LONG Time { 0 };
    std::int64_t Size { 0 };
    int Attr { 0 };
    std::string Name;
    std::shared_ptr<kernel::FindState> state; // the search's position; FindClose ends it
};

// Finds the files that match the last component of `path` (wildcards * and
// ? in the DOS manner: name and extension are matched apart, "*" fills the
// rest of its part, "?" matches one character or none at the end; a
// pattern without a dot that ends in "*" takes any extension) and the
// attribute mask: files with hidden, system or directory set are found only
// when the mask holds that bit; faVolumeID alone finds nothing (no volume
// labels). Return 0, or the DOS error code (18 when nothing matches).
int FindFirst(std::string_view path, int attributes, TSearchRec& found);
int FindNext(TSearchRec& found);
void FindClose(TSearchRec& found);

// True when a file name matches a DOS wildcard pattern.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// ---- Handle-based file calls ----

using HFILE = int;
inline constexpr HFILE HFILE_ERROR = -1;

inline constexpr int OF_READ = 0x0000;
inline constexpr int OF_WRITE = 0x0001;
inline constexpr int OF_READWRITE = 0x0002;
inline constexpr int OF_SHARE_COMPAT = 0x0000;
inline constexpr int OF_SHARE_EXCLUSIVE = 0x0010;
inline constexpr int OF_SHARE_DENY_WRITE = 0x0020;
inline constexpr int OF_SHARE_DENY_READ = 0x0030;
inline constexpr int OF_SHARE_DENY_NONE = 0x0040;

// Open an existing file (read, write or both; the sharing bits are
// accepted and not enforced) / create or truncate one with the given DOS
// attributes. HFILE_ERROR on failure. Handles are numbers of the desktop
// that are not reused soon, so a stale handle fails; files a task leaves
// open are closed when it ends.
HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attributes);
// Bytes read / written, or HFILE_ERROR as UINT (0xFFFF). _lwrite of 0
// bytes cuts the file at the current position.
UINT _lread(HFILE file, void* buffer, UINT count);
UINT _lwrite(HFILE file, const void* buffer, UINT count);
LONG _hread(HFILE file, void* buffer, LONG count);
LONG _hwrite(HFILE file, const void* buffer, LONG count);
// New position, or HFILE_ERROR. Origin 0 start, 1 current, 2 end.
LONG _llseek(HFILE file, LONG offset, int origin);
// 0, or HFILE_ERROR for an unknown handle.
HFILE _lclose(HFILE file);

// DOS date and time of an open file / set it. -1 / the DOS error code on failure.
LONG FileGetDate(HFILE file);
int FileSetDate(HFILE file, LONG age);

// ---- Temporary files ----

inline constexpr BYTE TF_FORCEDRIVE = 0x80;

// "<TEMP>\~PPPUUUU.TMP": TEMP is the task's TEMP (or TMP) directory when it
// exists, else the root of C:; PPP the first three characters of the
// prefix, UUUU the unique number in hexadecimal. With unique 0 a number is
// chosen from the clock, the file is created (so it is unique) and the
// number returned; otherwise the name is only built. 0 on failure, also
// when the path would not fit the 144 characters the buffer must hold.
UINT GetTempFileName(BYTE driveLetter, LPCSTR prefix, UINT unique, LPSTR tempFileName);
// The drive of the temporary directory ('C' by default).
BYTE GetTempDrive(char driveLetter);
