// Shared font variants, the font stock and the fixed-cell text drawer.
#include "editor/TxTextDrawer.h"
#include "platform/CodePage.h"
#include <QFont>
#include <QString>
#include <cstdlib>

namespace {

// Measures and draws text in equal character cells, with the font objects of the style variants
// shared between drawers. A TheTextDrawer asks its TheFontStock for a style; the stock holds a
// counted record from the manager kept here, locks it, and fills the record's entry for that style
// on first use. References keep a record alive and locks keep its handles alive, so a stock
// unlocks before it releases. Cell size follows the base style, while the font selected into the
// canvas follows the current style. Output reaches a canvas only between BeginDrawing and its
// matching EndDrawing.
std::unique_ptr<TheFontsInfoManager> gFontsInfoManager;

void Require(bool condition, const char* message)
{
    if (!condition)
        throw EheTextDrawerException(message);
}

} // namespace

TheFontsInfoManager* FontsInfoManager()
{
    if (!gFontsInfoManager)
        gFontsInfoManager = std::make_unique<TheFontsInfoManager>();
    return gFontsInfoManager.get();
}

TheFontsInfoManager::~TheFontsInfoManager()
{
    // Every stock has given its record back by now; what is left holds the one reference of a
    // stock that was never destroyed.
    for (TheSharedFontsInfo* info : list_)
        delete info;
}

TLogFont TheFontsInfoManager::FontKeyOf(const TFont& font)
{
    TLogFont key = font.LogFont();
    // CreateStyledFont sets these three per variant, so a plain font and its italic share one
    // record; a bold base font keeps its weight in the key and gets another.
    key.Italic = 0;
    key.Underline = 0;
    key.StrikeOut = 0;
    return key;
}

TheSharedFontsInfo* TheFontsInfoManager::AcquireFontsInfo(const TFont& font)
{
    TLogFont key = FontKeyOf(font);
    TheSharedFontsInfo* found = nullptr;
    for (TheSharedFontsInfo* info : list_)
        if (info->BaseLF == key) {
            found = info;
            break;
        }
    if (!found) {
        auto info = std::make_unique<TheSharedFontsInfo>();
        info->BaseFont.Assign(font);
        info->BaseLF = key;
        list_.push_back(info.get());
        found = info.release();
    }
    ++found->RefCount;
    return found;
}

void TheFontsInfoManager::ReleaseFontsInfo(TheSharedFontsInfo* info)
{
    if (!info)
        return;
    // A reference may go only while at least one is not locked: with 2 references and 1 lock the
    // count drops to 1, with 2 and 2 this throws.
    if (info->LockCount >= info->RefCount)
        throw EheFontStockException("Call DeactivateFontsInfo before calling this.");
    if (info->RefCount > 1) {
        --info->RefCount;
        return;
    }
    std::erase(list_, info);
    delete info;
}

void TheFontsInfoManager::ActivateFontsInfo(TheSharedFontsInfo* info) { ++info->LockCount; }

void TheFontsInfoManager::DeactivateFontsInfo(TheSharedFontsInfo* info)
{
    // When the last lock goes, so do all the handles; SetStyle builds and measures a variant again
    // when it finds its handle empty.
    if (--info->LockCount > 0)
        return;
    for (TheFontStyleEntry& e : info->FontsData)
        e.Handle.reset();
}

TheFontStock::TheFontStock(const TFont* baseFont) { SetBaseFont(baseFont); }

TheFontStock::~TheFontStock()
{
    Q_ASSERT(dcRefCount_ == 0);
    ReleaseFontsInfo();
}

TCanvas* TheFontStock::AcquireScreenDC()
{
    if (dcRefCount_++ == 0)
        screenDC_ = std::make_unique<TImageCanvas>(1, 1);
    return screenDC_.get();
}

void TheFontStock::ReleaseScreenDC()
{
    if (dcRefCount_ > 0 && --dcRefCount_ == 0)
        screenDC_.reset();
}

std::unique_ptr<QFont> TheFontStock::CreateStyledFont(int styleIndex)
{
    TLogFont lf = baseLF_;
    // The weight of the base font is replaced, not kept: index 5 (1 + 4) gives bold and underline,
    // index 0 gives normal weight.
    lf.Weight = (styleIndex & 1) ? FW_BOLD : FW_NORMAL;
    lf.Italic = (styleIndex & 2) ? 1 : 0;
    lf.Underline = (styleIndex & 4) ? 1 : 0;
    lf.StrikeOut = (styleIndex & 8) ? 1 : 0;
    return std::make_unique<QFont>(QFontFromLogFont(lf));
}

int TheFontStock::MeasureFont(TCanvas& dc, int& height)
{
    TTextMetric tm = dc.TextMetrics();
    TABC abc;
    int overhang = tm.Overhang;
    if (!dc.CharABCWidths(u'M', abc)) {
        // Without ABC widths the average width stands for the whole advance and the overhang is
        // dropped, so a width of 8 with an overhang of 1 gives 8.
        abc = TABC{0, tm.AveCharWidth, 0};
        overhang = 0;
    }
    height = std::abs(tm.Height);
    return abc.A + abc.B + abc.C + overhang;
}

TheFontStyleEntry* TheFontStock::StyleEntry(int styleIndex) { return &info_->FontsData[static_cast<size_t>(styleIndex & 15)]; }

int TheFontStock::CharAdvance() const { return currentStyle_ ? currentStyle_->CharAdvance : 0; }

int TheFontStock::CharHeight() const { return currentStyle_ ? currentStyle_->CharHeight : 0; }

void TheFontStock::ReleaseFontsInfo()
{
    if (!info_)
        return;
    // Unlocking comes first: a lone stock has one reference and one lock, and ReleaseFontsInfo
    // would throw on that.
    if (usingHandles_)
        FontsInfoManager()->DeactivateFontsInfo(info_);
    FontsInfoManager()->ReleaseFontsInfo(info_);
    info_ = nullptr;
    // The next record must be activated anew, and the old entries may be gone with their record.
    usingHandles_ = false;
    currentStyle_ = nullptr;
    currentHandle_ = nullptr;
}

void TheFontStock::SetBaseFont(const TFont* value)
{
    if (!value)
        throw EheFontStockException("SetBaseFont: 'Value' must be specified.");
    // The new record is taken before the old one is let go. An equal key yields the same record,
    // so the extra reference is handed back, no handle is rebuilt and the current style stays as
    // it was.
    TheSharedFontsInfo* info = FontsInfoManager()->AcquireFontsInfo(*value);
    if (info == info_) {
        FontsInfoManager()->ReleaseFontsInfo(info);
        return;
    }
    ReleaseFontsInfo();
    info_ = info;
    baseLF_ = info->BaseLF;
    SetStyle(value->Style());
}

void TheFontStock::SetStyle(TFontStyles style)
{
    // A stock holds at most one lock, however many styles it goes through.
    if (!usingHandles_) {
        FontsInfoManager()->ActivateFontsInfo(info_);
        usingHandles_ = true;
    }
    int index = StyleIndexOf(style);
    TheFontStyleEntry* entry = StyleEntry(index);
    if (entry == currentStyle_)
        return;
    currentStyle_ = entry;
    // Another stock on the same record may have filled this entry already; its handle and sizes
    // are then used as they are.
    if (!entry->Handle) {
        entry->Handle = CreateStyledFont(index);
        TCanvas* dc = AcquireScreenDC();
        // An outer AcquireScreenDC would share this canvas, so its state is put back after
        // measuring.
        int saved = dc->SaveState();
        dc->SetFont(*entry->Handle);
        entry->CharAdvance = MeasureFont(*dc, entry->CharHeight);
        dc->RestoreState(saved);
        ReleaseScreenDC();
    }
    currentHandle_ = entry->Handle.get();
}

TheTextDrawer::TheTextDrawer(TFontStyles metricBaseStyle, const TFont* baseFont)
{
    // Checked before the stock is built, so that a null font raises the drawer's exception type
    // and not the stock's.
    if (!baseFont)
        throw EheTextDrawerException("SetBaseFont: 'Value' must be specified.");
    stock_ = std::make_unique<TheFontStock>(baseFont);
    // Must precede SetBaseFont, which measures the cells in this style.
    baseStyle_ = metricBaseStyle;
    SetBaseFont(baseFont);
    foreColor_ = clWindowText;
    backColor_ = clWindow;
}

TheTextDrawer::~TheTextDrawer() { ReleaseAdvanceArray(); }

void TheTextDrawer::ReleaseAdvanceArray()
{
    advances_.clear();
    advances_.shrink_to_fit();
}

void TheTextDrawer::SelectCurrentFont()
{
    if (dc_ && currentFont_)
        dc_->SetFont(*currentFont_);
}

void TheTextDrawer::ApplyCharExtra()
{
    if (dc_)
        dc_->SetCharExtra(charExtra_);
}

int TheTextDrawer::CharWidth() const { return charWidth_ + charExtra_; }

int TheTextDrawer::CharHeight() const { return charHeight_; }

void TheTextDrawer::TakeCellSize()
{
    // The stock is left on the base style, but currentFont_ is not touched, so SetBaseStyle
    // changes the cell size and not the font being drawn with.
    stock_->SetStyle(baseStyle_);
    charWidth_ = stock_->CharAdvance();
    charHeight_ = stock_->CharHeight();
}

bool TheTextDrawer::DecodesOem() const
{
    return oem_ || stock_->BaseLogFont().CharSet == OEM_CHARSET;
}

void TheTextDrawer::SetBaseFont(const TFont* value)
{
    if (!value)
        throw EheTextDrawerException("SetBaseFont: 'Value' must be specified.");
    ReleaseAdvanceArray();
    stock_->SetBaseFont(value);
    TakeCellSize();
    SetStyle(value->Style());
}

void TheTextDrawer::SetBaseStyle(TFontStyles value)
{
    if (value == baseStyle_)
        return;
    baseStyle_ = value;
    ReleaseAdvanceArray();
    TakeCellSize();
}

void TheTextDrawer::SetStyle(TFontStyles value)
{
    stock_->SetStyle(value);
    currentFont_ = stock_->FontHandle();
    SelectCurrentFont();
}

void TheTextDrawer::BeginDrawing(TCanvas* dc)
{
    Require(dc != nullptr, "BeginDrawing: no device context.");
    // A nested call for the same canvas only raises the count; the state saved by the outermost
    // call is the one EndDrawing restores.
    if (dc == dc_) {
        ++drawingCount_;
        return;
    }
    Require(dc_ == nullptr && drawingCount_ == 0, "BeginDrawing: another device context is the target.");
    dc_ = dc;
    savedState_ = dc->SaveState();
    // Font, colours and spacing may have changed while no canvas was attached, so all of them are
    // applied now.
    SelectCurrentFont();
    dc->SetTextColor(static_cast<TColor>(ColorToRGB(foreColor_)));
    dc->SetBkColor(static_cast<TColor>(ColorToRGB(backColor_)));
    ApplyCharExtra();
    ++drawingCount_;
}

void TheTextDrawer::EndDrawing()
{
    Require(drawingCount_ > 0, "EndDrawing without BeginDrawing.");
    if (--drawingCount_ > 0)
        return;
    if (dc_)
        dc_->RestoreState(savedState_);
    dc_ = nullptr;
}

void TheTextDrawer::SetForeColor(TColor value)
{
    if (value == foreColor_)
        return;
    foreColor_ = value;
    if (dc_)
        dc_->SetTextColor(static_cast<TColor>(ColorToRGB(value)));
}

void TheTextDrawer::SetBackColor(TColor value)
{
    if (value == backColor_)
        return;
    backColor_ = value;
    if (dc_)
        dc_->SetBkColor(static_cast<TColor>(ColorToRGB(value)));
}

void TheTextDrawer::SetCharExtra(int value)
{
    if (value == charExtra_)
        return;
    charExtra_ = value;
    // The cells change width: advances built for the old width would no longer match CharWidth.
    ReleaseAdvanceArray();
    ApplyCharExtra();
}

void TheTextDrawer::TextOut(int x, int y, std::string_view text)
{
    if (dc_)
        dc_->TextOut(x, y, BytesToQString(text, DecodesOem()));
}

void TheTextDrawer::ExtTextOut(int x, int y, unsigned options, const TRect* rect, std::string_view text)
{
    if (!dc_)
        return;
    size_t length = text.size();
    // The array grows in blocks of 64: 10 bytes give 64 entries, 64 bytes on an empty array give
    // 128. Only the added entries are filled, so the old ones must already hold the current
    // CharWidth; that is why a new font, base style or spacing empties the array.
    if (length > advances_.size())
        advances_.resize((length & ~size_t(63)) + 64, CharWidth());
    dc_->ExtTextOut(x, y, options, rect, BytesToQString(text, DecodesOem()), advances_.data());
}
