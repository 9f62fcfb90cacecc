// Single-instance channel over a lock file and a local socket.
#include "platform/SingleInstance.h"
#include "platform/Exception.h"
#include "platform/SystemError.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace SingleInstance {

namespace {

constexpr char Magic[] = "TSV1";
constexpr size_t MagicLen = 4;

void PutU32(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

uint32_t GetU32(const std::string& in, size_t pos)
{
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(in[pos + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

} // namespace

bool IsPrivateFolder(const std::string& folder, unsigned uid)
{
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

std::string ChannelFolder(std::string* error)
{
    const unsigned uid = geteuid();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsPrivateFolder(runtime, uid))
        return runtime;
    std::string folder = QFile::encodeName(QDir::tempPath()).toStdString() + "/tessivo-" + std::to_string(uid);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = Format("Ordner \"%s\" kann nicht angelegt werden: %s", folder.c_str(), SystemErrorText(errno).c_str());
        return {};
    }
    // An existing folder may have been planted by someone else: use it only when it is ours alone.
    if (!IsPrivateFolder(folder, uid)) {
        struct stat st {};
        if (error && lstat(folder.c_str(), &st) == 0 && st.st_uid != uid) {
            const passwd* owner = getpwuid(st.st_uid);
            *error = Format("Der Ordner \"%s\" gehört einem anderen Benutzer (%s).", folder.c_str(),
                            owner ? owner->pw_name : std::to_string(st.st_uid).c_str());
        } else if (error) {
            *error = Format("Ordner \"%s\" gehört nicht allein diesem Benutzer.", folder.c_str());
        }
        return {};
    }
    return folder;
}

std::string EncodeMessage(const std::vector<std::string>& names)
{
    std::string out(Magic, MagicLen);
    PutU32(out, static_cast<uint32_t>(names.size()));
    for (const auto& name : names) {
        PutU32(out, static_cast<uint32_t>(name.size()));
        out += name;
    }
    return out;
}

TDecodeResult DecodeMessage(const std::string& bytes, std::vector<std::string>& names)
{
    names.clear();
    if (bytes.size() > static_cast<size_t>(MaxMessageBytes))
        return TDecodeResult::Malformed;
    const size_t have = std::min(bytes.size(), MagicLen);
    if (bytes.compare(0, have, Magic, have) != 0)
        return TDecodeResult::Malformed;
    if (bytes.size() < MagicLen + 4)
        return TDecodeResult::Incomplete;
    const uint32_t count = GetU32(bytes, MagicLen);
    if (count > static_cast<uint32_t>(MaxNames))
        return TDecodeResult::Malformed;
    size_t pos = MagicLen + 4;
    std::vector<std::string> result;
    result.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes.size() < pos + 4)
            return TDecodeResult::Incomplete;
        const uint32_t len = GetU32(bytes, pos);
        pos += 4;
        if (len > static_cast<uint32_t>(MaxMessageBytes) || pos + len > static_cast<size_t>(MaxMessageBytes))
            return TDecodeResult::Malformed;
        if (bytes.size() < pos + len)
            return TDecodeResult::Incomplete;
        std::string name = bytes.substr(pos, len);
        pos += len;
        if (name.empty() || name[0] != '/' || name.find('\0') != std::string::npos)
            return TDecodeResult::Malformed;
        result.push_back(std::move(name));
    }
    if (pos != bytes.size())
        return TDecodeResult::Malformed;
    names = std::move(result);
    return TDecodeResult::Complete;
}

TSendResult SendNames(const std::string& folder, const std::vector<std::string>& names, int retryMs, int ackMs,
                      int busyMs)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(folder + "/" + ChannelName));
    const std::string message = EncodeMessage(names);
    // The first instance closes a connection unanswered when it cannot take it; nothing of such
    // a message was handed on, so it may go again. One over the limits would only be refused
    // again.
    const bool fits = names.size() <= static_cast<size_t>(MaxNames) && message.size() <= static_cast<size_t>(MaxMessageBytes);
    QDeadlineTimer retry(retryMs);
    QDeadlineTimer busy(QDeadlineTimer::Forever);
    const auto busyOver = [&] {
        if (busy.isForever())
            busy.setRemainingTime(busyMs);
        return busy.hasExpired();
    };
    for (;;) {
        QLocalSocket socket;
        for (;;) {
            socket.connectToServer(path);
            if (socket.waitForConnected(1000))
                break;
            // No socket, or nobody behind it: the first instance may still be starting. Anything
            // else (its queue is full): it is there, but takes nobody now.
            const QLocalSocket::LocalSocketError error = socket.error();
            socket.abort();
            const bool nobody =
                error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
            if (nobody && retry.hasExpired())
                return TSendResult::NoServer;
            if (!nobody && busyOver())
                return TSendResult::Busy;
            QThread::msleep(100);
        }
        socket.write(message.data(), static_cast<qint64>(message.size()));
        QDeadlineTimer answer(ackMs);
        QByteArray reply;
        while (reply.size() < static_cast<int>(sizeof Acknowledgement - 1) && !answer.hasExpired()) {
            const int left = static_cast<int>(answer.remainingTime());
            const bool more =
                socket.bytesToWrite() > 0 ? socket.waitForBytesWritten(left) : socket.waitForReadyRead(left);
            reply += socket.readAll();
            if (!more && socket.state() != QLocalSocket::ConnectedState)
                break;
        }
        if (reply.startsWith(Acknowledgement))
            return TSendResult::Delivered;
        if (!reply.isEmpty() || !fits)
            return TSendResult::NoAnswer;
        // Still connected: the whole message lies in the connection for the first instance to
        // read once it is free again; a part of one it would drop.
        if (socket.state() == QLocalSocket::ConnectedState)
            return socket.bytesToWrite() == 0 ? TSendResult::HandedOver : TSendResult::NoAnswer;
        if (busyOver())
            return TSendResult::Busy;
        QThread::msleep(100);
    }
}

} // namespace SingleInstance

// One accepted peer. Everything it needs lives here and goes together: the notifier before its
// descriptor, since a number closed first could come back from the next accept while a notifier
// still watched it.
struct TSingleInstanceServer::TConnection {
    explicit TConnection(TFdCloser descriptor)
        : fd(std::move(descriptor)), notifier(std::make_unique<QSocketNotifier>(fd.Get(), QSocketNotifier::Read))
    {
        deadline.setSingleShot(true);
    }
    ~TConnection() { notifier.reset(); }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    TFdCloser fd;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer deadline;
    std::string buffer;
    bool done = false;
};

TSingleInstanceServer::TSingleInstanceServer(std::string folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder))
{
}

TSingleInstanceServer::~TSingleInstanceServer()
{
    connections_.clear();
    listener_.reset();
}

std::string TSingleInstanceServer::SocketPath() const { return folder_ + "/" + SingleInstance::ChannelName; }

bool TSingleInstanceServer::Lock()
{
    if (lockFd_.Get() >= 0)
        return true;
    const std::string name = SocketPath() + ".lock";
    TFdCloser fd(open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.Get() < 0 || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    lockFd_ = std::move(fd);
    return true;
}

// A socket of our own rather than QLocalServer's: that one closes its listening socket for good
// when accepting fails for want of descriptors, and later starts would run as instances of their own.
bool TSingleInstanceServer::Listen()
{
    if (lockFd_.Get() < 0)
        return false;
    if (listenFd_.Get() >= 0)
        return true;
    const std::string path = SocketPath();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Holding the lock means whoever made an existing socket is gone.
    unlink(path.c_str());
    TFdCloser fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0 || bind(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd.Get(), 64) != 0)
        return false;
    listenFd_ = std::move(fd);
    spareFd_.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
    listener_ = std::make_unique<QSocketNotifier>(listenFd_.Get(), QSocketNotifier::Read);
    QObject::connect(listener_.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
    return true;
}

bool TSingleInstanceServer::IsListening() const { return listenFd_.Get() >= 0; }

int TSingleInstanceServer::ConnectionCount() const { return static_cast<int>(connections_.size()); }

void TSingleInstanceServer::PauseAccepting()
{
    // The waiting connection stays queued; looking again at once would only spin.
    listener_->setEnabled(false);
    QTimer::singleShot(200, this, [this] {
        if (spareFd_.Get() < 0)
            spareFd_.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
        listener_->setEnabled(true);
    });
}

void TSingleInstanceServer::RefuseWithSpare()
{
    if (spareFd_.Get() < 0) {
        PauseAccepting();
        return;
    }
    spareFd_.Reset();
    {
        const TFdCloser refused(accept4(listenFd_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    }
    spareFd_.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
}

void TSingleInstanceServer::Accept()
{
    // A bounded round; the notifier comes again while more are waiting.
    for (int round = 0; round < 64; ++round) {
        // Full: the next ones wait in the queue, their bytes with them, until a connection goes.
        if (ConnectionCount() >= SingleInstance::MaxConnections) {
            listener_->setEnabled(false);
            return;
        }
        TFdCloser fd(accept4(listenFd_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (fd.Get() < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED)
                continue;
            if (error == EMFILE || error == ENFILE)
                RefuseWithSpare();
            else if (error == ENOBUFS || error == ENOMEM)
                PauseAccepting();
            // EAGAIN: nothing more waiting; anything else concerns that one connection only.
            return;
        }
        struct ucred cred {};
        socklen_t len = sizeof cred;
        if (getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid())
            continue;
        auto owned = std::make_unique<TConnection>(std::move(fd));
        TConnection* c = owned.get();
        connections_.emplace(c, std::move(owned));
        // Both run only while the connection (their owner) exists. The deadline is not moved by
        // what arrives: a peer trickling bytes holds its place no longer than a silent one. A
        // window that was busy past it may see the deadline before the bytes waiting meanwhile:
        // those are read first.
        QObject::connect(&c->deadline, &QTimer::timeout, &c->deadline, [this, c] {
            Serve(c);
            Finish(c);
        });
        QObject::connect(c->notifier.get(), &QSocketNotifier::activated, c->notifier.get(), [this, c] { Serve(c); });
        c->deadline.start(deadlineMs_);
    }
}

void TSingleInstanceServer::Finish(TConnection* c)
{
    if (c->done)
        return;
    c->done = true;
    c->notifier->setEnabled(false);
    c->deadline.stop();
    // Queued: this may run inside the notifier's or the timer's own signal.
    QMetaObject::invokeMethod(
        this,
        [this, c] {
            connections_.erase(c);
            if (listener_ && ConnectionCount() < SingleInstance::MaxConnections)
                listener_->setEnabled(true);
        },
        Qt::QueuedConnection);
}

void TSingleInstanceServer::Serve(TConnection* c)
{
    if (c->done)
        return;
    bool ended = false;
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(c->fd.Get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0) {
            Finish(c);
            return;
        }
        if (n == 0) {
            ended = true;
            break;
        }
        c->buffer.append(chunk, static_cast<size_t>(n));
        if (c->buffer.size() > static_cast<size_t>(SingleInstance::MaxMessageBytes))
            break;
    }
    std::vector<std::string> names;
    switch (SingleInstance::DecodeMessage(c->buffer, names)) {
    case SingleInstance::TDecodeResult::Incomplete:
        if (ended)
            Finish(c);
        return;
    case SingleInstance::TDecodeResult::Malformed:
        Finish(c);
        return;
    case SingleInstance::TDecodeResult::Complete:
        break;
    }
    // Four bytes always fit into an empty socket buffer. A peer that gave up waiting has gone
    // and hears nothing, but its names arrived whole and open all the same: it said so.
    send(c->fd.Get(), SingleInstance::Acknowledgement, sizeof SingleInstance::Acknowledgement - 1, MSG_NOSIGNAL);
    Finish(c);
    // Handed on from the event loop, not from inside the notifier's signal: opening the files may
    // run the event loop, and connections may come and go meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, names = std::move(names)] {
            if (OnNames)
                RunReportingFailures([&] { OnNames(names); });
        },
        Qt::QueuedConnection);
}
