/*
 * Drives the two-sided text comparison frame and its tab with small temporary files and checks the
 * outcome line by line. The common path is loading two files, starting the comparison, running the
 * event loop until it has ended, and then reading the line infos and the views. A derived frame
 * feeds file names to the open action and collects failure texts, so no dialog appears. Later
 * tests put the frame into a tab or the main window to check focus, status bar and shutdown. The
 * event loop has to run in between, because the result reaches the frame only through it.
 */
#include "app/vy_class.h"
#include "app/diff/vy_diff.h"
#include "highlighters/TxHighlighterURI.h"
#include "shared/dcOutPanel.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <deque>
#include <thread>

// Fixture files end without a line break: a final break would give both views an empty last line.
namespace {

// Returns as soon as the frame reports no running comparison, so it is also true when none was
// started or when one failed. False means only that 60 seconds went by.
bool WaitCompared(TfrTextDiff& frame)
{
    QElapsedTimer t;
    t.start();
    // The result is delivered as an event, so sleeping alone would wait for the full 60 seconds.
    // The short sleep keeps the loop from taking a whole core away from the comparison.
    while (frame.Comparing() && t.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !frame.Comparing();
}

// The frame with the open dialog and the failure box replaced.
class TTestDiffFrame : public TfrTextDiff {
public:
    // File names for the replaced dialog, used up from the front, one for each call. An empty
    // queue acts like a cancelled dialog.
    std::deque<std::string> chosen;
    // Texts the frame wanted to tell the user, in order. Tests without an expected failure check
    // that this stays empty.
    std::vector<std::string> failures;

    // Loads two texts as files and compares them.
    bool CompareTexts(const TempDir& dir, const std::string& left, const std::string& right)
    {
        LoadFiles(dir.Write("l.txt", left), dir.Write("r.txt", right));
        Compare();
        // True says that the comparison ended, not that it succeeded; a failure has to be looked
        // up in failures.
        return WaitCompared(*this);
    }

protected:
    bool ExecuteOpenDialog(std::string& fileName) override
    {
        if (chosen.empty())
            return false;
        fileName = chosen.front();
        chosen.pop_front();
        return true;
    }
    void ReportFailure(const std::string& text) override { failures.push_back(text); }
};

// One aligned line as "left number|right number|kind", kind = for normal, a m d for the colours.
std::vector<std::string> Aligned(const TfrTextDiff& frame)
{
    std::vector<std::string> out;
    const auto& l = frame.LeftInfo();
    const auto& r = frame.RightInfo();
    // An EXPECT, because the ASSERT macros of GoogleTest return without a value and cannot be used
    // in a function that returns one. The loop is therefore bounded by both sizes.
    EXPECT_EQ(l.size(), r.size());
    for (std::size_t i = 0; i < l.size() && i < r.size(); ++i) {
        // Both sides of a row must have the same colour, which is why the kind below can be taken
        // from the left side alone.
        EXPECT_EQ(l[i].Color, r[i].Color) << "line " << i + 1;
        const char* kind = l[i].Color == TfrTextDiff::kAddedColor      ? "a"
                           : l[i].Color == TfrTextDiff::kDeletedColor  ? "d"
                           : l[i].Color == TfrTextDiff::kModifiedColor ? "m"
                                                                       : "=";
        // A filler line has an empty number, so a line found only in the right file reads like
        // "|2|a" and one found only in the left like "2||d".
        out.push_back(l[i].Number + "|" + r[i].Number + "|" + kind);
    }
    return out;
}

// One pair of texts with the rows expected from Aligned, in its notation.
struct TAlignCase {
    const char* name;
    const char* left;
    const char* right;
    std::vector<std::string> aligned;
};
// GoogleTest finds this through the namespace of the type, so it has to stay beside the struct.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const TAlignCase& c, std::ostream* os) { *os << c.name; }

class DiffFrameAlignment : public ::testing::TestWithParam<TAlignCase> {};

TEST_P(DiffFrameAlignment, PairsTheLinesOfBothFiles)
{
    const TAlignCase& c = GetParam();
    TempDir dir;
    TTestDiffFrame frame;
    frame.LoadFiles(dir.Write("l.txt", c.left), dir.Write("r.txt", c.right));
    EXPECT_TRUE(frame.LeftInfo().empty()) << "loading does not compare";
    frame.Compare();
    // Must stop the test on failure: everything below reads a finished result.
    ASSERT_TRUE(WaitCompared(frame));
    EXPECT_EQ(Aligned(frame), c.aligned);
    // The views hold the aligned texts, filler lines empty.
    ASSERT_EQ(frame.LeftEdit()->LineCount(), static_cast<int>(c.aligned.size()));
    // Both counts are asserted, since the loop indexes the line infos by the line count of the
    // view.
    ASSERT_EQ(frame.RightEdit()->LineCount(), static_cast<int>(c.aligned.size()));
    for (int i = 0; i < frame.LeftEdit()->LineCount(); ++i) {
        // The infos count from 0, while LineText and the gutter handler count from 1.
        const TDiffLineInfo& li = frame.LeftInfo()[static_cast<std::size_t>(i)];
        if (li.Number.empty()) {
            EXPECT_EQ(frame.LeftEdit()->LineText(i + 1), "");
        }
        // The mark shows whether the handler wrote anything. For a filler line the expected text
        // is empty, so starting from an empty string would hide a handler that does nothing.
        std::string gutter = "?";
        frame.LeftEdit()->OnGutterGetText(frame.LeftEdit(), i + 1, gutter);
        EXPECT_EQ(gutter, li.Number);
    }
    EXPECT_TRUE(frame.failures.empty());
}

// Indentation and case do not make a difference. When a changed block has unequal sides, lines
// pair from its top: b, c, d against B1 to F1 gives three modified rows and two added ones, so z
// stands at 5 and 7. An empty text has no line at all, so "x" against it is one added row. The
// last case compares characters, not bytes: C3 BC and FC are both ü. Its literals are split before
// "e" because that letter would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiffFrameAlignment,
    ::testing::Values(
        TAlignCase{"IndentAndCaseOnly", "int a;\n  if (b)\n\treturn C;", "INT A;\nif (b)\n    return c;",
                   {"1|1|=", "2|2|=", "3|3|="}},
        TAlignCase{"InsertedLine", "one\ntwo\nthree", "one\nnew\ntwo\nthree",
                   {"1|1|=", "|2|a", "2|3|=", "3|4|="}},
        TAlignCase{"DeletedLines", "one\ntwo\nthree\nfour", "one\nfour", {"1|1|=", "2||d", "3||d", "4|2|="}},
        TAlignCase{"ThreeChangedThenTwoAdded", "a\nb\nc\nd\nz", "a\nB1\nC1\nD1\nE1\nF1\nz",
                   {"1|1|=", "2|2|m", "3|3|m", "4|4|m", "|5|a", "|6|a", "5|7|="}},
        TAlignCase{"EmptyFirstFile", "", "x\ny", {"|1|a", "|2|a"}},
        TAlignCase{"OnlyAFillerLeft", "", "x", {"|1|a"}},
        TAlignCase{"OnlyAFillerRight", "x", "", {"1||d"}},
        TAlignCase{"Utf8AgainstWindows1252", "Gr\xC3\xBC\xC3\x9F" "e\n\xE2\x82\xAC", "Gr\xFC\xDF" "e\n\x80",
                   {"1|1|=", "2|2|="}}), ByCaseName());

TEST(DiffFrame, AUtf8SideShowsAsTheEditorHoldsIt)
{
    TempDir dir;
    TTestDiffFrame frame;
    frame.LoadFiles(dir.Write("l.txt", "\xEF\xBB\xBF\xC3\x84pfel"), dir.Write("r.txt", "\xE2\x86\x92"));
    // The byte order mark is gone and C3 84 has become the single Windows-1252 byte C4.
    EXPECT_EQ(frame.LeftEdit()->LineText(1), "\xC4pfel");
    EXPECT_EQ(frame.RightEdit()->LineText(1), "\xE2\x86\x92"); // beyond the page: bytes
    frame.Compare();
    ASSERT_TRUE(WaitCompared(frame));
    // Comparing replaces the text of the views by the aligned one, which must have gone through
    // the same conversion as the loaded one.
    EXPECT_EQ(frame.LeftEdit()->LineText(1), "\xC4pfel");
}

// The colour of a pixel in the text area of a view's line, as 0xRRGGBB.
uint32_t LineBackground(TKelvraTxEdit* edit, int line)
{
    const QImage shot = edit->viewport()->grab().toImage();
    const int y = (line - edit->TopLine()) * edit->LineHeight() + edit->LineHeight() / 2;
    return shot.pixel(shot.width() - 8, y) & 0xFFFFFF;
}

TEST(DiffFrame, PaintsAddedDeletedAndModifiedLinesInTheirColours)
{
    TempDir dir;
    TTestDiffFrame frame;
    frame.resize(900, 500);
    frame.show();
    // An equal line stands between the changes. Otherwise a deleted line next to an added one
    // would pair up as a modified row.
    ASSERT_TRUE(frame.CompareTexts(dir, "same\ngone\nsame2\nold\nsame3", "same\nsame2\nnew\nsame3\nadded"));
    ASSERT_EQ(Aligned(frame), (std::vector<std::string>{"1|1|=", "2||d", "3|2|=", "4|3|m", "5|4|=", "|5|a"}));
    QApplication::processEvents();
    const uint32_t normal = LineBackground(frame.LeftEdit(), 1);
    // Both views are probed at the same rows, so fillers count too: row 2 is a filler on the right
    // and row 6 one on the left, and each is painted like its counterpart.
    for (TKelvraTxEdit* edit : {frame.LeftEdit(), frame.RightEdit()}) {
        EXPECT_EQ(LineBackground(edit, 1), normal);
        EXPECT_EQ(LineBackground(edit, 2), 0xFF77BBu);
        EXPECT_EQ(LineBackground(edit, 4), 0x8AFB6Fu);
        EXPECT_EQ(LineBackground(edit, 6), 0xA8CCF0u);
    }
    EXPECT_NE(normal, 0xFF77BBu);
}

// Blocks of differences at lines 2, 5-6 and 9 of ten.
struct TStepCase {
    const char* name;
    // Caret line in the left view before the step.
    int from;
    bool next;
    // Expected caret line; equal to from when there is no further block in that direction.
    int to;
};
void PrintTo(const TStepCase& c, std::ostream* os) { *os << c.name; }

class DiffFrameSteps : public ::testing::TestWithParam<TStepCase> {};

TEST_P(DiffFrameSteps, GoToTheBlockNextToTheCaret)
{
    const TStepCase& c = GetParam();
    TempDir dir;
    TTestDiffFrame frame;
    frame.resize(600, 400);
    frame.show();
    // Both texts have ten lines and differ only in content, so no fillers arise and the rows equal
    // the line numbers of the files.
    ASSERT_TRUE(frame.CompareTexts(dir, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10", "1\nX\n3\n4\nX\nX\n7\n8\nX\n10"));
    // Column 3 is asked for so that column 1 after a step can only come from the step.
    frame.LeftEdit()->SetCaretPosition(TBufferCoord{3, c.from});
    if (c.next)
        frame.acDiffNext->trigger();
    else
        frame.acDiffPrev->trigger();
    EXPECT_EQ(frame.LeftEdit()->CaretLine(), c.to);
    EXPECT_EQ(frame.RightEdit()->CaretLine(), c.to == c.from ? 1 : c.to);
    if (c.to != c.from) {
        EXPECT_EQ(frame.LeftEdit()->CaretChar(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DiffFrameSteps,
                         ::testing::Values(TStepCase{"NextFromEqualLineAboveABlock", 1, true, 2},
                                           TStepCase{"NextFromABlock", 2, true, 5},
                                           TStepCase{"NextFromTheEndOfABlock", 6, true, 9},
                                           TStepCase{"NextAfterTheLastBlock", 9, true, 9},
                                           TStepCase{"NextOnTheLastLine", 10, true, 10},
                                           TStepCase{"PrevFromTheLastBlock", 9, false, 6},
                                           TStepCase{"PrevFromTheStartOfABlock", 5, false, 2},
                                           TStepCase{"PrevFromEqualLineBelowABlock", 3, false, 2},
                                           TStepCase{"PrevFromTheFirstBlock", 2, false, 2}), ByCaseName());

// Each line ends with a break, the last one too, so a view shows one empty line more than count.
std::string Numbered(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(DiffFrame, ViewsScrollTogetherWithoutJumpingBack)
{
    TempDir dir;
    TTestDiffFrame frame;
    frame.resize(800, 200); // fewer rows than the short file has
    frame.show();
    frame.LoadFiles(dir.Write("long.txt", Numbered(1000)), dir.Write("short.txt", Numbered(10)));
    QApplication::processEvents();
    TKelvraTxEdit* left = frame.LeftEdit();
    TKelvraTxEdit* right = frame.RightEdit();
    // The short view must be able to scroll at least a little, or the check that it went along
    // would prove nothing.
    ASSERT_LT(right->LinesInWindow(), 10);

    // Down through the left bar: the short right view goes as far as it can, the left stays.
    for (int i = 0; i < 5; ++i)
        left->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // Beyond row 10 the left view stands where the short file cannot follow. The views may then
    // differ, and the right one must not hand its smaller row back.
    EXPECT_GT(left->TopRow(), 10);
    EXPECT_GT(right->TopRow(), 1);
    EXPECT_LT(right->TopRow(), left->TopRow()) << "the clamped view pulled the scrolled one back";

    // The wheel over the right view takes the left one along.
    QWheelEvent up(QPointF(20, 20), right->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(right->viewport(), &up);
    // The left view was far below the right one before the wheel turned, so equal rows show that
    // the scrolled view leads in this direction as well.
    EXPECT_EQ(left->TopRow(), right->TopRow());
    EXPECT_EQ(left->FirstColumn(), right->FirstColumn());
}

TEST(DiffFrame, TabMovesTheFocusToTheOtherView)
{
    TTestDiffFrame frame;
    frame.show();
    frame.activateWindow();
    // Focus is given only inside the active window, so the window is activated before the view is
    // asked to take it.
    QApplication::setActiveWindow(&frame);
    frame.LeftEdit()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(frame.LeftEdit()->hasFocus());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(frame.LeftEdit(), &tab);
    EXPECT_TRUE(frame.RightEdit()->hasFocus());
    // The view is empty, so a tab character inserted as text would show up here.
    EXPECT_EQ(frame.LeftEdit()->LineText(1), "") << "the key went nowhere else";
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(frame.RightEdit(), &back);
    EXPECT_TRUE(frame.LeftEdit()->hasFocus());
}

TEST(DiffFrame, AHighlighterChangeReachesTheOtherView)
{
    TTestDiffFrame frame;
    TTxURISyntax uri;
    frame.RightEdit()->SetHighlighter(&uri);
    EXPECT_EQ(frame.LeftEdit()->Highlighter(), &uri);
    // Tests the other direction and also takes uri out of both views, which matters because uri is
    // declared after frame and is destroyed before it.
    frame.LeftEdit()->SetHighlighter(nullptr);
    EXPECT_EQ(frame.RightEdit()->Highlighter(), nullptr);
}

TEST(DiffFrame, ViewsKeepHalvesSideBySideAndStacked)
{
    TTestDiffFrame frame;
    frame.resize(800, 600);
    frame.show();
    QApplication::processEvents();
    EXPECT_TRUE(frame.acDiffAlignHorz->isChecked());
    EXPECT_EQ(frame.LeftPanel()->width(), frame.SplitterPanel()->width() / 2);
    // The halves must follow the new width instead of keeping the pixels of the first layout.
    frame.resize(1000, 600);
    QApplication::processEvents();
    EXPECT_EQ(frame.LeftPanel()->width(), frame.SplitterPanel()->width() / 2);

    frame.acDiffAlignVert->trigger();
    EXPECT_TRUE(frame.acDiffAlignVert->isChecked());
    EXPECT_FALSE(frame.acDiffAlignHorz->isChecked());
    QApplication::processEvents();
    EXPECT_EQ(frame.LeftPanel()->height(), frame.SplitterPanel()->height() / 2);
    // Stacked, each view gets the full inner width and only the height is shared.
    EXPECT_EQ(frame.LeftPanel()->width(), frame.SplitterPanel()->ClientRectangle().width());
    frame.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(frame.LeftPanel()->height(), frame.SplitterPanel()->height() / 2);

    frame.acDiffAlignHorz->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(frame.acDiffAlignVert->isChecked());
    EXPECT_EQ(frame.LeftPanel()->width(), frame.SplitterPanel()->width() / 2);
}

TEST(DiffFrame, ChoosingBothFilesCompares)
{
    TempDir dir;
    TTestDiffFrame frame;
    const std::string a = dir.Write("a.txt", "x\ny");
    const std::string b = dir.Write("b.txt", "x\nz");
    // Three openings of the dialog: the left file, a name without a file, and the right file.
    frame.chosen = {a, dir.File("missing.txt"), b};
    frame.acDiffFile1->trigger();
    EXPECT_EQ(frame.LeftFile(), a);
    // One chosen file is not enough to start a comparison.
    EXPECT_FALSE(frame.Comparing());
    frame.acDiffFile2->trigger(); // a file that does not exist leaves the side as it was
    EXPECT_EQ(frame.RightFile(), "");
    EXPECT_EQ(frame.RightEdit()->LineCount(), 0);
    frame.acDiffFile2->trigger();
    EXPECT_EQ(frame.RightFile(), b);
    EXPECT_NE(frame.RightLabel()->toolTip().toStdString(), "");
    // No event has been processed since the choice, so the result cannot have arrived yet and the
    // busy state can be checked reliably.
    ASSERT_TRUE(frame.Comparing());
    EXPECT_FALSE(frame.acDiffCompare->isEnabled());
    EXPECT_FALSE(frame.acDiffFile1->isEnabled());
    ASSERT_TRUE(WaitCompared(frame));
    EXPECT_TRUE(frame.acDiffCompare->isEnabled());
    EXPECT_EQ(Aligned(frame), (std::vector<std::string>{"1|1|=", "2|2|m"}));
}

TEST(DiffFrame, AFailedComparisonIsToldAndKeepsTheViews)
{
    TempDir dir;
    TTestDiffFrame frame;
    const std::string b = dir.Write("b.txt", "x\nz");
    frame.LoadFiles(dir.Write("a.txt", "x\ny"), b);
    frame.Compare();
    ASSERT_TRUE(WaitCompared(frame));
    const std::vector<std::string> before = Aligned(frame);
    ASSERT_EQ(before.size(), 2u);

    // The views still hold the text, but the comparison reads the files again, so a deleted file
    // makes it fail.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(b)));
    frame.Compare();
    ASSERT_TRUE(WaitCompared(frame));
    ASSERT_EQ(frame.failures.size(), 1u);
    // rfind with start 0 tests for a prefix; what follows the sentence is left open.
    EXPECT_EQ(frame.failures[0].rfind("Die Dateien konnten nicht verglichen werden.", 0), 0u);
    EXPECT_EQ(Aligned(frame), before);
    EXPECT_EQ(frame.RightEdit()->LineCount(), 2);
}

TEST(DiffFrame, AResultForFilesSinceReplacedIsDropped)
{
    TempDir dir;
    TTestDiffFrame frame;
    frame.LoadFiles(dir.Write("a.txt", "x\ny"), dir.Write("b.txt", "x\nz"));
    frame.Compare();
    // The result can only arrive through the event loop, so this load comes first.
    frame.LoadFiles(dir.Write("c.txt", "c1\nc2\nc3"), "");
    ASSERT_TRUE(WaitCompared(frame));
    // Empty infos show that the result for a.txt and b.txt was not applied to the newly loaded
    // text.
    EXPECT_TRUE(frame.LeftInfo().empty());
    EXPECT_EQ(frame.LeftEdit()->LineCount(), 3);
    EXPECT_TRUE(frame.failures.empty());
}

TEST(DiffTab, ClosingDuringALongComparisonStopsIt)
{
    TempDir dir;
    // Every line on both sides, in opposite orders: only one line can pair, and the search for it
    // takes about a minute (lines of one side only would be left out of the search). Closing
    // waits at most for the reading of the files, which a loaded machine may not have finished.
    const int count = 60000;
    std::string a, b;
    for (int i = 0; i < count; ++i) {
        a += "line " + std::to_string(i) + "\n";
        b += "line " + std::to_string(count - 1 - i) + "\n";
    }
    const std::string fa = dir.Write("a.txt", a), fb = dir.Write("b.txt", b);
    auto* tab = new TTextDiffTabSheet;
    tab->LoadFiles(fa, fb);
    tab->Frame()->Compare();
    // Gives the comparison time to start without running the event loop in this thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QElapsedTimer t;
    t.start();
    // Deleting the tab is what is timed. The limit of 5 seconds is far below the minute the search
    // would need if nothing stopped it.
    delete tab;
    EXPECT_LT(t.elapsed(), 5000);
    QApplication::processEvents(); // the dropped result finds no frame
}

TEST(DiffTab, ReportsTheCaretOfTheFocusedSide)
{
    TempDir dir;
    // Declared before the tab, so it is destroyed after the tab that keeps using it.
    TkvStatusBar bar;
    TTextDiffTabSheet tab;
    tab.SetStatusBar(&bar);
    tab.show();
    QApplication::setActiveWindow(&tab);
    EXPECT_EQ(tab.Kind(), tkTextDiff);
    EXPECT_EQ(tab.Caption(), "Vergleich");
    tab.LoadFiles(dir.Write("a.txt", "abc\ndef"), dir.Write("b.txt", "1\n2\n3"));
    tab.Frame()->LeftEdit()->SetCaretPosition(TBufferCoord{2, 2});
    // TBufferCoord takes the column first, while the panel shows the line first: {1, 3} appears as
    // "3:1".
    tab.Frame()->RightEdit()->SetCaretPosition(TBufferCoord{1, 3});
    tab.UpdateStatus(uspAll);
    // Neither view was given the focus here, and the left one counts, although the right caret was
    // set last.
    EXPECT_EQ(bar.PanelText(0).toStdString(), "2:2");
    tab.Frame()->RightEdit()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(tab.ActiveDiffEditor(), tab.Frame()->RightEdit());
    tab.UpdateStatus(uspCaret);
    EXPECT_EQ(bar.PanelText(0).toStdString(), "3:1");
    EXPECT_EQ(bar.PanelText(3).toStdString(), "");
}

// A click moves the caret before the view takes the focus; the status bar still shows the
// clicked view's caret, and keeps it while the focus is elsewhere.
TEST(DiffTab, TheStatusFollowsTheClickedView)
{
    TempDir dir;
    TkvStatusBar bar;
    TTextDiffTabSheet tab;
    tab.SetStatusBar(&bar);
    tab.resize(800, 600);
    tab.show();
    QApplication::setActiveWindow(&tab);
    std::string text;
    for (int i = 1; i <= 12; ++i)
        text += "line " + std::to_string(i) + "\n";
    tab.LoadFiles(dir.Write("a.txt", text), dir.Write("b.txt", text));
    TKelvraTxEdit* left = tab.Frame()->LeftEdit();
    TKelvraTxEdit* right = tab.Frame()->RightEdit();
    left->setFocus();
    QApplication::processEvents();
    auto click = [](TKelvraTxEdit* edit, int line, int column) {
        // Two pixels to the right and half a line down, so the point falls inside the character
        // cell and not on its border.
        const QPoint at = edit->ViewCoordToPixels(TViewCoord{column, line}) + QPoint(2, edit->LineHeight() / 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // A press reports the left button as held, a release reports none, as Qt does for real
            // clicks.
            QMouseEvent e(type, QPointF(at), edit->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(edit->viewport(), &e);
        }
        QApplication::processEvents();
    };
    click(right, 8, 1);
    ASSERT_TRUE(right->hasFocus());
    EXPECT_EQ(bar.PanelText(0).toStdString(), "8:1");
    click(left, 3, 4);
    ASSERT_TRUE(left->hasFocus());
    EXPECT_EQ(bar.PanelText(0).toStdString(), "3:4");
    click(right, 5, 2);
    EXPECT_EQ(bar.PanelText(0).toStdString(), "5:2");
    right->clearFocus();
    tab.UpdateStatus(uspAll);
    // Losing the focus must not make the tab fall back to the left view.
    EXPECT_EQ(tab.ActiveDiffEditor(), right);
    EXPECT_EQ(bar.PanelText(0).toStdString(), "5:2");
}

TEST(DiffTab, OemModeSwitchesTheFontsOfBothViews)
{
    TTextDiffTabSheet tab;
    tab.SetOem(true);
    EXPECT_TRUE(tab.Oem());
    for (TKelvraTxEdit* edit : {tab.Frame()->LeftEdit(), tab.Frame()->RightEdit()}) {
        EXPECT_EQ(edit->Font().Charset(), OEM_CHARSET);
        EXPECT_EQ(edit->Font().Name(), "Lucida Console");
    }
    // The way back is tested as well, since the fonts have to be restored by name and character
    // set.
    tab.SetOem(false);
    EXPECT_EQ(tab.Frame()->RightEdit()->Font().Charset(), ANSI_CHARSET);
    EXPECT_EQ(tab.Frame()->RightEdit()->Font().Name(), "Courier New");
}

} // namespace

#include "shared/jxTBXPageControl.h"
#include "tests/app/test_vy_mainFixture.h"

TEST_F(MainWindowTest, FileDiffOpensAComparisonTabInFront)
{
    TwTessivoMain& w = Open();
    const int before = w.pcEditor->PageCount();
    w.acFileDiff->trigger();
    ASSERT_EQ(w.pcEditor->PageCount(), before + 1);
    auto* tab = dynamic_cast<TTextDiffTabSheet*>(w.pcEditor->ActivePage());
    ASSERT_NE(tab, nullptr);
    // The tab works with the combo box of the main window, not with one of its own.
    EXPECT_EQ(tab->HighlighterCombo(), w.cbHighlighters);
    EXPECT_EQ(tab->Frame()->LeftFile(), "");
}
