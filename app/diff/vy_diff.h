// The text comparison: the frame TfrTextDiff with two aligned, read-only views of two files,
// and the comparison tab TTextDiffTabSheet that hosts it.
// File names and document text are std::string bytes; labels, captions and messages are QString.
#pragma once
#include "app/diff/DiffUnit.h"
#include "app/documents/vy_tabs.h"
#include "editor/TxEdit.h"
#include "platform/Color.h"
#include <QWidget>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QAction;
class QLabel;
class QToolBar;
class TDCSplitterPanel;
class TKelvraTxEdit;
class TkvOpenDialog;
class TTextDiffTabSheet;
struct TDiffCompareJob;

// One line of an aligned view: its number in its own file ('' for a filler line) and its colour.
struct TDiffLineInfo {
    std::string Number;
    TColor Color = clNone;
};

class TfrTextDiff : public QWidget {
    Q_OBJECT
public:
    // Colours of lines that only the second file has, only the first, or both differently.
    static constexpr TColor kAddedColor = 0xF0CCA8;
    static constexpr TColor kDeletedColor = 0xBB77FF;
    static constexpr TColor kModifiedColor = 0x6FFB8A;

    explicit TfrTextDiff(QWidget* owner = nullptr);
    ~TfrTextDiff() override;

    // Loads the sides whose files exist; does not compare.
    void LoadFiles(const std::string& file1, const std::string& file2);
    // Starts the comparison in the background; the views are rebuilt when it is done.
    void Compare();
    // Whether a comparison is running.
    bool Comparing() const { return job_ != nullptr; }
    // Chooses the file of a side (1 left, 2 right) through the open dialog.
    void ChooseFile(int side);
    void NextDifference();
    void PrevDifference();
    void AlignHorizontally();
    void AlignVertically();

    TKelvraTxEdit* LeftEdit() const { return leftEdit_; }
    TKelvraTxEdit* RightEdit() const { return rightEdit_; }
    // The view with the focus; while neither has it, the one that had it last (at first the left).
    TKelvraTxEdit* FocusedEdit() const;
    const std::string& LeftFile() const { return file1_; }
    const std::string& RightFile() const { return file2_; }
    const std::vector<TDiffLineInfo>& LeftInfo() const { return leftInfo_; }
    const std::vector<TDiffLineInfo>& RightInfo() const { return rightInfo_; }
    TDCSplitterPanel* SplitterPanel() const { return spDiff_; }
    TDCSplitterPanel* LeftPanel() const { return spLeft_; }
    QLabel* LeftLabel() const { return txLeft_; }
    QLabel* RightLabel() const { return txRight_; }
    QToolBar* Toolbar() const { return toolbar_; }

    QAction* acDiffFile1 = nullptr;
    QAction* acDiffFile2 = nullptr;
    QAction* acDiffCompare = nullptr;
    QAction* acDiffAlignHorz = nullptr;
    QAction* acDiffAlignVert = nullptr;
    QAction* acDiffNext = nullptr;
    QAction* acDiffPrev = nullptr;

protected:
    // The open dialog for a side; true with fileName set when the user confirmed.
    virtual bool ExecuteOpenDialog(std::string& fileName);
    // Tells the user that a comparison could not be done.
    virtual void ReportFailure(const std::string& text);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void InkPictures();
    TKelvraTxEdit* MakeEditor(QWidget* panel, QLabel*& label);
    bool LoadSide(int side, const std::string& fileName);
    void SetLabel(QLabel* label, const std::string& fileName);
    void RefreshStatus(int part);
    void SetComparing(bool comparing);
    void CompareDone(const std::shared_ptr<TDiffCompareJob>& job);
    void StopCompare();
    void SyncView(TKelvraTxEdit* from, TKelvraTxEdit* to);
    void EditorStatusChange(TKelvraTxEdit* edit, TTxStatusChanges changes);
    void SpecialLineColors(const std::vector<TDiffLineInfo>& info, TKelvraTxEdit* edit, int line, bool& special,
                           TColor& fg, TColor& bg);
    void GutterText(const std::vector<TDiffLineInfo>& info, TKelvraTxEdit* edit, int line, std::string& text);
    bool LineEqual(int line) const;
    void GoToDifference(int line);
    void KeepHalves();

    TTextDiffTabSheet* tab_ = nullptr;
    std::unique_ptr<TDiff> diff_;
    std::vector<TDiffLineInfo> leftInfo_;
    std::vector<TDiffLineInfo> rightInfo_;
    std::string file2_;
    std::string file1_;
    bool syncScroll_ = true;
    TKelvraTxEdit* leftEdit_ = nullptr;
    TKelvraTxEdit* rightEdit_ = nullptr;
    TKelvraTxEdit* lastFocused_ = nullptr;

    QToolBar* toolbar_ = nullptr;
    TDCSplitterPanel* spDiff_ = nullptr;
    TDCSplitterPanel* spLeft_ = nullptr;
    TDCSplitterPanel* spRight_ = nullptr;
    QLabel* txLeft_ = nullptr;
    QLabel* txRight_ = nullptr;
    TkvOpenDialog* dOpen_ = nullptr;

    // A scroll that the synchronisation caused is not passed back.
    bool syncing_ = false;
    // Counts loads, so that a comparison of files since replaced is not shown.
    int generation_ = 0;
    std::shared_ptr<TDiffCompareJob> job_;
    std::thread worker_;
};

class TTextDiffTabSheet : public TkvEditorSheet {
public:
    explicit TTextDiffTabSheet(QWidget* owner = nullptr);

    TfrTextDiff* Frame() const { return frame_; }
    void LoadFiles(const std::string& file1, const std::string& file2);
    // The view with the focus, or the one that had it last (TfrTextDiff::FocusedEdit).
    TKelvraTxEdit* ActiveDiffEditor() const;
    void UpdateStatus(int part) override;
    void SetOem(bool value) override;

private:
    TfrTextDiff* frame_ = nullptr;
};
