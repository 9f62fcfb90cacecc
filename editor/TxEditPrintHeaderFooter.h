// Printed headers and footers: text items on numbered lines with page, title, date and time
// macros, measured once per layout and drawn with an optional frame on every page.
#pragma once
#include "editor/TxEditPrintTypes.h"
#include "platform/Alignment.h"
#include "platform/Color.h"
#include "platform/Fonts.h"
#include "platform/Object.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDateTime;
class TCanvas;
class TTxEditPrintMargins;

class THeaderFooterItem : public TObject {
public:
    std::string Text;
    TFont Font;
    int LineNumber = 0;
    TAlignment Alignment = taLeftJustify;
    int Index = 0;

    // The text with its macros replaced.
    std::string GetText(int pageCount, int pageNumber, bool roman, const std::string& title, const std::string& time,
                        const std::string& date) const;
};

class THeaderFooter : public TObject {
public:
    explicit THeaderFooter(THeaderFooterType type);
    ~THeaderFooter() override;

    THeaderFooterType Type() const { return type_; }
    TFrameTypes FrameTypes() const { return frameTypes_; }
    void SetFrameTypes(TFrameTypes v) { frameTypes_ = v; }
    TColor ShadedColor() const { return shadedColor_; }
    void SetShadedColor(TColor v) { shadedColor_ = v; }
    TColor LineColor() const { return lineColor_; }
    void SetLineColor(TColor v) { lineColor_ = v; }
    const TFont& DefaultFont() const { return defaultFont_; }
    void SetDefaultFont(const TFont& v) { defaultFont_.Assign(v); }
    bool RomanNumbers() const { return romanNumbers_; }
    void SetRomanNumbers(bool v) { romanNumbers_ = v; }
    bool MirrorPosition() const { return mirrorPosition_; }
    void SetMirrorPosition(bool v) { mirrorPosition_ = v; }

    // A new item with a copy of the font, or of DefaultFont when none is given; answers its index.
    int Add(const std::string& text, const TFont* font, TAlignment alignment, int lineNumber);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    const THeaderFooterItem& Item(int index) const { return *items_.at(static_cast<size_t>(index)); }
    void Assign(const THeaderFooter& source);

    // Item fonts are drawn at this resolution, their point sizes kept.
    void SetPixelsPerInch(int pixelsPerInch) { pixelsPerInch_ = pixelsPerInch; }
    int PixelsPerInch() const { return pixelsPerInch_; }

    // Once per layout: takes date and time, sorts and numbers the lines and measures the height.
    void Prepare(TCanvas& canvas, int pageCount, TTxEditPrintMargins* margins, const std::string& title);
    // Draws on a page with the margins as computed for that page.
    void Print(TCanvas& canvas, int pageNumber);

    // Pixels including the internal margins; -1 without items.
    int Height() const { return height_; }
    const std::string& DateText() const { return date_; }
    const std::string& TimeText() const { return time_; }

    // The clock of the date and time macros; the system clock when empty.
    std::function<QDateTime()> Clock;

private:
    struct LineInfo {
        int LineHeight = 0;
        int MaxBaseline = 0;
    };
    void CalcHeight(TCanvas& canvas);
    void DrawFrame(TCanvas& canvas);

    THeaderFooterType type_;
    std::vector<std::unique_ptr<THeaderFooterItem>> items_;
    std::vector<LineInfo> lines_;
    TFrameTypes frameTypes_{ftLine};
    TColor shadedColor_ = clSilver;
    TColor lineColor_ = clBlack;
    TFont defaultFont_;
    bool romanNumbers_ = false;
    bool mirrorPosition_ = false;
    int pixelsPerInch_ = kScreenPixelsPerInch;
    std::string date_;
    std::string time_;
    int pageCount_ = 0;
    std::string title_;
    TTxEditPrintMargins* margins_ = nullptr;
    int height_ = -1;
};

class THeader : public THeaderFooter {
public:
    THeader() : THeaderFooter(hftHeader) {}
};

class TFooter : public THeaderFooter {
public:
    TFooter() : THeaderFooter(hftFooter) {}
};
