// The side panel and the multipanel: showing, sizes, dock changes, page captions, the pages'
// contents and the enabled states of their commands.
#include "app/window/vy_main.h"
#include "app/panels/vy_clipHistory.h"
#include "app/project/vy_foldr.h"
#include "app/panels/vy_fman.h"
#include "app/panels/vy_panels.h"
#include "app/options/vy_settings.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEdit.h"
#include "platform/CodePage.h"
#include "components/MPHexEditor.h"
#include "platform/FileColumns.h"
#include "platform/PathNames.h"
#include "platform/RegularFile.h"
#include "platform/ScopeGuard.h"
#include "components/ShellViews.h"
#include "platform/Pictures.h"
#include "shared/dcOutPanel.h"
#include "shared/kl_fodlg.h"
#include "shared/kl_ini.h"
#include "shared/kl_msgbx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using namespace vy_settings;

namespace {

// The dynamic property under which a page remembers its content widget. SetPageContent writes it
// and PageContent reads it, so both must use this one name.
const char* const kContentProperty = "tsvoPageContent";

// The button borrows the action's text and menu but is not tied to the action itself: a click on
// its main part does nothing until the caller connects clicked. The tab widget owns the button.
QToolButton* NewExpandButton(QTabWidget* tabs, const char* name, TAction* action)
{
    auto* button = new QToolButton(tabs);
    button->setObjectName(name);
    button->setToolTip(action->text());
    button->setAutoRaise(true);
    button->setArrowType(Qt::RightArrow);
    button->setMenu(action->menu());
    button->setPopupMode(QToolButton::MenuButtonPopup);
    tabs->setCornerWidget(button, Qt::TopRightCorner);
    return button;
}

// True for the two areas where a panel's width, not its height, is what the user changes.
bool Sideways(Qt::DockWidgetArea area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

} // namespace

// Every page first gets some content, if only an empty widget, and the page creators called
// further down then replace it with the real one. They must therefore run after the loop that
// fills in the empty widgets.
void TwTessivoMain::CreatePanelPages()
{
    // The side panel's tabs show pictures only; the caption names the page instead.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_DirOpenIcon,       QStyle::SP_DirLinkIcon,
                                            QStyle::SP_FileLinkIcon,      QStyle::SP_ComputerIcon,
                                            QStyle::SP_FileDialogListView, QStyle::SP_FileDialogContentsView};
    // The second bound keeps the index within the six pictures; a seventh tab would keep its text
    // and get no picture.
    for (int i = 0; i < pcFileManager->count() && i < 6; ++i) {
        pcFileManager->setTabIcon(i, StylePicture(icons[i]));
        // The tooltip has to take the tab's text before the next statement clears it.
        pcFileManager->setTabToolTip(i, pcFileManager->tabText(i));
        pcFileManager->setTabText(i, QString());
    }
    pcFileManager->setUsesScrollButtons(false);
    // Small pictures, so that a page's commands fit the panel's width.
    for (QToolBar* bar : {tbFileManager, tbFavFolders, tbFavFiles, tbFavTools, tbProject, tbClipboard, tbSearch})
        bar->setIconSize(QSize(16, 16));
    pcFileManager->setIconSize(QSize(16, 16));
    // The sizes the user switches between may lie below what the pages would ask for.
    pcFileManager->setMinimumWidth(100);
    pcMessages->setMinimumHeight(40);
    // The filter box takes the toolbar's width beside its two buttons.
    cbFileManagerFilters->setMinimumWidth(60);
    cbFileManagerFilters->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A page without content yet keeps its toolbar at the top.
    for (QTabWidget* tabs : {pcFileManager, pcMessages})
        for (int i = 0; i < tabs->count(); ++i) {
            // Whatever widget in the page's layout is not a toolbar counts as content, so pages
            // that already hold a list keep it.
            QWidget* page = tabs->widget(i);
            bool hasContent = false;
            for (int j = 0; j < page->layout()->count(); ++j)
                if (QWidget* w = page->layout()->itemAt(j)->widget(); w && !qobject_cast<QToolBar*>(w))
                    hasContent = true;
            // SetPageContent records the empty widget as the page's content, so a later call with
            // the real content finds and deletes it.
            if (!hasContent)
                SetPageContent(page, new QWidget);
        }
    CreateFileManagerPage();
    CreateFavouritePages();
    CreateClipboardPage();
    CreateMessagesPage();
    btExpandFileManager = NewExpandButton(pcFileManager, "btExpandFileManager", acViewExpandFilemanager);
    btExpandMultipanel = NewExpandButton(pcMessages, "btExpandMultipanel", acViewExpandMultipanel);
    // The multipanel grows in height, so its button points up instead of to the right as
    // NewExpandButton sets it.
    btExpandMultipanel->setArrowType(Qt::UpArrow);
    connect(btExpandFileManager, &QToolButton::clicked, this, [this] { acViewExpandFilemanager->Execute(); });
    connect(btExpandMultipanel, &QToolButton::clicked, this, [this] { acViewExpandMultipanel->Execute(); });
}

// Binds the commands and signals, then calls PanelDockChanged and UpdateSidePanelActions once by
// hand, because no signal reports the state the panels are already in.
void TwTessivoMain::ConnectPanelCommands()
{
    acViewFileManager->SetOnExecute([this] { SetFileManagerVisible(!FileManagerVisible()); });
    acViewMultiPanel->SetOnExecute([this] { ToggleMultipanel(); });
    acViewExpandFilemanager->SetOnExecute([this] { ExpandFileManager(); });
    acViewExpandMultipanel->SetOnExecute([this] { ExpandMultipanel(); });
    // In these calls the first argument picks the panel, true for the side panel and false for the
    // multipanel, and the second picks the limit, true for the maximum.
    acViewSetFilemanagerMinWidth->SetOnExecute([this] { TakePanelSize(true, false); });
    acViewSetFilemanagerMaxWidth->SetOnExecute([this] { TakePanelSize(true, true); });
    acViewRestoreFilemanagerWidths->SetOnExecute([this] { RestorePanelSizes(true); });
    acViewSetMultipanelMinHeight->SetOnExecute([this] { TakePanelSize(false, false); });
    acViewSetMultipanelMaxHeight->SetOnExecute([this] { TakePanelSize(false, true); });
    acViewRestoreMultipanelHeights->SetOnExecute([this] { RestorePanelSizes(false); });
    acViewFocusEditor->SetOnExecute([this] { FocusEditor(); });
    // F12's handler is the file manager page's own (it also focuses the file list).
    for (TAction* a : {acViewFileManager, acViewMultiPanel, acViewFocusEditor, acViewFocusFilemanager})
        a->SetEnabled(true);

    // Made before the page's commands look at it.
    for (QTabWidget* tabs : {pcFileManager, pcMessages})
        connect(tabs, &QTabWidget::currentChanged, this, [this, tabs] { BuildPage(tabs->currentWidget()); });
    // Qt runs slots in the order they were connected, so this one finds the page already built by
    // the slot above.
    connect(pcFileManager, &QTabWidget::currentChanged, this, [this](int index) { SidePanelPageChanged(index); });
    connect(dpFileManager, &QDockWidget::visibilityChanged, this, [this] { PanelVisibilityChanged(dpFileManager); });
    connect(dpMessages, &QDockWidget::visibilityChanged, this, [this] { PanelVisibilityChanged(dpMessages); });
    for (QDockWidget* panel : {dpFileManager, dpMessages}) {
        // Moving a panel to another edge and floating or docking it arrive as separate signals;
        // both can change which expand buttons make sense.
        connect(panel, &QDockWidget::dockLocationChanged, this, [this] { PanelDockChanged(); });
        connect(panel, &QDockWidget::topLevelChanged, this, [this] { PanelDockChanged(); });
    }
    PanelDockChanged();
    UpdateSidePanelActions();
}

// ---- page contents -------------------------------------------------------------------------

void TwTessivoMain::SetPageContent(QWidget* page, QWidget* content)
{
    // Without a layout there is nowhere to put the content, so nothing changes and the caller
    // still owns the widget.
    if (!page || !page->layout())
        return;
    // The former content is deleted at once, so pointers kept to it are no longer valid. Passing
    // the same widget again leaves it alive.
    if (QWidget* old = PageContent(page); old && old != content)
        delete old;
    // Set for a null content too, which makes PageContent return null afterwards.
    page->setProperty(kContentProperty, QVariant::fromValue<QObject*>(content));
    if (content) {
        content->setParent(page);
        page->layout()->addWidget(content);
        // Qt hides a widget when its parent changes, so it must be shown again. On a page that is
        // not current it still appears only with the page.
        content->show();
    }
}

// Keeps the builder until BuildPage asks for it. If the page is already the current one, no
// currentChanged signal will come for it, so it is built right away.
void TwTessivoMain::BuildPageWhenShown(QWidget* page, std::function<void()> build)
{
    fPageBuilders.emplace_back(page, std::move(build));
    if (page == pcFileManager->currentWidget() || page == pcMessages->currentWidget())
        BuildPage(page);
}

// Runs the waiting builder of a page, at most one per call, and does nothing when none waits.
// Callers can therefore use it freely before touching what a page holds.
void TwTessivoMain::BuildPage(QWidget* page)
{
    // Taken out first: a builder may show its page, which asks again.
    for (auto it = fPageBuilders.begin(); it != fPageBuilders.end(); ++it)
        if (it->first == page) {
            // Moved into a local because erasing the entry destroys the stored function, and
            // because the builder may itself change fPageBuilders while it runs.
            const std::function<void()> build = std::move(it->second);
            fPageBuilders.erase(it);
            build();
            // The iterator is invalid after the erase, so the loop must not go on.
            return;
        }
}

bool TwTessivoMain::PageBuilt(QWidget* page) const
{
    // A page counts as built when no builder waits for it, which includes pages that never
    // registered one.
    return std::none_of(fPageBuilders.begin(), fPageBuilders.end(), [page](const auto& b) { return b.first == page; });
}

// Gives back the widget recorded by SetPageContent as long as it is still a child of the page;
// null for a null page or one without content.
QWidget* TwTessivoMain::PageContent(QWidget* page) const
{
    if (!page)
        return nullptr;
    auto* content = qobject_cast<QWidget*>(page->property(kContentProperty).value<QObject*>());
    // A widget that went (or moved elsewhere) is no longer the content.
    return content && content->parentWidget() == page && page->children().contains(content) ? content : nullptr;
}

// ---- showing and hiding --------------------------------------------------------------------

bool TwTessivoMain::FileManagerVisible() const
{
    // isHidden asks only whether the panel itself was hidden. isVisible would also be false
    // whenever the main window is not on screen.
    return !dpFileManager->isHidden();
}

void TwTessivoMain::SetFileManagerVisible(bool value)
{
    // Slot 0 holds the side panel's chosen visibility. It is written here whatever page nbMain
    // shows, while PanelVisibilityChanged writes it on page 0 only.
    SavedBarVisibility[0] = value;
    dpFileManager->setVisible(value);
    UpdateFileManagerMenu();
}

void TwTessivoMain::ToggleMultipanel()
{
    // The multipanel can be switched only on page 0 of nbMain; elsewhere the command does nothing.
    if (nbMain->currentIndex() != 0)
        return;
    // The present hidden state is the new visible state: a hidden panel gets true and appears, a
    // shown one gets false.
    dpMessages->setVisible(dpMessages->isHidden());
    UpdateMultipanelMenu();
}

// The print preview hides both panels itself and brings back what the user had chosen, so
// its changes must not overwrite that choice.
void TwTessivoMain::PanelVisibilityChanged(QDockWidget* panel)
{
    // Once fDestroyed is set, a late signal from a panel changes neither the saved choice nor the
    // actions.
    if (fDestroyed)
        return;
    // Slot 0 belongs to the side panel and slot 4 to the multipanel. Hiding the multipanel on page
    // 0, for example, sets slot 4 to false.
    if (nbMain->currentIndex() == 0)
        SavedBarVisibility[panel == dpFileManager ? 0 : 4] = !panel->isHidden();
    if (panel == dpFileManager)
        UpdateFileManagerMenu();
    else
        UpdateMultipanelMenu();
}

// Brings the check mark and the width commands in line with the panel. The action that shows the
// panel is left enabled, as it is the way to bring a hidden panel back.
void TwTessivoMain::UpdateFileManagerMenu()
{
    const bool visible = FileManagerVisible();
    acViewFileManager->setChecked(visible);
    for (TAction* a : {acViewExpandFilemanager, acViewSetFilemanagerMinWidth, acViewSetFilemanagerMaxWidth,
                       acViewRestoreFilemanagerWidths})
        a->SetEnabled(visible);
}

// The multipanel's counterpart: its height commands are enabled only while the panel is not
// hidden.
void TwTessivoMain::UpdateMultipanelMenu()
{
    const bool visible = !dpMessages->isHidden();
    acViewMultiPanel->setChecked(visible);
    for (TAction* a : {acViewExpandMultipanel, acViewSetMultipanelMinHeight, acViewSetMultipanelMaxHeight,
                       acViewRestoreMultipanelHeights})
        a->SetEnabled(visible);
}

// Makes the side panel visible if needed and switches to the page. A widget that is not one of its
// tabs leaves the current page as it is.
void TwTessivoMain::ShowSidePanelPage(QWidget* sheet)
{
    if (!FileManagerVisible())
        SetFileManagerVisible(true);
    const int index = pcFileManager->indexOf(sheet);
    if (index >= 0)
        pcFileManager->setCurrentIndex(index);
    // Called directly because setCurrentIndex sends no signal when the page is already the current
    // one, and the caption and actions must be right in that case too.
    SidePanelPageChanged(pcFileManager->currentIndex());
}

void TwTessivoMain::ShowMultipanelPage(QWidget* sheet)
{
    if (dpMessages->isHidden()) {
        dpMessages->show();
        UpdateMultipanelMenu();
    }
    // For a widget that is not a multipanel page the index is -1; the panel has been shown by
    // then, but its current page stays.
    const int index = pcMessages->indexOf(sheet);
    if (index < 0)
        return;
    // The tab may have been hidden, and it has to be visible before it can sensibly become the
    // current one.
    pcMessages->setTabVisible(index, true);
    if (pcMessages->currentIndex() != index)
        pcMessages->setCurrentIndex(index);
}

// Puts the page's name into the panel's title, since the tabs themselves show no text. An empty
// caption leaves the former title standing.
void TwTessivoMain::SidePanelPageChanged(int index)
{
    const QString caption = SidePanelPageCaption(index);
    if (!caption.isEmpty())
        dpFileManager->setWindowTitle(caption);
    UpdateSidePanelActions();
}

// ---- sizes ---------------------------------------------------------------------------------

namespace {

// A floating panel is a window of its own and is resized directly, keeping its other dimension. A
// docked one gets its size from the main window's layout, so the request must go through
// resizeDocks, which still respects the space and limits of the neighbours.
void SetPanelSize(QMainWindow& window, QDockWidget* panel, int size, Qt::Orientation orientation)
{
    if (panel->isFloating()) {
        if (orientation == Qt::Horizontal)
            panel->resize(size, panel->height());
        else
            panel->resize(panel->width(), size);
    } else {
        window.resizeDocks({panel}, {size}, orientation);
    }
}

} // namespace

void TwTessivoMain::ExpandFileManager()
{
    if (!FileManagerVisible())
        return;
    // The new width comes from the present one and the two limits, which TakePanelSize and
    // RestorePanelSizes change.
    const int width = ExpandedPanelSize(dpFileManager->width(), FileManagerMinWidth, FileManagerMaxWidth);
    SetPanelSize(*this, dpFileManager, width, Qt::Horizontal);
}

// Changes the multipanel's height between its limits. Besides the command and its button, the file
// shelf calls it when files are dragged over a reduced panel.
void TwTessivoMain::ExpandMultipanel()
{
    if (dpMessages->isHidden())
        return;
    const int height = ExpandedPanelSize(dpMessages->height(), MultiPanelMinHeight, MultiPanelMaxHeight);
    SetPanelSize(*this, dpMessages, height, Qt::Vertical);
}

// Makes a panel's present size its lower or upper limit: the width for the side panel, the height
// for the multipanel.
void TwTessivoMain::TakePanelSize(bool fileManager, bool asMaximum)
{
    if (fileManager)
        TakePanelSizeAsLimit(dpFileManager->width(), asMaximum, FileManagerMinWidth, FileManagerMaxWidth);
    else
        TakePanelSizeAsLimit(dpMessages->height(), asMaximum, MultiPanelMinHeight, MultiPanelMaxHeight);
}

// Resets only the limits, to 190 and 444 for the width or 100 and 250 for the height. The panel
// keeps its present size until it is next expanded.
void TwTessivoMain::RestorePanelSizes(bool fileManager)
{
    if (fileManager) {
        FileManagerMinWidth = 190;
        FileManagerMaxWidth = 444;
    } else {
        MultiPanelMinHeight = 100;
        MultiPanelMaxHeight = 250;
    }
}

// Reduced means strictly below the upper limit: with a limit of 250, a height of 180 is reduced
// and one of 250 is not.
bool TwTessivoMain::MultipanelReduced() const
{
    return dpMessages->height() < MultiPanelMaxHeight;
}

// ---- dock changes ---------------------------------------------------------------------------

bool TwTessivoMain::MultipanelSideways() const
{
    // A floating panel never counts as sideways, whichever area the window still has noted for it.
    return !dpMessages->isFloating() && Sideways(dockWidgetArea(dpMessages));
}

// Shows each expand button only where its panel can grow in the direction the button works: the
// side panel at the left or right edge, the multipanel at the top or bottom.
void TwTessivoMain::PanelDockChanged()
{
    btExpandFileManager->setVisible(!dpFileManager->isFloating() && Sideways(dockWidgetArea(dpFileManager)));
    const bool sideways = MultipanelSideways();
    // The handler is set only when the character table page is built, so until then there is
    // nothing to call. That builder asks for the current state itself.
    if (OnMultipanelDocked)
        OnMultipanelDocked(sideways);
    // MultipanelSideways is false for a floating panel as well, so floating has to be tested
    // separately here.
    btExpandMultipanel->setVisible(!dpMessages->isFloating() && !sideways);
}

// ---- focus and action states ----------------------------------------------------------------

void TwTessivoMain::FocusEditor()
{
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet)
        return;
    // The tab has a text view and a hex view, and the focus goes to the one in use. The cast gives
    // both branches of the choice a common type.
    QWidget* view = ActiveIsHex() ? static_cast<QWidget*>(sheet->HexEditor()) : sheet->Editor();
    if (view && view->isEnabled())
        view->setFocus();
}

// Page 1 is the favourite folders and page 2 the favourite files. On other pages the favourites'
// actions stay as they were last set, and only the tool actions are updated.
void TwTessivoMain::UpdateSidePanelActions()
{
    const int page = pcFileManager->currentIndex();
    if (page == 1 || page == 2) {
        QListWidget* list = page == 1 ? lbFavFolders : lbFavFiles;
        // Without a selected entry the row is -1, which disables everything that needs an entry.
        const int i = list->currentRow(), n = list->count();
        const bool any = i >= 0;
        if (page == 1) {
            for (TAction* a : {acFavFolderEdit, acFavFolderDelete, acFavFolderOpen, acFavFolderGoto,
                               acFavFolderBrowser, acFavFolderFind})
                a->SetEnabled(any);
            // With three entries, row 0 allows only moving down, row 1 both directions and row 2
            // only moving up. A row of -1 fails this test as well.
            acFavFolderUp->SetEnabled(i > 0);
            acFavFolderDown->SetEnabled(any && i < n - 1);
        } else {
            for (TAction* a : {acFavFileDelete, acFavFileOpen})
                a->SetEnabled(any);
            acFavFileUp->SetEnabled(i > 0);
            acFavFileDown->SetEnabled(any && i < n - 1);
        }
    }
    UpdateToolActions();
}

// ---- clipboard history ----------------------------------------------------------------------

void TwTessivoMain::CreateClipboardPage()
{
    // The list and the history are made at once, as settings and monitoring use them before the
    // page is ever shown. Only the toolbar's buttons wait for that.
    lbClipboard = new QListWidget(tsClipboard);
    lbClipboard->setObjectName("lbClipboard");
    fClipboard = new TClipboardHistory(lbClipboard, this);
    // The delegate is given the history by reference, so the history has to be made first.
    lbClipboard->setItemDelegate(new TClipboardItemDelegate(*fClipboard, lbClipboard));
    lbClipboard->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbClipboard->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    SetPageContent(tsClipboard, lbClipboard);

    // The caption holds an umlaut in UTF-8, so it is decoded explicitly.
    cbMonitorClipboard = new QCheckBox(QString::fromUtf8("überwachen"), tbClipboard);
    cbMonitorClipboard->setObjectName("cbMonitorClipboard");
    tbClipboard->addWidget(cbMonitorClipboard);
    // Takes up the free width of the bar, which pushes the buttons added after it to the right
    // edge.
    auto* spacer = new QWidget(tbClipboard);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbClipboard->addWidget(spacer);
    // The actions are appended when the page is built, thus after the checkbox and the spacer,
    // which are already in the bar.
    BuildPageWhenShown(tsClipboard, [this] { tbClipboard->addActions({acClipboardPaste, acClipboardClear, acClipboardSave}); });
    const std::pair<TAction*, QStyle::StandardPixmap> icons[] = {
        {acClipboardPaste, QStyle::SP_ArrowLeft},
        {acClipboardClear, QStyle::SP_TrashIcon},
        {acClipboardSave, QStyle::SP_DialogSaveButton}};
    // A picture the action already has is kept; the style's own picture only fills a gap.
    for (const auto& [action, icon] : icons)
        if (action->icon().isNull())
            action->setIcon(StylePicture(icon));
    pmClipboard = new QMenu(lbClipboard);
    pmClipboard->setObjectName("pmClipboard");
    pmClipboard->addActions({acClipboardPaste, acClipboardClear, acClipboardSave});
    lbClipboard->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling list the position arrives in the viewport's coordinates, so it must be
    // mapped from the viewport and not from the list.
    connect(lbClipboard, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmClipboard->popup(lbClipboard->viewport()->mapToGlobal(p)); });
    connect(lbClipboard, &QListWidget::itemDoubleClicked, this, [this] { acClipboardPaste->Execute(); });
    // The checkbox drives the monitoring, so LoadPanelSettings only has to set the check mark to
    // start it.
    connect(cbMonitorClipboard, &QCheckBox::toggled, this, [this](bool on) { fClipboard->SetMonitoring(on); });

    acClipboardPaste->SetOnExecute([this] { ClipboardPaste(); });
    acClipboardClear->SetOnExecute([this] { fClipboard->Clear(); });
    acClipboardSave->SetOnExecute([this] { ClipboardSave(); });
    for (TAction* a : {acClipboardPaste, acClipboardClear, acClipboardSave})
        a->SetEnabled(true);
}

void TwTessivoMain::ClipboardPaste()
{
    // The list's row is used as the index into the history, so it is checked against the history's
    // own count. Nothing is inserted without an editor or into a read-only one.
    const int index = lbClipboard->currentRow();
    TCustomTxEdit* editor = ActiveTxEdit();
    if (index < 0 || index >= fClipboard->Count() || !editor || editor->ReadOnly())
        return;
    // Every line ends with a break, the last one too.
    editor->ReplaceSelectedText(fClipboard->Entry(index).Text());
    // Focus moves to the text only if it can take it; in a disabled or hidden editor the text has
    // been replaced all the same.
    if (editor->isEnabled() && editor->isVisible())
        editor->setFocus();
}

void TwTessivoMain::ClipboardSave()
{
    if (fClipboard->Count() == 0) {
        ShowMessageBox("Speichern nicht möglich",
                       "Die Aufzeichnungsliste enthält keine Daten, daher kann auch nichts gespeichert werden.",
                       mkInformation, TMessageBoxButtons{bnOk});
        return;
    }
    // MessagesSaveToFile uses the same dialog object, so the options, filter, title and name are
    // set afresh on each call.
    TkvSaveDialog& d = *dExportFile;
    d.Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
    d.ShowPlacesBar = true;
    d.DefaultExt = "txt";
    d.Filter = "Text-Dateien (*.txt)|*.txt";
    d.FilterIndex = 1;
    d.Title = "Aufzeichnungsliste der Zwischenablage speichern";
    d.FileName = "Clipboard.txt";
    // A cancelled dialog writes nothing.
    if (d.Execute())
        fClipboard->SaveToFile(d.FileName);
}

// ---- messages -------------------------------------------------------------------------------

namespace {

// Copies the messages in list order, converted from Qt's strings to the program's own encoding,
// for saving and for the new tab.
TStringList MessageLines(const QListWidget& list)
{
    TStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines.Add(QStringToAnsi(list.item(i)->text()));
    return lines;
}

} // namespace

void TwTessivoMain::CreateMessagesPage()
{
    pmMessages = new QMenu(lbMessages);
    pmMessages->setObjectName("pmMessages");
    pmMessages->addActions({acMessagesClear, acMessagesSaveToFile, acMessagesCopyInNewTab});
    lbMessages->setContextMenuPolicy(Qt::CustomContextMenu);
    // The states are refreshed before the menu opens, so that its commands match the list as it is
    // at that moment.
    connect(lbMessages, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        UpdateMessagesPopup();
        pmMessages->popup(lbMessages->viewport()->mapToGlobal(p));
    });
    // Covers the menu being opened in some other way than by the right click above.
    connect(pmMessages, &QMenu::aboutToShow, this, [this] { UpdateMessagesPopup(); });
    acMessagesClear->SetOnExecute([this] { lbMessages->clear(); });
    acMessagesSaveToFile->SetOnExecute([this] { MessagesSaveToFile(); });
    acMessagesCopyInNewTab->SetOnExecute([this] { MessagesCopyInNewTab(); });
    UpdateMessagesPopup();
}

// All three commands work on existing messages, so they are enabled together as soon as there is
// one.
void TwTessivoMain::UpdateMessagesPopup()
{
    const bool any = lbMessages->count() > 0;
    for (TAction* a : {acMessagesClear, acMessagesSaveToFile, acMessagesCopyInNewTab})
        a->SetEnabled(any);
}

void TwTessivoMain::MessagesSaveToFile()
{
    TkvSaveDialog& d = *dExportFile;
    d.Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
    d.DefaultExt = "txt";
    d.Filter = "Textdateien (*.txt)|*.txt|Protokolldateien (*.log)|*.log|Alle Dateien (*.*)|*.*";
    d.FilterIndex = 1;
    d.Title = "Mitteilungen speichern";
    // The dialog is shared, so without this it could propose the name left by ClipboardSave, such
    // as "Clipboard.txt".
    d.FileName.clear();
    if (d.Execute())
        MessageLines(*lbMessages).SaveToFile(d.FileName);
}

void TwTessivoMain::MessagesCopyInNewTab()
{
    // Collected before the new document is made, so that the copy holds the messages as they stood
    // when the command was given.
    const TStringList lines = MessageLines(*lbMessages);
    NewDocument();
    // The new tab is not handed back by NewDocument but picked up as the active editor tab; if
    // there is none, nothing is copied.
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet)
        return;
    std::string text = lines.Text();
    // Text ends each line with a break of two characters: the lines "A" and "B" give six
    // characters, cut here to four. The test keeps the unsigned size from wrapping around when
    // there are no messages.
    if (text.size() >= 2)
        text.resize(text.size() - 2); // joined, no break after the last line
    sheet->Editor()->ReplaceBufferText(text);
    // Filling in the text must not make the fresh tab count as changed by the user.
    sheet->Editor()->SetModified(false);
}

// ---- settings ------------------------------------------------------------------------------

void TwTessivoMain::LoadPanelSettings()
{
    // Only a height above 0 is taken over: a stored 260 stays 260, while 0 or a negative value
    // becomes 200.
    const int divider = ReadSetting(*fSettings, editor::FileManagerDivider);
    spFileManagerTree->SetHeight(divider > 0 ? divider : 200);
    ShowFavourites();
    // Qt sends toggled only when the state really changes, so restoring an unchecked box that is
    // already unchecked does not call SetMonitoring.
    cbMonitorClipboard->setChecked(ReadSetting(*fSettings, options::MonitorClipboard));
}

void TwTessivoMain::SavePanelSettings()
{
    WriteSetting(*fSettings, editor::FileManagerDivider, spFileManagerTree->height());
    WriteSetting(*fSettings, options::MonitorClipboard, cbMonitorClipboard->isChecked());
    // Stops the history directly and leaves the check mark alone. The user's choice has been
    // stored above and would be stored the same way by a further call.
    fClipboard->SetMonitoring(false);
}

// ---- file manager page ---------------------------------------------------------------------

namespace {

// A layout without margins, so that a single widget fills its pane. Constructing it with the
// widget installs it there and gives the widget ownership.
QVBoxLayout* FillingLayout(QWidget* w)
{
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}


// The last entry of a folder's name, the slashes it ends in aside: empty for "/".
std::string LastComponent(const std::string& path) { return BaseNameOf(WithoutTrailingSlash(path)); }

} // namespace

namespace {

// Runs shown each time its widget is shown, before the widget's own handler.
class TOnShow : public QObject {
public:
    // The widget becomes the parent, so the object lives as long as the widget and the caller need
    // not keep a pointer to it.
    TOnShow(QWidget* widget, std::function<void()> shown) : QObject(widget), shown_(std::move(shown))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            shown_();
        // The event is only watched, never consumed, so the widget still handles its own showing.
        return false;
    }

private:
    std::function<void()> shown_;
};

} // namespace

// Builds the page from a folder tree above a file list, in two panes with a divider. The tree
// leads: selecting a folder there makes the list follow, and the filter box decides which files
// the list shows.
void TwTessivoMain::CreateFileManagerPage()
{
    auto* split = new TDCSplitterPanel;
    split->setObjectName("spFileManager");
    // Ended by the call to Loaded below, after the panes have been aligned and filled.
    split->BeginLoading();
    spFileManagerTree = new TDCSplitterPanel(split);
    spFileManagerTree->setObjectName("spFileManagerTree");
    auto* listPane = new TDCSplitterPanel(split);
    listPane->setObjectName("spFileManagerList");
    for (TDCSplitterPanel* p : {spFileManagerTree, listPane}) {
        p->SetSplitterSize(3);
        p->SetMinSize(30);
    }
    // The tree's pane keeps a height of its own, the one LoadPanelSettings and SavePanelSettings
    // restore and store; the list's pane takes what is left.
    spFileManagerTree->SetAlign(alTop);
    listPane->SetAlign(alClient);
    vetTreeView = new TShellTreeView(spFileManagerTree);
    vetTreeView->setObjectName("vetTreeView");
    FillingLayout(spFileManagerTree)->addWidget(vetTreeView);
    velListView = new TShellListView(listPane);
    velListView->setObjectName("velListView");
    FillingLayout(listPane)->addWidget(velListView);
    split->Loaded();
    SetPageContent(tsFileManager, split);

    velListView->SetShowHidden(true);
    velListView->SetViewStyle(vsList);
    velListView->SetDblClickMode(dmApplication);
    // Asked for each entry while the list reads a folder, so a changed filter takes effect only
    // after a refresh.
    velListView->OnEnumFolder = [this](bool isFolder, const std::string& name) {
        return FileManagerAccepts(isFolder, name);
    };
    velListView->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { FileManagerKeyDown(key); };
    velListView->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int, int) {
        FileManagerMouseDown(button, shift);
    };
    vetTreeView->OnChange = [this](TObject*) {
        const std::string folder = vetTreeView->SelectedPath();
        // Without a selected folder, the last known path and the list stay as they are.
        if (folder.empty())
            return;
        fFolderTreePath = folder;
        // BrowseFolderTree sends the list to the folder itself, so this comparison avoids reading
        // the same folder again.
        if (velListView->RootFolder() != folder)
            velListView->BrowseTo(folder);
    };

    // Makes up for the browsing BrowseFolderTree put off while the tree was hidden. The flag is
    // cleared as it is read, so one request is made up for once, and Qt already counts the tree as
    // visible here, so it is not put off again.
    new TOnShow(vetTreeView, [this] {
        if (std::exchange(fFolderTreePending, false))
            BrowseFolderTree(fFolderTreePath);
    });

    tbFileManager->addActions({acViewRefresh, acViewSyncManager});
    if (acViewRefresh->icon().isNull())
        acViewRefresh->setIcon(StylePicture(QStyle::SP_BrowserReload));
    if (acViewSyncManager->icon().isNull())
        acViewSyncManager->setIcon(StylePicture(QStyle::SP_FileDialogToParent));
    // Comes with every change of the filter, by the user or by code such as FavFolderGoto, and has
    // the list ask FileManagerAccepts again.
    connect(cbFileManagerFilters, &QComboBox::currentIndexChanged, this, [this] { velListView->Refresh(); });
    // Comes only when the user picks an entry, so a filter set by code does not move the focus.
    connect(cbFileManagerFilters, &QComboBox::activated, this, [this] { FocusEditor(); });

    acViewRefresh->SetOnExecute([this] { RefreshFileManager(); });
    acViewSyncManager->SetOnExecute([this] { SyncFileManager(); });
    // The page must be shown before the focus is set, because FocusFileList passes over a view
    // that is not visible.
    acViewFocusFilemanager->SetOnExecute([this] {
        ShowSidePanelPage(tsFileManager);
        FocusFileList();
    });
    acViewRefresh->SetEnabled(true);
}

void TwTessivoMain::BrowseFolderTree(const std::string& folder)
{
    // Remembered even when the browsing is put off; the tree takes its path from here when it is
    // shown, and FavFolderAdd falls back on it.
    fFolderTreePath = folder;
    // A tree not shown reads the folders on the way when it is shown: the side panel may be
    // hidden, and at start the window browses to the last folder before the start-up's own.
    fFolderTreePending = vetTreeView && !vetTreeView->isVisible();
    if (vetTreeView && !folder.empty() && !fFolderTreePending) {
        vetTreeView->BrowseTo(folder);
        velListView->BrowseTo(folder);
        // The folders above fill in later and push the selected one out of sight.
        QTimer::singleShot(300, vetTreeView, [tree = vetTreeView] {
            // The selection may have changed or gone during the delay, so the current index is
            // asked for only now. The tree is also the timer's context, so the call is dropped if
            // the tree is destroyed first.
            if (tree->currentIndex().isValid())
                tree->scrollTo(tree->currentIndex());
        });
    }
}

// Files only; with a highlighter's entry chosen, only the files its masks name.
bool TwTessivoMain::FileManagerAccepts(bool isFolder, const std::string& fileName) const
{
    if (isFolder)
        return false;
    // No entry, the first entry and any entry whose data is not above 0 let all files through;
    // only the others are checked against their masks.
    const int entry = cbFileManagerFilters->currentIndex();
    if (entry <= 0 || cbFileManagerFilters->itemData(entry).toInt() <= 0)
        return true;
    return FileMatchesMasks(FilterEntryMasks(cbFileManagerFilters, entry), fileName);
}

void TwTessivoMain::FileManagerKeyDown(uint16_t& key)
{
    if (key != VK_RETURN)
        return;
    // The parameter is a reference, and setting it to 0 uses up the key press, even if no file is
    // opened afterwards.
    key = 0;
    const std::string path = velListView->SelectedPath();
    // The selected path may be empty or not name a file; only a regular file is opened.
    if (IsRegularFile(path))
        OpenFile(path, false);
}

// Shift+double-click opens the file in the hex view.
void TwTessivoMain::FileManagerMouseDown(TMouseButton button, TShiftState shift)
{
    // Reacts to the left button's double-click alone, so single clicks keep their usual meaning in
    // the list.
    if (button != mbLeft || !shift.Contains(ssDouble))
        return;
    const std::string path = velListView->SelectedPath();
    if (IsRegularFile(path))
        OpenFile(path, shift.Contains(ssShift));
}

void TwTessivoMain::RefreshFileManager()
{
    vetTreeView->Refresh();
    velListView->Refresh();
}

// Takes the folder from the active tab: a browser tab gives the one it shows, an editor tab the
// one its file lies in. Other tabs change nothing.
void TwTessivoMain::SyncFileManager()
{
    TkvTabSheet* sheet = ActiveSheet();
    if (auto* browser = dynamic_cast<TFileManagerTabSheet*>(sheet)) {
        const std::string folder = browser->CurrentFolder();
        if (!folder.empty())
            BrowseFolderTree(folder);
        // A browser tab ends here even when it has no folder, since it has no file to fall back
        // on.
        return;
    }
    if (!sheet || sheet->Kind() != tkEditor)
        return;
    TEditorTabSheet* editor = ActiveEditorSheet();
    // A document without a file name lies in no folder, so there is nowhere to go.
    if (!editor || editor->FileName().empty())
        return;
    const std::string folder = FolderNameOf(editor->FileName(), "");
    if (!folder.empty())
        BrowseFolderTree(folder);
}

// The focus goes to the view inside the list widget, and only when that view can take it.
void TwTessivoMain::FocusFileList()
{
    QAbstractItemView* view = velListView->View();
    if (view && view->isEnabled() && view->isVisible())
        view->setFocus();
}

// ---- favourites pages ----------------------------------------------------------------------

namespace {

// The entry an item of the favourite lists stands for, as the lists hold it.
constexpr int kFavEntryRole = Qt::UserRole;

// Long entries are shortened by the delegate, so no horizontal scroll bar is needed. Equal row
// heights let Qt measure one row instead of all.
QListWidget* NewFavList(QWidget* page, const char* name)
{
    auto* list = new QListWidget(page);
    list->setObjectName(name);
    list->setItemDelegate(new TElidingItemDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    return list;
}

// Files dropped from the shell onto the favourite files: copied, never moved.
class TFavFilesDropTarget : public QObject {
public:
    TFavFilesDropTarget(QListWidget* list, std::function<void(const std::vector<std::string>&)> dropped)
        : QObject(list), dropped_(std::move(dropped))
    {
        list->setAcceptDrops(true);
        list->viewport()->setAcceptDrops(true);
        // Drag events of a scrolling list arrive at its viewport, so the filter is installed there
        // and not on the list.
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // All other events go on to the list unchanged.
        if (e->type() != QEvent::DragEnter && e->type() != QEvent::DragMove && e->type() != QEvent::Drop)
            return false;
        // Qt derives the enter and move events from the drop event, so the cast holds for all
        // three types.
        auto* drop = static_cast<QDropEvent*>(e);
        // Web links and the like are passed over: a drag of two files and one link yields the two
        // files.
        std::vector<std::string> files;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                files.push_back(QStringToFileName(url.toLocalFile()));
        // Refused when there is no local file or the source does not offer copying. The event
        // still counts as handled, so the list's own drop code cannot accept it after all.
        if (files.empty() || !(drop->possibleActions() & Qt::CopyAction)) {
            drop->ignore();
            return true;
        }
        // The source is told that the files were copied, even if it proposed a move, so it has no
        // reason to remove them.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Entering and moving only answer whether a drop would be taken; the files are handed over
        // on the drop itself.
        if (e->type() == QEvent::Drop)
            dropped_(files);
        return true;
    }

private:
    std::function<void(const std::vector<std::string>&)> dropped_;
};

} // namespace

// The lists exist from the start, because ShowFavourites fills them when the settings are loaded.
// Only the toolbars wait until their pages are shown.
void TwTessivoMain::CreateFavouritePages()
{
    lbFavFolders = NewFavList(tsFavFolders, "lbFavFolders");
    SetPageContent(tsFavFolders, lbFavFolders);
    lbFavFiles = NewFavList(tsFavFiles, "lbFavFiles");
    SetPageContent(tsFavFiles, lbFavFiles);
    // The callback runs inside a Qt event handler, which exceptions must not leave, so the work is
    // done under RunReportingFailures.
    new TFavFilesDropTarget(lbFavFiles, [this](const std::vector<std::string>& files) {
        RunReportingFailures([&] { AddFavouriteFiles(files); });
    });

    const std::pair<TAction*, QStyle::StandardPixmap> icons[] = {
        {acFavFolderAdd, QStyle::SP_FileDialogNewFolder}, {acFavFolderEdit, QStyle::SP_FileDialogDetailedView},
        {acFavFolderDelete, QStyle::SP_TrashIcon},        {acFavFolderOpen, QStyle::SP_DialogOpenButton},
        {acFavFolderGoto, QStyle::SP_DirOpenIcon},        {acFavFolderBrowser, QStyle::SP_DirHomeIcon},
        {acFavFolderFind, QStyle::SP_FileDialogContentsView}, {acFavFolderUp, QStyle::SP_ArrowUp},
        {acFavFolderDown, QStyle::SP_ArrowDown},          {acFavFileAdd, QStyle::SP_FileIcon},
        {acFavFileDelete, QStyle::SP_TrashIcon},          {acFavFileOpen, QStyle::SP_DialogOpenButton},
        {acFavFileUp, QStyle::SP_ArrowUp},                {acFavFileDown, QStyle::SP_ArrowDown}};
    // As on the clipboard page, a picture already set on the action wins over the style's.
    for (const auto& [action, icon] : icons)
        if (action->icon().isNull())
            action->setIcon(StylePicture(icon));

    // A bar's pictures are read (and matched to its ground) as its buttons come: when the page
    // is first shown.
    BuildPageWhenShown(tsFavFolders, [this] {
        tbFavFolders->addActions({acFavFolderAdd, acFavFolderEdit, acFavFolderDelete});
        tbFavFolders->addSeparator();
        tbFavFolders->addActions({acFavFolderOpen, acFavFolderGoto, acFavFolderBrowser, acFavFolderFind});
        tbFavFolders->addSeparator();
        tbFavFolders->addActions({acFavFolderUp, acFavFolderDown});
    });
    BuildPageWhenShown(tsFavFiles, [this] {
        tbFavFiles->addActions({acFavFileAdd, acFavFileDelete});
        tbFavFiles->addSeparator();
        tbFavFiles->addAction(acFavFileOpen);
        tbFavFiles->addSeparator();
        tbFavFiles->addActions({acFavFileUp, acFavFileDown});
    });

    pmFavFolders = new QMenu(lbFavFolders);
    pmFavFolders->setObjectName("pmFavFolders");
    pmFavFolders->addActions({acFavFolderAdd, acFavFolderEdit, acFavFolderDelete});
    pmFavFolders->addSeparator();
    pmFavFolders->addActions({acFavFolderOpen, acFavFolderGoto, acFavFolderBrowser, acFavFolderFind});
    pmFavFiles = new QMenu(lbFavFiles);
    pmFavFiles->setObjectName("pmFavFiles");
    pmFavFiles->addActions({acFavFileAdd, acFavFileDelete, acFavFileOpen});
    for (auto [list, menu] : {std::pair{lbFavFolders, pmFavFolders}, std::pair{lbFavFiles, pmFavFiles}}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // The init captures copy the pointers out of the structured binding, whose names cannot be
        // captured directly before C++20.
        connect(list, &QWidget::customContextMenuRequested, this,
                [list = list, menu = menu](const QPoint& p) { menu->popup(list->viewport()->mapToGlobal(p)); });
        // Which entry is selected decides whether it can be moved up or down, so each change of
        // row updates the actions.
        connect(list, &QListWidget::currentRowChanged, this, [this] { UpdateSidePanelActions(); });
    }
    connect(lbFavFolders, &QListWidget::itemDoubleClicked, this, [this] { acFavFolderGoto->Execute(); });
    connect(lbFavFiles, &QListWidget::itemDoubleClicked, this, [this] { acFavFileOpen->Execute(); });

    // Binds and enables in one step. UpdateSidePanelActions later disables what needs a selected
    // entry when there is none.
    auto bind = [](TAction* a, std::function<void()> f) {
        a->SetOnExecute(std::move(f));
        a->SetEnabled(true);
    };
    bind(acFavFolderAdd, [this] { FavFolderAdd(); });
    bind(acFavFolderEdit, [this] { FavFolderEdit(); });
    // fFavourites is looked up only when the command runs, not when it is bound here.
    bind(acFavFolderDelete, [this] { FavRemove(lbFavFolders, fFavourites->Folders()); });
    bind(acFavFolderOpen, [this] { FavFolderOpen(); });
    bind(acFavFolderGoto, [this] { FavFolderGoto(); });
    bind(acFavFolderBrowser, [this] {
        std::string folder, title;
        int filter = 0;
        // The entry may name a folder that has since been removed, in which case no tab is opened.
        if (SelectedFavFolder(folder, title, filter) >= 0 && IsFolder(folder))
            OpenFileBrowserTab(folder, filter);
    });
    bind(acFavFolderFind, [this] {
        std::string folder, title;
        int filter = 0;
        if (SelectedFavFolder(folder, title, filter) >= 0)
            NewFindFilesTab(folder, filter);
    });
    // The last argument is the step in rows, -1 for up and 1 for down.
    bind(acFavFolderUp, [this] { FavMove(lbFavFolders, fFavourites->Folders(), -1); });
    bind(acFavFolderDown, [this] { FavMove(lbFavFolders, fFavourites->Folders(), 1); });
    bind(acFavFileAdd, [this] { FavFileAdd(); });
    bind(acFavFileDelete, [this] { FavRemove(lbFavFiles, fFavourites->Files()); });
    bind(acFavFileOpen, [this] { FavFileOpen(); });
    bind(acFavFileUp, [this] { FavMove(lbFavFiles, fFavourites->Files(), -1); });
    bind(acFavFileDown, [this] { FavMove(lbFavFiles, fFavourites->Files(), 1); });
}

// Writes one entry into a row, making the item if the row does not exist yet. The same method thus
// serves appending, editing and exchanging entries.
void TwTessivoMain::SetFavItem(QListWidget* list, int row, const std::string& entry, bool folder)
{
    QListWidgetItem* item = list->item(row);
    if (!item) {
        item = new QListWidgetItem;
        list->insertItem(row, item);
    }
    // A folder's row shows only the title taken from the entry; a file's row shows the whole
    // entry.
    if (folder) {
        std::string title, path;
        int filter = 0;
        SplitFavFolder(entry, title, path, filter);
        item->setText(FileNameToDisplay(title));
        item->setData(TElidingItemDelegate::kElideRole, path.find('/') != std::string::npos);
    } else {
        item->setText(FileNameToDisplay(entry));
        item->setData(TElidingItemDelegate::kElideRole, true);
    }
    // A folder's tooltip is the part before the first bar: "/srv/docs|Docs|2" gives "/srv/docs".
    // Without a bar the whole entry is used.
    item->setToolTip(FileNameToolTip(folder ? entry.substr(0, entry.find('|')) : entry));
    // The unchanged entry is kept with the item, because the text shown does not identify it;
    // ShowFavourites compares this value to find the selection again.
    item->setData(kFavEntryRole, QByteArray::fromStdString(entry));
}

// Shown again after the lists took in another instance's entries, the entries selected stay so.
void TwTessivoMain::ShowFavourites()
{
    const auto refill = [this](QListWidget* list, const TStrings& entries, bool folders) {
        // The selected entry and its row are copied first, because clearing the list destroys its
        // items.
        const QListWidgetItem* current = list->currentItem();
        const QVariant selected = current ? current->data(kFavEntryRole) : QVariant();
        const int row = list->currentRow();
        list->clear();
        for (int i = 0; i < entries.Count(); ++i)
            SetFavItem(list, i, entries[i], folders);
        if (!selected.isValid())
            return;
        // Looks the entry up by value, as it may now stand in another row; of equal entries the
        // first is selected.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(kFavEntryRole) == selected) {
                list->setCurrentRow(i);
                return;
            }
        // The entry is gone, so the selection stays near its old place: row 4 with three entries
        // left becomes row 2. An empty list gives -1, no selection.
        list->setCurrentRow(std::min(row, list->count() - 1));
    };
    // Without favourites to read from, both lists are simply emptied.
    if (!fFavourites) {
        lbFavFolders->clear();
        lbFavFiles->clear();
        return;
    }
    refill(lbFavFolders, fFavourites->Folders(), true);
    refill(lbFavFiles, fFavourites->Files(), false);
    UpdateSidePanelActions();
}

// The selected entry's parts, its filter index never below 0; the row, -1 when none.
int TwTessivoMain::SelectedFavFolder(std::string& folder, std::string& title, int& filterIndex) const
{
    const int row = lbFavFolders->currentRow();
    // The three results are left untouched in this case, so callers must check for -1 before they
    // use them.
    if (row < 0 || row >= fFavourites->Folders().Count())
        return -1;
    SplitFavFolder(fFavourites->Folders()[row], title, folder, filterIndex);
    filterIndex = std::max(0, filterIndex);
    return row;
}

namespace {

// Joins the parts in the stored form: "/srv/docs", "Docs" and 2 give "/srv/docs|Docs|2".
// SelectedFavFolder and SetFavItem take such entries apart again with SplitFavFolder.
std::string FavFolderEntry(const std::string& folder, const std::string& title, int filterIndex)
{
    return folder + "|" + title + "|" + std::to_string(filterIndex);
}

// The filter names in combo order, so that an index means the same filter in the dialog as in the
// combo.
TStringList ComboTexts(const QComboBox& combo)
{
    TStringList names;
    for (int i = 0; i < combo.count(); ++i)
        names.Add(QStringToAnsi(combo.itemText(i)));
    return names;
}

} // namespace

void TwTessivoMain::FavFolderAdd()
{
    // The tree may have no selection, for instance when it has not been shown yet; the last folder
    // asked for is then proposed.
    std::string folder = vetTreeView->SelectedPath();
    if (folder.empty())
        folder = fFolderTreePath;
    std::string title = LastComponent(folder);
    int filter = cbFileManagerFilters->currentIndex();
    TwFavFolderEdit dialog(this);
    // What stands in title, folder and filter after the dialog goes into the entry; cancelling
    // ends here, before anything is changed.
    if (!dialog.Execute(title, folder, filter, ComboTexts(*cbFileManagerFilters)))
        return;
    TStrings& entries = fFavourites->Folders();
    entries.Add(FavFolderEntry(folder, title, filter));
    // The new entry is the last one, so its index is also the row to append to the list. Both must
    // keep the same order, since rows are used as indexes.
    SetFavItem(lbFavFolders, entries.Count() - 1, entries[entries.Count() - 1], true);
    lbFavFolders->setCurrentRow(entries.Count() - 1);
    UpdateSidePanelActions();
    SaveFavourites();
}

void TwTessivoMain::FavFolderEdit()
{
    std::string folder, title;
    int filter = 0;
    const int row = SelectedFavFolder(folder, title, filter);
    if (row < 0)
        return;
    // A title that merely repeats the path is replaced by the folder's last name as a more useful
    // proposal.
    if (title == folder)
        title = LastComponent(folder);
    TwFavFolderEdit dialog(this);
    if (!dialog.Execute(title, folder, filter, ComboTexts(*cbFileManagerFilters)))
        return;
    // Replaces the entry in its place, so the order of the favourites does not change.
    fFavourites->Folders().Put(row, FavFolderEntry(folder, title, filter));
    SetFavItem(lbFavFolders, row, fFavourites->Folders()[row], true);
    lbFavFolders->setCurrentRow(row);
    SaveFavourites();
}

// The dialog counts its filters from 1, the combo from 0; dOpen keeps its own folder and filter.
void TwTessivoMain::FavFolderOpen()
{
    std::string folder, title;
    int filter = 0;
    if (SelectedFavFolder(folder, title, filter) < 0)
        return;
    const std::string oldFolder = dOpen->InitialDir;
    const int oldFilter = dOpen->FilterIndex;
    const int filters = static_cast<int>(KvQtNameFilters(dOpen->Filter).size());
    dOpen->InitialDir = folder;
    // The filter is kept within the dialog's own: of five filters, entry 2 becomes 3 and entry 9
    // becomes 5. With none at all the result is 1.
    dOpen->FilterIndex = std::min(filter, std::max(0, filters - 1)) + 1;
    // Runs on every way out of the method, an exception included, so the borrowed dialog gets its
    // values back.
    TScopeGuard restore([&] {
        dOpen->InitialDir = oldFolder;
        dOpen->FilterIndex = oldFilter;
    });
    ShowOpenDialog(false);
}

void TwTessivoMain::FavFolderGoto()
{
    std::string folder, title;
    int filter = 0;
    if (SelectedFavFolder(folder, title, filter) < 0 || !IsFolder(folder))
        return;
    // Set before the browsing, so that the folder is read with the right filter. An index beyond
    // the combo's entries leaves the current filter as it is.
    if (filter < cbFileManagerFilters->count())
        cbFileManagerFilters->setCurrentIndex(filter);
    // The page must be shown first: BrowseFolderTree puts its work off while the tree is hidden,
    // and the scrolling below needs the folder selected.
    ShowSidePanelPage(tsFileManager);
    BrowseFolderTree(folder);
    vetTreeView->ScrollSelectedToTop();
}

void TwTessivoMain::FavFileAdd()
{
    // Proposes the current document's file, but only when the active tab is itself that editor
    // tab.
    if (TEditorTabSheet* sheet = ActiveEditorSheet(); sheet && ActiveSheet() == sheet)
        dOpen->FileName = sheet->FileName();
    if (!dOpen->Execute())
        return;
    // Only the first chosen file is added; the plain file name serves when the dialog's list is
    // empty.
    const std::string file = dOpen->Files().Count() > 0 ? dOpen->Files()[0] : dOpen->FileName;
    if (file.empty())
        return;
    AddFavouriteFiles({file});
    lbFavFiles->setCurrentRow(lbFavFiles->count() - 1);
    UpdateSidePanelActions();
}

// Appends the files in the order given, for the dialog as well as for a drop. Entries are not
// compared, so a file already listed gets another row.
void TwTessivoMain::AddFavouriteFiles(const std::vector<std::string>& fileNames)
{
    TStrings& files = fFavourites->Files();
    for (const std::string& file : fileNames) {
        files.Add(file);
        SetFavItem(lbFavFiles, files.Count() - 1, file, false);
    }
    UpdateSidePanelActions();
    // Stored once after the loop and not for each file.
    SaveFavourites();
}

void TwTessivoMain::FavFileOpen()
{
    const int row = lbFavFiles->currentRow();
    if (row < 0 || row >= fFavourites->Files().Count())
        return;
    // A copy, so the path stays valid even if opening the file changes the list of favourites.
    const std::string file = fFavourites->Files()[row];
    // Only the last suffix counts, in any case: "Plan.VYJ" opens as a project, "plan.vyj.bak" as
    // an ordinary file.
    const QString suffix = QFileInfo(FileNameToQString(file)).suffix().toLower();
    if (suffix == "vyj")
        OpenProjectFile(file);
    else
        OpenFile(file, false);
}

// The widget and the entries must belong together and have the same order, because one row number
// is used for both.
void TwTessivoMain::FavRemove(QListWidget* list, TStrings& entries)
{
    const int row = list->currentRow();
    if (row < 0 || row >= entries.Count())
        return;
    entries.Delete(row);
    // takeItem only detaches the item and hands it to the caller, so it has to be deleted here.
    delete list->takeItem(row);
    // The next entry moves up into the freed row and is selected. After removing the last of
    // three, row 2, the selection goes to row 1.
    if (entries.Count() > 0)
        list->setCurrentRow(std::min(row, entries.Count() - 1));
    UpdateSidePanelActions();
    SaveFavourites();
}

// Swaps the selected entry with its neighbour. At either end the neighbour's index falls outside
// the list, for instance row 0 with a step of -1, and nothing happens.
void TwTessivoMain::FavMove(QListWidget* list, TStrings& entries, int delta)
{
    const int row = list->currentRow(), other = row + delta;
    if (row < 0 || other < 0 || other >= entries.Count())
        return;
    entries.Exchange(row, other);
    // The list itself tells which kind of entry it holds, and folder entries have to be split for
    // display.
    const bool folders = list == lbFavFolders;
    SetFavItem(list, row, entries[row], folders);
    SetFavItem(list, other, entries[other], folders);
    // The items stay where they are and only their contents were rewritten, so the selection has
    // to move along with the entry. Repeating the command then moves the same entry on.
    list->setCurrentRow(other);
    UpdateSidePanelActions();
    SaveFavourites();
}
