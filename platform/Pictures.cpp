// Pictures by freedesktop icon name: the desktop's theme, the installed Tango set, the style.
#include "platform/Pictures.h"
#include "platform/Themes.h"

#include <QActionEvent>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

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

namespace {

// Every size of icon (size when it names none) with each pixel given by colour.
template <typename Colour>
QIcon Repainted(const QIcon& icon, int size, Colour colour)
{
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes.append(QSize(size, size));
    QIcon repainted;
    for (const QSize& s : sizes) {
        QImage image = icon.pixmap(s).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = colour(line[x]);
        }
        repainted.addPixmap(QPixmap::fromImage(image));
    }
    return repainted;
}

constexpr double kPictureShows = 3.0; // graphics beside text, as the accessibility guidelines ask
// A picture moved aims higher, so that it still shows where the style shades the bar's ground.
constexpr double kPictureMoved = 4.5;

int Mix(int from, int to, double t) { return int(from + (to - from) * t + 0.5); }

// The contrast of the picture's most distinct pixel with ground, each pixel first moved the share
// t of the way to target (white or black) and laid over the ground by its transparency.
double MostDistinct(const QImage& image, const QColor& ground, const QColor& target, double t)
{
    double most = 1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double a = qAlpha(line[x]) / 255.0;
            const QColor seen(Mix(ground.red(), Mix(qRed(line[x]), target.red(), t), a),
                              Mix(ground.green(), Mix(qGreen(line[x]), target.green(), t), a),
                              Mix(ground.blue(), Mix(qBlue(line[x]), target.blue(), t), a));
            most = std::max(most, ContrastRatio(seen, ground));
        }
    }
    return most;
}

QImage PictureImage(const QIcon& icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QIcon InkedPicture(const QIcon& icon, const QColor& ink)
{
    return Repainted(icon, 16, [&](QRgb p) { return qRgba(ink.red(), ink.green(), ink.blue(), qAlpha(p)); });
}

QIcon PictureShowingOn(const QIcon& icon, const QColor& ground, int size)
{
    const QImage image = PictureImage(icon, size);
    if (MostDistinct(image, ground, ground, 0) >= kPictureShows)
        return icon;
    // Lighter on a dark ground, darker on a light one; the smallest step that shows, so that a
    // coloured picture keeps its colours as far as it can.
    const QColor target = FarthestFrom(ground);
    const double hi = LeastStep([&](double t) { return MostDistinct(image, ground, target, t) >= kPictureMoved; }, 10);
    return Repainted(icon, size, [&](QRgb p) {
        return qRgba(Mix(qRed(p), target.red(), hi), Mix(qGreen(p), target.green(), hi), Mix(qBlue(p), target.blue(), hi),
                     qAlpha(p));
    });
}

namespace {

// The bar's watcher: it looks at the pictures again when the theme changes and when an action
// gets another picture.
class TPictureKeeper : public QObject {
public:
    static constexpr const char* kName = "txPictureKeeper";

    explicit TPictureKeeper(QToolBar& bar) : QObject(&bar), bar_(bar)
    {
        setObjectName(kName);
        bar.installEventFilter(this);
    }

    void KeepAllShowing()
    {
        for (QAction* action : bar_.actions())
            KeepShowing(*action, true);
        for (QToolButton* button : bar_.findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (!button->defaultAction())
                KeepShowing(*button, true);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &bar_)
            return false;
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            KeepAllShowing();
            break;
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
            KeepShowing(*static_cast<QActionEvent*>(event)->action(), false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The picture as set is kept beside the one shown, so that another theme starts from it. An
    // action changes often (enabled, checked): its picture is looked at again only when it is
    // another one, or the ground changed (again).
    template <class Holder>
    void KeepShowing(Holder& holder, bool again)
    {
        const QIcon current = holder.icon();
        if (current.isNull())
            return;
        const bool ours = current.cacheKey() == holder.property(kShownKey).toLongLong();
        if (ours && !again)
            return;
        const QIcon original = ours ? qvariant_cast<QIcon>(holder.property(kOriginal)) : current;
        // The style draws a bar on the window's ground, whatever its own role says.
        const QIcon shown = PictureShowingOn(original, bar_.palette().color(QPalette::Window), bar_.iconSize().height());
        holder.setProperty(kOriginal, original);
        holder.setProperty(kShownKey, shown.cacheKey());
        if (shown.cacheKey() != current.cacheKey())
            holder.setIcon(shown);
    }

    static constexpr const char* kOriginal = "txPictureAsSet";
    static constexpr const char* kShownKey = "txPictureShown";
    QToolBar& bar_;
};

} // namespace

void KeepPicturesShowing(QToolBar& bar)
{
    // Found by name: the keeper has no meta-object of its own to be cast by.
    auto* keeper = static_cast<TPictureKeeper*>(
        bar.findChild<QObject*>(TPictureKeeper::kName, Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new TPictureKeeper(bar);
    keeper->KeepAllShowing();
}
