// Margins in millimetres and the page rectangle in printer pixels.
#include "editor/TxEditPrintMargins.h"
#include "editor/TxEditPrinterInfo.h"
#include "platform/Canvas.h"
#include <QString>

// Converts margins between stored millimetres and the chosen unit, and turns them into pixel
// positions for one page. Stored values stay in millimetres, so changing the unit changes what
// getters return, not the layout. ComputePage must run for a page before its pixel getters are
// read, since their values depend on the page number.
double TTxEditPrintMargins::FromMM(double mm) const
{
    switch (unitSystem_) {
    case usCM:
        return mm / 10;
    case usInch:
        return mm / 25.4;
    case muThousandthsOfInches:
        return mm * 1000 / 25.4;
    case usMM:
        break;
    }
    return mm;
}

double TTxEditPrintMargins::ToMM(double v) const
{
    switch (unitSystem_) {
    case usCM:
        return v * 10;
    case usInch:
        return v * 25.4;
    case muThousandthsOfInches:
        return v * 25.4 / 1000;
    case usMM:
        break;
    }
    return v;
}

// Copies settings only; the pixel values stay as they were until ComputePage runs on this object.
void TTxEditPrintMargins::Assign(const TTxEditPrintMargins& s)
{
    left_ = s.left_;
    right_ = s.right_;
    top_ = s.top_;
    bottom_ = s.bottom_;
    header_ = s.header_;
    footer_ = s.footer_;
    leftHFTextIndent_ = s.leftHFTextIndent_;
    rightHFTextIndent_ = s.rightHFTextIndent_;
    hfInternalMargin_ = s.hfInternalMargin_;
    gutter_ = s.gutter_;
    mirrorMargins_ = s.mirrorMargins_;
    unitSystem_ = s.unitSystem_;
}

void TTxEditPrintMargins::ComputePage(TCanvas& canvas, int pageNumber, TTxEditPrinterInfo& info, bool lineNumbers,
                                      bool lineNumbersInMargin, int maxLineNumber)
{
    // On mirrored even pages the sides swap and the gutter follows the left margin: with left 25,
    // gutter 5 and right 15, text starts 15 mm from the left and ends 30 mm from the right.
    if (!mirrorMargins_ || pageNumber % 2 == 1) {
        textLeft_ = info.PixelsFromLeft(left_ + gutter_);
        textRight_ = info.PrintableWidth() - info.PixelsFromRight(right_);
    } else {
        textLeft_ = info.PixelsFromLeft(right_);
        textRight_ = info.PrintableWidth() - info.PixelsFromRight(left_ + gutter_);
    }
    // Must precede the header and footer positions below, as their left indent counts from the
    // moved textLeft_.
    if (lineNumbers && !lineNumbersInMargin)
        textLeft_ += canvas.TextWidth(QString::number(maxLineNumber) + QStringLiteral(": "));
    textTop_ = info.PixelsFromTop(top_);
    textBottom_ = info.PrintableHeight() - info.PixelsFromBottom(bottom_);
    headerEdge_ = info.PixelsFromTop(header_);
    footerEdge_ = info.PrintableHeight() - info.PixelsFromBottom(footer_);
    hfInternalMarginPx_ = RoundHalfEven(info.YPixPrmm() * hfInternalMargin_);
    gutterWidth_ = RoundHalfEven(info.XPixPrmm() * gutter_);
    rightHFTextPos_ = textRight_ - RoundHalfEven(info.XPixPrmm() * rightHFTextIndent_);
    leftHFTextPos_ = RoundHalfEven(info.XPixPrmm() * leftHFTextIndent_) + textLeft_;
}
