// German size and date columns of file lists.
#include "platform/FileColumns.h"
#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

QVariant GermanFileColumnText(const QFileSystemModel& files, const QModelIndex& source)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    if (source.column() == 3)
        return de.toString(files.lastModified(source), QStringLiteral("dd.MM.yyyy HH:mm"));
    if (source.column() == 1 && !files.isDir(source))
        return de.formattedDataSize(files.size(source), 1, QLocale::DataSizeTraditionalFormat);
    return {};
}
