// The text drawer: a grid of equal character cells over a base font and its 16 style variants,
// whose font objects are shared by every drawer with the same base font.
#pragma once
#include "platform/Canvas.h"
#include "platform/Exception.h"
#include "platform/Fonts.h"
#include <array>
#include <memory>
#include <string_view>
#include <vector>

class QFont;

class EheFontStockException : public Exception {
public:
    using Exception::Exception;
};

class EheTextDrawerException : public Exception {
public:
    using Exception::Exception;
};

// The font object of one style variant; none until the variant is first used.
using TheFontHandle = QFont*;

// Bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out.
inline int StyleIndexOf(TFontStyles s) { return static_cast<int>(s.ToBits() & 15u); }

struct TheFontStyleEntry {
    std::unique_ptr<QFont> Handle;
    int CharAdvance = 0;
    int CharHeight = 0;
};

// One record per distinct font key, shared by every stock whose base font has that key.
struct TheSharedFontsInfo {
    int RefCount = 0;
    int LockCount = 0; // stocks currently using the handles
    TFont BaseFont;
    TLogFont BaseLF; // the key: italic, underline and strike-out cleared, weight kept
    std::array<TheFontStyleEntry, 16> FontsData;
};

class TheFontsInfoManager : public TObject {
public:
    ~TheFontsInfoManager() override;

    TheSharedFontsInfo* AcquireFontsInfo(const TFont& font);
    void ReleaseFontsInfo(TheSharedFontsInfo* info);
    void ActivateFontsInfo(TheSharedFontsInfo* info);
    void DeactivateFontsInfo(TheSharedFontsInfo* info);

    int Count() const { return static_cast<int>(list_.size()); }
    static TLogFont FontKeyOf(const TFont& font);

private:
    std::vector<TheSharedFontsInfo*> list_; // owned
};

// The one manager of the process, created when first asked for.
TheFontsInfoManager* FontsInfoManager();

class TheFontStock : public TObject {
public:
    explicit TheFontStock(const TFont* baseFont);
    ~TheFontStock() override;

    virtual int CharAdvance() const;
    virtual int CharHeight() const;
    virtual void SetBaseFont(const TFont* value);
    virtual void SetStyle(TFontStyles style);

    TheFontHandle FontHandle() const { return currentHandle_; }
    TheSharedFontsInfo* FontsInfo() const { return info_; }
    bool UsingFontHandles() const { return usingHandles_; }
    const TLogFont& BaseLogFont() const { return baseLF_; }

protected:
    virtual TCanvas* AcquireScreenDC();
    virtual void ReleaseScreenDC();
    virtual std::unique_ptr<QFont> CreateStyledFont(int styleIndex);
    virtual int MeasureFont(TCanvas& dc, int& height);
    virtual TheFontStyleEntry* StyleEntry(int styleIndex);

private:
    void ReleaseFontsInfo();

    std::unique_ptr<TImageCanvas> screenDC_;
    int dcRefCount_ = 0;
    TheSharedFontsInfo* info_ = nullptr;
    bool usingHandles_ = false;
    TheFontHandle currentHandle_ = nullptr;
    TheFontStyleEntry* currentStyle_ = nullptr;
    TLogFont baseLF_;
};

class TheTextDrawer : public TObject {
public:
    TheTextDrawer(TFontStyles metricBaseStyle, const TFont* baseFont);
    ~TheTextDrawer() override;

    virtual int CharWidth() const;
    virtual int CharHeight() const;
    virtual void BeginDrawing(TCanvas* dc);
    virtual void EndDrawing();
    // The bytes with the font's own advances.
    virtual void TextOut(int x, int y, std::string_view text);
    // The bytes in cells of CharWidth pixels each; options ETO_OPAQUE, ETO_CLIPPED refer to rect.
    virtual void ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text);
    virtual void SetBaseFont(const TFont* value);
    virtual void SetBaseStyle(TFontStyles value);
    virtual void SetStyle(TFontStyles value);
    virtual void SetForeColor(TColor value);
    virtual void SetBackColor(TColor value);
    virtual void SetCharExtra(int value);

    TFontStyles BaseStyle() const { return baseStyle_; }
    TColor ForeColor() const { return foreColor_; }
    TColor BackColor() const { return backColor_; }
    int CharExtra() const { return charExtra_; }
    int DrawingCount() const { return drawingCount_; }
    TCanvas* Target() const { return dc_; }
    TheFontHandle CurrentFont() const { return currentFont_; }
    const TheFontStock& FontStock() const { return *stock_; }
    const std::vector<int>& AdvanceArray() const { return advances_; }
    // Bytes are shown through the OEM code page instead of the ANSI one.
    bool Oem() const { return oem_; }
    void SetOem(bool value) { oem_ = value; }
    // How drawn bytes are decoded: through the OEM code page when the flag is set or the base
    // font's character set is OEM.
    bool DecodesOem() const;

protected:
    virtual void ReleaseAdvanceArray();
    virtual void SelectCurrentFont();
    virtual void ApplyCharExtra();

private:
    void TakeCellSize();

    TCanvas* dc_ = nullptr;
    int savedState_ = 0;
    std::unique_ptr<TheFontStock> stock_;
    TFontStyles baseStyle_;
    int charWidth_ = 0;
    int charHeight_ = 0;
    TheFontHandle currentFont_ = nullptr;
    std::vector<int> advances_;
    TColor foreColor_ = clWindowText;
    TColor backColor_ = clWindow;
    int charExtra_ = 0;
    int drawingCount_ = 0;
    bool oem_ = false;
};
