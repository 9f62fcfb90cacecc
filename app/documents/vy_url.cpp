// The download behind "Öffnen von URL": only http and https, no redirect followed, a time-out
// when the server falls silent and a cap on the size, so a URL can neither read local files
// nor hang or flood the program.
#include "app/documents/vy_url.h"

#include "platform/Exception.h"
#include "shared/kl_procs.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSslSocket>
#include <QTcpSocket>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

QString Count(int64_t n) { return QLocale(QLocale::German).toString(static_cast<qlonglong>(n)); }

} // namespace

TwHttpProgress::TwHttpProgress(const QString& url, QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("wHttpProgress");
    setWindowTitle("Öffnen von URL");
    setWindowModality(Qt::ApplicationModal);
    SetHeadline(QStringLiteral("%1 wird heruntergeladen.").arg(url));
    txProgress = new QLabel(pnContent);
    txProgress->setObjectName("txProgress");
    txProgress->setMinimumWidth(360);
    ContentLayout()->addWidget(txProgress);
    pbProgress = new QProgressBar(pnContent);
    pbProgress->setObjectName("pbProgress");
    pbProgress->setTextVisible(false);
    ContentLayout()->addWidget(pbProgress);
    AddButton("Abbrechen", mrCancel, false, true);
    connect(this, &QDialog::finished, this, [this] { cancelled_ = true; });
    SetProgress(0, -1);
    PlaceOverMainWindow();
}

void TwHttpProgress::SetProgress(int64_t received, int64_t total)
{
    if (received == shownReceived_ && total == shownTotal_)
        return;
    shownReceived_ = received;
    shownTotal_ = total;
    if (total < 0) {
        txProgress->setText(QStringLiteral("%1 Bytes empfangen").arg(Count(received)));
        pbProgress->setRange(0, 0); // moves without a goal
        return;
    }
    txProgress->setText(QStringLiteral("%1 von %2 Bytes empfangen").arg(Count(received), Count(total)));
    pbProgress->setRange(0, 1000);
    pbProgress->setValue(total > 0 ? static_cast<int>(std::min<int64_t>(received, total) * 1000 / total) : 1000);
}

namespace {

[[noreturn]] void TooLarge(const THttpLimits& limits)
{
    throw Exception(Format("Die Antwort ist größer als %lld MiB.", static_cast<long long>(limits.maxBytes >> 20)));
}

// One HTTP/1.x answer read as it arrives: the head, then the body in the framing the head names
// (a declared length, chunks, or up to the end of the connection). Read here rather than by
// Qt's network access, which ends a chunked body that breaks off or is garbled as if it were
// whole: a cut or malformed answer must not open as the document.
class THttpAnswer {
public:
    THttpAnswer(const QString& url, const THttpLimits& limits) : url_(Utf8(url)), limits_(limits) {}

    // Takes the next bytes; raises for an error status, a malformed answer or a body over the cap.
    void Feed(const char* data, std::size_t size)
    {
        in_.append(data, size);
        Process();
        // What was read is dropped; the rest is a part of a line at most.
        in_.erase(0, pos_);
        pos_ = 0;
    }
    bool Done() const { return state_ == sDone; }
    bool Begun() const { return begun_; }
    // The connection ended: only a body that runs to the end of the connection is then whole.
    void EndOfStream()
    {
        if (state_ == sToClose)
            state_ = sDone;
        if (state_ == sDone)
            return;
        if (!begun_)
            throw Exception(Format("Verbindung beendet: \"%s\" hat keine Antwort gesendet.", url_.c_str()));
        throw Exception(Format("Verbindung beendet: Die Antwort von \"%s\" wurde abgeschnitten, sie ist "
                               "unvollständig.", url_.c_str()));
    }
    int64_t Received() const { return received_; }
    int64_t Declared() const { return declared_; }
    // The body; the answer is left empty.
    std::string TakeBody() { return std::move(body_); }

private:
    enum TState { sHead, sChunkSize, sChunkData, sChunkEnd, sTrailer, sLength, sToClose, sDone };
    static constexpr std::size_t kMaxLine = 64 * 1024;

    [[noreturn]] void Malformed() const
    {
        throw Exception(Format("Die Antwort von \"%s\" ist unvollständig: ihr Aufbau ist fehlerhaft.", url_.c_str()));
    }

    std::size_t Available() const { return in_.size() - pos_; }

    // The next line without its CR LF (or LF); false while it has not arrived whole.
    bool NextLine(std::string_view& line)
    {
        const std::size_t eol = in_.find('\n', pos_);
        if (eol == std::string::npos) {
            if (Available() > kMaxLine)
                Malformed();
            return false;
        }
        line = std::string_view(in_).substr(pos_, eol - pos_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos_ = eol + 1;
        return true;
    }

    void Append(std::size_t n)
    {
        if (received_ + static_cast<int64_t>(n) > limits_.maxBytes)
            TooLarge(limits_);
        received_ += static_cast<int64_t>(n);
        // One buffer growing by doubling, however small the pieces: at most about twice the body.
        body_.append(in_, pos_, n);
        pos_ += n;
    }

    void Process()
    {
        for (;;) {
            std::string_view line;
            switch (state_) {
            case sHead:
                if (!NextLine(line))
                    return;
                HeadLine(line);
                break;
            case sChunkSize: {
                if (!NextLine(line))
                    return;
                line = line.substr(0, line.find(';'));
                while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                    line.remove_suffix(1);
                if (line.empty() || line.size() > 15)
                    Malformed();
                int64_t size = 0;
                for (char c : line) {
                    const int digit = c >= '0' && c <= '9'   ? c - '0'
                                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                             : -1;
                    if (digit < 0)
                        Malformed();
                    size = size * 16 + digit;
                }
                if (received_ + size > limits_.maxBytes)
                    TooLarge(limits_);
                remaining_ = size;
                state_ = size == 0 ? sTrailer : sChunkData;
                break;
            }
            case sChunkData:
            case sLength: {
                const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(remaining_, int64_t(Available())));
                if (n == 0)
                    return;
                Append(n);
                remaining_ -= static_cast<int64_t>(n);
                if (remaining_ > 0)
                    return;
                state_ = state_ == sLength ? sDone : sChunkEnd;
                break;
            }
            case sChunkEnd:
                if (!NextLine(line))
                    return;
                if (!line.empty())
                    Malformed();
                state_ = sChunkSize;
                break;
            case sTrailer:
                if (!NextLine(line))
                    return;
                if (line.empty())
                    state_ = sDone;
                break;
            case sToClose:
                Append(Available());
                return;
            case sDone:
                pos_ = in_.size();
                return;
            }
        }
    }

    // A line of the head: the status line, a header, or the empty line that ends it.
    void HeadLine(std::string_view line)
    {
        if (!begun_ || status_ == 0) {
            begun_ = true;
            // "HTTP/1.x NNN reason"
            if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || line[8] != ' ')
                Malformed();
            for (int i = 9; i < 12; ++i)
                if (line[static_cast<std::size_t>(i)] < '0' || line[static_cast<std::size_t>(i)] > '9')
                    Malformed();
            status_ = std::stoi(std::string(line.substr(9, 3)));
            reason_ = line.size() > 13 ? std::string(line.substr(13)) : std::string();
            return;
        }
        if (!line.empty()) {
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0)
                Malformed();
            const QByteArray name = QByteArray(line.data(), static_cast<qsizetype>(colon)).trimmed().toLower();
            const QByteArray value =
                QByteArray(line.data() + colon + 1, static_cast<qsizetype>(line.size() - colon - 1)).trimmed();
            if (name == "content-length") {
                bool ok = false;
                const qint64 length = value.toLongLong(&ok);
                if (!ok || length < 0 || (length_ >= 0 && length != length_))
                    Malformed();
                length_ = length;
            } else if (name == "transfer-encoding") {
                const QList<QByteArray> codings = value.toLower().split(',');
                chunked_ = !codings.isEmpty() && codings.last().trimmed() == "chunked";
                otherCoding_ = !chunked_;
            }
            return;
        }
        // Interim answers (100 Continue) come before the real one.
        if (status_ >= 100 && status_ < 200 && status_ != 101) {
            status_ = 0;
            length_ = -1;
            chunked_ = otherCoding_ = false;
            return;
        }
        if (status_ < 200 || status_ >= 300)
            throw Exception(Format("HTTP/1.1 %d %s", status_, Utf8(QString::fromLatin1(reason_.data(), static_cast<qsizetype>(reason_.size()))).c_str()));
        if (status_ == 204 || status_ == 304) {
            state_ = sDone;
        } else if (chunked_) {
            state_ = sChunkSize;
        } else if (length_ >= 0 && !otherCoding_) {
            if (length_ > limits_.maxBytes)
                TooLarge(limits_);
            declared_ = length_;
            body_.reserve(static_cast<std::size_t>(length_));
            remaining_ = length_;
            state_ = length_ == 0 ? sDone : sLength;
        } else {
            state_ = sToClose;
        }
    }

    std::string url_;
    THttpLimits limits_;
    TState state_ = sHead;
    std::string in_;
    std::size_t pos_ = 0;
    bool begun_ = false;
    int status_ = 0;
    std::string reason_;
    int64_t length_ = -1;
    bool chunked_ = false;
    bool otherCoding_ = false;
    int64_t declared_ = -1;
    int64_t remaining_ = 0;
    int64_t received_ = 0;
    std::string body_;
};

QByteArray RequestFor(const QUrl& u)
{
    QByteArray target = u.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (u.hasQuery())
        target += "?" + u.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = QUrl::toAce(u.host());
    if (host.contains(':'))
        host = "[" + host + "]";
    const bool https = u.scheme().toLower() == "https";
    if (u.port() >= 0 && u.port() != (https ? 443 : 80))
        host += ":" + QByteArray::number(u.port());
    return "GET " + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nUser-Agent: tessivo\r\nAccept: */*\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n";
}

} // namespace

bool HttpGet(const QString& url, std::string& body, const THttpLimits& limits, QWidget* owner)
{
    body.clear();
    QUrl u(url, QUrl::TolerantMode);
    QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != "http" && scheme != "https") || u.host().isEmpty())
        throw Exception("Nur http- und https-Adressen können geöffnet werden.");
    const bool https = scheme == "https";

    bool closed = false;
    QString failure;
    const QByteArray request = RequestFor(u);
    // Certificates are checked against the host name; a failed check fails the connection. On
    // every way out the socket lets go of the handlers before it closes.
    auto drop = [](QTcpSocket* s) {
        s->disconnect();
        s->abort();
        delete s;
    };
    std::unique_ptr<QTcpSocket, decltype(drop)> socket(https ? new QSslSocket : new QTcpSocket, drop);
    // The socket buffers only this much ahead of what was taken, so a body passing the cap is
    // stopped with the memory near the cap.
    socket->setReadBufferSize(qint64{1} << 20);
    auto send = [&] { socket->write(request); };
    if (https)
        QObject::connect(static_cast<QSslSocket*>(socket.get()), &QSslSocket::encrypted, send);
    else
        QObject::connect(socket.get(), &QTcpSocket::connected, send);
    QObject::connect(socket.get(), &QTcpSocket::disconnected, [&] { closed = true; });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            closed = true;
        else if (failure.isEmpty())
            failure = socket->errorString();
    });
    const QString host = QUrl::toAce(u.host());
    const quint16 port = static_cast<quint16>(u.port(https ? 443 : 80));
    if (https)
        static_cast<QSslSocket*>(socket.get())->connectToHostEncrypted(host, port);
    else
        socket->connectToHost(host, port);

    THttpAnswer answer(url, limits);
    QElapsedTimer idle, total;
    idle.start();
    total.start();
    auto take = [&] {
        while (socket->bytesAvailable() > 0 && !answer.Done()) {
            const QByteArray piece = socket->read(64 * 1024);
            if (piece.isEmpty())
                break;
            idle.restart();
            answer.Feed(piece.constData(), static_cast<std::size_t>(piece.size()));
        }
    };
    // The windows repaint, and only the progress takes input; Escape anywhere cancels as well.
    TwHttpProgress progress(url, owner);
    const TInputBlocker blocker(&progress);
    bool shown = false;
    auto stop = [&] { socket.reset(); };
    while (!answer.Done() && !closed && failure.isEmpty()) {
        if (idle.elapsed() > limits.idleTimeoutMs) {
            stop();
            throw Exception(Format("Der Server hat %d Sekunden lang keine Daten gesendet.",
                                   (limits.idleTimeoutMs + 999) / 1000));
        }
        if (total.elapsed() > limits.totalTimeoutMs) {
            stop();
            throw Exception(Format("Die Übertragung hat länger als %d Sekunden gedauert.",
                                   (limits.totalTimeoutMs + 999) / 1000));
        }
        if (socket->bytesAvailable() == 0) {
            // Sleeps in the event loop until something arrives, at most a few milliseconds.
            QEventLoop loop;
            QTimer::singleShot(30, &loop, &QEventLoop::quit);
            QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
            QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
            QObject::connect(&progress, &QDialog::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (blocker.EscapePressed() || progress.Cancelled()) {
            stop();
            return false;
        }
        take();
        progress.SetProgress(answer.Received(), answer.Declared());
        if (!shown && total.elapsed() >= kDownloadProgressDelayMs) {
            shown = true;
            progress.show();
        }
    }
    take();
    progress.hide();
    if (!answer.Done()) {
        // A failure of the connection itself (refused, no such host, certificate) says why.
        if (!failure.isEmpty() && !answer.Begun())
            throw Exception(Utf8(failure));
        answer.EndOfStream();
    }
    socket.reset();
    body = answer.TakeBody();
    return true;
}

TwHttpDownload::TwHttpDownload(QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("wHttpDownload");
    setWindowTitle("Öffnen von URL");
    SetHeadline("Geben Sie die URL ein, deren Inhalt Sie herunterladen wollen:");
    edUrl = new QLineEdit(pnContent);
    edUrl->setObjectName("edUrl");
    edUrl->setMinimumWidth(360);
    ContentLayout()->addWidget(edUrl);
    AddOkCancel();
    PlaceOverMainWindow();
}

void TwHttpDownload::setVisible(bool visible)
{
    TKelvraDialog::setVisible(visible);
    // Showing gives the field the focus as a Tab would, which selects all: the first key typed
    // would replace the scheme.
    if (visible) {
        edUrl->deselect();
        edUrl->setCursorPosition(int(edUrl->text().size()));
    }
}

bool TwHttpDownload::Execute(std::string& text)
{
    text.clear();
    edUrl->setText("http://");
    edUrl->setCursorPosition(edUrl->text().size());
    edUrl->setFocus();
    if (KvShowModal(*this) != mrOk)
        return false;
    QString url = edUrl->text().trimmed();
    if (!url.contains("://"))
        url.prepend("http://");
    return HttpGet(url, text, Limits, parentWidget());
}
