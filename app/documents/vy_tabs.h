// Document tabs: the common base of every page of the main window's page control, the base of
// tabs that show editors, the editor tab, and the status bar they report to.
// File names are std::string bytes; status-bar texts are QString.
#pragma once
#include "app/vy_class.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "shared/jxTBXPageControl.h"
#include <QRect>
#include <QStatusBar>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;

// The main window's status bar: panels 0, 1 and 2 centred and 80 pixels wide, 3 taking the rest.
// Panel 0 the position, 1 the modified mark, 2 the insert mode, 3 the file name or frame text.
// The insert-mode panel is wider where the status font needs it for its longest text. A new text
// lays nothing out again.
class TkvStatusBar : public QStatusBar {
public:
    static constexpr int kPanelCount = 4;
    static constexpr int kFixedPanelWidth = 80;
    static const char* const kInsertTexts[2]; // "Einfügen", "Überschreiben"

    explicit TkvStatusBar(QWidget* parent = nullptr);
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    QLabel* Panel(int index) const;

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitInsertPanel();
    void HoldPanelHeights();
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
    // Empties panels 0 to count - 1 for their parts (panel n shows part n + 1).
    void ClearPanels(int part, int count);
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
    // The combo's entries carry their display index as item data.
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

class TMPHexEditor;

// The file's stamp on disk: modification time in nanoseconds, size and inode. Invalid when
// there is no such file.
struct TFileStamp {
    bool valid = false;
    int64_t mtimeNs = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    bool operator==(const TFileStamp&) const = default;
};
TFileStamp FileStampOf(const std::string& fileName);

// The names a backup takes: mode 1 "name.~ext" ("name~" without extension), 2 "name.ext.bak";
// empty for mode 0 or any other.
std::string BackupFileName(const std::string& fileName, int mode);

enum TShellFileOperation { sfoCopy };
// Copies content and permission bits through an unnamed temporary file in the target's
// folder, renamed over the target once complete: the target is the old file or the whole copy,
// and a kill leaves nothing else. A link or a hard link at the target is replaced, never written
// through. False on failure, with the German reason in error.
bool ShellFileOperation(const std::string& from, const std::string& to, TShellFileOperation operation,
                        std::string* error = nullptr);

// Before a write onto a name the user chose (Save As, an export, a print to a file): a file there
// that belongs to another user is written into only when the user says so, the question naming
// the owner, "Nein" the default. identity receives what the name stood for when checked, for the
// write to expect (TExpectedFile), so that nothing put there after the question is written
// through. False when the user declined.
bool ConfirmWriteOverOthersFile(const std::string& fileName, TFileIdentity& identity);

// When copies of the file's old content lie beside it (a save in place that did not end), names
// them and offers to put the newest back into the file; true when it was put back. A copy is
// removed only when put back.
bool OfferKeptCopy(const std::string& fileName);

// Load/save plug-in libraries, loaded by their absolute name for one call and freed again.
inline constexpr int32_t kPlugInBufferSize = 10000000;
bool PlugInLoadFromFile(const std::string& dllName, const std::string& fileName, std::string& text);
bool PlugInSaveToFile(const std::string& dllName, const std::string& fileName, const std::string& text);

// Conversions of ConvertText: 0 ANSI to OEM, 1 OEM to ANSI, 2 upper case, 3 lower case,
// 4 ANSI to HTML entities, 5 HTML entities to ANSI. The case kinds in OEM mode go through ANSI.
enum TConvertKind { ckAnsiToOem, ckOemToAnsi, ckUpperCase, ckLowerCase, ckAnsiToHtml, ckHtmlToAnsi };
std::string ConvertString(const std::string& text, int kind, bool oem);

// Where the replace prompt stands for a caret at (x, y) on the screen.
QPoint ReplacePromptPosition(const QPoint& caret);

class TUtf8Decoder;

// Bytes of the hex view: the first one's offset (-1 for none) and how many.
struct THexRange {
    int offset = -1;
    int length = 0;
};

class TEditorTabSheet : public TkvEditorSheet {
public:
    explicit TEditorTabSheet(QWidget* owner = nullptr);
    ~TEditorTabSheet() override;

    TKelvraTxEdit* Editor() const { return editor_; }
    TMPHexEditor* HexEditor() const { return hexEditor_; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& fileName);
    bool Modified() const { return modified_; }
    void SetModified(bool value);
    bool HexMode() const { return hexMode_; }
    void SetHexMode(bool value);
    const TFileStamp& FileAge() const { return fileAge_; }
    // The file's form as the last text-view load found it: u8Decoded is edited as Windows-1252
    // and written back as UTF-8 (with the mark when it had one); everything else is bytes.
    // A new document is u8Decoded (UTF-8, as on the desktop), or u8None while it shows OEM
    // text; Save As keeps the form.
    TUtf8Form FileUtf8Form() const { return utf8Form_; }
    bool FileUtf8Mark() const { return utf8Mark_; }

    // False, changing nothing, when the name is no regular file (after links) or this tab is
    // loading. Offers first to put back a copy of the file's old content that lies beside it
    // (OfferKeptCopy). A big file is read aside by a worker thread, the window painting meanwhile and the
    // status bar showing how far it is; the tab keeps its old text until the new one is whole,
    // and refuses to save or load meanwhile. A cancelled load raises ETxLoadCancelled (silent)
    // and changes nothing.
    bool LoadFromFile(const std::string& fileName);
    // Bytes from elsewhere (a download, named by origin) as the text, decoded and split as a
    // file's and written back in the form and with the breaks they came in; the tab is
    // modified. Refused while loading.
    bool TakeText(std::string bytes, const QString& origin);
    bool Loading() const { return loading_; }
    // Asks the load in steps that is running, if any, to stop; true when one runs. A close of
    // the tab or the window asks this first and comes again once the load has unwound.
    static bool CancelSteppedLoad();
    // Files from `from` bytes on load aside; the status shows the progress every `intervalMs`,
    // and the worker pauses `pieceDelayMs` after each piece it reads (tests set these).
    static void SetSteppedLoad(long long from, int intervalMs, int pieceDelayMs = 0);
    // Starts reading a big file that the start-up is about to open on a worker thread, while the
    // window is made: the tab that then loads the same, unchanged file decoded takes its text
    // (measured for tabWidth, the width the settings give a tab). One at a time; false when none
    // started (a file that does not load in steps).
    static bool StartEarlyLoad(const std::string& fileName, int tabWidth);
    // Ends the early load that no tab took, its memory freed; true when there was one. A load of
    // its file in another way ends it too.
    static bool DropEarlyLoad();
    bool Save();
    bool SaveAs();
    // False when a backup was asked for and could not be made (the user was told).
    bool MakeBackup(const std::string& fileName);
    bool FileChangedOnDisk() const;
    void ConvertText(int kind);
    void OpenFileAtCursor();
    // The first place between the offsets first and last where the hex view's bytes hold text
    // (as typed, Windows-1252) wholly: as UTF-8 where the bytes would open decoded, matching
    // case character by character, else byte for byte.
    THexRange FindInHex(std::string_view text, bool ignoreCase, int first, int last) const;

    void UpdateStatus(int part) override;
    void SetOem(bool value) override;

    // Handlers of both views' events.
    void EditorKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void EditorKeyPress(TObject* sender, char& key);
    void EditorChange(TObject* sender);
    // The tab's modified state follows the view whose undo list knows it; the actions with it
    // unless the caller has them follow later.
    void FollowModified(bool value, bool actions = true);
    void EditorProgress(TObject* sender);
    void EditorStatusChange(TObject* sender, TTxStatusChanges changes);
    void EditorHighlighterChanged(TObject* sender);
    void EditorReplaceText(TObject* sender, const std::string& search, const std::string& replace, int line,
                           int column, TTxReplaceAction& action);
    void HexSelectionChanged(TObject* sender);

private:
    // The panels of UpdateStatus, without the actions.
    void ShowStatus(int part);
    // Writes the shown view to the file (through a plug-in that claims it, else, or when it
    // fails, the line list); raises EFileError when the file cannot be written.
    void WriteFile(const std::string& fileName);
    bool SaveTo(const std::string& fileName, bool rename);
    // Before a save under the name the text was read from: when the name stands for another file
    // now, or is a link that was not there, asks whether to replace what stands there ("Nein" the
    // default); "Ja" sets how to replace the name itself. True when it is to be saved.
    bool ConfirmReplacedFile(const std::string& fileName, const TFileIdentity& now, TAtomicName& how);
    // The backup of what the write replaces, read from the file expected at the name.
    bool BackupOf(const std::string& fileName, const TFileIdentity& expected, TAtomicName how);
    // For a UTF-8 file kept as bytes whose text is no longer UTF-8: whether to save it as it is.
    bool ConfirmBrokenUtf8(const std::string& fileName);
    // The editor's lines from the file (decoded when decoder is given), in steps when it is big.
    void LoadLines(const std::string& fileName, TUtf8Decoder* decoder);
    // The line ends of a text that has no file yet.
    void StartNewDocument();
    // The text view's lines as the file holds them: a decoded file's as UTF-8, with its mark.
    std::string TextBytes() const;
    // The hex view's bytes into the text view, decoded as opening them would. That they are no
    // longer UTF-8, or hold characters beyond the page, is told in the message list.
    void LoadTextFromHex();

    TKelvraTxEdit* editor_;
    TMPHexEditor* hexEditor_;
    std::string fileName_;
    bool modified_ = false;
    bool hexMode_ = false;
    // The hex view's bytes came from the text view, not from a file loaded into the hex view.
    bool hexFromText_ = false;
    TFileStamp fileAge_;
    // What the name stood for when the file was last read or written; a save under the name
    // writes only into that file, or asks.
    TFileIdentity loaded_;
    TUtf8Form utf8Form_ = u8Decoded;
    bool utf8Mark_ = false;
    bool loading_ = false;
    bool cancelLoad_ = false;
    bool actionsOwed_ = false; // a change inside a command awaits the actions' refresh
};
