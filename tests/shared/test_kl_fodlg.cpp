// Open and save dialogs: filters, start view, places bar, the choice handed back.
#include "shared/kl_fodlg.h"
#include "shared/kl_lang.h"

#include "tests/shared/test_kl_forms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "shared/kl_msgbx.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QApplication>
#include <QIcon>
#include <memory>
#include <QDialogButtonBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Has timer close every box of Qt's own that shows, as a user would, while it runs.
void CloseQtBoxesWith(QTimer& timer)
{
    // The top-level widgets are listed afresh on each tick, so a box that opens after the timer
    // started is found too. This works while a box runs its own event loop inside a call made by
    // the test, because timers go on firing there.
    QObject::connect(&timer, &QTimer::timeout, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                box->reject();
    });
    timer.start(20);
}

// The document dialog's options: several files, each of which must exist.
void AskForExistingFiles(TkvOpenDialog& dlg, const TempDir& tmp)
{
    // Include adds to the options the dialog already has, so its defaults stay in force beside
    // these three. Multiple selection is what lets a line of quoted names stand for several files.
    dlg.InitialDir = tmp.Path();
    dlg.Options.Include(ofAllowMultiSelect);
    dlg.Options.Include(ofPathMustExist);
    dlg.Options.Include(ofFileMustExist);
}

// Whether the modal dialog is the program's message box; if so, told := its text.
bool IsMessageBoxTelling(QDialog& d, QString& told)
{
    // The modal hook is called for the message box as well, while the file dialog's script is
    // still waiting in the call that raised it. For the file dialog the cast gives null, so told
    // keeps its earlier value and the script can go on with the file dialog.
    auto* box = dynamic_cast<TwKvMessage*>(&d);
    if (box)
        told = box->txMessage->text();
    return box;
}

} // namespace

TEST(OpenDialogFilters, ConvertedInOrderWithStarDotStarForAllFiles)
{
    // The string holds pairs of description and patterns split at '|'. Semicolons between patterns
    // become spaces and "*.*" becomes "*", since Qt takes the dot literally and would leave out
    // names without one. The description keeps its own "(*.txt)", so that pattern shows twice.
    EXPECT_EQ(KvQtNameFilters("Textdateien (*.txt)|*.txt;*.log|Alle Dateien|*.*"),
              QStringList({"Textdateien (*.txt) (*.txt *.log)", "Alle Dateien (*)"}));
    // Blanks around a pattern are dropped, and an empty pattern part after the '|' counts as all
    // files.
    EXPECT_EQ(KvQtNameFilters("Pascal| *.pas ; *.dpr |Ohne Muster|"),
              QStringList({"Pascal (*.pas *.dpr)", "Ohne Muster (*)"}));
    // Without a '|' there is no pair and so no filter, unlike "Ohne Muster|" above, whose closing
    // '|' supplies an empty pattern part.
    EXPECT_TRUE(KvQtNameFilters("").isEmpty());
    EXPECT_TRUE(KvQtNameFilters("Nur Beschreibung").isEmpty());
}

TEST(OpenDialog, StartsWithViewFilterAndFolderAndHandsBackTheChoice)
{
    TempDir tmp;
    const std::string a = tmp.Write("a.txt", "x");
    tmp.Write("ohne", "y");
    TkvOpenDialog dlg;
    dlg.Filter = "Text|*.txt|Alle|*.*";
    // FilterIndex counts from 1: here 1 is "Text" and 2 is "Alle".
    dlg.FilterIndex = 1;
    dlg.InitialDir = tmp.Path();
    dlg.DefaultView = ovReport;
    dlg.ShowPlacesBar = false;
    int runs = 0;
    // The same script serves both runs below, so its expectations describe the start of a run, and
    // the changes it makes at its end are what the second run must not inherit.
    ScriptedModal script([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        ++runs;
        // The script reads and drives Qt's own widgets, which a dialog drawn by the platform would
        // not offer.
        EXPECT_TRUE(fd.testOption(QFileDialog::DontUseNativeDialog));
        // Every run starts in the chosen view, whatever the user switched to before.
        EXPECT_EQ(fd.viewMode(), QFileDialog::Detail) << "run " << runs;
        EXPECT_TRUE(fd.sidebarUrls().isEmpty());
        EXPECT_EQ(fd.directory().absolutePath().toStdString(), tmp.Path());
        // The dialog shows its filters without the patterns, so the current one reads just "Text",
        // while selectNameFilter further down is given the full "Alle (*)".
        EXPECT_EQ(fd.selectedNameFilter(), "Text");
        EXPECT_EQ(fd.windowTitle(), "Öffnen");
        fd.setViewMode(QFileDialog::List);
        fd.selectNameFilter("Alle (*)");
        fd.selectFile(QString::fromStdString(a));
        // accept() runs QFileDialog's own checks and may leave the dialog open, so the script
        // answers with the result the dialog really has instead of a fixed Accepted.
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName, a);
    EXPECT_EQ(dlg.Files().ToVector(), std::vector<std::string>{a});
    // The user's choice of filter is written back: "Alle" is the second pair, hence 2.
    EXPECT_EQ(dlg.FilterIndex, 2);
    // The first run left 2 here. Without the reset the second run would start with "Alle" and fail
    // the script's check for "Text".
    dlg.FilterIndex = 1;
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(runs, 2);
}

TEST(OpenDialog, CancelKeepsFileName)
{
    TkvOpenDialog dlg;
    dlg.FileName = "/tmp/bleibt.txt";
    dlg.FilterIndex = 3;   // beyond the filters: the first one is shown
    dlg.Filter = "A|*.a";
    QString shownFilter;
    ScriptedModal script([&](QDialog& d) {
        shownFilter = dynamic_cast<QFileDialog&>(d).selectedNameFilter();
        // Rejecting makes Execute return false, and FileName must then keep the path set before,
        // although no such file need exist.
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.FileName, "/tmp/bleibt.txt");
    EXPECT_EQ(shownFilter, "A");
}

TEST(SaveDialog, AddsDefaultExtensionAndShowsPlacesBar)
{
    TempDir tmp;
    TkvSaveDialog dlg;
    dlg.InitialDir = tmp.Path();
    // The extension is given without its dot. The script picks "neu", which has none, and gets
    // "neu.txt" back.
    dlg.DefaultExt = "txt";
    ScriptedModal script([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(fd.acceptMode(), QFileDialog::AcceptSave);
        // DefaultView and ShowPlacesBar are not set in this test, so the list view and the filled
        // places bar are the defaults. The open dialog's test above covers the opposite settings.
        EXPECT_EQ(fd.viewMode(), QFileDialog::List);
        EXPECT_FALSE(fd.sidebarUrls().isEmpty());
        EXPECT_EQ(fd.windowTitle(), "Speichern unter");
        fd.selectFile("neu");
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName, tmp.File("neu.txt"));
}

// A save follows a dangling link to make what it names, so such a name is asked about as any
// name that exists; "Nein" keeps the dialog open.
TEST(SaveDialog, AsksBeforeReplacingANameThatExistsADanglingLinkIncluded)
{
    TempDir tmp;
    tmp.Write("plain.txt", "x");
    // The folder "gone" is not created, so the link made next points to nothing. An existence
    // check that follows links would report dangling.txt as free.
    const std::string aim = tmp.File("gone/report.txt");
    ASSERT_EQ(symlink(aim.c_str(), tmp.File("dangling.txt").c_str()), 0);
    // prompt says whether ofOverwritePrompt is set, asked whether a question is expected, and told
    // is a part of its text. The last row shows that an existing name passes without a question
    // when the option is missing.
    const struct {
        const char* name;
        bool prompt;
        bool asked;
        std::string told;
    } cases[] = {
        {"plain.txt", true, true, "\"plain.txt\" ist bereits vorhanden."},
        {"dangling.txt", true, true, "\"" + tmp.File("dangling.txt") + "\" ist eine symbolische Verknüpfung auf \"" + aim + "\"."},
        {"new.txt", true, false, ""},
        {"plain.txt", false, false, ""},
    };
    for (const auto& c : cases) {
        TkvSaveDialog dlg;
        dlg.InitialDir = tmp.Path();
        if (c.prompt)
            dlg.Options.Include(ofOverwritePrompt);
        QStringList questions;
        int answer = mrNo;
        bool keptOpen = false;
        // The script is entered again for the question while accept() on the file dialog is still
        // running. With asked set, the first accept() gets mrNo and must leave the dialog open;
        // answer then changes to mrYes and the second accept() goes through.
        ScriptedModal script([&](QDialog& d) {
            auto* fd = dynamic_cast<QFileDialog*>(&d);
            if (!fd) {
                QString text;
                // The texts of the labels are joined, so the check does not depend on which label
                // holds the question. That is also why told is looked for with contains further
                // down and not compared whole.
                for (QLabel* label : d.findChildren<QLabel*>())
                    text += label->text() + "\n";
                questions << text;
                return answer;
            }
            fd->selectFile(c.name);
            d.accept();
            if (c.asked) {
                keptOpen = d.result() != QDialog::Accepted;
                // answer is captured by reference, so this changes what the nested call for the
                // second question returns.
                answer = mrYes;
                d.accept();
            }
            return d.result();
        });
        ASSERT_TRUE(dlg.Execute()) << c.name;
        EXPECT_EQ(dlg.FileName, tmp.File(c.name));
        // Two questions are due where one is expected at all, one for "Nein" and one for "Ja". The
        // assertion also guards questions[0] below, which must not be read from an empty list.
        ASSERT_EQ(questions.size(), c.asked ? 2 : 0) << c.name;
        if (c.asked) {
            EXPECT_TRUE(keptOpen) << c.name;
            EXPECT_TRUE(questions[0].contains(QString::fromStdString(c.told))) << questions[0].toStdString();
        }
    }
}

namespace {
// A subclass with its own check box below the dialog's controls.
class HexOpenDialog : public TkvOpenDialog {
public:
    // Goes both ways: it sets the box when the dialog shows and takes the box's state when the
    // dialog is accepted.
    bool Hex = false;
    bool Shown = false;

protected:
    // The check box is made anew for the dialog being shown and has that dialog as its parent, so
    // Qt deletes it together with the dialog.
    void DoShow(QFileDialog& d) override
    {
        box_ = new QCheckBox("im He&xeditor öffnen", &d);
        // The test's script finds the box by this object name, so the two must change together.
        box_->setObjectName("HexEdit");
        box_->setChecked(Hex);
        AddExtensionsPanel(d, box_);
    }
    // Reads the box and so has to run after DoShow and while the dialog still exists. On cancel
    // Hex keeps its value.
    void DoClose(QFileDialog&, bool accepted) override
    {
        if (accepted)
            Hex = box_->isChecked();
    }

private:
    // Belongs to the dialog through its Qt parent and must not be deleted here. It is good from
    // DoShow to DoClose.
    QCheckBox* box_ = nullptr;
};
} // namespace

// Names typed into the name field and confirmed with Enter: a dialog that asks for existing
// files refuses the others; one that does not hands back wildcards and new names as typed.
TEST(OpenDialog, TypedNamesThatDoNotExistPassOnlyWithoutTheExistenceCheck)
{
    TempDir tmp;
    tmp.Write("a.txt", "x");
    struct Case {
        bool mustExist;
        QString typed;
        std::vector<std::string> files; // empty: refused
    } cases[] = {
        {false, "*.txt", {tmp.File("*.txt")}},
        {false, "\"a.txt\" \"neu.txt\"", {tmp.File("a.txt"), tmp.File("neu.txt")}},
        {true, "neu.txt", {}},
        {true, "a.txt", {tmp.File("a.txt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TkvOpenDialog dlg;
        dlg.InitialDir = tmp.Path();
        // Multiple selection makes the quoted line two names: "a.txt" "neu.txt" comes back as both
        // paths, though only a.txt exists and the existence check is off in that row.
        dlg.Options.Include(ofAllowMultiSelect);
        if (c.mustExist)
            dlg.Options.Include(ofFileMustExist);
        ScriptedModal script([&](QDialog& d) {
            // A refused name is told in a message box, closed as a user would.
            if (dynamic_cast<TwKvMessage*>(&d))
                return int(mrOk);
            // "fileNameEdit" is the object name Qt gives the name field inside QFileDialog. A
            // missing field is reported with EXPECT and then guarded by hand, because gtest's
            // ASSERT macros return without a value and cannot stand in a lambda that returns int.
            auto* name = d.findChild<QLineEdit*>("fileNameEdit");
            EXPECT_NE(name, nullptr);
            // Qt's own box, should it tell one, is closed as well.
            QTimer closer;
            CloseQtBoxesWith(closer);
            if (name) {
                name->setFocus();
                name->setText(c.typed);
                // sendEvent delivers the key at once, so by the time it returns the name has been
                // accepted or refused and d.result() tells which. A refused name leaves the result
                // at 0, which is Rejected, and Execute returns false.
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                QApplication::sendEvent(name, &enter);
            }
            return d.result();
        });
        const bool accepted = dlg.Execute();
        EXPECT_EQ(accepted, !c.files.empty());
        if (accepted) {
            EXPECT_EQ(dlg.Files().ToVector(), c.files);
        }
    }
}

TEST(OpenDialog, SubclassAddsItsOwnControl)
{
    TempDir tmp;
    const std::string f = tmp.Write("f.bin", "z");
    HexOpenDialog dlg;
    dlg.InitialDir = tmp.Path();
    ScriptedModal script([&](QDialog& d) {
        auto* box = d.findChild<QCheckBox*>("HexEdit");
        // isVisibleTo asks whether the box would show along with the dialog. isVisible would be
        // false here, because this script does not show the dialog.
        EXPECT_TRUE(box && box->isVisibleTo(&d));
        if (box)
            box->setChecked(true);
        auto& fd = dynamic_cast<QFileDialog&>(d);
        fd.selectFile(QString::fromStdString(f));
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(dlg.Execute());
    // Hex started as false, so true proves that the tick made in the script travelled through
    // DoClose.
    EXPECT_TRUE(dlg.Hex);
}

TEST(BrowseForFolder, StartsInTheFolderAndHandsBackTheChosenOne)
{
    TempDir tmp;
    const std::string sub = tmp.File("unter");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(sub)));
    // folder goes in as the start folder and comes out as the choice, so it has to differ from sub
    // for the last check to mean something.
    std::string folder = tmp.Path();
    ScriptedModal script([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(fd.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(fd.testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(fd.directory().absolutePath().toStdString(), tmp.Path());
        EXPECT_EQ(fd.windowTitle(), "Projektordner");
        fd.selectFile(QString::fromStdString(sub));
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(BrowseForFolder("Projektordner", folder));
    EXPECT_EQ(folder, sub);
}

TEST(BrowseForFolder, CancelKeepsTheFolderAndAMissingOneStartsAtHome)
{
    std::string folder = "/gibt/es/nicht";
    QString start, title;
    ScriptedModal script([&](QDialog& d) {
        start = dynamic_cast<QFileDialog&>(d).directory().absolutePath();
        title = d.windowTitle();
        d.reject();
        return d.result();
    });
    // The empty title makes the dialog use its own caption. The missing folder is replaced by the
    // home folder just for the start; the caller's string stays as it was after the cancel.
    EXPECT_FALSE(BrowseForFolder({}, folder));
    EXPECT_EQ(folder, "/gibt/es/nicht");
    EXPECT_EQ(start, QDir::homePath());
    EXPECT_EQ(title, "Ordner auswählen");
}

namespace {
// The dialog's list fills from a worker thread: waits until it shows the folder's rows.
QAbstractItemModel* ShownFiles(QDialog& d, int rows)
{
    auto* tree = d.findChild<QTreeView*>("treeView");
    // Up to 300 rounds of 10 ms, about three seconds. processEvents is needed for the worker's
    // results to reach the model. Rows are counted below rootIndex, because the model covers the
    // file system and the tree shows one folder of it.
    for (int i = 0; i < 300 && tree && tree->model()->rowCount(tree->rootIndex()) < rows; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // Null means that there is no tree view. After a timeout the model is still returned with too
    // few rows, and the caller's checks on the values have to notice that.
    return tree ? tree->model() : nullptr;
}

QString AcceptButtonText(QDialog& d)
{
    auto* box = d.findChild<QDialogButtonBox*>();
    auto buttons = box ? box->buttons() : QList<QAbstractButton*>();
    // The button is found by its role, since its text is the very thing under test. The '&' that
    // marks the shortcut letter is removed, so "Ö&ffnen" and "&Öffnen" would both give "Öffnen".
    for (QAbstractButton* b : buttons)
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            return b->text().remove('&');
    return {};
}
} // namespace

TEST(FileDialogs, GermanButtonsColumnsSizesAndDates)
{
    TempDir tmp;
    // 1536 bytes are 1.5 times 1024, which the size column must show as "1,5 kB" with a German
    // decimal comma.
    tmp.Write("a.txt", std::string(1536, 'x'));
    struct Case {
        const char* name;
        bool save;
        QString accept;
    } cases[] = {{"open", false, "Öffnen"}, {"save", true, "Speichern"}};
    for (const auto& c : cases) {
        TkvOpenDialog open;
        TkvSaveDialog save;
        // Both operands are objects that live outside the expression, so dlg refers to one of them
        // through the base class and nothing is copied; Execute on it still runs the save dialog's
        // behaviour.
        TkvOpenDialog& dlg = c.save ? save : open;
        dlg.InitialDir = tmp.Path();
        dlg.DefaultView = ovReport;
        QString accept, lookIn;
        QStringList columns, row;
        ScriptedModal script([&](QDialog& d) {
            d.show();
            accept = AcceptButtonText(d);   // before anything is typed
            QAbstractItemModel* m = ShownFiles(d, 1);
            // Without a model the texts stay empty, and the checks after Execute fail with the
            // row's name instead of the script crashing.
            if (!m)
                return int(QDialog::Rejected);
            const QModelIndex root = d.findChild<QTreeView*>("treeView")->rootIndex();
            for (int col = 0; col < m->columnCount(root); ++col) {
                columns << m->headerData(col, Qt::Horizontal).toString();
                row << m->index(0, col, root).data().toString();
            }
            if (auto* label = d.findChild<QLabel*>("lookInLabel"))
                lookIn = label->text();
            d.reject();
            return d.result();
        });
        EXPECT_FALSE(dlg.Execute());
        EXPECT_EQ(accept, c.accept) << c.name;
        EXPECT_EQ(lookIn, "Suchen in:") << c.name;
        EXPECT_EQ(columns, QStringList({"Name", "Größe", "Typ", "Änderungsdatum"})) << c.name;
        ASSERT_EQ(row.size(), 4) << c.name;
        EXPECT_EQ(row[0], "a.txt");
        EXPECT_EQ(row[1], "1,5 kB");
        // The file's date is the time of the test run, so the pattern checks just the form, such
        // as "07.03.2026 14:05".
        EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$").match(row[3]).hasMatch())
            << row[3].toStdString();
    }
    EXPECT_TRUE(KvQtGermanFileLoaded());
}

TEST(StartUserInterface, GermanLocaleLineEditMenuAndProgramIcon)
{
    // A QLocale built without arguments is a copy of the current default. It is put back at the
    // end because the default holds for the whole process and would carry over into later tests.
    const QLocale before;
    KvStartUserInterface();
    EXPECT_EQ(QLocale().decimalPoint(), ",");
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 7), "dd.MM.yyyy"), "07.03.2026");
    QLineEdit edit;
    // The caller owns the menu, which is also a child of edit. Being declared after edit it is
    // destroyed first; in the other order edit would delete it and the pointer would delete it
    // again.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    // A menu text may carry its shortcut after a tab, as in "&Rückgängig\tCtrl+Z". Only the part
    // before the tab is compared.
    for (QAction* a : menu->actions())
        texts << a->text().section('\t', 0, 0);
    EXPECT_TRUE(texts.contains("&Rückgängig")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Alles auswählen")) << texts.join('|').toStdString();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // QIcon does not scale a pixmap up, so an icon lacking a large image would yield a smaller one
    // for 128. Equal sizes show that the larger images are there.
    for (int size : {16, 32, 128})
        EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
    QLocale::setDefault(before);
}

// Several names typed key by key into the name field of a dialog that asks for existing files:
// all of them come back, whichever rows the typing selected in the list on the way; a name that
// does not exist is named in a message and the dialog stays open.
TEST(OpenDialog, EveryTypedNameThatExistsComesBackAndAMissingOneIsNamed)
{
    TempDir tmp;
    const char* present[] = {"hello.c", "Makefile", "umlaute.txt", "crlf.txt", "a.txt", "b.txt", "readme", "z.h"};
    for (const char* n : present)
        tmp.Write(n, "x");
    auto quoted = [](std::initializer_list<const char*> names) {
        QStringList parts;
        for (const char* n : names)
            parts << QString("\"%1\"").arg(n);
        return parts.join(' ');
    };
    auto files = [&](std::initializer_list<const char*> names) {
        std::vector<std::string> out;
        for (const char* n : names)
            out.push_back(tmp.File(n));
        return out;
    };
    // told stays empty where the files come back. One missing name gets the singular message; with
    // two, the plural one lists "x.c" and "y.c" and leaves out hello.c, which exists.
    struct Case {
        QString typed;
        std::vector<std::string> files; // empty: the dialog stayed
        QString told;
    } cases[] = {
        {quoted({"hello.c", "Makefile", "umlaute.txt", "crlf.txt"}),
         files({"hello.c", "Makefile", "umlaute.txt", "crlf.txt"}), {}},
        {quoted({"hello.c", "Makefile", "umlaute.txt", "crlf.txt", "a.txt", "b.txt", "readme", "z.h"}),
         files({"hello.c", "Makefile", "umlaute.txt", "crlf.txt", "a.txt", "b.txt", "readme", "z.h"}), {}},
        {"Makefile", files({"Makefile"}), {}},
        {quoted({"hello.c", "fehlt.txt", "crlf.txt"}), {},
         QString::fromUtf8("\"fehlt.txt\" wurde nicht gefunden. Bitte überprüfen Sie den Dateinamen.")},
        {quoted({"x.c", "hello.c", "y.c"}), {},
         QString::fromUtf8("Diese Dateien wurden nicht gefunden: \"x.c\", \"y.c\". Bitte überprüfen Sie die Dateinamen.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TkvOpenDialog dlg;
        AskForExistingFiles(dlg, tmp);
        QString told;
        bool stayed = false;
        ScriptedModal script([&](QDialog& d) {
            if (IsMessageBoxTelling(d, told))
                return int(mrOk);
            d.show();
            auto* list = d.findChild<QListView*>("listView");
            // 8 is the number of files in present. Typing has to wait for the rows, or it would
            // have nothing in the list to select and the case under test would not arise.
            EXPECT_TRUE(list && SpinUntil([&] { return list->model()->rowCount(list->rootIndex()) == 8; }));
            auto* name = d.findChild<QLineEdit*>("fileNameEdit");
            EXPECT_NE(name, nullptr);
            if (!name)
                return int(QDialog::Rejected);
            // A box of Qt's own, should one show, is closed as a user would.
            QTimer closer;
            CloseQtBoxesWith(closer);
            // TypeText sends its keys to the dialog's focused control, so the name field needs the
            // focus first.
            name->setFocus();
            TypeText(d, c.typed);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QApplication::sendEvent(name, &enter);
            // Noted before the script itself rejects the dialog; afterwards a refusal could not be
            // told from a dialog that had closed by itself.
            stayed = d.isVisible() && d.result() != QDialog::Accepted;
            if (stayed)
                d.reject();
            return d.result();
        });
        const bool accepted = dlg.Execute();
        EXPECT_EQ(accepted, !c.files.empty());
        EXPECT_EQ(stayed, c.files.empty());
        EXPECT_EQ(told, c.told);
        if (accepted) {
            EXPECT_EQ(dlg.Files().ToVector(), c.files);
        }
    }
}

// Names picked in the list are taken whole even with quotes in them, alone or several at once;
// a typed pattern that names no file filters the list and leaves the dialog open without a word.
TEST(OpenDialog, PickedNamesWithQuotesOpenAndATypedPatternFilters)
{
    TempDir tmp;
    const char* present[] = {"say \"hi\".txt", "b.txt", "bb.log", "c.log"};
    for (const char* n : present)
        tmp.Write(n, "x");
    // The third row types a name with quotes inside, which must be taken whole as the existing
    // file and not split at the quotes. The fourth comes back in the order typed, c.log first, not
    // in the list's order. "b*" matches b.txt and bb.log, hence 2 rows.
    struct Case {
        QStringList picked; // rows clicked before Open
        QString typed;      // typed and confirmed with Enter instead
        std::vector<std::string> files;
        int rowsAfter; // rows the list shows when the dialog stayed open
    } cases[] = {
        {{"say \"hi\".txt"}, {}, {tmp.File("say \"hi\".txt")}, 0},
        {{"b.txt", "say \"hi\".txt"}, {}, {tmp.File("b.txt"), tmp.File("say \"hi\".txt")}, 0},
        {{}, "say \"hi\".txt", {tmp.File("say \"hi\".txt")}, 0},
        {{}, "\"c.log\" \"b.txt\"", {tmp.File("c.log"), tmp.File("b.txt")}, 0},
        {{}, "b*", {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.picked.join('|') + c.typed).toStdString());
        TkvOpenDialog dlg;
        AskForExistingFiles(dlg, tmp);
        QString told;
        int rowsAfter = 0;
        ScriptedModal script([&](QDialog& d) {
            if (IsMessageBoxTelling(d, told))
                return int(mrOk);
            d.show();
            auto* list = d.findChild<QListView*>("listView");
            auto* name = d.findChild<QLineEdit*>("fileNameEdit");
            // Uses list unchecked, so it may be called only where list is known to be there:
            // listed tests it first, and the later calls come after the early return.
            auto rows = [&] { return list->model()->rowCount(list->rootIndex()); };
            // The rows come in the folder's own order and are sorted a moment later; the picks
            // below go by the list's order, so they wait for it.
            auto listed = [&] {
                QStringList names;
                for (int r = 0; list && r < rows(); ++r)
                    names << list->model()->index(r, 0, list->rootIndex()).data().toString();
                return names;
            };
            const QStringList sorted{"b.txt", "bb.log", "c.log", "say \"hi\".txt"};
            EXPECT_TRUE(list && name && SpinUntil([&] { return listed() == sorted; }))
                << listed().join('|').toStdString();
            if (!list || !name)
                return int(QDialog::Rejected);
            QTimer closer;
            CloseQtBoxesWith(closer);
            if (c.typed.isEmpty()) {
                list->setFocus();
                for (int r = 0; r < rows(); ++r) {
                    const QModelIndex row = list->model()->index(r, 0, list->rootIndex());
                    // Select without Clear adds the row to those already selected, which is how
                    // two picks build up over the loop.
                    if (c.picked.contains(row.data().toString()))
                        list->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
                auto* buttons = d.findChild<QDialogButtonBox*>("buttonBox");
                QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
                // The button has to be enabled by the selection alone, since nothing was typed.
                EXPECT_TRUE(open && open->isEnabled());
                if (open)
                    open->click();
            } else {
                name->setFocus();
                name->setText(c.typed);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                QApplication::sendEvent(name, &enter);
            }
            if (d.isVisible() && d.result() != QDialog::Accepted) {
                // The list may take a moment to follow the pattern, so the script waits up to 2000
                // ms. If the count is not reached, rowsAfter records what is there and the check
                // below fails with that number.
                SpinUntil([&] { return rows() == c.rowsAfter; }, 2000);
                rowsAfter = rows();
                d.reject();
            }
            return d.result();
        });
        const bool accepted = dlg.Execute();
        EXPECT_EQ(accepted, !c.files.empty());
        // Holds for the pattern row too: its dialog stays open, yet no message box of the program
        // may have come up.
        EXPECT_EQ(told, "");
        EXPECT_EQ(rowsAfter, c.rowsAfter);
        if (accepted) {
            EXPECT_EQ(dlg.Files().ToVector(), c.files);
        }
    }
}
