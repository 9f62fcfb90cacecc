// The dBase tab: its grid over a table, the deletion mark, the OEM switch and refused edits.
#include "app/dbase/vy_dbase.h"

#include <QDialog>
#include <QFontInfo>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/DbfFixture.h"
#include "tests/support/OtherUser.h"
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
    bool ticked = false; // the window answers while the edit waits
    QTimer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout, [&] { ticked = true; });
    tick.start(0);
    EXPECT_FALSE(m->setData(m->index(1, 0), "neu", Qt::EditRole));
    EXPECT_TRUE(ticked);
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

// The grid's record commands with real keys: Insert and the down arrow on the last row give a
// new row that reaches the file only with its first value; leaving it empty drops it;
// Ctrl+Delete marks the current record deleted after the question.
TEST(DBaseTab, GridInsertsAppendsAndDeletesRecords)
{
    DBaseTab t;
    ASSERT_TRUE(t.tab.OpenTable(t.file));
    TDbfTableModel* m = t.Model();
    TDbfGrid* grid = t.tab.Frame()->grTable;
    t.tab.resize(600, 400);
    t.tab.show();
    grid->setFocus();
    const std::string original = TempDir::Read(t.file);

    grid->setCurrentIndex(m->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(m->rowCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    EXPECT_EQ(TempDir::Read(t.file), original) << "nothing written before a value";
    QTest::keyClick(grid, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(m->rowCount(), 3) << "an empty new row is dropped when left";

    grid->setCurrentIndex(m->index(2, 0));
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(m->rowCount(), 4);
    ASSERT_EQ(grid->currentIndex().row(), 3);
    QTest::keyClick(grid, 'v');
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "ier");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
    EXPECT_EQ(t.tab.Frame()->dbTable.RecordCount(), 4);
    EXPECT_EQ(t.Cell(3, 0), "vier");
    EXPECT_EQ(m->rowCount(), 4);
    TDbfTable reread;
    reread.SetFileName(t.file);
    reread.Open();
    EXPECT_EQ(reread.HeaderRecordCount(), 4);
    EXPECT_EQ(reread.CellText(4, 0), "vier");

    int asked = 0;
    bool answer = false;
    grid->OnConfirmDelete = [&] {
        ++asked;
        return answer;
    };
    grid->setCurrentIndex(m->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    answer = true;
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1 *");
    EXPECT_EQ(m->rowCount(), 4) << "deleted records stay shown";

    // A table that cannot be written offers no new row and asks nothing. Root may write any
    // file, so a test run as root opens it as another user.
    ASSERT_EQ(::chmod(t.file.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(t.dir.Path().c_str(), 0755), 0);
    {
        std::optional<TActingAsOtherUser> other;
        if (::geteuid() == 0) {
            ASSERT_TRUE(other.emplace().Active());
        }
        ASSERT_TRUE(t.tab.OpenTable(t.file));
    }
    ASSERT_TRUE(t.tab.Frame()->dbTable.ReadOnly());
    grid->setCurrentIndex(m->index(3, 0));
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(m->rowCount(), 4);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
}

TEST(DBaseTab, ColumnsStartWideEnoughForTheirFields)
{
    const std::vector<FieldSpec> fields = {{"N", 'C', 30, 0}, {"LANGERNAME", 'L', 1, 0}, {"D", 'D', 8, 0}};
    DBaseTab t(Table(fields, {Rec(fields, false, {std::string(30, 'W'), "T", "20240229"})}));
    ASSERT_TRUE(t.tab.OpenTable(t.file));
    QTableView* grid = t.tab.Frame()->grTable;
    const QFontMetrics cell(grid->font());
    EXPECT_GE(grid->columnWidth(0), cell.horizontalAdvance(QString(30, 'W')));
    EXPECT_GE(grid->columnWidth(1), QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance("LANGERNAME"));
    EXPECT_GE(grid->columnWidth(2), cell.horizontalAdvance("29.02.2024"));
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

// A memo file that cannot be read (a FIFO) is told once; the table opens with empty memo cells.
// A missing memo file is not worth a word.
TEST(DBaseTab, AnUnreadableMemoFileIsReported)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 6, 0}, {"NOTE", 'M', 10, 0}};
    DBaseTab t(Table(fields, {Rec(fields, false, {"eins", "         1"})}));
    std::vector<QString> warnings;
    t.tab.OnOpenWarning = [&](const QString& text) { warnings.push_back(text); };
    ASSERT_TRUE(t.tab.OpenTable(t.file));
    EXPECT_TRUE(warnings.empty());

    const std::string memo = t.dir.File("t.dbt");
    ASSERT_EQ(::mkfifo(memo.c_str(), 0644), 0);
    ASSERT_TRUE(t.tab.OpenTable(t.file));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], QString::fromUtf8("Die Memodatei %1 kann nicht gelesen werden; die Memofelder bleiben leer.")
                               .arg(QString::fromStdString(memo)));
    EXPECT_EQ(t.Cell(0, 0), "eins");
    EXPECT_EQ(t.Cell(0, 1), "");
    EXPECT_TRUE(t.refusals.empty());
}

// A header claiming 2^31-1 records of 2 bytes on a sparse file of 4 GB: the grid keeps a bounded
// window of rows over the records, says in German that the header claims more than the file
// holds, and reaches every record: its end, its start, its middle through the record bar, and
// across the window's edges as the grid scrolls. A value typed on a new row at the end appends.
TEST(DBaseTab, AHugeTableOpensInABoundedWindowAndReachesEveryRecord)
{
    const std::vector<FieldSpec> fields = {{"F", 'C', 1, 0}};
    DBaseTab t(Header(fields, 0x7FFFFFFF));
    ASSERT_EQ(::truncate(t.file.c_str(), off_t(1) << 32), 0);
    std::vector<QString> warnings;
    t.tab.OnOpenWarning = [&](const QString& text) { warnings.push_back(text); };
    ASSERT_TRUE(t.tab.OpenTable(t.file));
    TDbfTableModel* m = t.Model();
    TDbfGrid* grid = t.tab.Frame()->grTable;
    QScrollBar* records = t.tab.Frame()->sbRecords;
    t.tab.resize(600, 400);
    t.tab.show();
    QCoreApplication::processEvents();
    const int count = t.tab.Frame()->dbTable.RecordCount();
    ASSERT_EQ(count, ((int64_t(1) << 32) - 65) / 2);
    EXPECT_LE(m->rowCount(), TDbfTableModel::kWindowRows);
    EXPECT_EQ(grid->verticalHeader()->count(), m->rowCount());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], QString::fromUtf8("Laut ihrem Kopf enthält die Tabelle %1 2.147.483.647 Datensätze, die Datei "
                                             "reicht aber nur für 2.147.483.615. Gezeigt werden diese 2.147.483.615 "
                                             "Datensätze.")
                               .arg(QString::fromStdString(t.file)));
    EXPECT_TRUE(records->isVisible());
    EXPECT_GE(grid->verticalHeader()->width(),
              QFontMetrics(grid->verticalHeader()->font()).horizontalAdvance(QString::number(count)));

    auto recordAt = [&](int row) { return m->headerData(row, Qt::Vertical, Qt::DisplayRole).toString().toLongLong(); };
    auto topRecord = [&] { return recordAt(grid->rowAt(0)); };
    grid->setFocus();
    grid->setCurrentIndex(m->index(0, 0));
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(recordAt(grid->currentIndex().row()), count);
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())));
    EXPECT_EQ(records->value(), records->maximum());
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(recordAt(grid->currentIndex().row()), 1);
    EXPECT_EQ(topRecord(), 1);

    records->setValue(count / 2);
    EXPECT_EQ(topRecord(), count / 2 + 1);
    QScrollBar* own = grid->verticalScrollBar();
    for (int step : {TDbfTableModel::kWindowRows / 3, -TDbfTableModel::kWindowRows / 3 - 1000, 1000}) {
        const int64_t before = topRecord();
        own->setValue(own->value() + step);
        EXPECT_EQ(topRecord(), before + step) << step;
        EXPECT_EQ(records->value() + 1, topRecord()) << step;
    }

    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_TRUE(m->HasNewRow());
    EXPECT_TRUE(m->setData(grid->currentIndex(), "x", Qt::EditRole));
    EXPECT_EQ(t.tab.Frame()->dbTable.RecordCount(), count + 1);
    EXPECT_EQ(recordAt(grid->currentIndex().row()), count + 1);
    EXPECT_EQ(t.Cell(grid->currentIndex().row(), 0), "x");
    EXPECT_TRUE(t.refusals.empty());
}

namespace {

// More records than the grid's window holds, every one "M\x84rz" (März in the OEM code page).
const std::vector<FieldSpec> kManyFields = {{"NAME", 'C', 4, 0}, {"AMOUNT", 'N', 6, 2}};
constexpr int kManyRecords = TDbfTableModel::kWindowRows + 40000;

std::string ManyRecords()
{
    const std::string record = Rec(kManyFields, false, {"M\x84rz", "  1.50"});
    std::string s = Header(kManyFields, kManyRecords);
    s.reserve(s.size() + record.size() * kManyRecords + 1);
    for (int i = 0; i < kManyRecords; ++i)
        s += record;
    return s + "\x1A";
}

struct ManyRecordsTab : DBaseTab {
    TDbfGrid* grid = nullptr;
    QScrollBar* records = nullptr;

    ManyRecordsTab() : DBaseTab(ManyRecords())
    {
        EXPECT_TRUE(tab.OpenTable(file));
        grid = tab.Frame()->grTable;
        records = tab.Frame()->sbRecords;
        tab.resize(600, 400);
        tab.show();
        QCoreApplication::processEvents();
        grid->setFocus();
    }
    // Record numbers from 1, as the grid shows them.
    int RecordAt(int row) { return Model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString().toInt(); }
    int TopRecord() { return RecordAt(grid->rowAt(0)); }
    std::string InFile(int record, int field)
    {
        TDbfTable reread;
        reread.SetFileName(file);
        reread.Open();
        return reread.CellText(record, field);
    }
    // Opens the editor on the cell and types text into it, leaving it open.
    QWidget* Type(int row, int column, const QString& text)
    {
        grid->setCurrentIndex(Model()->index(row, column));
        QTest::keyClicks(grid, text.left(1));
        QWidget* editor = grid->indexWidget(grid->currentIndex());
        if (editor)
            QTest::keyClicks(editor, text.mid(1));
        return editor;
    }
};

} // namespace

// A value typed into a cell whose record the window leaves (the record bar or Ctrl+End taking
// the grid far away) reaches the file as leaving the cell writes it, refusals told the same way;
// the grid then takes keys again. A scroll that keeps the record in the window keeps the editor.
TEST(DBaseTab, AnOpenEditorIsWrittenBeforeTheWindowLeavesItsRecord)
{
    ManyRecordsTab t;
    const struct {
        const char* how;
        int row, column;
        const char* typed;
        std::function<void(QWidget* editor)> scroll;
        const char* inFile; // nullptr: refused, the file keeps its value
    } cases[] = {
        {"record bar", 2, 0, "neu", [&](QWidget*) { t.records->setValue(kManyRecords / 2); }, "neu"},
        {"Ctrl+End", 4, 0, "wo",
         [&](QWidget* editor) {
             QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
             EXPECT_EQ(t.RecordAt(t.grid->currentIndex().row()), kManyRecords) << "the table's end, not the window's";
         },
         "wo"},
        {"refused", 6, 1, "1000", [&](QWidget*) { t.records->setValue(t.records->maximum()); }, nullptr},
    };
    for (const auto& c : cases) {
        QTest::keyClick(t.grid, Qt::Key_Home, Qt::ControlModifier);
        QWidget* editor = t.Type(c.row, c.column, QString::fromUtf8(c.typed));
        ASSERT_NE(editor, nullptr) << c.how;
        const size_t refused = t.refusals.size();
        c.scroll(editor);
        ASSERT_GT(t.Model()->Base(), c.row) << c.how << ": the window left the record";
        EXPECT_EQ(t.InFile(c.row + 1, c.column), c.inFile ? c.inFile : "1.50") << c.how;
        ASSERT_EQ(t.refusals.size(), refused + (c.inFile ? 0 : 1)) << c.how;
        if (!c.inFile) {
            EXPECT_EQ(t.refusals.back().headline, QString::fromUtf8("Ungültiger Wert"));
        }
        QTest::keyClick(t.grid, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(t.TopRecord(), 1) << c.how;
        EXPECT_EQ(t.Cell(c.row, c.column), c.inFile ? c.inFile : "1.50") << c.how;
    }

    // Record 150001 stays in the window that moves for a scroll to record 200001.
    t.records->setValue(150000);
    QWidget* editor = t.Type(t.grid->rowAt(0), 0, "da");
    ASSERT_NE(editor, nullptr);
    const int base = t.Model()->Base();
    t.records->setValue(200000);
    ASSERT_NE(t.Model()->Base(), base);
    EXPECT_EQ(t.grid->indexWidget(t.grid->currentIndex()), editor);
    EXPECT_EQ(t.RecordAt(t.grid->currentIndex().row()), 150001);
    EXPECT_EQ(t.InFile(150001, 0), "M\x84rz");
}

// Switching the code page only changes how the cells read: the grid stays at the record and
// column the user was on, with its column widths and an open editor's text.
TEST(DBaseTab, SwitchingToOemKeepsTheRecordAndColumn)
{
    ManyRecordsTab t;
    t.records->setValue(kManyRecords - 1000);
    const int top = t.TopRecord();
    ASSERT_GT(top, TDbfTableModel::kWindowRows);
    const int row = t.grid->rowAt(0) + 3;
    t.grid->setCurrentIndex(t.Model()->index(row, 1));
    t.grid->setColumnWidth(0, 123);
    t.tab.SetOem(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.TopRecord(), top);
    EXPECT_EQ(t.RecordAt(t.grid->currentIndex().row()), top + 3);
    EXPECT_EQ(t.grid->currentIndex().column(), 1);
    EXPECT_EQ(t.grid->columnWidth(0), 123);
    EXPECT_EQ(t.Cell(row, 0), QString::fromUtf8("März"));

    QWidget* editor = t.Type(row, 0, QString::fromUtf8("Öl"));
    ASSERT_NE(editor, nullptr);
    t.tab.SetOem(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.grid->indexWidget(t.grid->currentIndex()), editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.Cell(row, 0), QString::fromUtf8("Öl"));
    EXPECT_TRUE(t.refusals.empty());
}

// The message box about a refused value takes the focus from the cell editor; when it closes,
// the grid, not the editor that is gone, has the keys again: after Return and after the window
// moved away from the record.
TEST(DBaseTab, TheGridKeepsTheKeysAfterARefusedValue)
{
    ManyRecordsTab t;
    int told = 0;
    t.Model()->OnEditRefused = [&](const QString&, const QString&) {
        ++told;
        QDialog box(&t.tab);
        QTimer::singleShot(0, &box, [&] { box.accept(); });
        box.exec();
    };
    const std::pair<const char*, std::function<void(QWidget* editor)>> cases[] = {
        {"Return", [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_Return); }},
        {"record bar", [&](QWidget*) { t.records->setValue(t.records->maximum()); }},
    };
    for (const auto& [how, leave] : cases) {
        QTest::keyClick(t.grid, Qt::Key_Home, Qt::ControlModifier);
        QWidget* editor = t.Type(6, 1, "1000");
        ASSERT_NE(editor, nullptr) << how;
        ASSERT_EQ(t.tab.focusWidget(), editor) << how;
        const int before = told;
        leave(editor);
        QCoreApplication::processEvents();
        EXPECT_EQ(told, before + 1) << how;
        EXPECT_EQ(t.tab.focusWidget(), t.grid) << how;
    }
}
