// File names shown as text: never taken for markup, never turned around.
#include "app/diff/vy_diff.h"
#include "app/documents/vy_tabs.h"
#include "app/project/vy_projFiles.h"
#include "app/window/vy_main.h"
#include "shared/kl_msgbx.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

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
