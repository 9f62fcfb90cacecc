// "&Einstellungen..." through the main window: OK reaches every editor tab, Cancel none.
#include "app/options/vy_opt.h"
#include "app/documents/vy_tabs.h"
#include "tests/app/test_vy_mainFixture.h"

#include <QSpinBox>

TEST_F(MainWindowTest, OptionsReachEveryEditorTabOnOkOnly)
{
    TwTessivoMain& w = Open();
    w.NewDocument();
    w.NewDocument();
    ASSERT_GE(w.pcEditor->PageCount(), 2);
    ASSERT_TRUE(w.acExtrasOptions->isEnabled());
    for (int result : {int(mrCancel), int(mrOk)}) {
        Expect([result](QDialog& d) {
            auto& o = dynamic_cast<TwOptions&>(d);
            EXPECT_EQ(o.edTabBreite->value(), 2);
            o.edTabBreite->setValue(5);
            return result;
        });
        w.acExtrasOptions->Execute();
        for (int i = 0; i < w.pcEditor->PageCount(); ++i)
            EXPECT_EQ(w.EditorSheet(i)->Editor()->TabWidth(), result == mrOk ? 5 : 2) << i;
    }
}
