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

    // The line's bytes from byte from up to byte to of the new text changed; it is now length
    // bytes long. The marks past the change move with their bytes, their columns set right when
    // the line is next read.
    void Changed(int line, std::size_t from, std::size_t to, std::size_t length);
    void Inserted(int index, int count);
    void Deleted(int index, int count);
    void Clear() { lines_.clear(); }

    // The marks kept of the line (tests).
    int MarkCount(int line) const;

private:
    struct TMark {
        std::size_t pos;  // byte of the line
        long long column; // display width of the bytes before it
    };
    // One change not yet applied to the marks, or several taken as one that spans them all.
    struct TPending {
        bool any = false;
        std::size_t from = 0;
        std::size_t oldTo = 0;  // the end of the change in the text before it
        long long delta = 0;    // bytes added
    };
    struct TLineMarks {
        int line = -1;
        int tabWidth = 0;
        std::size_t length = 0;
        unsigned long used = 0;
        std::vector<TMark> marks;  // by place; the first at byte 0
        TPending pending;
        void Reset()
        {
            marks.assign(1, TMark{0, 0});
            pending = TPending{};
        }
    };
    // The line's marks, made between the nearest one before byte at and it as far as needed, or
    // only until one reaches the display column; the index of the last mark a walk to at (and
    // short of column) goes on from.
    std::size_t Reach(TLineMarks*& l, int line, std::string_view text, int tabWidth, std::size_t at, long long column);
    static void ApplyPending(TLineMarks& l, std::string_view text);

    std::vector<TLineMarks> lines_;
    unsigned long clock_ = 0;
};
