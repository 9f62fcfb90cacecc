// A dBase table through the main window: opened, switched to OEM, edited, closed and reopened.
#include "app/dbase/vy_dbase.h"
#include "tests/app/test_vy_mainFixture.h"
#include "tests/support/DbfFixture.h"

#include <QTableView>

using namespace dbf_fixture;

TEST_F(MainWindowTest, DBaseTableEditedInOemModeIsThereWhenReopened)
{
    const std::vector<FieldSpec> fields = {{"NAME", 'C', 6, 0}, {"AMOUNT", 'N', 6, 2}};
    // The second record carries the deletion mark, which is what gives its row header the "2 *"
    // checked below.
    const std::string file =
        dir.Write("kunden.DBF", Table(fields, {Rec(fields, false, {"M\x84rz", "  1.50"}), Rec(fields, true, {"alt", ""})}));
    TwTessivoMain& w = Open();
    w.OpenDocument(file);
    auto* sheet = dynamic_cast<TdBaseTabSheet*>(w.ActiveSheet());
    ASSERT_NE(sheet, nullptr) << "an upper-case extension opens a dBase tab too";
    EXPECT_EQ(sheet->Caption(), "kunden.DBF");
    TDbfTableModel* model = sheet->Frame()->dsSource;
    EXPECT_EQ(model->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "2 *");

    sheet->SetOem(true);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QString::fromUtf8("März"));
    ASSERT_TRUE(model->setData(model->index(0, 0), QString::fromUtf8("Größe"), Qt::EditRole));
    w.CloseActive();
    // Each record takes 13 bytes, the mark plus two fields of 6, so the first starts 2 * 13 bytes
    // before the one closing byte. The 7 bytes read are its blank mark and NAME, padded to 6; the
    // literal is split so that "e" does not join the hex escape.
    EXPECT_EQ(TempDir::Read(file).substr(TempDir::Read(file).size() - 2 * 13 - 1, 7), " Gr\x94\xe1" "e ")
        << "written through the OEM code page";

    w.OpenDocument(file);
    sheet = dynamic_cast<TdBaseTabSheet*>(w.ActiveSheet());
    ASSERT_NE(sheet, nullptr);
    // Needed before reading: as Windows-1252, the stored 0x94 and 0xE1 would show as a quotation
    // mark and "á".
    sheet->SetOem(true);
    model = sheet->Frame()->dsSource;
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QString::fromUtf8("Größe"));
}
