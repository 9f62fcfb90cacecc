// Project and version information, link opening, the about boxes' base and the first box.
#include "shared/kl_about.h"

#include "shared/kl_abou2.h"
#include "shared/kl_abou3.h"
#include "shared/kl_forms.h"
#include "shared/kl_lang.h"
#include "shared/kl_msgbx.h"
#include "platform/Color.h"
#include "platform/Themes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#ifndef TX_PROJECT_NAME
// Used only when the build does not define the name itself.
#define TX_PROJECT_NAME "tessivo"
#endif
#ifndef TX_PROJECT_VERSION
#define TX_PROJECT_VERSION "0.0"
#endif

// Placeholders on a reserved name until the maker's real host is known.
const char* const KelvraWebHost = "www.kelvra.example";
const char* const KelvraSupportEMail = "support@kelvra.example";
const char* const KelvraLegalNotice = "Copyright © kelvra. Alle Rechte vorbehalten.";

// When set, it receives the addresses in place of the desktop's handler.
std::function<void(const QUrl&)> KvOpenUrlHook;

void KvOpenUrl(const QString& url)
{
    QUrl u(url, QUrl::TolerantMode);
    if (KvOpenUrlHook)
        KvOpenUrlHook(u);
    else
        QDesktopServices::openUrl(u);
}

namespace {

const char* const kNotAvailable = "<info not available>";

// Pads with a zero and does not shorten: 5 gives "05", 123 stays "123".
QString TwoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The number in a text, or the old value when the text is none (or too large).
uint16_t NumberOr(const QString& text, uint16_t old)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Both bounds are checked before the cast, which would otherwise wrap: 70000 keeps the old
    // value instead of becoming 4464.
    return ok && v >= 0 && v <= 0xFFFF ? static_cast<uint16_t>(v) : old;
}

} // namespace

TkvVersionInfo::TkvVersionInfo(QObject* owner) : QObject(owner)
{
    ReadVersionInfo(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
}

// Only the running program can be described, from values compiled into it. Canonical paths are
// compared so that a symbolic link to the program still counts as the program.
void TkvVersionInfo::ReadVersionInfo(const std::string& fileName)
{
    const QString program = QCoreApplication::applicationFilePath();
    const bool own = !program.isEmpty() &&
                     QFileInfo(QFile::decodeName(QByteArray::fromStdString(fileName))).canonicalFilePath() ==
                         QFileInfo(program).canonicalFilePath();
    if (!own) {
        for (QString* s : {&CompanyName, &FileDescription, &FileVersion, &Internalname, &LegalCopyright,
                               &LegalTradeMarks, &OriginalFilename, &ProductName, &ProductVersion, &Comments,
                               &MajorVersion, &MinorVersion, &Release, &Build})
            *s = kNotAvailable;
        return;
    }
    // The build's values stand in for the version resource.
    QString version = QStringLiteral(TX_PROJECT_VERSION);
    for (int dots = int(version.count('.')); dots < 3; ++dots)
        version += ".0";
    CompanyName = "kelvra";
    FileDescription = "tessivo Text- und Quelltexteditor";
    Internalname = "tsvo";
    LegalCopyright = QString::fromUtf8(KelvraLegalNotice);
    LegalTradeMarks.clear();
    OriginalFilename = QFileInfo(program).fileName();
    ProductName = QStringLiteral(TX_PROJECT_NAME);
    ProductVersion = QStringLiteral(TX_PROJECT_VERSION);
    Comments.clear();
    SetFileVersion(version);
}

void TkvVersionInfo::SetFileVersion(const QString& fileVersion)
{
    FileVersion = fileVersion;
    // A dot takes precedence over a comma. A text with neither, such as "7", is not taken as a
    // major version: the four parts are then marked as not available.
    const QChar sep = fileVersion.contains('.') ? QChar('.') : fileVersion.contains(',') ? QChar(',') : QChar();
    if (sep.isNull()) {
        MajorVersion = MinorVersion = Release = Build = kNotAvailable;
        return;
    }
    // Parts past the fourth separator are dropped; missing ones stay empty.
    const QStringList split = fileVersion.split(sep);
    QString* parts[] = {&MajorVersion, &MinorVersion, &Release, &Build};
    for (int i = 0; i < 4; ++i)
        *parts[i] = i < split.size() ? split[i] : QString();
}

TKvProjectInfo::TKvProjectInfo(QObject* owner)
    : QObject(owner), ProjectHomepage(KelvraWebHost), SupportEMail(KelvraSupportEMail),
      SupportHomepage(KelvraWebHost)
{
}

void TKvProjectInfo::SetProjectName(const QString& name)
{
    // An unchanged name returns before MessageBoxTitle is touched, so callers that need the title
    // reset assign it themselves.
    if (name == projectName_)
        return;
    projectName_ = name;
    MessageBoxTitle = name;
}

void TKvProjectInfo::Loaded()
{
    if (UseVersionInfo) {
        // The constructor already reads the running program's values, so info is complete here.
        TkvVersionInfo info;
        LoadedFrom(info);
    }
    MessageBoxTitle = projectName_;
}

void TKvProjectInfo::LoadedFrom(const TkvVersionInfo& info)
{
    VersionMajor = NumberOr(info.MajorVersion, VersionMajor);
    VersionMinor = NumberOr(info.MinorVersion, VersionMinor);
    VersionBuild = NumberOr(info.Release, VersionBuild);
    if (!info.ProductName.isEmpty() && info.ProductName != QLatin1String(kNotAvailable))
        SetProjectName(info.ProductName);
    MessageBoxTitle = projectName_;
}

// Major 1, minor 5 and build 12 give "1.05.12" as a final release, "1.05.12 beta" as a beta and
// "1.05 RC12" as a release candidate. A build of 0 is left out.
QString TKvProjectInfo::VersionText() const
{
    const QString s = QString::number(VersionMajor) + "." + TwoDigits(VersionMinor);
    const QString build = VersionBuild != 0 ? QString::number(VersionBuild) : QString();
    switch (VersionRelease) {
    case rtFinalRelease: return build.isEmpty() ? s : s + "." + build;
    case rtAlphaRelease: return (build.isEmpty() ? s : s + "." + build) + " alpha";
    case rtBetaRelease: return (build.isEmpty() ? s : s + "." + build) + " beta";
    case rtReleaseCandidate: return s + " RC" + build;
    }
    return s;
}

QString TKvProjectInfo::UpdateCheckUrl() const
{
    // Encoding keeps characters such as "&" or a space in the identifier from breaking up the
    // query.
    const QString ident = QString::fromLatin1(QUrl::toPercentEncoding(ProjectIdent));
    return ProjectHomepage + "/vercheck.php?product=" + ident + "&version=" + QString::number(VersionMajor) +
           "." + TwoDigits(VersionMinor);
}

void TKvProjectInfo::OpenHomepage() const
{
    KvOpenUrl("https://" + ProjectHomepage);
}

void TKvProjectInfo::OpenUpdateCheck() const
{
    KvOpenUrl("https://" + UpdateCheckUrl());
}

void TKvProjectInfo::ShowAbout()
{
    // The parent serves as owner only if it is a widget; otherwise the main window steps in.
    QWidget* owner = qobject_cast<QWidget*>(parent());
    if (!owner)
        owner = KvMainWindow();
    std::unique_ptr<TKvAboutBox> box;
    switch (AboutDialogStyle) {
    case adVersion1: box = std::make_unique<TwKelvraAbout>(owner); break;
    case adVersion2: box = std::make_unique<TwKelvraAboutV2>(owner); break;
    case adVersion3: box = std::make_unique<TwKelvraAboutV3>(owner); break;
    }
    // The box must be filled before it is placed, because PlaceFor measures it by its contents.
    box->Fill(*this);
    box->PlaceFor(owner);
    KvShowModal(*box);
}

// A window is offset from its outer frame, an embedded widget from its own corner on the screen,
// both by 50 pixels. Only the last case, with neither owner nor main window, uses size, to centre
// the box around the cursor's work area.
QPoint KvAboutBoxPos(QWidget* owner, const QSize& size)
{
    if (owner && owner->isWindow())
        return owner->frameGeometry().topLeft() + QPoint(50, 50);
    if (owner)
        return owner->mapToGlobal(QPoint(50, 50));
    if (QWidget* main = KvMainWindow())
        return main->frameGeometry().topLeft() + QPoint(50, 50);
    return KvCenteredPos(KvWorkAreaAt(QCursor::pos()), size);
}

TKvAboutBox::TKvAboutBox(QWidget* owner) : QDialog(owner)
{
    setWindowTitle("Programminformation");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    translator_ = new TkvTranslator(this);
    translator_->AddText("About", {QString::fromUtf8("Info über"), QStringLiteral("About")});
    translator_->Loaded();

    // These widgets get no place here; the derived box lays them out, and Fill gives them their
    // contents.
    txVersion = new QLabel(this);
    txEMailLabel = new QLabel("E-Mail:", this);
    txEMail = MakeLink(this);
    txUrlLabel = new QLabel("Homepage:", this);
    txUrl = MakeLink(this);
    txCheckUpdateLabel = new QLabel("Update:", this);
    txCheckUpdate = MakeLink(this);
    txLegal = new QLabel(this);
    txLegal->setWordWrap(true);
    btOk = new QPushButton("Ok", this);
    btOk->setMinimumWidth(75);
    btOk->setDefault(true);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
}

QLabel* TKvAboutBox::MakeLink(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this off, QLabel emits linkActivated instead of opening the address itself, so clicks
    // pass through KvOpenUrl and its hook.
    l->setOpenExternalLinks(false);
    connect(l, &QLabel::linkActivated, l, [](const QString& url) { KvOpenUrl(url); });
    return l;
}

void TKvAboutBox::SetLink(QLabel* link, const QString& text, const QString& url)
{
    // An empty text hides the link, which is how Fill and ShowUpdateLink switch one off.
    link->setVisible(!text.isEmpty());
    link->setProperty("url", url);
    // Blue as links are, only as much lighter as the theme's ground needs.
    const QColor ground = link->palette().color(link->backgroundRole());
    // The colour is worked out from the palette at this moment and written into the HTML, so it
    // stays until SetLink runs again.
    const QColor ink = ToQColor(ReadableInk(FromQColor(ground), clBlue));
    // Address and text are escaped, so "&" or "<" in project data shows as itself and does not
    // alter the markup.
    link->setText(QString("<a href=\"%1\" style=\"color:%2; text-decoration:underline\">%3</a>")
                      .arg(url.toHtmlEscaped(), ink.name(), text.toHtmlEscaped()));
}

// Derived boxes call this first and then add their own parts. Labels are hidden along with their
// empty links so that no lone caption remains.
void TKvAboutBox::Fill(const TKvProjectInfo& info)
{
    txVersion->setText("Version " + info.VersionText());
    const QString& mail = info.SupportEMail;
    SetLink(txEMail, mail, "mailto:" + mail);
    txEMailLabel->setVisible(!mail.isEmpty());
    const QString& home = info.SupportHomepage;
    SetLink(txUrl, home, "https://" + home);
    txUrlLabel->setVisible(!home.isEmpty());
    txLegal->setText(QString::fromUtf8(KelvraLegalNotice));
    // The update link belongs to the boxes that offer it.
    SetLink(txCheckUpdate, {}, {});
    txCheckUpdateLabel->setVisible(false);
}

QLabel* TKvAboutBox::MakeNameLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    QFont big = l->font();
    big.setBold(true);
    // Scales the default font, so 10 points become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    l->setFont(big);
    return l;
}

// Occupies rows 0 to 2; a caller adding to the grid starts at row 3. The grid belongs to no widget
// until the caller puts it into a layout.
QGridLayout* TKvAboutBox::MakeLinkGrid()
{
    auto* grid = new QGridLayout;
    QLabel* rows[][2] = {{txEMailLabel, txEMail}, {txUrlLabel, txUrl}, {txCheckUpdateLabel, txCheckUpdate}};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(rows[r][0], r, 0);
        grid->addWidget(rows[r][1], r, 1);
    }
    grid->setColumnStretch(1, 1);
    return grid;
}

QHBoxLayout* TKvAboutBox::MakeOkRow()
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btOk);
    return row;
}

// Call it once per box, since it installs the dialog's own layout and a widget accepts only one.
// The icon stands left of the texts, the logo above both; extra may be null and is then left out.
void TKvAboutBox::BuildClassicLayout(QLabel* icon, QLabel* logo, QLabel* name, QWidget* extra)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->addWidget(logo);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(txVersion);
    texts->addSpacing(8);
    texts->addLayout(MakeLinkGrid());
    texts->addSpacing(8);
    if (extra)
        texts->addWidget(extra);
    texts->addWidget(txLegal);
    top->addLayout(texts, 1);
    outer->addLayout(top);
    outer->addLayout(MakeOkRow());
}

void TKvAboutBox::ShowPicture(QLabel* image, const QPixmap& picture)
{
    image->setPixmap(picture);
    // A hidden label takes no room in the layout, so a missing picture leaves no hole.
    image->setVisible(!picture.isNull());
}

// Has to run after the base Fill, which would hide the link again. Without a ProjectIdent there is
// nothing to ask for, so link and caption stay hidden.
void TKvAboutBox::ShowUpdateLink(const TKvProjectInfo& info)
{
    const bool offered = !info.ProjectIdent.isEmpty();
    SetLink(txCheckUpdate, offered ? QString::fromUtf8("prüfen ob eine neuere Version vorliegt") : QString(),
            "https://" + info.UpdateCheckUrl());
    txCheckUpdateLabel->setVisible(offered);
}

void TKvAboutBox::PlaceFor(QWidget* owner)
{
    // The size must be settled first, since the position depends on it. The frame margins are
    // added because size() leaves out the title bar and borders.
    adjustSize();
    const QPoint p = KvAboutBoxPos(owner, size().grownBy(KvFrameMargins(this)));
    KvPlaceInWorkArea(this, p, KvWorkAreaAt(p), 50);
}

TwKelvraAbout::TwKelvraAbout(QWidget* owner) : TKvAboutBox(owner)
{
    imLogo = new QLabel(this);
    imAppIcon = new QLabel(this);
    imAppIcon->setFixedSize(32, 32);
    txName = MakeNameLabel(this);
    BuildClassicLayout(imAppIcon, imLogo, txName, nullptr);
    setMinimumWidth(360);
}

// The update link is not turned on here, so it stays hidden as the base left it. The icon is the
// program's own, not ProjectIcon as in the other boxes.
void TwKelvraAbout::Fill(const TKvProjectInfo& info)
{
    TKvAboutBox::Fill(info);
    ShowPicture(imLogo, info.ProjectLogo);
    imAppIcon->setPixmap(KvProgramIcon().pixmap(32, 32));
    txName->setText(info.ProjectName());
    setWindowTitle(Translator()->Text("About") + " " + info.ProjectName());
}
