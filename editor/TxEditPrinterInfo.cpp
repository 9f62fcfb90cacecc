// Printer metrics and millimetre conversion.
#include "editor/TxEditPrinterInfo.h"
#include "editor/TxEditPrintTypes.h"
#include "platform/Printers.h"
#include <utility>

// Keeps a printer's page sizes, gutters and resolution in device pixels and turns millimetre
// margins into pixel offsets. The first getter or conversion reads all the metrics at once through
// Ensure; later ones answer from the stored values until SetPrinter marks them stale. A page setup
// changed on the same printer shows up only after a direct call of ReadPrinterMetrics.
TPrinter* TTxEditPrinterInfo::Printer() const { return printer_ ? printer_ : &::Printer(); }

void TTxEditPrinterInfo::SetPrinter(TPrinter* printer)
{
    printer_ = printer;
    // The old numbers stay stored, but the next getter reads the new printer before it answers.
    initialized_ = false;
}

void TTxEditPrinterInfo::ReadPrinterMetrics()
{
    TPrinter* p = Printer();
    p->Refresh();
    if (p->PrinterCount() == 0) {
        // A4 at 300 dpi with a typical laser printer's unprintable border, turned for landscape
        // as the page setup chose, as a printed PDF is.
        physicalWidth_ = 2481;
        physicalHeight_ = 3507;
        printableWidth_ = 2358;
        printableHeight_ = 3407;
        leftGutter_ = 65;
        rightGutter_ = 58;
        topGutter_ = 50;
        bottomGutter_ = 50;
        // Gutters turn with the sheet so that the sums still hold: width 3507 = 50 + 3407 + 50,
        // height 2481 = 65 + 2358 + 58.
        if (p->Landscape()) {
            std::swap(physicalWidth_, physicalHeight_);
            std::swap(printableWidth_, printableHeight_);
            std::swap(leftGutter_, topGutter_);
            std::swap(rightGutter_, bottomGutter_);
        }
        xPixPrInch_ = 300;
        yPixPrInch_ = 300;
    } else {
        const TPrinterMetrics m = p->Metrics();
        physicalWidth_ = m.PhysicalWidth;
        physicalHeight_ = m.PhysicalHeight;
        leftGutter_ = m.PhysicalOffsetX;
        topGutter_ = m.PhysicalOffsetY;
        xPixPrInch_ = m.PixelsPerInchX;
        yPixPrInch_ = m.PixelsPerInchY;
        printableWidth_ = m.PageWidth;
        printableHeight_ = m.PageHeight;
        // The far gutters are what the sheet has left after the printable area and the near
        // offset.
        rightGutter_ = physicalWidth_ - printableWidth_ - leftGutter_;
        bottomGutter_ = physicalHeight_ - printableHeight_ - topGutter_;
    }
    xPixPrmm_ = static_cast<float>(xPixPrInch_ / 25.4);
    yPixPrmm_ = static_cast<float>(yPixPrInch_ / 25.4);
    // Set last, so a first read that throws is tried again by the next getter.
    initialized_ = true;
}

int TTxEditPrinterInfo::PhysicalWidth() { Ensure(); return physicalWidth_; }
int TTxEditPrinterInfo::PhysicalHeight() { Ensure(); return physicalHeight_; }
int TTxEditPrinterInfo::PrintableWidth() { Ensure(); return printableWidth_; }
int TTxEditPrinterInfo::PrintableHeight() { Ensure(); return printableHeight_; }
int TTxEditPrinterInfo::LeftGutter() { Ensure(); return leftGutter_; }
int TTxEditPrinterInfo::RightGutter() { Ensure(); return rightGutter_; }
int TTxEditPrinterInfo::TopGutter() { Ensure(); return topGutter_; }
int TTxEditPrinterInfo::BottomGutter() { Ensure(); return bottomGutter_; }
int TTxEditPrinterInfo::XPixPrInch() { Ensure(); return xPixPrInch_; }
int TTxEditPrinterInfo::YPixPrInch() { Ensure(); return yPixPrInch_; }
float TTxEditPrinterInfo::XPixPrmm() { Ensure(); return xPixPrmm_; }
float TTxEditPrinterInfo::YPixPrmm() { Ensure(); return yPixPrmm_; }

// A margin narrower than the gutter comes out negative: at 300 dpi with a left gutter of 65, 20 mm
// gives 171 and 5 mm gives -6.
int TTxEditPrinterInfo::PixelsFromLeft(double mm) { Ensure(); return RoundHalfEven(mm * xPixPrmm_ - leftGutter_); }
int TTxEditPrinterInfo::PixelsFromRight(double mm) { Ensure(); return RoundHalfEven(mm * xPixPrmm_ - rightGutter_); }
int TTxEditPrinterInfo::PixelsFromTop(double mm) { Ensure(); return RoundHalfEven(mm * yPixPrmm_ - topGutter_); }
int TTxEditPrinterInfo::PixelsFromBottom(double mm) { Ensure(); return RoundHalfEven(mm * yPixPrmm_ - bottomGutter_); }
