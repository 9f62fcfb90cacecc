// TMPHexEditor: a byte document shown as offsets, hexadecimal bytes and characters. Edits in
// either pane (two-nibble typing in the hex pane), insert and overwrite modes, a selection,
// undo and redo, search. Only the visible rows are painted. Data are bytes; the character pane
// shows them through the ANSI code page, or the OEM one when the font's character set is OEM.
#pragma once
#include "platform/Fonts.h"
#include "platform/Keys.h"
#include "platform/Object.h"
#include <QAbstractScrollArea>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class TMPHexEditor : public QAbstractScrollArea, public TObject {
public:
    // Data larger than this are refused, as the line list refuses them.
    static constexpr long long kMaxDataSize = 0x7FFFFFFF;

    explicit TMPHexEditor(QWidget* parent = nullptr);
    ~TMPHexEditor() override;

    // Whole content replaced; the change marks and the undo history are forgotten.
    void LoadFromFile(const std::string& fileName);
    void LoadFromStream(std::istream& stream);
    // Every byte; the file is written beside its target and renamed over it.
    void SaveToFile(const std::string& fileName);
    void SaveToStream(std::ostream& stream) const;
    const std::string& FileName() const { return fileName_; }
    // The file that data loaded from a stream stand for: emptied, they still differ from it.
    void SetFileName(const std::string& fileName) { fileName_ = fileName; }

    int DataSize() const { return static_cast<int>(data_.size()); }
    // Grows with zero bytes or cuts the data.
    void SetDataSize(int value);
    uint8_t Data(int offset) const;
    void SetData(int offset, uint8_t value);
    const std::string& Bytes() const { return data_; }

    // Byte offsets; SelStart is the anchor, SelEnd the caret side. Both -1 for empty data.
    int SelStart() const { return selStart_; }
    void SetSelStart(int value);
    int SelEnd() const { return selEnd_; }
    void SetSelEnd(int value);
    int SelCount() const;
    void SelectAll();

    // Only when the data differ from those loaded or last marked saved (undo and redo may come
    // back to them), and they are not empty or their file exists.
    bool Modified() const;
    // False marks the data as saved and forgets the change marks; true makes them differ from
    // the saved data wherever undo and redo go.
    void SetModified(bool value);
    bool InsertMode() const { return insertMode_; }
    void SetInsertMode(bool value);
    int BytesPerColumn() const { return bytesPerColumn_; }
    void SetBytesPerColumn(int value);
    int BytesPerRow() const { return bytesPerRow_; }

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Undo();
    void Redo();

    // The first offset in [first, last] where the bytes match wholly inside that range (last is
    // the last byte a match may cover, clamped to DataSize() - 1); -1 when none. Case is ignored
    // in the code page the font shows (OEM or ANSI).
    int Find(const char* bytes, int length, bool ignoreCase, int first, int last) const;

    const TFont& Font() const { return font_; }
    TFont& Font() { return font_; }
    void SetFont(const TFont& value);
    // The pane the caret is in: false the hex pane, true the character pane.
    bool InCharField() const { return inCharField_; }
    void SetInCharField(bool value);
    // Replaces the selection (or inserts / overwrites at the caret) with bytes, as typing does.
    void TypeBytes(const std::string& bytes);
    bool IsChanged(int offset) const;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelectionChanged;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct TUndoStep {
        int offset;
        std::string removed;
        std::string inserted;
        int selStart, selEnd;
    };
    void Replace(int offset, int count, const std::string& bytes, bool record);
    void Changed();
    bool AtSavedPoint() const;
    void SetSelection(int anchor, int caret);
    void SetAppendPosition();
    void FitSelection();
    void MoveCaret(int offset, bool extend);
    void TypeNibble(int nibble);
    void DeleteAt(bool backwards);
    void UpdateMetrics();
    void UpdateScrollBars();
    void EnsureCaretVisible();
    int RowCount() const;
    int TopRow() const;
    int HexColumnX(int column) const;
    int CharColumnX(int column) const;
    int OffsetAt(const QPoint& pos, bool& inChars) const;
    QString CharShown(uint8_t b) const;

    std::string data_;
    std::vector<bool> changed_;
    std::string fileName_;
    // The length of the undo list at which the data are the saved ones; -1 when no undo or
    // redo reaches them.
    int savedDepth_ = 0;
    int selStart_ = -1, selEnd_ = -1;
    bool insertMode_ = false;
    bool inCharField_ = false;
    // A half-typed byte in the hex pane: the high nibble is in place at the caret.
    bool pendingNibble_ = false;
    int bytesPerColumn_ = 1;
    int bytesPerRow_ = 16;
    std::vector<TUndoStep> undo_, redo_;
    TFont font_;
    int charWidth_ = 8, lineHeight_ = 16, offsetWidth_ = 0;
};
