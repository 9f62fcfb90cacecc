// Basic types of the editor engine shared by its units: positions and selection modes.
#pragma once
#include <cstdint>

// A position in the text: byte in the line and line, both counted from 1.
struct TBufferCoord {
    int CharPos = 1;
    int LineNo = 1;
    bool operator==(const TBufferCoord& o) const { return CharPos == o.CharPos && LineNo == o.LineNo; }
    bool operator!=(const TBufferCoord& o) const { return !(*this == o); }
    // Ordered by line, then by byte.
    bool operator<(const TBufferCoord& o) const { return LineNo < o.LineNo || (LineNo == o.LineNo && CharPos < o.CharPos); }
    bool operator<=(const TBufferCoord& o) const { return !(o < *this); }
    bool operator>(const TBufferCoord& o) const { return o < *this; }
    bool operator>=(const TBufferCoord& o) const { return !(*this < o); }
};

inline TBufferCoord BufferCoord(int charPos, int lineNo) { return TBufferCoord{charPos, lineNo}; }

// A position on screen: display column after tab expansion and row counting wrapped rows, from 1.
struct TViewCoord {
    int ViewColumn = 1;
    int ViewRow = 1;
    bool operator==(const TViewCoord& o) const { return ViewColumn == o.ViewColumn && ViewRow == o.ViewRow; }
    bool operator!=(const TViewCoord& o) const { return !(*this == o); }
};

inline TViewCoord ViewCoord(int column, int row) { return TViewCoord{column, row}; }

enum TTxSelectionMode : uint8_t { smNormal, smLine, smColumn };

// Line-ending format of a line list.
enum TLineEndingFormat : uint8_t { lefCrLf = 0, lefLf = 1, lefCr = 2 };
