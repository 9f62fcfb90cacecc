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
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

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

bool HttpGet(const QString& url, std::string& body, const THttpLimits& limits, QWidget* owner)
{
    body.clear();
    QUrl u(url, QUrl::TolerantMode);
    QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != "http" && scheme != "https") || u.host().isEmpty())
        throw Exception("Nur http- und https-Adressen können geöffnet werden.");

    QNetworkAccessManager manager;
    QNetworkRequest request(u);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // The network side buffers only this much ahead of what was taken, so a body passing the
    // cap is stopped with the memory near the cap.
    reply->setReadBufferSize(qint64{1} << 20);

    // The body arrives straight into text when its length was declared (room reserved once), else
    // in pieces joined at the end: memory never doubles on the way to the cap.
    std::string text;
    std::vector<QByteArray> pieces;
    qint64 taken = 0;
    bool declared = false;
    QElapsedTimer idle, total;
    idle.start();
    total.start();
    bool tooLarge = false;
    auto refuse = [&] {
        tooLarge = true;
        reply->abort();
    };
    // Takes what is there, at most one byte past the cap; true once the cap is passed.
    auto take = [&] {
        const qint64 room = std::max<qint64>(limits.maxBytes + 1 - taken, 1);
        QByteArray piece = reply->read(std::min(room, reply->bytesAvailable()));
        taken += piece.size();
        // More than declared (a body unpacked on the way): the rest in pieces too.
        if (declared && text.size() + static_cast<size_t>(piece.size()) > text.capacity())
            declared = false;
        if (declared)
            text.append(piece.constData(), static_cast<size_t>(piece.size()));
        else if (!piece.isEmpty())
            pieces.push_back(std::move(piece));
        return taken > limits.maxBytes;
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        idle.restart();
        if (take())
            refuse();
    });
    // A declared length over the cap is refused before any of the body is taken.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
        bool ok = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && !tooLarge && length > limits.maxBytes)
            refuse();
        else if (ok && length >= 0 && taken == 0 && !declared) {
            declared = true;
            text.reserve(static_cast<size_t>(length));
        }
    });
    qint64 expected = -1;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, [&](qint64 received, qint64 length) {
        idle.restart();
        expected = length;
        if (!tooLarge && (received > limits.maxBytes || length > limits.maxBytes))
            refuse();
    });
    // The windows repaint, and only the progress takes input; Escape anywhere cancels as well.
    TwHttpProgress progress(url, owner);
    const TInputBlocker blocker(&progress);
    bool timedOut = false, tooSlow = false, done = true, shown = false;
    while (!reply->isFinished()) {
        if (idle.elapsed() > limits.idleTimeoutMs) {
            timedOut = true;
            break;
        }
        if (total.elapsed() > limits.totalTimeoutMs) {
            tooSlow = true;
            break;
        }
        {
            // Sleeps in the event loop until something arrives, at most a few milliseconds.
            QEventLoop loop;
            QTimer::singleShot(30, &loop, &QEventLoop::quit);
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
            QObject::connect(&progress, &QDialog::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (blocker.EscapePressed() || progress.Cancelled()) {
            done = false;
            break;
        }
        progress.SetProgress(taken + reply->bytesAvailable(), expected);
        if (!shown && total.elapsed() >= kDownloadProgressDelayMs) {
            shown = true;
            progress.show();
        }
    }
    progress.hide();
    if (!done || timedOut || tooSlow) {
        reply->disconnect();
        reply->abort();
        if (!done)
            return false;
        if (tooSlow)
            throw Exception(Format("Die Übertragung hat länger als %d Sekunden gedauert.",
                                   (limits.totalTimeoutMs + 999) / 1000));
        throw Exception(Format("Der Server hat %d Sekunden lang keine Daten gesendet.",
                               (limits.idleTimeoutMs + 999) / 1000));
    }
    if (tooLarge)
        throw Exception(Format("Die Antwort ist größer als %lld MiB.",
                               static_cast<long long>(limits.maxBytes >> 20)));
    if (take())
        throw Exception(Format("Die Antwort ist größer als %lld MiB.",
                               static_cast<long long>(limits.maxBytes >> 20)));
    QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300)) {
        QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        throw Exception(Format("HTTP/1.1 %d %s", status.toInt(), Utf8(reason).c_str()));
    }
    if (reply->error() != QNetworkReply::NoError)
        throw Exception(Utf8(reply->errorString()));
    text.reserve(static_cast<size_t>(taken));
    for (QByteArray& piece : pieces) {
        text.append(piece.constData(), static_cast<size_t>(piece.size()));
        piece = QByteArray();
    }
    body.swap(text);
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
