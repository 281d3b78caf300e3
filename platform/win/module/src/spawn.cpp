// Outside programs: started from an argument vector with posix_spawn,
// never through a shell, and reaped without blocking.
#include "instance_table.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

namespace fs = std::filesystem;

// The name matches only when '=' follows it directly, so a search for PATH passes over
// "PATHEXT=x". The first match wins, and a variable set to nothing gives the same empty string as
// one that is missing.
std::string env_value(const std::vector<std::string>& env, const std::string& name)
{
    for (const auto& entry : env)
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
            return entry.substr(name.size() + 1);
    return {};
}

// stat follows links, so a link to a directory counts as one; a path that cannot be examined
// counts as none.
bool is_directory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The program a bare name stands for, from the PATH of the new process's
// environment. Empty PATH entries (the current directory) are not searched.
std::string find_in_path(const std::string& name, const std::vector<std::string>& env, int& error)
{
    std::string path = env_value(env, "PATH");
    if (path.empty())
        path = "/usr/local/bin:/usr/bin:/bin";
    // ENOENT stands until a candidate turns up that exists but may not be executed. That raises
    // the error to EACCES, yet the search goes on, since a later directory may still hold a
    // program that can run.
    error = ENOENT;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find(':', start);
        const auto dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // After the last entry, start moves beyond path.size() and ends the loop. For "/a:/b" it
        // goes 0, 3, 6, and 6 is past the size of 5.
        start = end == std::string::npos ? path.size() + 1 : end + 1;
        // A relative entry would be tested against this process's directory but executed from the
        // child's, so it is passed over like an empty one.
        if (dir.empty() || dir[0] != '/')
            continue;
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (::access(candidate.c_str(), X_OK) == 0) {
            error = 0;
            return candidate;
        }
        error = EACCES;
    }
    return {};
}

// Checks before the start, so that a missing directory tells apart from a
// missing file (the start itself reports both as ENOENT).
int check_program(const std::string& program, const std::string& directory)
{
    // The child changes directory before it executes the program, so a relative path has to be
    // checked from there: "bin/tool" with directory "/srv/app" is looked up as
    // "/srv/app/bin/tool". The caller passes only names with a '/', so program[0] exists.
    std::string full = program;
    if (program[0] != '/' && !directory.empty())
        full = directory + "/" + program;
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? EACCES : 0;
    if (errno != ENOENT)
        return errno;
    const auto parent = fs::path(full).parent_path().string();
    // ENOENT means the directory is there but the file is not; ENOTDIR means the directory itself
    // is missing. exec_error_from_errno turns the two into EXEC_FILE_NOT_FOUND and
    // EXEC_PATH_NOT_FOUND.
    return parent.empty() || is_directory(parent) ? ENOENT : ENOTDIR;
}

// Owns the two posix_spawn objects from init to destroy, so every early return in spawn_process
// releases them. A copy would destroy them twice, hence no copying.
class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
        // The desktop blocks and catches signals of its own; the child
        // starts with a clean mask and default handlers.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        // The mask and the default set above take effect only when these flags are set.
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The result is an error number, not -1 with errno, so it can go straight into
    // SpawnResult::error.
    int change_directory(const std::string& directory)
    {
        return posix_spawn_file_actions_addchdir_np(&m_actions, directory.c_str());
    }
    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// The pointers borrow the strings' own storage: the vector passed in must stay alive and unchanged
// until posix_spawn has returned. The extra slot holds the null that ends the array.
std::vector<char*> c_strings(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const auto& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

// Call this only after a failure: an unlisted value, 0 included, falls to the default and becomes
// EXEC_OUT_OF_MEMORY.
UINT exec_error_from_errno(int error)
{
    switch (error) {
    case ENOENT:
        return EXEC_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return EXEC_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ETXTBSY:
    case EISDIR:
        return EXEC_ACCESS_DENIED;
    case ENOEXEC:
    case ELIBBAD:
        return EXEC_BAD_FORMAT;
    case EAGAIN:
    case EMFILE:
    case ENFILE:
    case E2BIG:
        return EXEC_INSUFFICIENT_MEMORY;
    case ENOMEM:
    default:
        return EXEC_OUT_OF_MEMORY;
    }
}

SpawnResult spawn_process(const std::vector<std::string>& argv, const std::string& directory,
    const std::vector<std::string>& env)
{
    SpawnResult result;
    if (argv.empty() || argv[0].empty()) {
        result.error = ENOENT;
        return result;
    }
    // Checked before the program, so that a missing start directory is reported as such and not as
    // a missing file.
    if (!directory.empty() && !is_directory(directory)) {
        result.error = ENOTDIR;
        return result;
    }
    std::string program = argv[0];
    if (program.find('/') == std::string::npos) {
        program = find_in_path(program, env, result.error);
        if (result.error)
            return result;
    } else if ((result.error = check_program(program, directory)) != 0) {
        return result;
    }

    SpawnSetup setup;
    if (!directory.empty() && (result.error = setup.change_directory(directory)) != 0)
        return result;
    auto args = c_strings(argv);
    auto envp = c_strings(env);
    pid_t pid = -1;
    // The resolved path says what to execute, while args[0] keeps the name as the caller gave it.
    // A failure comes back as the return value; errno is not consulted.
    result.error = ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), args.data(), envp.data());
    if (result.error)
        return result;
    result.pid = pid;
    // Without a current table the program still runs and its pid is returned, but no instance is
    // recorded for it.
    if (auto* table = detail::InstanceTable::current()) {
        detail::Instance instance;
        instance.kind = detail::InstanceKind::Process;
        instance.module = detail::module_name_of(argv[0], ".EXE");
        instance.dos_path = argv[0];
        instance.pid = pid;
        result.instance = table->add(std::move(instance));
    }
    return result;
}

std::optional<int> process_exit_status(HINSTANCE handle)
{
    auto* table = detail::InstanceTable::current();
    if (!table)
        return std::nullopt;
    // Reaping comes first, so that a child that has ended since the last look can report its
    // status. An unknown handle, a task's handle and a child still running all give nullopt.
    table->reap();
    auto* instance = table->find(handle);
    if (!instance || instance->kind != detail::InstanceKind::Process || instance->alive)
        return std::nullopt;
    return instance->exit_status;
}

} // namespace win
