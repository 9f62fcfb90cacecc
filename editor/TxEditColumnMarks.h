// Display columns kept at marks inside long lines with tabs, so that a conversion between chars
// and columns far into one walks from the nearest mark before it, not from the line's start.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

class TTxColumnMarks {
public:
    // Shorter lines are walked from their start: that costs less than the bookkeeping.
    static constexpr std::size_t kLongLine = 64 * 1024;
    // Bytes between two marks: a conversion walks at most this much.
    static constexpr std::size_t kStep = 4096;
    // Long lines whose marks are kept, the one read longest ago going first.
    static constexpr int kLines = 4;

    // As CharIndexToColumn for the 0-based line holding text.
    int CharToColumn(int line, std::string_view text, int tabWidth, int charIndex);
    // The 0-based count of chars whose display width first reaches column (chars past the text
    // one column each): the char index (from 1) that a view column falls on.
    int ColumnToChars(int line, std::string_view text, int tabWidth, int column);

    // The line's bytes from byte from on changed (0: the whole line).
    void Changed(int line, std::size_t from);
    void Inserted(int index, int count);
    void Deleted(int index, int count);
    void Clear() { lines_.clear(); }

    // The marks kept of the line (tests).
    int MarkCount(int line) const;

private:
    struct TLineMarks {
        int line = -1;
        int tabWidth = 0;
        unsigned long used = 0;
        // columns[k]: the display width of the line's first k * kStep bytes.
        std::vector<long long> columns;
    };
    // The line's marks up to the one at or before byte at, made as far as needed, or only until
    // one reaches the display column.
    TLineMarks& Reach(int line, std::string_view text, int tabWidth, std::size_t at, long long column);

    std::vector<TLineMarks> lines_;
    unsigned long clock_ = 0;
};
