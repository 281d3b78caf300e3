// WinExec and the start of a module's task.
#include "dos_paths.h"
#include "instance_table.h"
#include "module_registry.h"
#include "task_context.h"

#include <desktop/desktop.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace win {

namespace {

namespace fs = std::filesystem;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The first word of a command line (quotes as in split_command_line) and
// the rest of the line after the blanks that follow it.
std::pair<std::string, std::string> program_and_tail(const std::string& line)
{
    // A blank inside quotes does not end the word. For "C:\MY DIR\A.EXE" in quotes, followed by
    // two blanks and x y, the word is C:\MY DIR\A.EXE and the tail is x y. A doubled quote flips
    // the state twice and so leaves it as it was.
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    std::size_t end = i;
    bool quoted = false;
    for (; end < line.size(); ++end) {
        if (line[end] == '"')
            quoted = !quoted;
        else if (is_blank(line[end]) && !quoted)
            break;
    }
    // Only the first word is split, which takes off its quotes. The tail is cut from the line as
    // written, with its quotes and trailing blanks, because WinMain receives it in that form.
    auto words = split_command_line(line.substr(i, end - i));
    while (end < line.size() && is_blank(line[end]))
        ++end;
    return { words.empty() ? std::string() : words.front(), line.substr(end) };
}

std::string dos_path_of_module(const std::string& module, ModuleHome home)
{
    return (home == ModuleHome::Windows ? detail::windows_directory() : detail::suite_home_directory()) + module + ".EXE";
}

// A name in a directory, matched without case when not spelled as on disk.
std::optional<std::string> find_in_directory(const fs::path& directory, const std::string& name)
{
    std::error_code error;
    if (fs::is_regular_file(directory / name, error))
        return (directory / name).string();
    // Reached only when the exact spelling is not there. Errors land in the error code and end the
    // loop, so an unreadable directory gives nullopt and no exception. Among names that differ
    // only in case, the first one listed wins.
    for (auto it = fs::directory_iterator(directory, error); !error && it != fs::directory_iterator(); it.increment(error))
        if (text::same_text(it->path().filename().string(), name) && it->is_regular_file(error))
            return it->path().string();
    return std::nullopt;
}

// An error of 0 does not promise that the path exists: a missing file may be passed on, and
// spawn_process then reports it.
struct Program {
    std::string path; // Linux path, or a bare name for the PATH search
    UINT error { 0 };
};

// The Linux program a DOS or Linux program reference names. A ".PIF" runs
// the program of the same name beside it, as its settings did.
Program locate_program(const std::string& reference, const std::string& directory)
{
    // A drive or a backslash marks a DOS reference, and a slash alone a Linux one. A name with
    // neither, such as "tool", is returned as it is for the PATH search.
    const bool dos = detail::is_drive_path(reference) || reference.find('\\') != std::string::npos;
    if (!dos && reference.find('/') == std::string::npos)
        return { reference };
    const auto resolve = [&](const std::string& name) -> std::optional<std::string> {
        if (dos)
            return detail::dos_to_linux(name, directory);
        return name[0] != '/' && !directory.empty() ? directory + "/" + name : name;
    };
    auto resolved = resolve(reference);
    // Only a DOS name can fail to resolve; a Linux name is at most joined to the directory.
    if (!resolved)
        return { {}, EXEC_PATH_NOT_FOUND };
    const std::string path = *resolved;
    std::error_code error;
    if (text::ends_with_text(path, ".pif")) {
        if (!fs::is_regular_file(path, error))
            return { path };
        const fs::path pif(path);
        // For EDIT.PIF this looks for "EDIT.exe" and then "EDIT" in the same directory, without
        // regard to case. Finding neither is an error here, since the .PIF itself cannot be
        // executed.
        const auto stem = pif.stem().string();
        for (const auto& name : { stem + ".exe", stem })
            if (auto found = find_in_directory(pif.parent_path(), name))
                return { *found };
        return { {}, EXEC_FILE_NOT_FOUND };
    }
    // Programs of this system carry no ".EXE"; a DOS name that does is
    // found without it as well.
    if (!fs::exists(path, error)) {
        // Both extensions are four characters long, hence the cut by 4: SUB\TOOL.EXE is tried
        // again as SUB\TOOL. This happens only if the full name does not exist, so a real file
        // with the extension comes first.
        for (const char* extension : { ".exe", ".com" })
            if (text::ends_with_text(reference, extension))
                if (auto plain = resolve(reference.substr(0, reference.size() - 4)); plain && fs::exists(*plain, error))
                    return { *plain };
    }
    return { path };
}

// An argument that is an absolute DOS path names a file a Linux program
// can only open by its Linux path.
std::string argument_for_linux(const std::string& word, const std::string& directory)
{
    // Any other word goes through unchanged, and so does a drive path that has no Linux
    // counterpart; the program then gets the DOS text.
    if (!detail::is_drive_path(word))
        return word;
    auto path = detail::dos_to_linux(word, directory);
    if (!path)
        return word;
    // Puts back a trailing separator lost in the translation, since a program may treat "dir/" and
    // "dir" differently.
    if ((word.back() == '\\' || word.back() == '/') && path->back() != '/')
        *path += '/';
    return *path;
}

} // namespace

// Returns the new instance handle, or an EXEC_ code if nothing was started. A current
// InstanceTable is required; WinExec checks for one before it calls.
UINT exec_outside(const std::string& reference, const std::string& tail)
{
    const auto context = current_context();
    auto program = locate_program(reference, context.directory);
    if (program.error)
        return program.error;
    std::vector<std::string> argv { program.path };
    for (const auto& word : split_command_line(tail))
        argv.push_back(argument_for_linux(word, context.directory));
    auto result = spawn_process(argv, context.directory, context.environment);
    // A bare name was not tried without its extension in locate_program, so it is done here:
    // "edit.exe" not found in PATH becomes "edit". Only ENOENT leads to the second try; a file
    // that exists but may not run keeps its own error.
    if (result.error == ENOENT && program.path.find('/') == std::string::npos && text::ends_with_text(program.path, ".exe")) {
        argv[0] = program.path.substr(0, program.path.size() - 4);
        result = spawn_process(argv, context.directory, context.environment);
    }
    if (result.error)
        return exec_error_from_errno(result.error);
    // spawn_process recorded the Linux path from argv[0]; the record is to show the name the
    // caller used.
    if (auto* instance = detail::InstanceTable::current()->find(result.instance))
        instance->dos_path = reference;
    return result.instance;
}

// Everything that can fail without a trace is done first, and the instance is recorded only just
// before the task starts. The result is the instance handle or an EXEC_ code. The new task need
// not have run when this returns; WinExec yields to let it.
UINT start_module(const std::string& name, const std::string& command_tail, int show, const StartContext& context)
{
    const auto module = text::to_upper(name);
    const auto entry = detail::find_module(module);
    if (!entry)
        return EXEC_FILE_NOT_FOUND;
    auto* desk = desktop::Desktop::current();
    if (!desk)
        return EXEC_OUT_OF_MEMORY;
    // This may load the module's program library. It comes before any record is made, so a failed
    // load leaves no instance behind.
    const auto entry_point = detail::module_entry_point(module);
    if (!entry_point.main) {
        std::fprintf(stderr, "%s: cannot start %s: %s\n", program_invocation_short_name, module.c_str(), entry_point.why.c_str());
        return entry_point.error;
    }
    auto& table = desk->service<detail::InstanceTable>();
    if (table.module_handle(module) == 0)
        return EXEC_OUT_OF_MEMORY;
    if (entry->home == ModuleHome::Suite)
        detail::ensure_directory(detail::suite_home_directory());
    // Must be read before the new record is added, or the instance could find itself as its own
    // predecessor.
    const HINSTANCE previous = table.latest_live(module);
    detail::Instance record;
    record.kind = detail::InstanceKind::Task;
    record.module = module;
    record.dos_path = dos_path_of_module(module, entry->home);
    const HINSTANCE instance = table.add(std::move(record));
    if (instance == 0)
        return EXEC_OUT_OF_MEMORY;
    const WINMAINPROC main = entry_point.main;
    // The lambda holds copies of the tail and the context, because it may run after this function
    // and its caller's arguments are gone.
    const HTASK task = desk->start_task(module, split_command_line(command_tail),
        [main, instance, previous, command_tail, show, context](desktop::Task& self) {
            detail::apply_context(self, context);
            std::string command_line = command_tail; // WinMain may write into its command line
            return main(instance, previous, command_line.data(), show);
        });
    if (task == 0) {
        // Without this the failed start would stay in the table as an instance that has no task.
        table.remove(instance);
        return EXEC_OUT_OF_MEMORY;
    }
    table.find(instance)->task = task;
    return instance;
}

// Compares the whole path, unlike WinExec, which ignores the directory for a registered module:
// D:\X\PROBE.EXE starts PROBE there but is not its program here. A dot left in the name means an
// extension other than .EXE.
bool is_module_program(const std::string& dos_path)
{
    const auto module = detail::module_name_of(dos_path, ".EXE");
    const auto entry = module.find('.') == std::string::npos ? detail::find_module(module) : std::nullopt;
    return entry && text::same_text(dos_path, dos_path_of_module(module, entry->home));
}

// Gives 0 for an outside process, an unknown handle or a missing table.
HTASK task_of_instance(HINSTANCE instance)
{
    auto* table = detail::InstanceTable::current();
    auto* record = table ? table->find(instance) : nullptr;
    return record && record->kind == detail::InstanceKind::Task ? record->task : 0;
}

HINSTANCE current_instance()
{
    auto* task = desktop::Task::current();
    auto* table = detail::InstanceTable::current();
    return task && table ? table->instance_of_task(task->handle()) : 0;
}

} // namespace win

UINT WinExec(LPCSTR lpCmdLine, UINT nCmdShow)
{
    auto* table = win::detail::InstanceTable::current();
    if (!table || !lpCmdLine)
        return EXEC_OUT_OF_MEMORY;
    // Instances of children that have ended are brought up to date before a new one is added.
    table->reap();
    const auto [reference, tail] = win::program_and_tail(lpCmdLine);
    if (reference.empty())
        return EXEC_FILE_NOT_FOUND;
    // The directory is dropped and only .EXE is taken off, so any path ending in PROBE.EXE means
    // the module PROBE. PROBE.COM keeps its dot and goes to exec_outside as a program.
    const auto module = win::detail::module_name_of(reference, ".EXE");
    if (module.find('.') == std::string::npos && win::detail::find_module(module)) {
        const UINT instance = win::start_module(module, tail, nCmdShow, win::current_context());
        // The new task runs up to its first wait before WinExec returns.
        if (instance >= HINSTANCE_ERROR)
            if (auto* self = desktop::Task::current())
                self->desktop().scheduler().yield(*self);
        return instance;
    }
    return win::exec_outside(reference, tail);
}
