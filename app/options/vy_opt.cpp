// The options dialog and its two colour controls.
#include "app/options/vy_opt.h"

#include "app/project/vy_plugi.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/Themes.h"
#include "shared/kl_ctrls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace vy_settings;

// ---- TColorPickerButton ------------------------------------------------------------------

namespace {

// One entry of the picker menu's upper part: the value handed to Choose and its caption as UTF-8
// text. The caption is a plain pointer, so it has to point at something that outlives the table,
// such as the literals below.
struct TNamedColor {
    TColor color;
    const char* name;
};

// Picking one of these stores the system colour constant itself, not the shade it has at the
// moment. The menu lists them in this order.
constexpr TNamedColor kSystemColors[] = {
    {clWindow, "Fensterhintergrund"},   {clWindowText, "Fenstertext"},     {clBtnFace, "Schaltfläche"},
    {clBtnText, "Schaltflächentext"},   {clHighlight, "Markierung"},       {clHighlightText, "Markierter Text"},
    {clInfoBk, "Tooltip-Hintergrund"},  {clInfoText, "Tooltip-Text"},      {clGrayText, "Grauer Text"},
    {clBtnShadow, "Schatten"},          {clBtnHighlight, "Lichtkante"},    {clMenu, "Menü"},
    {clMenuText, "Menütext"},
};

// The position in this table is the cell index of TColorGrid, four cells to a row, and the picker
// menu shows the colours in the same order. SelectElement relies on black at index 0 and white at
// index 15, so reordering the table changes its defaults too.
constexpr TColor kBasicColors[TColorGrid::kCells] = {
    clBlack, clMaroon, clGreen, clOlive, clNavy,    clPurple, clTeal, clGray,
    clSilver, clRed,   clLime,  clYellow, clBlue,   clFuchsia, clAqua, clWhite,
};

// Paints a 16x16 icon for a menu entry. The black frame keeps a light colour visible against the
// menu's background.
QIcon Swatch(TColor color)
{
    QPixmap p(16, 16);
    p.fill(ToQColor(color));
    QPainter painter(&p);
    painter.setPen(Qt::black);
    // An outline drawn with a one-pixel pen reaches one pixel past the given width and height, so
    // 15 covers the pixmap's full 16.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(p);
}

} // namespace

// Builds the drop-down menu once: system colours, the grid's basic colours, then a free choice.
// The three kinds of entry end in Choose, so OnChange is reported from a single place.
TColorPickerButton::TColorPickerButton(QWidget* parent) : QPushButton(parent)
{
    setMinimumWidth(60);
    // Held in a function member so that another way of choosing can be put in its place. It must
    // return false and leave the colour untouched when the user cancels; QColorDialog signals that
    // with an invalid colour.
    ChooseCustom = [this](TColor& color) {
        QColor c = QColorDialog::getColor(ToQColor(color), this);
        if (!c.isValid())
            return false;
        color = FromQColor(c);
        return true;
    };
    auto* menu = new QMenu(this);
    for (const TNamedColor& c : kSystemColors) {
        QAction* a = menu->addAction(Swatch(c.color), QString::fromUtf8(c.name));
        // A copy for the lambda, which runs long after this loop's reference has gone.
        const TColor value = c.color;
        connect(a, &QAction::triggered, this, [this, value] { Choose(value); });
    }
    menu->addSeparator();
    for (TColor c : kBasicColors) {
        // Captions are the value in six hexadecimal digits with leading zeros: 255 reads $0000FF.
        QAction* a = menu->addAction(Swatch(c), QStringLiteral("$%1").arg(c, 6, 16, QChar('0')).toUpper());
        connect(a, &QAction::triggered, this, [this, c] { Choose(c); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Weitere...")), &QAction::triggered, this, [this] {
        // The dialog works on a copy, so cancelling it leaves color_ as it was, and an accepted
        // colour still passes through Choose.
        TColor c = color_;
        if (ChooseCustom && ChooseCustom(c))
            Choose(c);
    });
    setMenu(menu);
}

// Sets the colour from code without calling OnChange; LoadOptions fills the pickers this way. An
// unchanged value returns early and saves a repaint.
void TColorPickerButton::SetSelectionColor(TColor value)
{
    if (value == color_)
        return;
    color_ = value;
    update();
}

// The path of a user's choice: unlike SetSelectionColor it reports OnChange, even when the colour
// picked is the one already shown.
void TColorPickerButton::Choose(TColor value)
{
    SetSelectionColor(value);
    if (OnChange)
        OnChange();
}

// Lets the base class draw the button, then lays the colour field over it. The order matters,
// since the base class would otherwise paint over the field.
void TColorPickerButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter p(this);
    // The wider margin of 22 pixels on the right keeps the field clear of the arrow that a button
    // with a menu shows there.
    QRect r = rect().adjusted(6, 5, -22, -5);
    // While disabled, the field takes the button's own colour; color_ keeps its value and shows
    // again once the button is enabled.
    p.fillRect(r, isEnabled() ? ToQColor(color_) : palette().color(QPalette::Disabled, QPalette::Button));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// ---- TColorGrid ---------------------------------------------------------------------------

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(80, 80);
}

// Gives clNone for an index outside the grid, including the -1 that ColorToIndex and CellAt use
// for "no cell".
TColor TColorGrid::CellColor(int index)
{
    return index >= 0 && index < kCells ? kBasicColors[index] : clNone;
}

// Compares the values as they stand, without resolving them through ColorToRGB. A system colour
// therefore has no cell, even if it currently looks like one of the basic colours.
int TColorGrid::ColorToIndex(TColor color)
{
    for (int i = 0; i < kCells; ++i)
        if (kBasicColors[i] == color)
            return i;
    return -1;
}

// Moves the foreground mark without calling OnChange, so SelectElement can show an element's
// colours without writing them back. The index may be -1, which leaves no cell marked.
void TColorGrid::SetForegroundIndex(int value)
{
    if (value == fg_)
        return;
    fg_ = value;
    update();
}

// The counterpart for the background mark, equally silent. Both marks may lie on one cell, which
// then shows "FB".
void TColorGrid::SetBackgroundIndex(int value)
{
    if (value == bg_)
        return;
    bg_ = value;
    update();
}

// Cells run row by row, four to a row: in an 80x80 grid index 6 is column 2, row 1, giving a 20x20
// cell at (40, 20). Painting and hit testing both use this, so they cannot drift apart.
QRect TColorGrid::CellRect(int index) const
{
    // Integer division drops the remainder: a width of 83 still gives cells of 20, and the last
    // three pixels belong to no cell.
    const int w = width() / 4, h = height() / 4;
    return {index % 4 * w, index / 4 * h, w, h};
}

// Returns -1 for a position in the strip left over by the division in CellRect; mousePressEvent
// ignores such a click.
int TColorGrid::CellAt(const QPoint& pos) const
{
    for (int i = 0; i < kCells; ++i)
        if (CellRect(i).contains(pos))
            return i;
    return -1;
}

void TColorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < kCells; ++i) {
        QRect r = CellRect(i);
        p.fillRect(r, isEnabled() ? ToQColor(kBasicColors[i]) : palette().color(QPalette::Disabled, QPalette::Button));
        p.setPen(Qt::gray);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // The case of both marks on one cell has to be tested first, or the foreground test would
        // win and hide the background mark.
        QString mark = i == fg_ && i == bg_ ? "FB" : i == fg_ ? "FG" : i == bg_ ? "BG" : QString();
        if (!mark.isEmpty() && isEnabled()) {
            // Readable on dark and light cells alike.
            const uint32_t rgb = ColorToRGB(kBasicColors[i]);
            // Sum of the three channels, 0 to 765, with the switch near the middle. A pure blue
            // cell sums to 255 and gets a white mark, yellow to 510 and a black one; three
            // channels of 128 give exactly 384, which still counts as dark.
            const int lum = int(rgb & 0xFF) + int((rgb >> 8) & 0xFF) + int((rgb >> 16) & 0xFF);
            p.setPen(lum > 384 ? Qt::black : Qt::white);
            p.drawText(r, Qt::AlignCenter, mark);
        }
    }
}

// Left button picks the foreground, right button the background; another button changes nothing
// and reports nothing. OnChange follows even if the cell was already marked, so a click reaches
// ApplyElementColors in either case.
void TColorGrid::mousePressEvent(QMouseEvent* event)
{
    const int cell = CellAt(event->position().toPoint());
    if (cell < 0)
        return;
    if (event->button() == Qt::LeftButton)
        SetForegroundIndex(cell);
    else if (event->button() == Qt::RightButton)
        SetBackgroundIndex(cell);
    else
        return;
    if (OnChange)
        OnChange();
}

// ---- TwOptions ------------------------------------------------------------------------------

struct TwOptions::TAttributeCopy {
    // Points at the highlighter's own attribute and does not own it: the attribute has to live
    // from SnapshotColors until RestoreColors has run.
    TTxHighlighterAttributes* attribute;
    TColor foreground, background;
    TFontStyles style;
};

namespace {

// Two lines per plug-in: its extensions in bold and angle brackets, its file name below.
class TPlugInRowDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference, not a copy, so the list must outlive the delegate. Rows of the view are
    // taken as indices into this list, which is why ShowPlugIns has to run after each change to
    // it.
    TPlugInRowDelegate(const TLoadSavePluginList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

    // Two text lines of 16 pixels each; the rectangles in paint are laid out for this height and
    // have to change along with it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), 32};
    }

    // Draws the row completely by itself, background included, and takes both texts from the list
    // rather than from the item's own text.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A row the list no longer has is left blank instead of being looked up.
        if (index.row() < 0 || index.row() >= list_.Count())
            return;
        const TLoadSavePlugin* plugIn = list_.Items(index.row());
        const bool selected = option.state & QStyle::State_Selected;
        // Pen and font are changed below; the painter is shared with the rows drawn after this one
        // and has to go back as it came.
        p->save();
        p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QFont bold = option.font;
        bold.setBold(true);
        const QRect r = option.rect;
        // The upper line has two pixels of margin on each side: a row 300 wide leaves 296 for the
        // extensions before the middle is cut out.
        QRect first(r.left() + 2, r.top(), r.width() - 4, 16);
        p->setFont(bold);
        p->drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(bold).elidedText("<" + AnsiToQString(plugIn->Extensions()) + ">", Qt::ElideMiddle,
                                                  first.width()));
        // The lower line is indented by 30 and ends two pixels before the right edge, hence the 32
        // taken off the width.
        QRect second(r.left() + 30, r.top() + 16, r.width() - 32, 16);
        p->setFont(option.font);
        p->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(option.font).elidedText(QFile::decodeName(plugIn->Filename().c_str()),
                                                         Qt::ElideMiddle, second.width()));
        p->restore();
    }

private:
    const TLoadSavePluginList& list_;
};

// The parent owns the box and the layout only places it. The caption is UTF-8 and may mark its
// shortcut letter with an ampersand.
QCheckBox* AddCheck(QWidget* parent, QLayout* layout, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    layout->addWidget(box);
    return box;
}

// Builds a framed set of radio buttons and hands its button group back through the last parameter.
// The group is a child of the frame and goes with it.
QGroupBox* AddRadioGroup(QWidget* parent, QLayout* layout, const char* name, const char* caption,
                         std::initializer_list<const char*> items, QButtonGroup*& group)
{
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    auto* inner = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    // Ids count from 0 in the order of the items, and SaveOptions stores the checked id. Inserting
    // an item in the middle would give settings already stored another meaning; a new choice
    // belongs at the end.
    int id = 0;
    for (const char* item : items) {
        auto* radio = new QRadioButton(QString::fromUtf8(item), box);
        inner->addWidget(radio);
        group->addButton(radio, id++);
    }
    layout->addWidget(box);
    return box;
}

// Checks the button with the given id. With an index that has no button, such as -1, the group
// ends up with nothing checked, and checkedId() then gives -1, which SaveOptions would write as it
// is.
void SetItemIndex(QButtonGroup* group, int index)
{
    if (QAbstractButton* b = group->button(index)) {
        b->setChecked(true);
    } else {
        // No item selected: none of the buttons is checked.
        group->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked, so exclusivity is off
        // for just this loop.
        for (QAbstractButton* other : group->buttons())
            other->setChecked(false);
        group->setExclusive(true);
    }
}

// The buddy is the control that gets the focus when the label's shortcut letter is pressed.
QLabel* Label(const char* caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setBuddy(buddy);
    return label;
}

// Name under which a highlighter's filter setting is read and written. The index is the one of the
// display order, the same as the row in lbFilters; without the edit module the name is empty.
std::string HighlighterComponent(int displayIndex)
{
    return dmEditModule ? dmEditModule->ComponentName(dmEditModule->Highlighters(displayIndex)) : std::string();
}

} // namespace

// Both pointers may be null: the settings then come from ApplicationSettings() and the plug-in
// list from the main host, if it has one. Where neither gives a list, favouritePlugIns_ stays
// null, and loading and saving skip the copy. The constructor only builds the pages; the stored
// values arrive with LoadOptions.
TwOptions::TwOptions(QWidget* owner, TIniFile* settings, TLoadSavePluginList* plugIns)
    : TKelvraDialog(owner), settings_(settings ? *settings : ApplicationSettings()),
      favouritePlugIns_(plugIns ? plugIns
                                : MainHost && MainHost->Favourites() ? &MainHost->Favourites()->LoadSavePlugIns()
                                                                             : nullptr)
{
    setObjectName("wOptions");
    setWindowTitle("Einstellungen");
    pnTop->hide();
    pcOptions = new QTabWidget(pnContent);
    pcOptions->setObjectName("pcOptions");
    ContentLayout()->addWidget(pcOptions);
    // The five pages must exist before LoadOptions runs, since UpdateEnabledStates touches
    // controls of the editor, filter and colour pages together. The order of the calls is the
    // order of the tabs.
    CreateGeneralPage();
    CreateEditorPage();
    CreateFilterPage();
    CreateColorPage();
    CreatePlugInPage();
    pcOptions->setCurrentIndex(0);
    AddButton("OK", mrOk, true);
    AddButton("Abbrechen", mrCancel, false, true);
    resize(435, 408);
    PlaceOverMainWindow();
}

// Defined here because TAttributeCopy is complete only in this file, and destroying colorsAtOpen_
// needs the complete type.
TwOptions::~TwOptions() = default;

// Creates the controls for program-wide behaviour. Their values come from LoadOptions, except for
// the theme, which is filled and selected right here.
void TwOptions::CreateGeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName("tsGeneral");
    auto* v = new QVBoxLayout(page);
    cbExtendedSearch = AddCheck(page, v, "cbExtendedSearch", "&Erweiterte Suche mit Auflistung aller Fundstellen");
    cbSaveDesktop = AddCheck(page, v, "cbSaveDesktop", "&Desktop speichern und wiederherstellen");
    cbSaveWindowPos = AddCheck(page, v, "cbSaveWindowPos", "&Fensterposition speichern und wiederherstellen");
    cbDeleteBeforeSave =
        AddCheck(page, v, "cbDeleteBeforeSave", "Vorhandene Dateien vor dem Speichern &löschen statt überschreiben");
    cbMultipleFileManagerTabs = AddCheck(page, v, "cbMultipleFileManagerTabs", "&Mehrere Datei-Browser-Tabs zulassen");
    cbSingleInstance = AddCheck(page, v, "cbSingleInstance", "Nur eine &Programminstanz zulassen");
    auto* themeRow = new QHBoxLayout;
    cbTbxTheme = new QComboBox(page);
    cbTbxTheme->setObjectName("cbTbxTheme");
    themeRow->addWidget(Label("&Thema:", cbTbxTheme, page));
    themeRow->addWidget(cbTbxTheme, 1);
    v->addLayout(themeRow);
    std::vector<std::string> themes = ThemeNames();
    std::sort(themes.begin(), themes.end());
    auto def = std::find(themes.begin(), themes.end(), "Default");
    // Moves "Default" to the front and keeps the others sorted: A, B, Default, X becomes Default,
    // A, B, X. If there is no theme of that name, the sorted order stands.
    if (def != themes.end())
        std::rotate(themes.begin(), def, def + 1);
    for (const std::string& t : themes)
        cbTbxTheme->addItem(QString::fromStdString(t));
    // Selects the theme in force now rather than the one in the settings. Another choice takes
    // effect only in SaveOptions, so cancelling needs nothing undone here.
    cbTbxTheme->setCurrentText(QString::fromStdString(CurrentThemeName()));
    rgFileBrowserDoubleClick =
        AddRadioGroup(page, v, "rgFileBrowserDoubleClick", "Doppelklick auf Datei im Datei-Browser",
                      {"Datei als neuer Editor-Tab öffnen", "Datei mit dem im System eingetragenen Programm öffnen"},
                      rgFileBrowserDoubleClickButtons);
    // The stored backup setting is the position in this list: 0 for no backup, 1 for the ".~ext"
    // form, 2 for ".ext.bak".
    rgBackup = AddRadioGroup(page, v, "rgBackup", "Backup-Dateien",
                             {"keine Backup-Dateien vor dem Überschreiben anfertigen",
                              "Backup-Datei in der Form Dateiname.~ext", "Backup-Datei in der Form Dateiname.ext.bak"},
                             rgBackupButtons);
    v->addStretch(1);
    pcOptions->addTab(page, "Allgemein");
}

// Lays out the editor's fonts, colours and margins in a grid of four columns, with the gutter's
// settings in a group box of their own below.
void TwOptions::CreateEditorPage()
{
    auto* page = new QWidget;
    page->setObjectName("tsEditor");
    auto* g = new QGridLayout(page);
    fcbSchriftWindows = new TkvFontComboBox(page);
    fcbSchriftWindows->setObjectName("fcbSchriftWindows");
    fcbSchriftOEM = new TkvFontComboBox(page);
    fcbSchriftOEM->setObjectName("fcbSchriftOEM");
    // Both lists are limited to fixed-pitch fonts.
    for (TkvFontComboBox* box : {fcbSchriftWindows, fcbSchriftOEM})
        box->SetOptions(TkvFontComboOptions{foFixedPitchOnly});
    auto picker = [page](const char* name) {
        auto* p = new TColorPickerButton(page);
        p->setObjectName(name);
        return p;
    };
    cpFarbeSchrift = picker("cpFarbeSchrift");
    cpFarbeHintergrund = picker("cpFarbeHintergrund");
    cpActiveLineColor = picker("cpActiveLineColor");
    cpRightEdgeColor = picker("cpRightEdgeColor");
    cpFarbeLeiste = picker("cpFarbeLeiste");
    edTabBreite = new QSpinBox(page);
    edTabBreite->setObjectName("edTabBreite");
    // The spin box clamps what it is given: a stored width of 40 would be shown as 20, and OK
    // would then write 20.
    edTabBreite->setRange(1, 20);
    edRightEdge = new QSpinBox(page);
    edRightEdge->setObjectName("edRightEdge");
    edRightEdge->setRange(0, 9999);
    cbWordWrap = new QCheckBox(QString::fromUtf8("Zeilen&umbruch"), page);
    cbWordWrap->setObjectName("cbWordWrap");
    cbActiveLineColor = new QCheckBox(QString::fromUtf8("Farbe &aktive Zeile:"), page);
    cbActiveLineColor->setObjectName("cbActiveLineColor");
    // Counts grid rows: the last widget of each row passes row++, so a new line can be put in
    // between without renumbering the rest. Each call uses row only once, as the order in which
    // arguments are evaluated is not fixed.
    int row = 0;
    g->addWidget(Label("Schriftart &Windows:", fcbSchriftWindows, page), row, 0);
    g->addWidget(fcbSchriftWindows, row++, 1, 1, 3);
    g->addWidget(Label("Schriftart &DOS:", fcbSchriftOEM, page), row, 0);
    g->addWidget(fcbSchriftOEM, row++, 1, 1, 3);
    g->addWidget(Label("Schriftfarbe:", cpFarbeSchrift, page), row, 0);
    g->addWidget(cpFarbeSchrift, row, 1);
    g->addWidget(Label("Hintergrundfarbe:", cpFarbeHintergrund, page), row, 2);
    g->addWidget(cpFarbeHintergrund, row++, 3);
    g->addWidget(Label("&Tabulatorbreite:", edTabBreite, page), row, 0);
    g->addWidget(edTabBreite, row, 1);
    g->addWidget(cbWordWrap, row++, 2, 1, 2);
    g->addWidget(cbActiveLineColor, row, 0);
    g->addWidget(cpActiveLineColor, row++, 1);
    g->addWidget(Label("&Rechter Rand:", edRightEdge, page), row, 0);
    g->addWidget(edRightEdge, row, 1);
    g->addWidget(Label("Farbe Rechter Rand:", cpRightEdgeColor, page), row, 2);
    g->addWidget(cpRightEdgeColor, row++, 3);
    auto* gutter = new QGroupBox(page);
    auto* gg = new QGridLayout(gutter);
    cbLeiste = new QCheckBox(QString::fromUtf8("&Leiste anzeigen"), gutter);
    cbLeiste->setObjectName("cbLeiste");
    cbZeilennummern = new QCheckBox(QString::fromUtf8("&Zeilennummern anzeigen"), gutter);
    cbZeilennummern->setObjectName("cbZeilennummern");
    cbZeilenNummernMod5 = new QCheckBox(QString::fromUtf8("Nur jede fünfte Zeile nummerieren"), gutter);
    cbZeilenNummernMod5->setObjectName("cbZeilenNummernMod5");
    // The picker was created as a child of the page like the others, but is placed by the group
    // box's layout and so has to be its child.
    cpFarbeLeiste->setParent(gutter);
    // Kept in a member, unlike the other labels, because UpdateEnabledStates greys it together
    // with its picker.
    lbFarbeLeiste = Label("Hintergrundfarbe:", cpFarbeLeiste, gutter);
    gg->addWidget(cbLeiste, 0, 0);
    gg->addWidget(lbFarbeLeiste, 0, 1);
    gg->addWidget(cpFarbeLeiste, 0, 2);
    gg->addWidget(cbZeilennummern, 1, 0, 1, 3);
    gg->addWidget(cbZeilenNummernMod5, 2, 0, 1, 3);
    g->addWidget(gutter, row++, 0, 1, 4);
    // After the last row++ this is the empty row below the group box; it takes up the spare height
    // so that the controls stay together at the top.
    g->setRowStretch(row, 1);
    // The clicked signal comes from the user only, not from setChecked. LoadOptions therefore
    // calls UpdateEnabledStates itself once it has filled the boxes.
    for (QCheckBox* box : {cbLeiste, cbZeilennummern, cbActiveLineColor})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateEnabledStates(); });
    pcOptions->addTab(page, "Editor");
}

// Lists the highlighters in display order, each with a check box for its file filter. Row i is
// display index i, which LoadOptions and SaveOptions rely on when they look up the component name.
void TwOptions::CreateFilterPage()
{
    auto* page = new QWidget;
    page->setObjectName("tsFilter");
    auto* v = new QVBoxLayout(page);
    lbFilters = new QListWidget(page);
    lbFilters->setObjectName("lbFilters");
    v->addWidget(Label("Datei-Filter und Syntaxhervorhebung", lbFilters, page));
    v->addWidget(lbFilters, 1);
    cbUserDefinedColors = AddCheck(page, v, "cbUserDefinedColors", "Eigene Farben &verwenden");
    // This box governs the controls of another page: UpdateEnabledStates enables or disables
    // pnColors by it.
    connect(cbUserDefinedColors, &QCheckBox::clicked, this, [this] { UpdateEnabledStates(); });
    // Without the edit module the list stays empty, and the loops over its rows when loading and
    // saving do nothing.
    for (int i = 0; dmEditModule && i < TdmEditModule::kDisplayCount; ++i) {
        auto* item = new QListWidgetItem(QString::fromUtf8(dmEditModule->DisplayName(i).c_str()), lbFilters);
        // An item shows a check box only once it has a check state. LoadOptions sets the real
        // state, except for row 0, which stays checked.
        item->setCheckState(Qt::Checked);
        // The plain-text entry is always on: every file needs a highlighter to fall back to.
        item->setFlags(i == 0 ? Qt::ItemFlags() : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    pcOptions->addTab(page, "Filter");
}

// Builds the editor for highlighter colours: scheme, element, colour grid, text styles and a live
// sample. A choice of scheme leads to SelectHighlighter, a choice of element to SelectElement, and
// a change of colour or style to ApplyElementColors.
void TwOptions::CreateColorPage()
{
    auto* page = new QWidget;
    page->setObjectName("tsColors");
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    // A panel inside the page, so that the whole content can be disabled at once while the tab
    // itself can still be opened.
    pnColors = new QWidget(page);
    outer->addWidget(pnColors);
    auto* g = new QGridLayout(pnColors);
    cbHighLighters = new QComboBox(pnColors);
    cbHighLighters->setObjectName("cbHighLighters");
    lbElements = new QListWidget(pnColors);
    lbElements->setObjectName("lbElements");
    cgColors = new TColorGrid(pnColors);
    cgColors->setObjectName("cgColors");
    cbTextBold = new QCheckBox("Fe&tt", pnColors);
    cbTextBold->setObjectName("cbTextBold");
    cbTextItalics = new QCheckBox("&Kursiv", pnColors);
    cbTextItalics->setObjectName("cbTextItalics");
    cbTextUnderline = new QCheckBox("&Unterstrichen", pnColors);
    cbTextUnderline->setObjectName("cbTextUnderline");
    edSample = new TTxEdit(pnColors);
    edSample->setObjectName("edSample");
    edSample->setMinimumHeight(110);
    g->addWidget(Label("S&yntaxschema:", cbHighLighters, pnColors), 0, 0);
    g->addWidget(cbHighLighters, 0, 1, 1, 2);
    g->addWidget(Label("Ele&ment", lbElements, pnColors), 1, 0);
    g->addWidget(Label("Far&be", cgColors, pnColors), 1, 1);
    g->addWidget(new QLabel("Textattribute:", pnColors), 1, 2);
    // List and grid span rows 2 to 5 beside the three style boxes in rows 2 to 4. Row 5 takes the
    // stretch, which keeps the boxes together at the top.
    g->addWidget(lbElements, 2, 0, 4, 1);
    g->addWidget(cgColors, 2, 1, 4, 1);
    g->addWidget(cbTextBold, 2, 2);
    g->addWidget(cbTextItalics, 3, 2);
    g->addWidget(cbTextUnderline, 4, 2);
    g->addWidget(edSample, 6, 0, 1, 3);
    g->setRowStretch(5, 1);
    g->setRowStretch(6, 2);
    // Filled before the signal is connected: the first item added becomes the current one, and the
    // handler should not run with the page half wired.
    for (int i = 0; dmEditModule && i < TdmEditModule::kDisplayCount; ++i)
        cbHighLighters->addItem(QString::fromUtf8(dmEditModule->DisplayName(i).c_str()));
    connect(cbHighLighters, &QComboBox::currentIndexChanged, this, [this](int index) { SelectHighlighter(index); });
    connect(lbElements, &QListWidget::currentRowChanged, this, [this](int row) { SelectElement(row); });
    cgColors->OnChange = [this] { ApplyElementColors(); };
    // Reacting to clicked rather than toggled matters: SelectElement sets these boxes one after
    // the other, and toggled would write a half-updated state back into the attribute.
    for (QCheckBox* box : {cbTextBold, cbTextItalics, cbTextUnderline})
        connect(box, &QCheckBox::clicked, this, [this] { ApplyElementColors(); });
    pcOptions->addTab(page, "Farben");
    if (cbHighLighters->count() > 0) {
        cbHighLighters->setCurrentIndex(0);
        // Called directly because index 0 is already current after filling, so setCurrentIndex(0)
        // changes nothing and sends no signal.
        SelectHighlighter(0);
    }
}

// Shows the dialog's working copy plugIns_ with buttons to change it. The favourites' own list is
// touched only in SaveOptions.
void TwOptions::CreatePlugInPage()
{
    auto* page = new QWidget;
    page->setObjectName("tsPlugIns");
    auto* h = new QHBoxLayout(page);
    lbPlugIns = new QListWidget(page);
    lbPlugIns->setObjectName("lbPlugIns");
    // The view does not take ownership of a delegate; being its child is what gets this one
    // deleted.
    lbPlugIns->setItemDelegate(new TPlugInRowDelegate(plugIns_, lbPlugIns));
    // The delegate gives each row the same height, so the view may measure one and reuse the
    // result.
    lbPlugIns->setUniformItemSizes(true);
    h->addWidget(lbPlugIns, 1);
    auto* buttons = new QVBoxLayout;
    btPlugInAdd = new QPushButton(QString::fromUtf8("&Hinzufügen"), page);
    btPlugInAdd->setObjectName("btPlugInAdd");
    btPlugInEdit = new QPushButton("&Bearbeiten", page);
    btPlugInEdit->setObjectName("btPlugInEdit");
    btPlugInDelete = new QPushButton(QString::fromUtf8("&Löschen"), page);
    btPlugInDelete->setObjectName("btPlugInDelete");
    for (QPushButton* b : {btPlugInAdd, btPlugInEdit, btPlugInDelete}) {
        // With auto-default off, moving the focus to one of these buttons does not make it the one
        // that Enter presses.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    h->addLayout(buttons);
    connect(btPlugInAdd, &QPushButton::clicked, this, [this] { PlugInAdd(); });
    connect(btPlugInEdit, &QPushButton::clicked, this, [this] { PlugInEdit(); });
    connect(lbPlugIns, &QListWidget::itemDoubleClicked, this, [this] { PlugInEdit(); });
    connect(btPlugInDelete, &QPushButton::clicked, this, [this] { PlugInDelete(); });
    pcOptions->addTab(page, "Plug-Ins");
}

// Runs the dialog once and returns true only after the settings were stored. Colour changes act on
// the live highlighter attributes while the dialog is open, so the snapshot has to be taken before
// it is shown, and any end other than OK puts the colours back.
bool TwOptions::Execute()
{
    LoadOptions();
    SnapshotColors();
    if (KvShowModal(*this) == mrOk) {
        SaveOptions();
        return true;
    }
    RestoreColors();
    return false;
}

// Fills the controls from the settings and the plug-in list from the favourites. Nothing is
// written here, as the setters used do not count as user input.
void TwOptions::LoadOptions()
{
    const TIniFile& ini = settings_;
    cbExtendedSearch->setChecked(ReadSetting(ini, options::ExtendedSearch));
    cbSaveDesktop->setChecked(ReadSetting(ini, options::SaveDesktop));
    cbSaveWindowPos->setChecked(ReadSetting(ini, options::SaveWindowPos));
    cbDeleteBeforeSave->setChecked(ReadSetting(ini, options::DeleteBeforeSave));
    cbMultipleFileManagerTabs->setChecked(ReadSetting(ini, options::MultipleFileManagerTabs));
    cbSingleInstance->setChecked(ReadSetting(ini, options::SingleInstance));
    SetItemIndex(rgFileBrowserDoubleClickButtons, ReadSetting(ini, options::FileManagerDblClick));
    SetItemIndex(rgBackupButtons, ReadSetting(ini, options::Backupfiles));
    // Starts at 1: the plain-text entry in row 0 has no stored setting and stays on.
    for (int i = 1; i < lbFilters->count(); ++i)
        lbFilters->item(i)->setCheckState(ReadHighlighterFilter(ini, HighlighterComponent(i)) ? Qt::Checked
                                                                                               : Qt::Unchecked);
    cbUserDefinedColors->setChecked(ReadSetting(ini, options::UserDefinedColors));
    fcbSchriftWindows->SetFontName(AnsiToQString(ReadSetting(ini, editor::AnsiFont)));
    fcbSchriftOEM->SetFontName(AnsiToQString(ReadSetting(ini, editor::OemFont)));
    cpFarbeSchrift->SetSelectionColor(ReadSetting(ini, editor::Foreground));
    const TColor background = ReadSetting(ini, editor::Background);
    cpFarbeHintergrund->SetSelectionColor(background);
    edTabBreite->setValue(ReadSetting(ini, editor::TabWidth));
    cbWordWrap->setChecked(ReadSetting(ini, editor::WordWrap));
    // clNone stands for "no colour for the active line" and appears as an unchecked box. The
    // picker then shows the background colour, so that it starts from a real colour if the box
    // gets checked.
    const TColor activeLine = ReadSetting(ini, editor::ActiveLine);
    cbActiveLineColor->setChecked(activeLine != clNone);
    cpActiveLineColor->SetSelectionColor(activeLine == clNone ? background : activeLine);
    cpRightEdgeColor->SetSelectionColor(ReadSetting(ini, editor::RightEdgeColor));
    edRightEdge->setValue(ReadSetting(ini, editor::RightEdge));
    cbLeiste->setChecked(ReadSetting(ini, editor::Gutter));
    cpFarbeLeiste->SetSelectionColor(ReadSetting(ini, editor::GutterColor));
    cbZeilennummern->setChecked(ReadSetting(ini, editor::ShowLineNumbers));
    cbZeilenNummernMod5->setChecked(ReadSetting(ini, editor::ShowLineNumbersMod5));
    // Needs to come after the boxes are set, as setChecked does not trigger the clicked handlers
    // that normally do this.
    UpdateEnabledStates();
    // Adding, editing and deleting work on this copy, so cancelling the dialog leaves the
    // favourites as they were.
    if (favouritePlugIns_)
        plugIns_.CopyFrom(*favouritePlugIns_);
    // Selects the first plug-in, or with -1 none when the list is empty.
    ShowPlugIns(plugIns_.Count() > 0 ? 0 : -1);
}

// The whole dialog in one write, on disk before the caller goes on.
void TwOptions::SaveOptions()
{
    settings_.Batch([this] {
        TIniFile& ini = settings_;
        WriteSetting(ini, options::ExtendedSearch, cbExtendedSearch->isChecked());
        WriteSetting(ini, options::SaveDesktop, cbSaveDesktop->isChecked());
        WriteSetting(ini, options::SaveWindowPos, cbSaveWindowPos->isChecked());
        WriteSetting(ini, options::DeleteBeforeSave, cbDeleteBeforeSave->isChecked());
        WriteSetting(ini, options::MultipleFileManagerTabs, cbMultipleFileManagerTabs->isChecked());
        WriteSetting(ini, options::SingleInstance, cbSingleInstance->isChecked());
        // The id is the button's position, counted from 0, or -1 if none is checked.
        WriteSetting(ini, options::FileManagerDblClick, rgFileBrowserDoubleClickButtons->checkedId());
        WriteSetting(ini, options::Backupfiles, rgBackupButtons->checkedId());
        for (int i = 1; i < lbFilters->count(); ++i)
            WriteHighlighterFilter(ini, HighlighterComponent(i), lbFilters->item(i)->checkState() == Qt::Checked);
        const std::string theme = cbTbxTheme->currentText().toStdString();
        // The main host, when there is one, applies the theme; otherwise the platform's function
        // is called directly. This is the only place where the dialog changes the theme.
        if (MainHost)
            MainHost->ApplyTheme(theme);
        else
            ApplyTheme(theme);
        WriteSetting(ini, options::Theme, theme);
        WriteSetting(ini, editor::TabWidth, edTabBreite->value());
        WriteSetting(ini, editor::Foreground, cpFarbeSchrift->SelectionColor());
        WriteSetting(ini, editor::Background, cpFarbeHintergrund->SelectionColor());
        WriteSetting(ini, editor::WordWrap, cbWordWrap->isChecked());
        WriteSetting(ini, editor::Gutter, cbLeiste->isChecked());
        WriteSetting(ini, editor::GutterColor, cpFarbeLeiste->SelectionColor());
        WriteSetting(ini, editor::RightEdge, edRightEdge->value());
        WriteSetting(ini, editor::RightEdgeColor, cpRightEdgeColor->SelectionColor());
        // The reverse of LoadOptions: an unchecked box is stored as clNone, and the colour left in
        // the picker is not kept.
        WriteSetting(ini, editor::ActiveLine,
                     cbActiveLineColor->isChecked() ? cpActiveLineColor->SelectionColor() : clNone);
        WriteSetting(ini, editor::ShowLineNumbers, cbZeilennummern->isChecked());
        WriteSetting(ini, editor::ShowLineNumbersMod5, cbZeilenNummernMod5->isChecked());
        WriteSetting(ini, editor::AnsiFont, QStringToAnsi(fcbSchriftWindows->GetFontName()));
        WriteSetting(ini, editor::OemFont, QStringToAnsi(fcbSchriftOEM->GetFontName()));
        WriteSetting(ini, options::UserDefinedColors, cbUserDefinedColors->isChecked());
        // The attributes already hold the new colours, set by ApplyElementColors, so only writing
        // them out is left to do.
        if (cbUserDefinedColors->isChecked() && dmEditModule)
            dmEditModule->SaveHighlighterSettings(); // reports the files it could not write
        // Hands the working copy back to the favourites in memory. Their file is written
        // afterwards by OptionsCommand, once Execute has returned true.
        if (favouritePlugIns_)
            favouritePlugIns_->CopyFrom(plugIns_);
    });
}

// Derives which controls are usable from the check boxes alone, so it can be called at any time
// after the pages are built. Disabled controls keep their values, and SaveOptions stores those
// too.
void TwOptions::UpdateEnabledStates()
{
    const bool gutter = cbLeiste->isChecked();
    cbZeilennummern->setEnabled(gutter);
    lbFarbeLeiste->setEnabled(gutter);
    cpFarbeLeiste->setEnabled(gutter);
    // Depends on two levels and must follow the line that enables cbZeilennummern: with the gutter
    // off, this box is disabled even if line numbers are still checked.
    cbZeilenNummernMod5->setEnabled(cbZeilennummern->isEnabled() && cbZeilennummern->isChecked());
    cpActiveLineColor->setEnabled(cbActiveLineColor->isChecked());
    pnColors->setEnabled(cbUserDefinedColors->isChecked());
}

// ---- colour page --------------------------------------------------------------------------

void TwOptions::SelectHighlighter(int index)
{
    // While set, SelectElement ignores the row changes that clearing and filling the list may
    // cause; elements_ and the list do not match during that time.
    filling_ = true;
    colorHighlighter_ = dmEditModule ? dmEditModule->Highlighters(index) : nullptr;
    elements_.clear();
    lbElements->clear();
    if (colorHighlighter_) {
        for (int i = 0; i < colorHighlighter_->AttributeCount(); ++i) {
            TTxHighlighterAttributes* a = colorHighlighter_->AttributeByIndex(i);
            // Attributes without a name are left out of both lists, so a row is an index into
            // elements_ and not an attribute index: with the second of three unnamed, row 1 is
            // attribute 2.
            if (!a || a->Name().empty())
                continue;
            elements_.push_back(a);
            lbElements->addItem(AnsiToQString(a->Name()));
        }
        edSample->SetHighlighter(colorHighlighter_);
        // A highlighter without a sample of its own borrows the Pascal one; if that highlighter is
        // not there either, the sample stays empty. The module needs no null test here, since
        // colorHighlighter_ came from it.
        std::string sample = colorHighlighter_->SampleSourceText();
        if (sample.empty())
            if (TTxCustomHighlighter* pascal = dmEditModule->Highlighter("syPascal"))
                sample = pascal->SampleSourceText();
        edSample->Lines()->SetText(sample);
    }
    // Has to be reset before the row is set below, or the resulting SelectElement(0) would be
    // ignored and the grid would go on showing the previous element.
    filling_ = false;
    if (!elements_.empty())
        lbElements->setCurrentRow(0);
    else
        SelectElement(-1);
}

// The attribute of the selected row, or null if no row is selected. It belongs to the highlighter,
// so changing it changes the live colours.
TTxHighlighterAttributes* TwOptions::ElementAttribute() const
{
    const int row = lbElements->currentRow();
    return row >= 0 && row < static_cast<int>(elements_.size()) ? elements_[static_cast<size_t>(row)] : nullptr;
}

// Shows an element's colours and styles in the controls. The setters used here do not call
// ApplyElementColors, so selecting an element does not change it.
void TwOptions::SelectElement(int row)
{
    if (filling_)
        return;
    TTxHighlighterAttributes* a =
        row >= 0 && row < static_cast<int>(elements_.size()) ? elements_[static_cast<size_t>(row)] : nullptr;
    if (!a)
        return;
    // An unset foreground is marked on cell 0, black, and an unset background on cell 15, white. A
    // colour that is not in the grid gives -1 and leaves no mark.
    cgColors->SetForegroundIndex(a->Foreground() == clNone ? 0 : TColorGrid::ColorToIndex(a->Foreground()));
    cgColors->SetBackgroundIndex(a->Background() == clNone ? 15 : TColorGrid::ColorToIndex(a->Background()));
    cbTextBold->setChecked(a->Style().Contains(fsBold));
    cbTextItalics->setChecked(a->Style().Contains(fsItalic));
    cbTextUnderline->setChecked(a->Style().Contains(fsUnderline));
}

// Writes grid and style boxes into the selected element's attribute. The new values are put
// together in a separate object first, as colours and styles without a control of their own are
// still read from the old one.
void TwOptions::ApplyElementColors()
{
    TTxHighlighterAttributes* a = ElementAttribute();
    if (!a)
        return;
    TTxHighlighterAttributes made(a->Name());
    // A colour outside the grid has no mark; it stays as it is rather than becoming a grid colour.
    made.SetForeground(cgColors->ForegroundIndex() >= 0 ? TColorGrid::CellColor(cgColors->ForegroundIndex())
                                                        : a->Foreground());
    made.SetBackground(cgColors->BackgroundIndex() >= 0 ? TColorGrid::CellColor(cgColors->BackgroundIndex())
                                                        : a->Background());
    // Starts from the present style and replaces just the three flags that have a box; any other
    // flag in the set is carried over.
    TFontStyles style = a->Style();
    style.Exclude(fsBold);
    style.Exclude(fsItalic);
    style.Exclude(fsUnderline);
    if (cbTextBold->isChecked())
        style.Include(fsBold);
    if (cbTextItalics->isChecked())
        style.Include(fsItalic);
    if (cbTextUnderline->isChecked())
        style.Include(fsUnderline);
    made.SetStyle(style);
    a->Assign(&made);
}

// Records the attributes of the highlighters in the display list, not only of the one shown, since
// the user can switch schemes and change several before cancelling.
void TwOptions::SnapshotColors()
{
    colorsAtOpen_.clear();
    for (int i = 0; dmEditModule && i < TdmEditModule::kDisplayCount; ++i) {
        TTxCustomHighlighter* h = dmEditModule->Highlighters(i);
        for (int k = 0; h && k < h->AttributeCount(); ++k)
            if (TTxHighlighterAttributes* a = h->AttributeByIndex(k))
                colorsAtOpen_.push_back({a, a->Foreground(), a->Background(), a->Style()});
    }
}

// Writes the recorded values back through the stored pointers, whether or not an attribute was
// changed in between.
void TwOptions::RestoreColors()
{
    for (const TAttributeCopy& c : colorsAtOpen_) {
        c.attribute->SetForeground(c.foreground);
        c.attribute->SetBackground(c.background);
        c.attribute->SetStyle(c.style);
    }
}

// ---- plug-ins page ------------------------------------------------------------------------

void TwOptions::ShowPlugIns(int selected)
{
    // Rebuilds the rows from plugIns_, so that row and list index agree again for the delegate and
    // for editing and deleting. The selection is lost by this, which is why the caller passes the
    // row to select.
    lbPlugIns->clear();
    for (int i = 0; i < plugIns_.Count(); ++i)
        lbPlugIns->addItem(QFile::decodeName(plugIns_.Items(i)->Filename().c_str()));
    lbPlugIns->setCurrentRow(selected);
}

// The entry is added only after the dialog was confirmed, so cancelling leaves no empty plug-in
// behind.
void TwOptions::PlugInAdd()
{
    TwLoadSavePlugInEdit dialog(this);
    std::string fileName, extensions;
    if (!dialog.Execute(fileName, extensions))
        return;
    TLoadSavePlugin* p = plugIns_.Add();
    p->SetFilename(fileName);
    p->SetExtensions(extensions);
    ShowPlugIns(plugIns_.Count() - 1);
}

// Reached by the button and by a double click. Without a selected row it does nothing.
void TwOptions::PlugInEdit()
{
    const int row = lbPlugIns->currentRow();
    if (row < 0 || row >= plugIns_.Count())
        return;
    TLoadSavePlugin* p = plugIns_.Items(row);
    // Copies for the dialog to work on; the plug-in gets them back only on confirmation.
    std::string fileName = p->Filename(), extensions = p->Extensions();
    TwLoadSavePlugInEdit dialog(this);
    if (!dialog.Execute(fileName, extensions))
        return;
    p->SetFilename(fileName);
    p->SetExtensions(extensions);
    ShowPlugIns(row);
}

void TwOptions::PlugInDelete()
{
    const int row = lbPlugIns->currentRow();
    if (row < 0 || row >= plugIns_.Count())
        return;
    plugIns_.Delete(row);
    // Keeps the selection at the same place: after deleting row 0 of 3 the next entry is selected,
    // after row 2 of 3 the new last one, row 1. Deleting the only entry gives -1, no selection.
    ShowPlugIns(std::min(row, plugIns_.Count() - 1));
}
