/*
 * Drives the file search tab through its own widgets with synthetic clicks and keys, and checks
 * status texts, rows, preview and the criteria passed on. Two plain tests cover the size and time
 * formatting; the others share a fixture that shows a tab over a temporary folder. A typical test
 * writes files, lets Search fill the fields and press the find button, waits until the frame is
 * idle and reads the list or status back. A derived fixture also swaps the global MainHost for a
 * recorder, to see which files, phrases and paths the frame hands to the main window.
 */
#include "app/find/FindFile.h"
#include "app/find/vy_ffind.h"
#include "app/vy_class.h"
#include "app/vy_syn.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/TempDir.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QFontMetrics>
#include <QTreeWidget>
#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sends the events straight to the widget, so no real cursor or window position matters. A point
// with a negative x, as in the default, stands for the centre of the widget.
void Click(QWidget* w, QPoint at = {-1, -1})
{
    if (at.x() < 0)
        at = w->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last but one pair of arguments is the button that changed and the buttons still
        // held: on release the left button is already up, hence NoButton there.
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

TEST(FileFinderTexts, SizesRoundUpToKilobytes)
{
    // A started kilobyte counts as a whole one: 1024 bytes give 1 KB, 1025 give 2 KB. 6LL << 30 is
    // 6442450944 bytes, beyond 32 bits, and divides to 6291456 KB. A folder shows a word whatever
    // its size, here 4096.
    const struct {
        int64_t size;
        bool folder;
        const char* text;
    } cases[] = {{0, false, "0 KB"}, {1, false, "1 KB"}, {1024, false, "1 KB"}, {1025, false, "2 KB"},
                 {6LL << 30, false, "6291456 KB"}, {4096, true, "Verzeichnis"}};
    for (const auto& c : cases)
        EXPECT_EQ(FoundFileSizeText(c.size, c.folder).toStdString(), c.text) << c.size;
    // The value counts days since 30.12.1899 with the time as the fraction: 45458 is 15.06.2024,
    // .5 is noon, and 1/86400 adds one second.
    EXPECT_EQ(FoundFileTimeText(45458.5 + 1.0 / 86400).toStdString(), "15.06.2024 12:00:01");
}

// Times are local wall-clock values: on the days the clock changes they are shown as they are.
TEST(FileFinderTexts, TimesOnTheDaysTheClockChanges)
{
    // Kept so that the tests that run afterwards in the same process see the time zone they
    // started with.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library picks up a changed TZ only when tzset runs, so it follows the change here and
    // the restore below.
    tzset();
    // A conversion that counted elapsed seconds from midnight would be an hour off at noon on
    // 31.03. and at 18:00 on 27.10. The third value lies 0.4 ms before midnight, so rounding to
    // whole seconds must carry into the date as well.
    const struct {
        double value;
        const char* text;
    } cases[] = {{45382.5, "31.03.2024 12:00:00"},         // spring forward
                 {45592.75, "27.10.2024 18:00:00"},        // fall back
                 {45382.0 + 86399.9996 / 86400, "01.04.2024 00:00:00"}}; // rounds into the next day
    // EXPECT rather than ASSERT: a fatal failure would return here and leave TZ changed.
    for (const auto& c : cases)
        EXPECT_EQ(FoundFileTimeText(c.value).toStdString(), c.text) << c.value;
    // A null array means TZ was not set at all, which differs from being set to an empty text, so
    // it is removed instead of written back.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

// Holds one visible tab per test. The frame is reached through the tab and must not be used once a
// test has deleted the tab. dir is declared first and so is destroyed last, after the module.
class FileFinderTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = std::make_unique<TdmEditModule>();
        tab = new TFindFileTabSheet;
        frame = tab->Frame();
        tab->resize(900, 600);
        tab->show();
    }
    void TearDown() override
    {
        // Tests that close the tab themselves set the pointer to null, which makes this delete do
        // nothing.
        delete tab;
        QCoreApplication::processEvents();
    }

    // Runs one complete search over the temporary folder and its subfolders. Fields not set here,
    // such as size, date and attributes, keep what the test gave them, so criteria carry over from
    // one call to the next.
    void Search(const std::string& masks, bool threaded, const std::string& phrase = "")
    {
        frame->SetSearch(masks, dir.Path());
        frame->cbSubfolders->setChecked(true);
        frame->cbThreaded->setChecked(threaded);
        frame->edPhrase->setText(QString::fromStdString(phrase));
        Click(frame->btFind);
        WaitIdle();
    }
    // Pumps events until the search ends, which a background search needs to deliver its results
    // to this thread. After 20 seconds it gives up without a failure of its own; the checks in the
    // test then show the unfinished state.
    void WaitIdle()
    {
        QElapsedTimer t;
        t.start();
        while (frame->Searching() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more round for events that were posted as the search ended.
        QCoreApplication::processEvents();
    }
    // Reads from top to bottom as displayed, so the result reflects the current sorting.
    std::vector<std::string> Column(int c)
    {
        std::vector<std::string> out;
        for (int i = 0; i < frame->lvFoundFiles->topLevelItemCount(); ++i)
            out.push_back(frame->lvFoundFiles->topLevelItem(i)->text(c).toStdString());
        return out;
    }
    // Gives n matches in n + 1 searched folders, the root included; with a few hundred the search
    // lasts long enough to be interrupted.
    void MakeFolders(int n)
    {
        for (int i = 0; i < n; ++i) {
            mkdir(dir.File("d" + std::to_string(i)).c_str(), 0755);
            dir.Write("d" + std::to_string(i) + "/f.txt", "x");
        }
    }

    TempDir dir;
    std::unique_ptr<TdmEditModule> module;
    TFindFileTabSheet* tab = nullptr;
    TfrFileFinder* frame = nullptr;
};

TEST_F(FileFinderTab, StatusTextsAndRowsInBothModes)
{
    // Three matches in two folders: the root counts as searched along with sub.
    dir.Write("a.txt", "");
    dir.Write("b.txt", std::string(2049, 'x'));
    mkdir(dir.File("sub").c_str(), 0755);
    dir.Write("sub/c.txt", "hallo");
    for (bool threaded : {false, true}) {
        Search("*.txt", threaded);
        EXPECT_EQ(frame->RowCount(), 3) << threaded;
        const QString status = frame->StatusText();
        EXPECT_TRUE(status.startsWith("2 Verzeichnisse durchsucht und 3 Dateien gefunden - ")) << status.toStdString();
        EXPECT_TRUE(status.endsWith(" Sekunden"));
        EXPECT_TRUE(status.contains(',')) << "German decimal comma";
        EXPECT_FALSE(frame->pnSearchCriteria->isVisible());
        EXPECT_TRUE(frame->sbResultPreview->isVisible());
        EXPECT_TRUE(frame->btFind->isEnabled());
        EXPECT_FALSE(frame->btStop->isEnabled());
    }
    // An empty mask matches no file, yet both folders are still walked and counted.
    Search("", false);
    EXPECT_EQ(frame->RowCount(), 0);
    EXPECT_TRUE(frame->StatusText().startsWith("2 Verzeichnisse durchsucht und 0 Dateien gefunden"));
    // The singular where a count is one.
    Search("c.txt", false);
    EXPECT_TRUE(frame->StatusText().startsWith("2 Verzeichnisse durchsucht und 1 Datei gefunden - "))
        << frame->StatusText().toStdString();
}

TEST_F(FileFinderTab, SizeAndDateColumnsSortByValue)
{
    // Compared as text, "10 KB" would come before "9 KB"; by value the order is 1, 9, 10.
    dir.Write("nine.txt", std::string(9 * 1024, 'x'));
    dir.Write("ten.txt", std::string(10 * 1024, 'x'));
    dir.Write("one.txt", "x");
    Search("*.txt", false);
    // Column 2 holds the size. The position is that of the section's left edge, and 5 pixels more
    // put the click inside it instead of on the border. The first click sorts ascending, the
    // second one below reverses that.
    Click(frame->lvFoundFiles->header()->viewport(), QPoint(frame->lvFoundFiles->header()->sectionViewportPosition(2) + 5, 5));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"one.txt", "nine.txt", "ten.txt"}));
    Click(frame->lvFoundFiles->header()->viewport(), QPoint(frame->lvFoundFiles->header()->sectionViewportPosition(2) + 5, 5));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"ten.txt", "nine.txt", "one.txt"}));
}

// Filled columns show their entries whole; one very long name still leaves the others in view.
TEST_F(FileFinderTab, NameAndSizeColumnsFitWhatTheyShow)
{
    const std::string name = "a-rather-long-file-name-of-a-report.txt";
    dir.Write(name, "x");
    dir.Write("big.txt", "");
    // truncate sets the length without writing data, so the file takes hardly any disk space.
    // 20972536000 / 1024 is 20480992.19, shown as 20480993 KB, which makes a wide entry for the
    // size column.
    ASSERT_EQ(truncate(dir.File("big.txt").c_str(), 20972536000LL), 0);
    dir.Write(std::string(200, 'n') + ".txt", "x");
    Search("*.txt", false);
    QTreeWidget& list = *frame->lvFoundFiles;
    const QFontMetrics metrics(list.font());
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem& row = *list.topLevelItem(i);
        SCOPED_TRACE(row.text(0).toStdString());
        EXPECT_GT(list.columnWidth(2), metrics.horizontalAdvance(row.text(2))) << row.text(2).toStdString();
        // The name of 204 characters is exempt, since it is the one allowed to be cut off; the
        // other names must fit whole.
        if (row.text(0).size() < 100) {
            EXPECT_GT(list.columnWidth(0), metrics.horizontalAdvance(row.text(0)));
        }
    }
    // The bound that keeps the very long name from pushing the other columns out of view.
    EXPECT_LT(list.columnWidth(0), list.viewport()->width() / 2);
}

TEST_F(FileFinderTab, SelectingARowPreviewsTheFileWithThePhraseSelected)
{
    dir.Write("a.txt", "erste Zeile\nzweite Zeile mit Nadel drin\n");
    // The phrase is in lower case while the file has "Nadel": case is ignored by default, and the
    // preview selects the spelling found in the file.
    Search("*.txt", true, "nadel");
    ASSERT_EQ(frame->RowCount(), 1);
    QTreeWidget* list = frame->lvFoundFiles;
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    Click(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    ASSERT_EQ(frame->lvFoundFiles->selectedItems().size(), 1);
    EXPECT_EQ(frame->edSearchPreview->Lines()->Get(1), "zweite Zeile mit Nadel drin");
    EXPECT_EQ(frame->edSearchPreview->SelectedText(), "Nadel");
    // The caret counts lines from 1 while Lines()->Get counts from 0, so both checks mean the
    // second line.
    EXPECT_EQ(frame->edSearchPreview->CaretPosition().LineNo, 2);
}

// The preview holds a file as its tab would: UTF-8 within the page decoded, anything else as
// bytes; the hit is selected either way.
TEST_F(FileFinderTab, ThePreviewDecodesAsATabAndSelectsTheHit)
{
    // In the first case each character fits the page, so C3 BC becomes the single byte FC. In the
    // second the arrow does not fit, so the whole file stays as UTF-8 bytes and the hit does too.
    // In the third FC DF is not valid UTF-8 and is kept unchanged. The literals are split before
    // "e" because a hex escape would otherwise take it in as another digit.
    const struct {
        const char* bytes;
        const char* line;
        const char* hit;
    } cases[] = {
        {"Kopf\nviele Gr\xC3\xBC\xC3\x9F" "e hier", "viele Gr\xFC\xDF" "e hier", "Gr\xFC\xDF" "e"},
        {"Kopf\nGr\xC3\xBC\xC3\x9F" "e \xE2\x86\x92 dort", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x86\x92 dort",
         "Gr\xC3\xBC\xC3\x9F" "e"},
        {"Kopf\nalte Gr\xFC\xDF" "e", "alte Gr\xFC\xDF" "e", "Gr\xFC\xDF" "e"},
    };
    for (const auto& c : cases) {
        dir.Write("a.txt", c.bytes);
        Search("*.txt", false, "Gr\xC3\xBC\xC3\x9F" "e"); // typed as UTF-8 into the field
        ASSERT_EQ(frame->RowCount(), 1) << c.line;
        QTreeWidget* list = frame->lvFoundFiles;
        Click(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
        EXPECT_EQ(frame->edSearchPreview->Lines()->Get(1), c.line);
        EXPECT_EQ(frame->edSearchPreview->SelectedText(), c.hit) << c.line;
    }
}

TEST_F(FileFinderTab, StopEndsAForegroundSearch)
{
    MakeFolders(200);
    // The timer is queued before the search but fires only when events are handled, so the click
    // on Stop arrives while the search is under way.
    QTimer::singleShot(0, frame->btStop, [this] { Click(frame->btStop); });
    Search("*.txt", false);
    EXPECT_TRUE(frame->StatusText().startsWith("Suche abgebrochen - ")) << frame->StatusText().toStdString();
    // Fewer rows than files shows that the search really ended early and did not just change its
    // text.
    EXPECT_LT(frame->RowCount(), 200);
}

TEST_F(FileFinderTab, ClosingTheTabDuringAForegroundSearch)
{
    MakeFolders(200);
    frame->SetSearch("*.txt", dir.Path());
    frame->cbSubfolders->setChecked(true);
    frame->cbThreaded->setChecked(false);
    // Deletes the tab from within the search, at the moment the search handles events. Clearing
    // the pointer keeps TearDown from deleting it a second time.
    QTimer::singleShot(0, [this] {
        delete tab;
        tab = nullptr;
    });
    Click(frame->btFind);
    // Carries out deletions put off with deleteLater, which processEvents does not reliably do
    // outside a running event loop. The frame may be gone by now, so nothing below touches it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nothing after the click handles timers, so a null pointer proves that the tab was closed
    // while the search was running.
    EXPECT_EQ(tab, nullptr);
}

TEST_F(FileFinderTab, ClosingTheTabDuringABackgroundSearch)
{
    MakeFolders(300);
    frame->SetSearch("*.txt", dir.Path());
    frame->cbSubfolders->setChecked(true);
    frame->cbThreaded->setChecked(true);
    Click(frame->btFind);
    // The thread may already have finished by this check, so rows in the list count as a started
    // search too.
    EXPECT_TRUE(frame->Searching() || frame->RowCount() > 0);
    delete tab;
    tab = nullptr;
    // Handles what the search may still have posted, which must not reach the deleted widgets.
    QCoreApplication::processEvents();
}

// The frame's default and cancel buttons, with real keys: Enter in either field searches,
// Escape stops a search under way (here in a large sparse file).
TEST_F(FileFinderTab, EnterSearchesAndEscapeStops)
{
    dir.Write("a.txt", "hallo");
    tab->activateWindow();
    // Setting the focus takes effect only in an active window, and the keys below rely on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab));
    frame->SetSearch("*.txt", dir.Path());
    frame->cbThreaded->setChecked(false);
    frame->edFilename->setFocus();
    QTest::keyClick(frame->edFilename, Qt::Key_Return);
    WaitIdle();
    EXPECT_EQ(frame->RowCount(), 1);
    // A finished search hides the criteria, and a hidden field cannot take the focus. The action
    // toggles the panel, so it is triggered only while the panel is hidden.
    auto showCriteria = [this] {
        if (!frame->pnSearchCriteria->isVisible())
            frame->acExpandCollapseCriteria->trigger();
    };
    showCriteria();
    frame->edPhrase->setText("hallo");
    QTest::keyClick(frame->edPhrase, Qt::Key_Enter);
    WaitIdle();
    EXPECT_EQ(frame->RowCount(), 1);

    {
        QFile big(QString::fromStdString(dir.File("big.bin")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 8 GB as a length only, without data written. The phrase does not occur in it, so the
        // search would have to read to the end, which leaves time to press Escape. The block
        // closes the file before the search opens it.
        ASSERT_TRUE(big.resize(8LL << 30));
    }
    showCriteria();
    frame->SetSearch("*.bin", dir.Path());
    frame->cbThreaded->setChecked(true);
    frame->edPhrase->setText("nirgends");
    QTest::keyClick(frame->edFilename, Qt::Key_Return);
    ASSERT_TRUE(frame->Searching());
    frame->edPhrase->setFocus();
    QTest::keyClick(frame->edPhrase, Qt::Key_Escape);
    WaitIdle();
    EXPECT_TRUE(frame->FindFile->Aborted());
    EXPECT_TRUE(frame->StatusText().startsWith("Suche abgebrochen - ")) << frame->StatusText().toStdString();

    // Without the background option the window answers inside one big file too, so Stop works
    // there (it used to wait until all 8 GB had been read).
    showCriteria();
    frame->cbThreaded->setChecked(false);
    QTimer::singleShot(0, frame->btStop, [this] { Click(frame->btStop); });
    QTest::keyClick(frame->edFilename, Qt::Key_Return);
    WaitIdle();
    EXPECT_TRUE(frame->FindFile->Aborted());
    EXPECT_TRUE(frame->StatusText().startsWith("Suche abgebrochen - ")) << frame->StatusText().toStdString();
}

// Enter searches from every field of the three criteria pages; a focused button other than
// "Suchen" is pressed instead.
TEST_F(FileFinderTab, EnterSearchesFromEveryCriteriaField)
{
    dir.Write("a.txt", "hallo");
    tab->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab));
    frame->SetSearch("*.txt", dir.Path());
    frame->cbThreaded->setChecked(false);
    // These two boxes enable the date and time pickers in the list below; a disabled picker could
    // take neither focus nor keys.
    frame->cbAfterDate->setChecked(true);
    frame->cbBeforeTime->setChecked(true);
    const std::vector<QWidget*> fields = {frame->edFilename, frame->edPhrase, frame->edLocation->lineEdit(),
                                          frame->cbWholeWord, frame->cbSubfolders, frame->rbModified,
                                          frame->cbAfterDate, frame->edAfterDate, frame->edBeforeTime,
                                          frame->cbArchive, frame->cbExactAttr, frame->edSizeMin,
                                          frame->edSizeMax, frame->cbThreaded};
    for (QWidget* field : fields) {
        if (!frame->pnSearchCriteria->isVisible())
            frame->acExpandCollapseCriteria->trigger();
        // Climbs from the field to the tab page that contains it, since indexOf gives -1 for a
        // widget that is not a page, and brings that page to the front so the field can be
        // focused.
        for (QWidget* w = field; w; w = w->parentWidget())
            if (frame->pcFilefind->indexOf(w) >= 0)
                frame->pcFilefind->setCurrentWidget(w);
        field->setFocus();
        // A marker that a search replaces with its own text, so a changed status shows that Enter
        // started one, whatever it found.
        frame->SetStatusText("vorher");
        QTest::keyClick(field, Qt::Key_Return);
        WaitIdle();
        EXPECT_NE(frame->StatusText(), "vorher") << field->metaObject()->className();
    }
    bool browsed = false;
    // Takes off the button's own handler, so that pressing it sets only the flag connected next.
    QObject::disconnect(frame->btBrowse, nullptr, nullptr, nullptr);
    QObject::connect(frame->btBrowse, &QPushButton::clicked, [&] { browsed = true; });
    frame->btBrowse->setFocus();
    frame->SetStatusText("vorher");
    QTest::keyClick(frame->btBrowse, Qt::Key_Return);
    EXPECT_TRUE(browsed);
    // The marker is still there, so Enter pressed the button without starting a search as well.
    EXPECT_EQ(frame->StatusText(), "vorher");
}

TEST_F(FileFinderTab, AFolderThatDoesNotExistIsNamed)
{
    const std::string gone = dir.File("gone");
    // Sets the options once in an ordinary search; the two searches below change only the folder.
    Search("*.txt", false);
    frame->SetSearch("*.txt", gone);
    Click(frame->btFind);
    WaitIdle();
    EXPECT_EQ(frame->StatusText().toStdString(), "Das Verzeichnis \"" + gone + "/\" existiert nicht");
    // Folders are separated by semicolons. The existing one is searched and counted, in the
    // singular, and the absent one is named after the usual status text.
    frame->SetSearch("*.txt", dir.Path() + ";" + gone);
    Click(frame->btFind);
    WaitIdle();
    EXPECT_TRUE(frame->StatusText().startsWith("1 Verzeichnis durchsucht und 0 Dateien gefunden"))
        << frame->StatusText().toStdString();
    EXPECT_TRUE(frame->StatusText().endsWith(" - Das Verzeichnis \"" + QString::fromStdString(gone) + "/\" existiert nicht"));
}

// ---- the frame's criteria and commands, with a main window that records what it is asked

class RecordingHost : public TkvMainHost {
public:
    // No editor is active until a file has been opened, as in a main window without tabs.
    // Afterwards it is the one editor that OpenFile loads each file into.
    TCustomTxEdit* ActiveTxEdit() const override { return opened.empty() ? nullptr : editor.get(); }
    void OpenFile(const std::string& fileName, bool hex) override
    {
        opened.push_back(fileName);
        EXPECT_FALSE(hex);
        editor->Lines()->LoadFromFile(fileName);
    }
    void FindTextWithOptions(const std::string& text, int options) override { finds.push_back({text, options}); }
    void AddToFilePanel(const std::string& fileName) override { shelf.push_back(fileName); }

    std::unique_ptr<TTxEdit> editor = std::make_unique<TTxEdit>();
    std::vector<std::string> opened, shelf;
    std::vector<std::pair<std::string, int>> finds;
};

class FileFinderCommands : public FileFinderTab {
protected:
    void SetUp() override
    {
        FileFinderTab::SetUp();
        // The host replaces the global only while a test runs. It is put back before the base
        // class closes the tab, and the recorder itself lives until the fixture is destroyed.
        oldHost = MainHost;
        MainHost = &host;
    }
    void TearDown() override
    {
        MainHost = oldHost;
        FileFinderTab::TearDown();
    }
    // The criteria as the last started search received them, not the current state of the fields.
    const TSearchCriteria& Criteria() const { return frame->FindFile->Criteria; }
    QRect RowRect(int row) const { return frame->lvFoundFiles->visualItemRect(frame->lvFoundFiles->topLevelItem(row)); }

    RecordingHost host;
    TkvMainHost* oldHost = nullptr;
};

TEST_F(FileFinderCommands, AttributeBoxesAndSizeLimitsInKilobytes)
{
    // One byte either side of the limits set below: 1 to 2 KB means 1024 to 2048 bytes, both
    // included, so 1023 and 2049 drop out.
    for (int size : {1023, 1024, 2048, 2049})
        dir.Write("f" + std::to_string(size) + ".txt", std::string(size_t(size), 'x'));
    Search("*.txt", false);
    EXPECT_EQ(Criteria().Attribute.Attributes, (TFileAttributes{ffArchive, ffReadonly, ffHidden, ffSystem}));
    EXPECT_FALSE(Criteria().Attribute.ExactMatch);
    EXPECT_EQ(frame->RowCount(), 4);

    frame->cbHidden->setChecked(false);
    frame->cbSystem->setChecked(false);
    frame->cbDirectory->setChecked(true);
    frame->cbExactAttr->setChecked(true);
    frame->edSizeMin->setValue(1);
    frame->edSizeMax->setValue(2);
    Search("*.txt", false);
    EXPECT_EQ(Criteria().Attribute.Attributes, (TFileAttributes{ffArchive, ffReadonly, ffDirectory}));
    EXPECT_TRUE(Criteria().Attribute.ExactMatch);
    EXPECT_EQ(Criteria().Size.Min, 1024u);
    EXPECT_EQ(Criteria().Size.Max, 2048u);
    // With an exact match the attributes would also decide which files appear, so it is switched
    // off before the size limits are judged by the rows.
    frame->cbExactAttr->setChecked(false);
    Search("*.txt", false);
    std::vector<std::string> names = Column(0);
    // The order of the rows is not what is tested here, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"f1024.txt", "f2048.txt"}));
}

TEST_F(FileFinderCommands, DateRadioButtonsChooseWhichLimitsTheCheckedPickersSet)
{
    frame->pcFilefind->setCurrentIndex(1);
    const struct {
        QCheckBox* box;
        QWidget* picker;
    } pairs[] = {{frame->cbAfterDate, frame->edAfterDate},
                 {frame->cbAfterTime, frame->edAfterTime},
                 {frame->cbBeforeDate, frame->edBeforeDate},
                 {frame->cbBeforeTime, frame->edBeforeTime}};
    for (const auto& p : pairs) {
        EXPECT_FALSE(p.picker->isEnabled());
        Click(p.box);
        EXPECT_TRUE(p.picker->isEnabled());
    }
    // A second click clears the box again. The after limit thus has no time and means midnight,
    // while the before limit keeps date and time.
    Click(frame->cbAfterTime); // the after limit: a date alone
    EXPECT_FALSE(frame->edAfterTime->isEnabled());
    frame->edAfterDate->setDate(QDate(2024, 6, 15));
    frame->edBeforeDate->setDate(QDate(2024, 6, 20));
    frame->edBeforeTime->setTime(QTime(12, 0));
    // 15.06.2024 is day 45458 and 20.06. is five days later; 12:00 adds .5. Both values are exact
    // in a double, so they can be compared with ==.
    const double after = 45458, before = 45463.5; // days since 30.12.1899
    Search("*.txt", false);
    const TDateTimeCriteria none;
    auto same = [](const TDateTimeCriteria& a, const TDateTimeCriteria& b) {
        return a.CreatedBefore == b.CreatedBefore && a.CreatedAfter == b.CreatedAfter &&
               a.ModifiedBefore == b.ModifiedBefore && a.ModifiedAfter == b.ModifiedAfter &&
               a.AccessedBefore == b.AccessedBefore && a.AccessedAfter == b.AccessedAfter;
    };
    EXPECT_TRUE(same(Criteria().TimeStamp, none)) << "no radio button, no date limit";
    // Pointers to members let one loop check that each radio button fills its own pair of limits
    // and leaves the other four at their defaults.
    const struct {
        QRadioButton* radio;
        double TDateTimeCriteria::*beforeField;
        double TDateTimeCriteria::*afterField;
    } radios[] = {{frame->rbCreated, &TDateTimeCriteria::CreatedBefore, &TDateTimeCriteria::CreatedAfter},
                  {frame->rbModified, &TDateTimeCriteria::ModifiedBefore, &TDateTimeCriteria::ModifiedAfter},
                  {frame->rbLastAccess, &TDateTimeCriteria::AccessedBefore, &TDateTimeCriteria::AccessedAfter}};
    for (const auto& r : radios) {
        Click(r.radio);
        Search("*.txt", false);
        TDateTimeCriteria expected;
        expected.*r.beforeField = before;
        expected.*r.afterField = after;
        EXPECT_TRUE(same(Criteria().TimeStamp, expected)) << r.radio->text().toStdString();
    }
}

// Enter and double click open the selected row; with a selection in the preview the new editor
// takes its caret and selection, without one it searches the phrase itself.
TEST_F(FileFinderCommands, OpeningARowCarriesThePreviewsSelection)
{
    const std::string file = dir.Write("a.txt", "erste Zeile\nzweite mit Nadel\n");
    Search("*.txt", false, "nadel");
    ASSERT_EQ(frame->RowCount(), 1);
    QTreeWidget* list = frame->lvFoundFiles;
    Click(list->viewport(), RowRect(0).center());
    ASSERT_EQ(frame->edSearchPreview->SelectedText(), "Nadel");
    QTest::keyClick(list, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(host.opened.empty()) << "Enter with Shift is no open";
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(host.opened, std::vector<std::string>{file});
    EXPECT_EQ(host.editor->SelectedText(), "Nadel");
    EXPECT_EQ(host.editor->CaretPosition().LineNo, 2);
    EXPECT_TRUE(host.finds.empty());

    // Caret and both ends of the selection at the same place leave the preview with nothing
    // selected.
    frame->edSearchPreview->SetCaretAndSelection({1, 1}, {1, 1}, {1, 1});
    // Changed without a new search: the options passed to the host come from the boxes as they are
    // when the row is opened.
    frame->cbIgnoreCase->setChecked(false);
    frame->cbWholeWord->setChecked(true);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowRect(0).center());
    EXPECT_EQ(host.opened.size(), 2u);
    ASSERT_EQ(host.finds.size(), 1u);
    // The phrase as typed in the field, not the "Nadel" found in the file.
    EXPECT_EQ(host.finds[0].first, "nadel");
    TTxSearchReplaceOptions expected;
    expected.Include(sroMatchCase);
    expected.Include(sroWholeWord);
    EXPECT_EQ(host.finds[0].second, static_cast<int>(expected.ToBits()));
}

TEST_F(FileFinderCommands, FilePanelGetsTheRowsInListOrder)
{
    // Written in an order that is neither ascending nor descending, so the order c, b, a can come
    // only from sorting the list.
    for (const char* name : {"b.txt", "c.txt", "a.txt"})
        dir.Write(name, "");
    Search("*.txt", false);
    QHeaderView* header = frame->lvFoundFiles->header();
    for (int i = 0; i < 2; ++i) // name column, descending
        Click(header->viewport(), QPoint(header->sectionViewportPosition(0) + 5, 5));
    ASSERT_EQ(Column(0), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
    EXPECT_TRUE(frame->acCopyToFilePanel->isEnabled());
    frame->acCopyToFilePanel->trigger();
    // The panel receives full paths, although the name column shows only the file names.
    EXPECT_EQ(host.shelf, (std::vector<std::string>{dir.File("c.txt"), dir.File("b.txt"), dir.File("a.txt")}));
}

} // namespace
