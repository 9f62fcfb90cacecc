// The dBase tab: its grid over a table, the deletion mark, the OEM switch and refused edits.
#include "app/dbase/vy_dbase.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

#include "tests/support/DbfFixture.h"
#include "tests/support/TempDir.h"

using namespace dbf_fixture;

namespace {

const std::vector<FieldSpec> kFields = {{"NAME", 'C', 6, 0}, {"AMOUNT", 'N', 6, 2}, {"BORN", 'D', 8, 0}};

std::string Fixture()
{
    return Table(kFields, {Rec(kFields, false, {"M\x84rz", "  1.50", "20240229"}),
                           Rec(kFields, true, {"alt", "", ""}),
                           Rec(kFields, false, {"drei", "", ""})});
}

struct Refusal {
    QString headline, text;
};

struct DBaseTab {
    TempDir dir;
    std::string file;
    TdBaseTabSheet tab;
    std::vector<Refusal> refusals;

    explicit DBaseTab(const std::string& bytes = Fixture()) : file(dir.Write("t.dbf", bytes))
    {
        tab.Frame()->dsSource->OnEditRefused = [this](const QString& h, const QString& t) { refusals.push_back({h, t}); };
        tab.OnOpenFailed = [this](const QString& t) { refusals.push_back({QString(), t}); };
    }
    TDbfTableModel* Model() { return tab.Frame()->dsSource; }
    QString Cell(int row, int column) { return Model()->data(Model()->index(row, column), Qt::DisplayRole).toString(); }
};

} // namespace

TEST(DBaseTab, ShowsRecordsWithDeletedOnesMarkedAndSwitchesToOem)
{
    DBaseTab t;
    EXPECT_EQ(t.tab.Kind(), tkDBase);
    EXPECT_EQ(t.tab.ImageIndex(), 4);
    ASSERT_TRUE(t.tab.OpenTable(t.file));
    TDbfTableModel* m = t.Model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "AMOUNT");
    EXPECT_EQ(m->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(m->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "2 *");
    EXPECT_EQ(t.Cell(1, 0), "alt");   // shown like any other row
    EXPECT_EQ(t.Cell(0, 2), "29.02.2024");
    EXPECT_EQ(t.Cell(0, 0), QString::fromUtf8("M„rz"));
    t.tab.SetOem(true);
    EXPECT_TRUE(t.tab.Frame()->Oem());
    EXPECT_EQ(t.Cell(0, 0), QString::fromUtf8("März"));

    // Typing "ä" in OEM mode stores the OEM byte.
    EXPECT_TRUE(m->setData(m->index(2, 0), QString::fromUtf8("ä"), Qt::EditRole));
    t.tab.SetOem(false);
    EXPECT_EQ(t.Cell(2, 0), QString::fromUtf8("„"));
    EXPECT_TRUE(t.refusals.empty());

    QFontInfo font(t.tab.Frame()->grTable->font());
    EXPECT_TRUE(font.fixedPitch());
    EXPECT_EQ(t.tab.Frame()->grTable->font().pointSize(), 8);
}

TEST(DBaseTab, CellEditorsAndRefusedEdits)
{
    DBaseTab t;
    ASSERT_TRUE(t.tab.OpenTable(t.file));
    TDbfTableModel* m = t.Model();
    QTableView* grid = t.tab.Frame()->grTable;
    EXPECT_TRUE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    for (auto [column, width] : {std::pair{0, 6}, {1, 6}, {2, 10}}) {
        std::unique_ptr<QWidget> editor(
            grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), m->index(0, column)));
        auto* edit = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), width) << column;
    }

    EXPECT_FALSE(m->setData(m->index(0, 1), "1000", Qt::EditRole));
    ASSERT_EQ(t.refusals.size(), 1u);
    EXPECT_EQ(t.Cell(0, 1), "1.50");

    // Another program holds record 2: nothing is written and the user is told.
    t.tab.Frame()->dbTable.LockTimeoutMs = 100;
    TDbfTable other;
    other.SetFileName(t.file);
    other.Open();
    ASSERT_TRUE(other.LockRecord(2));
    const std::string before = TempDir::Read(t.file);
    EXPECT_FALSE(m->setData(m->index(1, 0), "neu", Qt::EditRole));
    EXPECT_EQ(TempDir::Read(t.file), before);
    ASSERT_EQ(t.refusals.size(), 2u);
    EXPECT_EQ(t.refusals[1].headline, "Datensatz gesperrt");
    EXPECT_EQ(t.refusals[1].text, QString::fromUtf8("Der Datensatz 2 wird von einem anderen Programm bearbeitet. "
                                                    "Die Änderung wurde nicht gespeichert."));
    EXPECT_EQ(t.Cell(1, 0), "alt");
    other.UnlockRecord(2);
    EXPECT_TRUE(m->setData(m->index(1, 0), "neu", Qt::EditRole));
    EXPECT_EQ(t.Cell(1, 0), "neu");
}

TEST(DBaseTab, AFileThatIsNoTableLeavesAnEmptyGrid)
{
    DBaseTab t("not a table at all");
    EXPECT_FALSE(t.tab.OpenTable(t.file));
    EXPECT_EQ(t.Model()->rowCount(), 0);
    EXPECT_EQ(t.Model()->columnCount(), 0);
    ASSERT_EQ(t.refusals.size(), 1u);
    EXPECT_EQ(t.refusals[0].text, QString::fromStdString("Keine gültige dBase-Datei: " + t.file));
}
