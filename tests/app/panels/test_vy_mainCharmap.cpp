// The character map and calendar in the multipanel of the main window.
#include "app/panels/vy_calendar.h"
#include "app/panels/vy_charmap.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/app/test_vy_mainFixture.h"

#include <QDockWidget>

TEST_F(MainWindowTest, CharmapTurnsUprightBesideTheWindowAndTypesIntoTheActiveTab)
{
    TwTessivoMain& w = Open();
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
