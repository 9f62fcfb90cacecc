// Clipboard data by format over QClipboard.
#include "platform/ClipboardFormats.h"
#include "platform/CodePage.h"
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString NamedClipboardFormatMime(const std::string& formatName)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QString::fromStdString(formatName));
}

TClipboardData::TClipboardData() : data_(std::make_unique<QMimeData>()) {}
TClipboardData::~TClipboardData() = default;

void TClipboardData::SetText(const std::string& ansiText) { data_->setText(AnsiToQString(ansiText)); }

void TClipboardData::SetFormat(const std::string& formatName, const std::string& bytes)
{
    SetMime(NamedClipboardFormatMime(formatName), bytes);
}

void TClipboardData::SetMime(const QString& mimeType, const std::string& bytes)
{
    data_->setData(mimeType, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool TClipboardData::PutOnClipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QGuiApplication::clipboard()->setMimeData(data_.release());
    data_ = std::make_unique<QMimeData>();
    return true;
}
