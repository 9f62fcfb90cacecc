// The search front end on real editors: the extended listing and its result rows, the find
// bar, the hex view's byte search, OEM tabs, replace, going to a line, and the edit keys of a
// focused text input.
#include "app/diff/vy_diff.h"
#include "app/find/vy_ffind.h"
#include "app/find/vy_search.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxMacroRecorder.h"
#include "components/MPHexEditor.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_frdlg.h"
#include "shared/kl_msgbx.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/support/Contrast.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QPushButton>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

struct Row {
    int line;
    QString content;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const TwTessivoMain& w)
{
    std::vector<Row> rows;
    const TSearchResultModel& m = *w.frSearch->Model();
    for (int i = 0; i < m.rowCount(); ++i)
        rows.push_back({m.data(m.index(i, 0), Qt::DisplayRole).toInt(), m.data(m.index(i, 1), Qt::DisplayRole).toString()});
    return rows;
}

QString MessageText(QDialog& d)
{
    return dynamic_cast<TwKvMessage&>(d).txMessage->text();
}

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

class SearchTest : public MainWindowTest {
protected:
    TwTessivoMain& OpenWith(const std::string& text, bool extended = true)
    {
        TwTessivoMain& w = Open();
        w.SetExtendedSearch(extended);
        w.OpenFile(dir.Write("a.txt", text), false);
        return w;
    }
    TCustomTxEdit& Edit(TwTessivoMain& w) { return *w.ActiveTxEdit(); }
    // The bar's search with its check boxes, as typed and confirmed with Enter. The key goes to
    // the combo box, which has the focus in the program (its line edit only gets it from there).
    void BarSearch(TwTessivoMain& w, const QString& text, bool matchCase = false, bool wholeWord = false)
    {
        w.frSearch->cbFindTextMatchCase->setChecked(matchCase);
        w.frSearch->cbFindTextWholeWord->setChecked(wholeWord);
        w.frSearch->cbFindText->setEditText(text);
        PressKey(w.frSearch->cbFindText, Qt::Key_Return, Qt::NoModifier, "\r");
    }
    // The replace dialog confirmed with these texts, without the prompt.
    void ExpectReplace(const QString& find, const QString& replace)
    {
        Expect([find, replace](QDialog& d) {
            auto& form = dynamic_cast<TwKvSearchReplace&>(d);
            form.cbFindText->setEditText(find);
            form.cbReplaceText->setEditText(replace);
            form.cbPrompt->setChecked(false);
            return 1;
        });
    }
    void ExpectNotFound(const QString& want)
    {
        Expect([want](QDialog& d) {
            EXPECT_EQ(MessageText(d), want);
            return 1;
        });
    }
};

} // namespace

TEST_F(SearchTest, ExtendedListingShowsEveryHitAndADoubleClickSelectsItInItsTab)
{
    TwTessivoMain& w = OpenWith("foo one\r\nx\tfoo\r\nnone\r\nfoo foo\r\n");
    TEditorTabSheet* first = w.ActiveEditorSheet();
    BarSearch(w, "foo");
    EXPECT_EQ(Rows(w), (std::vector<Row>{{1, "foo one"}, {2, "x\u00B7foo"}, {4, "foo foo"}, {4, "foo foo"}}));
    const TSearchResultModel& m = *w.frSearch->Model();
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Zeile");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Inhalt");
    // Banded as the theme has it: a light grey and white in the default one.
    EXPECT_EQ(m.data(m.index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(m.data(m.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(m.data(m.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    // The first hit is selected; the history holds the text.
    EXPECT_EQ(Edit(w).SelectionStart(), BufferCoord(1, 1));
    EXPECT_EQ(w.frSearch->cbFindText->itemText(0), "foo");

    w.NewDocument();
    ASSERT_NE(w.ActiveEditorSheet(), first);
    emit w.frSearch->stSearchResult->doubleClicked(m.index(1, 1));
    EXPECT_EQ(w.ActiveEditorSheet(), first);
    EXPECT_EQ(Edit(w).SelectionStart(), BufferCoord(3, 2));
    EXPECT_EQ(Edit(w).SelectionEnd(), BufferCoord(6, 2));

    // Every hit once, whether the search starts at the text's start or at a caret behind
    // some of them (the bar does not show where it starts), in either direction.
    const std::vector<Row> all{{1, "foo one"}, {2, "x\u00B7foo"}, {4, "foo foo"}, {4, "foo foo"}};
    for (const TKvFindReplaceOptions& options :
         {TKvFindReplaceOptions{froEntireScope}, TKvFindReplaceOptions{}, TKvFindReplaceOptions{froBackwards}}) {
        Edit(w).SetCaretAndSelection(BufferCoord(1, 3), BufferCoord(1, 3), BufferCoord(1, 3));
        w.dFind->SetOptions(options);
        w.LastSearchText = "foo";
        w.ExecuteFind();
        std::vector<Row> rows = Rows(w);
        if (options.Contains(froBackwards))
            std::reverse(rows.begin(), rows.end());
        EXPECT_EQ(rows, all);
    }

    // In a selection only its hits, all of them.
    Edit(w).SetCaretAndSelection(BufferCoord(4, 4), BufferCoord(1, 2), BufferCoord(4, 4));
    w.dFind->SetOptions({froSelectedOnly});
    w.ExecuteFind();
    EXPECT_EQ(Rows(w), (std::vector<Row>{{2, "x\u00B7foo"}, {4, "foo foo"}}));

    w.acEditFindExtendedClear->Execute();
    EXPECT_TRUE(Rows(w).empty());
    EXPECT_TRUE(w.frSearch->cbFindText->currentText().isEmpty());
}

// The hits go with their tab: closing another tab keeps them, closing or resetting theirs
// empties the list.
TEST_F(SearchTest, ClosingOrResettingTheTabOfTheHitsClearsTheList)
{
    TwTessivoMain& w = OpenWith("foo\r\nfoo\r\n");
    BarSearch(w, "foo");
    ASSERT_EQ(Rows(w).size(), 2u);
    w.NewDocument();
    w.acFileClose->Execute(); // another tab
    EXPECT_EQ(Rows(w).size(), 2u);
    w.NewDocument();
    w.pcEditor->SetActivePageIndex(0);
    w.acFileClose->Execute();
    EXPECT_TRUE(Rows(w).empty());
    EXPECT_EQ(w.SearchResultSheet, nullptr);

    // The only tab, named: it is reset to a new document, and its hits go too.
    w.acFileCloseAll->Execute();
    w.OpenFile(dir.Write("b.txt", "foo\r\n"), false);
    BarSearch(w, "foo");
    ASSERT_EQ(Rows(w).size(), 1u);
    ASSERT_EQ(w.pcEditor->PageCount(), 1);
    w.acFileClose->Execute();
    EXPECT_EQ(w.ActiveEditorSheet()->Caption().left(10), "Unbenannt ");
    EXPECT_TRUE(Rows(w).empty());
}

// Rows keep their lines' texts as found, also once the text changes: hits of one line, a line
// longer than the blocks the texts are packed into, and enough lines to fill several blocks.
TEST(SearchResults, RowsKeepTheirLinesTextsAsFound)
{
    std::vector<std::string> lines = {"foo foo", std::string(70000, 'a') + "foo"};
    for (int i = 0; i < 3000; ++i)
        lines.push_back("line " + std::to_string(i) + " foo");
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    TTxEdit edit;
    TTxEditSearch engine;
    edit.SetSearchEngine(&engine);
    edit.Lines()->SetText(text);
    // An edited line lives outside the loaded block: its row needs a copy of its own.
    lines[3] = "edited foo";
    edit.Lines()->Put(3, lines[3]);
    const TSearchResults rows = ListSearchHits(edit, "foo", {});
    ASSERT_EQ(rows.Size(), lines.size() + 1);
    edit.Lines()->Put(0, "changed");
    edit.Lines()->Put(2, "changed");
    edit.Lines()->Put(3, "changed");
    // The list lets go of its loaded block; the rows still hold it.
    edit.Lines()->SetText("other\r\n");
    for (std::size_t row = 0; row < rows.Size(); ++row) {
        const int line = rows.Hit(row).Caret.LineNo;
        ASSERT_EQ(rows.Text(row), lines[static_cast<std::size_t>(line - 1)]) << "row " << row;
    }
    EXPECT_EQ(rows.Hit(1).Start, BufferCoord(5, 1));
}

// A row paints the start of its line: a hit on a line of megabytes must not decode the whole
// line at every paint of its row, and what the column shows still reads.
TEST_F(SearchTest, AHitOnAHugeLineShowsTheStartOfItsLine)
{
    const std::string start = "Anfang foo ";
    TwTessivoMain& w = OpenWith(start + std::string(4 << 20, 'x') + " foo\r\nfoo kurz\r\n");
    w.resize(1000, 700);
    w.show();
    BarSearch(w, "foo");
    const TSearchResultModel& m = *w.frSearch->Model();
    ASSERT_EQ(m.rowCount(), 3);
    for (int row : {0, 1}) {
        const QString shown = m.data(m.index(row, 1), Qt::DisplayRole).toString();
        EXPECT_LE(shown.size(), static_cast<int>(TSearchResultModel::kShownBytes) + 1) << row;
        EXPECT_TRUE(shown.startsWith(QString::fromLatin1(start.c_str()))) << row;
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << row;
    }
    EXPECT_EQ(m.data(m.index(2, 1), Qt::DisplayRole).toString(), "foo kurz");
    w.ShowMultipanelPage(w.tsMessagesSearch);
    QTreeView& tree = *w.frSearch->stSearchResult;
    tree.clearSelection();
    QApplication::processEvents();
    const QImage shot = tree.viewport()->grab().toImage();
    const QRect row = tree.visualRect(m.index(0, 1));
    ASSERT_TRUE(shot.rect().contains(row.center()));
    EXPECT_GE(InkOn(shot, row).contrast, 4.5) << "the content column shows";
}

TEST_F(SearchTest, CtrlFWithTheExtendedSearchFocusesTheBarAndABoxChangeStartsAnew)
{
    TwTessivoMain& w = OpenWith("abc\r\n");
    w.show();
    QApplication::setActiveWindow(&w);
    w.pcMessages->setCurrentWidget(w.tsMessagesOutput);
    PressKey(Edit(w).viewport(), Qt::Key_F, Qt::ControlModifier, "\x06");
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(w.pcMessages->currentWidget(), w.tsMessagesSearch);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == w.frSearch->cbFindText || focus == w.frSearch->cbFindText->lineEdit());
    // The bar is the page's own toolbar: no empty row above it.
    EXPECT_EQ(w.frSearch->cbFindText->parentWidget(), w.tbSearch);

    w.LastSearchText = "abc";
    w.frSearch->cbFindTextMatchCase->toggle();
    EXPECT_TRUE(w.LastSearchText.empty());

    // Ctrl+V and Ctrl+A in the bar act on the bar, not on the document.
    QApplication::clipboard()->setText("pasted");
    w.frSearch->cbFindText->setEditText("x");
    PressKey(w.frSearch->cbFindText->lineEdit(), Qt::Key_A, Qt::ControlModifier, "\x01");
    PressKey(w.frSearch->cbFindText->lineEdit(), Qt::Key_V, Qt::ControlModifier, "\x16");
    EXPECT_EQ(w.frSearch->cbFindText->currentText(), "pasted");
    EXPECT_EQ(Edit(w).Lines()->Text(), "abc\r\n");
    EXPECT_FALSE(Edit(w).HasSelection());

    // Turned off, the page goes and the messages show.
    w.SetExtendedSearch(false);
    EXPECT_FALSE(w.pcMessages->isTabVisible(w.pcMessages->indexOf(w.tsMessagesSearch)));
    EXPECT_EQ(w.pcMessages->currentWidget(), w.tsMessagesOutput);
}

TEST_F(SearchTest, HexViewSearchesBytesForwardsIgnoringCase)
{
    TwTessivoMain& w = OpenWith("xxab--AB--ab", false);
    w.ActiveEditorSheet()->SetHexMode(true);
    TMPHexEditor& hex = *w.ActiveHexEditor();
    hex.SetSelStart(0);
    w.dFind->SetOptions({});
    w.LastSearchText = "AB";
    w.ExecuteFind();
    EXPECT_EQ(std::pair(hex.SelStart(), hex.SelEnd()), std::pair(2, 3));
    w.FindNext(true); // the hex view always goes forwards
    EXPECT_EQ(std::pair(hex.SelStart(), hex.SelEnd()), std::pair(6, 7));
    w.FindNext(false);
    EXPECT_EQ(std::pair(hex.SelStart(), hex.SelEnd()), std::pair(10, 11));
    ExpectNotFound("Der Suchbegriff 'AB' wurde nicht gefunden.");
    w.FindNext(false);
    EXPECT_EQ(dialogsShown, 1);
    w.SearchOptions.Include(sroMatchCase);
    hex.SetSelStart(0);
    hex.SetSelEnd(0);
    w.FindNext(false);
    EXPECT_EQ(hex.SelStart(), 6);
}

// The hex view of an OEM tab holds OEM bytes: the search text is looked for in that form, case
// folded there (0x84 "ä", 0x8E "Ä"; the ANSI "ä" 0xE4 is another byte).
TEST_F(SearchTest, HexViewOfAnOemTabSearchesTheOemBytes)
{
    TwTessivoMain& w = OpenWith("\xE4-\x84-\x8E", false);
    w.ActiveEditorSheet()->SetOem(true);
    w.ActiveEditorSheet()->SetHexMode(true);
    TMPHexEditor& hex = *w.ActiveHexEditor();
    hex.SetSelStart(0);
    hex.SetSelEnd(0);
    w.dFind->SetOptions({froMatchCase});
    w.LastSearchText = "\xE4"; // ANSI "ä"
    w.ExecuteFind();
    EXPECT_EQ(std::pair(hex.SelStart(), hex.SelEnd()), std::pair(2, 2));
    w.SearchOptions.Exclude(sroMatchCase);
    w.FindNext(false);
    EXPECT_EQ(std::pair(hex.SelStart(), hex.SelEnd()), std::pair(4, 4));
    EXPECT_EQ(dialogsShown, 0);
}

TEST_F(SearchTest, UndoInHexViewTakesBackTheLastByteChange)
{
    TwTessivoMain& w = OpenWith("abcd", false);
    w.ActiveEditorSheet()->SetHexMode(true);
    TMPHexEditor& hex = *w.ActiveHexEditor();
    hex.SetData(1, 'X');
    hex.SetData(2, 'Y');
    w.UpdateActionStates();
    ASSERT_TRUE(w.acEditUndo->Execute());
    EXPECT_EQ(hex.Bytes(), "aXcd");
    EXPECT_FALSE(Edit(w).UndoAvailable());
}

TEST_F(SearchTest, OemTabSearchesTheConvertedTextWithOemCaseAndWords)
{
    // OEM bytes: 0x84 "ä", 0x8E "Ä".
    TwTessivoMain& w = OpenWith("B\x84r \x84 x\r\n\x8E B\r\n", false);
    w.ActiveEditorSheet()->SetOem(true);
    w.dFind->SetOptions({froMatchCase});
    w.LastSearchText = "\xE4"; // ANSI "ä"
    w.ExecuteFind();
    EXPECT_EQ(Edit(w).SelectionStart(), BufferCoord(2, 1));
    w.FindNext(false);
    EXPECT_EQ(Edit(w).SelectionStart(), BufferCoord(5, 1));
    EXPECT_EQ(w.LastSearchText, "\xE4"); // what is kept stays ANSI

    w.SearchOptions.Exclude(sroMatchCase);
    w.FindNext(false);
    EXPECT_EQ(Edit(w).SelectionStart(), BufferCoord(1, 2));

    Edit(w).SetCaretPosition(BufferCoord(1, 1));
    w.dFind->SetOptions({froWholeWord, froMatchCase});
    w.LastSearchText = "B";
    w.ExecuteFind();
    EXPECT_EQ(Edit(w).SelectionStart(), BufferCoord(3, 2));
}

TEST_F(SearchTest, ReplaceReportsNothingReplacedAndARepeatOnlyFinds)
{
    TwTessivoMain& w = OpenWith("eins zwei eins eins\r\n", false);
    ExpectReplace("drei", "x");
    ExpectNotFound("Der Suchbegriff 'drei' wurde nicht gefunden. Es wurde daher kein Text ersetzt.");
    w.EditReplace();
    EXPECT_EQ(dialogsShown, 2);

    ExpectReplace("eins", "1");
    w.EditReplace();
    EXPECT_EQ(Edit(w).LineText(1), "1 zwei eins eins");
    PressKey(Edit(w).viewport(), Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(Edit(w).LineText(1), "1 zwei eins eins");
    EXPECT_EQ(Edit(w).SelectedText(), "eins");
    EXPECT_EQ(Edit(w).SelectionStart(), BufferCoord(8, 1));
}

TEST_F(SearchTest, GoToLineTakesTheCountForANumberBeyondIt)
{
    std::string text;
    for (int i = 1; i <= 120; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    TwTessivoMain& w = OpenWith(text.substr(0, text.size() - 2), false);
    w.eiEditGoto->setText("99999");
    PressKey(w.eiEditGoto, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(w.eiEditGoto->text(), "120");
    EXPECT_EQ(Edit(w).CaretPosition(), BufferCoord(1, 120));
    w.eiEditGoto->setText("7");
    w.tbEditGoto->click();
    EXPECT_EQ(Edit(w).CaretLine(), 7);
    w.eiEditGoto->clear();
    w.tbEditGoto->click();
    EXPECT_EQ(Edit(w).CaretLine(), 1);

    Expect([](QDialog& d) {
        auto& box = dynamic_cast<TwKvMessage&>(d);
        EXPECT_EQ(box.edParameter->text(), "1");
        box.edParameter->setText("42");
        return 1;
    });
    w.acEditGoto->Execute();
    EXPECT_EQ(Edit(w).CaretPosition(), BufferCoord(1, 42));

    // A double-click on the caret position's panel asks too, while the command is enabled.
    QLabel* panel = w.sbStatus->Panel(0);
    const auto doubleClick = [panel] {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), panel->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &click);
    };
    Expect([](QDialog& d) {
        auto& box = dynamic_cast<TwKvMessage&>(d);
        EXPECT_EQ(box.edParameter->text(), "42");
        box.edParameter->setText("5");
        return 1;
    });
    doubleClick();
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(Edit(w).CaretPosition(), BufferCoord(1, 5));
    w.acEditGoto->SetEnabled(false);
    doubleClick();
    EXPECT_EQ(dialogsShown, 2);
}

TEST_F(MainWindowTest, CopyOnAComparisonTabTakesTheFocusedSide)
{
    TwTessivoMain& w = Open();
    w.NewDiffTab(dir.Write("l.txt", "links\r\neins"), dir.Write("r.txt", "rechts\r\neins"));
    auto* tab = dynamic_cast<TTextDiffTabSheet*>(w.ActiveSheet());
    ASSERT_NE(tab, nullptr);
    QElapsedTimer t;
    t.start();
    while (tab->Frame()->Comparing() && t.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    w.UpdateActionStates();
    EXPECT_FALSE(w.acEditCopy->Enabled());
    TCustomTxEdit* left = tab->Frame()->LeftEdit();
    left->SetCaretAndSelection(BufferCoord(6, 1), BufferCoord(1, 1), BufferCoord(6, 1));
    w.UpdateActionStates();
    ASSERT_EQ(w.ActiveTxEdit(), left);
    EXPECT_TRUE(w.acEditCopy->Enabled());
    QApplication::clipboard()->clear();
    w.acEditCopy->Execute();
    EXPECT_EQ(QApplication::clipboard()->text(), "links");
    EXPECT_FALSE(w.acEditPaste->Enabled());
}

TEST_F(MainWindowTest, CtrlShiftRRecordsAndStopsAndNeverUpperCases)
{
    TwTessivoMain& w = Open();
    w.acFormatUppercase->SetOnExecute([&] { w.ActiveTxEdit()->SetLineText(1, "UPPER"); });
    w.OpenFile(dir.Write("a.txt", "abc"), false);
    TCustomTxEdit& edit = *w.ActiveTxEdit();
    w.show();
    PressKey(edit.viewport(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, "\x12");
    EXPECT_EQ(w.smRecorder->State(), mrsRecording);
    PressKey(edit.viewport(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, "\x12");
    EXPECT_EQ(w.smRecorder->State(), mrsStopped);
    EXPECT_EQ(edit.LineText(1), "abc");
}

TEST_F(MainWindowTest, SettingABookmarkWhereItStandsRemovesItElsewhereMovesIt)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("a.txt", "one\r\ntwo\r\nthree"), false);
    TCustomTxEdit& edit = *w.ActiveTxEdit();
    int x = 0, y = 0;
    edit.SetCaretPosition(BufferCoord(2, 2));
    w.acSetBookmark3->Execute();
    ASSERT_TRUE(edit.FindBookmark(3, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(2, 2));
    edit.SetCaretPosition(BufferCoord(1, 3));
    w.acSetBookmark3->Execute();
    ASSERT_TRUE(edit.FindBookmark(3, x, y));
    EXPECT_EQ(std::pair(x, y), std::pair(1, 3));
    w.acSetBookmark3->Execute();
    EXPECT_FALSE(edit.FindBookmark(3, x, y));
}

// F3 on a finder tab finds the next hit of the phrase in the finder's preview.
TEST_F(SearchTest, F3OnAFinderTabFindsTheNextHitInThePreview)
{
    TwTessivoMain& w = Open();
    w.show(); // a foreground search ends when the window is gone
    QDir().mkpath(QString::fromStdString(dir.File("f")));
    dir.Write("f/a.txt", "eins Nadel\r\nzwei\r\ndrei Nadel\r\n");
    w.NewFindFilesTab(dir.File("f"), 0);
    auto* tab = dynamic_cast<TFindFileTabSheet*>(w.ActiveSheet());
    ASSERT_NE(tab, nullptr);
    TfrFileFinder* frame = tab->Frame();
    frame->SetSearch("*.txt", dir.File("f"));
    frame->cbThreaded->setChecked(false);
    frame->edPhrase->setText("Nadel");
    frame->btFind->click();
    SpinUntil([&] { return !frame->Searching(); });
    QApplication::processEvents();
    ASSERT_EQ(frame->RowCount(), 1) << frame->StatusText().toStdString();
    frame->lvFoundFiles->setCurrentItem(frame->lvFoundFiles->topLevelItem(0));
    ASSERT_EQ(frame->edSearchPreview->CaretPosition().LineNo, 1);
    w.UpdateActionStates();
    PressKey(frame->lvFoundFiles, Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(frame->edSearchPreview->CaretPosition().LineNo, 3);
    EXPECT_EQ(frame->edSearchPreview->SelectedText(), "Nadel");
    EXPECT_EQ(dialogsShown, 0);
}

// The replace prompt of an OEM tab: its question shows the texts as ANSI, and Yes, No and Yes to
// all replace, skip, and replace the rest without asking.
TEST_F(SearchTest, ReplacePromptAnswersAndOemTexts)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("a.bat", "\x84 \x84 \x84 \x84"), false); // CP850 "ä"
    ASSERT_TRUE(w.ActiveEditorSheet()->Oem());
    Expect([](QDialog& d) {
        auto& form = dynamic_cast<TwKvSearchReplace&>(d);
        form.cbFindText->setEditText(QString::fromUtf8("ä"));
        form.cbReplaceText->setEditText(QString::fromUtf8("ö"));
        form.cbPrompt->setChecked(true);
        return int(mrAll);
    });
    std::vector<QString> asked;
    for (int answer : {int(mrYes), int(mrNo), int(mrYesToAll)})
        Expect([&asked, answer](QDialog& d) {
            asked.push_back(MessageText(d));
            return answer;
        });
    w.acEditReplace->Execute();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], QString::fromUtf8("Dieses Vorkommen von 'ä' durch 'ö' ersetzen?"));
    EXPECT_EQ(Edit(w).Lines()->Text(), "\x94 \x84 \x94 \x94");
}
