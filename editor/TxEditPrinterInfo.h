// The page metrics of the current printer in device pixels, with a fixed A4 sheet when no
// printer is installed, and millimetres converted to pixels from the printable area.
#pragma once
#include "platform/Object.h"

class TPrinter;

class TTxEditPrinterInfo : public TObject {
public:
    // The printer asked; nullptr asks the process's printer.
    explicit TTxEditPrinterInfo(TPrinter* printer = nullptr) : printer_(printer) {}

    TPrinter* Printer() const;
    void SetPrinter(TPrinter* printer);

    void ReadPrinterMetrics();

    int PhysicalWidth();
    int PhysicalHeight();
    int PrintableWidth();
    int PrintableHeight();
    int LeftGutter();
    int RightGutter();
    int TopGutter();
    int BottomGutter();
    int XPixPrInch();
    int YPixPrInch();
    float XPixPrmm();
    float YPixPrmm();

    // Millimetres from the sheet's edge to pixels from the printable area's edge.
    int PixelsFromLeft(double mm);
    int PixelsFromRight(double mm);
    int PixelsFromTop(double mm);
    int PixelsFromBottom(double mm);

private:
    void Ensure()
    {
        if (!initialized_)
            ReadPrinterMetrics();
    }

    TPrinter* printer_;
    int physicalWidth_ = 0;
    int physicalHeight_ = 0;
    int printableWidth_ = 0;
    int printableHeight_ = 0;
    int leftGutter_ = 0;
    int rightGutter_ = 0;
    int topGutter_ = 0;
    int bottomGutter_ = 0;
    int xPixPrInch_ = 0;
    int yPixPrInch_ = 0;
    float xPixPrmm_ = 0;
    float yPixPrmm_ = 0;
    bool initialized_ = false;
};
