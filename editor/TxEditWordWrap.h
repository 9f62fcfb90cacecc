// Word wrap: the mapping between buffer lines and screen rows of one editor, kept up to date
// line by line as the text changes.
#pragma once
#include "editor/TxEdit.h"
#include <bitset>
#include <string>
#include <string_view>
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
    static void WrapText(std::string_view text, int minLen, int maxLen, const std::bitset<256>& breakChars,
                         std::vector<int>& rows);

private:
    // The rows of the 0-based line, into rows.
    void WrapLine(int index, std::vector<int>& rows);
    int FirstRowIndex(int line) const { return line > 0 ? lineOffsets_[static_cast<std::size_t>(line - 1)] : 0; }
    // Wraps the 0-based line again in place; answers the change in rows. Only the rows around the
    // part that changed are cut again, so a key on a line of megabytes costs a few rows.
    int RewrapLine(int index);
    // The rows of text from byte s on, appended to rows, until stop(boundary) takes a row start
    // (answered) or the text ends (its length answered, the last row appended). Not whole: text
    // is only the start of what follows, and the row start where it runs short is answered.
    template <class Stop>
    static int WrapFrom(std::string_view text, int s, int minLen, int maxLen, const std::bitset<256>& breakChars,
                        std::vector<int>& rows, Stop stop, bool whole = true);

    // Chars on the rows of the 0-based line before its row r (0-based in the whole text).
    int CharsBefore(int line, int r) const;
    // The row (0-based in the text) of the line holding char c (1-based), with the chars before it;
    // false when c lies beyond the line's text.
    bool RowOfChar(int line, int c, int& row, int& before) const;
    // Sums of a line's row lengths at every kBlock-th row, for the one line of many rows read
    // last: a line of megabytes has rows by the hundred thousand.
    static constexpr int kBlock = 256;
    const std::vector<int>& BlockSums(int line) const;
    void RowsChanged() { sumsLine_ = -1; }

    TCustomTxEdit* editor_;
    mutable int sumsLine_ = -1;
    mutable std::vector<int> sums_;  // sums_[k]: the chars of the line's first k * kBlock rows
    // Entry i: the rows of lines 0..i together. Lengths are ints: windows are wider than 255 columns.
    std::vector<int> lineOffsets_;
    std::vector<int> rowLengths_;
    std::vector<int> scratch_;
    std::string expanded_;  // a line with tabs, expanded
    int lineCount_ = 0;
    int minRowLength_ = 0;
    int maxRowLength_ = 0;
    std::bitset<256> breakChars_;
};
