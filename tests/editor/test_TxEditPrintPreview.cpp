// The print preview: page sizes per scale mode, centring, paging bounds, the wheel, painting,
// and a rendered page against the same page printed to PDF and rasterised by pdftoppm.
#include "editor/TxEditPrintPreview.h"
#include "editor/TxEditPrint.h"
#include "platform/Exception.h"
#include "platform/Fonts.h"
#include "platform/Themes.h"
#include "tests/support/Contrast.h"
#include "tests/editor/PrintFixture.h"
#include "tests/support/TempDir.h"
#include <QImage>
#include <QApplication>
#include <QPalette>
#include <QPainter>
#include <QCoreApplication>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// The members are destroyed in reverse order, so the preview goes before the component it shows,
// and that before its printer.
struct PreviewSetup {
    TFakePrinter printer;
    TTxEditPrint print;
    TTxEditPrintPreview preview;

    explicit PreviewSetup(int lines = 200)
    {
        print.SetPrinter(&printer);
        print.SetFont(PrintTestFont());
        TStringList list;
        for (int i = 1; i <= lines; ++i)
            list.Add("Zeile " + std::to_string(i));
        print.SetLines(list);
        preview.resize(600, 400);
        preview.SetTxEditPrint(&print);
        // Lays the document out for the preview; until then the component has no pages to count or
        // show.
        preview.RefreshPreview();
    }
    // Sizes are taken from the viewport, since scroll bars and frame make it smaller than the 600
    // by 400 of the widget by an amount that depends on the style.
    int ClientWidth() const { return preview.viewport()->width(); }
    int ClientHeight() const { return preview.viewport()->height(); }
};

// delta is the angle, 120 to a notch, and negative scrolls down. The pixel delta is left empty, so
// only the angle counts. sendEvent returns after the event is handled, so the effect can be
// checked at once.
void Wheel(QWidget& w, int delta)
{
    QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &e);
}

TEST(TxEditPrintPreview, WholePageInAWideWindowFitsTheHeightAndIsCentred)
{
    PreviewSetup s;
    s.preview.SetScaleMode(pscWholePage);
    // The sheet keeps 12 pixels free before it and 14 behind it, 26 together. At a client height
    // of 396 the page is 370 high and 370 * 2100 / 2970, rounded to 262, wide.
    const int h = s.ClientHeight() - 26;
    EXPECT_EQ(s.preview.PageHeight(), h);
    EXPECT_EQ(s.preview.PageWidth(), MulDiv(h, 2100, 2970));
    // The width left over beside the sheet and its border is split evenly, on top of the fixed 12
    // pixels.
    EXPECT_EQ(s.preview.PageLeft(), 12 + (s.ClientWidth() - s.preview.VirtualWidth()) / 2);
    EXPECT_EQ(s.preview.PageTop(), 12);

    // The width is now the fixed side and the height follows from it, so the page becomes taller
    // than the window and the virtual height covers all of it.
    s.preview.SetScaleMode(pscPageWidth);
    EXPECT_EQ(s.preview.PageWidth(), s.ClientWidth() - 26);
    EXPECT_EQ(s.preview.PageHeight(), MulDiv(s.ClientWidth() - 26, 2970, 2100));
    EXPECT_EQ(s.preview.VirtualHeight(), s.preview.PageHeight() + 26);
}

TEST(TxEditPrintPreview, ScalePercentSwitchesToUserScale)
{
    PreviewSetup s;
    // 100 % shows the paper in its real size at the screen's resolution: at 96 dots per inch, 2100
    // * 96 / 254 gives 794 pixels.
    const int w100 = MulDiv(2100, s.preview.logicalDpiX(), 254);
    EXPECT_EQ(s.preview.PageWidth(), w100);
    int changes = 0;
    s.preview.OnScaleChange = [&](TObject*) { ++changes; };
    s.preview.SetScaleMode(pscWholePage);
    s.preview.SetScalePercent(200);
    EXPECT_EQ(s.preview.ScaleMode(), pscUserScaled);
    EXPECT_EQ(s.preview.PageWidth(), 2 * w100);
    s.preview.SetScaleMode(pscPageWidth);
    s.preview.SetScalePercent(200); // the same value only switches the mode back
    EXPECT_EQ(s.preview.ScaleMode(), pscUserScaled);
    EXPECT_EQ(s.preview.PageWidth(), 2 * w100);
    // One event for each of the four calls, also where one call changes both the percentage and
    // the mode.
    EXPECT_EQ(changes, 4);
    EXPECT_THROW(s.preview.SetScalePercent(0), Exception);
    EXPECT_THROW(s.preview.SetScalePercent(-50), Exception);
    // A refused value is thrown out before anything is stored, so the last good percentage stays.
    EXPECT_EQ(s.preview.ScalePercent(), 200);
}

TEST(TxEditPrintPreview, PagingStaysWithinTheDocument)
{
    PreviewSetup s;
    const int count = s.preview.CountPages();
    // With a single page the expected list below would not hold, as the last step has to reach
    // page 2.
    ASSERT_GT(count, 1);
    std::vector<int> shown;
    s.preview.OnPreviewPage = [&](TObject*, int page) { shown.push_back(page); };
    s.preview.ShowPreviousPage();
    s.preview.ShowLastPage();
    s.preview.ShowNextPage();
    s.preview.ShowFirstPage();
    s.preview.ShowNextPage();
    // The event comes with each call, also when the page stays as it is at either end: going back
    // from page 1 reports 1, and going on from the last reports it again.
    EXPECT_EQ(shown, (std::vector<int>{1, count, count, 1, 2}));

    // Paging through the vertical bar in whole-page mode.
    s.preview.SetScaleMode(pscWholePage);
    s.preview.ShowLastPage();
    s.preview.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(s.preview.PageNumber(), count);
    s.preview.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    s.preview.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(s.preview.PageNumber(), 1);
    // Dragging the thumb shows the page in a hint until the thumb is let go.
    QScrollBar* bar = s.preview.verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(2);
    // The page follows the thumb while it is still held down, not only on release.
    EXPECT_EQ(s.preview.PageNumber(), 2);
    EXPECT_EQ(s.preview.ScrollHintText().toStdString(), "Page: 2");
    bar->setSliderDown(false);
    EXPECT_TRUE(s.preview.ScrollHintText().isEmpty());
}

TEST(TxEditPrintPreview, AComponentWithoutPagesShowsAnEmptySheet)
{
    TFakePrinter printer;
    TTxEditPrint print;
    print.SetPrinter(&printer);
    TTxEditPrintPreview preview;
    preview.resize(400, 400);
    preview.SetTxEditPrint(&print); // never laid out: no pages
    preview.ShowLastPage();
    // Even with no pages the number stays at 1 and does not fall to a last page of 0.
    EXPECT_EQ(preview.PageNumber(), 1);
    // The image starts with undefined pixels, so a white sheet can only come from PaintTo.
    QImage img(preview.VirtualWidth(), preview.VirtualHeight(), QImage::Format_RGB32);
    QPainter p(&img);
    preview.PaintTo(p, img.rect());
    p.end();
    const QPoint inside(preview.PageLeft() + preview.PageWidth() / 2, preview.PageTop() + 40);
    EXPECT_EQ(img.pixelColor(inside), QColor(Qt::white));
}

TEST(TxEditPrintPreview, WithoutComponentOnlyThePlaceholderSheet)
{
    TTxEditPrintPreview preview;
    preview.SetColor(clGray);
    // PaintTo gets the area to fill from the caller, so the image needs no relation to the
    // widget's size. The three points checked below lie on the sheet, on its border and on the
    // ground beside it.
    QImage img(200, 120, QImage::Format_RGB32);
    QPainter p(&img);
    preview.PaintTo(p, img.rect());
    p.end();
    EXPECT_EQ(img.pixelColor(30, 25), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(12, 12), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(100, 80), ToQColor(clGray));
    EXPECT_EQ(preview.CountPages(), 0);
}

TEST(TxEditPrintPreview, PaperKeepsTheDefaultColoursInADarkTheme)
{
    // The palette belongs to the whole application. It is saved before the theme changes it and
    // put back as soon as the page is painted, so the tests that follow do not run in the dark
    // theme.
    const QPalette screen = QApplication::palette();
    ApplyTheme("Dark");
    PreviewSetup s(40);
    // The editor's text colour as the settings give it: the screen's, light in this theme.
    TFont font = PrintTestFont();
    font.SetColor(clWindowText);
    s.print.SetFont(font);
    s.preview.RefreshPreview();
    QImage shot(s.preview.PageLeft() + s.preview.PageWidth() + 20, s.preview.PageTop() + s.preview.PageHeight() + 20,
                QImage::Format_RGB32);
    {
        // The painter lives only in this block, so it has finished with the image before the
        // pixels are read.
        QPainter p(&shot);
        s.preview.PaintTo(p, shot.rect());
    }
    QApplication::setPalette(screen);
    // Two pixels are cut off at each side so that the page's border is not taken for ink.
    const TInk ink = InkOn(shot, QRect(s.preview.PageLeft(), s.preview.PageTop(), s.preview.PageWidth(), s.preview.PageHeight())
                                     .adjusted(2, 2, -2, -2));
    EXPECT_EQ(ink.ground.name().toStdString(), "#ffffff");
    EXPECT_GE(ink.contrast, 4.5) << ink.ink.name().toStdString();
    // Contrast alone does not say which side is dark, so the ink itself is checked as well.
    EXPECT_LT(ink.ink.lightness(), 96) << ink.ink.name().toStdString();
}

// Deltas add up until a full notch of 120 is reached; that part scrolls and the rest is kept with
// its sign. -60 does nothing, and -100 makes -160: one notch, rest -40. Then -300 makes -340: two
// notches to -360, rest -100.
TEST(TxEditPrintPreview, WheelScrollsByFullNotchesAndKeepsTheRest)
{
    PreviewSetup s;
    s.preview.SetScalePercent(100);
    // The steps go down to -360, so there must be that much to scroll, or the limit at the bottom
    // would falsify the numbers.
    ASSERT_GT(s.preview.VirtualHeight(), s.ClientHeight() + 400);
    Wheel(*s.preview.viewport(), -60);
    EXPECT_EQ(s.preview.ScrollY(), 0);
    Wheel(*s.preview.viewport(), -100);
    EXPECT_EQ(s.preview.ScrollY(), -120);
    EXPECT_EQ(s.preview.WheelRemainder(), -40);
    Wheel(*s.preview.viewport(), -300);
    EXPECT_EQ(s.preview.ScrollY(), -360);
    EXPECT_EQ(s.preview.WheelRemainder(), -100);
    Wheel(*s.preview.viewport(), 400); // remainder +300: two notches back up
    EXPECT_EQ(s.preview.ScrollY(), -120);
    EXPECT_EQ(s.preview.WheelRemainder(), 60);
    // The bar counts downwards from 0, so its value is the scroll position with the sign turned.
    EXPECT_EQ(s.preview.verticalScrollBar()->value(), 120);
    Wheel(*s.preview.viewport(), 120 * 10); // not above the top of the page
    EXPECT_EQ(s.preview.ScrollY(), 0);
    // Bar commands: a page is half the window, a line a tenth.
    s.preview.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(s.preview.ScrollY(), -(s.ClientHeight() / 2));
    s.preview.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(s.preview.ScrollY(), -(s.ClientHeight() / 2) + s.ClientHeight() / 10);
    s.preview.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    // At the end the page's lower edge meets the window's: the position is the negative of the
    // height that does not fit.
    EXPECT_EQ(s.preview.ScrollY(), s.ClientHeight() - s.preview.VirtualHeight());
}

// Ink (dark pixels) of an image, as a mask.
std::vector<bool> Ink(const QImage& img)
{
    // One entry per pixel, row after row, so (x, y) is at y * width + x. Unmatched relies on the
    // same order.
    std::vector<bool> mask(static_cast<size_t>(img.width() * img.height()));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            mask[static_cast<size_t>(y * img.width() + x)] = qGray(img.pixel(x, y)) < 128;
    return mask;
}

// Share of the ink of a that has no ink of b within one pixel.
double Unmatched(const std::vector<bool>& a, const std::vector<bool>& b, int w, int h)
{
    // Both masks must have the size w by h. The measure goes one way only: ink that b has and a
    // lacks is not seen, so a full comparison needs a second call with the masks exchanged.
    long ink = 0, missing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!a[static_cast<size_t>(y * w + x)])
                continue;
            ++ink;
            bool near = false;
            // Looks at the pixel and its eight neighbours and stops at the first hit. The one
            // pixel of tolerance absorbs rounding and different smoothing of the letters' edges.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    // The bounds are tested before the mask is read; without that, x = -1 would
                    // pick the last pixel of the row above.
                    near = xx >= 0 && yy >= 0 && xx < w && yy < h && b[static_cast<size_t>(yy * w + xx)];
                }
            if (!near)
                ++missing;
        }
    // An a without ink counts as wholly unmatched, so a page that stayed blank cannot pass as
    // equal.
    return ink ? static_cast<double>(missing) / ink : 1.0;
}

TEST(TxEditPrintPreview, RenderedPageMatchesThePrintedPdf)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    TempDir dir;
    const std::string pdf = dir.File("page.pdf");
    TQtPrinter printer(pdf);
    TTxEditPrint print;
    print.SetPrinter(&printer);
    print.SetFont(PrintTestFont());
    print.SetLineNumbers(true);
    TStringList list;
    for (int i = 1; i <= 150; ++i)
        list.Add("int value_" + std::to_string(i) + " = compute(" + std::to_string(i * 7) + ", \"Text\");");
    print.SetLines(list);
    print.PrintAllPages();
    // The comparison is made on page 2, so the text must reach it.
    ASSERT_GE(print.PageCount(), 2);

    // The PDF's second page at the preview's scale: 100 % is the screen's resolution.
    TTxEditPrintPreview preview;
    preview.resize(900, 700);
    preview.SetTxEditPrint(&print);
    preview.RefreshPreview();
    preview.ShowNextPage();
    // Rasterising at the screen's resolution gives the PDF page the size the preview has at 100 %,
    // so the images can be compared without scaling.
    const int dpi = preview.logicalDpiX();
    QProcess proc;
    // -f and -l pick page 2 alone. pdftoppm adds the ending itself, and -singlefile keeps it from
    // adding a page number, so the result is page.png.
    proc.start(pdftoppm, {"-r", QString::number(dpi), "-f", "2", "-l", "2", "-png", "-singlefile",
                          QString::fromStdString(pdf), QString::fromStdString(dir.File("page"))});
    ASSERT_TRUE(proc.waitForFinished(60000));
    ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    const QImage ref = QImage(QString::fromStdString(dir.File("page.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(ref.isNull());

    // Large enough for the page at its offset in the preview, with some ground to the right and
    // below.
    QImage shot(preview.PageLeft() + preview.PageWidth() + 20, preview.PageTop() + preview.PageHeight() + 20,
                QImage::Format_RGB32);
    {
        QPainter p(&shot);
        preview.PaintTo(p, shot.rect());
    }
    QImage page = shot.copy(preview.PageLeft(), preview.PageTop(), preview.PageWidth(), preview.PageHeight());
    // The preview's page has a one-pixel border; the sizes may differ by a pixel of rounding.
    const int w = std::min(page.width(), ref.width()) - 4, h = std::min(page.height(), ref.height()) - 4;
    // More than one pixel of difference would mean another scale and not rounding, and would shift
    // the text too far for the comparison.
    ASSERT_LE(std::abs(page.width() - ref.width()), 1);
    ASSERT_LE(std::abs(page.height() - ref.height()), 1);
    // Both images are cut from the same corner, two pixels in, and to the same size, which leaves
    // out the border and lets one w and h serve both masks.
    page = page.copy(2, 2, w, h);
    const QImage refCut = ref.copy(2, 2, w, h);
    const auto a = Ink(page), b = Ink(refCut);
    // Makes sure there is enough text for a share to mean something: at 2000 pixels, 2 % are 40.
    EXPECT_GT(std::count(a.begin(), a.end(), true), 2000);
    // The first call finds ink the preview has and the PDF lacks, the second what the preview
    // leaves out.
    EXPECT_LT(Unmatched(a, b, w, h), 0.02);
    EXPECT_LT(Unmatched(b, a, w, h), 0.02);
}

} // namespace
