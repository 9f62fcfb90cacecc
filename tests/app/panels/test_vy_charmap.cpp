// The character map and calendar pages: codes, preview forms, insertion, Shift+wheel sizes,
// holiday hints and date insertion.
#include "app/panels/vy_calendar.h"
#include "app/panels/vy_charmap.h"

#include "editor/TxEdit.h"
#include "editor/TxEditKeyConst.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/Fonts.h"
#include "tests/support/Contrast.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A page wired to an editor that holds "abc", made anew for each test. The editor is declared
// before the page and so is destroyed after it, which keeps the page's callback from outliving
// what it points to.
struct CharmapFixture : ::testing::Test {
    CharmapFixture()
    {
        // The flag is looked up at each call, so a test can take the editor away in the middle by
        // clearing withEditor.
        page.ActiveEditor = [this] { return withEditor ? &editor : nullptr; };
        page.resize(700, 160);
        editor.Lines()->SetText("abc");
    }
    void Select(int code)
    {
        // The grid starts at code 32 and fills row by row. Code 228 is cell 196, which with 32
        // columns is row 6, column 4. The column count is asked for and not fixed, as it changes
        // with the upright form.
        const int i = code - 32;
        TCharmapGrid* g = page.sgCharmap;
        g->setCurrentIndex(g->model()->index(i / g->ColumnCount(), i % g->ColumnCount()));
    }
    void Wheel(int delta, Qt::KeyboardModifiers mods, bool horizontal = false)
    {
        // The pixel delta stays empty and the movement goes into the angle delta, where 120 is one
        // notch of a common wheel.
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), horizontal ? QPoint(delta, 0) : QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        // Wheel events of a scroll area arrive at its viewport, not at the widget itself.
        // sendEvent delivers at once, so the new size can be checked on the next line.
        QCoreApplication::sendEvent(page.sgCharmap->viewport(), &e);
    }
    std::string Text() const { return editor.Lines()->Text(); }

    TTxEdit editor;
    TCharmapPage page;
    bool withEditor = true;
};

} // namespace

TEST_F(CharmapFixture, PreviewShowsTheFormsOfTheCodeInTheEditorsCodePage)
{
    struct Case {
        bool oem;
        int code;
        const char* preview;
        const char* asc;
        const char* hex;
        const char* html;
    } cases[] = {
        {false, 228, "ä", "#228", "$E4", "&auml;"},
        {false, 65, "A", "#65", "$41", "A"},
        {false, 0x80, "€", "#128", "$80", "&euro;"},
        {false, 0xA0, "\u00A0", "#160", "$A0", "\u00A0"}, // no name below 0xA1
        // OEM: the shown character, and the entity of the same character in ANSI.
        {true, 0xE1, "ß", "#225", "$E1", "&szlig;"},
        {true, 0x84, "ä", "#132", "$84", "&auml;"},
    };
    for (const Case& c : cases) {
        // The character set comes first, because the same code stands for different characters:
        // 0xE1 is "ß" in OEM but "á" in ANSI. Selecting the cell then brings the labels up to
        // date.
        editor.Font().SetCharset(c.oem ? OEM_CHARSET : ANSI_CHARSET);
        Select(c.code);
        EXPECT_EQ(page.txCharmapPreview->text().toStdString(), c.preview) << c.code;
        EXPECT_EQ(page.txCharmapAsc->text().toStdString(), c.asc) << c.code;
        EXPECT_EQ(page.txCharmapHex->text().toStdString(), c.hex) << c.code;
        EXPECT_EQ(page.txCharmapHTML->text().toStdString(), c.html) << c.code;
    }
}

TEST_F(CharmapFixture, InsertionTypesTheCharacterAndTheLabelsInsertTheirForms)
{
    Select(228);
    page.InsertCharmapChar();
    // The literal is split because a hex escape takes in all hex digits that follow; "\xE4abc"
    // would be read as one number.
    EXPECT_EQ(Text(), "\xE4" "abc");
    // The caret stands after the inserted character, so the second one replaces the "a" and the
    // length stays at four.
    editor.SetInsertMode(false); // typed as a key: overwrite mode applies
    page.InsertCharmapChar();
    EXPECT_EQ(Text(), "\xE4\xE4" "bc");
    editor.ProcessCommand(ecUndo);
    EXPECT_EQ(Text(), "\xE4" "abc");
    // Insert mode is switched back on so that the label checks below start from the usual state.
    editor.SetInsertMode(true);

    editor.Lines()->SetText("xyz");
    editor.SetCaretAndSelection({2, 1}, {1, 1}, {2, 1}); // "x" selected
    // The selected "x" is replaced, and the next two insertions follow at the caret. The signs "#"
    // and "$" are shown in the labels but left out of the text, while the entity goes in complete.
    page.txCharmapAsc->OnDblClick();
    EXPECT_EQ(Text(), "228yz");
    page.txCharmapHex->OnDblClick();
    EXPECT_EQ(Text(), "228E4yz");
    page.txCharmapHTML->OnDblClick();
    EXPECT_EQ(Text(), "228E4&auml;yz");

    withEditor = false; // no editor: nothing happens
    page.InsertCharmapChar();
    page.txCharmapAsc->OnDblClick();
    EXPECT_EQ(Text(), "228E4&auml;yz");
}

TEST_F(CharmapFixture, UprightGridEndsWithCode255)
{
    // 32 columns by 7 rows are 224 cells, exactly the codes 32 to 255. The upright form swaps the
    // two numbers and keeps the total.
    EXPECT_EQ(page.sgCharmap->ColumnCount(), 32);
    EXPECT_EQ(page.sgCharmap->RowCount(), 7);
    page.SetUpright(true);
    TCharmapGrid* g = page.sgCharmap;
    ASSERT_EQ(g->ColumnCount(), 7);
    ASSERT_EQ(g->RowCount(), 32);
    // The last cell: 31 * 7 + 6 = 223, plus 32 is 255.
    g->setCurrentIndex(g->model()->index(31, 6));
    EXPECT_EQ(g->CurrentCode(), 255);
    EXPECT_EQ(page.txCharmapHex->text(), "$FF");
    page.InsertCharmapChar();
    EXPECT_EQ(Text(), "\xFF" "abc");
    // Two rows of the same column have different grounds, which guards the shading after the grid
    // has been turned.
    EXPECT_EQ(g->model()->data(g->model()->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(g->model()->data(g->model()->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
}

TEST_F(CharmapFixture, ShiftWheelSizesTheGridBetween8And64)
{
    TCharmapGrid* g = page.sgCharmap;
    ASSERT_EQ(g->FontSize(), 8);
    // The grid starts at its smallest size, so a notch down changes nothing.
    Wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(g->FontSize(), 8);
    EXPECT_EQ(g->DefaultRowHeight(), 16);
    Wheel(120, Qt::ShiftModifier | Qt::ControlModifier); // other keys: no size change
    Wheel(120, Qt::NoModifier);
    EXPECT_EQ(g->FontSize(), 8);
    // Some systems turn a wheel movement into a horizontal one while Shift is held, so both axes
    // have to count.
    Wheel(120, Qt::ShiftModifier, true); // reported as horizontal
    EXPECT_EQ(g->FontSize(), 10);
    // A notch adds 2 to the font. The row is 16 plus the growth over 8 and the column 16 plus half
    // of it, so size 10 gives 18 and 17, and size 64 gives 72 and 44.
    EXPECT_EQ(g->DefaultRowHeight(), 18);
    EXPECT_EQ(g->DefaultColWidth(), 17);
    // From 10 it takes 27 notches to reach 64; the remaining 13 must have no effect.
    for (int i = 0; i < 40; ++i)
        Wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(g->FontSize(), 64);
    EXPECT_EQ(g->DefaultRowHeight(), 16 + 56);
    EXPECT_EQ(g->DefaultColWidth(), 16 + 28);
    // One notch back gives 62 at once, so the surplus notches above were dropped and not saved up.
    Wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(g->FontSize(), 62);
}

TEST(CalendarPageTest, HintsNameTheWeekAndTheHolidayInTeal)
{
    TCalendarPage page;
    page.ypKalender->SetYear(2021); // the year change fills the hints
    const TYearPlannerCell* newYear = page.ypKalender->Cell(QDate(2021, 1, 1));
    ASSERT_TRUE(newYear);
    // 1 January 2021 is a Friday and still belongs to week 53 of the year before; week 1 starts on
    // Monday the 4th, as the plain cell below shows.
    EXPECT_EQ(newYear->CellHint, "01.01.2021  KW: 53  (Neujahr)");
    EXPECT_TRUE(newYear->CustomColor);
    // The colour has blue in the highest byte and red in the lowest, so 0x808000 is half blue and
    // half green, which is teal.
    EXPECT_EQ(newYear->CellColor, 0x808000);
    const TYearPlannerCell* plain = page.ypKalender->Cell(QDate(2021, 1, 4));
    EXPECT_EQ(plain->CellHint, "04.01.2021  KW: 1");
    EXPECT_FALSE(plain->CustomColor);
    page.ypKalender->SetYear(2017);
    EXPECT_EQ(page.ypKalender->Cell(QDate(2017, 12, 24))->CellHint, "24.12.2017  KW: 51  (Heiligabend (4. Advent))");
    // Cells exist for the year on show, so a date of another year gives null and callers have to
    // check.
    EXPECT_EQ(page.ypKalender->Cell(QDate(2021, 1, 1)), nullptr);
}

TEST(CalendarPageTest, DoubleClickInsertsOneDateOrARangeAndSmallHeightsTakeSmallFonts)
{
    TTxEdit editor;
    bool withEditor = true;
    TCalendarPage page;
    // Holds references to the two locals, which are declared before the page and so are still
    // there when it is destroyed.
    page.ActiveEditor = [&] { return withEditor ? &editor : nullptr; };
    page.ypKalender->SetYear(2021);
    page.ypKalender->SetSelection(QDate(2021, 3, 5), QDate(2021, 3, 5));
    // Asserted because the next line calls the handler directly, in place of a real double click.
    ASSERT_TRUE(page.ypKalender->OnYearDblClick);
    page.ypKalender->OnYearDblClick(5, 3, 5, 3, QDate(2021, 3, 5), QDate(2021, 3, 5));
    EXPECT_EQ(editor.Lines()->Text(), "05.03.2021");
    editor.Lines()->SetText("");
    page.ypKalender->SetSelection(QDate(2021, 3, 9), QDate(2021, 3, 5)); // kept in order
    EXPECT_EQ(page.ypKalender->SelectionStart(), QDate(2021, 3, 5));
    // A range of two different days is written with " - " between them, while a single day, as
    // above, appears once.
    page.InsertRange(page.ypKalender->SelectionStart(), page.ypKalender->SelectionEnd());
    EXPECT_EQ(editor.Lines()->Text(), "05.03.2021 - 09.03.2021");
    // Without an editor the insertion does nothing, so the text of the step before must still be
    // there.
    withEditor = false;
    page.InsertRange(QDate(2021, 1, 1), QDate(2021, 1, 1));
    EXPECT_EQ(editor.Lines()->Text(), "05.03.2021 - 09.03.2021");

    page.resize(600, 170);
    page.show(); // a hidden widget gets its resize events only when shown
    EXPECT_EQ(page.ypKalender->DayFont.pointSize(), 5);
    page.resize(600, 180); // the height the page shows: the planner scrolls inside it
    EXPECT_EQ(page.ypKalender->YearFont.pointSize(), 8);
    EXPECT_EQ(page.ypKalender->MonthFont.pointSize(), 8);
}

// However low the page, the months keep rows their day numbers fit in and the planner scrolls
// instead (the multipanel's default height leaves about 80 pixels); a high page shares its
// height among the twelve months without a scroll bar.
TEST(CalendarPage, RowsKeepRoomForTheDayNumbersAtAnyHeight)
{
    struct TCase {
        int height;
        int scrolls; // 1, 0, or -1 where the fonts decide
    };
    for (const TCase& c : {TCase{80, 1}, TCase{127, -1}, TCase{400, 0}}) {
        // A new page per height, so no row height or scroll position is left over from the case
        // before.
        TCalendarPage page;
        page.ypKalender->SetYear(2021);
        page.resize(900, c.height);
        page.show();
        // Layout and scroll bar ranges settle through posted events, and handling one can post
        // another, so a single pass might measure a half-finished page.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const TYearPlanner& planner = *page.ypKalender;
        // A day in December, the last of the twelve months, where a lack of height would show.
        const QRect cell = planner.CellRect(QDate(2021, 12, 15));
        EXPECT_GE(cell.height(), QFontMetrics(planner.GeneralFont).height()) << c.height;
        const auto* area = page.findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        if (c.scrolls >= 0) {
            EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, c.scrolls == 1) << c.height;
        }
        // Grabs the planner itself and not the visible part of the page, so the December cell is
        // in the picture even where it has to be scrolled to.
        const QImage shot = page.ypKalender->grab().toImage();
        // The cell is cut by a pixel on each side, so that lines along its edge are not taken for
        // the number.
        EXPECT_GE(InkOn(shot, cell.adjusted(1, 1, -1, -1)).contrast, 4.5) << "the day's number, at " << c.height;
    }
}

TEST(YearPlannerTest, CellsMapToTheirDaysAndBack)
{
    TYearPlanner planner;
    planner.resize(740, 300);
    planner.SetYear(2024);
    // Goes through all 366 days of a leap year and ends when the date reaches 2025. The assertions
    // stop at the first bad day, as a shifted grid would fail for nearly all of them.
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1)) {
        const QRect r = planner.CellRect(d);
        ASSERT_FALSE(r.isEmpty()) << d.toString().toStdString();
        // The centre of a day's cell must lead back to that day, so the two directions of the
        // mapping cannot drift apart.
        ASSERT_EQ(planner.DateAt(r.center()), d);
    }
    // The week starts on Monday: 1 January 2024 is a Monday, so it takes the first column.
    EXPECT_EQ(planner.CellRect(QDate(2024, 1, 1)).left(), planner.CellRect(QDate(2024, 4, 1)).left());
    // 20 pixels to the right of the centre of 29 February is beyond its cell but still in the
    // February row, where no day follows; the answer is an invalid date and not 1 March.
    EXPECT_FALSE(planner.DateAt(QPoint(planner.CellRect(QDate(2024, 2, 29)).center().x() + 20,
                                       planner.CellRect(QDate(2024, 2, 29)).center().y()))
                     .isValid()); // past the month's end
}
