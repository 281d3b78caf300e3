// Modules, instances, WinExec and libraries of the desktop.
//
// A module is a program of the suite (VELMORA, VMESOCK, ...) or a stand-in
// application, known by its upper-case name and its WinMain entry. Starting
// it starts a task of the desktop: one instance with its own instance
// handle. WinExec of anything that is not a module starts a real Linux
// process from an argument vector; nothing on the command line is ever
// given to a shell. Libraries are real shared libraries, loaded once into
// the desktop and counted.
//
// Every function here runs with the baton held (inside a task, or in a
// thread that holds a BatonScope), like the rest of the platform.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace desktop {
class Task;
}

// ---------------------------------------------------------------------------
// The platform's calls.

using FARPROC = void (*)();
using WINMAINPROC = int (*)(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// The show commands (SW_SHOWNORMAL, ...) handed to WinExec and on to
// WinMain are the user layer's (win/messages.h).

// Results of WinExec and LoadLibrary: 32 or more is an instance handle,
// anything below is one of these failures.
inline constexpr UINT HINSTANCE_ERROR = 32;
inline constexpr UINT EXEC_OUT_OF_MEMORY = 0;
inline constexpr UINT EXEC_FILE_NOT_FOUND = 2;
inline constexpr UINT EXEC_PATH_NOT_FOUND = 3;
inline constexpr UINT EXEC_ACCESS_DENIED = 5;
inline constexpr UINT EXEC_INSUFFICIENT_MEMORY = 8;
inline constexpr UINT EXEC_BAD_FORMAT = 11;

// Starts the program of the command line. A first word that names a module
// (with or without directory and ".EXE", any case) starts a task of it,
// whose WinMain gets the rest of the line; WinExec returns once the new
// task has run up to its first wait. Anything else starts a Linux process:
// the line is split into words as split_command_line does and nothing in
// it is interpreted. The program is a DOS path (mapped by the drive table,
// found without ".EXE" or ".COM" when only the plain name exists; "X.PIF"
// runs X.EXE or X beside it), a Linux path, or a bare name looked up in the
// PATH of the calling task. Arguments that are absolute DOS paths reach
// the program as Linux paths; everything else reaches it as written.
// Returns the new instance handle (32 or more) or a failure code.
UINT WinExec(LPCSTR lpCmdLine, UINT nCmdShow);

// A task instance or module: the number of live instances of its module (0
// once the given instance has ended). A process instance: 1 while the
// process runs, 0 once it has ended. A library: its load count.
int GetModuleUsage(HINSTANCE hInstance);

// The DOS path of the module's executable or library, NUL-terminated.
// Returns its length, or 0 (and an empty text) for an unknown handle or a
// path that does not fit. 0 names the calling task's instance.
int GetModuleFileName(HINSTANCE hInstance, LPSTR lpFilename, int nSize);

// The module handle of a loaded module or library ("VELMORA",
// "VMENGINE.DLL", "C:\\VELMORA\\VELMORA.EXE"), or 0.
HMODULE GetModuleHandle(LPCSTR lpModuleName);

// Loads a library once into the desktop (counted). Returns its handle (32
// or more) or a failure code below 32.
HINSTANCE LoadLibrary(LPCSTR lpLibFileName);
// A function of a library by its export name (any case) or by ordinal
// (MAKEINTRESOURCE); nullptr when there is none.
FARPROC GetProcAddress(HINSTANCE hModule, LPCSTR lpProcName);
// Drops one load; the library is unloaded with the last.
void FreeLibrary(HINSTANCE hLibModule);

// ---------------------------------------------------------------------------
// Export tables of the suite's libraries.
//
// A library states the ordinals of its exports in one table with C linkage
// named `velmora_exports`, ended by an entry with ordinal 0:
//
//     VELMORA_EXPORT_TABLE = {
//         { 1, "VMEINITDLL" },
//         { 2, "VMERESETDLL" },
//         { 0, nullptr },
//     };
//
// Each named function is itself exported with C linkage under that name.
//
// A library that holds a module's program (register_module_library) names
// its WinMain under the module's name:
//
//     VELMORA_PROGRAM_ENTRY(NOTEPAD) = &NotepadWinMain;
struct VelmoraExport {
    WORD ordinal;
    const char* name;
};

#define VELMORA_EXPORT_TABLE_SYMBOL "velmora_exports"
#define VELMORA_EXPORT_TABLE \
    extern "C" __attribute__((visibility("default"))) const VelmoraExport velmora_exports[]

#define VELMORA_PROGRAM_ENTRY_PREFIX "velmora_program_entry_"
#define VELMORA_PROGRAM_ENTRY(module) \
    extern "C" __attribute__((visibility("default"))) const WINMAINPROC velmora_program_entry_##module

// ---------------------------------------------------------------------------
// The suite's side of it.

namespace win {

// Where a module's executable lives: the suite's home directory or the
// Windows directory (the stand-in applications).
enum class ModuleHome {
    Suite,
    Windows,
};

// Makes a module known to this process. Call from main() before the
// desktop starts; names are kept in upper case. Registering a name again
// replaces its entry.
void register_module(const std::string& name, WINMAINPROC entry, ModuleHome home = ModuleHome::Suite);
// Makes a module known whose WinMain lies in a shared library of its own,
// loaded when the module's first task starts, so that a process that never
// starts it never loads it. The library is the file `library` names (where
// the build put it), else a file of its name beside the running executable
// or in its lib folder; never one a directory in the environment names. It
// stays loaded to the process's end and offers the module's WinMain as
// VELMORA_PROGRAM_ENTRY(NAME). A start whose library cannot be loaded fails with
// EXEC_FILE_NOT_FOUND (no file) or EXEC_BAD_FORMAT (no entry, or a file the
// loader refuses), the reason on standard error.
void register_module_library(const std::string& name, const std::string& library, ModuleHome home = ModuleHome::Suite);
bool is_registered_module(const std::string& name);
// Whether a DOS path names the executable of a registered module where it
// lives ("C:\\VELMORA\\TANDREL.EXE", any case): such a program exists
// though no file of that name lies on disk.
bool is_module_program(const std::string& dos_path);

// The directory and environment a task starts with. The directory is a
// Linux path; the environment holds NAME=value entries.
struct StartContext {
    std::string directory;
    std::vector<std::string> environment;
};

// How a new task receives its context and how a running task's context is
// read back (for the tasks and processes it starts). By default both go to
// the kernel layer, which keeps each task's environment and its current
// drive and directory (a directory no drive reaches is remembered as
// given). A program may install hooks of its own instead.
struct ContextHooks {
    std::function<void(desktop::Task&, const StartContext&)> apply;
    std::function<StartContext(desktop::Task&)> read;
};
void set_context_hooks(ContextHooks hooks);

// The context of the calling task, or of this process outside a task.
StartContext current_context();

// Starts a task of a registered module with a command tail and a context.
// Returns the instance handle or a failure code below 32. Does not wait
// for the task to run (WinExec does).
UINT start_module(const std::string& name, const std::string& command_tail, int show, const StartContext& context);

// The instance handle of the calling task (0 outside a task).
HINSTANCE current_instance();

// The task of an instance that start_module made (0 for any other handle).
HTASK task_of_instance(HINSTANCE instance);

// A program's argument as a DOS program reads it: an absolute Linux path
// becomes the DOS path that names it (on the drive whose root holds it,
// else Z:), a trailing separator kept; anything else is left as it is.
std::string dos_argument(const std::string& argument);

// Splits a command line into words: blanks and tabs separate words, a
// double quote starts or ends a quoted stretch in which blanks are kept,
// and two double quotes inside a quoted stretch stand for one. Backslashes
// are plain characters (they separate DOS directories).
std::vector<std::string> split_command_line(const std::string& line);
// The inverse: quotes the words that need it.
std::string join_command_line(const std::vector<std::string>& words);

// Starts a Linux process from an argument vector (argv[0] a path, or a bare
// name looked up in the PATH of `env`), in `directory` (empty: this
// process's), with exactly the environment `env`. The process is counted
// by GetModuleUsage under the returned instance and reaped without
// blocking once it ends. Without a desktop no instance is made and the
// caller reaps the process itself. ENOTDIR reports a missing directory (of
// the program or `directory`), ENOENT a missing program.
struct SpawnResult {
    HINSTANCE instance { 0 };
    pid_t pid { -1 };
    int error { 0 }; // errno of the failure, 0 on success
};
SpawnResult spawn_process(const std::vector<std::string>& argv, const std::string& directory,
    const std::vector<std::string>& env);

// Whether a started process has ended, and its exit status (the exit code,
// or 128 + the signal that ended it). nullopt while it runs or for a
// handle that is no process.
std::optional<int> process_exit_status(HINSTANCE instance);

// The code WinExec reports for an errno of a failed start.
UINT exec_error_from_errno(int error);

// Directories searched for libraries, in order: those set here, else those
// of the VELMORA_LIBDIR variable (separated by ':'), then the running
// executable's lib folder and its own directory. A program that runs from
// the build tree also finds the libraries in the build's library directory.
// A library is "lib<name>.so" or "<name>.so", the name in any case.
void set_library_path(std::vector<std::string> directories);
std::vector<std::string> library_path();

// The places a library the build put at `built` is looked for, in order:
// for a program that runs from the build tree that path (when absolute),
// then its file name beside the running executable and in the
// executable's lib folder; for any other program (an installed copy) the
// build's path comes last.
std::vector<std::string> library_file_candidates(const std::string& built);

} // namespace win
