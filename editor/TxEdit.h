// The editor control: text, caret and selection, options, paint lock and status reports,
// bookmarks, and the published form TTxEdit. TCustomTxEdit is declared by concept, in the order
// of the files that implement it:
//
//   life cycle, data, options, properties, notifications   TxEdit.cpp
//   bookmarks and marks                                    TxEditBookmarks.cpp
//   clipboard, drag and drop, dropped files                TxEditClipboard.cpp
//   commands, command hooks, standard edit actions         TxEditCommands.cpp
//   geometry, coordinates, caret, selection                TxEditCoords.cpp
//   editing primitives and their undo records              TxEditEditing.cpp
//   keyboard input, input method, key handler chains       TxEditKeyInput.cpp
//   mouse, drag-scroll timer, mouse handler chains         TxEditMouse.cpp
//   painting (gutter and row painters), caret, focus       TxEditPaint.cpp
//   paint lock, status, invalidation, range rescans        TxEditReactions.cpp
//   scroll bars, scroll hint, wheel                        TxEditScroll.cpp
//   search and replace                                     TxEditSearchReplace.cpp
//   typing                                                 TxEditTyping.cpp
//   undo and redo                                          TxEditUndo.cpp
//   word wrap                                              TxEditWordWrap.cpp
//   words, brackets, tokens                                TxEditWords.cpp
#pragma once
#include "editor/TxEditColumnMarks.h"
#include "editor/TxEditKbdHandler.h"
#include "editor/TxEditKeyCmds.h"
#include "editor/TxEditMiscClasses.h"
#include "editor/TxEditRangeMarks.h"
#include "editor/TxEditScanMarks.h"
#include "editor/TxEditTypes.h"
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Exception.h"
#include "platform/Fonts.h"
#include "platform/Keys.h"
#include "platform/Object.h"
#include "platform/ScopeGuard.h"
#include "platform/Set.h"
#include <QAbstractScrollArea>
#include <QPointer>
#include <array>
#include <bitset>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QTimer;
class QElapsedTimer;
class QMenu;
class QLabel;
class QPainter;
class TTxCustomHighlighter;
class TTxEditSearchCustom;
class TStrings;
class TTxEditStringList;
class TTxEditUndoList;
class TTxEditUndoItem;
class TTxHighlighterAttributes;
class TTxTokenWalk;
class TheTextDrawer;
class TCustomTxEdit;
enum TTxUndoReason : uint8_t; // editing: undo reasons, in TxEditTextBuffer.h
enum TTxLineEnd : uint8_t;    // the break after a line, in TxEditTextBuffer.h

enum TTxEditorOption {
    eoAltSetsColumnMode,      // 0
    eoAutoIndent,             // 1
    eoAutoSizeMaxScrollWidth, // 2
    eoDisableScrollArrows,    // 3
    eoDragDropEditing,        // 4
    eoDropFiles,              // 5
    eoEnhanceHomeKey,         // 6
    eoEnhanceEndKey,          // 7
    eoGroupUndo,              // 8
    eoHalfPageScroll,         // 9
    eoHideShowScrollbars,     // 10
    eoKeepCaretX,             // 11
    eoNoCaret,                // 12
    eoNoSelection,            // 13
    eoRightMouseMovesCursor,  // 14
    eoScrollByOneLess,        // 15
    eoScrollHintFollows,      // 16
    eoScrollPastEof,          // 17
    eoScrollPastEol,          // 18
    eoShowScrollHint,         // 19
    eoShowSpecialChars,       // 20
    eoSmartTabDelete,         // 21
    eoSmartTabs,              // 22
    eoSpecialLineDefaultFg,   // 23
    eoTabIndent,              // 24
    eoTabsToSpaces,           // 25
    eoTrimTrailingSpaces,     // 26
};
using TTxEditorOptions = TSet<TTxEditorOption, 32>;

// The options of a new editor, also the stored default.
TTxEditorOptions TxDefaultEditorOptions();

enum TTxStatusChange {
    stcAll,          // the text was cleared
    stcCaretColumn,
    stcCaretLine,
    stcFirstColumn,
    stcTopRow,
    stcInsertMode,
    stcModified,
    stcSelection,
    stcReadOnly,
};
using TTxStatusChanges = TSet<TTxStatusChange, 16>;

enum TTxEditorState {
    esCaretChanged,      // the caret must be placed again when the paint lock ends
    esScrollBarsChanged,
    esLinesUpdating,     // between the line list's OnChanging and OnChange
    esIgnoreNextChar,
    esCaretVisible,
    esDblClicked,
    esGutterPressed,
    esWaitForDrag,
};
using TTxEditorStates = TSet<TTxEditorState, 16>;

enum TTxEditCaretType { ctVerticalLine, ctHorizontalLine, ctHalfBlock, ctBlock };
enum TScrollHintFormat { shfTopLineOnly, shfTopToBottom };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TBorderStyle { bsNone, bsSingle };
enum TScrollBarKind { sbHorizontal, sbVertical };
enum TTxReplaceAction { rpaCancel, rpaSkip, rpaReplace, rpaReplaceAll };
enum TTxSearchReplaceOption {
    sroMatchCase,     // 0
    sroWholeWord,     // 1
    sroBackwards,     // 2
    sroEntireScope,   // 3
    sroSelectedOnly,  // 4
    sroReplace,       // 5
    sroReplaceAll,    // 6
    sroPrompt,        // 7
};
using TTxSearchReplaceOptions = TSet<TTxSearchReplaceOption, 8>;
// A match as a search leaves it: the caret (after it, or before it when searching backwards)
// and the selected match.
struct TTxSearchMatch {
    TBufferCoord Caret;
    TBufferCoord Start;
    TBufferCoord End;
    bool operator==(const TTxSearchMatch&) const = default;
};
// A failure of the editor control's own operations.
class ETxEditError : public Exception {
public:
    using Exception::Exception;
};
enum TTransientType { ttpBeforePaint, ttpAfterPaint };

// What a command carries besides its number and character: a position (ecGotoXY,
// ecSelGotoXY, ecSetMarker0..9), a composed input-method string (ecImeStr), or nothing.
struct TTxCommandData {
    std::variant<std::monostate, TBufferCoord, std::string> Value;
    TTxCommandData() = default;
    TTxCommandData(const TBufferCoord& p) : Value(p) {}
    TTxCommandData(std::string s) : Value(std::move(s)) {}
    TTxCommandData(const char* s) : Value(std::string(s)) {}
    TTxCommandData(std::nullptr_t) = delete;
    bool Empty() const { return std::holds_alternative<std::monostate>(Value); }
    const TBufferCoord* Position() const { return std::get_if<TBufferCoord>(&Value); }
    const std::string* Text() const { return std::get_if<std::string>(&Value); }
    bool operator==(const TTxCommandData& o) const { return Value == o.Value; }
};

using TStatusChangeEvent = std::function<void(TObject* Sender, TTxStatusChanges Changes)>;
using TProcessCommandEvent =
    std::function<void(TObject* Sender, TTxEditorCommand& Command, char& AChar, const TTxCommandData& Data)>;
using TReplaceTextEvent = std::function<void(TObject* Sender, const std::string& ASearch, const std::string& AReplace,
                                             int Line, int Column, TTxReplaceAction& Action)>;
// The handler may change the mark, put another one in its place or set it to nil.
using TPlaceMarkEvent = std::function<void(TObject* Sender, TTxEditMark*& Mark)>;
using TGutterClickEvent = std::function<void(TObject* Sender, TMouseButton Button, int X, int Y, int Line, TTxEditMark* Mark)>;
using TGutterGetTextEvent = std::function<void(TObject* Sender, int Line, std::string& Text)>;
using TGutterPaintEvent = std::function<void(TObject* Sender, int Line, int X, int Y)>;
using TSpecialLineColorsEvent = std::function<void(TObject* Sender, int Line, bool& Special, TColor& FG, TColor& BG)>;
using TPaintEvent = std::function<void(TObject* Sender, TCanvas* ACanvas)>;
using TPaintTransient = std::function<void(TObject* Sender, TCanvas* ACanvas, TTransientType TransientType)>;
using TDropFilesEvent = std::function<void(TObject* Sender, int X, int Y, const std::vector<std::string>& AFiles)>;
using TContextHelpEvent = std::function<void(TObject* Sender, const std::string& Word)>;
using TScrollEvent = std::function<void(TObject* Sender, TScrollBarKind ScrollBar)>;

// A command hook: sees every command before and after the editor runs it; setting Handled
// cancels (before) or consumes (after) it.
using THookedCommandEvent = std::function<void(TObject* Sender, bool AfterProcessing, bool& Handled,
                                               TTxEditorCommand& Command, char& AChar, const TTxCommandData& Data,
                                               void* HandlerData)>;
struct THookedCommandHandlerEntry {
    TMethodId Id;
    THookedCommandEvent Event;
    void* Data = nullptr;
};

// The mapping between buffer lines and screen rows while word wrap is on. Positions are
// (tab-expanded column, line) on the buffer side and (column, row) on the view side.
class TTxWordWrapIntf {
public:
    virtual ~TTxWordWrapIntf() = default;
    virtual TViewCoord BufferToDisplayPos(const TBufferCoord& p) = 0;
    virtual TBufferCoord DisplayToBufferPos(const TViewCoord& v) = 0;
    virtual int RowCount() = 0;
    virtual int GetRowLength(int row) = 0;
    // Each answers the change in rows; indexes are 0-based lines.
    virtual int LinesInserted(int index, int count) = 0;
    virtual int LinesDeleted(int index, int count) = 0;
    virtual int LinesPutted(int index, int count) = 0;
    virtual void DisplayChanged() = 0;
    virtual void Reset() = 0;
};

class TCustomTxEdit : public QAbstractScrollArea, public TObject {
    // Life cycle, data, options and properties, the font and highlighter reactions, the mouse
    // pointer, and the notifications the other parts fire (TxEdit.cpp).
public:
    explicit TCustomTxEdit(QWidget* parent = nullptr);
    ~TCustomTxEdit() override;

    TTxEditStringList* Lines() const { return lines_.get(); }
    void SetLines(const TStrings& value);
    TTxEditUndoList* UndoList() const { return undoList_.get(); }
    TTxEditUndoList* RedoList() const { return redoList_.get(); }
    TTxEditMarkList* Marks() const { return marks_.get(); }
    TTxEditKeyStrokes* Keystrokes() const { return keystrokes_.get(); }
    // Copies the map; nil clears it.
    void SetKeystrokes(const TTxEditKeyStrokes* value);
    virtual void LoadDefaultKeystrokes();
    TTxEditKbdHandler& KbdHandler() { return kbdHandler_; }
    TheTextDrawer* TextDrawer() const { return textDrawer_.get(); }
    int LineCount() const;
    std::string LineText(int line) const; // 1-based; '' outside the text
    std::string BufferText() const;
    void ReplaceBufferText(const std::string& value);
    std::string CaretLineText() const;
    // The caret line's bytes without a copy, valid until the text changes.
    std::string_view CaretLineView() const;
    void ClearContents() { ClearBufferAndHistory(); }
    void ClearBufferAndHistory();

    TTxEditorOptions Options() const { return options_; }
    void SetOptions(TTxEditorOptions value);
    TTxEditorStates StateFlags() const { return stateFlags_; }
    TColor ActiveLineColor() const { return activeLineColor_; }
    void SetActiveLineColor(TColor value);
    TTxBookMarkOpt* BookMarkOptions() const { return bookMarkOpt_.get(); }
    void SetBookMarkOptions(const TTxBookMarkOpt& value) { bookMarkOpt_->Assign(value); }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    int ExtraLineSpacing() const { return extraLineSpacing_; }
    void SetExtraLineSpacing(int value);
    // The font the control draws with; a proportional font is replaced by a fixed-pitch request.
    const TFont& Font() const { return *font_; }
    TFont& Font() { return *font_; }
    void SetFont(const TFont& value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TTxGutter* Gutter() const { return gutter_.get(); }
    void SetGutter(const TTxGutter& value) { gutter_->Assign(value); }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    TTxCustomHighlighter* Highlighter() const { return highlighter_; }
    void SetHighlighter(TTxCustomHighlighter* value);
    TTxEditCaretType InsertCaret() const { return insertCaret_; }
    void SetInsertCaret(TTxEditCaretType value);
    TTxEditCaretType OverwriteCaret() const { return overwriteCaret_; }
    void SetOverwriteCaret(TTxEditCaretType value);
    bool InsertMode() const { return insertMode_; }
    void SetInsertMode(bool value);
    int MaxScrollWidth() const { return maxScrollWidth_; }
    void SetMaxScrollWidth(int value);
    int MaxUndo() const;
    void SetMaxUndo(int value);
    bool Modified() const { return modified_; }
    void SetModified(bool value) { MarkModified(value); }
    void MarkModified(bool value);
    virtual bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool value);
    int RightEdge() const { return rightEdge_; }
    void SetRightEdge(int value);
    TColor RightEdgeColor() const { return rightEdgeColor_; }
    void SetRightEdgeColor(TColor value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    TColor ScrollHintColor() const { return scrollHintColor_; }
    void SetScrollHintColor(TColor value) { scrollHintColor_ = value; }
    TScrollHintFormat ScrollHintFormat() const { return scrollHintFormat_; }
    void SetScrollHintFormat(TScrollHintFormat value) { scrollHintFormat_ = value; }
    TTxEditSearchCustom* SearchEngine() const { return searchEngine_; }
    // Forgotten by itself when the engine is destroyed.
    void SetSearchEngine(TTxEditSearchCustom* value);
    TTxSelectedColor* SelectedColor() const { return selectedColor_.get(); }
    void SetSelectedColor(const TTxSelectedColor& value) { selectedColor_->Assign(value); }
    TTxSelectionMode SelectionMode() const { return selectionMode_; }
    void SetSelectionMode(TTxSelectionMode value);
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int value);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool value) { wantReturns_ = value; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool value) { wantTabs_ = value; }
    bool WordWrap() const { return wordWrapper_ != nullptr; }
    void SetWordWrap(bool value);
    TTxWordWrapIntf* WordWrapper() const { return wordWrapper_.get(); }
    TTxGlyph* WordWrapGlyph() const { return wordWrapGlyph_.get(); }
    void SetWordWrapGlyph(const TTxGlyph& value) { wordWrapGlyph_->Assign(value); }

    // Chooses the pointer shape for where the mouse is, asking the cursor handler chain.
    virtual void RefreshMouseCursor();
    // The pointer for a point of the viewport: the gutter's over the gutter, else the editor's
    // own as the cursor event and handler chain leave it.
    TCursor MouseCursorAt(QPoint p);
    // The editor's pointer over the text; the I-beam by default.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);
    TMouseCursorEvent OnMouseCursor;

    TNotifyEvent OnChange;
    TReplaceTextEvent OnReplaceText;
    // Fired about every 100 ms while a replace-all, or the undo or redo of one, runs (locked, its
    // lines in one update), so that the owner can let the windows repaint; it must not edit.
    TNotifyEvent OnProgress;
    TGutterClickEvent OnGutterClick;
    TSpecialLineColorsEvent OnSpecialLineColors;

protected:
    virtual void NotifyChange();
    virtual void NotifyGutterClick(TMouseButton button, int x, int y);
    virtual TTxReplaceAction NotifyReplaceText(const std::string& search, const std::string& replace, int line, int column);
    virtual bool NotifySpecialLineColors(int line, TColor& foreground, TColor& background);

    void FontChanged();
    void SizeOrFontChanged(bool fontChanged);
    void HighlighterChanged(TObject* sender);
    void GutterChanged();
    void UndoAdded(TObject* sender);
    void MarkModifiedFromUndo();
    void ForgetHistory();
    void SetState(TTxEditorState state, bool on);

    // The window exists: from the end of the constructor until destruction starts.
    bool HandleAllocated() const { return handleAllocated_; }
    TFont& InternalFont() { return *internalFont_; }

private:
    void FontObjectChanged(TObject* sender);
    void HighlighterDestroyed();
    void ApplyFont(const TFont& value);
    void ShowMouseCursorAt(QPoint p);

    std::unique_ptr<TTxEditStringList> lines_;
    std::unique_ptr<TFont> internalFont_;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TTxEditUndoList> undoList_;
    std::unique_ptr<TTxEditUndoList> redoList_;
    std::unique_ptr<TTxSelectedColor> selectedColor_;
    std::unique_ptr<TTxBookMarkOpt> bookMarkOpt_;
    std::unique_ptr<TTxGutter> gutter_;
    std::unique_ptr<TTxGlyph> wordWrapGlyph_;
    std::unique_ptr<TheTextDrawer> textDrawer_;
    std::unique_ptr<TTxEditKeyStrokes> keystrokes_;
    std::unique_ptr<TTxEditMarkList> marks_;
    std::unique_ptr<TTxWordWrapIntf> wordWrapper_;
    // While above 0, lines put in place wait in wrapPending_ to be rewrapped (see BeginWrapDeferral).
    int wrapDeferred_ = 0;
    std::vector<int> wrapPending_;
    std::vector<THookedCommandHandlerEntry> commandHooks_;
    TTxEditKbdHandler kbdHandler_;
    TTxKeyChord keyChord_;
    // Both cleared by their destroyed signal.
    TTxCustomHighlighter* highlighter_ = nullptr;
    TTxEditSearchCustom* searchEngine_ = nullptr;
    QMetaObject::Connection highlighterDestroyed_;
    QMetaObject::Connection searchEngineDestroyed_;
    QTimer* scrollTimer_ = nullptr;
    QTimer* blinkTimer_ = nullptr;
    QTimer* rangeTimer_ = nullptr;
    TTxRangeMarks rangeMarks_;
    // States inside long lines that walks go on from (BeginHighlightedLine).
    TTxScanMarkCache scanMarks_;
    // A line of the list as the highlighter reads it in parts (BeginHighlightedPart).
    class TLineSource final : public TTxLineSource {
    public:
        void Set(const TTxEditStringList* lines, int index) { lines_ = lines, index_ = index; }
        std::size_t Length() const override;
        std::string_view Part(std::size_t from, std::size_t count, std::string& scratch) const override;
        std::string_view Whole() const override;
        std::size_t RunReach() const override { return runReach_; }
        void SetRunReach(std::size_t reach) { runReach_ = reach; }

    private:
        const TTxEditStringList* lines_ = nullptr;
        int index_ = 0;
        std::size_t runReach_ = 0;
    };
    TLineSource partSource_;
    // The range a walk of the line begins with, scanned as far as needed.
    std::uintptr_t RangeBeforeLine(TTxCustomHighlighter& h, int line, bool scan);
    // Where a walk of a long line that must read from byte at on goes on from, with the walk
    // set to keep the states it passes.
    TTxScanState ResumeState(TTxTokenWalk& walk, int line, std::uintptr_t range, std::size_t at);
    // The nearest state kept before byte of the long line, or its start, with the walk set to keep
    // the states it passes; startKind: the token kind the line starts in.
    TTxScanState StateBefore(TTxTokenWalk& walk, int line, std::uintptr_t range, int startKind, std::size_t byte);
    // Scans the line up to byte target from the nearest state kept before it, in at most parts
    // walks of TTxScanMarkCache::kScanPart bytes each going on from the states the one before took.
    void ScanLineTo(int line, std::uintptr_t range, int startKind, std::size_t target, int parts = INT_MAX);
    // Scans from before an edit of the long line to the states past it that wait (before byte
    // at), which a scan meeting one in the same state makes right again.
    void SettleMovedMarks(int line, std::uintptr_t range, int startKind, std::size_t at);
    // Whether the caret's long line has states kept up to near its end; scan: while idle, scans
    // one part more of it, so that the first key that shows its end scans what a short line costs.
    // True while more is left.
    bool CaretLineAhead(bool scan);
    // Display columns inside long lines with tabs that conversions go on from (BufferToView).
    mutable TTxColumnMarks columnMarks_;
    // What is left of kRangeScanNowBytes in the current update of the lines.
    long rangeScanNow_ = 0;
    std::array<TTxEditMark*, 10> bookmarks_{};

    TBufferCoord selectionAnchor_;
    TBufferCoord selectionFocus_;
    // Where the last normal insert ended: the caret stops at the scroll width, the text does not,
    // and undo must take back all of it.
    TBufferCoord insertEnd_;
    int caretChar_ = 1;
    int caretLine_ = 1;
    int goalColumn_ = 1;
    bool goalAdjusted_ = false;
    bool caretAtRowEnd_ = false;
    bool caretUnlimited_ = false; // set by PutCaretForced for its placement
    int charsInWindow_ = 0;
    int charWidth_ = 0;
    int lineHeight_ = 0;
    int linesInWindow_ = 0;
    int firstColumn_ = 1;
    int topRow_ = 1;
    int maxScrollWidth_ = 1024;
    int paintLock_ = 0;
    bool readOnly_ = false;
    int rightEdge_ = 80;
    TColor rightEdgeColor_ = clSilver;
    TColor scrollHintColor_ = clInfoBk;
    TScrollHintFormat scrollHintFormat_ = shfTopLineOnly;
    TScrollStyle scrollBars_ = ssBoth;
    int textOffset_ = 0;
    TColor activeLineColor_ = clNone;
    TColor color_ = clWindow;
    QPoint mouseDownPoint_;
    TBorderStyle borderStyle_ = bsSingle;
    bool hideSelection_ = false;
    int wheelAccumulator_ = 0;
    TTxEditCaretType overwriteCaret_ = ctBlock;
    TTxEditCaretType insertCaret_ = ctVerticalLine;
    QPoint caretOffset_;
    QSize caretSize_;
    QPoint caretPixel_;   // top left of the caret shape as last placed
    bool caretBlinkOn_ = true;
    int caretBlinkTimeout_ = 10000;
    int caretBlinks_ = 0; // since the last key or click
    bool modified_ = false;
    int extraLineSpacing_ = 0;
    TTxSelectionMode selectionMode_ = smNormal;
    TTxSelectionMode activeSelectionMode_ = smNormal;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    bool insertMode_ = true;
    int tabWidth_ = 8;
    QRect invalidArea_;
    TTxEditorStates stateFlags_;
    TTxEditorOptions options_;
    TTxStatusChanges pendingStatusChanges_;
    QPoint scrollDelta_;
    bool showSpecialChars_ = false;
    int transientPaintCount_ = 0;
    int gutterWidth_ = 0;
    int ignoredKeyPresses_ = 0;
    bool handleAllocated_ = false;
    bool destroying_ = false;
    bool applyingFont_ = false;
    TCursor cursor_ = crIBeam;

    // Bookmarks and marks (TxEditBookmarks.cpp).
public:
    TTxEditMark* Bookmark(int number) const;
    void PlaceBookmark(int number, int charPos, int line);
    void RemoveBookmark(int number);
    void JumpToBookmark(int number);
    void GoToLineCentered(int line);
    bool FindBookmark(int number, int& charPos, int& line) const;
    bool IsBookmarkSet(int number) const;
    void MarksLinesInserted(int firstLine, int count);
    void MarksLinesDeleted(int firstLine, int count);
    TPlaceMarkEvent OnPlaceBookmark;
    TPlaceMarkEvent OnClearBookmark;

protected:
    virtual void NotifyClearBookmark(TTxEditMark*& mark);
    virtual void NotifyPlaceBookmark(TTxEditMark*& mark);

    // Clipboard, drag and drop, dropped files (TxEditClipboard.cpp).
public:
    // The clipboard commands (ecCopy, ecCut, ecPaste) are carried out by the clipboard unit.
    virtual void RunClipboardCommand(TTxEditorCommand command);
    virtual bool PasteAvailableForAction() const;
    // Puts the text on the clipboard as plain text and as the private block with the active
    // selection mode; nothing for an empty text. Raises ETxEditError without a clipboard.
    void SetClipboardText(const std::string& text);
    void CopySelectionToClipboard();
    // One undo step; nothing when read-only or without a selection.
    void CutSelectionToClipboard();
    // Not read-only and the clipboard holds plain text or the private block.
    bool PasteAvailable() const;
    // The private block pastes in its own mode, plain text in the active mode; one undo step.
    void PasteClipboardText();
    // Starts dragging the selection: the mouse passed the drag threshold after a press inside it.
    void StartSelectionDrag();
    // A drag of text started here or over here is under way (the scroll timer may run).
    bool SelectionDragRunning() const { return selectionDragRunning_; }
    TDropFilesEvent OnDropFiles;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The selected text as a copy takes it: a column block with its short rows padded.
    std::string SelectedTextForClipboard();
    // The caret follows a text drag over this editor.
    void DragSelectionOver(TCustomTxEdit* source, const QPoint& pos);
    void DragSelectionLeft();
    // Drops the source's selection at pos (viewport pixels): moved or copied as the keys say.
    void DropSelection(TCustomTxEdit* source, const QPoint& pos, Qt::KeyboardModifiers keys);
    void SetDragState(bool fromHere, bool overHere);
    // Runs once while the control is built: the viewport takes drops (from editors, and files).
    bool InitDropTarget();

    bool selectionDragRunning_ = false;
    bool dragFromHere_ = false;
    bool dragOverHere_ = false;
    TBufferCoord dragStartPoint_; // where the drag's press was, as a text position
    bool dropTargetReady_ = InitDropTarget();

    // Commands: the order of handlers and hooks, the editor's own commands, standard edit
    // actions (TxEditCommands.cpp).
public:
    virtual void ProcessCommand(TTxEditorCommand command, char aChar = 0, const TTxCommandData& data = {});
    virtual void RunCommand(TTxEditorCommand command, char aChar, const TTxCommandData& data);
    void RegisterCommandHandler(TMethodId id, THookedCommandEvent event, void* handlerData);
    void UnregisterCommandHandler(TMethodId id);
    int FindCommandHandler(TMethodId id) const;
    int CommandHandlerCount() const { return static_cast<int>(commandHooks_.size()); }
    TProcessCommandEvent OnProcessCommand;
    TProcessCommandEvent OnProcessUserCommand;
    TProcessCommandEvent OnCommandProcessed;
    TContextHelpEvent OnContextHelp;

    enum TTxEditAction { eaCut, eaCopy, eaPaste, eaDelete, eaUndo, eaSelectAll, eaOther };
    // Runs an edit action on this editor; answers whether it was handled (always, for an edit action).
    bool ExecuteEditAction(TTxEditAction action);
    // Whether the action applies now: only while focused; enabled receives the state.
    bool UpdateEditAction(TTxEditAction action, bool& enabled) const;
    void DeleteSelection();

protected:
    virtual void RunCommandHooks(bool afterProcessing, TTxEditorCommand& command, char& aChar,
                                 const TTxCommandData& data);
    virtual void NotifyCommandProcessed(TTxEditorCommand command, char aChar, const TTxCommandData& data);
    virtual void NotifyProcessCommand(TTxEditorCommand& command, char& aChar, const TTxCommandData& data);

private:
    void RunEditCommand(TTxEditorCommand command, char aChar, const TTxCommandData& data);
    void RunEditCommandBody(TTxEditorCommand command, char aChar, const TTxCommandData& data);
    // The caret's row as chars of its line (the whole line without word wrap): first char,
    // the char after the row, the row and its length in columns, whether it starts or ends the line.
    struct TCaretRowSpan {
        int first = 1;
        int end = 1;
        int row = 0;
        int length = 0;
        bool firstOfLine = true;
        bool lastOfLine = true;
    };
    TCaretRowSpan CaretRowSpan() const;
    void MoveToLineStart(bool select);
    void MoveToLineEnd(bool select);

    // Geometry, coordinates, caret and selection (TxEditCoords.cpp).
public:
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }
    int CharsInWindow() const { return charsInWindow_; }
    int LinesInWindow() const { return linesInWindow_; }
    int GutterWidth() const { return gutterWidth_; }
    int TextOffset() const { return textOffset_; }
    int FirstColumn() const { return firstColumn_; }
    void SetFirstColumn(int value) { ScrollToColumn(value); }
    int TopRow() const { return topRow_; }
    void SetTopRow(int value) { ScrollToRow(value); }
    int RowCount() const;
    int LineToRow(int line) const;
    int RowToLine(int row) const;
    int LeftChar() const { return firstColumn_; }
    int TopLine() const { return RowToLine(topRow_); }

    TViewCoord BufferToView(const TBufferCoord& p) const;
    TBufferCoord ViewToBuffer(const TViewCoord& v) const;
    TViewCoord PixelsToViewCoord(int x, int y) const;
    TViewCoord PixelsToNearestViewCoord(int x, int y) const;
    QPoint ViewCoordToPixels(const TViewCoord& v) const;

    TBufferCoord CaretPosition() const { return TBufferCoord{caretChar_, caretLine_}; }
    void SetCaretPosition(const TBufferCoord& p) { PutCaret(p); }
    int CaretChar() const { return caretChar_; }
    int CaretLine() const { return caretLine_; }
    void SetCaretChar(int value);
    void SetCaretLine(int value);
    TViewCoord CaretViewPosition() const;
    void SetCaretViewPosition(const TViewCoord& v);
    int CaretViewColumn() const { return CaretViewPosition().ViewColumn; }
    int CaretRow() const { return CaretViewPosition().ViewRow; }
    int GoalColumn() const { return goalColumn_; }
    bool GoalAdjusted() const { return goalAdjusted_; }
    bool CaretAtRowEnd() const { return caretAtRowEnd_; }
    void UpdateGoalColumn();
    void PutCaret(const TBufferCoord& p) { PutCaretEx(true, p); }
    virtual void PutCaretEx(bool scrollIntoView, const TBufferCoord& p);
    virtual void MoveCaretTo(const TBufferCoord& p);
    void PlaceCaretAtPixel(int x, int y);
    void EnsureCaretVisible() { EnsureCaretVisibleEx(false); }
    void EnsureCaretVisibleEx(bool centre);
    bool CaretInView() const;
    void MoveCaretHorz(int delta, bool select);
    void MoveCaretVert(int delta, bool select);
    void MoveCaretAndSelection(const TBufferCoord& oldPos, const TBufferCoord& newPos, bool select);

    TTxSelectionMode ActiveSelectionMode() const { return activeSelectionMode_; }
    void SetActiveSelectionMode(TTxSelectionMode value);
    TBufferCoord SelectionAnchor() const { return selectionAnchor_; }
    TBufferCoord SelectionFocus() const { return selectionFocus_; }
    TBufferCoord SelectionStart() const;
    TBufferCoord SelectionEnd() const;
    bool HasSelection() const;
    void StartSelectionAt(const TBufferCoord& p);
    void ExtendSelectionTo(const TBufferCoord& p);
    void SetCaretAndSelection(const TBufferCoord& caret, const TBufferCoord& anchor, const TBufferCoord& focus);
    void SelectAllText();
    void SelectWordAt(const TBufferCoord& p);
    void SelectWordAtCaret() { SelectWordAt(CaretPosition()); }
    bool IsInSelection(const TBufferCoord& p) const;
    std::string SelectedText() const;
    std::string WordAtPosition(const TBufferCoord& p) const;
    std::string WordAtCaret() const { return WordAtPosition(CaretPosition()); }

private:
    // Clamps a selection end as the current mode allows.
    TBufferCoord ClampSelectionEnd(TBufferCoord p) const;
    // The furthest char a caret may take on the line with eoScrollPastEol: past the scroll
    // width only as far as the line's own end.
    int PastEolCharLimit(int line) const;
    // Both selection ends onto the caret, repainting the old selection.
    void CollapseSelectionOnCaret();

    // Editing primitives: inserting and deleting text in the three modes, with their undo
    // records (TxEditEditing.cpp).
public:
    // index is the 0-based line-list index; with eoTrimTrailingSpaces the text is trimmed.
    void SetLineText(int index, const std::string& text);
    // SetLineText of the line with count bytes at pos replaced by text, without building the line.
    void SetLinePart(int index, int pos, int count, std::string_view text);
    void SetCaretLineText(const std::string& text);
    void SetSelTextPrimitive(TTxSelectionMode mode, const std::string& text, bool recordColumnUndo);
    void SetSelectedText(const std::string& text);
    // The undoable replacement of the selection (or insertion at the caret).
    void ReplaceSelectedText(const std::string& text);
    // Replaces the texts of the lines from firstLine (from 1) on, adding lines past the end where
    // there are more texts, as one undoable change. No line moves, so marks stay where they are.
    void ReplaceLineTexts(int firstLine, const std::vector<std::string>& texts);
    void InsertBlock(const TBufferCoord& start, const TBufferCoord& end, bool recordUndo, const std::string& text);
    // Pastes text as a block of the given mode, undoable in one step with its paste markers;
    // the entry point of the clipboard's private block format.
    void InsertTextAsBlock(const std::string& text, TTxSelectionMode mode);
    // Pastes plain text in the active mode (SelectionMode when nothing is selected).
    void InsertPlainText(const std::string& text);
    // Deletes the selection with an undo item: by direction urDelete or urDeleteAfterCaret,
    // else always urDelete.
    void DeleteSelectionRecorded(bool byDirection = true);
    int LeadingBlanksEx(std::string_view text, bool expandTabs) const;
    int LeadingBlanks(std::string_view text) const { return LeadingBlanksEx(text, false); }
    std::string IndentString(int width, bool allowTabs) const;
    // A 0-based index into the text in which every line break counts as two characters.
    TBufferCoord CharIndexToPosition(int index) const;
    int PositionToCharIndex(const TBufferCoord& p) const;
    void SelectCharsForward(int n);
    void InsertTab();
    void RemoveTabBackwards();
    void BlockIndent();
    void BlockUnindent();
    void ChangeCase(TTxEditorCommand command);

private:
    void DeleteSelectionPrimitive();
    // Set while an indent block goes in: by chars, not display columns.
    bool columnByChars_ = false;
    // overwriteLines: how many lines a line-mode insertion may overwrite (0: it inserts).
    int InsertTextPrimitive(TTxSelectionMode mode, const std::string& text, bool recordColumnUndo,
                            int overwriteLines, std::string* overwritten);
    int InsertNormal(const std::string& text);
    // InsertNormal of text without line breaks at the caret, on its line in place.
    void InsertInLine(int line, const std::string& text);
    int InsertColumn(const std::string& text, bool record);
    int InsertLines(const std::string& text, int overwrite, std::string* overwritten);
    // insertStart, when given, receives where the recorded insertion starts (after any fill record).
    void SetSelTextEx(TTxSelectionMode mode, const std::string& text, bool recordColumnUndo, int overwriteLines,
                      std::string* overwritten, TBufferCoord* insertStart);
    std::string SelectedTextForUndo() const;
    // Records the deletion of the selection, before it happens.
    void RecordSelectionDeletion(TTxUndoReason reason);
    // The bytes a column selection covers on a line: [first, last) as 1-based chars.
    void ColumnRange(int line, int leftColumn, int rightColumn, int& first, int& last) const;
    std::string ColumnSelectionText(bool pad) const;
    // Puts back the line texts of an urLineTexts item and records the texts it replaced in target.
    void ReplayLineTexts(const TTxEditUndoItem& item, TTxEditUndoList& target);
    // Places the caret right after what an edit put in: with eoScrollPastEol forced on and no
    // scroll-width limit, so blanks that trimming took from a line's end still count.
    void PutCaretForced(const TBufferCoord& p);
    // Before inserting at a caret past the line end: records the blanks the fill replaces
    // and answers where the recorded insertion starts, so undo takes the fill away too.
    TBufferCoord RecordFillBeforeInsert();
    // ReplaceSelectedText, where without a selection the text goes in in the given mode.
    void ReplaceSelectionOrInsert(const std::string& text, TTxSelectionMode modeWithoutSelection);
    // Inserts text at the selection in mode and records it as reason, fill and overwritten lines
    // included (in overwrite mode at most overwriteAtMost); a column block records its rows as
    // they go in.
    void InsertRecorded(TTxSelectionMode mode, const std::string& text, TTxUndoReason reason,
                        int overwriteAtMost = INT_MAX);
    // Records a line-mode insertion of the lines from firstLine up to the caret line.
    void RecordLineInsertion(TTxUndoReason reason, int firstLine);
    // Records lines that a line-mode insertion in overwrite mode replaced.
    void RecordOverwrittenLines(int firstLine, const std::string& text);
    bool replaying_ = false; // undo or redo replays: line insertions never overwrite
    bool recordedText_ = false; // the text put in holds recorded breaks (undo, redo, a case change)
    // Blanks that eoTrimTrailingSpaces took from a line's end during an edit; FlushTrims records
    // them (urTrimBlanks) right after the change that made them, so undo gives back every byte.
    struct TTrimmedBlanks {
        int line;           // from 1
        int charPos;        // where they stood: the trimmed line's length + 1
        std::string blanks;
    };
    std::vector<TTrimmedBlanks> pendingTrims_;
    // The line (0-based index) keeps `kept` bytes of a text whose end `dropped` was cut.
    void NoteTrimmed(int index, std::size_t kept, std::string_view dropped);
    // Records the noted trims, in the newest change when no undo block is open.
    void FlushTrims();
    // Records an item for a change still to come: trims of the change before go first.
    void RecordChange(TTxUndoReason reason, const TBufferCoord& start, TTxSelectionMode mode, std::string text,
                      const TBufferCoord& end);
    // Replays of urTrimBlanks: puts the blanks back (undo) or takes them again (redo), recording
    // the same item in target.
    void ReplayTrimBlanks(const TTxEditUndoItem& item, bool putBack, TTxEditUndoList& target);
    // With grouping, a group break (when the undo list has items): grouping never joins what
    // comes before it with what follows.
    void BreakUndoGroup();

    // Keyboard input, the input method, the key handler chains (TxEditKeyInput.cpp).
public:
    // The caret rectangle, the font and the caret line with the caret in it, for the candidate window.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // The text an input method is composing, shown at the caret; empty when none.
    const QString& PreeditText() const { return preedit_; }

    // Before the handler chains and the key map; a key set to 0 produces no command. Key
    // presses carry control characters too.
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Outside components hook into the input here, newest first; `id` identifies the method
    // for unregistering.
    void RegisterKeyDownHandler(TMethodId id, TKeyEvent handler) { kbdHandler_.AddKeyDownHandler(id, std::move(handler)); }
    void UnregisterKeyDownHandler(TMethodId id) { kbdHandler_.RemoveKeyDownHandler(id); }
    void RegisterKeyUpHandler(TMethodId id, TKeyEvent handler) { kbdHandler_.AddKeyUpHandler(id, std::move(handler)); }
    void UnregisterKeyUpHandler(TMethodId id) { kbdHandler_.RemoveKeyUpHandler(id); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Tab stays in the editor when it wants tabs.
    bool focusNextPrevChild(bool next) override;

private:
    // Without WantReturns: lets the parents (a dialog's buttons) take the key; answers whether one did.
    bool OfferDialogKey(QKeyEvent* event);
    void InvalidatePreedit();
    void PaintPreedit(QPainter& painter);
    QString preedit_;

    // Mouse: presses, moves, releases, the drag-scroll timer, the mouse handler chains, the popup
    // menu (TxEditMouse.cpp).
public:
    // The scroll deltas from where the mouse is; the timer runs while either is not 0.
    void UpdateScrollDelta(int x, int y);
    void StopScrollTimer();
    // One step of the drag-scroll timer (its timeout runs this).
    void ScrollTimerTick();
    QTimer* ScrollTimer() const { return scrollTimer_; }
    QPoint ScrollDelta() const { return scrollDelta_; }
    // Presses with the left button hold the mouse until the release (Qt grabs it implicitly).
    bool MouseCaptured() const { return mouseCaptured_; }
    // Shown on a plain right release; not owned.
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* value);

    using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnDblClick;
    // A left press and release inside the editor, not part of a double click.
    TNotifyEvent OnClick;

    void RegisterMouseDownHandler(TMethodId id, TMouseEvent handler) { kbdHandler_.AddMouseDownHandler(id, std::move(handler)); }
    void UnregisterMouseDownHandler(TMethodId id) { kbdHandler_.RemoveMouseDownHandler(id); }
    void RegisterMouseUpHandler(TMethodId id, TMouseEvent handler) { kbdHandler_.AddMouseUpHandler(id, std::move(handler)); }
    void UnregisterMouseUpHandler(TMethodId id) { kbdHandler_.RemoveMouseUpHandler(id); }
    void RegisterMouseCursorHandler(TMethodId id, TMouseCursorEvent handler)
    {
        kbdHandler_.AddMouseCursorHandler(id, std::move(handler));
    }
    void UnregisterMouseCursorHandler(TMethodId id) { kbdHandler_.RemoveMouseCursorHandler(id); }

protected:
    // The press in the selection passed the drag threshold: starts dragging the selection.
    virtual void DragThresholdPassed();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool InGutter(int x) const { return x < gutterWidth_ + 2; }
    // A left press that a release inside the editor turns into OnClick.
    bool clickPending_ = false;
    // Wires the drag-scroll timer and the pointer tracking; called once by the constructor.
    void ConnectMouse();
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMoved(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void DblClick(int x);
    void RememberMouse(const QMouseEvent& event);
    bool mouseCaptured_ = false;
    QPointer<QMenu> popupMenu_;
    QPoint lastMousePos_;
    Qt::KeyboardModifiers lastMouseModifiers_;

    // Painting through the gutter and row painters, the caret the control draws itself, focus
    // changes (TxEditPaint.cpp).
public:
    // What the painters read of the control during one paint; built by DrawGutter and DrawTextLines.
    class TPaintView;

    int ClientWidth() const;
    int ClientHeight() const;
    bool CaretShown() const; // the caret is on screen and inside the text area
    QRect CaretRect() const;
    // As the desktop toolkits do, the caret stops blinking (and stays shown) after this many
    // milliseconds without a key or a click, so that an editor left alone wakes nobody; 0 blinks
    // for ever.
    int CaretBlinkTimeout() const { return caretBlinkTimeout_; }
    void SetCaretBlinkTimeout(int ms) { caretBlinkTimeout_ = ms; }
    bool CaretBlinking() const;
    TGutterGetTextEvent OnGutterGetText;
    TGutterPaintEvent OnGutterPaint;
    TPaintEvent OnPaint;
    TPaintTransient OnPaintTransient;
    // Focus moving to or from the editor inside its window, not window activation.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    virtual void DrawGutter(TCanvas& canvas, const TRect& rect, int firstRow, int lastRow);
    virtual void DrawTextLines(TCanvas& canvas, const TRect& rect, int firstRow, int lastRow, int firstColumn, int lastColumn);
    virtual void NotifyPaint(TCanvas* canvas);
    virtual void NotifyPaintTransientEx(TCanvas* canvas, TTransientType type);
    virtual void NotifyPaintTransient(TTransientType type);

    void InitializeCaret();
    void UpdateCaret();
    void ShowSystemCaret();
    void HideSystemCaret();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // Paints the client area through the canvas; clip is the area to paint.
    void PaintTo(TCanvas& canvas, const TRect& clip);

private:
    // The colour behind a line's text: the active-line colour on the caret line, else the
    // highlighter's whitespace background, else Color.
    TColor LineBackground(bool currentLine) const;
    // A highlighter that loops is reported once, not on every repaint.
    bool highlighterLoopReported_ = false;
    void ReportHighlighterLoop(const std::string& message);
    // UpdateCaret; after a paint only when the caret's spot moved.
    void PlaceCaret(bool afterPaint);
    void BlinkCaret();
    // A key or a click: the caret blinks again from the start of its quiet period.
    void WakeCaret();

    // Paint lock, status reports, invalidation, line-list reactions, range rescans
    // (TxEditReactions.cpp).
public:
    void IncPaintLock();
    void DecPaintLock();
    // Runs f inside one paint lock, which is released also when f throws.
    template <typename F>
    void Locked(F&& f)
    {
        IncPaintLock();
        TScopeGuard unlock([this] { DecPaintLock(); });
        f();
    }
    int PaintLock() const { return paintLock_; }
    void StatusChanged(TTxStatusChanges changes);
    TTxStatusChanges PendingStatusChanges() const { return pendingStatusChanges_; }
    TStatusChangeEvent OnStatusChange;
    void Invalidate();
    void InvalidateLines(int firstLine, int lastLine);
    void InvalidateGutter() { InvalidateGutterLines(-1, -1); }
    void InvalidateGutterLines(int firstLine, int lastLine);
    void InvalidateBufferLine(int line);
    void InvalidateSelection();
    void InvalidateLine(int line) { InvalidateBufferLine(line); }

    // Ranges are scanned lazily: after new text, another highlighter or an edit, the stored
    // range of a line is right only above RangesKnownTo(); whatever reads one first scans up to
    // it here, and the rest follows in idle steps.
    // After it the stored range of the 0-based line is the highlighter's state at its end.
    void EnsureRangeScanned(int index)
    {
        if (index >= rangeMarks_.FirstUnsettled())
            ScanRangesThrough(index);
    }
    // The lines from the first on whose stored ranges are right.
    int RangesKnownTo() const;
    // Starts walk on line (1-based) from the range at the end of the line before, as every scan
    // of one line in the editor does. need: the tokens are read only up to the one that starts
    // at or after that byte. from: only tokens that end after that byte are read; on a long line
    // the walk may then begin at a state marked before it, with the token in progress there.
    void BeginHighlightedLine(TTxTokenWalk& walk, int line, std::string_view text,
                              std::size_t need = static_cast<std::size_t>(-1), std::size_t from = 0);
    // The same on a long line read in parts, for the tokens from and up to need: the walk holds
    // only the bytes from the nearest state to a little past need, so that the edits waiting in
    // a long line edited in its middle stay aside. False where that cannot be (a short line, a
    // language that cannot go on from a state): nothing is begun then.
    bool BeginHighlightedPart(TTxTokenWalk& walk, int line, std::size_t need, std::size_t from);
    // The states kept inside long lines (tests).
    const TTxScanMarkCache& ScanMarks() const { return scanMarks_; }
    const TTxColumnMarks& ColumnMarks() const { return columnMarks_; }
    // Columns of one line with its tabs expanded, before word wrap cuts it into rows: the column
    // (from 1) of a char (from 1), and the count of chars whose width first reaches a column.
    // Long lines go on from kept columns.
    int CharToLineColumn(const TBufferCoord& p) const;
    int LineColumnToChars(int line, int column) const;
    // The char (from 0) of the line that shows column (from 0), or the tab whose run reaches into
    // it; start: the column (from 0) that char begins at.
    int CharShowingColumn(int line, int column, int& start) const;
    // The bytes of text scanned at once when text arrives or changes, beyond what is shown; the
    // rest waits for idle steps of about kRangeStepMs each.
    static constexpr long kRangeScanNowBytes = 64 * 1024;
    static constexpr int kRangeStepMs = 10;

protected:
    virtual void InvalidateArea(const QRect& rect, bool erase);
    virtual void HandleLinesChanged();
    virtual void NotifyStatusChange();

private:
    // Line-list handlers.
    void LinesChanging(TObject* sender);
    void LinesCleared(TObject* sender);
    void LinesDeleted(TObject* sender, int index, int count);
    void LinesInserted(TObject* sender, int index, int count);
    void LinesPutted(TObject* sender, int index, int count);
    void UpdateMaxScrollWidthFor(int index);
    // Runs f inside one update of the line list, closed also when f throws.
    template <typename F>
    void InLinesUpdate(F&& f);
    // Scans the first unsettled lines while more(line) agrees; repaints the shown lines whose
    // start range changed.
    template <typename F>
    void ScanUnsettled(F&& more);
    void ScanRangesThrough(int index);
    // After new text, an edit or another highlighter: scans what the shown lines need and as
    // much again as the current update's share of kRangeScanNowBytes allows, inside one update.
    void RescanRanges();
    // The last 0-based line whose end range a line with text up to line starts from; empty
    // lines take none.
    int RangeNeededThrough(int line) const;
    // The same for the shown lines; -1 when nothing is shown.
    int LastShownRangeLine() const;
    // One idle step of about kRangeStepMs; the end range of the last line with text waits for a
    // reader.
    void RangeScanStep();
    void StartRangeScanSteps();
    void RepaintRect(const QRect& r) { InvalidateArea(r, false); }

    // Scrolling: the model behind Qt's bars, their actions, the shared hint, the wheel
    // (TxEditScroll.cpp).
public:
    void ScrollToColumn(int column);
    void ScrollToRow(int row);
    void UpdateScrollBars();
    // Moves what is painted in the area by (dx, dy) pixels; only what it uncovers is repainted.
    void ScrollContent(int dx, int dy, const QRect& area);
    // The hint all editors share while a vertical thumb is dragged; nil before its first use.
    static QLabel* ScrollHintWindow();
    TScrollEvent OnScroll;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Connects the bars' actions; called once by the constructor.
    void ConnectScrollBars();
    void ScrollBarAction(TScrollBarKind kind, int action);
    int VerticalScrollRange() const;
    int HorizontalScrollRange() const;
    void ShowScrollHint();
    void HideScrollHint();

    // Search and replace through the search engine (TxEditSearchReplace.cpp).
public:
    // Finds (and replaces) search within the scope the options give; answers the matches visited.
    // Raises ETxEditError without a search engine; an empty search answers 0.
    int SearchAndReplace(const std::string& search, const std::string& replace, TTxSearchReplaceOptions options);
    // Every match that finding with these options and then finding again from each match would
    // visit, in that order, without touching caret or selection; the replace options are ignored.
    std::vector<TTxSearchMatch> FindAllMatches(const std::string& search, TTxSearchReplaceOptions options);
    // The same matches handed to onMatch one by one, for callers that keep them their own way.
    void FindAllMatches(const std::string& search, TTxSearchReplaceOptions options,
                        const std::function<void(const TTxSearchMatch&)>& onMatch);

private:
    // Selects the match on the line (chars from 1) with the line centred; the caret goes to its
    // end, or to its start when searching backwards.
    void SelectSearchMatch(int line, int charPos, int length, bool backwards);
    // Puts back the line pieces of an urReplacedLines item and records what they replaced in
    // target; undo and redo alike.
    void ReplayReplacedLines(const TTxEditUndoItem& item, TTxEditUndoList& target);
    // Puts the lines texts (ends: the break after each but the last) in place of the text from
    // char from on line to char to on endLine (chars from 0, lines from 1), the bookmarks
    // following; answers the text that stood there, its breaks as recorded. Costs the bytes it
    // moves, whatever the number of lines.
    std::string SpliceLines(int line, std::size_t from, int endLine, std::size_t to, std::vector<std::string> texts,
                            const std::vector<TTxLineEnd>& ends);
    // Between the two, lines put in place are rewrapped only at the end: a row count that changes
    // moves the rows of every line below, so a run over many lines rebuilds the rows once.
    void BeginWrapDeferral();
    void EndWrapDeferral();
    // Fires OnProgress when its interval has passed since the clock started or last fired.
    void ReportProgress(QElapsedTimer& clock);

    // Typing: characters, line breaks, deletions by key (TxEditTyping.cpp).
private:
    void DeleteLastChar();
    void DeleteChar();
    void DeleteWordOrEol(TTxEditorCommand command);
    void DeleteLastWordOrBol(TTxEditorCommand command);
    void DeleteLine();
    void InsertLineBreak(bool moveCaret);
    void TypeChar(char c);
    void InsertImeString(const std::string& s);
    // Joins the next line onto line, filling up to caret char with spaces; records both changes.
    void JoinNextLineRecorded(int line, int caretChar);

    // Undo and redo (TxEditUndo.cpp).
public:
    bool UndoAvailable() const;
    bool RedoAvailable() const;
    void UndoLastChange();
    void RedoLastChange();

private:
    void UndoItem();
    void RedoItem();

    // Word wrap: the mapping made when WordWrap is switched on (TxEditWordWrap.cpp).
private:
    std::unique_ptr<TTxWordWrapIntf> MakeWordWrapper();

    // Words, matching brackets, tokens and identifier characters (TxEditWords.cpp).
public:
    virtual TBufferCoord NextWordStart() { return NextWordStartFrom(CaretPosition()); }
    virtual TBufferCoord NextWordStartFrom(const TBufferCoord& p);
    virtual TBufferCoord CurrentWordStart() { return CurrentWordStartAt(CaretPosition()); }
    virtual TBufferCoord CurrentWordStartAt(const TBufferCoord& p) const;
    virtual TBufferCoord CurrentWordEnd() { return CurrentWordEndAt(CaretPosition()); }
    virtual TBufferCoord CurrentWordEndAt(const TBufferCoord& p) const;
    virtual TBufferCoord PreviousWordStart() { return PreviousWordStartFrom(CaretPosition()); }
    virtual TBufferCoord PreviousWordStartFrom(const TBufferCoord& p);
    virtual void JumpToMatchingBracket();
    virtual TBufferCoord MatchingBracketAtCaret() { return MatchingBracketAt(CaretPosition()); }
    // Searches to the text's start or end, however far.
    virtual TBufferCoord MatchingBracketAt(const TBufferCoord& p);
    // The same within a few thousand lines and a megabyte, for what runs at every caret move
    // (painting the pair): an unmatched bracket must not cost a scan of the whole text each time.
    TBufferCoord MatchingBracketNear(const TBufferCoord& p);
    // Word characters minus word-break characters, from the highlighter or the default sets.
    bool IsWordChar(unsigned char c) const;
    bool TokenAt(const TBufferCoord& p, std::string& token, TTxHighlighterAttributes*& attri);
    bool TokenInfoAt(const TBufferCoord& p, std::string& token, TTxHighlighterAttributes*& attri, int& tokenStart,
                     int& tokenKind);
    // The same without the token's text, which on a long line may be megabytes.
    bool TokenSpanAt(const TBufferCoord& p, TTxHighlighterAttributes*& attri, int& tokenStart, int& tokenLength,
                     int& tokenKind);
    // The highlighter's identifier characters, or bytes 33..255 without one.
    std::bitset<256> IdentifierChars() const;

private:
    bool IsStringOrComment(const TBufferCoord& p);
    // maxLines < 0: no bound.
    TBufferCoord MatchingBracketWithin(const TBufferCoord& p, int maxLines, std::size_t maxBytes);
};

// The editor with its properties published.
class TTxEdit : public TCustomTxEdit {
public:
    explicit TTxEdit(QWidget* parent = nullptr) : TCustomTxEdit(parent) {}
};
