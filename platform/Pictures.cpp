// Pictures by freedesktop icon name: the desktop's theme, the installed Tango set, the style.
#include "platform/Pictures.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QStyle>

namespace {

// The picture files of the Tango set, in every size it has.
QIcon FromInstalledSet(const QString& name)
{
    QIcon icon;
    QStringList bases = QIcon::themeSearchPaths(); // without a desktop only Qt's own resources
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        bases << data + "/icons";
    bases.removeDuplicates();
    for (const QString& base : bases)
        for (const char* size : {"16x16", "22x22", "24x24", "32x32"})
            for (const char* context : {"actions", "apps", "categories", "mimetypes", "places", "status"}) {
                const QString file = QString("%1/Tango/%2/%3/%4.png").arg(base, size, context, name);
                if (QFile::exists(file))
                    icon.addFile(file);
            }
    return icon;
}

} // namespace

QIcon NamedPicture(const QString& name)
{
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return FromInstalledSet(name);
}

QIcon FilePicture(const QString& fileName, bool folder)
{
    // Looking a picture up reads folders and files: once per type, while the style lives (it
    // goes with the application, before the statics).
    static QPointer<QStyle> style;
    static QHash<QString, QIcon> kept;
    if (style != QApplication::style()) {
        style = QApplication::style();
        kept.clear();
        QObject::connect(style, &QObject::destroyed, [] { kept.clear(); });
    }
    const QMimeDatabase types;
    const QMimeType type = folder ? QMimeType() : types.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QString key = folder ? QStringLiteral("/") : type.name();
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    QIcon icon = folder ? NamedPicture(QStringLiteral("folder")) : NamedPicture(type.iconName());
    if (icon.isNull() && !folder)
        icon = NamedPicture(type.genericIconName());
    if (icon.isNull())
        icon = style->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    kept.insert(key, icon);
    return icon;
}
