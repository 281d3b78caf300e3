/*
 * Tests the receiving side of the hand-over with real directories, sockets and processes. The
 * first suite prepares a directory in some state and checks whether it is accepted as the private
 * place of the socket; a small test covers the socket's file name. The listener tests run a
 * Listener whose handler notes the requested modules under the desktop's baton, while forked
 * children send it raw frames, as another user where the test runs as root. A request that is
 * refused must never show up in the handler's list.
 */
#include "host/client.h"
#include "host/listener.h"
#include "host/socket_dir.h"
#include "host_test_support.h"

#include <desktop/desktop.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace desktop::host;
using namespace host_testing;
namespace fs = std::filesystem;

namespace {

struct DirectoryCase {
    const char* name;
    std::function<void(const fs::path&)> make; // prepares `dir` inside a fresh temporary directory
    // Whether the directory must be accepted; otherwise a problem has to be reported.
    bool usable;
    bool needs_root;
};

class SocketDirectory : public testing::TestWithParam<DirectoryCase> { };

TEST_P(SocketDirectory, IsUsedOnlyWhenPrivate)
{
    // Without root the chown in "OtherOwner" fails, the directory stays the caller's own with mode
    // 0700, and the case would wrongly expect a refusal.
    if (GetParam().needs_root && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the directory to another user";
    TempDir temp;
    const auto dir = temp.path() / "velmora";
    GetParam().make(dir);
    const auto problem = prepare_private_directory(dir.string());
    EXPECT_EQ(!problem.has_value(), GetParam().usable) << problem.value_or("usable");
    if (GetParam().usable) {
        struct stat st {};
        // lstat looks at the entry itself and would not follow a link. For "Missing" this also
        // shows that the call created the directory, with exactly 0700.
        ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

// The refused modes each have a bit outside the owner's: 0710 lets just the group enter, and 0703
// lets others write and enter without reading.
INSTANTIATE_TEST_SUITE_P(Cases, SocketDirectory,
    testing::Values(
        DirectoryCase { "Missing", [](const fs::path&) {}, true, false },
        DirectoryCase { "Private", [](const fs::path& d) { fs::create_directory(d); ::chmod(d.c_str(), 0700); }, true, false },
        DirectoryCase { "OpenToAll", [](const fs::path& d) { fs::create_directory(d); ::chmod(d.c_str(), 0755); }, false, false },
        DirectoryCase { "OpenToTheGroup", [](const fs::path& d) { fs::create_directory(d); ::chmod(d.c_str(), 0710); }, false, false },
        DirectoryCase { "WritableByAll", [](const fs::path& d) { fs::create_directory(d); ::chmod(d.c_str(), 0703); }, false, false },
        DirectoryCase { "Link", [](const fs::path& d) {
            // The target is private itself, so only the link can be the reason for the refusal.
            fs::create_directory(d.string() + "-target");
            ::chmod((d.string() + "-target").c_str(), 0700);
            fs::create_directory_symlink(d.string() + "-target", d); }, false, false },
        DirectoryCase { "File", [](const fs::path& d) { std::ofstream(d) << "x"; }, false, false },
        DirectoryCase { "OtherOwner", [](const fs::path& d) {
            fs::create_directory(d);
            ::chmod(d.c_str(), 0700);
            [[maybe_unused]] int r = ::chown(d.c_str(), 65534, 65534); }, false, true }),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SocketFileName, NamesTheDisplay)
{
    // No display and an empty one share a name. Otherwise ':' becomes %3A and '/' becomes %2F,
    // which keeps the result a single path component: the ".." of the last case stays but has no
    // slash beside it.
    EXPECT_EQ(socket_file_name(nullptr), "desktop-headless.sock");
    EXPECT_EQ(socket_file_name(""), "desktop-headless.sock");
    EXPECT_EQ(socket_file_name(":0"), "desktop-%3A0.sock");
    EXPECT_EQ(socket_file_name("host/../x:1"), "desktop-host%2F..%2Fx%3A1.sock");
}

// A listener whose handler counts the requests it was given.
class ListenerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Open to everyone, so that only the peer check stands between
        // another user and the desktop.
        ::chmod(m_dir.path().c_str(), 0711);
        m_path = (m_dir.path() / "desktop.sock").string();
        std::string why;
        m_listener = Listener::open(m_path, why);
        ASSERT_TRUE(m_listener) << why;
        ::chmod(m_path.c_str(), 0666);
        m_listener->start([this](const HandOver& request) {
            // The handler runs while the test's thread waits for the reply, so the list is only
            // touched with the baton held, here and in handled().
            desktop::BatonScope baton(m_desk.scheduler());
            m_modules.push_back(request.module);
            return Reply { ReplyStatus::Started, {} };
        });
    }
    // m_modules is declared after m_listener and so destroyed before it; stopping here keeps a
    // late request from reaching a list that is gone.
    void TearDown() override { m_listener->stop(); }

    std::vector<std::string> handled()
    {
        desktop::BatonScope baton(m_desk.scheduler());
        // The copy is made before the baton is given back.
        return m_modules;
    }

    desktop::Desktop m_desk;
    TempDir m_dir;
    std::string m_path;
    std::unique_ptr<Listener> m_listener;
    std::vector<std::string> m_modules;
};

// Connects as `uid` from a child process, sends `frame` and answers the
// reply status (or 100 + a step that failed).
int exchange_as(uid_t uid, const std::string& path, const std::string& frame)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const pid_t child = ::fork();
    // The child leaves only through _exit. Returning would run the rest of the test a second time
    // in the copy, and exit would run the parent's exit handlers.
    if (child == 0) {
        // The group changes first, because once the user is no longer root setgid is not
        // permitted.
        if (uid != ::geteuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(101);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(102);
        const timeval timeout { 5, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // MSG_NOSIGNAL turns a connection already closed by the listener into an error instead of
        // a fatal SIGPIPE. Closing the sending side afterwards tells the listener that no more
        // bytes come, which ends its wait for a frame cut short.
        [[maybe_unused]] auto sent = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        unsigned char reply[16];
        std::size_t have = 0;
        // recv may deliver fewer bytes than asked for, so this collects until all 16 are there,
        // which includes the status at offset 12.
        while (have < sizeof reply) {
            const auto got = ::recv(fd, reply + have, sizeof reply - have, 0);
            if (got <= 0)
                ::_exit(103);
            have += static_cast<std::size_t>(got);
        }
        ::_exit(reply[12]); // the status's low byte
    }
    int status = 0;
    // A child that hangs is killed and reaped; -1 then stands for the timeout and -2 for an end by
    // signal, neither of which an exit status can be.
    if (!eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST_F(ListenerFixture, APeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    const auto frame = encode_request({ "VELMORA", "/", {}, {} });
    EXPECT_EQ(exchange_as(65534, m_path, frame), static_cast<int>(ReplyStatus::Refused));
    EXPECT_TRUE(handled().empty());
    // The same request from this user is taken.
    EXPECT_EQ(exchange_as(::geteuid(), m_path, frame), static_cast<int>(ReplyStatus::Started));
    EXPECT_EQ(handled(), std::vector<std::string> { "VELMORA" });
}

TEST_F(ListenerFixture, MalformedRequestsAreRefusedWithoutStoppingTheListener)
{
    // This frame is well formed and fails on its relative directory; the next one already fails as
    // a header.
    std::string bad = encode_request({ "VELMORA", "relative", {}, {} });
    EXPECT_EQ(exchange_as(::geteuid(), m_path, bad), static_cast<int>(ReplyStatus::Malformed));
    EXPECT_EQ(exchange_as(::geteuid(), m_path, "garbage that is no frame at all"), static_cast<int>(ReplyStatus::Malformed));
    // A peer that announces more than it sends.
    auto cut = encode_request({ "VELMORA", "/", { "x" }, {} });
    // The header still announces the full length, so the last byte of the body is missing.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(exchange_as(::geteuid(), m_path, cut), static_cast<int>(ReplyStatus::Malformed));
    EXPECT_TRUE(handled().empty());
    std::string why;
    // After three bad peers a proper client must still be served, and its module must be the only
    // one handled.
    auto reply = send_hand_over(m_path, { "TANDREL", "/", {}, {} }, why);
    ASSERT_TRUE(reply) << why;
    EXPECT_EQ(reply->status, ReplyStatus::Started);
    EXPECT_EQ(handled(), std::vector<std::string> { "TANDREL" });
}

} // namespace
