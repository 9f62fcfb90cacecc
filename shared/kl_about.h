// TKvProjectInfo: a product's about data, its version text and update-check address, and the
// three about boxes; TkvVersionInfo: the running program's version information;
// TwKelvraAbout: the first about box, and the base the other two share.
// Everything these show is a QString; only file names are std::string (file-system bytes).
#pragma once
#include <QDialog>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QUrl;
class TKvProjectInfo;
class TkvTranslator;

// The maker's web host and support address: every link of the about boxes starts here.
extern const char* const KelvraWebHost;
extern const char* const KelvraSupportEMail;
extern const char* const KelvraLegalNotice;

// Opens a link with the desktop's handler; failures are not reported. Tests install a hook.
extern std::function<void(const QUrl&)> KvOpenUrlHook;
void KvOpenUrl(const QString& url);

enum TKelvraReleaseType { rtFinalRelease, rtAlphaRelease, rtBetaRelease, rtReleaseCandidate };
enum TKvProjectInfoAboutDialogStyle { adVersion1, adVersion2, adVersion3 };

class TkvVersionInfo : public QObject {
    Q_OBJECT
public:
    // Reads the information of the running program.
    explicit TkvVersionInfo(QObject* owner = nullptr);

    // The running program carries the build's version information; any other file has none,
    // and then every text is "<info not available>".
    void ReadVersionInfo(const std::string& fileName);
    // Splits at "." (at "," when there is no ".") into the four version parts.
    void SetFileVersion(const QString& fileVersion);

    QString CompanyName, FileDescription, FileVersion, Internalname, LegalCopyright,
        LegalTradeMarks, OriginalFilename, ProductName, ProductVersion, Comments, MajorVersion,
        MinorVersion, Release, Build;
};

class TKvProjectInfo : public QObject {
    Q_OBJECT
public:
    explicit TKvProjectInfo(QObject* owner = nullptr);

    const QString& ProjectName() const { return projectName_; }
    // Also the caption of the message boxes.
    void SetProjectName(const QString& name);
    QString ProjectIdent;
    QPixmap ProjectLogo;
    QPixmap ProjectIcon;
    QString ProjectHomepage;       // a host name without scheme
    uint16_t VersionMajor = 0;
    uint16_t VersionMinor = 0;
    uint16_t VersionBuild = 0;
    TKelvraReleaseType VersionRelease = rtFinalRelease;
    QString SupportEMail;
    QString SupportHomepage;
    TKvProjectInfoAboutDialogStyle AboutDialogStyle = adVersion1;
    bool UseVersionInfo = false;

    // After the properties are set: takes the version information when asked to, and gives
    // the message boxes the project name.
    void Loaded();
    void LoadedFrom(const TkvVersionInfo& info);

    QString VersionText() const;        // "2.05", "1.05.3 beta", "3.00 RC2"
    QString UpdateCheckUrl() const;     // without scheme
    void OpenHomepage() const;
    void OpenUpdateCheck() const;
    void ShowAbout();

private:
    QString projectName_;
};

// What the three about boxes share: caption, placement, the links and the "Ok" button.
class TKvAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TKvAboutBox(QWidget* owner);

    // Fills the texts from the project; subclasses add their pictures and captions.
    virtual void Fill(const TKvProjectInfo& info);
    // Owner's position plus 50 (else centred), then 50 px inside the work area.
    void PlaceFor(QWidget* owner);

    QLabel* txVersion = nullptr;
    QLabel* txEMailLabel = nullptr;
    QLabel* txEMail = nullptr;
    QLabel* txUrlLabel = nullptr;
    QLabel* txUrl = nullptr;
    QLabel* txCheckUpdateLabel = nullptr;
    QLabel* txCheckUpdate = nullptr;
    QLabel* txLegal = nullptr;
    QPushButton* btOk = nullptr;

protected:
    static QLabel* MakeLink(QWidget* parent);
    // Sets a link's text and address; an empty text hides it.
    static void SetLink(QLabel* link, const QString& text, const QString& url);
    // Building blocks of the boxes' layouts.
    static QLabel* MakeNameLabel(QWidget* parent);
    QGridLayout* MakeLinkGrid();          // e-mail, homepage and update rows
    QHBoxLayout* MakeOkRow();
    // The first two boxes: icon at the left; logo, name, version, links, extra line, notice.
    void BuildClassicLayout(QLabel* icon, QLabel* logo, QLabel* name, QWidget* extra);
    // The logo or icon when the project has one, else hidden.
    static void ShowPicture(QLabel* image, const QPixmap& picture);
    // The update-check link, offered when the project has an identifier.
    void ShowUpdateLink(const TKvProjectInfo& info);
    // The translator of the first two boxes.
    TkvTranslator* Translator() const { return translator_; }

private:
    TkvTranslator* translator_ = nullptr;
};

// The top-left of an about box for its owner: a window's position plus 50, a control's client
// point (50, 50), without an owner the main window's plus 50, else centred on the work area.
QPoint KvAboutBoxPos(QWidget* owner, const QSize& size);

class TwKelvraAbout : public TKvAboutBox {
    Q_OBJECT
public:
    explicit TwKelvraAbout(QWidget* owner = nullptr);
    void Fill(const TKvProjectInfo& info) override;

    QLabel* imLogo = nullptr;
    QLabel* imAppIcon = nullptr;
    QLabel* txName = nullptr;
};
