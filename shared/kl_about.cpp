// Project and version information, link opening, the about boxes' base and the first box.
#include "shared/kl_about.h"

#include "shared/kl_abou2.h"
#include "shared/kl_abou3.h"
#include "shared/kl_forms.h"
#include "shared/kl_lang.h"
#include "shared/kl_msgbx.h"

#include <QApplication>
#include <QDesktopServices>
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
#define TX_PROJECT_NAME "tessivo"
#endif
#ifndef TX_PROJECT_VERSION
#define TX_PROJECT_VERSION "0.0"
#endif

// Placeholders on a reserved name until the maker's real host is known.
const char* const KelvraWebHost = "www.kelvra.example";
const char* const KelvraSupportEMail = "support@kelvra.example";
const char* const KelvraLegalNotice = "Copyright © kelvra. Alle Rechte vorbehalten.";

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

std::string TwoDigits(int v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// The number in a text, or the old value when the text is none (or too large).
uint16_t NumberOr(const std::string& text, uint16_t old)
{
    bool ok = false;
    const int v = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok && v >= 0 && v <= 0xFFFF ? static_cast<uint16_t>(v) : old;
}

} // namespace

TkvVersionInfo::TkvVersionInfo(QObject* owner) : QObject(owner)
{
    ReadVersionInfo(QCoreApplication::applicationFilePath().toStdString());
}

void TkvVersionInfo::ReadVersionInfo(const std::string& fileName)
{
    const QString program = QCoreApplication::applicationFilePath();
    const bool own = !program.isEmpty() &&
                     QFileInfo(QString::fromStdString(fileName)).canonicalFilePath() ==
                         QFileInfo(program).canonicalFilePath();
    if (!own) {
        for (std::string* s : {&CompanyName, &FileDescription, &FileVersion, &Internalname, &LegalCopyright,
                               &LegalTradeMarks, &OriginalFilename, &ProductName, &ProductVersion, &Comments,
                               &MajorVersion, &MinorVersion, &Release, &Build})
            *s = kNotAvailable;
        return;
    }
    // The build's values stand in for the version resource.
    std::string version = TX_PROJECT_VERSION;
    for (int dots = int(std::count(version.begin(), version.end(), '.')); dots < 3; ++dots)
        version += ".0";
    CompanyName = "kelvra";
    FileDescription = "tessivo Text- und Quelltexteditor";
    Internalname = "tsvo";
    LegalCopyright = KelvraLegalNotice;
    LegalTradeMarks.clear();
    OriginalFilename = QFileInfo(program).fileName().toStdString();
    ProductName = TX_PROJECT_NAME;
    ProductVersion = TX_PROJECT_VERSION;
    Comments.clear();
    SetFileVersion(version);
}

void TkvVersionInfo::SetFileVersion(const std::string& fileVersion)
{
    FileVersion = fileVersion;
    const char sep = fileVersion.find('.') != std::string::npos ? '.'
                     : fileVersion.find(',') != std::string::npos ? ','
                                                                 : '\0';
    if (sep == '\0') {
        MajorVersion = MinorVersion = Release = Build = kNotAvailable;
        return;
    }
    std::string* parts[] = {&MajorVersion, &MinorVersion, &Release, &Build};
    for (std::string* p : parts)
        p->clear();
    std::size_t start = 0;
    for (std::string* p : parts) {
        if (start > fileVersion.size())
            break;
        std::size_t end = fileVersion.find(sep, start);
        *p = fileVersion.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? fileVersion.size() + 1 : end + 1;
    }
}

TKvProjectInfo::TKvProjectInfo(QObject* owner)
    : QObject(owner), ProjectHomepage(KelvraWebHost), SupportEMail(KelvraSupportEMail),
      SupportHomepage(KelvraWebHost)
{
}

void TKvProjectInfo::SetProjectName(const std::string& name)
{
    if (name == projectName_)
        return;
    projectName_ = name;
    MessageBoxTitle = name;
}

void TKvProjectInfo::Loaded()
{
    if (UseVersionInfo) {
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
    if (!info.ProductName.empty() && info.ProductName != kNotAvailable)
        SetProjectName(info.ProductName);
    MessageBoxTitle = projectName_;
}

std::string TKvProjectInfo::VersionText() const
{
    std::string s = std::to_string(VersionMajor) + "." + TwoDigits(VersionMinor);
    const std::string build = VersionBuild != 0 ? std::to_string(VersionBuild) : std::string();
    switch (VersionRelease) {
    case rtFinalRelease: return build.empty() ? s : s + "." + build;
    case rtAlphaRelease: return (build.empty() ? s : s + "." + build) + " alpha";
    case rtBetaRelease: return (build.empty() ? s : s + "." + build) + " beta";
    case rtReleaseCandidate: return s + " RC" + build;
    }
    return s;
}

std::string TKvProjectInfo::UpdateCheckUrl() const
{
    const QByteArray ident = QUrl::toPercentEncoding(QString::fromStdString(ProjectIdent));
    return ProjectHomepage + "/vercheck.php?product=" + ident.toStdString() + "&version=" +
           std::to_string(VersionMajor) + "." + TwoDigits(VersionMinor);
}

void TKvProjectInfo::OpenHomepage() const
{
    KvOpenUrl(QString::fromStdString("https://" + ProjectHomepage));
}

void TKvProjectInfo::OpenUpdateCheck() const
{
    KvOpenUrl(QString::fromStdString("https://" + UpdateCheckUrl()));
}

void TKvProjectInfo::ShowAbout()
{
    QWidget* owner = qobject_cast<QWidget*>(parent());
    if (!owner)
        owner = KvMainWindow();
    std::unique_ptr<TKvAboutBox> box;
    switch (AboutDialogStyle) {
    case adVersion1: box = std::make_unique<TwKelvraAbout>(owner); break;
    case adVersion2: box = std::make_unique<TwKelvraAboutV2>(owner); break;
    case adVersion3: box = std::make_unique<TwKelvraAboutV3>(owner); break;
    }
    box->Fill(*this);
    box->PlaceFor(owner);
    KvShowModal(*box);
}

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
    translator_->AddText("About", {"Info über", "About"});
    translator_->Loaded();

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
    l->setOpenExternalLinks(false);
    connect(l, &QLabel::linkActivated, l, [](const QString& url) { KvOpenUrl(url); });
    return l;
}

void TKvAboutBox::SetLink(QLabel* link, const QString& text, const QString& url)
{
    link->setVisible(!text.isEmpty());
    link->setProperty("url", url);
    link->setText(QString("<a href=\"%1\" style=\"color:#0000ff; text-decoration:underline\">%2</a>")
                      .arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
}

void TKvAboutBox::Fill(const TKvProjectInfo& info)
{
    txVersion->setText(QString::fromStdString("Version " + info.VersionText()));
    const QString mail = QString::fromStdString(info.SupportEMail);
    SetLink(txEMail, mail, "mailto:" + mail);
    txEMailLabel->setVisible(!mail.isEmpty());
    const QString home = QString::fromStdString(info.SupportHomepage);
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
    big.setPointSizeF(big.pointSizeF() * 1.6);
    l->setFont(big);
    return l;
}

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
    image->setVisible(!picture.isNull());
}

void TKvAboutBox::ShowUpdateLink(const TKvProjectInfo& info)
{
    const bool offered = !info.ProjectIdent.empty();
    SetLink(txCheckUpdate, offered ? QString::fromUtf8("prüfen ob eine neuere Version vorliegt") : QString(),
            QString::fromStdString("https://" + info.UpdateCheckUrl()));
    txCheckUpdateLabel->setVisible(offered);
}

void TKvAboutBox::PlaceFor(QWidget* owner)
{
    adjustSize();
    const QPoint p = KvAboutBoxPos(owner, size());
    const QRect inner = KvWorkAreaAt(p).adjusted(50, 50, -50, -50);
    move(KvClampToWorkArea(QRect(p, size()), inner));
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

void TwKelvraAbout::Fill(const TKvProjectInfo& info)
{
    TKvAboutBox::Fill(info);
    ShowPicture(imLogo, info.ProjectLogo);
    const QIcon icon = QApplication::windowIcon();
    imAppIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(32, 32));
    txName->setText(QString::fromStdString(info.ProjectName()));
    setWindowTitle(QString::fromStdString(Translator()->Text("About") + " " + info.ProjectName()));
}
