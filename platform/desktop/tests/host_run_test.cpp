// Whole runs of a host program: the first start becomes the desktop, later
// starts hand over to it.
#include "host/socket_dir.h"
#include "host_test_support.h"

#include <win/module.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace host_testing;
namespace fs = std::filesystem;

extern char** environ;

namespace {

class HostRun : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(m_out);
        fs::create_directory(m_second_dir);
    }
    void TearDown() override
    {
        std::ofstream(m_out / "stop");
        for (pid_t pid : m_started) {
            int status = 0;
            if (!eventually([&] { return ::waitpid(pid, &status, WNOHANG) != 0; })) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        }
    }

    // Starts the probe program in `directory` with the test's environment
    // and `extra` entries; answers its process id.
    pid_t start(const std::vector<std::string>& args, const fs::path& directory, std::vector<std::string> extra = {})
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0
                && std::strncmp(*e, "VELMORA_ROOT=", 13) != 0)
                env.emplace_back(*e);
        env.push_back("XDG_RUNTIME_DIR=" + m_runtime.path().string());
        env.push_back("VELMORA_TEST_OUT=" + m_out.string());
        env.push_back("VELMORA_ROOT=" + (m_work.path() / "c").string());
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<std::string> argv { HOST_PROBE };
        argv.insert(argv.end(), args.begin(), args.end());
        auto result = win::spawn_process(argv, directory.string(), env);
        EXPECT_EQ(result.error, 0);
        m_started.push_back(result.pid);
        return result.pid;
    }

    // The exit status of a started process once it ends (-1 when it does
    // not end in time; 128 + n for signal n).
    int finish(pid_t pid, int timeout_ms = 5000)
    {
        int status = 0;
        if (!eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms))
            return -1;
        std::erase(m_started, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::vector<fs::path> records()
    {
        std::vector<fs::path> found;
        for (auto& entry : fs::directory_iterator(m_out))
            if (entry.path().filename().string().starts_with("start-") && entry.path().extension() == ".txt")
                found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    bool wait_for_records(std::size_t count)
    {
        return eventually([&] { return records().size() >= count; });
    }

    fs::path socket_path() const { return m_runtime.path() / "velmora" / "desktop-headless.sock"; }

    TempDir m_runtime;
    TempDir m_work;
    fs::path m_out { m_work.path() / "out" };
    fs::path m_second_dir { m_work.path() / "second place" };
    std::vector<pid_t> m_started;
};

TEST_F(HostRun, ASecondStartHandsItsLineDirectoryAndEnvironmentToTheDesktop)
{
    const pid_t host = start({ "first" }, m_work.path(), { "VELMORA_PROBE=one" });
    ASSERT_TRUE(wait_for_records(1));
    EXPECT_TRUE(fs::exists(socket_path()));
    struct stat st {};
    ASSERT_EQ(::stat(socket_path().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const pid_t second = start({ "a file.bin", "$(touch PWNED)", (m_second_dir / "x.bin").string() }, m_second_dir, { "VELMORA_PROBE=two" });
    EXPECT_EQ(finish(second), 0);
    ASSERT_TRUE(wait_for_records(2));
    auto all = records();
    const auto first_record = read_lines(all[0]);
    const auto second_record = read_lines(all[1]);
    ASSERT_EQ(first_record.size(), 5u);
    ASSERT_EQ(second_record.size(), 5u);
    EXPECT_EQ(first_record[1], "first");
    EXPECT_EQ(first_record[3], "one");
    std::string dos_path = "Z:" + (m_second_dir / "x.bin").string();
    std::replace(dos_path.begin(), dos_path.end(), '/', '\\');
    EXPECT_EQ(second_record[1], "\"a file.bin\" \"$(touch PWNED)\" \"" + dos_path + "\"");
    EXPECT_EQ(second_record[2], m_second_dir.string());
    EXPECT_EQ(second_record[3], "two");
    // The same desktop ran both: the first is the second's previous instance.
    EXPECT_EQ(second_record[4], all[0].stem().string().substr(6));
    EXPECT_FALSE(fs::exists(m_second_dir / "PWNED"));

    // The desktop ends with its last task and takes its socket with it.
    std::ofstream(m_out / "stop");
    EXPECT_EQ(finish(host), 0);
    EXPECT_FALSE(fs::exists(socket_path()));
}

TEST_F(HostRun, StartsAtTheSameTimeMakeOneDesktop)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < 4; ++i)
        pids.push_back(start({ "start" + std::to_string(i) }, m_work.path()));
    ASSERT_TRUE(wait_for_records(4));
    // Three of them handed over and ended; one is the desktop.
    int ended = 0;
    EXPECT_TRUE(eventually([&] {
        for (pid_t pid : pids) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(m_started, pid);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                ++ended;
            }
        }
        return ended == 3;
    }));
    // One desktop ran all four: each instance has a distinct handle and all
    // but the first have a previous instance.
    int without_previous = 0;
    for (const auto& record : records())
        if (read_lines(record).at(4) == "0")
            ++without_previous;
    EXPECT_EQ(without_previous, 1);
}

TEST_F(HostRun, AStartThatWaitsForItsTaskEndsWithTheTasksExitCode)
{
    // As the desktop: the process ends with its first task's code.
    EXPECT_EQ(finish(start({ "3" }, m_work.path(), { "VELMORA_TEST_MODULE=EXITPROBE" })), 3);
    // Handed over: the start waits for the task and ends with its code,
    // while the desktop goes on.
    const pid_t host = start({}, m_work.path());
    ASSERT_TRUE(wait_for_records(1));
    for (int code : { 7, 0, 42 })
        EXPECT_EQ(finish(start({ std::to_string(code) }, m_work.path(), { "VELMORA_TEST_MODULE=EXITPROBE" })), code);
    std::ofstream(m_out / "stop");
    EXPECT_EQ(finish(host), 0);
}

TEST_F(HostRun, TheProgramsWinIniRunsStartFirstAndTheFirstModuleGivesTheExitCode)
{
    // The modules of [windows] run= start with the desktop; a name that is no
    // module of it ("sh") starts nothing.
    fs::create_directories(m_work.path() / "c" / "windows");
    std::ofstream(m_work.path() / "c" / "windows" / "win.ini")
        << "[windows]\r\nrun=c:\\windows\\hostprobe.exe sh exitprobe\r\n";
    const pid_t host = start({ "7" }, m_work.path(), { "VELMORA_TEST_MODULE=EXITPROBE" });
    ASSERT_TRUE(wait_for_records(1)) << "HOSTPROBE started from WIN.INI";
    EXPECT_EQ(read_lines(records()[0])[1], "") << "with an empty command line";
    std::ofstream(m_out / "stop");
    EXPECT_EQ(finish(host), 7) << "the exit code of the module the desktop was started for";
    EXPECT_EQ(records().size(), 1U);
}

TEST_F(HostRun, ASocketLeftByADeadDesktopIsReplaced)
{
    fs::create_directory(socket_path().parent_path());
    fs::permissions(socket_path().parent_path(), fs::perms::owner_all);
    {
        // Bound and closed without removing the file, as by a killed desktop.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket_path().c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(fs::exists(socket_path()));
    const pid_t host = start({}, m_work.path());
    ASSERT_TRUE(wait_for_records(1));
    const pid_t second = start({ "again" }, m_work.path());
    EXPECT_EQ(finish(second), 0);
    EXPECT_TRUE(wait_for_records(2));
    std::ofstream(m_out / "stop");
    EXPECT_EQ(finish(host), 0);
}

TEST_F(HostRun, AStartTheDesktopCannotRunFailsWithAMessage)
{
    const pid_t host = start({}, m_work.path());
    ASSERT_TRUE(wait_for_records(1));
    const pid_t other = start({}, m_work.path(), { "VELMORA_TEST_MODULE=NOSUCH" });
    EXPECT_NE(finish(other), 0);
    EXPECT_EQ(records().size(), 1u);
    std::ofstream(m_out / "stop");
    EXPECT_EQ(finish(host), 0);
}

TEST_F(HostRun, ASocketDirectoryOthersCanEnterIsRefused)
{
    fs::create_directory(socket_path().parent_path());
    ::chmod(socket_path().parent_path().c_str(), 0755);
    const pid_t pid = start({}, m_work.path());
    EXPECT_EQ(finish(pid), 1);
    EXPECT_TRUE(records().empty());
    EXPECT_FALSE(fs::exists(socket_path()));
}

TEST_F(HostRun, ASignalClosesTheDesktopInOrder)
{
    for (int signal : { SIGTERM, SIGINT }) {
        fs::remove(m_out / "shutdown-requested");
        for (const auto& record : records())
            fs::remove(record);
        const pid_t host = start({}, m_work.path());
        ASSERT_TRUE(wait_for_records(1));
        ASSERT_EQ(::kill(host, signal), 0);
        EXPECT_EQ(finish(host), 0) << signal;
        EXPECT_TRUE(fs::exists(m_out / "shutdown-requested"));
        EXPECT_FALSE(fs::exists(socket_path()));
    }
}

TEST_F(HostRun, ASecondSignalEndsTheDesktopAtOnce)
{
    const pid_t host = start({}, m_work.path(), { "VELMORA_TEST_IGNORE_SHUTDOWN=1" });
    ASSERT_TRUE(wait_for_records(1));
    ASSERT_EQ(::kill(host, SIGTERM), 0);
    EXPECT_EQ(finish(host, 300), -1); // the module ignores the close request
    ASSERT_EQ(::kill(host, SIGTERM), 0);
    EXPECT_EQ(finish(host), 128 + SIGTERM);
    EXPECT_FALSE(fs::exists(socket_path()));
}

} // namespace
