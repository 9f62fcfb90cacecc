// The file finder frame and its tab: criteria pages, the search, the result list and preview.
#include "app/find/vy_ffind.h"
#include "app/find/FindFile.h"
#include "app/vy_class.h"
#include "app/vy_syn.h"
#include "editor/TxEdit.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/FileColumns.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Pictures.h"
#include "platform/ScopeGuard.h"
#include "shared/kl_fodlg.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <sys/stat.h>

namespace {

// These values sit on column 0 of a row whichever column shows them. FoundItem sorts by the raw
// numbers, and RowFileName rebuilds the path from the stored bytes instead of from the displayed
// text.
enum FoundRole { roleFolder = Qt::UserRole, roleName, roleSize, roleIsFolder, roleTime };
enum FoundColumn { colName, colFolder, colSize, colTime };
// Indexed by FoundColumn, so the order has to follow that enum and the header labels set in
// BuildResults.
constexpr int kFoundColumnWidths[] = {100, 303, 60, 120};

// Names and sizes show whole as rows come in; the folder column keeps what is left.
void FitFoundColumns(QTreeWidget& list)
{
    FitColumnToContent(list, colName, kFoundColumnWidths[colName], 0.4);
    FitColumnToContent(list, colSize, kFoundColumnWidths[colSize], 0.25);
}

// Files this large are not previewed: loading them whole would stall the list.
constexpr int64_t kMaxPreviewBytes = 64LL * 1024 * 1024;
// A background search hands its rows over in batches of this size or this age.
constexpr size_t kBatchRows = 500;
constexpr int kBatchMs = 100;

// Whole days counted from 30.12.1899, the same day zero FoundFileTimeText uses: 01.01.1900 gives
// 2, and an earlier date gives a negative number.
double FromQDate(const QDate& d) { return static_cast<double>(QDate(1899, 12, 30).daysTo(d)); }
// The time as a fraction of a day, to be added to the day count: 18:00 is 64800000 / 86400000 =
// 0.75, midnight is 0.
double FromQTime(const QTime& t) { return t.msecsSinceStartOfDay() / 86400000.0; }


// Sizes sort by bytes with folders first, times by time, names and folders as text without case.
class FoundItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // An item that is in no list has no sort column to ask for and compares by name.
        const int column = treeWidget() ? treeWidget()->sortColumn() : colName;
        switch (column) {
        case colSize: {
            const bool a = data(0, roleIsFolder).toBool(), b = other.data(0, roleIsFolder).toBool();
            // When just one of the two is a folder, that one is the lesser, whatever the sizes. In
            // ascending order folders therefore come first, in descending order last; two folders
            // or two files go on to the byte count.
            if (a != b)
                return a;
            // The shown text would not do as a key: "10 KB" comes before "9 KB" as text, and files
            // of 1 and 1000 bytes both read "1 KB".
            return data(0, roleSize).toLongLong() < other.data(0, roleSize).toLongLong();
        }
        case colTime:
            return data(0, roleTime).toDouble() < other.data(0, roleTime).toDouble();
        default:
            return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
        }
    }
};

// The first flag is turned round on the way: the editor's option asks for matching case, the check
// box for ignoring it. The preview search and the search in a newly opened tab both get their
// options here, so they look for the phrase in the same way.
TTxSearchReplaceOptions PhraseOptions(bool ignoreCase, bool wholeWord)
{
    TTxSearchReplaceOptions options;
    if (!ignoreCase)
        options.Include(sroMatchCase);
    if (wholeWord)
        options.Include(sroWholeWord);
    return options;
}

// stat follows symbolic links, so a link to a regular file counts as one and reports the target's
// size. On failure size keeps the caller's value, so it may be read only after a true result.
bool IsRegularFile(const std::string& path, int64_t& size)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = st.st_size;
    return true;
}

} // namespace

// Rounds up to full KB so that a file with any content does not show as empty: 0 bytes give 0 KB,
// 1 gives 1 KB, 1024 gives 1 KB, 1025 gives 2 KB. For a folder the size is ignored.
QString FoundFileSizeText(int64_t size, bool folder)
{
    if (folder)
        return QStringLiteral("Verzeichnis");
    return QString::number((size + 1023) / 1024) + QStringLiteral(" KB");
}

QString FoundFileTimeText(double dateTime)
{
    // The value is local wall-clock time already: its date and time of day are shown as they
    // stand (adding the day's milliseconds to local midnight is an hour off when the clock changes).
    double days = std::floor(dateTime);
    // Since the day was taken with floor, the remainder lies between 0 and 1 even before day zero:
    // -0.25 splits into day -1 and 0.75, which shows as 29.12.1899 18:00:00.
    qint64 ms = std::llround((dateTime - days) * 86400000.0);
    // Rounding to milliseconds can fill up the day. 1.999999999 leaves 86399999.9 ms, which rounds
    // to 86400000; that is no valid QTime, so it becomes day 2 at 00:00:00.
    if (ms >= 86400000) {
        days += 1;
        ms -= 86400000;
    }
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)).toString(QStringLiteral("hh:mm:ss"));
}

// Builds the widgets, then the search engine, then the defaults, then the signal connections. From
// then on a search runs from StartSearch through FillCriteria into FindFile, which calls back into
// SearchBegin, FolderChanged, FileMatched and SearchFinish. The tab is held as a plain pointer
// that ReleaseFromTab clears.
TfrFileFinder::TfrFileFinder(QWidget* owner, TFindFileTabSheet* tab) : QWidget(owner), tab_(tab)
{
    setObjectName("TfrFileFinder");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbFinder = new QToolBar(QStringLiteral("Verzeichnisse"), this);
    tbFinder->setFloatable(false);
    tbFinder->setMovable(false);
    tbFinder->setToolButtonStyle(Qt::ToolButtonTextOnly);
    KeepPicturesShowing(*tbFinder);
    acExpandCollapseCriteria = tbFinder->addAction(QStringLiteral("Suchkriterien"));
    acExpandPreview = tbFinder->addAction(QStringLiteral("Vorschau"));
    acOpenInNewTab = tbFinder->addAction(QStringLiteral("Öffnen"));
    acCopyToFilePanel = tbFinder->addAction(QStringLiteral("Dateiablage"));
    acCopyToFilePanel->setToolTip(QStringLiteral("Kopiert die gefundenen Dateinamen in die Dateiablage"));
    acExpandCollapseCriteria->setCheckable(true);
    acExpandPreview->setCheckable(true);
    layout->addWidget(tbFinder);

    // This call and BuildResults come first because the defaults and connections further down use
    // the widgets they create.
    BuildCriteriaPage();
    layout->addWidget(pnSearchCriteria);
    BuildResults();
    layout->addWidget(spResults, 1);

    FindFile = new TFindFile(this);
    FindFile->OnSearchBegin = [this](TFindFile*) { SearchBegin(); };
    FindFile->OnSearchFinish = [this](TFindFile*) { SearchFinish(); };
    // With a background search this callback and the next run on the worker, so FolderChanged and
    // FileMatched check Threaded before they touch a widget.
    FindFile->OnFolderChange = [this](TFindFile*, const std::string&, TFolderIgnore&) { FolderChanged(); };
    FindFile->OnFileMatch = [this](TFindFile*, const std::string& folder, const TSearchRec& rec) {
        FileMatched(folder, rec);
    };

    const QDateTime now = QDateTime::currentDateTime();
    edAfterDate->setDate(now.date());
    edBeforeDate->setDate(now.date());
    edAfterTime->setTime(now.time());
    edBeforeTime->setTime(now.time());
    // Without a main window host the location list simply starts empty.
    if (MainHost && MainHost->Favourites()) {
        TStringList folders;
        GetFavFolderPaths(MainHost->Favourites()->Folders(), folders);
        for (int i = 0; i < folders.Count(); ++i)
            edLocation->addItem(FileNameToQString(folders.Get(i)));
    }
    // Set after the favourites are added, because an empty combo box makes its first added item
    // the current one and would show that folder instead of the home folder.
    edLocation->setEditText(QDir::homePath());
    acOpenInNewTab->setEnabled(false);
    acCopyToFilePanel->setEnabled(false);
    acExpandCollapseCriteria->setChecked(true);
    acExpandPreview->setChecked(false);

    // triggered fires on a user's click but not on setChecked. ShowCriteria and ShowPreview can
    // therefore set the action's check mark to match the panel without being called again.
    connect(acExpandCollapseCriteria, &QAction::triggered, this, [this] { ShowCriteria(!pnSearchCriteria->isVisible()); });
    connect(acExpandPreview, &QAction::triggered, this, [this] { ShowPreview(!sbResultPreview->isVisible()); });
    connect(acOpenInNewTab, &QAction::triggered, this, [this] { RunReportingFailures([this] { OpenInNewTab(); }); });
    connect(acCopyToFilePanel, &QAction::triggered, this, [this] { CopyToFilePanel(); });
    connect(btFind, &QPushButton::clicked, this, [this] { RunReportingFailures([this] { StartSearch(); }); });
    connect(btStop, &QPushButton::clicked, this, [this] { StopSearch(); });
    // The frame is no dialog, so its default and cancel buttons are wired by hand: Enter in any
    // field of the criteria (it reaches the panel, as the fields leave it to their dialog)
    // searches, Escape stops a running search.
    pnSearchCriteria->installEventFilter(this);
    // The shortcut stays disabled until SearchBegin turns it on, and SearchFinish turns it off
    // again, so between searches Escape is left to other widgets. Its context limits it to the
    // time when the focus is inside this frame.
    stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stopKey_->setContext(Qt::WidgetWithChildrenShortcut);
    stopKey_->setEnabled(false);
    connect(stopKey_, &QShortcut::activated, this, [this] {
        if (btStop->isEnabled())
            btStop->click();
    });
    connect(btBrowse, &QPushButton::clicked, this, [this] {
        // The current text goes in as the start value and the chosen folder comes back in the same
        // variable, which is used only when the dialog reports success.
        std::string folder = QStringToFileName(edLocation->currentText());
        if (BrowseForFolder(QStringLiteral("Verzeichnis auswählen"), folder, this))
            edLocation->setEditText(FileNameToQString(folder));
    });
}

TfrFileFinder::~TfrFileFinder()
{
    // The worker reaches into this frame: end it before anything else goes.
    delete FindFile;
    // Searching and StopSearch test for null, so a call that comes while the rest of the frame is
    // being destroyed finds no engine instead of a dangling pointer. The explicit delete also
    // takes the engine off the frame's child list, so Qt does not delete it twice.
    FindFile = nullptr;
}

// Creates the three criteria tabs and the button column. Widgets made without a parent get one
// when they are put into a layout or added as a tab, and are freed with it. Besides the link
// between each date or time box and its field, no signals are connected here; the constructor does
// the rest.
void TfrFileFinder::BuildCriteriaPage()
{
    pnSearchCriteria = new QWidget(this);
    pnSearchCriteria->setObjectName("pnSearchCriteria");
    auto* row = new QHBoxLayout(pnSearchCriteria);
    pcFilefind = new QTabWidget(pnSearchCriteria);
    pcFilefind->setObjectName("pcFilefind");
    row->addWidget(pcFilefind, 1);

    auto* name = new QWidget;
    auto* g = new QGridLayout(name);
    edFilename = new QLineEdit(QStringLiteral("*.txt"));
    edPhrase = new QLineEdit;
    cbWholeWord = new QCheckBox(QStringLiteral("Nur ganze Wörter"));
    cbIgnoreCase = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung ignorieren"));
    cbIgnoreCase->setChecked(true);
    edLocation = new QComboBox;
    edLocation->setEditable(true);
    btBrowse = new QPushButton(QStringLiteral("Auswahl..."));
    cbSubfolders = new QCheckBox(QStringLiteral("Unterverzeichnisse durchsuchen"));
    g->addWidget(new QLabel(QStringLiteral("Dateiname:")), 0, 0);
    g->addWidget(edFilename, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Suchen nach:")), 1, 0);
    g->addWidget(edPhrase, 1, 1, 1, 2);
    g->addWidget(cbWholeWord, 2, 1);
    g->addWidget(cbIgnoreCase, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Ort:")), 3, 0);
    g->addWidget(edLocation, 3, 1);
    g->addWidget(btBrowse, 3, 2);
    g->addWidget(cbSubfolders, 4, 1, 1, 2);
    g->setColumnStretch(1, 1);
    // The doubled ampersand shows as a single one; a lone "&" would mark the next character as a
    // keyboard shortcut.
    pcFilefind->addTab(name, QStringLiteral("Name && Ort"));

    auto* date = new QWidget;
    auto* dl = new QVBoxLayout(date);
    auto* group = new QGroupBox(QStringLiteral("Einschränken nach Dateidatum"));
    auto* dg = new QGridLayout(group);
    // Radio buttons with the same parent exclude each other, so at most one kind of date is
    // limited at a time. None is checked at the start, and FillCriteria then sets no date limit.
    rbCreated = new QRadioButton(QStringLiteral("Erstellt"));
    rbModified = new QRadioButton(QStringLiteral("Geändert"));
    rbLastAccess = new QRadioButton(QStringLiteral("Letzter Zugriff"));
    auto* radios = new QHBoxLayout;
    radios->addWidget(rbCreated);
    radios->addWidget(rbModified);
    radios->addWidget(rbLastAccess);
    radios->addStretch(1);
    dg->addLayout(radios, 0, 0, 1, 4);
    // Date and time fields start disabled, in step with their unchecked boxes; the loop further
    // down lets each box switch its own field. FillCriteria counts a field only when its box is
    // checked.
    auto dateEdit = [] {
        auto* e = new QDateEdit;
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setCalendarPopup(true);
        e->setEnabled(false);
        return e;
    };
    auto timeEdit = [] {
        auto* e = new QTimeEdit;
        e->setDisplayFormat(QStringLiteral("hh:mm:ss"));
        e->setEnabled(false);
        return e;
    };
    cbAfterDate = new QCheckBox(QStringLiteral("Datum größer als:"));
    edAfterDate = dateEdit();
    cbAfterTime = new QCheckBox(QStringLiteral("Zeit größer als:"));
    edAfterTime = timeEdit();
    cbBeforeDate = new QCheckBox(QStringLiteral("Datum kleiner als:"));
    edBeforeDate = dateEdit();
    cbBeforeTime = new QCheckBox(QStringLiteral("Zeit kleiner als:"));
    edBeforeTime = timeEdit();
    dg->addWidget(cbAfterDate, 1, 0);
    dg->addWidget(edAfterDate, 1, 1);
    dg->addWidget(cbAfterTime, 1, 2);
    dg->addWidget(edAfterTime, 1, 3);
    dg->addWidget(cbBeforeDate, 2, 0);
    dg->addWidget(edBeforeDate, 2, 1);
    dg->addWidget(cbBeforeTime, 2, 2);
    dg->addWidget(edBeforeTime, 2, 3);
    for (auto [box, edit] : {std::pair<QCheckBox*, QWidget*>{cbAfterDate, edAfterDate}, {cbAfterTime, edAfterTime},
                             {cbBeforeDate, edBeforeDate}, {cbBeforeTime, edBeforeTime}})
        connect(box, &QCheckBox::toggled, edit, &QWidget::setEnabled);
    dl->addWidget(group);
    dl->addStretch(1);
    pcFilefind->addTab(date, QStringLiteral("Datum"));

    auto* more = new QWidget;
    auto* ml = new QHBoxLayout(more);
    auto* attr = new QGroupBox(QStringLiteral("Attribute"));
    auto* al = new QVBoxLayout(attr);
    cbArchive = new QCheckBox(QStringLiteral("Archiv"));
    cbReadOnly = new QCheckBox(QStringLiteral("Nur lesen"));
    cbSystem = new QCheckBox(QStringLiteral("System"));
    cbHidden = new QCheckBox(QStringLiteral("Versteckt"));
    cbDirectory = new QCheckBox(QStringLiteral("Verzeichnis"));
    // The same four attributes that TAttributeCriteria has by default; folders are left out until
    // the user checks their box.
    for (QCheckBox* b : {cbArchive, cbReadOnly, cbSystem, cbHidden})
        b->setChecked(true);
    for (QCheckBox* b : {cbArchive, cbReadOnly, cbSystem, cbHidden, cbDirectory})
        al->addWidget(b);
    cbExactAttr = new QCheckBox(QStringLiteral("Exakte Übereinstimmung der Dateiattribute"));
    al->addWidget(cbExactAttr);
    auto* size = new QGroupBox(QStringLiteral("Größe"));
    auto* sl = new QGridLayout(size);
    auto kb = [] {
        auto* s = new QSpinBox;
        // The top value is the largest int. FillCriteria widens it to 64 bits before turning KB
        // into bytes.
        s->setRange(0, 2147483647);
        s->setSuffix(QStringLiteral(" KB"));
        return s;
    };
    edSizeMin = kb();
    edSizeMax = kb();
    sl->addWidget(new QLabel(QStringLiteral("Mindestens:")), 0, 0);
    sl->addWidget(edSizeMin, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("Höchstens:")), 1, 0);
    sl->addWidget(edSizeMax, 1, 1);
    sl->setRowStretch(2, 1);
    ml->addWidget(attr);
    ml->addWidget(size);
    ml->addStretch(1);
    pcFilefind->addTab(more, QStringLiteral("Erweitert"));

    auto* buttons = new QVBoxLayout;
    btFind = new QPushButton(QStringLiteral("Suchen"));
    btFind->setDefault(true);
    btStop = new QPushButton(QStringLiteral("Anhalten"));
    btStop->setEnabled(false);
    anSearching = new QProgressBar;
    // A range of 0 to 1 shows a bar at rest. StartSearch sets 0 to 0, which Qt draws as a moving
    // busy bar, and SearchFinish sets this range again.
    anSearching->setRange(0, 1);
    anSearching->setTextVisible(false);
    anSearching->setMaximumHeight(12);
    cbThreaded = new QCheckBox(QStringLiteral("Suche im Hintergrund"));
    cbThreaded->setChecked(true);
    buttons->addWidget(btFind);
    buttons->addWidget(btStop);
    buttons->addWidget(anSearching);
    buttons->addWidget(cbThreaded);
    buttons->addStretch(1);
    row->addLayout(buttons);
}

// Builds the splitter with the result list above and the preview below, sharing spare height 2 to
// 1. The preview starts hidden and appears when a row is selected or a search ends with hits.
void TfrFileFinder::BuildResults()
{
    spResults = new QSplitter(Qt::Vertical, this);
    spResults->setObjectName("spResults");
    spResults->setChildrenCollapsible(false);
    auto* listPanel = new QWidget(spResults);
    sbResultPreview = new QWidget(spResults);
    sbResultPreview->setObjectName("sbResultPreview");
    spResults->setStretchFactor(0, 2);
    spResults->setStretchFactor(1, 1);

    lvFoundFiles = new QTreeWidget(listPanel);
    lvFoundFiles->setObjectName("lvFoundFiles");
    lvFoundFiles->setRootIsDecorated(false);
    // Lets the view measure one row and reuse the height, which matters when a search brings in
    // many thousands of rows.
    lvFoundFiles->setUniformRowHeights(true);
    lvFoundFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFoundFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFoundFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFoundFiles->setHeaderLabels({QStringLiteral("Dateiname"), QStringLiteral("Ort"), QStringLiteral("Größe"),
                                   QStringLiteral("Geändert")});
    for (int c = 0; c < 4; ++c)
        lvFoundFiles->setColumnWidth(c, kFoundColumnWidths[c]);
    lvFoundFiles->header()->setSectionsClickable(true);
    lvFoundFiles->header()->setSortIndicatorShown(false);
    // Enter in the list goes through eventFilter, which opens the selected file.
    lvFoundFiles->installEventFilter(this);
    (new QVBoxLayout(listPanel))->addWidget(lvFoundFiles);
    listPanel->layout()->setContentsMargins(0, 0, 0, 0);

    edSearchPreview = new TTxEdit(sbResultPreview);
    edSearchPreview->setObjectName("edSearchPreview");
    ApplyEditorSettings(edSearchPreview);
    edSearchPreview->Gutter()->SetShowLineNumbers(true);
    edSearchPreview->SetReadOnly(true);
    // The editor module may not exist; the preview then keeps the search engine it was created
    // with.
    if (dmEditModule)
        edSearchPreview->SetSearchEngine(dmEditModule->SearchEngine());
    (new QVBoxLayout(sbResultPreview))->addWidget(edSearchPreview);
    sbResultPreview->layout()->setContentsMargins(0, 0, 0, 0);
    sbResultPreview->hide();

    connect(lvFoundFiles->header(), &QHeaderView::sectionClicked, this, [this](int c) { HeaderClicked(c); });
    connect(lvFoundFiles, &QTreeWidget::itemSelectionChanged, this,
            [this] { RunReportingFailures([this] { SelectionChanged(); }); });
    connect(lvFoundFiles, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunReportingFailures([this] { OpenInNewTab(); }); });
}

// Handles plain Enter for the result list and the criteria panel; other keys and events go on to
// the base class. In the list it opens the file, in the panel it presses the focused button or
// else starts the search.
bool TfrFileFinder::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == lvFoundFiles || watched == pnSearchCriteria) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is not among those tested, so the Enter key of the number pad counts
        // as plain too.
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (watched == lvFoundFiles) {
                RunReportingFailures([this] { OpenInNewTab(); });
            } else if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
                       button && button != btFind && pnSearchCriteria->isAncestorOf(button)) {
                button->click(); // a focused button is pressed, as in a dialog
            } else if (btFind->isEnabled()) {
                btFind->click();
            }
            // Enter is used up even when the search button is disabled during a running search, so
            // it does not travel on to a parent widget.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Fills in the fields without starting a search; the other criteria stay as the user left them.
void TfrFileFinder::SetSearch(const std::string& mask, const std::string& folder)
{
    edFilename->setText(FileNameToQString(mask));
    edLocation->setEditText(FileNameToQString(folder));
}

void TfrFileFinder::SetStatusText(const QString& text)
{
    // The text is stored before the tab is told, because the tab's UpdateStatus fetches it back
    // through StatusText. Once the frame has left its tab the text is just kept.
    statusText_ = text;
    if (tab_)
        tab_->UpdateStatus(uspFileName);
}

bool TfrFileFinder::Searching() const { return FindFile && FindFile->Busy(); }

// Copies the fields into the engine's criteria. StartSearch calls it after making sure that no
// search is running, so the worker does not see criteria or the Threaded flag change in the middle
// of a walk.
void TfrFileFinder::FillCriteria()
{
    TSearchCriteria& c = FindFile->Criteria;
    FindFile->Threaded = cbThreaded->isChecked();
    // Starts from fresh defaults, so folder lists, exclusions and levels, which have no field
    // here, stay empty or 0.
    c.Files = TFileCriteria();
    c.Files.FileName = QStringToFileName(edFilename->text());
    c.Files.Location = QStringToFileName(edLocation->currentText());
    c.Files.Subfolders = cbSubfolders->isChecked();
    // The phrase is turned into ANSI bytes since the content scan compares bytes, not characters.
    // FindNextInPreview and OpenInNewTab later use this stored phrase, so typing in the field
    // after a search does not affect them.
    c.Content.SetPhrase(QStringToAnsi(edPhrase->text()));
    c.Content.SetIgnoreCase(cbIgnoreCase->isChecked());
    c.Content.WholeWord = cbWholeWord->isChecked();
    TFileAttributes a;
    const std::pair<QCheckBox*, TFileAttribute> boxes[] = {
        {cbArchive, ffArchive}, {cbReadOnly, ffReadonly}, {cbHidden, ffHidden}, {cbSystem, ffSystem}, {cbDirectory, ffDirectory}};
    for (const auto& [box, attribute] : boxes)
        if (box->isChecked())
            a.Include(attribute);
    c.Attribute.Attributes = a;
    c.Attribute.ExactMatch = cbExactAttr->isChecked();
    // The cast comes before the multiplication: 2147483647 KB are 2199023254528 bytes, far beyond
    // an int. A field left at 0 stays 0 and sets no limit.
    c.Size.Min = static_cast<uint64_t>(edSizeMin->value()) * 1024;
    c.Size.Max = static_cast<uint64_t>(edSizeMax->value()) * 1024;
    c.TimeStamp = TDateTimeCriteria();
    // The day count and the day fraction add up to one time stamp: 31.12.1899 and 18:00 give 1 +
    // 0.75 = 1.75. With both boxes unchecked the sum is 0, which means no limit.
    const double before = (cbBeforeDate->isChecked() ? FromQDate(edBeforeDate->date()) : 0) +
                          (cbBeforeTime->isChecked() ? FromQTime(edBeforeTime->time()) : 0);
    const double after = (cbAfterDate->isChecked() ? FromQDate(edAfterDate->date()) : 0) +
                         (cbAfterTime->isChecked() ? FromQTime(edAfterTime->time()) : 0);
    TDateTimeCriteria& t = c.TimeStamp;
    if (rbCreated->isChecked())
        t.CreatedBefore = before, t.CreatedAfter = after;
    else if (rbModified->isChecked())
        t.ModifiedBefore = before, t.ModifiedAfter = after;
    else if (rbLastAccess->isChecked())
        t.AccessedBefore = before, t.AccessedAfter = after;
}

// Clears everything left from the last search, sets the buttons for a running one and hands over
// to the engine. A background search goes on after this returns; one in the foreground runs its
// whole walk inside Execute, with events handled in between, so this method can be entered again
// and has to turn that call away.
void TfrFileFinder::StartSearch()
{
    if (Searching())
        return;
    FillCriteria();
    // No column counts as sorted any more, so the first click on a header after this search sorts
    // ascending. Rows stay in the order they are found until then.
    sortColumn_ = -1;
    lvFoundFiles->setSortingEnabled(false);
    lvFoundFiles->clear();
    {
        std::lock_guard<std::mutex> lock(pendingLock_);
        pending_.clear();
        drainQueued_ = false;
    }
    // Makes calls to DrainRows that are still queued from an earlier search, and that search's
    // timer, recognise themselves as outdated. It has to change before Execute, since SearchBegin
    // and QueueRow take the new number along.
    ++serial_;
    btFind->setEnabled(false);
    btStop->setEnabled(true);
    anSearching->setRange(0, 0);
    acOpenInNewTab->setEnabled(false);
    acCopyToFilePanel->setEnabled(false);
    edSearchPreview->Lines()->Clear();
    inForegroundSearch_ = !FindFile->Threaded;
    {
        // The guard resets the flag even when Execute throws; otherwise ReleaseFromTab would go on
        // believing that a walk is on the stack.
        TScopeGuard searched([this] { inForegroundSearch_ = false; });
        FindFile->Execute();
    }
    if (releasedWhileSearching_)
        deleteLater(); // the tab went while the walk ran on this stack
}

void TfrFileFinder::StopSearch()
{
    if (FindFile)
        FindFile->Abort();
}

// Called by the tab's destructor. True means the frame may be destroyed with the tab. False means
// StartSearch is still on the stack below this call, reached through processEvents, so destroying
// the frame now would let that walk return into freed memory.
bool TfrFileFinder::ReleaseFromTab()
{
    // Cleared in both cases, so a finish step that still runs does not update the status of a tab
    // that is being destroyed.
    tab_ = nullptr;
    if (!inForegroundSearch_)
        return true;
    // Set before the frame is hidden: FolderChanged would otherwise take the hidden window for a
    // closing program, and StartSearch reads the flag at its end to free the frame.
    releasedWhileSearching_ = true;
    FindFile->Abort();
    hide();
    // Without a parent the frame is no longer among the children that Qt deletes together with the
    // tab.
    setParent(nullptr);
    return false;
}

// Called by the engine at the start of a search. Resets both folder counters, of which the one
// that matches the search mode is used, and notes the start time for the duration in the status
// text.
void TfrFileFinder::SearchBegin()
{
    SetStatusText(QStringLiteral("Suche läuft..."));
    stopKey_->setEnabled(true);
    folders_ = 0;
    workerFolders_ = 0;
    // Sorting is locked while rows come in, as a foreground search handles clicks between files
    // and a background search leaves the window in use. SearchFinish unlocks it.
    lvFoundFiles->header()->setSectionsClickable(false);
    startMs_ = QDateTime::currentMSecsSinceEpoch();
    lastQueuedMs_ = startMs_;
    if (FindFile->Threaded) {
        // Rows also go over when a search finds little for a while.
        auto* timer = new QTimer(this);
        // The timer remembers its own search. At the first tick after that search has ended or a
        // new one has begun it deletes itself, so timers do not pile up over many searches.
        const unsigned serial = serial_;
        connect(timer, &QTimer::timeout, this, [this, timer, serial] {
            if (serial != serial_ || !Searching())
                timer->deleteLater();
            else
                DrainRows(serial);
        });
        timer->start(kBatchMs);
    }
}

void TfrFileFinder::FolderChanged()
{
    if (FindFile->Threaded) {
        ++workerFolders_;
        return;
    }
    ++folders_;
    // A foreground walk blocks the window's thread, so paints, the stop button and Escape get
    // their turn here and after each hit.
    QCoreApplication::processEvents();
    if (window() && !window()->isVisible() && !releasedWhileSearching_)
        FindFile->Abort(); // the program is closing
}

void TfrFileFinder::FileMatched(const std::string& folder, const TSearchRec& rec)
{
    if (FindFile->Threaded) {
        QueueRow(folder, rec);
        return;
    }
    AddRow(folder, rec);
    QCoreApplication::processEvents();
}

// Runs on the worker. The entry is copied, since the row is built later on the window's thread,
// when the walk has moved on. Rows below the batch size wait for the timer or for SearchFinish.
void TfrFileFinder::QueueRow(const std::string& folder, const TSearchRec& rec)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(pendingLock_);
        pending_.emplace_back(folder, std::make_unique<TSearchRec>(rec));
        // drainQueued_ allows one posted call at a time. Once the 500th row has posted a
        // DrainRows, further rows just join the waiting ones until that call has emptied the list.
        if (pending_.size() >= kBatchRows && !drainQueued_)
            post = drainQueued_ = true;
    }
    if (post) {
        const unsigned serial = serial_;
        // The queued connection runs the lambda in the event loop of the frame's thread, where
        // widgets may be touched. It is posted after the lock is released.
        QMetaObject::invokeMethod(this, [this, serial] { DrainRows(serial); }, Qt::QueuedConnection);
    }
}

void TfrFileFinder::DrainRows(unsigned serial)
{
    // A call left over from an earlier search must not take rows that belong to the current one.
    if (serial != serial_)
        return;
    std::vector<std::pair<std::string, std::unique_ptr<TSearchRec>>> rows;
    {
        std::lock_guard<std::mutex> lock(pendingLock_);
        // Swapping takes the whole batch in one step, so the lock is held only briefly and the
        // worker can go on queueing while the rows are being built. Clearing the flag under the
        // same lock lets the next full batch post again.
        rows.swap(pending_);
        drainQueued_ = false;
    }
    if (rows.empty())
        return;
    // Painting is off while the batch goes in, so up to hundreds of rows cost one repaint instead
    // of one each.
    lvFoundFiles->setUpdatesEnabled(false);
    for (const auto& [folder, rec] : rows)
        AddRow(folder, *rec);
    FitFoundColumns(*lvFoundFiles);
    lvFoundFiles->setUpdatesEnabled(true);
}

// Must run on the window's thread: directly from FileMatched in a foreground search, from
// DrainRows otherwise. It stores the name and folder as raw bytes next to the display text, so a
// name that cannot be shown exactly can still be opened.
void TfrFileFinder::AddRow(const std::string& folder, const TSearchRec& rec)
{
    auto* item = new FoundItem;
    const bool isFolder = (rec.Attr & faDirectory) != 0;
    item->setText(colName, FileNameToDisplay(rec.Name));
    item->setText(colFolder, FileNameToDisplay(folder));
    item->setText(colSize, FoundFileSizeText(rec.Size, isFolder));
    item->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(colTime, FoundFileTimeText(rec.LastWriteTime));
    item->setData(0, roleFolder, QByteArray::fromStdString(folder));
    item->setData(0, roleName, QByteArray::fromStdString(rec.Name));
    item->setData(0, roleSize, static_cast<qlonglong>(rec.Size));
    item->setData(0, roleIsFolder, isFolder);
    item->setData(0, roleTime, rec.LastWriteTime);
    lvFoundFiles->addTopLevelItem(item);
    acCopyToFilePanel->setEnabled(true);
}

void TfrFileFinder::SearchFinish()
{
    // Rows the worker queued since the last batch are fetched first; the number of hits below is
    // taken from the list and would miss them.
    DrainRows(serial_);
    FitFoundColumns(*lvFoundFiles);
    const int folders = FindFile->Threaded ? workerFolders_.load() : folders_;
    const double seconds = (QDateTime::currentMSecsSinceEpoch() - startMs_) / 1000.0;
    const int files = lvFoundFiles->topLevelItemCount();
    QString text = QStringLiteral("%1 %2 durchsucht und %3 %4 gefunden - %5 Sekunden")
                       .arg(folders)
                       .arg(folders == 1 ? QStringLiteral("Verzeichnis") : QStringLiteral("Verzeichnisse"))
                       .arg(files)
                       .arg(files == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien"))
                       .arg(QLocale(QLocale::German).toString(seconds, 'f', 3));
    // A folder that is not there is named, rather than counted as searched and empty.
    const std::vector<std::string>& missing = FindFile->MissingFolders();
    if (!missing.empty()) {
        QStringList names;
        for (const std::string& folder : missing)
            names << QStringLiteral("\"%1\"").arg(FileNameToQString(folder));
        const QString gone = names.size() == 1 ? QStringLiteral("Das Verzeichnis %1 existiert nicht").arg(names.first())
                                               : QStringLiteral("Die Verzeichnisse %1 existieren nicht").arg(names.join(", "));
        // If no folder was searched at all, the missing ones are the whole message; otherwise they
        // follow the counts.
        text = folders == 0 ? gone : text + QStringLiteral(" - ") + gone;
    }
    if (FindFile->Aborted())
        text.prepend(QStringLiteral("Suche abgebrochen - "));
    stopKey_->setEnabled(false);
    anSearching->setRange(0, 1);
    btStop->setEnabled(false);
    btFind->setEnabled(true);
    lvFoundFiles->header()->setSectionsClickable(true);
    SetStatusText(text);
    // With hits the criteria make room for list and preview. With none they stay open, ready for
    // another try.
    if (lvFoundFiles->topLevelItemCount() > 0) {
        ShowPreview(true);
        ShowCriteria(false);
    }
}

int TfrFileFinder::RowCount() const { return lvFoundFiles->topLevelItemCount(); }

// Joins folder and name directly, as a folder ends with "/". A row outside the list gives an empty
// string.
std::string TfrFileFinder::RowFileName(int row) const
{
    const QTreeWidgetItem* item = lvFoundFiles->topLevelItem(row);
    if (!item)
        return {};
    return item->data(0, roleFolder).toByteArray().toStdString() + item->data(0, roleName).toByteArray().toStdString();
}

// A click on a new column sorts ascending, another click on the same column turns the order round.
// Clicking size, size, name gives size ascending, size descending, name ascending.
void TfrFileFinder::HeaderClicked(int column)
{
    if (sortColumn_ == column)
        sortDescending_ = !sortDescending_;
    else
        sortColumn_ = column, sortDescending_ = false;
    lvFoundFiles->sortItems(column, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TfrFileFinder::ShowPreview(bool visible)
{
    sbResultPreview->setVisible(visible);
    acExpandPreview->setChecked(visible);
}

void TfrFileFinder::ShowCriteria(bool visible)
{
    pnSearchCriteria->setVisible(visible);
    acExpandCollapseCriteria->setChecked(visible);
}

// Loads the selected file into the preview and jumps to the first hit. An empty selection, as when
// the list is cleared, leaves the preview untouched.
void TfrFileFinder::SelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = lvFoundFiles->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    ShowPreview(true);
    const std::string file = RowFileName(lvFoundFiles->indexOfTopLevelItem(item));
    int64_t size = 0;
    // Folders, devices and huge files get no preview.
    const bool previewable = !item->data(0, roleIsFolder).toBool() && IsRegularFile(file, size) && size <= kMaxPreviewBytes;
    // Depends on the folder flag alone, so a file too large for the preview can still be opened in
    // a tab.
    acOpenInNewTab->setEnabled(!item->data(0, roleIsFolder).toBool());
    // Emptied before the check below, so a row without a preview does not show the previous file's
    // text.
    edSearchPreview->Lines()->Clear();
    previewUtf8Bytes_ = false;
    if (!previewable)
        return;
    // Shown as the tab that opens the file will hold it, so the hit's place carries over.
    edSearchPreview->SetHighlighter(HighlighterForFile(file));
    // The highlighter has to be set before this, as it decides how the file is loaded. The flag
    // noted here tells FindNextInPreview to convert the ANSI phrase to UTF-8, since its bytes
    // would otherwise not match the text for characters such as umlauts.
    if (DecodesUtf8(edSearchPreview->Highlighter()))
        previewUtf8Bytes_ = LoadEditorFile(*edSearchPreview->Lines(), file).form == u8Outside;
    else
        edSearchPreview->Lines()->LoadFromFile(file);
    // Lines and columns count from 1; the search that follows starts at the caret and so finds the
    // first hit.
    edSearchPreview->SetCaretPosition(TBufferCoord{1, 1});
    FindNextInPreview();
}

void TfrFileFinder::FindNextInPreview()
{
    const std::string& phrase = FindFile->Criteria.Content.Phrase();
    if (phrase.empty())
        return;
    edSearchPreview->SearchAndReplace(previewUtf8Bytes_ ? AnsiToUtf8(phrase) : phrase, "", PhraseOptions(cbIgnoreCase->isChecked(), cbWholeWord->isChecked()));
}

void TfrFileFinder::OpenInNewTab()
{
    const QList<QTreeWidgetItem*> selected = lvFoundFiles->selectedItems();
    if (selected.isEmpty() || selected.first()->data(0, roleIsFolder).toBool() || !MainHost)
        return;
    // Path, phrase, caret and selection are copied before OpenFile, so nothing that happens while
    // the tab opens can change them.
    const std::string file = RowFileName(lvFoundFiles->indexOfTopLevelItem(selected.first()));
    const std::string phrase = FindFile->Criteria.Content.Phrase();
    const bool carry = edSearchPreview->HasSelection();
    const TBufferCoord caret = edSearchPreview->CaretPosition();
    const TBufferCoord anchor = edSearchPreview->SelectionAnchor();
    const TBufferCoord focus = edSearchPreview->SelectionFocus();
    MainHost->OpenFile(file, false);
    if (phrase.empty())
        return;
    // A selection in the preview, normally the hit, is carried to the same place in the new
    // editor. Without one, for instance when the file was too large to preview, the phrase is
    // searched for in the opened file instead.
    if (carry) {
        if (TCustomTxEdit* editor = MainHost->ActiveTxEdit())
            editor->SetCaretAndSelection(caret, anchor, focus);
    } else {
        const TTxSearchReplaceOptions options = PhraseOptions(cbIgnoreCase->isChecked(), cbWholeWord->isChecked());
        MainHost->FindTextWithOptions(phrase, static_cast<int>(options.ToBits()));
    }
}

// Hands over every row in the order shown, folders included, regardless of the selection.
void TfrFileFinder::CopyToFilePanel()
{
    if (!MainHost)
        return;
    for (int row = 0; row < RowCount(); ++row)
        MainHost->AddToFilePanel(RowFileName(row));
}

TFindFileTabSheet::TFindFileTabSheet(QWidget* owner) : TkvTabSheet(owner)
{
    SetKind(tkFileFinder);
    SetCaption(QStringLiteral("Suchen"));
    SetImageIndex(3);
    frame_ = new TfrFileFinder(this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
}

// If the frame can go now, it is left in place and Qt deletes it as a child of this tab. Otherwise
// it has detached itself and the pointer is dropped.
TFindFileTabSheet::~TFindFileTabSheet()
{
    if (frame_ && !frame_->ReleaseFromTab())
        frame_ = nullptr; // frees itself once its walk has returned
}

void TFindFileTabSheet::SetSearch(const std::string& mask, const std::string& folder)
{
    frame_->SetSearch(mask, folder);
}

void TFindFileTabSheet::UpdateStatus(int part)
{
    ClearPanels(part, 3);
    // The frame may be missing: while its own constructor runs, frame_ is not yet assigned, and
    // after a release during a search it is null.
    if ((part == uspAll || part == uspFileName) && frame_)
        SetPanel(3, frame_->StatusText());
    FinishStatus(part);
}
