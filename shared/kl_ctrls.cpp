// Font combo box.
#include "shared/kl_ctrls.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <algorithm>

namespace {

// The match ignores case because Qt::MatchFixedString is used without a case flag, and -1 means no
// entry. Duplicate checks and selection both go through here, so "ARIAL" and "Arial" count as one
// font.
int FindName(const QComboBox* box, const QString& name)
{
    return box->findText(name, Qt::MatchFixedString);
}

// Any type other than exactly TRUETYPE_FONTTYPE or DEVICE_FONTTYPE gets the raster picture; bits
// are compared whole here, not masked as in GlyphFor.
QPixmap MakeGlyph(int type)
{
    // Our own 12x12 pictures: two overlapping T's, a raster A of dots, a small printer.
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (type == TRUETYPE_FONTTYPE) {
        p.fillRect(0, 1, 7, 2, QColor(128, 128, 128));
        p.fillRect(2, 1, 2, 8, QColor(128, 128, 128));
        p.fillRect(4, 4, 8, 2, QColor(0, 0, 128));
        p.fillRect(7, 4, 2, 8, QColor(0, 0, 128));
    } else if (type == DEVICE_FONTTYPE) {
        p.fillRect(3, 0, 6, 4, QColor(255, 255, 255));
        p.setPen(QColor(0, 0, 0));
        // drawRect outlines one pixel more than its width and height, so 5 by 3 frames exactly the
        // 6 by 4 area filled before.
        p.drawRect(3, 0, 5, 3);
        p.fillRect(0, 4, 12, 5, QColor(64, 64, 64));
        p.fillRect(3, 9, 6, 3, QColor(255, 255, 255));
        p.drawRect(3, 8, 5, 3);
    } else {
        const char* rows[] = {"...##...", "..#..#..", ".#....#.", ".######.", ".#....#.", ".#....#."};
        // Each "#" becomes a dot one pixel wide and two high: row 0, column 3 lands at x 5, y 1,
        // and row 1 starts at y 3.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                if (rows[y][x] == '#') p.fillRect(2 + x, 2 + y * 2 - 1, 1, 2, QColor(0, 0, 0));
    }
    return pm;
}

class TFontEntryDelegate : public QStyledItemDelegate {
public:
    // The box is also the delegate's parent and deletes it, so fBox stays valid for the delegate's
    // whole life.
    explicit TFontEntryDelegate(TkvFontComboBox* box) : QStyledItemDelegate(box), fBox(box) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        fBox->DrawEntry(p, o.rect, i.row(), o.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override
    {
        return QSize(o.rect.width(), fBox->ItemHeight());
    }

private:
    TkvFontComboBox* fBox;
};

} // namespace

std::vector<TkvFontInfo> InstalledFonts(bool)
{
    std::vector<TkvFontInfo> out;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family)) continue;
        TkvFontInfo f;
        f.Name = family;
        f.FixedPitch = QFontDatabase::isFixedPitch(family);
        f.FontType = QFontDatabase::isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        const auto systems = QFontDatabase::writingSystems(family);
        // Latin is tested first, so a family that covers both Latin and Symbol counts as ANSI; one
        // with neither gets DEFAULT_CHARSET.
        f.CharSet = systems.contains(QFontDatabase::Latin) ? ANSI_CHARSET
                    : systems.contains(QFontDatabase::Symbol) ? SYMBOL_CHARSET : DEFAULT_CHARSET;
        out.push_back(std::move(f));
    }
    return out;
}

// The options narrow each other: a font must meet every one that is set, so foOEMFontsOnly
// together with foNoOEMFonts lets nothing through. foWysiWyg and foDisableVerify play no part
// here.
bool FontPassesFilter(const TkvFontInfo& Font, TkvFontComboOptions Options)
{
    bool pass = !(Options.Contains(foAnsiOnly) && Font.CharSet != ANSI_CHARSET);
    if (Options.Contains(foTrueTypeOnly)) pass = pass && (Font.FontType & TRUETYPE_FONTTYPE);
    if (Options.Contains(foFixedPitchOnly)) pass = pass && Font.FixedPitch;
    if (Options.Contains(foOEMFontsOnly)) pass = pass && Font.CharSet == OEM_CHARSET;
    if (Options.Contains(foNoOEMFonts)) pass = pass && Font.CharSet != OEM_CHARSET;
    // Only the raster bit excludes a font: type 1 fails, while a device font of type 2 passes here
    // although foTrueTypeOnly would reject it.
    if (Options.Contains(foScalableOnly)) pass = pass && (Font.FontType & RASTER_FONTTYPE) == 0;
    return pass;
}

// The glyphs and the enumerator must be set before the body runs, since UpdateItemHeight measures
// a glyph and FillFontList calls the enumerator. FillFontList is virtual, but during construction
// this class's own version runs, not an override.
TkvFontComboBox::TkvFontComboBox(QWidget* Parent)
    : QComboBox(Parent), fTrueTypeGlyph(MakeGlyph(TRUETYPE_FONTTYPE)), fRasterGlyph(MakeGlyph(RASTER_FONTTYPE)),
      fPrinterGlyph(MakeGlyph(DEVICE_FONTTYPE)), fEnumerator(InstalledFonts)
{
    setItemDelegate(new TFontEntryDelegate(this));
    UpdateItemHeight();
    // Qt emits activated only for a choice by the user, so SetFontName and refills do not call
    // OnChange.
    connect(this, &QComboBox::activated, this, [this](int) {
        if (OnChange) OnChange(this);
    });
    connect(qApp, &QGuiApplication::fontDatabaseChanged, this, [this] { Refill(); });
    FillFontList();
}

void TkvFontComboBox::SetDevice(TFontDialogDevice Value)
{
    if (Value == fDevice) return;
    fDevice = Value;
    Refill();
}

void TkvFontComboBox::SetOptions(TkvFontComboOptions Value)
{
    if (Value == fOptions) return;
    fOptions = Value;
    Refill();
}

void TkvFontComboBox::SetUseImages(bool Value)
{
    if (Value == fUseImages) return;
    fUseImages = Value;
    // The glyphs are chosen while painting, so no refill is needed; the closed box and the list's
    // viewport are separate widgets and each needs its own repaint.
    update();
    view()->viewport()->update();
}

void TkvFontComboBox::SetSorted(bool Value)
{
    if (Value == fSorted) return;
    fSorted = Value;
    if (fSorted) {
        // Read before sorting, because SortEntries clears the list and the selection with it.
        // Switching sorting off keeps the present order until the next refill.
        const QString name = GetFontName();
        SortEntries();
        if (!name.isEmpty()) setCurrentIndex(FindName(this, name));
    }
}

void TkvFontComboBox::SetFontEnumerator(TkvFontEnumerator Enumerator)
{
    // An empty std::function would throw when called, so passing none brings back the installed
    // fonts.
    fEnumerator = Enumerator ? std::move(Enumerator) : TkvFontEnumerator(InstalledFonts);
    Refill();
}

QString TkvFontComboBox::GetFontName() const { return currentText(); }

void TkvFontComboBox::SetFontName(const QString& Name)
{
    int i = Name.isEmpty() ? -1 : FindName(this, Name);
    if (i < 0 && !Name.isEmpty() && fOptions.Contains(foDisableVerify)) {
        // An unverified name has no known type and is entered as TrueType, which decides its
        // glyph.
        AddEntry(Name, TRUETYPE_FONTTYPE);
        i = FindName(this, Name);
    }
    // A fixed-pitch box never ends up empty for a missing face: the editor shows the fallback too.
    if (i < 0 && fOptions.Contains(foFixedPitchOnly)) {
        i = findText(ResolveFixedPitchFamily(Name), Qt::MatchFixedString);
        if (i < 0 && count() > 0) i = 0;
    }
    // Still -1 when the name is unknown and no option supplied a substitute; that clears the
    // selection.
    setCurrentIndex(i);
}

int TkvFontComboBox::FontType(int Index) const
{
    // An index without data yields 0, which GlyphFor shows as raster.
    return itemData(Index).toInt();
}

void TkvFontComboBox::AddEntry(const QString& Name, int Type)
{
    addItem(Name, Type);
}

void TkvFontComboBox::SortEntries()
{
    std::vector<std::pair<QString, int>> items;
    for (int i = 0; i < count(); ++i) items.emplace_back(itemText(i), FontType(i));
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    // Hides the clearing and refilling from listeners. The blocker restores the earlier state, so
    // signals stay blocked when FillFontList is the caller.
    const QSignalBlocker block(this);
    clear();
    for (const auto& it : items) addItem(it.first, it.second);
}

void TkvFontComboBox::FillFontList()
{
    const QSignalBlocker block(this);
    clear();
    auto add = [this](bool printer) {
        // The name check makes the first source win: with fdBoth, a printer font already listed
        // for the screen is skipped and keeps its screen type.
        for (const TkvFontInfo& f : fEnumerator(printer))
            if (!f.Name.isEmpty() && FontPassesFilter(f, fOptions) && FindName(this, f.Name) < 0) AddEntry(f.Name, f.FontType);
    };
    if (fDevice == fdScreen || fDevice == fdBoth) add(false);
    if (fDevice == fdPrinter || fDevice == fdBoth) {
        try {
            add(true);
        } catch (...) {
            // An unreachable printer leaves the screen fonts; nothing to tell the user.
        }
    }
    if (fSorted) SortEntries();
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void TkvFontComboBox::Refill()
{
    // Must be read before FillFontList, which selects the first entry.
    const QString name = GetFontName();
    FillFontList();
    // A name the new list lacks leaves the first entry chosen rather than none.
    if (!name.isEmpty() && (FindName(this, name) >= 0 || fOptions.Contains(foDisableVerify))) SetFontName(name);
}

void TkvFontComboBox::UpdateItemHeight()
{
    // The extra pixel separates rows, and the glyph sets the minimum: a font height of 16 gives
    // 17, one of 9 gives 12.
    fItemHeight = std::max(fontMetrics().height() + 1, fTrueTypeGlyph.height());
    view()->reset();
    updateGeometry();
}

void TkvFontComboBox::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange) UpdateItemHeight();
    QComboBox::changeEvent(Event);
}

const QPixmap& TkvFontComboBox::GlyphFor(int Type) const
{
    // TrueType is tested first, so a type with both bits (6) shows the TrueType glyph.
    if (Type & TRUETYPE_FONTTYPE) return fTrueTypeGlyph;
    if (Type & DEVICE_FONTTYPE) return fPrinterGlyph;
    return fRasterGlyph;
}

void TkvFontComboBox::DrawEntry(QPainter* Painter, const QRect& R, int Index, bool Selected) const
{
    Painter->save();
    const QPalette pal = palette();
    Painter->fillRect(R, pal.color(QPalette::Base));
    // With R.left() at 0 the glyph starts at 2, the highlight at 20 and the name at 22; without
    // images the highlight starts at 8.
    int x = R.left() + 2;
    if (fUseImages && Index >= 0) {
        const QPixmap& g = GlyphFor(FontType(Index));
        Painter->drawPixmap(x, R.top() + (R.height() - g.height()) / 2, g);
        x += g.width();
    }
    if (Index >= 0) {
        const QString name = itemText(Index);
        QFont f = font();
        if (fOptions.Contains(foWysiWyg)) f.setFamily(name);
        Painter->setFont(f);
        // Measured with the font that draws the name, so the highlight fits the name in foWysiWyg
        // mode too.
        const QRect text(x + 6, R.top(), QFontMetrics(f).horizontalAdvance(name) + 6, R.height());
        Painter->fillRect(text, pal.color(Selected ? QPalette::Highlight : QPalette::Base));
        Painter->setPen(pal.color(Selected ? QPalette::HighlightedText : QPalette::Text));
        Painter->drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        if (Selected) {
            QStyleOptionFocusRect fo;
            fo.rect = text;
            fo.palette = pal;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, Painter, this);
        }
    }
    Painter->restore();
}

void TkvFontComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox o;
    initStyleOption(&o);
    // Text and icon are emptied because DrawEntry paints the entry into the edit field; an index
    // of -1 leaves only the background there.
    o.currentText.clear();
    o.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, o);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, this);
    DrawEntry(&p, field, currentIndex(), hasFocus());
}
