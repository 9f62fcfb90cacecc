// The line-sort dialog and the comparison of sorted lines.
#include "app/print/vy_sort.h"

#include "platform/CodePage.h"
#include "platform/TextCompare.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <string>

namespace {

std::string_view Columns(std::string_view line, const TLineSortOptions& o)
{
    if (o.StartCol > o.EndCol || o.StartCol < 1)
        return {};
    const std::size_t from = static_cast<std::size_t>(o.StartCol - 1);
    if (from >= line.size())
        return {};
    return line.substr(from, static_cast<std::size_t>(o.EndCol - o.StartCol + 1));
}

} // namespace

int CompareSortLines(std::string_view a, std::string_view b, const TLineSortOptions& options)
{
    if (options.UseColumns) {
        a = Columns(a, options);
        b = Columns(b, options);
    }
    int result;
    auto compare = [&](std::string_view x, std::string_view y) {
        return options.MatchCase ? AnsiCompareStr(x, y) : AnsiCompareText(x, y);
    };
    if (options.Oem)
        result = compare(OemToAnsi(a), OemToAnsi(b));
    else
        result = compare(a, b);
    return options.Descending ? -result : result;
}

TwLineSort::TwLineSort(QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("wLineSort");
    setWindowTitle("Zeilenweise sortieren");
    SetHeadline("Legen Sie die gewünschten Optionen fest um den Text zeilenweise zu sortieren:");

    auto* method = new QGroupBox("Methode", pnContent);
    auto* methodLayout = new QVBoxLayout(method);
    rbAscending = new QRadioButton("Aufsteigend", method);
    rbAscending->setObjectName("rbAscending");
    rbAscending->setChecked(true);
    rbDescending = new QRadioButton("Absteigend", method);
    rbDescending->setObjectName("rbDescending");
    cbMatchCase = new QCheckBox("Groß-/Kleinschreibung beachten", method);
    cbMatchCase->setObjectName("cbMatchCase");
    methodLayout->addWidget(rbAscending);
    methodLayout->addWidget(rbDescending);
    methodLayout->addWidget(cbMatchCase);
    ContentLayout()->addWidget(method);

    auto* columns = new QGroupBox("Spaltensortierung", pnContent);
    auto* grid = new QGridLayout(columns);
    cbColumn = new QCheckBox("Sortierung nach dem Inhalt bestimmter Spalten", columns);
    cbColumn->setObjectName("cbColumn");
    grid->addWidget(cbColumn, 0, 0, 1, 2);
    auto spin = [&](const char* name) {
        auto* box = new QSpinBox(columns);
        box->setObjectName(name);
        box->setRange(1, 1024);
        box->setValue(1);
        return box;
    };
    edStartCol = spin("edStartCol");
    edEndCol = spin("edEndCol");
    grid->addWidget(new QLabel("von Spalte:", columns), 1, 0);
    grid->addWidget(edStartCol, 1, 1);
    grid->addWidget(new QLabel("bis Spalte:", columns), 2, 0);
    grid->addWidget(edEndCol, 2, 1);
    ContentLayout()->addWidget(columns);
    connect(cbColumn, &QCheckBox::toggled, this, [this] { UpdateColumnEdits(); });

    AddOkCancel();
    resize(302, 316);
    PlaceOverMainWindow();
}

void TwLineSort::UpdateColumnEdits()
{
    edStartCol->setEnabled(cbColumn->isChecked());
    edEndCol->setEnabled(cbColumn->isChecked());
}

bool TwLineSort::Execute(bool& descending, bool& matchCase, bool& useColumns, int& startCol, int& endCol)
{
    (descending ? rbDescending : rbAscending)->setChecked(true);
    cbMatchCase->setChecked(matchCase);
    cbColumn->setChecked(useColumns);
    if (useColumns) {
        edStartCol->setValue(startCol);
        edEndCol->setValue(endCol);
    }
    UpdateColumnEdits();
    if (KvShowModal(*this) != mrOk)
        return false;
    descending = rbDescending->isChecked();
    matchCase = cbMatchCase->isChecked();
    useColumns = cbColumn->isChecked();
    if (useColumns) {
        startCol = edStartCol->value();
        endCol = edEndCol->value();
    }
    return true;
}
