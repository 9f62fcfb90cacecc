// Font combo box over a fake font list.
#include "shared/kl_ctrls.h"
#include "platform/Exception.h"
#include <QImage>
#include <QString>
#include <QPainter>
#include <QFontDatabase>
#include <gtest/gtest.h>

namespace {

// Each entry differs from the others in charset, pitch or type, so that every filter leaves a list
// of its own. The order counts as well: an unsorted box shows the fonts as they are enumerated
// here.
std::vector<TkvFontInfo> Screen()
{
    return {
        {"Courier New", ANSI_CHARSET, true, TRUETYPE_FONTTYPE},
        {"Arial", ANSI_CHARSET, false, TRUETYPE_FONTTYPE},
        {"Terminal", OEM_CHARSET, true, RASTER_FONTTYPE},
        {"Symbol", SYMBOL_CHARSET, false, TRUETYPE_FONTTYPE},
        {"Fixedsys", ANSI_CHARSET, true, RASTER_FONTTYPE},
        {"arial", ANSI_CHARSET, false, TRUETYPE_FONTTYPE}, // duplicate by case
    };
}

// Arial is on the screen list too and tests merging; Roman 10cpi exists only here and brings the
// device font type.
std::vector<TkvFontInfo> Printer() { return {{"Arial", ANSI_CHARSET, false, TRUETYPE_FONTTYPE}, {"Roman 10cpi", ANSI_CHARSET, true, DEVICE_FONTTYPE}}; }

TkvFontEnumerator Fake(bool printerFails = false)
{
    // The flag is captured by value because the box keeps and calls this function after Fake has
    // returned.
    return [printerFails](bool printer) -> std::vector<TkvFontInfo> {
        if (printer && printerFails) throw Exception("Drucker nicht erreichbar");
        return printer ? Printer() : Screen();
    };
}

// Reads the entries in display order, so comparing the result checks order as well as content.
std::vector<std::string> Names(const TkvFontComboBox& b)
{
    std::vector<std::string> out;
    for (int i = 0; i < b.count(); ++i) out.push_back(b.itemText(i).toStdString());
    return out;
}

using V = std::vector<std::string>;

} // namespace

TEST(FontComboBox, FilterOptions)
{
    struct Case { TkvFontComboOptions options; V names; };
    // Options narrow each other. In the last case Arial fails the pitch test, Fixedsys the
    // scalable one and Terminal the charset, which leaves Courier New. foAnsiOnly is stricter than
    // foNoOEMFonts: Symbol passes only the second. With no options the list has five names,
    // because "arial" is dropped as a duplicate.
    const Case cases[] = {
        {{}, {"Courier New", "Arial", "Terminal", "Symbol", "Fixedsys"}},
        {{foFixedPitchOnly}, {"Courier New", "Terminal", "Fixedsys"}},
        {{foAnsiOnly}, {"Courier New", "Arial", "Fixedsys"}},
        {{foTrueTypeOnly}, {"Courier New", "Arial", "Symbol"}},
        {{foOEMFontsOnly}, {"Terminal"}},
        {{foNoOEMFonts}, {"Courier New", "Arial", "Symbol", "Fixedsys"}},
        {{foScalableOnly}, {"Courier New", "Arial", "Symbol"}},
        {{foAnsiOnly, foFixedPitchOnly, foScalableOnly}, {"Courier New"}},
    };
    TkvFontComboBox box;
    box.SetFontEnumerator(Fake());
    for (const Case& c : cases) {
        // The same box is used for all cases, so each change must filter the full font list again
        // and not what the previous case left over.
        box.SetOptions(c.options);
        EXPECT_EQ(Names(box), c.names) << c.options.ToBits();
    }
}

TEST(FontComboBox, DevicesMergeWithoutDuplicatesAndIgnorePrinterErrors)
{
    TkvFontComboBox box;
    box.SetFontEnumerator(Fake());
    // Setting the enumerator fills the box at once and selects the first entry.
    EXPECT_EQ(box.currentIndex(), 0);
    box.SetDevice(fdPrinter);
    EXPECT_EQ(Names(box), (V{"Arial", "Roman 10cpi"}));
    EXPECT_EQ(box.FontType(1), DEVICE_FONTTYPE);
    box.SetDevice(fdBoth);
    // Screen fonts come first and the printer adds only what is new, so Arial keeps its place and
    // appears once.
    EXPECT_EQ(Names(box), (V{"Courier New", "Arial", "Terminal", "Symbol", "Fixedsys", "Roman 10cpi"}));
    // The device is still fdBoth, so this refill asks the printer and gets the exception. It must
    // be caught inside the box, with the screen fonts kept.
    box.SetFontEnumerator(Fake(true));
    EXPECT_EQ(Names(box), (V{"Courier New", "Arial", "Terminal", "Symbol", "Fixedsys"}));
}

TEST(FontComboBox, FontNameSelection)
{
    TkvFontComboBox box;
    box.SetFontEnumerator(Fake());
    // The search ignores case, and the name read back has the spelling of the list.
    box.SetFontName("courier new");
    EXPECT_EQ(box.GetFontName(), "Courier New");
    box.SetFontName("Nicht Installiert");
    // A name that is not listed clears the selection; the previous Courier New does not stay
    // behind.
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.GetFontName(), "");
    // Without verification an unlisted name is accepted as it stands. The enumerator has no type
    // for it, so it is reported as TrueType.
    box.SetOptions({foDisableVerify});
    box.SetFontName("Nicht Installiert");
    EXPECT_EQ(box.GetFontName(), "Nicht Installiert");
    EXPECT_EQ(box.FontType(box.currentIndex()), TRUETYPE_FONTTYPE);
}

TEST(FontComboBox, FixedPitchBoxResolvesAMissingFace)
{
    // A missing face becomes the one the editor shows instead, never an empty name.
    TkvFontComboBox box;
    // Hack comes first on purpose: a box that simply took the first entry would give Hack, not the
    // fallback face expected below.
    box.SetFontEnumerator([](bool) {
        return std::vector<TkvFontInfo>{{"Hack", ANSI_CHARSET, true, TRUETYPE_FONTTYPE},
                                        {"Courier New", ANSI_CHARSET, true, TRUETYPE_FONTTYPE},
                                        {"DejaVu Sans Mono", ANSI_CHARSET, true, TRUETYPE_FONTTYPE},
                                        {"Liberation Mono", ANSI_CHARSET, true, TRUETYPE_FONTTYPE}};
    });
    box.SetOptions({foFixedPitchOnly});
    // The editor's fallback faces in their order; the setup installs DejaVu, so one is there.
    const QString expected = QFontDatabase::hasFamily("Courier New")       ? "Courier New"
                             : QFontDatabase::hasFamily("Liberation Mono") ? "Liberation Mono"
                                                                           : "DejaVu Sans Mono";
    ASSERT_TRUE(QFontDatabase::hasFamily(expected));
    box.SetFontName("Lucida Console");
    EXPECT_EQ(box.GetFontName(), expected);
    // None of the fallback faces is in this list, so the box has to settle for the one entry it
    // has.
    box.SetFontEnumerator([](bool) { return std::vector<TkvFontInfo>{{"Hack", ANSI_CHARSET, true, TRUETYPE_FONTTYPE}}; });
    box.SetFontName("Nicht Installiert");
    EXPECT_EQ(box.GetFontName(), "Hack");
}

TEST(FontComboBox, RefillAndSortingKeepTheChosenName)
{
    TkvFontComboBox box;
    box.SetFontEnumerator(Fake());
    // The choice is kept by name and not by index: Fixedsys moves from index 4 to 2 when the
    // filter is set, and to 1 when the list is sorted.
    box.SetFontName("Fixedsys");
    box.SetOptions({foFixedPitchOnly});
    EXPECT_EQ(box.GetFontName(), "Fixedsys");
    box.SetSorted(true);
    EXPECT_EQ(Names(box), (V{"Courier New", "Fixedsys", "Terminal"}));
    EXPECT_EQ(box.GetFontName(), "Fixedsys");
    // A name the new filter drops is not kept.
    box.SetOptions({foFixedPitchOnly, foScalableOnly});
    // Fixedsys is a raster font and fails foScalableOnly, so the selection falls to the first
    // entry left.
    EXPECT_EQ(box.GetFontName(), "Courier New");
}

TEST(FontComboBox, ClickFiresChangeAndEntriesDrawTheirGlyph)
{
    TkvFontComboBox box;
    box.SetFontEnumerator(Fake());
    int changes = 0;
    // Counts only calls that pass the box itself as sender.
    box.OnChange = [&](TObject* sender) { changes += sender == &box; };
    // Emits the signal of a user's choice directly, as changing the index from code would not
    // raise it.
    emit box.activated(0);
    EXPECT_EQ(changes, 1);
    EXPECT_GE(box.ItemHeight(), box.fontMetrics().height() + 1);

    // Draws entry 0 into an image and counts the pixels that differ from the list's background in
    // columns 2 to 7, over the full height. Only the difference between zero and more matters, so
    // the shape of the glyph is free to change.
    auto glyphPixels = [&](bool images) {
        box.SetUseImages(images);
        QImage img(200, box.ItemHeight(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        box.DrawEntry(&p, img.rect(), 0, false);
        // The painter must let go of the image before its pixels are read.
        p.end();
        // Columns left of where the text starts when there is no glyph.
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 2; x < 8; ++x) n += img.pixelColor(x, y) != box.palette().color(QPalette::Base);
        return n;
    };
    EXPECT_GT(glyphPixels(true), 0);
    EXPECT_EQ(glyphPixels(false), 0);
}

TEST(FontComboBox, InstalledFontsReportPitchFromTheFont)
{
    const auto fonts = InstalledFonts(false);
    // Returns a pointer into the list above, which is const and lives to the end of the test, so
    // the pointer stays valid.
    auto find = [&](const QString& name) -> const TkvFontInfo* {
        for (const auto& f : fonts)
            if (f.Name == name) return &f;
        return nullptr;
    };
    const TkvFontInfo* mono = find("DejaVu Sans Mono");
    const TkvFontInfo* sans = find("DejaVu Sans");
    // These are real system fonts, so a machine without them skips the test and does not fail it.
    if (!mono || !sans) GTEST_SKIP() << "DejaVu fonts not installed";
    EXPECT_TRUE(mono->FixedPitch);
    EXPECT_FALSE(sans->FixedPitch);
    EXPECT_EQ(mono->FontType, TRUETYPE_FONTTYPE);
    EXPECT_EQ(mono->CharSet, ANSI_CHARSET);
}
