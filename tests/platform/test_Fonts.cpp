// Fonts: point sizes, change events, logical descriptions and the fixed-pitch fallback.
#include "platform/Fonts.h"
#include "tests/support/RecordingCanvas.h"
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <gtest/gtest.h>

TEST(Fonts, MulDivRoundsHalvesAwayFromZero)
{
    // Each r is a*b/c rounded to the nearest integer: 5*1/-2 is -2.5 and gives -3, 8*96/72 is
    // 10.67 and gives 11. A zero divisor yields -1, and 2^30*4 exceeds an int, so the product
    // needs a wider type.
    struct Case {
        int a, b, c, r;
    } cases[] = {{1, 1, 2, 1}, {-1, 1, 2, -1}, {1, -1, 2, -1}, {5, 1, -2, -3}, {10, 96, 72, 13},
                 {8, 96, 72, 11}, {2, 3, 0, -1}, {1 << 30, 4, 8, 1 << 29}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Fonts, SettersFireOnlyOnRealChanges)
{
    TFont f;
    int changes = 0;
    f.OnChange = [&](TObject*) { ++changes; };
    f.SetSize(10);
    EXPECT_EQ(f.Height(), -13);
    f.SetSize(8);
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    f.SetStyle(TFontStyles{fsBold});
    f.SetStyle(TFontStyles{fsBold});
    f.SetName("Courier New");
    // Of the five setter calls two count, SetSize(8) and the first bold; SetSize(10) and SetName
    // add none because a new TFont already has those values.
    EXPECT_EQ(changes, 2);
    TFont g;
    g.Assign(f);
    EXPECT_TRUE(g.SameAs(f));
    f.Assign(g);
    EXPECT_EQ(changes, 2);
}

TEST(Fonts, LogFontCarriesStyleAndComparesByValue)
{
    TFont f;
    f.SetName("Courier New");
    f.SetStyle(TFontStyles{fsBold, fsUnderline});
    TLogFont lf = f.LogFont();
    EXPECT_EQ(lf.Weight, FW_BOLD);
    EXPECT_EQ(lf.Underline, 1);
    EXPECT_EQ(lf.Italic, 0);
    EXPECT_STREQ(lf.FaceName, "Courier New");
    TLogFont other = lf;
    other.SetFaceName(std::string(40, 'x')); // cut to fit, terminated
    EXPECT_EQ(std::string(other.FaceName), std::string(31, 'x'));
    // The short name goes over 31 x's, so equality also shows that leftovers behind the terminator
    // don't count.
    other.SetFaceName("Courier New");
    EXPECT_EQ(other, lf);
}

TEST(Fonts, MissingFixedPitchFacesFallBackInOrder)
{
    const QString family = TestFontFamily();
    ASSERT_FALSE(family.isEmpty());
    EXPECT_EQ(ResolveFixedPitchFamily(family), family);
    // The first installed candidate wins; the test family is expected only when neither is
    // installed.
    QString expected = family;
    for (const char* candidate : {"Courier New", "Liberation Mono"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(candidate))) {
            expected = QString::fromLatin1(candidate);
            break;
        }
    EXPECT_EQ(ResolveFixedPitchFamily("No Such Face 4711"), expected);
    EXPECT_EQ(ResolveFixedPitchFamily("Courier New"), expected);

    TFont f;
    f.SetName("No Such Face 4711");
    f.SetSize(10);
    QFont q = f.ToQFont();
    EXPECT_EQ(q.family(), expected);
    // 10 points at 96 dpi are 10*96/72 = 13.33, rounded to 13 pixels.
    EXPECT_EQ(q.pixelSize(), 13);
}
