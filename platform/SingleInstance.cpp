// Single-instance channel over a lock file and a QLocalServer socket.
#include "platform/SingleInstance.h"
#include "platform/Exception.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
            *error = Format("Ordner \"%s\" kann nicht angelegt werden: %s", folder.c_str(), std::strerror(errno));
        return {};
    }
    // An existing folder may have been planted by someone else: use it only when it is ours alone.
    if (!IsPrivateFolder(folder, uid)) {
        if (error)
            *error = Format("Ordner \"%s\" gehört nicht allein diesem Benutzer.", folder.c_str());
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

TSendResult SendNames(const std::string& folder, const std::vector<std::string>& names, int retryMs, int ackMs)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(folder + "/" + ChannelName));
    QLocalSocket socket;
    QDeadlineTimer retry(retryMs);
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(1000))
            break;
        socket.abort();
        if (retry.hasExpired())
            return TSendResult::NoServer;
        QThread::msleep(100);
    }
    const std::string message = EncodeMessage(names);
    socket.write(message.data(), static_cast<qint64>(message.size()));
    QDeadlineTimer answer(ackMs);
    QByteArray reply;
    while (reply.size() < static_cast<int>(sizeof Acknowledgement - 1) && !answer.hasExpired()) {
        const int left = static_cast<int>(answer.remainingTime());
        const bool more = socket.bytesToWrite() > 0 ? socket.waitForBytesWritten(left) : socket.waitForReadyRead(left);
        reply += socket.readAll();
        if (!more && socket.state() != QLocalSocket::ConnectedState)
            break;
    }
    return reply.startsWith(Acknowledgement) ? TSendResult::Delivered : TSendResult::NoAnswer;
}

} // namespace SingleInstance

TSingleInstanceServer::TSingleInstanceServer(std::string folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder))
{
}

TSingleInstanceServer::~TSingleInstanceServer()
{
    if (server_) {
        server_->close();
        delete server_;
    }
    if (lockFd_ >= 0)
        close(lockFd_);
}

std::string TSingleInstanceServer::SocketPath() const { return folder_ + "/" + SingleInstance::ChannelName; }

bool TSingleInstanceServer::Lock()
{
    if (lockFd_ >= 0)
        return true;
    const std::string name = SocketPath() + ".lock";
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool TSingleInstanceServer::Listen()
{
    if (lockFd_ < 0)
        return false;
    if (server_)
        return server_->isListening();
    const QString path = QFile::decodeName(QByteArray::fromStdString(SocketPath()));
    // Holding the lock means whoever made an existing socket is gone.
    QLocalServer::removeServer(path);
    server_ = new QLocalServer;
    QObject::connect(server_, &QLocalServer::newConnection, this, [this] { Accept(); });
    return server_->listen(path);
}

bool TSingleInstanceServer::IsListening() const { return server_ && server_->isListening(); }

void TSingleInstanceServer::Accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        struct ucred cred {};
        socklen_t len = sizeof cred;
        const int fd = static_cast<int>(socket->socketDescriptor());
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<std::string>();
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] { Read(socket, *buffer); });
    }
}

void TSingleInstanceServer::Read(QLocalSocket* socket, std::string& buffer)
{
    const QByteArray data = socket->readAll();
    buffer.append(data.constData(), static_cast<size_t>(data.size()));
    std::vector<std::string> names;
    switch (SingleInstance::DecodeMessage(buffer, names)) {
    case SingleInstance::TDecodeResult::Incomplete:
        return;
    case SingleInstance::TDecodeResult::Malformed:
        buffer.clear();
        socket->abort();
        return;
    case SingleInstance::TDecodeResult::Complete:
        break;
    }
    buffer.clear();
    socket->write(SingleInstance::Acknowledgement, sizeof SingleInstance::Acknowledgement - 1);
    socket->flush();
    socket->disconnectFromServer();
    if (OnNames)
        RunReportingFailures([&] { OnNames(names); });
}
