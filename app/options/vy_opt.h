// TwOptions ("Einstellungen"): the options dialog over [Options], [Editor] and [Filter], the
// theme, the highlighter colours and the load/save plug-ins. Settings values are ANSI bytes;
// everything the dialog shows is QString. Also its colour controls: TColorPickerButton and
// TColorGrid.
#pragma once
#include "app/vy_class.h"
#include "platform/Color.h"
#include "shared/kl_forms.h"

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QTabWidget;
class TIniFile;
class TkvFontComboBox;
class TTxCustomHighlighter;
class TTxEdit;

// A button showing a colour; its menu offers the system colours, the basic colours and
// "Weitere", which opens the colour dialog.
class TColorPickerButton : public QPushButton {
    Q_OBJECT
public:
    explicit TColorPickerButton(QWidget* parent = nullptr);
    TColor SelectionColor() const { return color_; }
    void SetSelectionColor(TColor value);
    // The colour dialog behind "Weitere"; tests replace it.
    std::function<bool(TColor& color)> ChooseCustom;
    std::function<void()> OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Choose(TColor value);
    TColor color_ = clBlack;
};

// The sixteen basic colours in a 4 x 4 grid: a left click moves the foreground mark ("FG"), a
// right click the background mark ("BG"). A mark of -1 stands on no cell.
class TColorGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCells = 16;
    explicit TColorGrid(QWidget* parent = nullptr);
    static TColor CellColor(int index);
    // The cell of a colour, -1 when it is none of the sixteen.
    static int ColorToIndex(TColor color);
    int ForegroundIndex() const { return fg_; }
    void SetForegroundIndex(int value);
    int BackgroundIndex() const { return bg_; }
    void SetBackgroundIndex(int value);
    int CellAt(const QPoint& pos) const;
    QRect CellRect(int index) const;
    std::function<void()> OnChange; // after a click moved a mark

    QSize sizeHint() const override { return {100, 100}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int fg_ = 0, bg_ = 15;
};

class TwOptions : public TKelvraDialog {
    Q_OBJECT
public:
    // settings defaults to the program's settings file, plugIns to the favourites' list.
    explicit TwOptions(QWidget* owner = nullptr, TIniFile* settings = nullptr,
                       TLoadSavePluginList* plugIns = nullptr);
    ~TwOptions() override;

    // LoadOptions, the dialog, SaveOptions on OK; on Cancel the colours as they were at opening.
    bool Execute();
    void LoadOptions();
    void SaveOptions();
    void UpdateEnabledStates();
    // The colour page for the highlighter at display index, and for the element at row.
    void SelectHighlighter(int index);
    void SelectElement(int row);
    // Builds the element's attribute anew from the grid and the style boxes.
    void ApplyElementColors();
    void PlugInAdd();
    void PlugInEdit();
    void PlugInDelete();
    const TLoadSavePluginList& PlugIns() const { return plugIns_; }
    // The highlighter shown on the colour page, nullptr before one is chosen.
    TTxCustomHighlighter* ColorPageHighlighter() const { return colorHighlighter_; }

    QTabWidget* pcOptions = nullptr;
    // "Allgemein"
    QCheckBox* cbExtendedSearch = nullptr;
    QCheckBox* cbSaveDesktop = nullptr;
    QCheckBox* cbSaveWindowPos = nullptr;
    QCheckBox* cbDeleteBeforeSave = nullptr;
    QCheckBox* cbMultipleFileManagerTabs = nullptr;
    QCheckBox* cbSingleInstance = nullptr;
    QComboBox* cbTbxTheme = nullptr;
    QGroupBox* rgFileBrowserDoubleClick = nullptr;
    QButtonGroup* rgFileBrowserDoubleClickButtons = nullptr;
    QGroupBox* rgBackup = nullptr;
    QButtonGroup* rgBackupButtons = nullptr;
    // "Editor"
    TkvFontComboBox* fcbSchriftWindows = nullptr;
    TkvFontComboBox* fcbSchriftOEM = nullptr;
    TColorPickerButton* cpFarbeSchrift = nullptr;
    TColorPickerButton* cpFarbeHintergrund = nullptr;
    QSpinBox* edTabBreite = nullptr;
    QCheckBox* cbWordWrap = nullptr;
    QCheckBox* cbActiveLineColor = nullptr;
    TColorPickerButton* cpActiveLineColor = nullptr;
    TColorPickerButton* cpRightEdgeColor = nullptr;
    QSpinBox* edRightEdge = nullptr;
    QCheckBox* cbLeiste = nullptr;
    QLabel* lbFarbeLeiste = nullptr;
    TColorPickerButton* cpFarbeLeiste = nullptr;
    QCheckBox* cbZeilennummern = nullptr;
    QCheckBox* cbZeilenNummernMod5 = nullptr;
    // "Filter"
    QListWidget* lbFilters = nullptr;
    QCheckBox* cbUserDefinedColors = nullptr;
    // "Farben"
    QWidget* pnColors = nullptr; // every control of the page but nothing else
    QComboBox* cbHighLighters = nullptr;
    QListWidget* lbElements = nullptr;
    TColorGrid* cgColors = nullptr;
    QCheckBox* cbTextBold = nullptr;
    QCheckBox* cbTextItalics = nullptr;
    QCheckBox* cbTextUnderline = nullptr;
    TTxEdit* edSample = nullptr;
    // "Plug-Ins"
    QListWidget* lbPlugIns = nullptr;
    QPushButton* btPlugInAdd = nullptr;
    QPushButton* btPlugInEdit = nullptr;
    QPushButton* btPlugInDelete = nullptr;

private:
    struct TAttributeCopy;
    void CreateGeneralPage();
    void CreateEditorPage();
    void CreateFilterPage();
    void CreateColorPage();
    void CreatePlugInPage();
    void SnapshotColors();
    void RestoreColors();
    void ShowPlugIns(int selected);
    TTxHighlighterAttributes* ElementAttribute() const;

    TIniFile& settings_;
    TLoadSavePluginList* favouritePlugIns_;
    TLoadSavePluginList plugIns_;
    TTxCustomHighlighter* colorHighlighter_ = nullptr;
    std::vector<TTxHighlighterAttributes*> elements_;
    std::vector<TAttributeCopy> colorsAtOpen_;
    bool filling_ = false;
};
