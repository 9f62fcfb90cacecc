// Pictures by freedesktop icon name: the desktop's theme, the installed Tango set, the style.
#include "platform/Pictures.h"
#include "platform/Themes.h"

#include <QActionEvent>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct TPictureFile {
    QSize size;
    QString file;
};

// The names in folder ending in ".png", without it, as file-name bytes (names only: nothing is
// looked at until it is asked for).
void ForEachPng(const QString& folder, const std::function<void(std::string_view)>& take)
{
    if (folder.startsWith(u':')) { // Qt's resources
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files))
            take(QFile::encodeName(name.chopped(4)).toStdString());
        return;
    }
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const size_t n = std::strlen(entry->d_name);
        if (n > 4 && std::strcmp(entry->d_name + n - 4, ".png") == 0)
            take(std::string_view(entry->d_name, n - 4));
    }
    ::closedir(listing);
}

// The picture files of the Tango set by name, in the order they are searched. Each folder is
// listed once, where asking for every name in each folder and size took thousands of look-ups;
// a name listed counts once it exists as a file (a link to one included). The listing keeps
// the names' bytes and the folders they are in: it is made at start, for the few names asked.
QList<TPictureFile> InstalledSetFiles(const QString& name)
{
    static bool ready = false;
    static QStringList indexed;
    static std::vector<TPictureFile> folders; // each folder searched, its path ending in "/"
    static std::unordered_map<std::string, std::vector<int>> listed; // the folders holding a name
    QStringList bases = QIcon::themeSearchPaths(); // without a desktop only Qt's own resources
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        bases << data + "/icons";
    bases.removeDuplicates();
    if (!ready || bases != indexed) {
        ready = true;
        indexed = bases;
        folders.clear();
        listed.clear();
        for (const QString& base : bases)
            for (int size : {16, 22, 24, 32})
                for (const char* context : {"actions", "apps", "categories", "mimetypes", "places", "status"}) {
                    const int index = int(folders.size());
                    folders.push_back({QSize(size, size), QString("%1/Tango/%2x%2/%3/").arg(base).arg(size).arg(context)});
                    ForEachPng(folders.back().file, [&](std::string_view entry) { listed[std::string(entry)].push_back(index); });
                }
    }
    QList<TPictureFile> files;
    if (const auto found = listed.find(QFile::encodeName(name).toStdString()); found != listed.end())
        for (int index : found->second)
            files.append({folders[size_t(index)].size, folders[size_t(index)].file + name + QStringLiteral(".png")});
    files.removeIf([](const TPictureFile& f) { return !QFileInfo(f.file).isFile(); });
    return files;
}

// A picture of files that are read when a size of it is first drawn or asked for: the set has
// four sizes, a bar shows one. Each answer is the one a QIcon with every file added would give:
// it picks the file such an icon would pick and asks an icon holding the files read so far.
class TFilesPictureEngine : public QIconEngine {
public:
    explicit TFilesPictureEngine(QList<TPictureFile> files) : shared_(std::make_shared<TShared>())
    {
        shared_->files = std::move(files);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
        Read(rect.size() * ratio).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Read(size).actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Read(size).pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Read(size).pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (const TPictureFile& f : shared_->files)
                sizes.append(f.size);
        return sizes;
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        ReadAll().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        ReadAll().addFile(fileName, size, mode, state);
    }
    bool isNull() override { return shared_->files.isEmpty(); }
    QString key() const override { return QStringLiteral("txFilesPicture"); }
    QIconEngine* clone() const override { return new TFilesPictureEngine(*this); }

private:
    struct TShared {
        QList<TPictureFile> files;
        QList<bool> read;
        bool all = false; // every file read, and the icon may hold more
        QIcon icon;
    };

    static int Area(QSize s) { return s.width() * s.height(); }

    // The file a QIcon's own engine picks for size: the smallest at least as large, else the
    // largest; of files alike, the last one.
    int Pick(const QSize& size) const
    {
        const QList<TPictureFile>& files = shared_->files;
        int best = -1;
        for (int i = 0; i < files.size(); ++i) {
            const int a = Area(files[i].size);
            if (best >= 0) {
                const int b = Area(files[best].size), wanted = Area(size);
                if ((std::min(a, b) >= wanted ? std::min(a, b) : std::max(a, b)) != a)
                    continue;
            }
            best = i;
        }
        return best;
    }

    const QIcon& Read(const QSize& size)
    {
        TShared& s = *shared_;
        if (s.all)
            return s.icon;
        s.read.resize(s.files.size());
        if (const int i = Pick(size); i >= 0 && !s.read[i]) {
            s.read[i] = true;
            s.icon.addFile(s.files[i].file);
        }
        return s.icon;
    }

    QIcon& ReadAll()
    {
        TShared& s = *shared_;
        if (!s.all) {
            s.icon = QIcon();
            for (const TPictureFile& f : s.files)
                s.icon.addFile(f.file);
            s.all = true;
        }
        return s.icon;
    }

    std::shared_ptr<TShared> shared_;
};

QIcon FromInstalledSet(const QString& name)
{
    QList<TPictureFile> files = InstalledSetFiles(name);
    return files.isEmpty() ? QIcon() : QIcon(new TFilesPictureEngine(std::move(files)));
}

} // namespace

QIcon NamedPicture(const QString& name)
{
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return FromInstalledSet(name);
}

namespace {

// Pictures looked up once while the style lives (it goes with the application, before the
// statics): looking one up reads folders and files.
QHash<QString, QIcon>& KeptPictures()
{
    static QPointer<QStyle> style;
    static QHash<QString, QIcon> kept;
    if (style != QApplication::style()) {
        style = QApplication::style();
        kept.clear();
        QObject::connect(style, &QObject::destroyed, [] { kept.clear(); });
    }
    return kept;
}

// A picture made when it is first drawn or asked for, once for all its copies.
class TMadePictureEngine : public QIconEngine {
public:
    explicit TMadePictureEngine(std::function<QIcon()> make) : shared_(std::make_shared<TShared>())
    {
        shared_->make = std::move(make);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Made().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Made().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Made().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Made().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        Made().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Made().addFile(fileName, size, mode, state);
    }
    QString iconName() override { return Made().name(); }
    bool isNull() override { return Made().isNull(); }
    QString key() const override { return QStringLiteral("txMadePicture"); }
    QIconEngine* clone() const override { return new TMadePictureEngine(*this); }

private:
    struct TShared {
        std::function<QIcon()> make;
        QIcon icon;
    };

    QIcon& Made()
    {
        if (shared_->make)
            shared_->icon = std::exchange(shared_->make, nullptr)();
        return shared_->icon;
    }

    std::shared_ptr<TShared> shared_;
};

} // namespace

QIcon StylePicture(QStyle::StandardPixmap which)
{
    return QIcon(new TMadePictureEngine([which] {
        QHash<QString, QIcon>& kept = KeptPictures();
        const QString key = QStringLiteral("style:%1").arg(int(which));
        if (const auto found = kept.constFind(key); found != kept.constEnd())
            return *found;
        return *kept.insert(key, QApplication::style()->standardIcon(which));
    }));
}

QIcon FilePicture(const QString& fileName, bool folder)
{
    QHash<QString, QIcon>& kept = KeptPictures();
    const QMimeDatabase types;
    const QMimeType type = folder ? QMimeType() : types.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QString key = folder ? QStringLiteral("/") : type.name();
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    QIcon icon = folder ? NamedPicture(QStringLiteral("folder")) : NamedPicture(type.iconName());
    if (icon.isNull() && !folder)
        icon = NamedPicture(type.genericIconName());
    if (icon.isNull())
        icon = StylePicture(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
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

// Whether the picture's most distinct pixel, each pixel first moved the share t of the way to
// target (white or black) and laid over the ground by its transparency, stands out from ground
// at contrast. The first pixel that does answers: a picture that shows costs a few pixels.
bool StandsOut(const QImage& image, const QColor& ground, const QColor& target, double t, double contrast)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double a = qAlpha(line[x]) / 255.0;
            const QColor seen(Mix(ground.red(), Mix(qRed(line[x]), target.red(), t), a),
                              Mix(ground.green(), Mix(qGreen(line[x]), target.green(), t), a),
                              Mix(ground.blue(), Mix(qBlue(line[x]), target.blue(), t), a));
            if (ContrastRatio(seen, ground) >= contrast)
                return true;
        }
    }
    return contrast <= 1;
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

namespace {

QIcon ShowingOn(const QIcon& icon, const QColor& ground, int size)
{
    const QImage image = PictureImage(icon, size);
    if (StandsOut(image, ground, ground, 0, kPictureShows))
        return icon;
    // Lighter on a dark ground, darker on a light one; the smallest step that shows, so that a
    // coloured picture keeps its colours as far as it can.
    const QColor target = FarthestFrom(ground);
    const double hi = LeastStep([&](double t) { return StandsOut(image, ground, target, t, kPictureMoved); }, 10);
    return Repainted(icon, size, [&](QRgb p) {
        return qRgba(Mix(qRed(p), target.red(), hi), Mix(qGreen(p), target.green(), hi), Mix(qBlue(p), target.blue(), hi),
                     qAlpha(p));
    });
}

} // namespace

QIcon PictureShowingOn(const QIcon& icon, const QColor& ground, int size)
{
    // The bars look again at every change of style and palette, mostly on the same ground.
    QHash<QString, QIcon>& kept = KeptPictures();
    const QString key = QStringLiteral("shown:%1:%2:%3").arg(icon.cacheKey()).arg(ground.rgba()).arg(size);
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    return *kept.insert(key, ShowingOn(icon, ground, size));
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
