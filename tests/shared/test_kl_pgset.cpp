// Page setup: margins and their range, the option pairs and flag word, the dialog's round trip.
#include "shared/kl_pgset.h"

#include "tests/shared/test_kl_forms.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
// The reference cast throws std::bad_cast when the open dialog is of another type, so a script
// using it cannot go on with the wrong form.
TwKvPageSetup& Form(QDialog& d) { return dynamic_cast<TwKvPageSetup&>(d); }

void SetMargins(TkvMarginSize& m, int l, int t, int r, int b)
{
    m.SetLeft(l);
    m.SetTop(t);
    m.SetRight(r);
    m.SetBottom(b);
}

// A4 portrait is set explicitly, so the paper numbers expected below do not hang on the system's
// defaults. The caller owns the printer and the dialog gets only a raw pointer, so the tests
// declare the printer before the dialog and it is destroyed after it.
std::unique_ptr<QPrinter> PdfPrinter()
{
    auto p = std::make_unique<QPrinter>();
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageOrientation(QPageLayout::Portrait);
    return p;
}
} // namespace

TEST(MarginSize, RefusesNegativeValuesAndCopiesAll)
{
    TkvMarginSize m;
    SetMargins(m, 1, 2, 3, 4);
    try {
        m.SetTop(-1);
        FAIL() << "no error";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), "Value must be greater then zero");
    }
    // The refused value must leave the old one in place: top is still 2, neither -1 nor 0.
    EXPECT_EQ(m.Top(), 2);
    TkvMarginSize copy;
    copy.Assign(m);
    EXPECT_EQ(copy.Values(), (std::array<int, 4>{1, 2, 3, 4}));
}

TEST(PageSetupOptions, EachPairKeepsOneMemberNewestWins)
{
    using O = TkvPageOptions;
    // Each row applies two option sets in turn. Of a pair, the member that was not set before
    // wins: hundredths followed by a set naming both units gives thousandths, 0x4. A pair the new
    // set does not name keeps its member, so the fourth row keeps thousandths and adds the
    // disabled paper: 0x4 | 0x200 = 0x204. Default minimum margins add no bit, while own minimum
    // margins add 0x1.
    struct Case {
        O from, set, expected;
        uint32_t flags;
    } cases[] = {
        {{poDefaultMinMargins, poHundredthsOfMillimeters}, {poMinMargins},
         {poMinMargins, poHundredthsOfMillimeters}, 0x9},
        {{poDefaultMinMargins, poHundredthsOfMillimeters}, {poHundredthsOfMillimeters, poThousandthsOfInches},
         {poDefaultMinMargins, poThousandthsOfInches}, 0x4},
        {{poDefaultMinMargins, poHundredthsOfMillimeters}, {},
         {poDefaultMinMargins, poHundredthsOfMillimeters}, 0x8},
        {{poMinMargins, poThousandthsOfInches}, {poDefaultMinMargins, poMinMargins, poDisablePaper},
         {poDefaultMinMargins, poThousandthsOfInches, poDisablePaper}, 0x204},
        {{poDefaultMinMargins, poHundredthsOfMillimeters}, {poMargins, poDisableMargins, poNoWarning, poDisablePrinter},
         {poMargins, poDisableMargins, poNoWarning, poDisablePrinter, poDefaultMinMargins, poHundredthsOfMillimeters},
         0x2 | 0x10 | 0x80 | 0x20 | 0x8},
    };
    for (const auto& c : cases) {
        TkvPageSetupDialog dlg;
        dlg.SetOptions(c.from);
        dlg.SetOptions(c.set);
        EXPECT_EQ(dlg.Options(), c.expected) << std::hex << c.flags;
        EXPECT_EQ(dlg.Flags(), c.flags);
    }
    TkvPageSetupDialog fresh;
    EXPECT_EQ(fresh.Flags(), 0x8u);
}

TEST(PageSetupDialog, ConfirmedUnchangedMarginsComeBackExactly)
{
    // Margins are whole numbers in the chosen unit, so 2537 is 25.37 mm and 1001 is 1.001 inch. An
    // inch field with only two decimals would hand 1001 back as 1000. The paper follows the same
    // unit: A4 is 210 mm, and 210 / 25.4 = 8.2677 inches, rounded to 8268.
    struct Case {
        TkvPageOptions units;
        std::array<int, 4> margins;
        TkvPaperSize a4;
    } cases[] = {
        {{poHundredthsOfMillimeters}, {2500, 2500, 2500, 2500}, {21000, 29700}},
        {{poHundredthsOfMillimeters}, {2537, 1, 0, 999}, {21000, 29700}},
        {{poThousandthsOfInches}, {1000, 1001, 250, 0}, {8268, 11693}},
    };
    for (const auto& c : cases) {
        auto printer = PdfPrinter();
        TkvPageSetupDialog dlg;
        dlg.SetPrinter(printer.get());
        dlg.SetOptions(c.units);
        SetMargins(dlg.Margin(), c.margins[0], c.margins[1], c.margins[2], c.margins[3]);
        // The script has to be in place before Execute, which runs the dialog modally and comes
        // back only once it has been answered.
        ScriptedModal script([](QDialog& d) { return AnswerWithKey(d, Qt::Key_Return); });
        ASSERT_TRUE(dlg.Execute());
        EXPECT_EQ(dlg.Margin().Values(), c.margins);
        EXPECT_EQ(dlg.PaperSize().Width, c.a4.Width);
        EXPECT_EQ(dlg.PaperSize().Height, c.a4.Height);
    }
}

TEST(PageSetupDialog, ChoiceGoesToMarginsPaperAndPrinter)
{
    auto printer = PdfPrinter();
    TkvPageSetupDialog dlg;
    dlg.SetPrinter(printer.get());
    SetMargins(dlg.Margin(), 2500, 2500, 2500, 2500);
    QString marginsLabel;
    ScriptedModal script([&](QDialog& d) {
        auto& f = Form(d);
        marginsLabel = f.txMargins->text();
        EXPECT_EQ(f.cbPrinter->currentText(), "PDF-Datei");
        EXPECT_EQ(f.cbPaper->currentData().toInt(), int(QPageSize::A4));
        EXPECT_TRUE(f.rbPortrait->isChecked());
        // The paper items carry their QPageSize id as data, so the search depends neither on the
        // order of the list nor on the names shown.
        f.cbPaper->setCurrentIndex(f.cbPaper->findData(int(QPageSize::A5)));
        f.rbLandscape->setChecked(true);
        f.edMargin[0]->setValue(30.5);
        return int(mrOk);
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(marginsLabel, "Ränder (mm):");
    // The field holds millimetres and the result hundredths of them: 30.5 becomes 3050. The three
    // untouched fields come back as they went in.
    EXPECT_EQ(dlg.Margin().Values(), (std::array<int, 4>{3050, 2500, 2500, 2500}));
    EXPECT_EQ(dlg.PaperSize().Width, 21000);   // A5 across
    EXPECT_EQ(dlg.PaperSize().Height, 14800);
    // Qt keeps the size id apart from the orientation, so the page is still A5 although width and
    // height above are swapped.
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
}

TEST(PageSetupDialog, CancelChangesNothing)
{
    auto printer = PdfPrinter();
    TkvPageSetupDialog dlg;
    dlg.SetPrinter(printer.get());
    SetMargins(dlg.Margin(), 100, 200, 300, 400);
    // Both edits are made before Escape, so the checks below show that they stay in the form and
    // reach neither the margins nor the printer.
    ScriptedModal script([](QDialog& d) {
        Form(d).rbLandscape->setChecked(true);
        Form(d).edMargin[1]->setValue(50);
        return AnswerWithKey(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.Margin().Values(), (std::array<int, 4>{100, 200, 300, 400}));
    // The paper size is still at its initial zero, because a cancelled run does not fill it in.
    EXPECT_EQ(dlg.PaperSize().Width, 0);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
}

TEST(PageSetupDialog, OwnMinimumMarginsAndDisabledControls)
{
    auto printer = PdfPrinter();
    TkvPageSetupDialog dlg;
    dlg.SetPrinter(printer.get());
    // No unit is named here, so the default hundredths of a millimetre stay and the minimum of
    // 1000 means 10 mm.
    dlg.SetOptions({poMinMargins, poDisableOrientation, poDisablePaper, poDisablePrinter, poDisablePagePainting});
    SetMargins(dlg.MinMargin(), 1000, 1000, 1000, 1000);
    SetMargins(dlg.Margin(), 500, 2000, 1000, 1500);
    bool locked = false;
    ScriptedModal script([&](QDialog& d) {
        auto& f = Form(d);
        // isVisibleTo asks whether the sample would show if the dialog did, so the answer does not
        // depend on the dialog being on screen. The margin field stays enabled because
        // poDisableMargins is not among the options.
        locked = !f.rbPortrait->isEnabled() && !f.cbPaper->isEnabled() && !f.cbPrinter->isEnabled() &&
                 !f.pbSample->isVisibleTo(&d) && f.edMargin[0]->isEnabled();
        f.edMargin[3]->setValue(2);   // below the minimum of 10 mm
        return int(mrOk);
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_TRUE(locked);
    // Left was given as 500 and is raised to the minimum of 1000. Top stays at 2000, right lies
    // exactly on the limit, and the 2 mm set for the bottom are raised to 10 mm.
    EXPECT_EQ(dlg.Margin().Values(), (std::array<int, 4>{1000, 2000, 1000, 1000}));
}

TEST(PageSetupDialog, StoredFormHoldsOnlyMarginsThatAreSet)
{
    TkvPageSetupDialog dlg;
    EXPECT_TRUE(dlg.StoredProperties().empty());
    dlg.Margin().SetTop(2500);
    auto props = dlg.StoredProperties();
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(props[0].first, "MarginData");
    // One side that is not zero is enough to store the whole group, with its zeros.
    EXPECT_EQ(props[0].second, (std::array<int, 4>{0, 2500, 0, 0}));

    TkvPageSetupDialog derived;
    derived.ReadStoredProperty("MarginData", props[0].second);
    // With an ancestor given, only what differs from it is listed. The margins just read equal
    // those of dlg, so nothing is left until the minimum margin changes below.
    EXPECT_TRUE(derived.StoredProperties(&dlg).empty());
    derived.MinMargin().SetLeft(1);
    ASSERT_EQ(derived.StoredProperties(&dlg).size(), 1u);
    EXPECT_EQ(derived.StoredProperties(&dlg)[0].first, "MinMarginData");
    EXPECT_THROW(derived.ReadStoredProperty("MinMarginData", {1, 2, -3, 4}), ERangeError);
    // All four values are checked before one is taken over. Setting them side by side would have
    // left {1, 2, 0, 0} when -3 was refused.
    EXPECT_EQ(derived.MinMargin().Values(), (std::array<int, 4>{1, 0, 0, 0}));
}

// A printer that cannot print within 4.2 mm of the edges.
TEST(PageSetupDialog, PrinterMinimumMarginsHoldOnlyWhereTheOptionsSay)
{
    // Only the first row applies the printer's limit: 200 and 0 rise to 420, while 2500 is already
    // above it. With poMinMargins the dialog's own minimums count instead, and they are all zero
    // here. With the margins disabled, even values below the printer's limit pass through
    // unchanged.
    struct Case {
        const char* name;
        TkvPageOptions options;
        std::array<int, 4> given, back;
        double shownMinimum;
    } cases[] = {
        {"printer", {poDefaultMinMargins}, {2500, 200, 2500, 0}, {2500, 420, 2500, 420}, 4.2},
        {"own minimum", {poMinMargins}, {2500, 200, 2500, 0}, {2500, 200, 2500, 0}, 0.0},
        {"disabled", {poDefaultMinMargins, poDisableMargins}, {2500, 200, 2500, 0}, {2500, 200, 2500, 0}, 0.0},
    };
    for (const auto& c : cases) {
        auto printer = PdfPrinter();
        TkvPageSetupDialog dlg;
        dlg.SetPrinter(printer.get());
        // The hook answers in millimetres for the printer, which makes the limit the same on each
        // machine.
        dlg.PrinterMinimumMargins = [](QPrinter&) { return QMarginsF(4.2, 4.2, 4.2, 4.2); };
        dlg.SetOptions(c.options);
        SetMargins(dlg.Margin(), c.given[0], c.given[1], c.given[2], c.given[3]);
        // No row expects -1, so a script that never ran would be noticed.
        double minimum = -1;
        ScriptedModal script([&](QDialog& d) {
            minimum = Form(d).edMargin[3]->minimum();
            return AnswerWithKey(d, Qt::Key_Return);
        });
        ASSERT_TRUE(dlg.Execute()) << c.name;
        EXPECT_EQ(dlg.Margin().Values(), c.back) << c.name;
        EXPECT_DOUBLE_EQ(minimum, c.shownMinimum) << c.name;
    }
}

TEST(PageSetupDialog, MarginsShowAndTakeTheGermanDecimalComma)
{
    auto printer = PdfPrinter();
    TkvPageSetupDialog dlg;
    dlg.SetPrinter(printer.get());
    SetMargins(dlg.Margin(), 2500, 2500, 2500, 2500);
    QString shown;
    ScriptedModal script([&](QDialog& d) {
        auto& f = Form(d);
        // The dialog is shown first so that the field can really take the focus for the typed
        // keys.
        d.show();
        shown = f.edMargin[0]->text();
        f.edMargin[0]->setFocus();
        // With the old text selected, typing replaces "25,00" instead of adding to it.
        f.edMargin[0]->selectAll();
        TypeText(d, "12,5");
        return AnswerWithKey(d, Qt::Key_Return);
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(shown, "25,00");
    // The typed comma is read as the decimal sign: 12,5 mm gives 1250.
    EXPECT_EQ(dlg.Margin().Values(), (std::array<int, 4>{1250, 2500, 2500, 2500}));
}

TEST(PageSetupDialog, PrinterButtonAndSamplePageHooks)
{
    auto printer = PdfPrinter();
    TkvPageSetupDialog dlg;
    dlg.SetPrinter(printer.get());
    int printerCalls = 0, nestedDialogs = 0;
    std::vector<TkvPSPaintWhat> parts;
    std::vector<int> papers;
    dlg.OnPrinter = [&](TkvPageSetupDialog* sender) {
        EXPECT_EQ(sender, &dlg);
        ++printerCalls;
    };
    dlg.OnPaint = [&](TkvPageSetupDialog*, int paper, int flags, TkvPSPaintWhat what, QPainter* canvas, const QRect& r,
                      bool& noDefault) {
        EXPECT_TRUE(canvas && r.isValid());
        EXPECT_EQ(flags, 0);
        parts.push_back(what);
        papers.push_back(paper);
        // Only the last part reports that it needs no default drawing. DoPaint hands this flag
        // back as its result, which the direct call further down relies on.
        noDefault = what == pwGreekText;
    };
    ScriptedModal script([&](QDialog& d) {
        // The pointer cast gives null for another dialog where Form would throw, so a nested
        // printer dialog can be counted and dismissed.
        auto* form = dynamic_cast<TwKvPageSetup*>(&d);
        if (!form) {   // a printer dialog of its own would come here
            ++nestedDialogs;
            return int(QDialog::Rejected);
        }
        form->btPrinter->click();
        QImage image(form->pbSample->size(), QImage::Format_RGB32);
        // Rendering into an image makes the sample paint itself without a screen. One pass calls
        // OnPaint for the four parts in the order checked below.
        form->pbSample->render(&image);
        return int(mrCancel);
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(printerCalls, 1);
    EXPECT_EQ(nestedDialogs, 0);
    EXPECT_EQ(parts, (std::vector<TkvPSPaintWhat>{pwFullPage, pwMinimumMargins, pwMargins, pwGreekText}));
    EXPECT_EQ(papers, std::vector<int>(4, int(QPageSize::A4)));
    QImage one(1, 1, QImage::Format_RGB32);
    QPainter painter(&one);
    // This call adds another entry to parts and papers, so it has to come after the checks on both
    // lists. The handler also wants a canvas and a valid rectangle, hence the image of one pixel.
    EXPECT_TRUE(dlg.DoPaint(0, 0, QRect(0, 0, 1, 1), &painter, pwGreekText));

    dlg.OnPrinter = nullptr;
    // A false result means that no handler took the request, and the button then opens a dialog of
    // its own.
    EXPECT_FALSE(dlg.DoPrinter());
    ScriptedModal own([&](QDialog& d) {
        if (auto* form = dynamic_cast<TwKvPageSetup*>(&d)) {
            form->btPrinter->click();
            return int(mrCancel);
        }
        ++nestedDialogs;
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(nestedDialogs, 1);   // without OnPrinter the button opens the printer dialog
}

TEST(PageSetupDialog, GetDefaultsTakesThePrinterMinimumsAndPaperWithoutShowing)
{
    auto printer = PdfPrinter();
    TkvPageSetupDialog dlg;
    dlg.SetPrinter(printer.get());
    dlg.PrinterMinimumMargins = [](QPrinter&) { return QMarginsF(4.2, 5, 6.35, 0); };
    SetMargins(dlg.Margin(), 2500, 2500, 2500, 2500);
    int shown = 0;
    // The script would count and cancel a dialog if one came up. The count staying zero proves
    // that GetDefaults works without showing one.
    ScriptedModal script([&](QDialog&) { return ++shown, int(mrCancel); });
    dlg.GetDefaults();
    EXPECT_EQ(shown, 0);
    // The printer's minimums replace the margins of 2500 instead of only limiting them: 6.35 mm
    // becomes 635, and an edge of 0 gives 0.
    EXPECT_EQ(dlg.Margin().Values(), (std::array<int, 4>{420, 500, 635, 0}));
    // Where the system has a default printer, the paper depends on the machine, so the size is
    // checked only without one.
    if (QPrinterInfo::defaultPrinter().isNull()) {   // the PDF printer keeps its A4
        EXPECT_EQ(dlg.PaperSize().Width, 21000);
        EXPECT_EQ(dlg.PaperSize().Height, 29700);
    }
}
