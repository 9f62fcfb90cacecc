// The side panel and the multipanel: showing, sizes, dock changes, page captions, the pages'
// contents and the enabled states of their commands.
#include "app/vy_main.h"
#include "app/vy_clipHistory.h"
#include "app/vy_panels.h"
#include "app/vy_settings.h"
#include "app/vy_tabs.h"
#include "editor/TxEdit.h"
#include "platform/CodePage.h"
#include "platform/MPHexEditor.h"
#include "shared/kl_fodlg.h"
#include "shared/kl_ini.h"
#include "shared/kl_msgbx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace vy_settings;

namespace {

// Name of the dynamic property through which a page remembers its content widget; SetPageContent
// writes it and PageContent reads it.
const char* const kContentProperty = "tsvoPageContent";

// Builds the corner button of a tab widget. With MenuButtonPopup the main part emits clicked and
// the small arrow opens the action's menu, so the caller still has to connect clicked. The button
// points right unless the caller changes it.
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

// True for the two areas where a dock's width is the size the user can drag; top, bottom and no
// area give false.
bool Sideways(Qt::DockWidgetArea area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

} // namespace

// Fills the pages and creates the expand buttons. It has to run before ConnectPanelCommands, which
// ends in PanelDockChanged and uses both buttons there, and before LoadPanelSettings, which uses
// the checkbox made by CreateClipboardPage.
void TwTessivoMain::CreatePanelPages()
{
    // The side panel's tabs show pictures only; the caption names the page instead.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_DirOpenIcon,       QStyle::SP_DirLinkIcon,
                                            QStyle::SP_FileLinkIcon,      QStyle::SP_ComputerIcon,
                                            QStyle::SP_FileDialogListView, QStyle::SP_FileDialogContentsView};
    // Icons go by tab position, so a change in the page order needs the same change in the array;
    // the bound of 6 is its length.
    for (int i = 0; i < pcFileManager->count() && i < 6; ++i) {
        pcFileManager->setTabIcon(i, style()->standardIcon(icons[i]));
        // The tooltip has to take the text before the next line clears it.
        pcFileManager->setTabToolTip(i, pcFileManager->tabText(i));
        pcFileManager->setTabText(i, QString());
    }
    pcFileManager->setUsesScrollButtons(false);
    pcFileManager->setIconSize(QSize(16, 16));
    pcFileManager->tabBar()->setStyleSheet("QTabBar::tab { width: 24px; padding: 2px 0px; }");
    // The sizes the user switches between may lie below what the pages would ask for.
    pcFileManager->setMinimumWidth(100);
    pcMessages->setMinimumHeight(40);
    // The filter box takes the toolbar's width beside its two buttons.
    cbFileManagerFilters->setMinimumWidth(60);
    cbFileManagerFilters->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A page without content yet keeps its toolbar at the top.
    for (QTabWidget* tabs : {pcFileManager, pcMessages})
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            bool hasContent = false;
            // Toolbars do not count as content, and layout items without a widget, such as
            // spacers, are skipped.
            for (int j = 0; j < page->layout()->count(); ++j)
                if (QWidget* w = page->layout()->itemAt(j)->widget(); w && !qobject_cast<QToolBar*>(w))
                    hasContent = true;
            // The filler is registered as content, so a later SetPageContent for the same page
            // deletes it instead of adding a second widget beneath it.
            if (!hasContent)
                SetPageContent(page, new QWidget);
        }
    CreateClipboardPage();
    CreateMessagesPage();
    btExpandFileManager = NewExpandButton(pcFileManager, "btExpandFileManager", acViewExpandFilemanager);
    btExpandMultipanel = NewExpandButton(pcMessages, "btExpandMultipanel", acViewExpandMultipanel);
    btExpandMultipanel->setArrowType(Qt::UpArrow);
    // A click executes the action, so the button runs the handler that ConnectPanelCommands
    // installs.
    connect(btExpandFileManager, &QToolButton::clicked, this, [this] { acViewExpandFilemanager->Execute(); });
    connect(btExpandMultipanel, &QToolButton::clicked, this, [this] { acViewExpandMultipanel->Execute(); });
}

// Installs the command handlers first, then ties the docks' signals to the update methods. The two
// calls at the end set the starting state, because the signals report changes only.
void TwTessivoMain::ConnectPanelCommands()
{
    acViewFileManager->SetOnExecute([this] { SetFileManagerVisible(!FileManagerVisible()); });
    acViewMultiPanel->SetOnExecute([this] { ToggleMultipanel(); });
    acViewExpandFilemanager->SetOnExecute([this] { ExpandFileManager(); });
    acViewExpandMultipanel->SetOnExecute([this] { ExpandMultipanel(); });
    acViewSetFilemanagerMinWidth->SetOnExecute([this] { TakePanelSize(true, false); });
    acViewSetFilemanagerMaxWidth->SetOnExecute([this] { TakePanelSize(true, true); });
    acViewRestoreFilemanagerWidths->SetOnExecute([this] { RestorePanelSizes(true); });
    acViewSetMultipanelMinHeight->SetOnExecute([this] { TakePanelSize(false, false); });
    acViewSetMultipanelMaxHeight->SetOnExecute([this] { TakePanelSize(false, true); });
    acViewRestoreMultipanelHeights->SetOnExecute([this] { RestorePanelSizes(false); });
    acViewFocusEditor->SetOnExecute([this] { FocusEditor(); });
    acViewFocusFilemanager->SetOnExecute([this] { ShowSidePanelPage(tsFileManager); });
    // These four show a panel or move the focus, so they must work while a panel is hidden. The
    // size commands follow the visibility instead, through UpdateFileManagerMenu and
    // UpdateMultipanelMenu.
    for (TAction* a : {acViewFileManager, acViewMultiPanel, acViewFocusEditor, acViewFocusFilemanager})
        a->SetEnabled(true);

    connect(pcFileManager, &QTabWidget::currentChanged, this, [this](int index) { SidePanelPageChanged(index); });
    // The signal's own flag is ignored: it also turns false when a dock is merely covered by
    // another one tabbed with it, which isHidden does not count as hidden.
    connect(dpFileManager, &QDockWidget::visibilityChanged, this, [this] { PanelVisibilityChanged(dpFileManager); });
    connect(dpMessages, &QDockWidget::visibilityChanged, this, [this] { PanelVisibilityChanged(dpMessages); });
    // Both a new dock area and a change between docked and floating decide which expand buttons
    // make sense.
    for (QDockWidget* panel : {dpFileManager, dpMessages}) {
        connect(panel, &QDockWidget::dockLocationChanged, this, [this] { PanelDockChanged(); });
        connect(panel, &QDockWidget::topLevelChanged, this, [this] { PanelDockChanged(); });
    }
    PanelDockChanged();
    UpdateSidePanelActions();
}

// ---- page contents -------------------------------------------------------------------------

void TwTessivoMain::SetPageContent(QWidget* page, QWidget* content)
{
    if (!page || !page->layout())
        return;
    // Deletes the previous content, except when the same widget is passed again. Callers must not
    // keep a pointer to content they replace. A null content leaves the page empty.
    if (QWidget* old = PageContent(page); old && old != content)
        delete old;
    // Stored as QObject*, the same type PageContent asks for; another type here would make its
    // lookup return null.
    page->setProperty(kContentProperty, QVariant::fromValue<QObject*>(content));
    if (content) {
        content->setParent(page);
        page->layout()->addWidget(content);
        // A widget given to a parent that is already on screen stays hidden until it is shown.
        content->show();
    }
}

// Also null for a page that never went through SetPageContent, since the missing property converts
// to a null pointer.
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
    // isHidden reflects the dock's own state, so this is right even before the main window itself
    // is shown, when isVisible would still be false.
    return !dpFileManager->isHidden();
}

void TwTessivoMain::SetFileManagerVisible(bool value)
{
    // Slot 0 holds the choice for the side panel. It is written here whatever page nbMain shows,
    // unlike in PanelVisibilityChanged.
    SavedBarVisibility[0] = value;
    dpFileManager->setVisible(value);
    UpdateFileManagerMenu();
}

void TwTessivoMain::ToggleMultipanel()
{
    // Page 0 of nbMain is the normal view; on another page the command does nothing.
    if (nbMain->currentIndex() != 0)
        return;
    dpMessages->setVisible(dpMessages->isHidden());
    UpdateMultipanelMenu();
}

// The print preview hides both panels itself and brings back what the user had chosen, so
// its changes must not overwrite that choice.
void TwTessivoMain::PanelVisibilityChanged(QDockWidget* panel)
{
    // Docks can still report visibility changes while the window is being torn down; then neither
    // the actions nor the saved states may be touched.
    if (fDestroyed)
        return;
    // Slot 0 belongs to the side panel and slot 4 to the multipanel. If the multipanel is hidden
    // while nbMain is on page 1, slot 4 keeps its old value.
    if (nbMain->currentIndex() == 0)
        SavedBarVisibility[panel == dpFileManager ? 0 : 4] = !panel->isHidden();
    if (panel == dpFileManager)
        UpdateFileManagerMenu();
    else
        UpdateMultipanelMenu();
}

void TwTessivoMain::UpdateFileManagerMenu()
{
    const bool visible = FileManagerVisible();
    acViewFileManager->setChecked(visible);
    // The sizes are taken from or applied to the panel on screen, so these commands are off while
    // it is hidden.
    for (TAction* a : {acViewExpandFilemanager, acViewSetFilemanagerMinWidth, acViewSetFilemanagerMaxWidth,
                       acViewRestoreFilemanagerWidths})
        a->SetEnabled(visible);
}

void TwTessivoMain::UpdateMultipanelMenu()
{
    const bool visible = !dpMessages->isHidden();
    acViewMultiPanel->setChecked(visible);
    for (TAction* a : {acViewExpandMultipanel, acViewSetMultipanelMinHeight, acViewSetMultipanelMaxHeight,
                       acViewRestoreMultipanelHeights})
        a->SetEnabled(visible);
}

void TwTessivoMain::ShowSidePanelPage(QWidget* sheet)
{
    if (!FileManagerVisible())
        SetFileManagerVisible(true);
    // A widget that is not a page gives -1; the panel is then shown with its current page.
    const int index = pcFileManager->indexOf(sheet);
    if (index >= 0)
        pcFileManager->setCurrentIndex(index);
    // Called directly because currentChanged stays silent when the page was already current. After
    // a real change it runs a second time with the same result.
    SidePanelPageChanged(pcFileManager->currentIndex());
}

void TwTessivoMain::ShowMultipanelPage(QWidget* sheet)
{
    // The panel is brought up before the page is looked up, so it appears even for a widget that
    // is not one of its pages.
    if (dpMessages->isHidden()) {
        dpMessages->show();
        UpdateMultipanelMenu();
    }
    const int index = pcMessages->indexOf(sheet);
    if (index < 0)
        return;
    // The tab may be hidden, so it is made visible before it is selected.
    pcMessages->setTabVisible(index, true);
    if (pcMessages->currentIndex() != index)
        pcMessages->setCurrentIndex(index);
}

void TwTessivoMain::SidePanelPageChanged(int index)
{
    // Index -1 (no page) and indexes above 5 have no caption; the title then stays as it was.
    const QString caption = SidePanelPageCaption(index);
    if (!caption.isEmpty())
        dpFileManager->setWindowTitle(caption);
    UpdateSidePanelActions();
}

// ---- sizes ---------------------------------------------------------------------------------

namespace {

// resizeDocks works on docked panels only, so a floating one is resized as a window of its own.
// Only the dimension named by orientation is requested; the other keeps its value when floating.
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
    // With the limits 190 and 444, a width of 300 goes to 444, and the next call at 444 goes back
    // to 190.
    const int width = ExpandedPanelSize(dpFileManager->width(), FileManagerMinWidth, FileManagerMaxWidth);
    SetPanelSize(*this, dpFileManager, width, Qt::Horizontal);
}

void TwTessivoMain::ExpandMultipanel()
{
    if (dpMessages->isHidden())
        return;
    // The same switch for the height: with 100 and 250, a height of 180 goes to 250 and 250 goes
    // to 100.
    const int height = ExpandedPanelSize(dpMessages->height(), MultiPanelMinHeight, MultiPanelMaxHeight);
    SetPanelSize(*this, dpMessages, height, Qt::Vertical);
}

// Changes the stored limits, not the panel. They are passed by reference because a size beyond the
// opposite limit rewrites both of them.
void TwTessivoMain::TakePanelSize(bool fileManager, bool asMaximum)
{
    if (fileManager)
        TakePanelSizeAsLimit(dpFileManager->width(), asMaximum, FileManagerMinWidth, FileManagerMaxWidth);
    else
        TakePanelSizeAsLimit(dpMessages->height(), asMaximum, MultiPanelMinHeight, MultiPanelMaxHeight);
}

// Resets the limits only; the panel keeps its present size until the next expand command.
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

bool TwTessivoMain::MultipanelReduced() const
{
    // True exactly when ExpandMultipanel would pick the maximum: with a maximum of 250, a height
    // of 249 counts as reduced and 250 does not.
    return dpMessages->height() < MultiPanelMaxHeight;
}

// ---- dock changes ---------------------------------------------------------------------------

bool TwTessivoMain::MultipanelSideways() const
{
    // A floating panel is not sideways, whatever area the window reports for it.
    return !dpMessages->isFloating() && Sideways(dockWidgetArea(dpMessages));
}

void TwTessivoMain::PanelDockChanged()
{
    // ExpandFileManager changes the width, so its button appears only while the panel is docked
    // left or right. The multipanel's button below is the counterpart for the height and needs the
    // top or bottom area.
    btExpandFileManager->setVisible(!dpFileManager->isFloating() && Sideways(dockWidgetArea(dpFileManager)));
    const bool sideways = MultipanelSideways();
    // The callback is optional; a floating multipanel is reported to it as false.
    if (OnMultipanelDocked)
        OnMultipanelDocked(sideways);
    btExpandMultipanel->setVisible(!dpMessages->isFloating() && !sideways);
}

// ---- focus and action states ----------------------------------------------------------------

void TwTessivoMain::FocusEditor()
{
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet)
        return;
    // The cast gives both branches the common type QWidget*, which the conditional needs.
    QWidget* view = ActiveIsHex() ? static_cast<QWidget*>(sheet->HexEditor()) : sheet->Editor();
    // A sheet may lack the wanted view, and a disabled one cannot take the focus.
    if (view && view->isEnabled())
        view->setFocus();
}

void TwTessivoMain::UpdateSidePanelActions()
{
    UpdateToolActions();
}

// ---- clipboard history ----------------------------------------------------------------------

void TwTessivoMain::CreateClipboardPage()
{
    lbClipboard = new QListWidget(tsClipboard);
    lbClipboard->setObjectName("lbClipboard");
    // Has to exist before the delegate below, which receives a reference to it.
    fClipboard = new TClipboardHistory(lbClipboard, this);
    lbClipboard->setItemDelegate(new TClipboardItemDelegate(*fClipboard, lbClipboard));
    lbClipboard->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbClipboard->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    SetPageContent(tsClipboard, lbClipboard);

    cbMonitorClipboard = new QCheckBox(QString::fromUtf8("überwachen"), tbClipboard);
    cbMonitorClipboard->setObjectName("cbMonitorClipboard");
    tbClipboard->addWidget(cbMonitorClipboard);
    // The stretching filler takes the free width and so pushes the three actions to the far end of
    // the toolbar.
    auto* spacer = new QWidget(tbClipboard);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbClipboard->addWidget(spacer);
    tbClipboard->addActions({acClipboardPaste, acClipboardClear, acClipboardSave});
    const std::pair<TAction*, QStyle::StandardPixmap> icons[] = {
        {acClipboardPaste, QStyle::SP_ArrowLeft},
        {acClipboardClear, QStyle::SP_TrashIcon},
        {acClipboardSave, QStyle::SP_DialogSaveButton}};
    // An action that already has an icon keeps it.
    for (const auto& [action, icon] : icons)
        if (action->icon().isNull())
            action->setIcon(style()->standardIcon(icon));
    pmClipboard = new QMenu(lbClipboard);
    pmClipboard->setObjectName("pmClipboard");
    pmClipboard->addActions({acClipboardPaste, acClipboardClear, acClipboardSave});
    lbClipboard->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling widget the requested position is relative to the viewport, so it is mapped
    // from there and not from the list itself.
    connect(lbClipboard, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmClipboard->popup(lbClipboard->viewport()->mapToGlobal(p)); });
    connect(lbClipboard, &QListWidget::itemDoubleClicked, this, [this] { acClipboardPaste->Execute(); });
    // toggled fires on a change only. LoadPanelSettings relies on this connection: checking the
    // box there starts the monitoring.
    connect(cbMonitorClipboard, &QCheckBox::toggled, this, [this](bool on) { fClipboard->SetMonitoring(on); });

    acClipboardPaste->SetOnExecute([this] { ClipboardPaste(); });
    acClipboardClear->SetOnExecute([this] { fClipboard->Clear(); });
    acClipboardSave->SetOnExecute([this] { ClipboardSave(); });
    // Enabled for good, also with an empty list, so ClipboardPaste and ClipboardSave check for
    // entries themselves.
    for (TAction* a : {acClipboardPaste, acClipboardClear, acClipboardSave})
        a->SetEnabled(true);
}

void TwTessivoMain::ClipboardPaste()
{
    // The row serves as index into the history, so the list and the entries must keep the same
    // order. Without a current row it is -1, and nothing is pasted.
    const int index = lbClipboard->currentRow();
    TCustomTxEdit* editor = ActiveTxEdit();
    if (index < 0 || index >= fClipboard->Count() || !editor)
        return;
    // Every line ends with a break, the last one too.
    editor->ReplaceSelectedText(fClipboard->Entry(index).Text());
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
    // Both save commands use this one dialog object, so what the other left in the options,
    // filter, title and name has to be set again before Execute.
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

// Collects the messages in list order, one line per item, converted to the ANSI strings that
// TStringList holds.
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
    connect(lbMessages, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        UpdateMessagesPopup();
        pmMessages->popup(lbMessages->viewport()->mapToGlobal(p));
    });
    // Refreshes the states also when the menu is opened by something other than the right click
    // above.
    connect(pmMessages, &QMenu::aboutToShow, this, [this] { UpdateMessagesPopup(); });
    acMessagesClear->SetOnExecute([this] { lbMessages->clear(); });
    acMessagesSaveToFile->SetOnExecute([this] { MessagesSaveToFile(); });
    acMessagesCopyInNewTab->SetOnExecute([this] { MessagesCopyInNewTab(); });
    // Sets the starting state, so the commands are off while the list is still empty.
    UpdateMessagesPopup();
}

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
    // Without this the name from the last use, such as the "Clipboard.txt" of ClipboardSave, would
    // be offered again.
    d.FileName.clear();
    if (d.Execute())
        MessageLines(*lbMessages).SaveToFile(d.FileName);
}

void TwTessivoMain::MessagesCopyInNewTab()
{
    const TStringList lines = MessageLines(*lbMessages);
    NewDocument();
    // The sheet is expected to be the one NewDocument made active; if there is none, the command
    // ends without effect.
    TEditorTabSheet* sheet = ActiveEditorSheet();
    if (!sheet)
        return;
    std::string text = lines.Text();
    // The break counts two characters: "ab" and "c" give 7 with their breaks and are cut to 5. The
    // size test keeps an empty text from wrapping below zero.
    if (text.size() >= 2)
        text.resize(text.size() - 2); // joined, no break after the last line
    sheet->Editor()->ReplaceBufferText(text);
    // Has to follow the replacement, so that the filled tab starts out as unmodified.
    sheet->Editor()->SetModified(false);
}

// ---- settings ------------------------------------------------------------------------------

void TwTessivoMain::LoadPanelSettings()
{
    // If the stored value is true, the change of the box also switches the monitoring on.
    cbMonitorClipboard->setChecked(ReadSetting(*fSettings, options::MonitorClipboard));
}

void TwTessivoMain::SavePanelSettings()
{
    WriteSetting(*fSettings, options::MonitorClipboard, cbMonitorClipboard->isChecked());
    // Stops the history directly and not through the checkbox, so the box still shows the value
    // just saved.
    fClipboard->SetMonitoring(false);
}
