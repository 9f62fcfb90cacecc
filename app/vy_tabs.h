// Document tabs: the common base of every page of the main window's page control, the base of
// tabs that show editors, the editor tab, and the status bar they report to.
// File names are std::string bytes; status-bar texts are QString.
#pragma once
#include "shared/jxTBXPageControl.h"
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

class QComboBox;
class QLabel;

// The main window's status bar: panels 0, 1 and 2 centred and 80 pixels wide, 3 taking the rest.
// Panel 0 the position, 1 the modified mark, 2 the insert mode, 3 the file name or frame text.
class TkvStatusBar : public QWidget {
public:
    static constexpr int kPanelCount = 4;
    static constexpr int kFixedPanelWidth = 80;

    explicit TkvStatusBar(QWidget* parent = nullptr);
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    QLabel* Panel(int index) const;

private:
    std::array<QLabel*, kPanelCount> panels_{};
};

enum TkvTabKind : uint8_t { tkEditor = 0, tkFileFinder = 1, tkDBase = 2, tkTextDiff = 3, tkFileBrowser = 4 };

// What every tab tells the status bar: parts of TkvTabSheet::UpdateStatus.
enum TkvStatusPart {
    uspAll = 0,
    uspCaret = 1,
    uspModified = 2,
    uspInsertMode = 3,
    uspFileName = 4,
    uspActions = 5,
    uspHexInsertKey = 6, // the Insert key of the hex view: the mode is about to toggle
};

// Reports a part to the status bar; UpdateStatus follows with UpdateActionStates for the parts
// that need it (every part but the insert-mode ones).
inline bool StatusPartRunsActionStates(int part)
{
    return part != uspInsertMode && part != uspHexInsertKey;
}

class TkvTabSheet : public TjxTBXTabSheet {
public:
    explicit TkvTabSheet(QWidget* owner = nullptr);

    TkvTabKind Kind() const { return kind_; }
    TkvStatusBar* StatusBar() const { return statusBar_; }
    void SetStatusBar(TkvStatusBar* value) { statusBar_ = value; }
    // Written by the main window each time it draws the tab; hit-tests the close glyph.
    QRect TabRect() const { return tabRect_; }
    void SetTabRect(const QRect& value) { tabRect_ = value; }

    virtual void UpdateStatus(int part);

protected:
    void SetKind(TkvTabKind value) { kind_ = value; }
    // Sets a status-bar panel when there is a status bar.
    void SetPanel(int index, const QString& text);
    // Runs the main window's UpdateActionStates for the parts that call for it.
    void FinishStatus(int part);
    // The page became visible: UpdateStatus(0).
    virtual void SheetShown();
    void showEvent(QShowEvent* event) override;

private:
    TkvTabKind kind_ = tkEditor;
    TkvStatusBar* statusBar_ = nullptr;
    QRect tabRect_;
};

class TkvEditorSheet : public TkvTabSheet {
public:
    explicit TkvEditorSheet(QWidget* owner = nullptr);

    bool Oem() const { return oem_; }
    virtual void SetOem(bool value);
    QComboBox* HighlighterCombo() const { return highlighterCombo_; }
    void SetHighlighterCombo(QComboBox* value) { highlighterCombo_ = value; }

protected:
    // Selects the combo entry whose object is the display index of the highlighter (entry 0
    // when there is none).
    void ShowHighlighterInCombo(const class TTxCustomHighlighter* highlighter);
    void StoreOem(bool value) { oem_ = value; }

private:
    bool oem_ = false;
    QComboBox* highlighterCombo_ = nullptr;
};
