// Font combo box: the installed fonts of the screen and/or printer, filtered, drawn with a type glyph.
// Font names are family names as Qt knows them (QString); TFont keeps its face name in ANSI bytes.
#pragma once
#include "platform/Fonts.h"
#include "platform/Object.h"
#include "platform/Set.h"
#include <QComboBox>
#include <QPixmap>
#include <QString>
#include <functional>
#include <string>
#include <vector>

enum TFontDialogDevice { fdScreen, fdPrinter, fdBoth };

enum TkvFontComboOption {
    foAnsiOnly, foTrueTypeOnly, foFixedPitchOnly, foNoOEMFonts, foOEMFontsOnly, foScalableOnly, foWysiWyg, foDisableVerify
};
using TkvFontComboOptions = TSet<TkvFontComboOption, 8>;

// Font type bits as the enumeration reports them.
constexpr int RASTER_FONTTYPE = 1;
constexpr int DEVICE_FONTTYPE = 2;
constexpr int TRUETYPE_FONTTYPE = 4;

constexpr int SYMBOL_CHARSET = 2;

struct TkvFontInfo {
    QString Name;
    int CharSet = ANSI_CHARSET;
    bool FixedPitch = false;
    int FontType = TRUETYPE_FONTTYPE;
};

// Enumerates the fonts of the screen (Printer false) or the current printer; may throw.
using TkvFontEnumerator = std::function<std::vector<TkvFontInfo>(bool Printer)>;

// The installed font families. Fixed pitch as the font itself reports; smoothly scalable faces count
// as TrueType, the rest as raster; a face covering Latin is ANSI. There are no OEM or device fonts
// here, and the printer prints with the installed faces, so it lists the same.
std::vector<TkvFontInfo> InstalledFonts(bool Printer);

bool FontPassesFilter(const TkvFontInfo& Font, TkvFontComboOptions Options);

class TkvFontComboBox : public QComboBox, public TObject {
    Q_OBJECT
public:
    explicit TkvFontComboBox(QWidget* Parent = nullptr);

    TFontDialogDevice Device() const { return fDevice; }
    void SetDevice(TFontDialogDevice Value);
    TkvFontComboOptions Options() const { return fOptions; }
    void SetOptions(TkvFontComboOptions Value);
    bool UseImages() const { return fUseImages; }
    void SetUseImages(bool Value);
    bool Sorted() const { return fSorted; }
    void SetSorted(bool Value);

    QString GetFontName() const;
    // Selects the entry of that name, ignoring case. An unknown name is added with foDisableVerify;
    // in a fixed-pitch box it falls back to the face the editor shows for it.
    void SetFontName(const QString& Name);

    // Replaces the font source (tests give a fixed list) and refills.
    void SetFontEnumerator(TkvFontEnumerator Enumerator);
    virtual void FillFontList();
    // Font type bits of an entry.
    int FontType(int Index) const;
    int ItemHeight() const { return fItemHeight; }

    TNotifyEvent OnChange;

    // Draws one entry as the list and the closed box show it.
    void DrawEntry(QPainter* Painter, const QRect& R, int Index, bool Selected) const;

protected:
    void changeEvent(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void Refill();
    void UpdateItemHeight();
    void AddEntry(const QString& Name, int Type);
    void SortEntries();
    const QPixmap& GlyphFor(int Type) const;

    QPixmap fTrueTypeGlyph, fRasterGlyph, fPrinterGlyph;
    TFontDialogDevice fDevice = fdScreen;
    TkvFontComboOptions fOptions;
    bool fUseImages = true;
    bool fSorted = false;
    int fItemHeight = 16;
    TkvFontEnumerator fEnumerator;
};
