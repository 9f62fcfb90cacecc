// Clipboard data by format over QClipboard.
#include "platform/ClipboardFormats.h"
#include "platform/CodePage.h"
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QMimeData>
#include <QUrl>

// Packs text, named formats and file lists into QMimeData, and reads file lists back from it.
// TClipboardData gathers formats through its setters until PutOnClipboard hands them over
// together. SetFileList writes one list in several forms for different readers; FileListOf takes
// the first form it finds, and its results pass through LocalFiles, which drops URLs that are not
// local files.
QString NamedClipboardFormatMime(const std::string& formatName)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QString::fromStdString(formatName));
}

TClipboardData::TClipboardData() : data_(std::make_unique<QMimeData>()) {}
TClipboardData::~TClipboardData() = default;

void TClipboardData::SetText(const std::string& ansiText) { data_->setText(AnsiToQString(ansiText)); }

void TClipboardData::SetLinesText(const std::string& ansiText)
{
    // Only CR LF pairs change; a lone CR stays.
    data_->setText(AnsiToQString(ansiText).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TClipboardData::SetFormat(const std::string& formatName, const std::string& bytes)
{
    SetMime(NamedClipboardFormatMime(formatName), bytes);
}

void TClipboardData::SetMime(const QString& mimeType, const std::string& bytes)
{
    // The explicit size keeps zero bytes inside the data.
    data_->setData(mimeType, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool TClipboardData::PutOnClipboard()
{
    // A plain QCoreApplication, or none at all, has no clipboard; the data then stays in this
    // object.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // The clipboard takes ownership, hence release(); the new object keeps data_ non-null for
    // later setters and MimeData().
    QGuiApplication::clipboard()->setMimeData(data_.release());
    data_ = std::make_unique<QMimeData>();
    return true;
}

namespace {

constexpr const char* GnomeFilesMime = "x-special/gnome-copied-files";
constexpr const char* KdeCutMime = "application/x-kde-cutselection";

std::vector<std::string> LocalFiles(const QList<QUrl>& urls)
{
    std::vector<std::string> files;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return files;
}

// Plain text counts only when every line names a file; any other text is no file list.
std::vector<std::string> FilesOfText(const QString& text)
{
    QList<QUrl> urls;
    for (QString line : text.split('\n')) {
        // Text with CR LF line ends leaves a CR here, which would become part of the file name.
        if (line.endsWith('\r'))
            line.chop(1);
        // Blank lines are skipped, so a final line end does not disqualify the list.
        if (line.isEmpty())
            continue;
        if (line.startsWith('/'))
            urls.push_back(QUrl::fromLocalFile(line));
        else if (line.startsWith(QLatin1String("file:")) && QUrl(line).isLocalFile())
            urls.push_back(QUrl(line));
        else
            return {};
    }
    return LocalFiles(urls);
}

} // namespace

void SetFileList(QMimeData& data, const std::vector<std::string>& files, bool cut)
{
    QList<QUrl> urls;
    QByteArray gnome = cut ? "cut" : "copy";
    QStringList paths;
    for (const auto& file : files) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(file));
        const QUrl url = QUrl::fromLocalFile(name);
        urls.push_back(url);
        gnome += '\n' + url.toEncoded();
        paths.push_back(name);
    }
    data.setUrls(urls);
    data.setData(GnomeFilesMime, gnome);
    data.setData(KdeCutMime, cut ? "1" : "0");
    data.setText(paths.join('\n'));
}

std::vector<std::string> FileListOf(const QMimeData* data, bool& cut)
{
    // Set before any return, so the caller gets a defined value even without data.
    cut = false;
    if (!data)
        return {};
    if (data->hasFormat(GnomeFilesMime)) {
        const QList<QByteArray> lines = data->data(GnomeFilesMime).split('\n');
        cut = !lines.isEmpty() && lines.front().trimmed() == "cut";
        QList<QUrl> urls;
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].trimmed().isEmpty())
                urls.push_back(QUrl::fromEncoded(lines[i].trimmed()));
        // Returns even when no local file remains; the other forms are not tried then.
        return LocalFiles(urls);
    }
    if (data->hasUrls()) {
        // Without the KDE mark the data is empty, which counts as a copy.
        cut = data->data(KdeCutMime).trimmed() == "1";
        return LocalFiles(data->urls());
    }
    return data->hasText() ? FilesOfText(data->text()) : std::vector<std::string>();
}
