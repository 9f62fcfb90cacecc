// Highlighted text reads in every theme: each attribute of each highlighter, drawn as the views
// that show documents draw it, stands out from its ground; colours the user set stay as set.
// Controls show their state: check boxes, radio buttons and the active page tab stand out.
#include "app/diff/vy_diff.h"
#include "app/options/vy_opt.h"
#include "app/find/vy_ffind.h"
#include "app/script/vy_scred.h"
#include "app/vy_class.h"
#include "app/vy_syn.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "platform/IniFile.h"
#include "platform/Themes.h"
#include "shared/jxTBXPageControl.h"
#include "shared/kl_frdlg.h"
#include "tests/support/Contrast.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPalette>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <set>
#include <memory>

namespace {

// Shows another highlighter's attributes: line i (from 1) is one token of its attribute i - 1.
class TAttributeSampler : public TTxCustomHighlighter {
public:
    explicit TAttributeSampler(const TTxCustomHighlighter& source) : source_(source) {}
    TTxHighlighterAttributes* StandardAttribute(int kind) const override { return source_.StandardAttribute(kind); }
    void BeginLine(const std::string& text, int lineIndex) override
    {
        text_ = text;
        index_ = lineIndex;
        done_ = text.empty();
    }
    bool AtLineEnd() const override { return done_; }
    std::string CurrentTokenText() const override { return done_ ? std::string() : text_; }
    TTxHighlighterAttributes* CurrentTokenAttribute() const override { return source_.AttributeByIndex(index_); }
    int CurrentTokenKind() const override { return index_; }
    int CurrentTokenStart() const override { return 0; }
    void ScanNextToken() override { done_ = true; }

private:
    const TTxCustomHighlighter& source_;
    std::string text_;
    int index_ = 0;
    bool done_ = true;
};

constexpr int kSampleChars = 10;

std::string SampleText(const TTxCustomHighlighter& source)
{
    std::string text;
    for (int i = 0; i < source.AttributeCount(); ++i)
        text += "xMWM0#@gjW\n";
    return text;
}

// The ground a line's text is drawn on when the attribute has none of its own.
QColor LineGround(const TCustomTxEdit& edit, const TTxCustomHighlighter& source)
{
    const TTxHighlighterAttributes* space = source.StandardAttribute(4);
    return ToQColor(space && space->Background() != clNone ? space->Background() : edit.Color());
}

QImage Shot(TCustomTxEdit& edit)
{
    QImage shot(edit.viewport()->size(), QImage::Format_RGB32);
    shot.fill(Qt::magenta);
    edit.viewport()->render(&shot);
    return shot;
}

QRect SampleCells(TCustomTxEdit& edit, int line)
{
    // From the second character: the caret may stand on the first.
    const QPoint at = edit.ViewCoordToPixels(edit.BufferToView(TBufferCoord{2, line}));
    return QRect(at.x(), at.y(), (kSampleChars - 1) * edit.CharWidth(), edit.LineHeight());
}

// Paints the editor, which holds SampleText and shows all of it, with every attribute of source
// and measures each line.
void ExpectEveryAttributeReads(TCustomTxEdit& edit, const TTxCustomHighlighter& source)
{
    TAttributeSampler sampler(source);
    edit.SetHighlighter(&sampler);
    ASSERT_GE(edit.LinesInWindow(), source.AttributeCount());
    const QImage shot = Shot(edit);
    for (int i = 0; i < source.AttributeCount(); ++i) {
        const TTxHighlighterAttributes& a = *source.AttributeByIndex(i);
        const TInk ink = InkOn(shot, SampleCells(edit, i + 1));
        const QColor ground = a.Background() != clNone ? ToQColor(a.Background()) : LineGround(edit, source);
        EXPECT_EQ(ink.ground.name().toStdString(), ground.name().toStdString()) << a.Name();
        EXPECT_GE(ink.contrast, 4.5) << a.Name() << ": " << ink.ink.name().toStdString() << " on "
                                     << ink.ground.name().toStdString();
    }
    edit.SetHighlighter(nullptr);
}

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini = std::make_unique<TIniFile>(dir.File("tessivo.ini"));
        module = std::make_unique<TdmEditModule>(nullptr, ini.get());
    }
    void TearDown() override { QApplication::setPalette(screen); }

    TempDir dir;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TdmEditModule> module;
    const QPalette screen = QApplication::palette();
};

// Large enough for every sample line in each view.
void Show(QWidget& frame)
{
    frame.resize(1000, 1000);
    frame.show();
    QApplication::processEvents();
}

class EveryTheme : public ThemeTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryTheme, EveryAttributeOfEveryHighlighterReadsInTheEditor)
{
    ApplyTheme(GetParam());
    for (const TTxHighlighterClass& c : AllHighlighterClasses()) {
        SCOPED_TRACE(c.className);
        const std::unique_ptr<TTxCustomHighlighter> source(c.create(nullptr));
        TKelvraTxEdit edit;
        edit.resize(500, (source->AttributeCount() + 2) * edit.LineHeight());
        edit.Lines()->SetText(SampleText(*source));
        ExpectEveryAttributeReads(edit, *source);
    }
}

// The other views that show a document paint it as the editor does.
TEST_P(EveryTheme, EveryAttributeReadsInTheComparisonTheFindersPreviewAndTheScriptEditor)
{
    ApplyTheme(GetParam());
    const std::unique_ptr<TTxCustomHighlighter> source = CreateHighlighter("Python");
    const std::string text = SampleText(*source);
    {
        SCOPED_TRACE("comparison");
        TfrTextDiff diff;
        Show(diff);
        diff.LoadFiles(dir.Write("l.py", text), dir.Write("r.py", text));
        diff.Compare();
        ASSERT_TRUE(SpinUntil([&] { return !diff.Comparing(); }));
        ExpectEveryAttributeReads(*diff.LeftEdit(), *source);
    }
    {
        SCOPED_TRACE("finder's preview");
        TfrFileFinder finder;
        Show(finder);
        finder.acExpandPreview->trigger();
        finder.edSearchPreview->window()->resize(1000, 1600);
        QApplication::processEvents();
        finder.edSearchPreview->Lines()->SetText(text);
        ExpectEveryAttributeReads(*finder.edSearchPreview, *source);
    }
    {
        SCOPED_TRACE("script editor");
        TfrScriptEditor script;
        Show(script);
        script.edScript->Lines()->SetText(text);
        ExpectEveryAttributeReads(*script.edScript, *source);
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, EveryTheme, ::testing::ValuesIn(ThemeNames()),
                         [](const auto& info) { return info.param; });

TEST_F(ThemeTest, DefaultsReadOnTheEditorColoursTheUserSet)
{
    const std::unique_ptr<TTxCustomHighlighter> source = CreateHighlighter("Python");
    TKelvraTxEdit edit;
    edit.SetColor(clBlack);
    edit.Font().SetColor(clWhite);
    edit.resize(500, (source->AttributeCount() + 2) * edit.LineHeight());
    edit.Lines()->SetText(SampleText(*source));
    ExpectEveryAttributeReads(edit, *source);
}

TEST_F(ThemeTest, ColoursTheUserSetStayAsSetOnADarkGround)
{
    ApplyTheme("Dark");
    const std::unique_ptr<TTxCustomHighlighter> source = CreateHighlighter("Python");
    TTxHighlighterAttributes* stringAttr = nullptr;
    for (int i = 0; i < source->AttributeCount(); ++i)
        if (source->AttributeByIndex(i)->Name() == "String")
            stringAttr = source->AttributeByIndex(i);
    ASSERT_NE(stringAttr, nullptr);
    TKelvraTxEdit edit;
    edit.Lines()->SetText(SampleText(*source));
    TAttributeSampler sampler(*source);
    edit.SetHighlighter(&sampler);
    edit.resize(500, (source->AttributeCount() + 2) * edit.LineHeight());
    const int line = [&] {
        for (int i = 0; i < source->AttributeCount(); ++i)
            if (source->AttributeByIndex(i) == stringAttr)
                return i + 1;
        return 0;
    }();
    const auto pixelsOf = [&](QRgb colour) {
        const QImage shot = Shot(edit);
        const QRect cells = SampleCells(edit, line);
        int count = 0;
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x)
                count += (shot.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
        return count;
    };
    // The default blue is lightened on the dark ground; a navy of the user's own is not.
    EXPECT_EQ(pixelsOf(qRgb(0, 0, 255)), 0);
    stringAttr->SetForeground(clNavy);
    EXPECT_GT(pixelsOf(qRgb(0, 0, 0x80)), 0);
    edit.SetHighlighter(nullptr);
}

} // namespace

namespace {

constexpr double kMarkContrast = 3.0;

// The indicator of a check box or radio button, in the coordinates of top.
QRect IndicatorIn(QAbstractButton& button, QWidget& top)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    const bool radio = qobject_cast<QRadioButton*>(&button) != nullptr;
    const QRect r = button.style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                                   &option, &button);
    return QRect(button.mapTo(&top, r.topLeft()), r.size());
}

// Of the pixels of rect, the one that stands out most from ground.
double MostContrast(const QImage& image, const QRect& rect, const QColor& ground)
{
    double most = 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            most = std::max(most, ContrastRatio(QColor::fromRgb(image.pixel(x, y)), ground));
    return most;
}

// Every enabled check box and radio button shown in dialog: an unticked one's frame stands out
// from the ground beside it, a chosen radio button's dot from the ground inside. Returns how many
// were measured.
int ExpectMarksShow(QWidget& dialog)
{
    QApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    int measured = 0;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        if ((!radio && !qobject_cast<QCheckBox*>(button)) || !button->isVisible() || !button->isEnabled())
            continue;
        SCOPED_TRACE(button->text().toStdString());
        const QRect r = IndicatorIn(*button, dialog);
        // Between the indicator and its text lies the window's ground.
        const QColor ground = QColor::fromRgb(image.pixel(r.right() + 2, r.center().y()));
        if (!button->isChecked()) {
            EXPECT_GE(MostContrast(image, r, ground), kMarkContrast) << "frame on " << ground.name().toStdString();
        } else if (radio) {
            const QColor inside = button->palette().color(QPalette::Base);
            EXPECT_GE(MostContrast(image, QRect(r.center() - QPoint(1, 1), QSize(3, 3)), inside), kMarkContrast)
                << "dot";
        }
        ++measured;
    }
    return measured;
}

class ControlTheme : public ThemeTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ControlTheme, CheckBoxesAndRadioButtonsShowFrameAndMark)
{
    ApplyTheme(GetParam());
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant ? "replace" : "find");
        TwKvSearchReplace dialog;
        dialog.SetVariant(variant);
        dialog.show();
        dialog.rbUp->setChecked(true);
        EXPECT_GE(ExpectMarksShow(dialog), variant ? 9 : 8);
    }
    TLoadSavePluginList plugIns;
    TwOptions options(nullptr, ini.get(), &plugIns);
    options.LoadOptions();
    options.show();
    int measured = 0;
    for (int page = 0; page < options.pcOptions->count(); ++page) {
        SCOPED_TRACE(options.pcOptions->tabText(page).toStdString());
        options.pcOptions->setCurrentIndex(page);
        measured += ExpectMarksShow(options);
    }
    EXPECT_GE(measured, 15);
}

// Of the tabs at rects (the active one at active), all captioned alike: the active tab holds a
// stretch of colour that no other tab has and that stands out from their ground, and its caption
// reads on its own ground.
void ExpectActiveTabStandsOut(const QImage& image, const std::vector<QRect>& rects, int active)
{
    std::set<QRgb> elsewhere;
    QColor ground;
    for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
        if (i == active)
            continue;
        ground = InkOn(image, rects[size_t(i)]).ground;
        for (int y = rects[size_t(i)].top(); y <= rects[size_t(i)].bottom(); ++y)
            for (int x = rects[size_t(i)].left(); x <= rects[size_t(i)].right(); ++x)
                elsewhere.insert(image.pixel(x, y));
    }
    const QRect r = rects[size_t(active)];
    int marked = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (!elsewhere.count(image.pixel(x, y)) && ContrastRatio(QColor::fromRgb(image.pixel(x, y)), ground) >= kMarkContrast)
                ++marked;
    EXPECT_GE(marked, r.width()) << "the active tab looks like the others";
    EXPECT_GE(InkOn(image, r.adjusted(4, 4, -4, -4)).contrast, 4.5) << "caption";
}

TEST_P(ControlTheme, TheActiveTabStandsOutFromTheOthers)
{
    ApplyTheme(GetParam());
    {
        SCOPED_TRACE("document tabs");
        TjxTBXPageControl tabs;
        tabs.SetOwnerDraw(false);
        tabs.resize(600, 200);
        for (int i = 0; i < 3; ++i) {
            auto* sheet = new TjxTBXTabSheet;
            sheet->SetCaption("Datei");
            sheet->SetPageControl(&tabs);
        }
        tabs.SetActivePageIndex(1);
        tabs.show();
        QApplication::processEvents();
        const QImage image = tabs.grab().toImage();
        if (getenv("TX_DUMP")) image.save(QString("/tmp/tabs-%1.png").arg(GetParam().c_str()));
        // The active tab is drawn 2 pixels larger on every side.
        ExpectActiveTabStandsOut(image, {tabs.GetTabRect(0), tabs.GetTabRect(1).adjusted(-2, -2, 2, 2), tabs.GetTabRect(2)}, 1);
    }
    {
        SCOPED_TRACE("panel pages");
        QTabWidget tabs;
        tabs.resize(600, 200);
        for (int i = 0; i < 3; ++i)
            tabs.addTab(new QWidget, QStringLiteral("Datei"));
        tabs.setCurrentIndex(1);
        tabs.show();
        QApplication::processEvents();
        const QImage image = tabs.grab().toImage();
        if (getenv("TX_DUMP")) image.save(QString("/tmp/qtabs-%1.png").arg(GetParam().c_str()));
        std::vector<QRect> rects;
        for (int i = 0; i < 3; ++i)
            rects.push_back(QRect(tabs.tabBar()->mapTo(&tabs, tabs.tabBar()->tabRect(i).topLeft()),
                                  tabs.tabBar()->tabRect(i).size()));
        ExpectActiveTabStandsOut(image, rects, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ControlTheme, ::testing::Values("Default", "Dark"),
                         [](const auto& info) { return info.param; });

} // namespace
