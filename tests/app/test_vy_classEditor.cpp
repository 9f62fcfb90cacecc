/*
 * Checks the TKelvraTxEdit widget: the settings it takes up on construction, its gutter, its
 * highlighter event, the red marking of brackets and how small an area a typed key repaints. The
 * fixture supplies a fresh ini file and a TdmEditModule, from which the tests take highlighters
 * and the search engine. The bracket tests set text and caret first, then render the viewport into
 * an image and count red pixels in the cell that a buffer position maps to. The repaint test
 * instead collects the paint events of an editor in a focused window.
 */
#include "app/vy_class.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "editor/TxEditMiscClasses.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/IniFile.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/TempDir.h"
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class KelvraEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ini file comes first because the module is built on a raw pointer to it.
        ini = std::make_unique<TIniFile>(dir.File("tessivo.ini"));
        module = std::make_unique<TdmEditModule>(nullptr, ini.get());
    }
    std::unique_ptr<TKelvraTxEdit> PascalEditor(const std::string& text)
    {
        auto edit = std::make_unique<TKelvraTxEdit>();
        edit->SetHighlighter(module->Highlighter("syPascal"));
        edit->Lines()->SetText(text);
        edit->resize(400, 200);
        return edit;
    }
    // The limits accept strong red and reject blends: (255, 0, 0) counts, while a glyph edge half
    // way to white, (255, 128, 128), does not.
    static bool IsRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; }
    // Red pixels inside the character cell at p, after a full paint.
    static int RedPixelsAt(TKelvraTxEdit& edit, const QImage& image, const TBufferCoord& p)
    {
        // The position goes through view coordinates because tabs make the displayed column differ
        // from the character index.
        const QPoint at = edit.ViewCoordToPixels(edit.BufferToView(p));
        int red = 0;
        // A cell that reaches past the image is counted as far as it lies inside, since
        // QImage::pixel needs a valid position.
        for (int y = at.y(); y < at.y() + edit.LineHeight(); ++y)
            for (int x = at.x(); x < at.x() + edit.CharWidth(); ++x)
                if (image.rect().contains(x, y) && IsRed(image.pixel(x, y)))
                    ++red;
        return red;
    }
    static int RedPixels(const QImage& image)
    {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += IsRed(image.pixel(x, y));
        return red;
    }
    static QImage Paint(TKelvraTxEdit& edit)
    {
        // The image has the viewport's size, so viewport pixel positions index it directly.
        // Filling it with white matters because a new QImage holds undefined pixels, which could
        // count as red.
        QImage image(edit.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        edit.viewport()->render(&image);
        return image;
    }

    // Members are destroyed in reverse order: the module goes before the ini file it was given,
    // and both before the folder.
    TempDir dir;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TdmEditModule> module;
};

TEST_F(KelvraEditTest, ConstructionFixesOptionsAndAppliesEditorSettings)
{
    // These are written before the editor exists. It is handed no ini file, so the values below
    // must have reached it during construction.
    vy_settings::WriteSetting(*ini, vy_settings::editor::TabWidth, 7);
    vy_settings::WriteSetting(*ini, vy_settings::editor::RightEdge, 100);
    vy_settings::WriteSetting(*ini, vy_settings::editor::ShowLineNumbersMod5, true);
    TKelvraTxEdit edit;
    // The whole set is compared, so one option more or less fails the test.
    EXPECT_EQ(edit.Options(), (TTxEditorOptions{eoAutoIndent, eoDragDropEditing, eoGroupUndo, eoScrollPastEol,
                                                eoShowScrollHint, eoTabsToSpaces, eoTrimTrailingSpaces}));
    EXPECT_TRUE(edit.WantTabs());
    EXPECT_EQ(edit.Gutter()->DigitCount(), 4);
    EXPECT_EQ(edit.TabWidth(), 7);
    EXPECT_EQ(edit.RightEdge(), 100);
    EXPECT_TRUE(edit.ShowLineNumbersMod5());
    EXPECT_EQ(edit.SearchEngine(), static_cast<TTxEditSearchCustom*>(module->SearchEngine()));
}

TEST_F(KelvraEditTest, FontNameFollowsTheCharacterSetOnly)
{
    vy_settings::WriteSetting(*ini, vy_settings::editor::AnsiFont, std::string("Ansi Face"));
    vy_settings::WriteSetting(*ini, vy_settings::editor::OemFont, std::string("Oem Face"));
    TKelvraTxEdit edit;
    // The third charset is neither ANSI nor OEM, so the name set by hand must survive.
    const struct {
        int charset;
        const char* expected;
    } cases[] = {{ANSI_CHARSET, "Ansi Face"}, {OEM_CHARSET, "Oem Face"}, {2, "Other Face"}};
    for (const auto& c : cases) {
        // The name is reset on each round, so a face applied for the previous case cannot pass for
        // this one's result.
        edit.Font().SetName("Other Face");
        edit.Font().SetCharset(c.charset);
        ApplyEditorSettings(&edit);
        EXPECT_EQ(edit.Font().Name(), c.expected) << c.charset;
    }
}

TEST_F(KelvraEditTest, GutterWidensToTheDigitsOfTheLineCount)
{
    TKelvraTxEdit edit;
    edit.Gutter()->SetShowLineNumbers(true);
    edit.resize(400, 200);
    edit.show();
    edit.Lines()->SetText("a\r\nb");
    const int four = edit.GutterWidth();
    std::string text;
    // 1234567 line breaks give a line count of seven digits, whether or not the empty last line is
    // counted.
    for (int i = 0; i < 1234567; ++i)
        text += "\r\n";
    edit.Lines()->SetText(text);
    EXPECT_EQ(edit.Gutter()->FormatLineNumber(1234568), "1234568");
    // Derives the width of one digit from the four-digit gutter. With digits 8 pixels wide, 32
    // pixels remain after the offsets and the 2 extra pixels, so cell is 8 and the gutter must
    // grow by 24.
    const int cell = (four - edit.Gutter()->LeftOffset() - edit.Gutter()->RightOffset() - 2) / 4;
    EXPECT_EQ(edit.GutterWidth(), four + 3 * cell) << "seven digits";
}

TEST_F(KelvraEditTest, GutterNumbersEveryFifthLineWithMod5)
{
    TKelvraTxEdit edit;
    std::string shown;
    edit.SetShowLineNumbersMod5(true);
    for (int line = 1; line <= 11; ++line) {
        std::string text;
        edit.OnGutterGetText(&edit, line, text);
        shown += text + " ";
    }
    EXPECT_EQ(shown, "1 \x95 \x95 \x95 5 \x95 \x95 \x95 \x95 10 \x95 ");
    edit.SetShowLineNumbersMod5(false);
    std::string text;
    edit.OnGutterGetText(&edit, 7, text);
    EXPECT_EQ(text, "7");
}

TEST_F(KelvraEditTest, SameHighlighterTwiceFiresOnce)
{
    TKelvraTxEdit edit;
    int fired = 0;
    edit.OnChangeHighlighter = [&](TObject*) { ++fired; };
    edit.SetHighlighter(module->Highlighter("syCpp"));
    edit.SetHighlighter(module->Highlighter("syCpp"));
    EXPECT_EQ(fired, 1);
    // Removing the highlighter is a change too, so the count rises to 2.
    edit.SetHighlighter(nullptr);
    EXPECT_EQ(fired, 2);
}

TEST_F(KelvraEditTest, BracketAtCaretAndItsPartnerPaintRed)
{
    auto edit = PascalEditor("f(a);");
    edit->SetCaretPosition({2, 1});
    QImage image = Paint(*edit);
    EXPECT_GT(RedPixelsAt(*edit, image, {2, 1}), 0);
    EXPECT_GT(RedPixelsAt(*edit, image, {4, 1}), 0);
    EXPECT_EQ(RedPixelsAt(*edit, image, {1, 1}), 0);

    // The caret now stands on "a", directly behind the opening bracket. A bracket before the caret
    // is not marked, so the whole image must be free of red.
    edit->SetCaretPosition({3, 1});
    image = Paint(*edit);
    EXPECT_EQ(RedPixels(image), 0);
}

TEST_F(KelvraEditTest, BracketsThatAreNoSymbolsOrHaveNoPartner)
{
    const struct {
        const char* text;
        TBufferCoord caret;
        TBufferCoord red;     // {0, 0}: nothing red
        TBufferCoord notRed;
    } cases[] = {
        {"x := 'f(a)';", {8, 1}, {0, 0}, {10, 1}}, // inside a string
        {"{ (a) }", {3, 1}, {0, 0}, {5, 1}},       // inside a comment
        {"f(a;", {2, 1}, {2, 1}, {4, 1}},          // no partner: the bracket alone
    };
    for (const auto& c : cases) {
        auto edit = PascalEditor(c.text);
        edit->SetCaretPosition(c.caret);
        const QImage image = Paint(*edit);
        // Character positions count from 1, so 0 can stand for "no red expected" without clashing
        // with a real position.
        if (c.red.CharPos == 0)
            EXPECT_EQ(RedPixels(image), 0) << c.text;
        else
            EXPECT_GT(RedPixelsAt(*edit, image, c.red), 0) << c.text;
        EXPECT_EQ(RedPixelsAt(*edit, image, c.notRed), 0) << c.text;
    }
}

TEST_F(KelvraEditTest, PartnerAfterTabsIsRedAtItsDisplayedColumn)
{
    // The closing bracket is character 8. With tab stops every 4 columns, "a" is displayed in
    // column 5, "b" in column 9 and the bracket in column 10, so marking column 8 would miss it.
    auto edit = PascalEditor("f(\ta,\tb);");
    edit->SetTabWidth(4);
    edit->SetCaretPosition({2, 1});
    const QImage image = Paint(*edit);
    const TBufferCoord partner{8, 1};
    EXPECT_GT(edit->BufferToView(partner).ViewColumn, 8);
    EXPECT_GT(RedPixelsAt(*edit, image, partner), 0);
}

} // namespace

namespace {

// The union of what the widget is asked to paint.
struct PaintSpy : QObject {
    // Qt drops the filter when the spy is destroyed, so each round of the loop below records with
    // a spy of its own.
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(e)->region();
        // Returning false passes the event on, so the widget still paints as usual.
        return false;
    }
    QRegion region;
};

} // namespace

// A key typed into a line repaints that line's text and nothing else: not the gutter (its
// numbers stay), not the lines around it, also with the caret on a bracket and its partner.
TEST_F(KelvraEditTest, ATypedKeyRepaintsOnlyItsLine)
{
    QWidget window;
    // The window owns the editor and deletes it at the end of the test, while the fixture's module
    // and its highlighter still exist.
    auto* edit = new TKelvraTxEdit(&window);
    edit->SetHighlighter(module->Highlighter("syCpp"));
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + ": int x = f(a[i]); /* c */\r\n";
    edit->Lines()->SetText(text);
    edit->Gutter()->SetShowLineNumbers(true);
    edit->resize(600, 400);
    window.resize(600, 400);
    if (!ShowFocused(window, *edit))
        GTEST_SKIP() << "no focus on this platform";
    for (const int charPos : {8, 18}) { // inside a word; on the bracket of "f(a[i])"
        SCOPED_TRACE(charPos);
        edit->SetCaretPosition(BufferCoord(charPos, 10));
        // Delivers the repaints caused by the caret move before the spy is installed, so they are
        // not charged to the key.
        QApplication::processEvents();
        PaintSpy spy(edit->viewport());
        QTest::keyClick(edit, Qt::Key_Y);
        // Qt queues widget updates, so the paint event may arrive only when events are processed.
        QApplication::processEvents();
        const int top = edit->ViewCoordToPixels(edit->BufferToView(BufferCoord(1, 10))).y();
        const QRect painted = spy.region.boundingRect();
        // Without this check a key that repainted nothing could slip through the bounds below.
        EXPECT_FALSE(painted.isEmpty());
        EXPECT_GE(painted.left(), edit->GutterWidth());
        EXPECT_GE(painted.top(), top);
        EXPECT_LE(painted.bottom(), top + edit->LineHeight() - 1);
    }
}
