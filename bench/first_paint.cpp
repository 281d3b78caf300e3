// Start to first paint of the main window, and what an idle desktop costs:
// starts an Xvfb of its own (on a display number it takes itself), then
// velmora RUNS times, each from a fresh root, and takes the time from the
// start until the main window's caption is painted (its colour read back
// from the screen every 2 ms). After the first run's paint the desktop is
// left idle for IDLE_SECONDS and its processor time over them is read from
// /proc. Prints the median, the fastest and the slowest start, and the idle
// figure.
//
//   first_paint VELMORA_EXE [RUNS [IDLE_SECONDS]]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A child started from an argument vector, ended (SIGTERM, then SIGKILL) with its owner.
class Child {
public:
    // The pointer arrays borrow the strings of argv and env, which need to live only until the
    // spawn call returns. Both arrays must end in a null pointer, since that is how their length
    // is found.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdout_fd = -1)
    {
        std::vector<char*> args, vars;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& v : env)
            vars.push_back(const_cast<char*>(v.c_str()));
        vars.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicate on descriptor 1 does not inherit close-on-exec, so the child keeps it even
        // when stdout_fd itself closes at the exec.
        if (stdout_fd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // A failed spawn leaves -1 in m_pid. started() then says false, and wait() and stop() have
        // nothing to do.
        if (posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), vars.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { stop(); }
    // A copy would signal and reap the same process a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }

    // Waits up to `limit` for the child to end; true when it did.
    bool wait(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (m_pid > 0) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // Once reaped, the pid may be given to another process. Forgetting it here keeps a
                // later stop() from signalling a stranger, and makes further waits return true at
                // once.
                m_pid = -1;
                return true;
            }
            // The deadline is tested after waitpid, so even a limit of zero checks the child once.
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        if (!wait(3s)) {
            ::kill(m_pid, SIGKILL);
            // SIGKILL cannot be caught, but the child still has to be reaped or it would remain a
            // zombie.
            wait(3s);
        }
    }

private:
    pid_t m_pid { -1 };
};

// Copies this process's environment without the names in dropped, then appends the given settings.
// Removing the inherited entries first matters because a second entry of the same name could be
// shadowed by the old one. The "=" in each prefix makes the match cover a whole name.
std::vector<std::string> environment_with(const std::vector<std::string>& set)
{
    std::vector<std::string> env;
    const char* dropped[] = { "DISPLAY=", "VELMORA_ANSWERS=", "VELMORA_HEADLESS=", "VELMORA_ROOT=", "XDG_RUNTIME_DIR=", "VelmoraINI=" };
    for (char** e = environ; *e; ++e)
        if (std::none_of(std::begin(dropped), std::end(dropped), [&](const char* d) { return std::strncmp(*e, d, std::strlen(d)) == 0; }))
            env.push_back(*e);
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// The processor time (user and system) a process has used, from /proc.
std::chrono::milliseconds cpu_time(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The second field is the program's name in parentheses, which may itself hold blanks or
    // parentheses, so the fields are counted from the last ")". When the process is gone the text
    // is empty and the result is zero.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return {};
    // Skipping the ")" and the blank makes field 3 the first one read, which is why the loop
    // counts from 3. Fields 14 and 15 are the user and system time in clock ticks.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i)
        if (i == 14 || i == 15)
            ticks += std::stol(field);
    // At 100 ticks per second, 7 ticks become 70 ms, so the figure moves in steps of 10 ms.
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

// The viewable top-level window called "Velmora" whose caption shows the
// active caption's colour (navy), or None.
Window painted_main_window(Display* display)
{
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count))
        return None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        // The width test also keeps the strip below from having a negative width, which the
        // unsigned cast would turn into a huge one: a window 200 wide gives a strip of 140.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable || attributes.width < 200)
            continue;
        char* name = nullptr;
        if (!XFetchName(display, children[i], &name) || !name)
            continue;
        const bool velmora = std::strcmp(name, "Velmora") == 0;
        XFree(name);
        if (!velmora)
            continue;
        // A strip across the middle of the caption.
        XImage* strip = XGetImage(display, children[i], 20, 9, static_cast<unsigned>(attributes.width - 60), 1, AllPlanes, ZPixmap);
        if (!strip)
            continue;
        const int width = strip->width;
        int navy = 0;
        // The raw pixel value is compared, which relies on the 24-bit screen that main asks Xvfb
        // for.
        for (int x = 0; x < width; ++x)
            navy += XGetPixel(strip, x, 0) == 0x000080 ? 1 : 0;
        XDestroyImage(strip);
        // More than half must be navy, because the caption's text may cross the strip: of 140
        // pixels at least 71.
        if (navy > width / 2)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// Sends the message a window manager would send for its close button, so the program ends by its
// normal path. The flush is needed because Xlib buffers requests and the caller goes on to wait
// for the process without another X call.
void close_window(Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_paint VELMORA_EXE [RUNS [IDLE_SECONDS]]\n");
        return 2;
    }
    const std::string velmora = argv[1];
    // At least one run is made, even for an argument that is not a number, so the sorted times are
    // never empty when the median is taken.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int idle_seconds = argc > 3 ? std::max(0, std::atoi(argv[3])) : 60;
    char dir_template[] = "/tmp/vmfp.XXXXXX";
    if (!::mkdtemp(dir_template)) {
        std::perror("first_paint: mkdtemp");
        return 1;
    }
    const std::filesystem::path work = dir_template;
    // Declared before the child processes, so it is destroyed after them: the directory goes only
    // once Xvfb and velmora have been stopped.
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup { work };

    int pipe_fds[2];
    // With close-on-exec Xvfb holds just its copy on descriptor 1. As this process closes its own
    // write end after the spawn, the read loop sees end of file if Xvfb dies; otherwise it would
    // block for good.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return 1;
    // With -displayfd Xvfb picks a free display and writes its number and a newline to that
    // descriptor once it is ready, so reading "7" yields the display name ":7".
    Child xvfb({ "Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset" }, environment_with({}), pipe_fds[1]);
    ::close(pipe_fds[1]);
    std::string number;
    char c;
    while (::read(pipe_fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipe_fds[0]);
    if (!xvfb.started() || number.empty()) {
        std::fprintf(stderr, "first_paint: Xvfb did not start\n");
        return 1;
    }
    const std::string display_name = ":" + number;
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) {
        std::fprintf(stderr, "first_paint: cannot open the display %s\n", display_name.c_str());
        return 1;
    }

    std::vector<double> paints;
    std::optional<long long> idle_ms;
    for (int run = 0; run < runs; ++run) {
        const auto root = work / ("run" + std::to_string(run));
        std::filesystem::create_directories(root / "root");
        std::filesystem::create_directories(root / "settings");
        std::filesystem::create_directories(root / "xdg");
        // The runtime directory is required to be accessible to its owner alone.
        std::filesystem::permissions(root / "xdg", std::filesystem::perms::owner_all);
        std::ofstream(root / "settings" / "velmora.ini") << "[Velmora]\n";
        const auto env = environment_with({ "DISPLAY=" + display_name, "VELMORA_ROOT=" + (root / "root").string(), "XDG_RUNTIME_DIR=" + (root / "xdg").string() });
        const auto start = Clock::now();
        Child program({ velmora, (root / "settings").string() + "/" }, env);
        Window main = None;
        // Polling makes the time up to one pause and one window query too long. A program that
        // exits early is not noticed here, so its run uses up the full 60 seconds.
        while (program.started() && main == None && Clock::now() - start < 60s) {
            main = painted_main_window(display);
            if (main == None)
                std::this_thread::sleep_for(2ms);
        }
        if (main == None) {
            std::fprintf(stderr, "first_paint: run %d: the main window was not painted within 60 s\n", run + 1);
            XCloseDisplay(display);
            return 1;
        }
        paints.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Only the first run is measured idle. One second lets the start settle, and the
        // difference of two readings leaves the start's own processor time out.
        if (run == 0 && idle_seconds > 0) {
            std::this_thread::sleep_for(1s);
            const auto before = cpu_time(program.pid());
            std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
            idle_ms = (cpu_time(program.pid()) - before).count();
        }
        close_window(display, main);
        // A program that does not end is only reported and its time still counts. The destructor
        // of program stops it at the end of this pass, so the next run cannot find the old window.
        if (!program.wait(30s))
            std::fprintf(stderr, "first_paint: run %d: velmora did not end when its window was closed\n", run + 1);
    }
    XCloseDisplay(display);
    auto sorted = paints;
    std::sort(sorted.begin(), sorted.end());
    // With 5 runs the median is index 2, the middle one; with 4 it is also index 2, the slower of
    // the middle two.
    std::printf("start to first paint: median %.0f ms of %zu runs (fastest %.0f ms, slowest %.0f ms)\n", sorted[sorted.size() / 2], sorted.size(),
        sorted.front(), sorted.back());
    if (idle_ms)
        std::printf("idle desktop: %lld ms of processor time in %d s\n", *idle_ms, idle_seconds);
    return 0;
}
