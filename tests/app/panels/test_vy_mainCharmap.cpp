// The character map and calendar in the multipanel of the main window.
#include "app/panels/vy_calendar.h"
#include "app/panels/vy_charmap.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEditTextBuffer.h"
#include "components/MPHexEditor.h"
#include "tests/app/test_vy_mainFixture.h"

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QTabWidget>

TEST_F(MainWindowTest, CharmapTurnsUprightBesideTheWindowAndTypesIntoTheActiveTab)
{
    TwTessivoMain& w = Open();
    w.ShowMultipanelPage(w.tsCalendar);
    w.ShowMultipanelPage(w.tsMessagesCharMap);
    ASSERT_TRUE(w.frCharmap);
    ASSERT_TRUE(w.frCalendar);
    EXPECT_EQ(w.PageContent(w.tsMessagesCharMap), w.frCharmap);
    EXPECT_EQ(w.PageContent(w.tsCalendar), w.frCalendar);
    EXPECT_EQ(w.frCharmap->sgCharmap->ColumnCount(), 32);
    w.addDockWidget(Qt::RightDockWidgetArea, w.dpMessages);
    EXPECT_EQ(w.frCharmap->sgCharmap->ColumnCount(), 7);
    EXPECT_EQ(w.frCharmap->sgCharmap->RowCount(), 32);
    w.addDockWidget(Qt::BottomDockWidgetArea, w.dpMessages);
    EXPECT_EQ(w.frCharmap->sgCharmap->ColumnCount(), 32);

    TCharmapGrid* g = w.frCharmap->sgCharmap;
    g->setCurrentIndex(g->model()->index(6, 31)); // code 255
    w.InsertCharmapChar();
    TEditorTabSheet* sheet = w.ActiveEditorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Editor()->Lines()->Text(), "\xFF");
    w.frCalendar->InsertRange(QDate(2021, 1, 1), QDate(2021, 1, 1));
    EXPECT_EQ(sheet->Editor()->Lines()->Text(), "\xFF" "01.01.2021");
}

// The map follows the active tab: its code page, the editor's face in the grid and, at 48
// points, in the preview; switching from a batch file (OEM) to a text tab turns it back to ANSI.
TEST_F(MainWindowTest, CharmapFollowsTheActiveTabsFontAndCodePage)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("a.txt", "x\r\n"), false);
    w.OpenFile(dir.Write("b.bat", "@echo off\r\n"), false);
    TEditorTabSheet* batch = w.ActiveEditorSheet();
    ASSERT_TRUE(batch->Oem());
    w.pcMessages->setCurrentWidget(w.tsMessagesCharMap);
    TCharmapGrid* g = w.frCharmap->sgCharmap;
    const QModelIndex cell = g->model()->index(3, 4); // code 0x84
    ASSERT_EQ(g->CodeAt(3, 4), 0x84);
    auto shown = [&] { return g->model()->data(cell, Qt::DisplayRole).toString(); };
    EXPECT_TRUE(g->Oem());
    EXPECT_EQ(shown(), QString(QChar(0x00E4)));
    EXPECT_EQ(w.frCharmap->txCharmapPreview->font().pointSize(), 48);
    EXPECT_EQ(g->font().family(), batch->Editor()->Font().ToQFont().family());

    { // the user clicks the text tab
        QWidget* strip = w.pcEditor->findChild<QWidget*>("tabStrip");
        ASSERT_TRUE(strip);
        const QPoint at = w.pcEditor->GetTabRect(0).center() - strip->pos();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), strip->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &press);
    }
    ASSERT_FALSE(w.ActiveEditorSheet()->Oem());
    EXPECT_FALSE(g->Oem());
    EXPECT_EQ(shown(), QString(QChar(0x201E)));
    // The hex view's font in hex view; the preview keeps its size.
    w.ActiveEditorSheet()->SetHexMode(true);
    w.UpdateActionStates();
    EXPECT_EQ(g->font().family(), w.ActiveHexEditor()->Font().ToQFont().family());
    EXPECT_EQ(w.frCharmap->txCharmapPreview->font().pointSize(), 48);
}

// Following the active tab's font does not pick a cell: the preview keeps its first texts until
// the user chooses one, and then follows that one.
TEST_F(MainWindowTest, CharmapPreviewShowsItsFirstTextsUntilACellIsChosen)
{
    TwTessivoMain& w = Open();
    w.OpenFile(dir.Write("a.txt", "x\r\n"), false);
    w.UpdateActionStates();
    w.ShowMultipanelPage(w.tsMessagesCharMap);
    TCharmapPage& page = *w.frCharmap;
    auto texts = [&] {
        return (page.txCharmapPreview->text() + "|" + page.txCharmapAsc->text() + "|" + page.txCharmapHex->text())
            .toStdString();
    };
    EXPECT_EQ(texts(), "A|#32|$20");
    TCharmapGrid* g = page.sgCharmap;
    g->setCurrentIndex(g->model()->index(1, 2)); // code 66
    EXPECT_EQ(texts(), "B|#66|$42");
    w.UpdateActionStates();
    EXPECT_EQ(texts(), "B|#66|$42");
}
