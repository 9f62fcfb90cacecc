// The single-instance channel: message codec, lock, peers of this and of another user, retries.
#include "platform/SingleInstance.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace SingleInstance;

namespace {

std::string U32(uint32_t v)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(static_cast<char>(v >> shift));
    return s;
}

std::string Private(const TempDir& dir, const std::string& name)
{
    std::string folder = dir.File(name);
    mkdir(folder.c_str(), 0700);
    return folder;
}

// A peer in a forked child: connects to path (as uid when given), writes bytes and waits for the
// acknowledgement. The child runs only system calls, as a fork of a threaded process must.
// Exit code: 0 acknowledged, 1 not, 2 no connection, 3 uid not changed.
pid_t StartPeer(const std::string& path, const std::string& bytes, int uid = -1)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const pid_t pid = fork();
    if (pid == 0) {
        if (uid >= 0 && (setgid(static_cast<gid_t>(uid)) != 0 || setuid(static_cast<uid_t>(uid)) != 0))
            _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            _exit(2);
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                _exit(1);
            sent += static_cast<size_t>(n);
        }
        char reply[8];
        size_t got = 0;
        pollfd p{fd, POLLIN, 0};
        while (got < 4 && poll(&p, 1, 5000) > 0) {
            const ssize_t n = read(fd, reply + got, sizeof reply - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        _exit(got >= 4 && std::memcmp(reply, Acknowledgement, 4) == 0 ? 0 : 1);
    }
    return pid;
}

// Serves while the peer runs; its exit code, -1 when it did not end normally. The names of an
// acknowledged peer were queued before it was answered; they are handed on here, since the peer
// may end before the event loop came round to them.
int WaitPeer(pid_t pid)
{
    int status = 0;
    QElapsedTimer t;
    t.start();
    while (waitpid(pid, &status, WNOHANG) == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (t.elapsed() > 20000)
            kill(pid, SIGKILL);
    }
    QCoreApplication::sendPostedEvents();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ForkedPeer(const std::string& path, const std::string& bytes, int uid = -1)
{
    return WaitPeer(StartPeer(path, bytes, uid));
}

struct Server {
    explicit Server(const std::string& folder) : server(folder)
    {
        server.OnNames = [this](const std::vector<std::string>& names) { received.push_back(names); };
    }
    TSingleInstanceServer server;
    std::vector<std::vector<std::string>> received;
};

} // namespace

TEST(SingleInstanceMessage, NamesSurviveTheRoundTripAndEveryShortReadWaitsForMore)
{
    std::vector<std::string> names = {"/home/a b/file.txt", "/q\"uoted\".txt", "/ edge blanks ", "/\xe4\xf6\xfc.txt"};
    for (int i = 0; i < 300; ++i)
        names.push_back("/many/name" + std::to_string(i)); // far past the 255 characters of the old way
    const std::string bytes = EncodeMessage(names);
    std::vector<std::string> out;
    ASSERT_EQ(DecodeMessage(bytes, out), TDecodeResult::Complete);
    EXPECT_EQ(out, names);
    for (size_t n = 0; n < bytes.size(); n += 7)
        ASSERT_EQ(DecodeMessage(bytes.substr(0, n), out), TDecodeResult::Incomplete) << n;
    ASSERT_EQ(DecodeMessage(EncodeMessage({}), out), TDecodeResult::Complete);
    EXPECT_TRUE(out.empty());
}

TEST(SingleInstanceMessage, MalformedMessagesAreRefused)
{
    const std::string head = "TSV1";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"wrong magic", "XSV1" + U32(0)},
        {"too many names", head + U32(MaxNames + 1)},
        {"a name longer than the limit", head + U32(1) + U32(MaxMessageBytes)},
        {"a relative name", head + U32(1) + U32(3) + "a/b"},
        {"an empty name", head + U32(1) + U32(0)},
        {"a NUL byte in a name", head + U32(1) + U32(3) + std::string("/a\0", 3)},
        {"bytes after the last name", head + U32(1) + U32(2) + "/a" + "x"},
        {"more than 1 MiB in all", head + U32(2) + U32(MaxMessageBytes / 2) + "/" + std::string(MaxMessageBytes / 2 - 1, 'x') +
                                       U32(MaxMessageBytes / 2) + "/" + std::string(MaxMessageBytes / 2 - 1, 'y')},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out{"kept?"};
        EXPECT_EQ(DecodeMessage(c.bytes, out), TDecodeResult::Malformed) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(SingleInstanceServer, OnlyOneHolderOfTheLockAndAStaleSocketIsReplaced)
{
    TempDir dir;
    const std::string folder = Private(dir, "run");
    dir.Write("run/tessivoOnly1", "left by an instance that died");
    {
        TSingleInstanceServer first(folder);
        ASSERT_TRUE(first.Lock());
        TSingleInstanceServer second(folder);
        EXPECT_FALSE(second.Lock());
        EXPECT_FALSE(second.Listen());
        ASSERT_TRUE(first.Listen());
        EXPECT_TRUE(first.IsListening());
        struct stat st {};
        ASSERT_EQ(stat(first.SocketPath().c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
    }
    TSingleInstanceServer later(folder);
    EXPECT_TRUE(later.Lock());
}

TEST(SingleInstanceServer, APeerOfThisUserIsAnsweredAndMalformedMessagesAreDropped)
{
    TempDir dir;
    Server s(Private(dir, "run"));
    ASSERT_TRUE(s.server.Lock());
    ASSERT_TRUE(s.server.Listen());
    const std::string path = s.server.SocketPath();

    EXPECT_EQ(ForkedPeer(path, EncodeMessage({"/a b", "/c"})), 0);
    EXPECT_EQ(ForkedPeer(path, EncodeMessage({})), 0);
    ASSERT_EQ(s.received.size(), 2u);
    EXPECT_EQ(s.received[0], (std::vector<std::string>{"/a b", "/c"}));
    EXPECT_TRUE(s.received[1].empty());

    EXPECT_EQ(ForkedPeer(path, "GET / HTTP/1.0\r\n\r\n"), 1);
    EXPECT_EQ(ForkedPeer(path, "TSV1" + U32(MaxNames + 1)), 1);
    EXPECT_EQ(ForkedPeer(path, "TSV1" + U32(1) + U32(2) + "/a" + "trailing"), 1);
    EXPECT_EQ(s.received.size(), 2u);
}

// The largest message there may be (4096 names, close to 1 MiB) arrives over many reads, whole
// and in order, with bytes that are not UTF-8 kept.
TEST(SingleInstanceServer, AMessageOfTheMostNamesArrivesWhole)
{
    TempDir dir;
    Server s(Private(dir, "run"));
    ASSERT_TRUE(s.server.Lock());
    ASSERT_TRUE(s.server.Listen());
    std::vector<std::string> names;
    for (int i = 0; i < MaxNames; ++i)
        names.push_back("/\xe4\xff" + std::to_string(i) + std::string(245, 'n'));
    const std::string message = EncodeMessage(names);
    ASSERT_LE(message.size(), static_cast<size_t>(MaxMessageBytes));
    ASSERT_GT(message.size(), static_cast<size_t>(MaxMessageBytes) - 16384);
    EXPECT_EQ(ForkedPeer(s.server.SocketPath(), message), 0);
    SpinUntil([&] { return !s.received.empty(); }, 2000);
    ASSERT_EQ(s.received.size(), 1u);
    EXPECT_TRUE(s.received[0] == names);
}

TEST(SingleInstanceServer, APeerOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing the user id needs root";
    TempDir dir;
    // Open the folder and the socket to everybody, so that only the server's own check stands
    // between the other user and the names.
    const std::string folder = Private(dir, "run");
    chmod(dir.Path().c_str(), 0711);
    chmod(folder.c_str(), 0711);
    Server s(folder);
    ASSERT_TRUE(s.server.Lock());
    ASSERT_TRUE(s.server.Listen());
    chmod(s.server.SocketPath().c_str(), 0777);

    EXPECT_EQ(ForkedPeer(s.server.SocketPath(), EncodeMessage({"/etc/shadow"}), 65534), 1);
    EXPECT_TRUE(s.received.empty());
    EXPECT_EQ(ForkedPeer(s.server.SocketPath(), EncodeMessage({"/mine"})), 0);
    EXPECT_EQ(s.received.size(), 1u);
}

TEST(SingleInstanceSend, RetriesWhileTheFirstInstanceIsNotYetListening)
{
    TempDir dir;
    const std::string folder = Private(dir, "run");
    Server s(folder);
    ASSERT_TRUE(s.server.Lock());

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(SendNames(folder, {"/x"}, 300, 1000), TSendResult::NoServer);
    EXPECT_GE(t.elapsed(), 300);

    // The retry window only has to outlast the listening's start, however late a loaded machine
    // lets the timer fire.
    std::atomic<int> result{-1};
    std::thread client([&] { result = static_cast<int>(SendNames(folder, {"/late"}, 10000, 5000)); });
    QTimer::singleShot(500, [&] { s.server.Listen(); });
    SpinUntil([&] { return result != -1; }, 20000);
    client.join();
    EXPECT_EQ(result, static_cast<int>(TSendResult::Delivered));
    // The names come from the event loop after the acknowledgement went.
    ASSERT_TRUE(SpinUntil([&] { return !s.received.empty(); }));
    EXPECT_EQ(s.received, std::vector<std::vector<std::string>>{{"/late"}});
}

namespace {
sockaddr_un AddressOf(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    return addr;
}

// A first instance listening in a folder of its own, each connection dropped after deadlineMs.
struct Listening {
    explicit Listening(int deadlineMs)
    {
        EXPECT_TRUE(s.server.Lock());
        EXPECT_TRUE(s.server.Listen());
        s.server.SetConnectionDeadlineMs(deadlineMs);
    }
    TempDir dir;
    const std::string folder = Private(dir, "run");
    Server s{folder};
};

// SendNames from a thread of its own while this one serves; the names of an answered sender are
// handed on before it returns, as WaitPeer does.
TSendResult SendServing(const std::string& folder, const std::vector<std::string>& names, int retryMs, int ackMs,
                        int busyMs)
{
    std::atomic<int> result{-1};
    std::thread client([&] { result = static_cast<int>(SendNames(folder, names, retryMs, ackMs, busyMs)); });
    SpinUntil([&] { return result != -1; }, 15000);
    client.join();
    QCoreApplication::sendPostedEvents();
    return static_cast<TSendResult>(result.load());
}

// Connections that the server has taken and that say nothing.
std::vector<int> SilentPeers(Server& s, int count)
{
    const sockaddr_un addr = AddressOf(s.server.SocketPath());
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        fds.push_back(fd);
    }
    EXPECT_TRUE(SpinUntil([&] { return s.server.ConnectionCount() == count; }));
    return fds;
}
} // namespace

// Every place taken by peers that say nothing: a later start waits in the queue. It is answered
// when a place comes free in time; when none does, its names are handed over all the same and
// open once a place comes free.
TEST(SingleInstanceSend, AStartThatFindsEveryPlaceTakenWaitsInTheQueue)
{
    Listening l(0);
    Server& s = l.s;
    const struct {
        int deadlineMs, ackMs;
        TSendResult expected;
    } cases[] = {
        {600, 5000, TSendResult::Delivered},
        {60000, 500, TSendResult::HandedOver},
    };
    for (const auto& c : cases) {
        s.server.SetConnectionDeadlineMs(c.deadlineMs);
        s.received.clear();
        const std::vector<int> silent = SilentPeers(s, MaxConnections);
        EXPECT_EQ(SendServing(l.folder, {"/busy"}, 300, c.ackMs, 500), c.expected) << c.deadlineMs;
        for (int fd : silent)
            close(fd);
        ASSERT_TRUE(SpinUntil([&] { return s.received.size() == 1 && s.server.ConnectionCount() == 0; }));
        EXPECT_EQ(s.received[0], std::vector<std::string>{"/busy"});
    }
}

// Peers that trickle a byte now and then keep their place no longer than silent ones, so a
// later start gets through.
TEST(SingleInstanceServer, TricklingPeersLoseTheirPlaceAtTheDeadline)
{
    Listening l(500);
    Server& s = l.s;
    const std::vector<int> peers = SilentPeers(s, MaxConnections);
    // A message that never ends: a long name, one byte every 100 ms.
    const std::string endless = "TSV1" + U32(1) + U32(100000) + "/" + std::string(99999, 'x');
    std::atomic<bool> stop{false};
    std::atomic<int> dropped{0};
    std::thread trickle([&] {
        std::vector<bool> open(peers.size(), true);
        for (size_t at = 0; !stop && at < endless.size(); ++at) {
            for (size_t i = 0; i < peers.size(); ++i)
                if (open[i] && send(peers[i], &endless[at], 1, MSG_NOSIGNAL) != 1) {
                    open[i] = false;
                    ++dropped;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    EXPECT_EQ(SendServing(l.folder, {"/later"}, 300, 5000, 500), TSendResult::Delivered);
    SpinUntil([&] { return dropped == MaxConnections; }, 3000);
    stop = true;
    trickle.join();
    EXPECT_EQ(dropped, MaxConnections);
    for (int fd : peers)
        close(fd);
    ASSERT_EQ(s.received.size(), 1u);
    EXPECT_EQ(s.received[0], std::vector<std::string>{"/later"});
}

// A first instance busy past the sender's patience: the sender says its names were handed over,
// and they open once the first instance reads them, whether its connection was taken before it
// became busy (its deadline then due with the bytes) or only after, the sender long gone.
TEST(SingleInstanceSend, NamesHandedToABusyFirstInstanceOpenOnceItIsFree)
{
    Listening l(100);
    Server& s = l.s;

    std::atomic<int> result{-1};
    std::thread client([&] { result = static_cast<int>(SendNames(l.folder, {"/queued"}, 300, 300)); });
    client.join(); // no events meanwhile: the first instance is busy
    EXPECT_EQ(result, static_cast<int>(TSendResult::HandedOver));
    ASSERT_TRUE(SpinUntil([&] { return s.received.size() == 1; }, 2000));
    EXPECT_EQ(s.received[0], std::vector<std::string>{"/queued"});

    const sockaddr_un addr = AddressOf(s.server.SocketPath());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_TRUE(SpinUntil([&] { return s.server.ConnectionCount() == 1; }));
    const std::string message = EncodeMessage({"/taken"});
    ASSERT_EQ(send(fd, message.data(), message.size(), MSG_NOSIGNAL), static_cast<ssize_t>(message.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(fd);
    ASSERT_TRUE(SpinUntil([&] { return s.received.size() == 2; }, 2000));
    EXPECT_EQ(s.received[1], std::vector<std::string>{"/taken"});
}

// With every place taken and the queue full as well, a later start gives up in time and says
// that the first instance is busy, rather than that nobody is there.
TEST(SingleInstanceSend, AFullQueueIsBusyNotNobody)
{
    Listening l(60000);
    Server& s = l.s;
    std::vector<int> fds = SilentPeers(s, MaxConnections);
    const sockaddr_un addr = AddressOf(s.server.SocketPath());
    for (;;) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            break;
        }
        fds.push_back(fd);
        ASSERT_LT(fds.size(), 10000u);
    }
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(SendNames(l.folder, {"/x"}, 300, 1000, 500), TSendResult::Busy);
    EXPECT_LT(t.elapsed(), 5000);
    for (int fd : fds)
        close(fd);
    EXPECT_TRUE(s.received.empty());
}

TEST(SingleInstanceFolder, OnlyAFolderOfThisUserAloneIsUsed)
{
    TempDir dir;
    const unsigned uid = geteuid();
    const std::string tmp = Private(dir, "tmp");
    const std::string fallback = tmp + "/tessivo-" + std::to_string(uid);
    const std::string runtime = Private(dir, "runtime");
    const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntimeValue = savedRuntime ? savedRuntime : "";
    setenv("TMPDIR", tmp.c_str(), 1);

    const struct {
        const char* what;
        std::function<void()> setup;
        std::string expected;
    } cases[] = {
        {"private runtime folder", [&] { setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1); }, runtime},
        {"runtime folder open to others: one of our own in the temporary folder",
         [&] { chmod(runtime.c_str(), 0755); }, fallback},
        {"no runtime folder: the one made before", [&] { unsetenv("XDG_RUNTIME_DIR"); }, fallback},
        {"the temporary one opened to others", [&] { chmod(fallback.c_str(), 0777); }, ""},
        {"a link in its place", [&] { rmdir(fallback.c_str()); symlink(runtime.c_str(), fallback.c_str()); }, ""},
    };
    for (const auto& c : cases) {
        c.setup();
        std::string error;
        const std::string folder = ChannelFolder(&error);
        EXPECT_EQ(folder, c.expected) << c.what;
        EXPECT_EQ(error.empty(), !c.expected.empty()) << c.what << ": " << error;
        if (!folder.empty()) {
            EXPECT_TRUE(IsPrivateFolder(folder, uid)) << c.what;
        }
    }
    if (geteuid() == 0) {
        unlink(fallback.c_str());
        mkdir(fallback.c_str(), 0700);
        ASSERT_EQ(chown(fallback.c_str(), 65534, 65534), 0);
        EXPECT_EQ(ChannelFolder(), "") << "owned by another user";
    }
    saved.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", saved.c_str(), 1);
    savedRuntime ? setenv("XDG_RUNTIME_DIR", savedRuntimeValue.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
}

// A flood of connections from a second process, some while this one is short of descriptors:
// the listening socket stays, no more than the limit are served at once, silent peers are
// dropped at their deadline, and a later start is still delivered.
TEST(SingleInstanceServer, AFloodOfSilentPeersNeitherClosesTheChannelNorKeepsItBusy)
{
    TempDir dir;
    Server s(Private(dir, "run"));
    ASSERT_TRUE(s.server.Lock());
    ASSERT_TRUE(s.server.Listen());
    s.server.SetConnectionDeadlineMs(500);
    const std::string path = s.server.SocketPath();
    // One message served before the shortage: the sanitizers' type check opens a pipe the first
    // time it meets a class, and without a free descriptor it would report a false fault.
    ASSERT_EQ(ForkedPeer(path, EncodeMessage({"/before"})), 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // 40 silent connections; then how many the server closed within 5 s; then a real message.
        close(report[0]);
        std::vector<int> fds;
        for (int i = 0; i < 40; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
                fds.push_back(fd);
        }
        int closed = 0;
        for (int fd : fds) {
            pollfd p{fd, POLLIN, 0};
            char c;
            if (poll(&p, 1, 5000) > 0 && read(fd, &c, 1) <= 0)
                ++closed;
            close(fd);
        }
        int delivered = 0;
        const std::string message = EncodeMessage({"/after"});
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size())) {
            char reply[4];
            pollfd p{fd, POLLIN, 0};
            delivered = poll(&p, 1, 5000) > 0 && read(fd, reply, 4) == 4 && std::memcmp(reply, Acknowledgement, 4) == 0;
        }
        const int out[3] = {static_cast<int>(fds.size()), closed, delivered};
        if (write(report[1], out, sizeof out) < 0)
            _exit(2);
        _exit(0);
    }
    close(report[1]);
    // Short of descriptors for the first second of the flood.
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    int open = 0;
    for (int fd = 0; fd < 4096; ++fd)
        open += fcntl(fd, F_GETFD) != -1;
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(open + 6);
    setrlimit(RLIMIT_NOFILE, &tight);
    int most = 0;
    QElapsedTimer t;
    t.start();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0 && t.elapsed() < 30000) {
        if (t.elapsed() > 1000)
            setrlimit(RLIMIT_NOFILE, &saved);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        most = std::max(most, s.server.ConnectionCount());
        EXPECT_TRUE(s.server.IsListening());
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(WIFEXITED(status));
    int out[3] = {};
    ASSERT_EQ(read(report[0], out, sizeof out), static_cast<ssize_t>(sizeof out));
    close(report[0]);
    EXPECT_EQ(out[0], 40);
    EXPECT_EQ(out[1], 40) << "every silent peer is closed";
    EXPECT_EQ(out[2], 1) << "a later start still gets through";
    EXPECT_LE(most, MaxConnections);
    SpinUntil([&] { return s.received.size() == 2; }, 2000);
    ASSERT_EQ(s.received.size(), 2u);
    EXPECT_EQ(s.received[1], std::vector<std::string>{"/after"});
}

// The receiver of the names may run the event loop itself (opening files shows progress). Peers
// that time out, finish or connect meanwhile must not pull a connection away under its handler.
TEST(SingleInstanceServer, AReceiverRunningTheEventLoopMeanwhileLosesNoMessageAndNoConnection)
{
    TempDir dir;
    Server s(Private(dir, "run"));
    ASSERT_TRUE(s.server.Lock());
    ASSERT_TRUE(s.server.Listen());
    s.server.SetConnectionDeadlineMs(100);
    s.server.OnNames = [&](const std::vector<std::string>& names) {
        s.received.push_back(names);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const std::string path = s.server.SocketPath();
    std::vector<pid_t> peers;
    for (int i = 0; i < 8; ++i) {
        peers.push_back(StartPeer(path, EncodeMessage({"/n" + std::to_string(i)})));
        peers.push_back(StartPeer(path, "TSV1")); // stays silent after its first bytes
    }
    for (size_t i = 0; i < peers.size(); ++i)
        EXPECT_EQ(WaitPeer(peers[i]), i % 2 == 0 ? 0 : 1) << i;
    SpinUntil([&] { return s.received.size() == 8 && s.server.ConnectionCount() == 0; }, 5000);
    std::vector<std::string> all;
    for (const auto& names : s.received) {
        ASSERT_EQ(names.size(), 1u);
        all.push_back(names[0]);
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"/n0", "/n1", "/n2", "/n3", "/n4", "/n5", "/n6", "/n7"}));
    EXPECT_EQ(s.server.ConnectionCount(), 0);
}
