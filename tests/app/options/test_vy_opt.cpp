// The options dialog: every control against the settings file, enabled states, the colour page
// with Cancel, and the plug-in list.
#include "app/options/vy_opt.h"

#include "app/project/vy_plugi.h"

#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/IniFile.h"
#include "platform/Themes.h"
#include "shared/kl_ctrls.h"
#include "tests/app/ScopedModal.h"
#include "tests/support/TempDir.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace vy_settings;

namespace {

// Gives each test its own settings file in a temporary directory, an edit module working on that
// file and an empty plug-in list. The tests build as many dialogs as they need over these, so a
// value can be followed from the file into the controls and back.
class OptionsDialogTest : public ::testing::Test {
protected:
    // The members are initialised in the order they are declared below, not in the order of this
    // list. The file needs the directory's path and the module needs the file, so dir, ini and
    // module must stay declared in that order.
    OptionsDialogTest() : ini(dir.File("tessivo.ini")), module(nullptr, &ini) {}

    // Turns a component name into its place in the module's display order. The same number serves
    // as row of the filter list and as index of the highlighter box, which lets the tests address
    // both by name.
    int DisplayIndexOf(const std::string& component)
    {
        for (int i = 0; i < TdmEditModule::kDisplayCount; ++i)
            if (module.ComponentName(module.Highlighters(i)) == component)
                return i;
        // No highlighter has that name. Callers use the result as an index without checking it, so
        // a renamed component breaks them here first.
        return -1;
    }

    // Sends only the press, because the colour grid already acts on that; no release follows.
    // sendEvent delivers synchronously, so the caller can check the outcome on its next line.
    void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }

    TempDir dir;
    TIniFile ini;
    TdmEditModule module;
    // The dialogs get a pointer to this list, so a test can look at it before and after
    // SaveOptions to see when the edits arrive.
    TLoadSavePluginList plugIns;
};

} // namespace

TEST_F(OptionsDialogTest, EveryControlMakesTheRoundTripThroughTheSettingsFile)
{
    // One setting seen from both ends. The test calls shows three times: on an empty file, where
    // it must fail, after write, and after the dialog has saved the values itself.
    struct Key {
        const char* name;
        std::function<void(TIniFile&)> write;         // a value other than the default
        std::function<bool(const TwOptions&)> shows;  // the control shows it
    };
    // A fixed-pitch face other than the one the defaults show.
    std::string mono;
    {
        // Takes the first listed face that neither font box shows by default; the mono.empty()
        // condition ends the loop at that hit. If there is none, mono stays empty and the font
        // keys are dropped further down.
        TwOptions probe(nullptr, &ini, &plugIns);
        probe.LoadOptions();
        for (int i = 0; i < probe.fcbSchriftWindows->count() && mono.empty(); ++i)
            if (probe.fcbSchriftWindows->itemText(i) != probe.fcbSchriftWindows->GetFontName() &&
                probe.fcbSchriftWindows->itemText(i) != probe.fcbSchriftOEM->GetFontName())
                mono = probe.fcbSchriftWindows->itemText(i).toStdString();
    }
    // Each written value has to differ from what an empty file gives. Boxes that are ticked by
    // default are therefore written as false and their check is negated, as with SaveDesktop and
    // Gutter. A new setting needs its entry here with such a value.
    std::vector<Key> keys = {
        {"ExtendedSearch", [](TIniFile& i) { WriteSetting(i, options::ExtendedSearch, true); },
         [](const TwOptions& o) { return o.cbExtendedSearch->isChecked(); }},
        {"SaveDesktop", [](TIniFile& i) { WriteSetting(i, options::SaveDesktop, false); },
         [](const TwOptions& o) { return !o.cbSaveDesktop->isChecked(); }},
        {"SaveWindowPos", [](TIniFile& i) { WriteSetting(i, options::SaveWindowPos, false); },
         [](const TwOptions& o) { return !o.cbSaveWindowPos->isChecked(); }},
        {"DeleteBeforeSave", [](TIniFile& i) { WriteSetting(i, options::DeleteBeforeSave, true); },
         [](const TwOptions& o) { return o.cbDeleteBeforeSave->isChecked(); }},
        {"MultipleFileManagerTabs", [](TIniFile& i) { WriteSetting(i, options::MultipleFileManagerTabs, true); },
         [](const TwOptions& o) { return o.cbMultipleFileManagerTabs->isChecked(); }},
        {"SingleInstance", [](TIniFile& i) { WriteSetting(i, options::SingleInstance, true); },
         [](const TwOptions& o) { return o.cbSingleInstance->isChecked(); }},
        {"FileManagerDblClick", [](TIniFile& i) { WriteSetting(i, options::FileManagerDblClick, 1); },
         [](const TwOptions& o) { return o.rgFileBrowserDoubleClickButtons->checkedId() == 1; }},
        {"Backupfiles", [](TIniFile& i) { WriteSetting(i, options::Backupfiles, 2); },
         [](const TwOptions& o) { return o.rgBackupButtons->checkedId() == 2; }},
        {"UserDefinedColors", [](TIniFile& i) { WriteSetting(i, options::UserDefinedColors, true); },
         [](const TwOptions& o) { return o.cbUserDefinedColors->isChecked(); }},
        {"Filter syCpp", [](TIniFile& i) { WriteHighlighterFilter(i, "syCpp", false); },
         [this](const TwOptions& o) {
             return o.lbFilters->item(DisplayIndexOf("syCpp"))->checkState() == Qt::Unchecked;
         }},
        {"AnsiFont", [&](TIniFile& i) { WriteSetting(i, editor::AnsiFont, mono); },
         [&](const TwOptions& o) { return o.fcbSchriftWindows->GetFontName().toStdString() == mono; }},
        {"OemFont", [&](TIniFile& i) { WriteSetting(i, editor::OemFont, mono); },
         [&](const TwOptions& o) { return o.fcbSchriftOEM->GetFontName().toStdString() == mono; }},
        {"Foreground", [](TIniFile& i) { WriteSetting(i, editor::Foreground, 0x123456); },
         [](const TwOptions& o) { return o.cpFarbeSchrift->SelectionColor() == 0x123456; }},
        {"Background", [](TIniFile& i) { WriteSetting(i, editor::Background, 0x654321); },
         [](const TwOptions& o) { return o.cpFarbeHintergrund->SelectionColor() == 0x654321; }},
        {"TabWidth", [](TIniFile& i) { WriteSetting(i, editor::TabWidth, 7); },
         [](const TwOptions& o) { return o.edTabBreite->value() == 7; }},
        {"WordWrap", [](TIniFile& i) { WriteSetting(i, editor::WordWrap, true); },
         [](const TwOptions& o) { return o.cbWordWrap->isChecked(); }},
        {"ActiveLine", [](TIniFile& i) { WriteSetting(i, editor::ActiveLine, 0x00FFEE); },
         [](const TwOptions& o) {
             // Both halves are needed: without a stored colour the box is unticked while the
             // picker still shows a colour, namely the background's.
             return o.cbActiveLineColor->isChecked() && o.cpActiveLineColor->SelectionColor() == 0x00FFEE;
         }},
        {"RightEdgeColor", [](TIniFile& i) { WriteSetting(i, editor::RightEdgeColor, clRed); },
         [](const TwOptions& o) { return o.cpRightEdgeColor->SelectionColor() == clRed; }},
        {"RightEdge", [](TIniFile& i) { WriteSetting(i, editor::RightEdge, 120); },
         [](const TwOptions& o) { return o.edRightEdge->value() == 120; }},
        {"Gutter", [](TIniFile& i) { WriteSetting(i, editor::Gutter, false); },
         [](const TwOptions& o) { return !o.cbLeiste->isChecked(); }},
        {"GutterColor", [](TIniFile& i) { WriteSetting(i, editor::GutterColor, clTeal); },
         [](const TwOptions& o) { return o.cpFarbeLeiste->SelectionColor() == clTeal; }},
        {"ShowLineNumbers", [](TIniFile& i) { WriteSetting(i, editor::ShowLineNumbers, false); },
         [](const TwOptions& o) { return !o.cbZeilennummern->isChecked(); }},
        {"ShowLineNumbersMod5", [](TIniFile& i) { WriteSetting(i, editor::ShowLineNumbersMod5, true); },
         [](const TwOptions& o) { return o.cbZeilenNummernMod5->isChecked(); }},
    };
    // Matches AnsiFont and OemFont by their names, so an entry added with "Font" in its name would
    // be left out here as well.
    if (mono.empty()) // one fixed-pitch face only: the font boxes cannot show a change
        std::erase_if(keys, [](const Key& k) { return std::string(k.name).find("Font") != std::string::npos; });
    // Has to run before anything is written. It proves that each check can fail; one that held for
    // the default too would make the two later loops pass without testing anything.
    TwOptions fresh(nullptr, &ini, &plugIns);
    fresh.LoadOptions();
    for (const Key& k : keys)
        EXPECT_FALSE(k.shows(fresh)) << k.name << " shows the changed value on an empty file";

    for (const Key& k : keys)
        k.write(ini);
    TwOptions dialog(nullptr, &ini, &plugIns);
    dialog.LoadOptions();
    for (const Key& k : keys)
        EXPECT_TRUE(k.shows(dialog)) << k.name;

    // Written back from the controls alone: an emptied file gets every key again.
    ini.SetText("");
    dialog.SaveOptions();
    // Reads the saved file into new controls. The dialog that saved would still show the values
    // even if SaveOptions had written nothing.
    TwOptions again(nullptr, &ini, &plugIns);
    again.LoadOptions();
    for (const Key& k : keys)
        EXPECT_TRUE(k.shows(again)) << k.name << " after saving";
}

TEST_F(OptionsDialogTest, MissingActiveLineIsUntickedShowsTheBackgroundAndIsWrittenAsNoColour)
{
    // A background unlike the default, so that the same colour in the active line's picker can be
    // traced to this setting. ActiveLine itself is left out of the file.
    WriteSetting(ini, editor::Background, 0x00AABB);
    TwOptions dialog(nullptr, &ini, &plugIns);
    dialog.LoadOptions();
    EXPECT_FALSE(dialog.cbActiveLineColor->isChecked());
    EXPECT_FALSE(dialog.cpActiveLineColor->isEnabled());
    EXPECT_EQ(dialog.cpActiveLineColor->SelectionColor(), 0x00AABB);
    dialog.SaveOptions();
    // Reads the raw text to pin the form in the file: 536870911 is 0x1FFFFFFF. The unticked box
    // decides what is written, not the 0x00AABB the greyed picker shows at that moment.
    EXPECT_EQ(ini.ReadString("Editor", "ActiveLine", ""), "536870911");
    // Ticking the box leaves the picker's colour alone, so the next save writes 0x00AABB, the
    // background it had taken over.
    dialog.cbActiveLineColor->click();
    EXPECT_TRUE(dialog.cpActiveLineColor->isEnabled());
    dialog.SaveOptions();
    EXPECT_EQ(ReadSetting(ini, editor::ActiveLine), 0x00AABB);
}

TEST_F(OptionsDialogTest, EnabledStatesFollowTheBoxes)
{
    TwOptions dialog(nullptr, &ini, &plugIns);
    dialog.LoadOptions(); // gutter and numbers on by default
    EXPECT_TRUE(dialog.cbZeilennummern->isEnabled());
    EXPECT_TRUE(dialog.cbZeilenNummernMod5->isEnabled());
    dialog.cbLeiste->click();
    EXPECT_FALSE(dialog.cbZeilennummern->isEnabled());
    EXPECT_FALSE(dialog.cbZeilenNummernMod5->isEnabled());
    EXPECT_FALSE(dialog.cpFarbeLeiste->isEnabled());
    EXPECT_FALSE(dialog.lbFarbeLeiste->isEnabled());
    // Brings the gutter back first. With it off the number boxes are grey anyway, and unticking
    // the numbers would show nothing about their own effect.
    dialog.cbLeiste->click();
    dialog.cbZeilennummern->click(); // unticked numbers grey the every-fifth box only
    EXPECT_TRUE(dialog.cpFarbeLeiste->isEnabled());
    EXPECT_FALSE(dialog.cbZeilenNummernMod5->isEnabled());

    EXPECT_FALSE(dialog.cbHighLighters->isEnabled()); // colours are the highlighters' own
    dialog.cbUserDefinedColors->click();
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.cbHighLighters, dialog.lbElements, dialog.cgColors,
                                                      dialog.cbTextBold, dialog.edSample})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    // The plain-text entry stays ticked whatever the file says.
    QListWidgetItem* first = dialog.lbFilters->item(0);
    EXPECT_EQ(dialog.lbFilters->count(), TdmEditModule::kDisplayCount);
    EXPECT_EQ(first->checkState(), Qt::Checked);
    // The mask covers both flags, so the result is zero only if the entry is neither checkable nor
    // enabled; one remaining flag fails the check.
    EXPECT_FALSE(first->flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
}

TEST_F(OptionsDialogTest, ElementShowsItsColoursAndAGridClickRebuildsIt)
{
    TwOptions dialog(nullptr, &ini, &plugIns);
    dialog.LoadOptions();
    dialog.cbUserDefinedColors->click();
    const int cpp = DisplayIndexOf("syCpp");
    dialog.cbHighLighters->setCurrentIndex(cpp);
    TTxCustomHighlighter* h = module.Highlighters(cpp);
    // The module was not handed to the dialog, yet both must mean the same object. The steps below
    // change attributes through h and expect the dialog to show them, and the other way round.
    ASSERT_EQ(dialog.ColorPageHighlighter(), h);
    ASSERT_GT(dialog.lbElements->count(), 0);
    EXPECT_EQ(dialog.edSample->Lines()->Text(), h->SampleSourceText());
    TTxHighlighterAttributes* a = nullptr;
    // Looks for the first attribute that has a name. The checks below take it to be row 0 of the
    // element list, so unnamed attributes must not take up a row there.
    for (int i = 0; i < h->AttributeCount() && !a; ++i)
        if (!h->AttributeByIndex(i)->Name().empty())
            a = h->AttributeByIndex(i);
    ASSERT_TRUE(a);
    a->SetForeground(clNone);
    a->SetBackground(clNone);
    // The attribute was changed behind the dialog's back, and selecting the row that is already
    // current signals no change in Qt. Going to row 1 and back makes the dialog read the attribute
    // again.
    dialog.lbElements->setCurrentRow(1);
    dialog.lbElements->setCurrentRow(0);
    EXPECT_EQ(dialog.cgColors->ForegroundIndex(), 0);
    EXPECT_EQ(dialog.cgColors->BackgroundIndex(), 15);
    a->SetForeground(clNavy);
    a->SetBackground(clYellow);
    a->SetStyle(TFontStyles{fsBold});
    dialog.lbElements->setCurrentRow(1);
    dialog.lbElements->setCurrentRow(0);
    // Compares the colours of the cells instead of their numbers, so this part does not depend on
    // where navy and yellow lie in the grid.
    EXPECT_EQ(TColorGrid::CellColor(dialog.cgColors->ForegroundIndex()), clNavy);
    EXPECT_EQ(TColorGrid::CellColor(dialog.cgColors->BackgroundIndex()), clYellow);
    EXPECT_TRUE(dialog.cbTextBold->isChecked());
    EXPECT_FALSE(dialog.cbTextItalics->isChecked());

    // This dialog is never shown, so the grid gets a definite size from which the cell rectangles,
    // and with them the click positions, are worked out.
    dialog.cgColors->resize(80, 80);
    Click(dialog.cgColors, dialog.cgColors->CellRect(9).center());                  // red foreground
    Click(dialog.cgColors, dialog.cgColors->CellRect(15).center(), Qt::RightButton); // white background
    dialog.cbTextItalics->click();
    EXPECT_EQ(a->Foreground(), clRed);
    EXPECT_EQ(a->Background(), clWhite);
    // Bold came from the attribute and italics from the click: one box must add its style without
    // dropping the other.
    EXPECT_EQ(a->Style(), (TFontStyles{fsBold, fsItalic}));

    // A highlighter without a sample shows the Pascal one.
    int none = -1;
    for (int i = 0; i < TdmEditModule::kDisplayCount && none < 0; ++i)
        if (module.Highlighters(i)->SampleSourceText().empty())
            none = i;
    // If every highlighter has a sample, none is still -1 and this part is skipped instead of
    // failing.
    if (none >= 0) {
        dialog.cbHighLighters->setCurrentIndex(none);
        EXPECT_EQ(dialog.edSample->Lines()->Text(), module.Highlighter("syPascal")->SampleSourceText());
    }
}

TEST_F(OptionsDialogTest, CancelRestoresTheColoursWithAndWithoutColourFiles)
{
    const int cpp = DisplayIndexOf("syCpp");
    TTxCustomHighlighter* h = module.Highlighters(cpp);
    TTxHighlighterAttributes* a = h->StandardAttribute(0);
    ASSERT_TRUE(a);
    // The round without files has to come first. The second one creates the Filter directory,
    // which stays until the test ends and would break the check that it does not exist.
    for (bool withFiles : {false, true}) {
        // The colour Cancel must bring back. It is set before the dialog opens, and in the second
        // round it is also in the colour files by then.
        a->SetForeground(clGreen);
        if (withFiles) {
            ASSERT_TRUE(module.SaveHighlighterSettings());
        }
        EXPECT_EQ(QDir(QString::fromStdString(dir.File("Filter"))).exists(), withFiles);
        // Must be in place before Execute, which runs the handler on the open dialog. The mrCancel
        // it returns is what makes Execute report false.
        ScopedModal modal([&](QDialog& d) {
            auto& o = dynamic_cast<TwOptions&>(d);
            o.cbUserDefinedColors->click();
            o.cbHighLighters->setCurrentIndex(cpp);
            // Finds the row by name, since standard attribute 0 need not be the first element of
            // the list.
            for (int i = 0; i < o.lbElements->count(); ++i)
                if (o.lbElements->item(i)->text().toStdString() == a->Name())
                    o.lbElements->setCurrentRow(i);
            o.cgColors->resize(80, 80);
            Click(o.cgColors, o.cgColors->CellRect(12).center()); // blue
            // The click has already changed the object the editors' module holds, so closing the
            // dialog is not enough: Cancel has to put the green back actively.
            EXPECT_EQ(a->Foreground(), clBlue) << "the shared highlighter changes at once";
            return mrCancel;
        });
        TwOptions dialog(nullptr, &ini, &plugIns);
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(a->Foreground(), clGreen) << "with colour files " << withFiles;
    }
}

TEST_F(OptionsDialogTest, OkWithOwnColoursWritesTheColourFiles)
{
    const int cpp = DisplayIndexOf("syCpp");
    ScopedModal modal([&](QDialog& d) {
        auto& o = dynamic_cast<TwOptions&>(d);
        o.cbUserDefinedColors->click();
        o.cbHighLighters->setCurrentIndex(cpp);
        o.lbElements->setCurrentRow(0);
        o.cgColors->resize(80, 80);
        Click(o.cgColors, o.cgColors->CellRect(9).center());
        return mrOk;
    });
    TwOptions dialog(nullptr, &ini, &plugIns);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(ReadSetting(ini, options::UserDefinedColors));
    const std::string file = dir.File("Filter/" + TdmEditModule::ColourFileName("syCpp"));
    // 255 is 0x0000FF, the red of cell 9, since the low byte holds the red part. The file's text
    // is added to the message to show what was written instead.
    EXPECT_NE(TempDir::Read(file).find("Foreground=255"), std::string::npos) << TempDir::Read(file);
}

TEST_F(OptionsDialogTest, ThemeIsAppliedAndWritten)
{
    TwOptions dialog(nullptr, &ini, &plugIns);
    EXPECT_EQ(dialog.cbTbxTheme->itemText(0), "Default");
    // Without a second theme the name below would be empty and the test could not tell a switch
    // from no switch.
    ASSERT_GT(dialog.cbTbxTheme->count(), 1);
    dialog.LoadOptions();
    const QString other = dialog.cbTbxTheme->itemText(1);
    dialog.cbTbxTheme->setCurrentIndex(1);
    dialog.SaveOptions();
    EXPECT_EQ(QString::fromStdString(ReadSetting(ini, options::Theme)), other);
    EXPECT_EQ(QString::fromStdString(CurrentThemeName()), other);
    // The theme belongs to the whole process, not to this fixture, so it is put back for the tests
    // that run afterwards.
    ApplyTheme("Default");
}

TEST_F(OptionsDialogTest, PlugInsAreEditedOnAPrivateCopy)
{
    // Three entries, so that the deletions can hit the last row, a row with a successor and
    // finally the only one: a, b, c becomes a, b, then b, then nothing.
    for (const char* name : {"/p/a.so", "/p/b.so", "/p/c.so"}) {
        TLoadSavePlugin* p = plugIns.Add();
        p->SetFilename(name);
        p->SetExtensions("txt");
    }
    TwOptions dialog(nullptr, &ini, &plugIns);
    dialog.LoadOptions();
    EXPECT_EQ(dialog.lbPlugIns->count(), 3);
    EXPECT_EQ(dialog.lbPlugIns->currentRow(), 0);
    EXPECT_EQ(dialog.lbPlugIns->item(1)->text(), "/p/b.so");
    EXPECT_EQ(dialog.lbPlugIns->visualItemRect(dialog.lbPlugIns->item(1)).height(), 32);

    dialog.lbPlugIns->setCurrentRow(2);
    dialog.PlugInDelete(); // the last row: the one above is selected
    EXPECT_EQ(dialog.lbPlugIns->currentRow(), 1);
    dialog.lbPlugIns->setCurrentRow(0);
    dialog.PlugInDelete(); // the same row stays selected
    EXPECT_EQ(dialog.lbPlugIns->currentRow(), 0);
    EXPECT_EQ(dialog.lbPlugIns->item(0)->text(), "/p/b.so");
    dialog.PlugInDelete(); // the only one: no selection
    EXPECT_EQ(dialog.lbPlugIns->count(), 0);
    EXPECT_EQ(dialog.lbPlugIns->currentRow(), -1);
    dialog.PlugInDelete(); // nothing to delete
    EXPECT_EQ(plugIns.Count(), 3) << "the favourites' list changes only on saving";

    {
        // The braces end this handler's life before the next one is set up, so each edit dialog is
        // answered by its own.
        ScopedModal modal([](QDialog& d) {
            auto& e = dynamic_cast<TwLoadSavePlugInEdit&>(d);
            e.edFilename->setText("/q/neu.so");
            e.edExtensions->setText("htm;html");
            return mrOk;
        });
        dialog.PlugInAdd();
    }
    // The added entry becomes the current row, which is why PlugInEdit below finds it without a
    // selection being made first.
    EXPECT_EQ(dialog.lbPlugIns->currentRow(), 0);
    {
        ScopedModal modal([](QDialog& d) {
            auto& e = dynamic_cast<TwLoadSavePlugInEdit&>(d);
            // The edit dialog must open with the values of the private copy, as the entry is not
            // in plugIns yet.
            EXPECT_EQ(e.edFilename->text(), "/q/neu.so");
            e.edExtensions->setText("xml");
            return mrOk;
        });
        dialog.PlugInEdit();
    }
    dialog.SaveOptions();
    // Saving replaces the whole list: the three original entries are gone and the one from the
    // copy remains, with the extensions of the later edit.
    ASSERT_EQ(plugIns.Count(), 1);
    EXPECT_EQ(plugIns.Items(0)->Filename(), "/q/neu.so");
    EXPECT_EQ(plugIns.Items(0)->Extensions(), "xml");
}
