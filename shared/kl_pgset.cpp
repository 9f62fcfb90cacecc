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
#include <QPrinterInfo>
#include <QRadioButton>
#include <QScreen>
#include <cmath>
#include <functional>

void TkvMarginSize::SetValue(int index, int value)
{
    if (value < 0)
        throw ERangeError("Value must be greater then zero");
    values_.at(static_cast<std::size_t>(index)) = value;
}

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

TkvPageOptions KvResolvePageOptions(TkvPageOptions oldOptions, TkvPageOptions newOptions)
{
    auto pair = [&](TkvPageSetupFlags a, TkvPageSetupFlags b) {
        const bool hasA = newOptions.Contains(a), hasB = newOptions.Contains(b);
        if (hasA && hasB)
            newOptions.Exclude(oldOptions.Contains(a) ? a : b);
        else if (!hasA && !hasB)
            newOptions.Include(oldOptions.Contains(b) ? b : a);
    };
    pair(poDefaultMinMargins, poMinMargins);
    pair(poHundredthsOfMillimeters, poThousandthsOfInches);
    return newOptions;
}

namespace {

// The sample page: paper proportions with the margin rectangle.
class SamplePage : public QWidget {
public:
    std::function<QSizeF()> paper;        // both in the margins' unit
    std::function<QMarginsF()> margins;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QSizeF size = paper();
        if (size.width() <= 0 || size.height() <= 0)
            return;
        const double scale = std::min((width() - 12) / size.width(), (height() - 12) / size.height());
        QRectF page(0, 0, size.width() * scale, size.height() * scale);
        page.moveCenter(QRectF(rect()).center());
        p.fillRect(page.translated(3, 3), palette().color(QPalette::Dark));
        p.fillRect(page, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(page);
        const QMarginsF m = margins();
        QRectF text = page.adjusted(m.left() * scale, m.top() * scale, -m.right() * scale, -m.bottom() * scale);
        p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        if (text.isValid())
            p.drawRect(text);
    }
};

const QPageSize::PageSizeId kStandardPapers[] = {
    QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter,
    QPageSize::Legal, QPageSize::Executive, QPageSize::Tabloid,
};

} // namespace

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
    auto* sample = new SamplePage(pnContent);
    sample->setFixedSize(110, 140);
    pbSample = sample;
    row->addWidget(sample, 0, Qt::AlignTop);
    ContentLayout()->addLayout(row);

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
    static const char* const captions[] = {"&Links:", "&Oben:", "&Rechts:", "&Unten:"};
    for (int i = 0; i < 4; ++i) {
        auto* spin = new QDoubleSpinBox(pnContent);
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
    connect(rbLandscape, &QRadioButton::toggled, sample, qOverload<>(&QWidget::update));
    connect(cbPaper, &QComboBox::currentIndexChanged, sample, qOverload<>(&QWidget::update));
    AddOkCancel();
}

TkvPageSetupDialog::TkvPageSetupDialog(QObject* owner)
    : QObject(owner), flags_(KvPageSetupFlagWord(options_))
{
}

TkvPageSetupDialog::~TkvPageSetupDialog()
{
    delete ownPrinter_;
}

void TkvPageSetupDialog::SetOptions(TkvPageOptions options)
{
    options_ = KvResolvePageOptions(options_, options);
    flags_ = KvPageSetupFlagWord(options_);
}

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

Unit UnitOf(TkvPageOptions o)
{
    if (o.Contains(poThousandthsOfInches))
        return {1000.0, 1000.0 / 25.4, QPageSize::Inch, QPageLayout::Inch};
    return {100.0, 100.0, QPageSize::Millimeter, QPageLayout::Millimeter};
}

QStringList PrinterNamesWithPdf(const QPrinter& printer, bool& withPdf)
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    withPdf = names.isEmpty() || printer.outputFormat() == QPrinter::PdfFormat;
    return names;
}

void FillPapers(QComboBox* combo, const QString& printerName, QPageSize::PageSizeId current)
{
    QList<QPageSize> sizes;
    if (!printerName.isEmpty())
        sizes = QPrinterInfo::printerInfo(printerName).supportedPageSizes();
    if (sizes.isEmpty())
        for (auto id : kStandardPapers)
            sizes << QPageSize(id);
    combo->blockSignals(true);
    combo->clear();
    for (const QPageSize& s : sizes)
        combo->addItem(s.name(), int(s.id()));
    int i = combo->findData(int(current));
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

    bool withPdf = false;
    const QStringList names = PrinterNamesWithPdf(*printer, withPdf);
    for (const QString& n : names)
        form.cbPrinter->addItem(n, n);
    if (withPdf)
        form.cbPrinter->addItem("PDF-Datei", QString());
    int pi = printer->outputFormat() == QPrinter::PdfFormat ? form.cbPrinter->findData(QString())
                                                            : form.cbPrinter->findData(printer->printerName());
    form.cbPrinter->setCurrentIndex(pi >= 0 ? pi : 0);
    const QPageLayout layout = printer->pageLayout();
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
        QPageLayout l = layout;
        l.setUnits(unit.layoutUnit);
        const QMarginsF m = l.minimumMargins();
        minimum = {m.left(), m.top(), m.right(), m.bottom()};
    }
    form.txMargins->setText(unit.pageUnit == QPageSize::Inch ? "Ränder (Zoll):" : "Ränder (mm):");
    for (int i = 0; i < 4; ++i) {
        QDoubleSpinBox* spin = form.edMargin[static_cast<std::size_t>(i)];
        spin->setDecimals(unit.pageUnit == QPageSize::Inch ? 3 : 2);
        spin->setSingleStep(unit.pageUnit == QPageSize::Inch ? 0.1 : 1.0);
        spin->setRange(minimum[static_cast<std::size_t>(i)], unit.pageUnit == QPageSize::Inch ? 40.0 : 1000.0);
        spin->setValue(margin_.Value(i) / unit.factor);
        spin->setEnabled(!options_.Contains(poDisableMargins));
    }
    form.cbPrinter->setEnabled(!options_.Contains(poDisablePrinter));
    form.cbPaper->setEnabled(!options_.Contains(poDisablePaper));
    form.rbPortrait->setEnabled(!options_.Contains(poDisableOrientation));
    form.rbLandscape->setEnabled(!options_.Contains(poDisableOrientation));
    form.pbSample->setVisible(!options_.Contains(poDisablePagePainting));

    // In stored units, from millimetres: Qt rounds sizes in inches to two places.
    auto paperOf = [&form, unit]() {
        QSizeF s = QPageSize(QPageSize::PageSizeId(form.cbPaper->currentData().toInt())).size(QPageSize::Millimeter);
        s *= unit.perMm;
        return form.rbLandscape->isChecked() ? s.transposed() : s;
    };
    auto* sample = static_cast<SamplePage*>(form.pbSample);
    sample->paper = paperOf;
    sample->margins = [&form, unit]() {
        return QMarginsF(form.edMargin[0]->value(), form.edMargin[1]->value(), form.edMargin[2]->value(),
                         form.edMargin[3]->value()) * unit.factor;
    };

    // As the system's page setup does: centred across, a third of the free height down.
    form.adjustSize();
    const QRect area = KvWorkAreaAt(QCursor::pos());
    form.move(KvClampToWorkArea(
        QRect(QPoint(area.left() + (area.width() - form.width()) / 2, area.top() + (area.height() - form.height()) / 3),
              form.size()),
        area));

    if (KvShowModal(form) != mrOk)
        return false;

    // Rounded, not truncated: 25.00 mm must come back as 2500, not 2499.
    TkvMarginSize chosen;
    for (int i = 0; i < 4; ++i)
        chosen.SetValue(i, int(std::lround(form.edMargin[static_cast<std::size_t>(i)]->value() * unit.factor)));
    const QSizeF paper = paperOf();

    if (!options_.Contains(poDisablePrinter)) {
        const QString name = form.cbPrinter->currentData().toString();
        if (name.isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
        } else {
            printer->setOutputFormat(QPrinter::NativeFormat);
            printer->setPrinterName(name);
        }
    }
    printer->setPageSize(QPageSize(QPageSize::PageSizeId(form.cbPaper->currentData().toInt())));
    printer->setPageOrientation(form.rbLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);

    margin_.Assign(chosen);
    paperSize_ = {int(std::lround(paper.width())), int(std::lround(paper.height()))};
    return true;
}

std::vector<std::pair<std::string, std::array<int, 4>>>
TkvPageSetupDialog::StoredProperties(const TkvPageSetupDialog* ancestor) const
{
    std::vector<std::pair<std::string, std::array<int, 4>>> out;
    auto add = [&](const char* name, const TkvMarginSize& m, const TkvMarginSize* inherited) {
        if (inherited ? !(m == *inherited) : !m.AllZero())
            out.emplace_back(name, m.Values());
    };
    add("MarginData", margin_, ancestor ? &ancestor->margin_ : nullptr);
    add("MinMarginData", minMargin_, ancestor ? &ancestor->minMargin_ : nullptr);
    return out;
}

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
