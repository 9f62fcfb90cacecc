// Page margins kept in millimetres, published in a choice of units, and the pixel rectangle of
// the text, header and footer they give on a page.
#pragma once
#include "editor/TxEditPrintTypes.h"
#include "platform/Object.h"

class TCanvas;
class TTxEditPrinterInfo;

class TTxEditPrintMargins : public TObject {
public:
    // In the unit system.
    double Left() const { return FromMM(left_); }
    void SetLeft(double v) { left_ = ToMM(v); }
    double Right() const { return FromMM(right_); }
    void SetRight(double v) { right_ = ToMM(v); }
    double Top() const { return FromMM(top_); }
    void SetTop(double v) { top_ = ToMM(v); }
    double Bottom() const { return FromMM(bottom_); }
    void SetBottom(double v) { bottom_ = ToMM(v); }
    double Header() const { return FromMM(header_); }
    void SetHeader(double v) { header_ = ToMM(v); }
    double Footer() const { return FromMM(footer_); }
    void SetFooter(double v) { footer_ = ToMM(v); }
    double LeftHFTextIndent() const { return FromMM(leftHFTextIndent_); }
    void SetLeftHFTextIndent(double v) { leftHFTextIndent_ = ToMM(v); }
    double RightHFTextIndent() const { return FromMM(rightHFTextIndent_); }
    void SetRightHFTextIndent(double v) { rightHFTextIndent_ = ToMM(v); }
    double HFInternalMargin() const { return FromMM(hfInternalMargin_); }
    void SetHFInternalMargin(double v) { hfInternalMargin_ = ToMM(v); }
    double Gutter() const { return FromMM(gutter_); }
    void SetGutter(double v) { gutter_ = ToMM(v); }
    bool MirrorMargins() const { return mirrorMargins_; }
    void SetMirrorMargins(bool v) { mirrorMargins_ = v; }
    TUnitSystem UnitSystem() const { return unitSystem_; }
    void SetUnitSystem(TUnitSystem v) { unitSystem_ = v; }

    void Assign(const TTxEditPrintMargins& source);

    // The page values for a page, in pixels from the printable area's top left. With line
    // numbers outside the margin, the text moves right by the width of the largest number and
    // ": " in the canvas's font.
    void ComputePage(TCanvas& canvas, int pageNumber, TTxEditPrinterInfo& info, bool lineNumbers,
                     bool lineNumbersInMargin, int maxLineNumber);

    int TextLeft() const { return textLeft_; }
    int TextRight() const { return textRight_; }
    int TextTop() const { return textTop_; }
    int TextBottom() const { return textBottom_; }
    int HeaderEdge() const { return headerEdge_; }
    int FooterEdge() const { return footerEdge_; }
    int LeftHFTextPos() const { return leftHFTextPos_; }
    int RightHFTextPos() const { return rightHFTextPos_; }
    int HFInternalMarginPixels() const { return hfInternalMarginPx_; }
    int GutterWidth() const { return gutterWidth_; }

private:
    double FromMM(double mm) const;
    double ToMM(double v) const;

    double left_ = 25;
    double right_ = 15;
    double top_ = 25;
    double bottom_ = 25;
    double header_ = 15;
    double footer_ = 15;
    double leftHFTextIndent_ = 2;
    double rightHFTextIndent_ = 2;
    double hfInternalMargin_ = 0.5;
    double gutter_ = 0;
    bool mirrorMargins_ = false;
    TUnitSystem unitSystem_ = usMM;

    int textLeft_ = 0;
    int textRight_ = 0;
    int textTop_ = 0;
    int textBottom_ = 0;
    int headerEdge_ = 0;
    int footerEdge_ = 0;
    int leftHFTextPos_ = 0;
    int rightHFTextPos_ = 0;
    int hfInternalMarginPx_ = 0;
    int gutterWidth_ = 0;
};
