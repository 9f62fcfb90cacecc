// Project and version information, the links and the about boxes.
#include "shared/kl_about.h"

#include "shared/kl_abou2.h"
#include "shared/kl_abou3.h"
#include "shared/kl_lang.h"
#include "shared/kl_msgbx.h"
#include "platform/Themes.h"
#include "tests/shared/test_kl_forms.h"
#include "tests/support/Contrast.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// Records the links that would be opened.
class RecordedLinks {
public:
    // The hook is one global and the lambda holds this object's address, so keep one recorder at a
    // time and do not copy or move it.
    RecordedLinks() { KvOpenUrlHook = [this](const QUrl& u) { urls.push_back(u.toString().toStdString()); }; }
    // Without the reset, a link opened by a later test would call into a destroyed recorder.
    ~RecordedLinks() { KvOpenUrlHook = nullptr; }
    std::vector<std::string> urls;
};

void ClickLink(QLabel* link)
{
    // Raises the label's own signal with its stored address, so no mouse event or visible window
    // is needed. A label without the property would send an empty string.
    emit link->linkActivated(link->property("url").toString());
}
} // namespace

TEST(ProjectInfo, VersionText)
{
    // The minor number is padded to two digits and a build of 0 is left out. In a release
    // candidate the build moves behind the suffix: 3, 0, 2 gives "3.00 RC2" and not "3.00.2 RC".
    struct Case {
        uint16_t major, minor, build;
        TKelvraReleaseType release;
        const char* text;
    } cases[] = {
        {2, 5, 0, rtFinalRelease, "2.05"},       {2, 35, 0, rtFinalRelease, "2.35"},
        {1, 10, 7, rtFinalRelease, "1.10.7"},    {1, 5, 3, rtBetaRelease, "1.05.3 beta"},
        {1, 2, 0, rtAlphaRelease, "1.02 alpha"}, {3, 0, 2, rtReleaseCandidate, "3.00 RC2"},
        {3, 0, 0, rtReleaseCandidate, "3.00 RC"},
    };
    for (const auto& c : cases) {
        TKvProjectInfo p;
        p.VersionMajor = c.major;
        p.VersionMinor = c.minor;
        p.VersionBuild = c.build;
        p.VersionRelease = c.release;
        EXPECT_EQ(p.VersionText(), c.text);
    }
}

TEST(ProjectInfo, HomepageAndUpdateCheckOpenOverHttps)
{
    RecordedLinks links;
    TKvProjectInfo p;
    p.ProjectIdent = "tsvo";
    p.VersionMajor = 2;
    p.VersionMinor = 5;
    p.VersionBuild = 9;
    // The query carries major and padded minor only; build 9 must not show up in it.
    EXPECT_EQ(p.UpdateCheckUrl(), QString(KelvraWebHost) + "/vercheck.php?product=tsvo&version=2.05");
    p.OpenUpdateCheck();
    p.OpenHomepage();
    // The links are compared as a sequence, so the update check has to come before the homepage,
    // as called above.
    EXPECT_EQ(links.urls, (std::vector<std::string>{
                              "https://" + std::string(KelvraWebHost) + "/vercheck.php?product=tsvo&version=2.05",
                              "https://" + std::string(KelvraWebHost)}));
}

TEST(VersionInfo, FileVersionSplitsAtDotsOrCommas)
{
    // Two kinds of missing value are told apart. A text without any separator, such as "235", puts
    // this placeholder in all four parts, while "2.35" is split and leaves the parts it lacks
    // empty.
    const QString na = "<info not available>";
    struct Case {
        const char* fileVersion;
        QString major, minor, release, build;
    } cases[] = {
        {"2.35.0.0", "2", "35", "0", "0"}, {"2,35,1,7", "2", "35", "1", "7"},
        {"2.35", "2", "35", "", ""},       {"235", na, na, na, na},
        {"", na, na, na, na},
    };
    for (const auto& c : cases) {
        TkvVersionInfo v;
        v.SetFileVersion(c.fileVersion);
        EXPECT_EQ(v.MajorVersion, c.major) << c.fileVersion;
        EXPECT_EQ(v.MinorVersion, c.minor) << c.fileVersion;
        EXPECT_EQ(v.Release, c.release) << c.fileVersion;
        EXPECT_EQ(v.Build, c.build) << c.fileVersion;
    }
}

TEST(VersionInfo, OwnProgramHasTheBuildsVersionOtherFilesNone)
{
    TkvVersionInfo own;
    EXPECT_EQ(own.ProductName, "tessivo");
    // Three dots mean four parts, even when the product version has fewer.
    EXPECT_EQ(own.FileVersion.count('.'), 3);
    EXPECT_TRUE(own.FileVersion.startsWith(own.ProductVersion));   // "1.0" -> "1.0.0.0"
    TkvVersionInfo other;
    // A shell carries no version information of this kind, so each field read from it falls back
    // to the placeholder.
    other.ReadVersionInfo("/bin/sh");
    EXPECT_EQ(other.ProductName, "<info not available>");
    EXPECT_EQ(other.MajorVersion, "<info not available>");
}

TEST(ProjectInfo, LoadedTakesVersionInformationAndNamesTheMessageBoxes)
{
    TKvProjectInfo p;
    p.SetProjectName("tessivo");
    p.VersionMajor = 2;
    TkvVersionInfo v;
    v.ProductName = "kelvraTest";
    v.SetFileVersion("2.35.0.0");
    p.LoadedFrom(v);
    EXPECT_EQ(p.VersionText(), "2.35");
    EXPECT_EQ(p.ProjectName(), "kelvraTest");
    EXPECT_EQ(MessageBoxTitle, "kelvraTest");

    TKvProjectInfo designed;
    designed.SetProjectName("tessivo");
    designed.VersionMajor = 2;
    designed.VersionMinor = 1;
    TkvVersionInfo none;
    none.ReadVersionInfo("/bin/sh");
    // Here the information holds only placeholders. They must not overwrite the project, so 2.01
    // and the name set above stay.
    designed.LoadedFrom(none);
    EXPECT_EQ(designed.VersionText(), "2.01");
    EXPECT_EQ(designed.ProjectName(), "tessivo");

    TKvProjectInfo fromBuild;
    // With this flag Loaded fetches the running program's own version information. No name is set
    // beforehand, so the one checked below can only come from there.
    fromBuild.UseVersionInfo = true;
    fromBuild.Loaded();
    EXPECT_EQ(fromBuild.ProjectName(), "tessivo");
    EXPECT_EQ(MessageBoxTitle, "tessivo");
    // The title is a global that outlives the test; clearing it keeps the name out of tests that
    // run later.
    MessageBoxTitle.clear();
}

TEST(AboutBox, StaysFiftyPixelsInsideTheWorkArea)
{
    const QRect area = KvWorkAreaAt(QPoint(0, 0));
    QWidget owner;
    // The owner sits in the bottom right corner, where a box offset from it would leave the
    // screen, so placement has to pull the box back.
    owner.setGeometry(area.right() - 60, area.bottom() - 40, 50, 30);
    for (QMargins frame : {QMargins(), QMargins(4, 24, 4, 4)}) {
        // Stands in for the window manager's frame, once absent and once with a 24 pixel title
        // bar, so that the result does not depend on the desktop.
        KvFrameMarginsForTest = frame;
        TwKelvraAboutV3 box;
        box.PlaceFor(&owner);
        // x() is the outer edge of the frame but width() is the inside only, so both side margins
        // are added. The right edge is built from left and width because QRect::right() is one
        // pixel less.
        EXPECT_EQ(box.x() + frame.left() + box.width() + frame.right(), area.left() + area.width() - 50);
        EXPECT_EQ(box.y() + frame.top() + box.height() + frame.bottom(), area.top() + area.height() - 50);
    }
    // The override is global too and would shift the windows of later tests.
    KvFrameMarginsForTest.reset();

    QWidget far;
    far.setGeometry(area.left() + 10, area.top() + 20, 800, 600);
    TwKelvraAbout small;
    small.PlaceFor(&far);
    // This owner is near the top left with room to spare, so the box keeps its plain offset of 50
    // pixels from the owner's frame.
    EXPECT_EQ(small.pos(), far.frameGeometry().topLeft() + QPoint(50, 50));
}

TEST(AboutBox, ThirdBoxShowsProjectAndOffersTheUpdateCheck)
{
    RecordedLinks links;
    TKvProjectInfo p;
    p.SetProjectName("tessivo");
    p.ProjectIdent = "tsvo";
    p.VersionMajor = 2;
    p.AboutDialogStyle = adVersion3;
    QString caption, name1, name2, version;
    bool updateShown = false;
    ScriptedModal script([&](QDialog& d) {
        // A cast to a reference throws when another box comes up, so a wrong dialog style cannot
        // pass unnoticed.
        auto& box = dynamic_cast<TwKelvraAboutV3&>(d);
        caption = box.windowTitle();
        name1 = box.txName1->text();
        name2 = box.txName2->text();
        version = box.txVersion->text();
        // Asks whether the label would show once the dialog does, so the answer does not depend on
        // the dialog being on screen already.
        updateShown = box.txCheckUpdate->isVisibleTo(&d);
        ClickLink(box.txCheckUpdate);
        ClickLink(box.txEMail);
        ClickLink(box.txUrl);
        return AnswerWithKey(d, Qt::Key_Escape);
    });
    // The script runs inside this call while the box is open. What it needs is copied to the
    // locals above, and the checks wait until the call is back.
    p.ShowAbout();
    EXPECT_EQ(caption, "Info über tessivo");
    EXPECT_EQ(name1, "kelvra");
    EXPECT_EQ(name2, "tessivo");
    EXPECT_EQ(version, "Version 2.00");
    EXPECT_TRUE(updateShown);
    const std::string host = KelvraWebHost;
    // One entry for each click, in click order. The mail address goes through the same hook as the
    // web links, with its mailto scheme.
    EXPECT_EQ(links.urls, (std::vector<std::string>{"https://" + host + "/vercheck.php?product=tsvo&version=2.00",
                                                    "mailto:" + std::string(KelvraSupportEMail), "https://" + host}));
    // Drops the leading "kelvra", which the box shows in a label of its own; a name without it,
    // like tessivo above, is shown whole.
    EXPECT_EQ(TwKelvraAboutV3::ProductPart("kelvraEdit"), "Edit");
    MessageBoxTitle.clear();
}

TEST(AboutBox, FirstAndSecondBoxCaptionsAndUpdateLink)
{
    // The update link needs both a style that offers it and a project ident: the first style hides
    // it even with an ident, the other two hide it when the ident is empty.
    struct Case {
        TKvProjectInfoAboutDialogStyle style;
        const char* ident;
        bool update;
    } cases[] = {{adVersion1, "tsvo", false}, {adVersion2, "tsvo", true}, {adVersion2, "", false},
                 {adVersion3, "", false}};
    for (const auto& c : cases) {
        TKvProjectInfo p;
        p.SetProjectName("tessivo");
        p.ProjectIdent = c.ident;
        p.AboutDialogStyle = c.style;
        QString caption;
        // Starts as the opposite of the expected value, so the check fails if the script did not
        // run.
        bool update = !c.update;
        ScriptedModal script([&](QDialog& d) {
            auto& box = dynamic_cast<TKvAboutBox&>(d);
            caption = box.windowTitle();
            update = box.txCheckUpdate->isVisibleTo(&d);
            return int(mrOk);
        });
        p.ShowAbout();
        EXPECT_EQ(caption, "Info über tessivo") << c.style;
        EXPECT_EQ(update, c.update) << c.style << c.ident;
    }
    MessageBoxTitle.clear();
}

TEST(AboutBox, ProgramFileProperties)
{
    const std::string self = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    const QString text = TwKelvraAboutV2::ProgramFileProperties(self);
    // Tied to the file name of the test program; renaming that target breaks this line.
    EXPECT_TRUE(text.contains("Datei: tests_shared")) << text.toStdString();
    EXPECT_TRUE(text.contains("Bytes"));
    // A missing file is reported in the text itself and not by an exception.
    EXPECT_TRUE(TwKelvraAboutV2::ProgramFileProperties("/gibt/es/nicht").contains("nicht gefunden"));
}

// The first box shows the program's own icon, the same picture the windows carry.
TEST(AboutBox, FirstBoxShowsTheProgramIcon)
{
    TKvProjectInfo p;
    p.SetProjectName("tessivo");
    TwKelvraAbout box;
    box.Fill(p);
    const QImage icon = box.imAppIcon->pixmap().toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    // QImage counts pictures of different formats as unequal, so the expected icon is brought to
    // the label's format before the comparison.
    EXPECT_EQ(icon, KvProgramIcon().pixmap(32, 32).toImage().convertToFormat(icon.format()));
    MessageBoxTitle.clear();
}

// Each text of each box stands out from the ground it is drawn on, in every theme: the third
// box's white body and the others' themed one alike, links included.
TEST(AboutBox, EveryTextReadsInEveryTheme)
{
    // ApplyTheme changes the palette of the whole application; this copy is put back at the end so
    // later tests draw in the usual colours.
    const QPalette screen = QApplication::palette();
    int boxes = 0, measured = 0;
    for (const std::string& theme : ThemeNames()) {
        ApplyTheme(theme);
        for (TKvProjectInfoAboutDialogStyle style : {adVersion1, adVersion2, adVersion3}) {
            TKvProjectInfo p;
            p.SetProjectName("tessivo");
            p.ProjectIdent = "tsvo";
            p.AboutDialogStyle = style;
            ScriptedModal script([&](QDialog& d) {
                auto& box = dynamic_cast<TKvAboutBox&>(d);
                ++boxes;
                d.show();
                // Lets the pending layout and paint events run, so that the labels have their
                // final places before the picture is taken.
                QApplication::processEvents();
                const QImage shot = d.grab().toImage();
                for (QLabel* text : {box.txVersion, box.txEMailLabel, box.txEMail, box.txUrlLabel, box.txUrl,
                                     box.txCheckUpdateLabel, box.txCheckUpdate, box.txLegal}) {
                    // Boxes leave out some labels, such as the update link in the first style. A
                    // hidden label has no ink to measure.
                    if (!text->isVisibleTo(&d))
                        continue;
                    ++measured;
                    // The label's corner is mapped into dialog coordinates, because the picture
                    // covers the whole dialog.
                    const TInk ink = InkOn(shot, QRect(text->mapTo(&d, QPoint()), text->size()));
                    // 4.5 is the contrast ratio that WCAG asks of normal sized text at level AA.
                    EXPECT_GE(ink.contrast, 4.5) << theme << " box " << style + 1 << " \"" << text->text().toStdString()
                                                 << "\": " << ink.ink.name().toStdString() << " on "
                                                 << ink.ground.name().toStdString();
                }
                return int(mrOk);
            });
            p.ShowAbout();
        }
    }
    // Every box came up, and each showed its version and its legal text at least.
    EXPECT_EQ(boxes, static_cast<int>(ThemeNames().size()) * 3);
    EXPECT_GE(measured, boxes * 2);
    QApplication::setPalette(screen);
    MessageBoxTitle.clear();
}
