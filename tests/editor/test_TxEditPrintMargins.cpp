// Printer metrics with and without a printer, margin units, mirrored margins and roman numbers.
#include "editor/TxEditPrintMargins.h"
#include "editor/TxEditPrinterInfo.h"
#include "tests/editor/PrintFixture.h"
#include <gtest/gtest.h>

namespace {

TEST(TxEditPrintMargins, NoPrinterGivesTheA4FallbackAndItsTextRectangle)
{
    TFakePrinter printer;
    printer.Installed = 0;
    TTxEditPrinterInfo info(&printer);
    EXPECT_EQ(info.PhysicalWidth(), 2481);
    EXPECT_EQ(info.PrintableHeight(), 3407);
    EXPECT_EQ(info.RightGutter(), 58);
    TTxEditPrintMargins m;
    TCanvas canvas(nullptr);
    m.ComputePage(canvas, 1, info, false, false, 1);
    // Positions count from the edge of the printable area, not of the paper. 2481 pixels over 210
    // mm are about 11.81 per mm, so the 25 mm margin is about 295, and 230 remain after a left
    // gutter of 65.
    EXPECT_EQ(m.TextLeft(), 230);
    EXPECT_EQ(m.TextRight(), 2239);
    // The 50 is the top gutter, taken off for the same reason; the text starts 25 mm and the
    // header's edge lies 15 mm below the top of the paper.
    EXPECT_EQ(m.TextTop(), RoundHalfEven(25 * info.YPixPrmm() - 50));
    EXPECT_EQ(m.HeaderEdge(), RoundHalfEven(15 * info.YPixPrmm() - 50));
}

TEST(TxEditPrintMargins, NoPrinterFallbackTurnsForLandscape)
{
    TFakePrinter printer;
    printer.Installed = 0;
    printer.Turned = true;
    TTxEditPrinterInfo info(&printer);
    EXPECT_EQ(info.PhysicalWidth(), 3507);
    EXPECT_EQ(info.PhysicalHeight(), 2481);
    EXPECT_EQ(info.PrintableWidth(), 3407);
    EXPECT_EQ(info.PrintableHeight(), 2358);
    // The gutters have to turn with the page, or these sums would not fit: 3507 - 3407 = 100
    // across and 2481 - 2358 = 123 down.
    EXPECT_EQ(info.PhysicalWidth() - info.PrintableWidth(), info.LeftGutter() + info.RightGutter());
    EXPECT_EQ(info.PhysicalHeight() - info.PrintableHeight(), info.TopGutter() + info.BottomGutter());
    // Turned back on the next read.
    printer.Turned = false;
    // The metrics are kept after a read, so a turned printer shows only once they are read again.
    info.ReadPrinterMetrics();
    EXPECT_EQ(info.PhysicalWidth(), 2481);
}

TEST(TxEditPrintMargins, DevicePixelsComeFromThePrinterWithRightAndBottomDerived)
{
    TFakePrinter printer;
    // The paper is 1000 by 1400, the gutters 30 and 20, the printable area 900 by 1300. That
    // leaves 1000 - 900 - 30 = 70 on the right and 1400 - 1300 - 20 = 80 at the bottom.
    printer.M = TPrinterMetrics{1000, 1400, 30, 20, 900, 1300, 254, 127};
    TTxEditPrinterInfo info(&printer);
    EXPECT_EQ(info.RightGutter(), 70);
    EXPECT_EQ(info.BottomGutter(), 80);
    EXPECT_EQ(info.PixelsFromLeft(10), 70);
    // 127 per inch are 5 pixels per mm down the page: 50 - 80 = -30. The result is negative when
    // the distance ends inside the unprintable border, and is not cut off at 0.
    EXPECT_EQ(info.PixelsFromBottom(10), -30);
    // Halves go to the even neighbour: 5.25 mm at 10 px/mm less 30 is 22.5.
    EXPECT_EQ(info.PixelsFromLeft(5.25), 22);
    // 53.5 - 30 is 23.5, whose even neighbour lies above it, so this half goes up where the one
    // before went down.
    EXPECT_EQ(info.PixelsFromLeft(5.35), 24);
}

TEST(TxEditPrintMargins, UnitsConvertOnlyTheView)
{
    TTxEditPrintMargins m;
    m.SetUnitSystem(usInch);
    // Taken as one inch because the unit was set before it; the later unit changes only convert
    // what is read back.
    m.SetLeft(1);
    m.SetUnitSystem(usMM);
    EXPECT_DOUBLE_EQ(m.Left(), 25.4);
    m.SetUnitSystem(usCM);
    EXPECT_DOUBLE_EQ(m.Left(), 2.54);
    m.SetUnitSystem(muThousandthsOfInches);
    EXPECT_DOUBLE_EQ(m.Left(), 1000);
    EXPECT_NEAR(m.Top(), 25 * 1000 / 25.4, 1e-9);

    TTxEditPrintMargins copy;
    // Assign takes the unit along with the margins, so the copy reads in thousandths until it is
    // given its own unit.
    copy.Assign(m);
    EXPECT_EQ(copy.UnitSystem(), muThousandthsOfInches);
    copy.SetUnitSystem(usMM);
    EXPECT_DOUBLE_EQ(copy.Left(), 25.4);
    EXPECT_DOUBLE_EQ(copy.HFInternalMargin(), 0.5);
}

// On page 1 the left side is the inner one: 25 mm and the 10 mm gutter make 350 pixels, and the
// outer margin is 15 mm. Page 2 swaps the two. The header's text positions lie another 20 pixels
// inside the margins and swap with them.
TEST(TxEditPrintMargins, MirroredMarginsPutTheBindingOnTheInnerSide)
{
    TFakePrinter printer; // 10 px per mm, no border
    TTxEditPrinterInfo info(&printer);
    TTxEditPrintMargins m;
    m.SetMirrorMargins(true);
    m.SetGutter(10);
    TCanvas canvas(nullptr);
    m.ComputePage(canvas, 1, info, false, false, 1);
    EXPECT_EQ(m.TextLeft(), 350);
    EXPECT_EQ(m.TextRight(), 2100 - 150);
    m.ComputePage(canvas, 2, info, false, false, 1);
    EXPECT_EQ(m.TextLeft(), 150);
    EXPECT_EQ(m.TextRight(), 2100 - 350);
    EXPECT_EQ(m.GutterWidth(), 100);
    EXPECT_EQ(m.LeftHFTextPos(), 170);
    EXPECT_EQ(m.RightHFTextPos(), 2100 - 350 - 20);
}

TEST(TxEditPrintMargins, RomanNumbers)
{
    // 1994 needs three subtractive pairs, CM, XC and IV, and 3888 repeats each sign as often as it
    // may. Zero and negative numbers have no roman form and give an empty text.
    const std::pair<int, const char*> cases[] = {{1994, "MCMXCIV"}, {4, "IV"}, {9, "IX"}, {3888, "MMMDCCCLXXXVIII"},
                                                 {40, "XL"},        {0, ""},   {-5, ""}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(ToRoman(n), text) << n;
}

} // namespace
