// File names shown as text: never taken for markup, never turned around.
#include "app/dbase/vy_dbase.h"
#include "app/diff/vy_diff.h"
#include "app/documents/vy_tabs.h"
#include "app/project/vy_projFiles.h"
#include "app/vy_class.h"
#include "app/window/vy_main.h"
#include "shared/kl_msgbx.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/support/DbfFixture.h"
#include "tests/support/MenuText.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const std::string kMarkup = "n<script>alert(1)<.script>.zz9";
const std::string kReversed = "rlo\xE2\x80\xAEtxt.exe";
const char* const kReversedShown = "rlo\\xE2\\x80\\xAEtxt.exe";

// What the label shows: its text, or what is left of it when the label takes it for markup.
QString Shown(const QLabel& label)
{
    const bool markup = label.textFormat() == Qt::RichText ||
                        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!markup)
        return label.text();
    QTextDocument d;
    d.setHtml(label.text());
    return d.toPlainText();
}

QString ToolTipShown(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument d;
    d.setHtml(tip);
    return d.toPlainText();
}

// Names from others, with what a menu, a tab and a caption must show of them.
struct TOddName {
    std::string name;
    std::string shown;
};
const TOddName kOddNames[] = {
    {"&", "&"},
    {"a&&b", "a&&b"},
    {kReversed, kReversedShown},
    {"zeile\nzwei", "zeile\\x0Azwei"},
    {"ung\xFCltig", "ung\\xFCltig"},
};

// The folder's clean-up goes through QString names, which lose the invalid byte.
void RemoveOddFiles(const TempDir& dir, std::initializer_list<const char*> suffixes)
{
    for (const TOddName& n : kOddNames)
        for (const char* suffix : suffixes)
            ::unlink(dir.File(n.name + suffix).c_str());
}

} // namespace

// The status bar showed ".../n" for a file named "n<script>alert(1)<.script>.zz9", and a tab
// "rloexe.txt" for one that turns itself around.
TEST_F(MainWindowTest, TheStatusBarAndTheTabShowAFilesNameAsItIs)
{
    TwTessivoMain& w = Open();
    for (const std::string& name : {kMarkup, kReversed}) {
        const std::string file = dir.Write(name, "x\n");
        w.OpenFile(file, false);
        const QString expected = name == kReversed ? QString::fromStdString(dir.Path() + "/" + kReversedShown)
                                                   : QString::fromStdString(file);
        EXPECT_EQ(Shown(*w.sbStatus->Panel(3)), expected) << name;
        EXPECT_EQ(w.ActiveEditorSheet()->ShownCaption(), QFileInfo(expected).fileName()) << name;
    }
}

// The comparison's labels and tool tips, and the project's list, show names as the file
// manager does.
TEST(NamesAsText, ComparisonLabelsAndTheProjectListShowNamesAsTheyAre)
{
    TempDir dir;
    TfrTextDiff frame;
    const std::string left = dir.Write(kMarkup, "a"), right = dir.Write(kReversed, "b");
    frame.LoadFiles(left, right);
    frame.resize(1600, 400);
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(Shown(*frame.LeftLabel()), QString::fromStdString(left));
    EXPECT_EQ(ToolTipShown(frame.LeftLabel()->toolTip()), QString::fromStdString(left));
    EXPECT_EQ(Shown(*frame.RightLabel()), QString::fromStdString(dir.Path() + "/" + kReversedShown));

    TProjectFilesModel files;
    files.SetFiles({left, right, "/anderswo/" + kReversed}, dir.Path());
    auto row = [&](int r, int role) { return files.data(files.index(r), role).toString(); };
    EXPECT_EQ(row(1, Qt::DisplayRole).toStdString(), kReversedShown);
    EXPECT_EQ(row(2, Qt::DisplayRole).toStdString(), std::string("/anderswo/") + kReversedShown);
    EXPECT_EQ(ToolTipShown(row(0, Qt::ToolTipRole)), QString::fromStdString(left));
}

// A headline names what a dialog is about, an address or a file: as text.
TEST(NamesAsText, AHeadlineIsText)
{
    auto box = CreateMessageBox("http://h/<b>x</b>", "Text", mmMessage, mkInformation, {bnOk}, 0);
    EXPECT_EQ(Shown(*box->txHeadline), "http://h/<b>x</b>");
}

// A recent file's entry showed "a&b" as "ab" with a shortcut letter b, and a name turned around
// or broken over two lines; the tab of what it opens too, and a dBase tab's.
TEST_F(MainWindowTest, RecentFilesAndTheirTabsShowOddNamesAsTheyAre)
{
    TwTessivoMain& w = Open();
    const std::string folder = dir.Path() + "/";
    for (const TOddName& n : kOddNames) {
        const std::string file = dir.Write(n.name, "inhalt\n");
        w.AddToFileMRU(file);
        for (QMenu* menu : {w.miMRU, w.pmOpenMRU}) {
            emit menu->aboutToShow();
            ASSERT_FALSE(menu->actions().empty());
            const TMenuTextShown entry = MenuTextShown(menu->actions().front()->text());
            EXPECT_EQ(entry.text, "1 " + folder + n.shown) << n.name;
            EXPECT_EQ(entry.shortcuts, "1") << n.name;
        }
        w.miMRU->actions().front()->trigger();
        TEditorTabSheet* sheet = w.ActiveEditorSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->FileName(), file) << n.name;
        EXPECT_EQ(sheet->Caption().toStdString(), n.shown) << n.name;
        EXPECT_EQ(sheet->ShownCaption().toStdString(), n.shown) << n.name;

        using namespace dbf_fixture;
        const std::vector<FieldSpec> fields = {{"NAME", 'C', 4, 0}};
        w.OpenDocument(dir.Write(n.name + ".dbf", Table(fields, {Rec(fields, false, {"eins"})})));
        auto* table = dynamic_cast<TdBaseTabSheet*>(w.ActiveSheet());
        ASSERT_NE(table, nullptr) << n.name;
        EXPECT_EQ(table->Caption().toStdString(), n.shown + ".dbf") << n.name;
    }
    Close();
    RemoveOddFiles(dir, {"", ".dbf"});
}

// The same for recent projects: the entry shows the name, and choosing it opens that project.
TEST_F(MainWindowTest, RecentProjectsShowOddNamesAsTheyAreAndOpenThem)
{
    TwTessivoMain& w = Open();
    const std::string folder = dir.Path() + "/";
    for (const TOddName& n : kOddNames) {
        TProject p;
        p.SetTitle("Demo");
        const std::string file = dir.File(n.name + ".vyj");
        p.SaveToFile(file);
        w.AddToProjectMRU(file);
        for (QMenu* menu : {w.miProjectMRU, w.pmProjectMRU}) {
            emit menu->aboutToShow();
            ASSERT_FALSE(menu->actions().empty());
            const TMenuTextShown entry = MenuTextShown(menu->actions().front()->text());
            EXPECT_EQ(entry.text, "1 " + folder + n.shown + ".vyj") << n.name;
            EXPECT_EQ(entry.shortcuts, "1") << n.name;
        }
        w.miProjectMRU->actions().front()->trigger();
        EXPECT_TRUE(w.ProjectOpen()) << n.name;
        EXPECT_EQ(w.Project().FileName(), file) << n.name;
    }
    Close();
    RemoveOddFiles(dir, {".vyj", ".vyd"});
}
