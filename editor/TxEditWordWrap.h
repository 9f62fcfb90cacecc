// Word wrap: the mapping between buffer lines and screen rows of one editor, kept up to date
// line by line as the text changes.
#pragma once
#include "editor/TxEdit.h"
#include <bitset>
#include <vector>

class TTxWordWrapPlugin : public TTxWordWrapIntf {
public:
    // Raises when editor is nil.
    explicit TTxWordWrapPlugin(TCustomTxEdit* editor);

    TViewCoord BufferToDisplayPos(const TBufferCoord& p) override;
    TBufferCoord DisplayToBufferPos(const TViewCoord& v) override;
    int RowCount() override;
    // Raises a list-index error outside 1..RowCount.
    int GetRowLength(int row) override;
    int LinesInserted(int index, int count) override;
    int LinesDeleted(int index, int count) override;
    int LinesPutted(int index, int count) override;
    void DisplayChanged() override;
    void Reset() override;

    int MinRowLength() const { return minRowLength_; }
    int MaxRowLength() const { return maxRowLength_; }
    int LineCount() const { return lineCount_; }

    // The row lengths of one tab-expanded line for the given limits: never an empty row except for
    // an empty line, never a row ending inside a double-byte character.
    static void WrapText(const std::string& text, int minLen, int maxLen, const std::bitset<256>& breakChars,
                         std::vector<int>& rows);

private:
    int FirstRowIndex(int line) const { return line > 0 ? lineOffsets_[static_cast<std::size_t>(line - 1)] : 0; }
    // Wraps the 0-based line again in place; answers the change in rows.
    int RewrapLine(int index);

    TCustomTxEdit* editor_;
    // Entry i: the rows of lines 0..i together. Lengths are ints: windows are wider than 255 columns.
    std::vector<int> lineOffsets_;
    std::vector<int> rowLengths_;
    std::vector<int> scratch_;
    int lineCount_ = 0;
    int minRowLength_ = 0;
    int maxRowLength_ = 0;
    std::bitset<256> breakChars_;
};
