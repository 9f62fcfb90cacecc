/*
 * Runs the dialogs for favourite folders, plug-ins and projects without a user: a ScopedModal
 * handler reads and changes the fields while Execute, NewProject or EditProject is running, then
 * returns the button that ends the dialog. The tests compare three states, namely the values
 * passed in, what the fields showed, and what the caller holds afterwards. An accepted dialog
 * writes back to the caller's variables or project, and a cancelled one leaves them alone. A
 * handler must exist before its dialog is run.
 */
#include "app/vy_class.h"
#include "app/project/vy_foldr.h"
#include "app/project/vy_plugi.h"
#include "app/project/vy_proj.h"
#include "shared/kl_forms.h"
#include "tests/app/ScopedModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Three names, so the valid indexes are 0 to 2 and 3 is the first one beyond the list.
const TStringList kFilters{"Pascal", "C/C++", "Alle Dateien"};

} // namespace

TEST(FavFolderDialogTest, FilterBeyondTheListShowsNoneAndStoresMinusOne)
{
    struct Case {
        int stored;
        int shown;
    } cases[] = {{1, 1}, {3, -1}, {-1, -1}};
    // A stored 3 has no entry in the list, so the box shows no selection, and accepting the dialog
    // writes -1 back in place of the 3. The valid 1 comes back unchanged.
    for (const Case& c : cases) {
        std::string title = "Quellen", folder = "/src";
        int index = c.stored;
        // No combo box index can be -9, so this value remains only if the handler did not run.
        int shown = -9;
        ScopedModal modal([&](QDialog& d) {
            auto& w = dynamic_cast<TwFavFolderEdit&>(d);
            shown = w.cbFilter->currentIndex();
            EXPECT_EQ(w.cbFilter->count(), 3);
            EXPECT_EQ(w.edTitle->text(), "Quellen");
            w.edFolder->setText("/neu");
            return mrOk;
        });
        TwFavFolderEdit dialog;
        ASSERT_TRUE(dialog.Execute(title, folder, index, kFilters));
        EXPECT_EQ(shown, c.shown) << c.stored;
        EXPECT_EQ(index, c.shown) << c.stored;
        EXPECT_EQ(folder, "/neu");
    }
    // The title is changed before the cancel, so the check below shows that the edit is thrown
    // away and not merely that nothing was typed.
    ScopedModal cancel([](QDialog& d) {
        dynamic_cast<TwFavFolderEdit&>(d).edTitle->setText("anders");
        return mrCancel;
    });
    std::string title = "Quellen", folder = "/src";
    int index = 1;
    TwFavFolderEdit dialog;
    EXPECT_FALSE(dialog.Execute(title, folder, index, kFilters));
    EXPECT_EQ(title, "Quellen");
    EXPECT_EQ(index, 1);
}

TEST(PluginDialogTest, NameIsStoredAbsoluteAndCancelKeepsBoth)
{
    std::string file = "lib/x.so", ext = "htm";
    int answer = mrOk;
    QString shown;
    // The handler takes answer by reference, so the same one accepts the first run and cancels the
    // second.
    ScopedModal modal([&](QDialog& d) {
        auto& w = dynamic_cast<TwLoadSavePlugInEdit&>(d);
        shown = w.edFilename->text();
        w.edExtensions->setText("htm;html");
        return answer;
    });
    TwLoadSavePlugInEdit dialog;
    ASSERT_TRUE(dialog.Execute(file, ext));
    EXPECT_EQ(shown, "lib/x.so");
    // The field shows the name as it was stored. Only on accepting is it made absolute, starting
    // from the current directory of the process.
    EXPECT_EQ(file, QDir::current().absoluteFilePath("lib/x.so").toStdString());
    EXPECT_EQ(ext, "htm;html");
    answer = mrCancel;
    std::string file2 = "a.so", ext2 = "txt";
    EXPECT_FALSE(dialog.Execute(file2, ext2));
    EXPECT_EQ(file2, "a.so");
    EXPECT_EQ(ext2, "txt");
}

TEST(ProjectDialogTest, FillsByModeAndClampsTheFilter)
{
    TProject p;
    p.SetTitle("Alt");
    p.SetMainFile("/p/main.pas");
    p.SetSpecialTool(true);
    p.SetModified(false);
    // Unlike the folder dialog, an index outside the list falls back to the first filter: 7, 3 and
    // -1 all show 0, while the valid 2 stays.
    for (int stored : {7, 3, -1, 2}) {
        p.SetFilterIndex(stored);
        for (bool isNew : {false, true}) {
            int shown = -9;
            ScopedModal modal([&](QDialog& d) {
                auto& w = dynamic_cast<TwProjectProperties&>(d);
                shown = w.cbFilter->currentIndex();
                EXPECT_EQ(w.edTitle->text(), isNew ? "neues Projekt" : "Alt");
                EXPECT_EQ(w.edMainFile->text(), isNew ? "" : "/p/main.pas");
                // No folder was set, so it comes from the path of the main file. A new project is
                // offered the folder of the given one too, though its title and main file start
                // afresh.
                EXPECT_EQ(w.edFolder->text(), "/p");
                EXPECT_TRUE(w.btCompiler->isEnabled());
                // The compiler button follows the check box at once, while the dialog is still
                // open.
                w.cbSpecialTool->setChecked(false);
                EXPECT_FALSE(w.btCompiler->isEnabled());
                return mrCancel;
            });
            TwProjectProperties dialog;
            dialog.FilterNames = kFilters;
            if (isNew)
                EXPECT_FALSE(dialog.NewProject(p));
            else
                EXPECT_FALSE(dialog.EditProject(p));
            EXPECT_EQ(shown, stored == 2 ? 2 : 0) << stored;
        }
    }
    EXPECT_FALSE(p.Modified()) << "cancel changes nothing";
}

TEST(ProjectDialogTest, OnlyChangedFieldsAreStoredAndMarkTheProject)
{
    TProject p;
    p.SetTitle("T");
    p.SetMainFile("/p/main.pas");
    // Cleared after the setters, so that a mark found later can only come from the dialog.
    p.SetModified(false);
    TwProjectProperties dialog;
    dialog.FilterNames = kFilters;
    {
        ScopedModal modal([](QDialog&) { return mrOk; });
        ASSERT_TRUE(dialog.EditProject(p));
    }
    EXPECT_FALSE(p.Modified()) << "nothing changed";
    {
        ScopedModal modal([](QDialog& d) {
            dynamic_cast<TwProjectProperties&>(d).edMainFile->setText("/q/other.pas");
            return mrOk;
        });
        ASSERT_TRUE(dialog.EditProject(p));
    }
    EXPECT_TRUE(p.Modified());
    EXPECT_EQ(p.MainFile(), "/q/other.pas");
    // The main file has moved to /q, but the folder field still held "/p" when the dialog was
    // accepted, so the folder does not follow.
    EXPECT_EQ(p.Folder(), "/p") << "a set folder stays";
    EXPECT_EQ(p.Title(), "T");
    p.SetModified(false);
    {
        ScopedModal modal([](QDialog& d) {
            auto& w = dynamic_cast<TwProjectProperties&>(d);
            // An empty folder field is not stored as an empty folder: it hands the choice back to
            // the main file, which by now lies in /q.
            w.edFolder->setText("");
            w.cbFilter->setCurrentIndex(2);
            w.cbSaveDesktop->setChecked(true);
            return mrOk;
        });
        ASSERT_TRUE(dialog.EditProject(p));
    }
    EXPECT_EQ(p.Folder(), "/q") << "an emptied folder follows the main file";
    EXPECT_EQ(p.FilterIndex(), 2);
    EXPECT_TRUE(p.SaveDesktop());
    EXPECT_TRUE(p.Modified());
}
