#include <desktop/desktop.h>
#include <win/x11_loader.h>
#include <desktop/host.h>
#include <text/ascii.h>
#include <win/profile.h>

#include "client.h"
#include "listener.h"
#include "socket_dir.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <unistd.h>

extern char** environ;

namespace desktop {

namespace {

using namespace host;

constexpr int kShowNormal = 1; // SW_SHOWNORMAL: programs started from a shell show normally

void complain(const std::string& program, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
}

// Held by the desktop for its whole life: whoever holds it is the desktop,
// so a socket file found without it is stale.
class DesktopLock {
public:
    explicit DesktopLock(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
    }
    ~DesktopLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DesktopLock(const DesktopLock&) = delete;
    DesktopLock& operator=(const DesktopLock&) = delete;

    bool opened() const { return m_fd >= 0; }
    bool try_take() { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int m_fd;
};

// SIGINT and SIGTERM are blocked in every thread and taken here: the first
// asks the desktop to close in order, a second ends the process at once.
class SignalWatcher {
public:
    // The signals are blocked in every thread (block_in_this_and_later_threads),
    // so they arrive only through the signal descriptor.
    SignalWatcher(Desktop& desk, std::string socket_path)
        : m_desk(desk)
        , m_socket_path(std::move(socket_path))
    {
        const sigset_t set = signals();
        m_signal_fd = ::signalfd(-1, &set, SFD_CLOEXEC);
        m_wake_fd = ::eventfd(0, EFD_CLOEXEC);
        m_thread = std::thread([this] { run(); });
    }
    ~SignalWatcher()
    {
        request_stop();
        m_thread.join();
        if (m_requester.joinable())
            m_requester.join();
        if (m_signal_fd >= 0)
            ::close(m_signal_fd);
        if (m_wake_fd >= 0)
            ::close(m_wake_fd);
    }
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // Wakes the watcher at once, so the desktop ends without waiting; the
    // caller may stop its other threads meanwhile.
    void request_stop()
    {
        if (m_stop.exchange(true))
            return;
        if (m_wake_fd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(m_wake_fd, &one, sizeof one);
        }
    }

    static void block_in_this_and_later_threads()
    {
        sigset_t set = signals();
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }

private:
    static sigset_t signals()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        return set;
    }

    // The next signal; 0 once the watcher is to stop. Without the
    // descriptors (none could be made) it polls the stop flag.
    int next_signal()
    {
        const sigset_t set = signals();
        while (!m_stop) {
            if (m_signal_fd < 0 || m_wake_fd < 0) {
                const timespec poll_interval { 0, 100'000'000 };
                const int signal = ::sigtimedwait(&set, nullptr, &poll_interval);
                if (signal > 0)
                    return signal;
                continue;
            }
            pollfd fds[2] = { { m_signal_fd, POLLIN, 0 }, { m_wake_fd, POLLIN, 0 } };
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents != 0)
                return 0;
            signalfd_siginfo info {};
            if ((fds[0].revents & POLLIN) && ::read(m_signal_fd, &info, sizeof info) == sizeof info)
                return static_cast<int>(info.ssi_signo);
        }
        return 0;
    }

    void run()
    {
        int received = 0;
        for (;;) {
            const int signal = next_signal();
            if (signal == 0)
                return;
            if (++received == 1) {
                // Asked on a thread of its own: a task that never waits
                // keeps the baton, and a second signal must still end us.
                m_requester = std::thread([this] {
                    BatonScope baton(m_desk.scheduler());
                    m_desk.request_shutdown();
                });
                continue;
            }
            ::unlink(m_socket_path.c_str());
            // Only whole files stay behind: what was being written goes.
            m_desk.run_abrupt_end_listeners();
            std::signal(signal, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, signal);
            pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
            ::raise(signal);
            ::_exit(128 + signal);
        }
    }

    Desktop& m_desk;
    std::string m_socket_path;
    std::atomic<bool> m_stop { false };
    int m_signal_fd { -1 };
    int m_wake_fd { -1 };
    std::thread m_thread;
    std::thread m_requester;
};

struct HostState {
    bool closing { false };
};

// The modules whose shell starts wait for their task's end (names in capitals).
std::set<std::string>& modules_replying_when_ended()
{
    static std::set<std::string> modules;
    return modules;
}

int exit_status_of(int code)
{
    return code >= 0 && code <= 255 ? code : 1;
}

win::StartContext own_context(const HandOver& request)
{
    return { request.directory, request.environment };
}

// The command tail a module gets from a shell's arguments: absolute Linux
// paths as the DOS paths that name them; relative names stay the program's
// business (the current directory travels with the start).
std::string command_tail(const HandOver& request)
{
    std::vector<std::string> words;
    for (const auto& arg : request.args)
        words.push_back(win::dos_argument(arg));
    return win::join_command_line(words);
}

// The programs WIN.INI [windows] run= names, started before the first
// module as the system started them with itself. Only modules of this
// desktop are started from there; any other name is passed over.
void start_run_programs(const HandOver& first)
{
    char line[256] = {};
    GetProfileString("windows", "run", "", line, sizeof line);
    for (const auto& word : win::split_command_line(line)) {
        const auto directory_end = word.find_last_of("\\/:");
        std::string name = directory_end == std::string::npos ? word : word.substr(directory_end + 1);
        if (text::ends_with_text(name, ".exe"))
            name.resize(name.size() - 4);
        if (name.empty() || text::same_text(name, first.module) || !win::is_registered_module(name))
            continue;
        win::start_module(name, "", kShowNormal, own_context(first));
    }
}

int run_desktop(const std::string& program, const HandOver& first, const std::string& socket_path)
{
    SignalWatcher::block_in_this_and_later_threads();
    std::string why;
    auto listener = Listener::open(socket_path, why);
    if (!listener) {
        complain(program, why);
        return 1;
    }
    Desktop desk;
    HostState state;
    HTASK first_task = 0;
    {
        BatonScope baton(desk.scheduler());
        // A display to draw on, unless the desktop is told to stay headless.
        if (x11::display_wanted()) {
            std::string why_not;
            if (!x11::load_display_driver(&why_not))
                complain(program, why_not + "; running without a display");
        }
        start_run_programs(first);
        const UINT started = win::start_module(first.module, command_tail(first), kShowNormal, own_context(first));
        if (started < HINSTANCE_ERROR) {
            complain(program, "cannot start " + first.module + " (error " + std::to_string(started) + ")");
            return 1;
        }
        first_task = win::task_of_instance(static_cast<HINSTANCE>(started));
    }
    SignalWatcher signals(desk, socket_path);
    listener->start([&](const HandOver& request, Listener::FollowUp& follow_up) -> Reply {
        BatonScope baton(desk.scheduler());
        if (state.closing)
            return { ReplyStatus::Closing, "the desktop is closing" };
        if (!win::is_registered_module(request.module))
            return { ReplyStatus::UnknownModule, "this desktop cannot run " + request.module };
        const UINT started = win::start_module(request.module, command_tail(request), kShowNormal, own_context(request));
        if (started < HINSTANCE_ERROR)
            return { ReplyStatus::StartFailed, "cannot start " + request.module + " (error " + std::to_string(started) + ")" };
        const HTASK task = win::task_of_instance(static_cast<HINSTANCE>(started));
        if (task == 0 || !modules_replying_when_ended().contains(text::to_upper(request.module)))
            return { ReplyStatus::Started, {} };
        follow_up = [&desk, task]() -> Reply {
            const auto outcome = desk.wait_for_outcome(task);
            if (!outcome)
                return { ReplyStatus::StartedUntilEnd, "the task's end was not recorded" };
            return { ReplyStatus::Ended, outcome->note, outcome->code };
        };
        return { ReplyStatus::StartedUntilEnd, {} };
    });
    // The desktop ends with its last task; a start handed over meanwhile
    // keeps it going.
    for (;;) {
        desk.join_all();
        BatonScope baton(desk.scheduler());
        if (desk.live_tasks().empty()) {
            state.closing = true;
            break;
        }
    }
    signals.request_stop(); // ends beside the listener, not after it
    listener->stop();
    const auto outcome = first_task != 0 ? desk.wait_for_outcome(first_task) : std::nullopt;
    return outcome ? exit_status_of(outcome->code) : 0;
}

HandOver this_start(int argc, char** argv, const char* module)
{
    HandOver request;
    request.module = text::to_upper(module ? module : "");
    char directory[4096];
    if (::getcwd(directory, sizeof directory))
        request.directory = directory;
    for (int i = 1; i < argc; ++i)
        request.args.emplace_back(argv[i]);
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strchr(*entry, '=') && **entry != '=')
            request.environment.emplace_back(*entry);
    return request;
}

} // namespace

void set_start_reply(const char* module, StartReply reply)
{
    const std::string name = text::to_upper(module ? module : "");
    if (reply == StartReply::WhenEnded)
        modules_replying_when_ended().insert(name);
    else
        modules_replying_when_ended().erase(name);
}

int desktop_main(int argc, char** argv, const char* module)
{
    std::string program = argc > 0 && argv[0] ? argv[0] : "velmora";
    if (auto slash = program.rfind('/'); slash != std::string::npos)
        program = program.substr(slash + 1);
    const HandOver request = this_start(argc, argv, module);
    if (request.directory.empty()) {
        complain(program, "the current directory cannot be read");
        return 1;
    }
    if (encode_request(request).size() > kHeaderSize + kMaxBody || request.args.size() > kMaxEntries
        || request.environment.size() > kMaxEntries) {
        complain(program, "the arguments and environment are too large to hand to a desktop");
        return 1;
    }
    const std::string directory = socket_directory();
    if (auto problem = prepare_private_directory(directory)) {
        complain(program, "refusing the desktop's socket directory: " + *problem);
        return 1;
    }
    const std::string socket_path = directory + "/" + socket_file_name(std::getenv("DISPLAY"));
    DesktopLock lock(socket_path + ".lock");
    if (!lock.opened()) {
        complain(program, "cannot open the desktop's lock file: " + std::string(std::strerror(errno)));
        return 1;
    }
    // A desktop that is starting or ending may not answer for a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string why;
    while (std::chrono::steady_clock::now() < deadline) {
        if (lock.try_take())
            return run_desktop(program, request, socket_path);
        auto reply = send_hand_over(socket_path, request, why);
        if (reply && reply->status == ReplyStatus::Started)
            return 0;
        if (reply && reply->status == ReplyStatus::Ended) {
            if (!reply->message.empty())
                complain(program, reply->message);
            return exit_status_of(reply->exit_code);
        }
        if (reply && reply->status == ReplyStatus::StartedUntilEnd) {
            complain(program, "the running desktop took the start but could not tell how it ended: " + reply->message);
            return kExitOutcomeUnknown;
        }
        if (reply && reply->status != ReplyStatus::Closing) {
            complain(program, "the running desktop refused the start: " + reply->message);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    complain(program, "cannot hand the start to the running desktop: " + why);
    return 1;
}

} // namespace desktop
