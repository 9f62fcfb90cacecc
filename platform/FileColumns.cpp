// German size and date columns of file lists, file names as shown, columns fitted to them.
#include "platform/FileColumns.h"
#include "platform/CodePage.h"
#include <QDateTime>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>
#include <algorithm>

QString GermanFileSizeText(std::int64_t bytes)
{
    return QLocale(QLocale::German, QLocale::Germany).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString GermanFileDateText(const QDateTime& when)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(when, QStringLiteral("dd.MM.yyyy HH:mm"));
}

QVariant GermanFileColumnText(const QFileSystemModel& files, const QModelIndex& source)
{
    if (source.column() == 3)
        return GermanFileDateText(files.lastModified(source));
    if (source.column() == 1 && !files.isDir(source))
        return GermanFileSizeText(files.size(source));
    return {};
}

QString FileNameToDisplay(std::string_view bytes)
{
    QString shown;
    shown.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t n = c < 0x20 || c == 0x7F ? 0 : Utf8CharLength(bytes.substr(i));
        if (n == 0) {
            static const char hex[] = "0123456789ABCDEF";
            shown += QLatin1String("\\x");
            shown += QLatin1Char(hex[c >> 4]);
            shown += QLatin1Char(hex[c & 15]);
            ++i;
        } else {
            shown += QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(n));
            i += n;
        }
    }
    return shown;
}

void FitColumnToContent(QTreeView& view, int column, int least, double share)
{
    const int most = std::max(least, static_cast<int>(view.viewport()->width() * share));
    view.resizeColumnToContents(column);
    view.setColumnWidth(column, std::clamp(view.columnWidth(column), least, most));
}
