// "&Einstellungen..." through the main window: OK reaches every editor tab, Cancel none.
#include "app/options/vy_opt.h"
#include "app/documents/vy_tabs.h"
#include "app/project/vy_plugi.h"
#include "app/vy_class.h"
#include "app/panels/vy_fman.h"
#include "components/ShellViews.h"
#include "tests/app/test_vy_mainFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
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

// OK also reaches the file-browser tabs: each takes the double-click mode and the view style.
TEST_F(MainWindowTest, OptionsReachOpenFileBrowserTabs)
{
    TwTessivoMain& w = Open();
    w.OpenFileBrowserTab(dir.Path(), 0);
    auto* browser = dynamic_cast<TFileManagerTabSheet*>(w.ActiveSheet());
    ASSERT_NE(browser, nullptr);
    TfrFileManager* frame = browser->Frame();
    ASSERT_EQ(frame->ViewStyle(), 0);
    ASSERT_EQ(frame->velListView->DblClickMode(), dmApplication);
    w.Settings()->WriteInteger("Options", "FileManagerViewStyle", 2); // kept by the dialog
    Expect([](QDialog& d) {
        dynamic_cast<TwOptions&>(d).rgFileBrowserDoubleClickButtons->button(1)->setChecked(true);
        return mrOk;
    });
    w.acExtrasOptions->Execute();
    EXPECT_EQ(frame->ViewStyle(), 2);
    EXPECT_EQ(frame->velListView->DblClickMode(), dmShellExecute);
}

// What OK confirms is on disk while the window still runs: the settings and the plug-ins, which
// live in the favourites file.
TEST_F(MainWindowTest, OptionsConfirmedWithOkAreOnDiskBeforeTheEnd)
{
    TwTessivoMain& w = Open();
    Expect([this](QDialog& d) {
        auto& o = dynamic_cast<TwOptions&>(d);
        o.edTabBreite->setValue(5);
        Expect([](QDialog& edit) {
            auto& e = dynamic_cast<TwLoadSavePlugInEdit&>(edit);
            e.edFilename->setText("/q/neu.so");
            e.edExtensions->setText("htm");
            return mrOk;
        });
        o.PlugInAdd();
        return int(mrOk);
    });
    w.acExtrasOptions->Execute();
    EXPECT_EQ(TIniFile(SettingsFile()).ReadInteger("Editor", "TabWidth", 0), 5);
    EXPECT_NE(TempDir::Read(FavFilesName(SettingsFile())).find("/q/neu.so"), std::string::npos);
}
