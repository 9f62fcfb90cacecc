// Page setup dialog.
#include "shared/kl_pgset.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QLocale>
#include <QRadioButton>
#include <QScreen>
#include <cmath>
#include <functional>

// Runs a page setup dialog for a QPrinter and keeps margins and paper size as whole numbers, in
// hundredths of a millimetre or thousandths of an inch as the options say. Execute fills the
// controls from the printer's layout and the stored margins, and gives the sample page callbacks
// that read the controls whenever it paints. After OK the choice goes to the printer, the margins
// and the paper size. Margins are indexed left, top, right, bottom throughout. GetDefaults fills
// the same state without a dialog, and two methods save and load the margins by name.
void TkvMarginSize::SetValue(int index, int value)
{
    // Checked before the store, so a rejected value leaves the old one in place. Zero is accepted.
    if (value < 0)
        throw ERangeError("Value must be greater then zero");
    values_.at(static_cast<std::size_t>(index)) = value;
}

// Ors together the bits of the members that are set: poMargins with poHundredthsOfMillimeters
// gives 0x2 | 0x8 = 0xA. poDefaultMinMargins has no bit of its own, so the word is the same with
// or without it.
uint32_t KvPageSetupFlagWord(TkvPageOptions options)
{
    static constexpr std::pair<TkvPageSetupFlags, uint32_t> flags[] = {
        {poDefaultMinMargins, 0x0},      {poMargins, 0x2},          {poMinMargins, 0x1},
        {poDisableMargins, 0x10},        {poDisableOrientation, 0x100},
        {poDisablePagePainting, 0x80000}, {poDisablePaper, 0x200},  {poDisablePrinter, 0x20},
        {poHundredthsOfMillimeters, 0x8}, {poThousandthsOfInches, 0x4}, {poNoWarning, 0x80},
    };
    uint32_t word = 0;
    for (const auto& [member, flag] : flags)
        if (options.Contains(member))
            word |= flag;
    return word;
}

// Keeps exactly one member of each exclusive pair. If both are set, the one already in the old
// options goes, so the newly added one wins: old hundredths, new hundredths and thousandths,
// leaves thousandths. If neither is set, the old choice is put back.
TkvPageOptions KvResolvePageOptions(TkvPageOptions oldOptions, TkvPageOptions newOptions)
{
    auto pair = [&](TkvPageSetupFlags a, TkvPageSetupFlags b) {
        const bool hasA = newOptions.Contains(a), hasB = newOptions.Contains(b);
        if (hasA && hasB)
            newOptions.Exclude(oldOptions.Contains(a) ? a : b);
        else if (!hasA && !hasB)
            newOptions.Include(oldOptions.Contains(b) ? b : a);
    };
    // The first member of each pair is the fallback when the old options hold neither.
    pair(poDefaultMinMargins, poMinMargins);
    pair(poHundredthsOfMillimeters, poThousandthsOfInches);
    return newOptions;
}

namespace {

// The sample page: paper proportions with the margin rectangle.
class SamplePage : public QWidget {
public:
    // paper, margins and minMargins are called without a check and must be set before the first
    // paint; envelope and paintPart may stay empty.
    std::function<QSizeF()> paper;        // both in the margins' unit
    std::function<QMarginsF()> margins;
    std::function<QMarginsF()> minMargins;
    std::function<bool()> envelope;
    // Set when the owner draws parts itself: true when it drew this one.
    std::function<bool(TkvPSPaintWhat, QPainter*, const QRect&)> paintPart;
    using QWidget::QWidget;

protected:
    // Draws from back to front, because the white page fill would cover anything painted before
    // it. Each part is offered to paintPart first and drawn here only if that declines.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QSizeF size = paper();
        // Also guards the divisions by width and height below.
        if (size.width() <= 0 || size.height() <= 0)
            return;
        // The smaller ratio makes the whole page fit, with at least 6 pixels free on each side for
        // the shadow. A4 upright in hundredths of a millimetre on 110 x 140 pixels: min(98 /
        // 21000, 128 / 29700) = 0.00431, a page of about 90 x 128 pixels.
        const double scale = std::min((width() - 12) / size.width(), (height() - 12) / size.height());
        QRectF page(0, 0, size.width() * scale, size.height() * scale);
        page.moveCenter(QRectF(rect()).center());
        auto inside = [&](const QMarginsF& m) {
            return page.adjusted(m.left() * scale, m.top() * scale, -m.right() * scale, -m.bottom() * scale);
        };
        const QRectF text = inside(margins());
        auto part = [&](TkvPSPaintWhat what, const QRectF& r, const std::function<void()>& draw) {
            // Save and restore keep pen, brush or clipping set by the owner's drawing out of the
            // default drawing and the later parts.
            p.save();
            const bool drawn = paintPart && paintPart(what, &p, r.toRect());
            p.restore();
            if (!drawn)
                draw();
        };
        part(pwFullPage, page, [&] {
            p.fillRect(page.translated(3, 3), palette().color(QPalette::Dark));
            p.fillRect(page, Qt::white);
            p.setPen(Qt::black);
            p.drawRect(page);
        });
        // Nothing is drawn by default here; the call only gives the owner its turn.
        part(pwMinimumMargins, inside(minMargins()), [] {});
        part(pwMargins, text, [&] {
            p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
            // Margins that together exceed the paper turn the rectangle inside out; then no frame
            // is drawn.
            if (text.isValid())
                p.drawRect(text);
        });
        part(pwGreekText, text, [&] {
            p.setPen(QPen(QColor(190, 190, 190), 1));
            for (double y = text.top() + 3; y < text.bottom() - 1; y += 3)
                p.drawLine(QPointF(text.left() + 2, y), QPointF(text.right() - 2, y));
        });
        // The stamp field at the top right and the area at the top left are offered only for
        // envelope papers; the latter has no default drawing.
        if (envelope && envelope()) {
            const QRectF stamp(page.right() - page.width() / 6 - 2, page.top() + 2, page.width() / 6, page.height() / 4);
            part(pwEnvStamp, stamp, [&] {
                p.setPen(Qt::black);
                p.drawRect(stamp);
            });
            const QRectF sender(page.left() + 2, page.top() + 2, page.width() / 3, page.height() / 4);
            part(pwYAFullPage, sender, [] {});
        }
    }
};

// Offered when there is no printer to ask or the printer reports no sizes.
const QPageSize::PageSizeId kStandardPapers[] = {
    QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
    QPageSize::Legal, QPageSize::Executive, QPageSize::Tabloid,
};

} // namespace

// Builds the controls only. Printer names, papers, units, limits and the sample's callbacks come
// from Execute, so the form is not ready to be shown by itself.
TwKvPageSetup::TwKvPageSetup(QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("wKvPageSetup");
    setWindowTitle("Seite einrichten");
    SetHeadline("Wählen Sie Drucker, Papierformat, Ausrichtung und Seitenränder.");
    setMinimumWidth(416);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(1, 1);
    row->addLayout(grid, 1);
    // Created before the input controls because their change signals are connected to its update()
    // below.
    auto* sample = new SamplePage(pnContent);
    sample->setFixedSize(110, 140);
    pbSample = sample;
    row->addWidget(sample, 0, Qt::AlignTop);
    ContentLayout()->addLayout(row);

    // The buddy takes the focus when the label's "&" shortcut is pressed.
    auto label = [this](const char* text, QWidget* buddy = nullptr) {
        auto* l = new QLabel(QString::fromUtf8(text), pnContent);
        if (buddy)
            l->setBuddy(buddy);
        return l;
    };
    cbPrinter = new QComboBox(pnContent);
    cbPaper = new QComboBox(pnContent);
    grid->addWidget(label("&Drucker:", cbPrinter), 0, 0);
    grid->addWidget(cbPrinter, 0, 1);
    grid->addWidget(label("&Papier:", cbPaper), 1, 0);
    grid->addWidget(cbPaper, 1, 1);

    auto* orientation = new QWidget(pnContent);
    auto* oh = new QHBoxLayout(orientation);
    oh->setContentsMargins(0, 0, 0, 0);
    rbPortrait = new QRadioButton("&Hochformat", orientation);
    rbLandscape = new QRadioButton("&Querformat", orientation);
    rbPortrait->setChecked(true);
    oh->addWidget(rbPortrait);
    oh->addWidget(rbLandscape);
    oh->addStretch(1);
    grid->addWidget(label("Ausrichtung:"), 2, 0);
    grid->addWidget(orientation, 2, 1);

    txMargins = label("Ränder (mm):");
    grid->addWidget(txMargins, 3, 0, 1, 2);
    auto* margins = new QGridLayout;
    margins->setHorizontalSpacing(8);
    margins->setColumnMinimumWidth(2, 12);   // a gap between the two pairs
    // In the index order of edMargin and TkvMarginSize. The grid position follows from the index:
    // 2 (right) gives row 0, column 3; 3 (bottom) gives row 1, column 3.
    static const char* const captions[] = {"&Links:", "&Oben:", "&Rechts:", "&Unten:"};
    for (int i = 0; i < 4; ++i) {
        auto* spin = new QDoubleSpinBox(pnContent);
        spin->setLocale(QLocale(QLocale::German, QLocale::Germany));   // "25,00", typed with a comma too
        spin->setDecimals(2);
        spin->setRange(0, 1000);
        edMargin[static_cast<std::size_t>(i)] = spin;
        // Left and right in the first row, top and bottom in the second.
        const int r = i % 2, c = (i / 2) * 3;
        margins->addWidget(label(captions[i], spin), r, c);
        margins->addWidget(spin, r, c + 1);
        connect(spin, &QDoubleSpinBox::valueChanged, sample, qOverload<>(&QWidget::update));
    }
    grid->addLayout(margins, 4, 0, 1, 2);
    ContentLayout()->addStretch(1);
    // One of the two radio buttons is enough: they exclude each other, so rbLandscape toggles on
    // either choice.
    connect(rbLandscape, &QRadioButton::toggled, sample, qOverload<>(&QWidget::update));
    connect(cbPaper, &QComboBox::currentIndexChanged, sample, qOverload<>(&QWidget::update));
    btPrinter = AddButton("&Drucker...", mrNone);
    AddOkCancel();
}

// flags_ is computed from options_, so options_ must be declared before it in the class; members
// are initialised in declaration order.
TkvPageSetupDialog::TkvPageSetupDialog(QObject* owner)
    : QObject(owner), flags_(KvPageSetupFlagWord(options_))
{
}

// Only the printer created by Printer() is deleted; printer_ is left alone.
TkvPageSetupDialog::~TkvPageSetupDialog()
{
    delete ownPrinter_;
}

// Resolves against the previous options, so adding one unit switches the other off, and keeps
// flags_ in step with options_.
void TkvPageSetupDialog::SetOptions(TkvPageOptions options)
{
    options_ = KvResolvePageOptions(options_, options);
    flags_ = KvPageSetupFlagWord(options_);
}

// True when a handler took over; the button in Execute then skips its own print dialog.
bool TkvPageSetupDialog::DoPrinter()
{
    if (!OnPrinter)
        return false;
    OnPrinter(this);
    return true;
}

// Returns what the handler leaves in noDefaultPaint; true suppresses the sample's own drawing of
// that part. Without a handler the default drawing stays.
bool TkvPageSetupDialog::DoPaint(int Paper, int Flags, const QRect& Rect, QPainter* Canvas, TkvPSPaintWhat PaintWhat)
{
    bool noDefaultPaint = false;
    if (OnPaint)
        OnPaint(this, Paper, Flags, PaintWhat, Canvas, Rect, noDefaultPaint);
    return noDefaultPaint;
}

// printer_ takes precedence. Otherwise one printer is created on first use and kept, so its
// settings last from one call to the next.
QPrinter* TkvPageSetupDialog::Printer()
{
    if (printer_)
        return printer_;
    if (!ownPrinter_)
        ownPrinter_ = new QPrinter;
    return ownPrinter_;
}

namespace {

struct Unit {
    double factor;              // stored value per displayed unit
    double perMm;               // stored value per millimetre
    QPageSize::Unit pageUnit;
    QPageLayout::Unit layoutUnit;
};

// Hundredths of a millimetre apply unless thousandths of an inch are set. A margin of 25.4 mm is
// stored as 2540 and shown as 25.40, or stored as 1000 and shown as 1.000 inch.
Unit UnitOf(TkvPageOptions o)
{
    if (o.Contains(poThousandthsOfInches))
        return {1000.0, 1000.0 / 25.4, QPageSize::Inch, QPageLayout::Inch};
    return {100.0, 100.0, QPageSize::Millimeter, QPageLayout::Millimeter};
}

QStringList PrinterNamesWithPdf(const QPrinter& printer, bool& withPdf)
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    // The PDF entry appears when no printer is installed or the printer already writes PDF, so the
    // printer list is never empty.
    withPdf = names.isEmpty() || printer.outputFormat() == QPrinter::PdfFormat;
    return names;
}

// Refills the list for a printer and keeps the current paper selected.
void FillPapers(QComboBox* combo, const QString& printerName, QPageSize::PageSizeId current)
{
    QList<QPageSize> sizes;
    if (!printerName.isEmpty())
        sizes = QPrinterInfo::printerInfo(printerName).supportedPageSizes();
    if (sizes.isEmpty())
        for (auto id : kStandardPapers)
            sizes << QPageSize(id);
    // Clearing and refilling would otherwise send currentIndexChanged for papers nobody chose.
    combo->blockSignals(true);
    combo->clear();
    for (const QPageSize& s : sizes)
        combo->addItem(s.name(), int(s.id()));
    int i = combo->findData(int(current));
    // A paper the printer does not list is appended, so that changing the printer does not
    // silently change the paper.
    if (i < 0) {
        combo->addItem(QPageSize(current).name(), int(current));
        i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
    combo->blockSignals(false);
}

} // namespace

bool TkvPageSetupDialog::Execute()
{
    QPrinter* printer = Printer();
    const Unit unit = UnitOf(options_);
    TwKvPageSetup form(KvMainWindow());
    // What each margin field showed at the start, to tell untouched fields from edited ones after
    // OK.
    std::array<double, 4> shown{};

    bool withPdf = false;
    const QStringList names = PrinterNamesWithPdf(*printer, withPdf);
    for (const QString& n : names)
        form.cbPrinter->addItem(n, n);
    // The PDF entry carries no printer name as its data; the lookups below and the code after OK
    // recognise it by that.
    if (withPdf)
        form.cbPrinter->addItem("PDF-Datei", QString());
    int pi = printer->outputFormat() == QPrinter::PdfFormat ? form.cbPrinter->findData(QString())
                                                            : form.cbPrinter->findData(printer->printerName());
    form.cbPrinter->setCurrentIndex(pi >= 0 ? pi : 0);
    const QPageLayout layout = printer->pageLayout();
    // Called directly because the selection above was made before the signal is connected. This
    // first fill takes the paper from the printer's layout, later ones from the list itself.
    FillPapers(form.cbPaper, form.cbPrinter->currentData().toString(), layout.pageSize().id());
    QObject::connect(form.cbPrinter, &QComboBox::currentIndexChanged, &form, [&form]() {
        FillPapers(form.cbPaper, form.cbPrinter->currentData().toString(),
                   QPageSize::PageSizeId(form.cbPaper->currentData().toInt()));
    });
    (layout.orientation() == QPageLayout::Landscape ? form.rbLandscape : form.rbPortrait)->setChecked(true);

    // Lower bounds: the dialog's own minimum margins, or what the printer can reach.
    std::array<double, 4> minimum{};
    if (options_.Contains(poMinMargins)) {
        for (int i = 0; i < 4; ++i)
            minimum[static_cast<std::size_t>(i)] = minMargin_.Value(i) / unit.factor;
    } else {
        // From millimetres to displayed units: 5 mm gives 5 * 100 / 100 = 5.00 mm, or 5 * 39.37 /
        // 1000 = 0.197 inch.
        const QMarginsF m = MinimumMarginsMm(*printer) * (unit.perMm / unit.factor);
        minimum = {m.left(), m.top(), m.right(), m.bottom()};
    }
    form.txMargins->setText(unit.pageUnit == QPageSize::Inch ? "Ränder (Zoll):" : "Ränder (mm):");
    for (int i = 0; i < 4; ++i) {
        QDoubleSpinBox* spin = form.edMargin[static_cast<std::size_t>(i)];
        // Set before range and value, which the spin box rounds to its decimals. Three places for
        // inches and two for millimetres show every stored whole number exactly.
        spin->setDecimals(unit.pageUnit == QPageSize::Inch ? 3 : 2);
        spin->setSingleStep(unit.pageUnit == QPageSize::Inch ? 0.1 : 1.0);
        // The minimum holds for what can be entered, so disabled margins keep what the caller gave.
        const std::size_t k = static_cast<std::size_t>(i);
        const double given = margin_.Value(i) / unit.factor;
        const bool editable = !options_.Contains(poDisableMargins);
        spin->setRange(editable ? minimum[k] : std::min(minimum[k], given), unit.pageUnit == QPageSize::Inch ? 40.0 : 1000.0);
        spin->setValue(given);
        // -1 can never equal a field's value, so a margin raised to the minimum counts as changed:
        // 300 stored with a minimum of 5.00 mm shows 5.00 and comes back as 500. With margins
        // disabled the range reaches down to 3.00, and 300 stays.
        shown[k] = given >= spin->minimum() ? spin->value() : -1;
        spin->setEnabled(!options_.Contains(poDisableMargins));
    }
    form.cbPrinter->setEnabled(!options_.Contains(poDisablePrinter));
    form.cbPaper->setEnabled(!options_.Contains(poDisablePaper));
    form.rbPortrait->setEnabled(!options_.Contains(poDisableOrientation));
    form.rbLandscape->setEnabled(!options_.Contains(poDisableOrientation));
    form.pbSample->setVisible(!options_.Contains(poDisablePagePainting));

    // In stored units, from millimetres: Qt rounds sizes in inches to two places.
    auto paperOf = [&form, unit]() {
        // QPageSize describes the sheet upright; landscape swaps the sides, so A4 becomes 29700 x
        // 21000.
        QSizeF s = QPageSize(QPageSize::PageSizeId(form.cbPaper->currentData().toInt())).size(QPageSize::Millimeter);
        s *= unit.perMm;
        return form.rbLandscape->isChecked() ? s.transposed() : s;
    };
    auto* sample = static_cast<SamplePage*>(form.pbSample);
    sample->paper = paperOf;
    // Back to stored units, because the sample applies one scale to paper and margins.
    sample->margins = [&form, unit]() {
        return QMarginsF(form.edMargin[0]->value(), form.edMargin[1]->value(), form.edMargin[2]->value(),
                         form.edMargin[3]->value()) * unit.factor;
    };
    sample->minMargins = [minimum, unit]() {
        return QMarginsF(minimum[0], minimum[1], minimum[2], minimum[3]) * unit.factor;
    };
    auto paperId = [&form]() { return QPageSize::PageSizeId(form.cbPaper->currentData().toInt()); };
    // The key is tested rather than the displayed name, because that one can be translated.
    sample->envelope = [paperId]() { return QPageSize::key(paperId()).startsWith(QLatin1String("Env")); };
    if (OnPaint)
        sample->paintPart = [this, &form, paperId](TkvPSPaintWhat what, QPainter* canvas, const QRect& r) {
            // The handler gets the QPageSize id as Paper, and 1 for landscape or 0 for portrait as
            // Flags.
            return DoPaint(int(paperId()), form.rbLandscape->isChecked() ? 1 : 0, r, canvas, what);
        };

    QObject::connect(form.btPrinter, &QPushButton::clicked, &form, [this, &form, printer]() {
        if (DoPrinter())
            return;
        QPrintDialog dialog(printer, &form);
        if (KvShowModal(dialog) != QDialog::Accepted)
            return;
        // The print dialog has worked on the printer itself, so the list follows it; selecting the
        // entry also refills the papers. A printer not in the list leaves the selection as it is.
        const int i = printer->outputFormat() == QPrinter::PdfFormat ? form.cbPrinter->findData(QString())
                                                                     : form.cbPrinter->findData(printer->printerName());
        if (i >= 0)
            form.cbPrinter->setCurrentIndex(i);
    });
    form.btPrinter->setEnabled(!options_.Contains(poDisablePrinter));

    // As the system's page setup does: centred across, a third of the free height down.
    form.adjustSize();
    const QRect area = KvWorkAreaAt(QCursor::pos());
    // Measured with the window frame. With a work area 1040 high and a window of 440, 600 are free
    // and the window starts 200 below the top.
    const QSize outer = form.size().grownBy(KvFrameMargins(&form));
    KvPlaceInWorkArea(&form,
                      QPoint(area.left() + (area.width() - outer.width()) / 2,
                             area.top() + (area.height() - outer.height()) / 3),
                      area);

    if (KvShowModal(form) != mrOk)
        return false;

    // Rounded, not truncated: 25.00 mm must come back as 2500, not 2499.
    TkvMarginSize chosen;
    for (int i = 0; i < 4; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // An untouched field still holds the very double saved in shown, so comparing for equality
        // is reliable here.
        const double v = form.edMargin[k]->value();
        // Untouched margins come back exactly (no rounding through the two decimals).
        chosen.SetValue(i, v == shown[k] ? margin_.Value(i) : int(std::lround(v * unit.factor)));
    }
    const QSizeF paper = paperOf();

    // A disabled printer choice leaves output format and printer name untouched.
    if (!options_.Contains(poDisablePrinter)) {
        const QString name = form.cbPrinter->currentData().toString();
        if (name.isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
        } else {
            printer->setOutputFormat(QPrinter::NativeFormat);
            printer->setPrinterName(name);
        }
    }
    // Set after the printer, so that paper and orientation apply to the chosen device and not to
    // the previous one.
    printer->setPageSize(QPageSize(QPageSize::PageSizeId(form.cbPaper->currentData().toInt())));
    printer->setPageOrientation(form.rbLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);

    // Assigned only now, when all four values have passed SetValue. The paper size is kept as
    // oriented: A4 upright is 21000 x 29700, or 8268 x 11693 in thousandths of an inch.
    margin_.Assign(chosen);
    paperSize_ = {int(std::lround(paper.width())), int(std::lround(paper.height()))};
    return true;
}

// PrinterMinimumMargins, when set, replaces Qt's answer and must return millimetres. Otherwise the
// unit is changed on a copy of the layout, so the printer keeps its own.
QMarginsF TkvPageSetupDialog::MinimumMarginsMm(QPrinter& printer) const
{
    if (PrinterMinimumMargins)
        return PrinterMinimumMargins(printer);
    QPageLayout l = printer.pageLayout();
    l.setUnits(QPageLayout::Millimeter);
    return l.minimumMargins();
}

// Takes printer and paper from the system's default printer, and as margins the smallest that
// printer allows. Without a default printer the current printer's settings are used.
void TkvPageSetupDialog::GetDefaults()
{
    QPrinter* printer = Printer();
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull()) {
        printer->setOutputFormat(QPrinter::NativeFormat);
        printer->setPrinterName(def.printerName());
        printer->setPageSize(def.defaultPageSize());
    }
    const Unit unit = UnitOf(options_);
    // Read after the printer was switched, so the limits are the new device's. 4.23 mm becomes
    // 423, or 167 in thousandths of an inch.
    const QMarginsF m = MinimumMarginsMm(*printer) * unit.perMm;
    TkvMarginSize margins;
    margins.SetLeft(int(std::lround(m.left())));
    margins.SetTop(int(std::lround(m.top())));
    margins.SetRight(int(std::lround(m.right())));
    margins.SetBottom(int(std::lround(m.bottom())));
    margin_.Assign(margins);
    const QSizeF paper = printer->pageLayout().pageSize().size(QPageSize::Millimeter) * unit.perMm;
    paperSize_ = {int(std::lround(paper.width())), int(std::lround(paper.height()))};
}

// Lists only what differs from the ancestor, or from zero when there is none. Margins reset to
// zero under an ancestor with 2500 are therefore listed, or the 2500 would come back on loading.
std::vector<std::pair<std::string, std::array<int, 4>>>
TkvPageSetupDialog::StoredProperties(const TkvPageSetupDialog* ancestor) const
{
    std::vector<std::pair<std::string, std::array<int, 4>>> out;
    auto add = [&](const char* name, const TkvMarginSize& m, const TkvMarginSize* inherited) {
        if (inherited ? !(m == *inherited) : !m.AllZero())
            out.emplace_back(name, m.Values());
    };
    // ReadStoredProperty compares against these same names; change them together.
    add("MarginData", margin_, ancestor ? &ancestor->margin_ : nullptr);
    add("MinMarginData", minMargin_, ancestor ? &ancestor->minMargin_ : nullptr);
    return out;
}

// Unknown names are ignored. A negative number makes SetValue throw before Assign is reached, so
// the margins keep their old values.
void TkvPageSetupDialog::ReadStoredProperty(const std::string& name, const std::array<int, 4>& values)
{
    TkvMarginSize* target = name == "MarginData" ? &margin_ : name == "MinMarginData" ? &minMargin_ : nullptr;
    if (!target)
        return;
    TkvMarginSize read;   // all four or none
    for (int i = 0; i < 4; ++i)
        read.SetValue(i, values[static_cast<std::size_t>(i)]);
    target->Assign(read);
}
