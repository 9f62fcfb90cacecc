// Free routines the line list, the editor and the printer share: clamping, positions,
// tab arithmetic and character scans that keep double-byte characters whole.
#pragma once
#include "editor/TxEditTypes.h"
#include "platform/Set.h"
#include <string>
#include <string_view>

// A set of byte values for the character scans.
using TTxByteSet = TSet<unsigned char, 256>;

// Expands the tabs of a line for a tab width; the first form also reports whether a tab was found.
using TTxTabExpander = std::string (*)(std::string_view line, int tabWidth, bool& hasTabs);
using TTxTabExpanderPlain = std::string (*)(std::string_view line, int tabWidth);

int MinMax(int value, int low, int high);
void SwapInt(int& a, int& b);
// The earlier position (by line, then char); the first when both are equal.
TBufferCoord MinBufferCoord(const TBufferCoord& a, const TBufferCoord& b);

// Whether the text holds a tab; charsBefore is the number of bytes before the first one,
// or the text's length when there is none.
bool FindFirstTab(std::string_view text, int& charsBefore);
bool IsPowerOfTwo(int value);

// A tab at column c (from 0) becomes w - (c mod w) tab characters; with width <= 1 each
// tab becomes one space.
TTxTabExpander SelectTabExpander(int tabWidth);
TTxTabExpanderPlain SelectTabExpanderPlain(int tabWidth);

// Number of display columns of the text.
int ExpandedLength(std::string_view text, int tabWidth);
// The display column (from 0) after text whose first char stands at column col (from 0).
long long ColumnAfter(std::string_view text, long long col, int tabWidth);
// Display column (from 1) of the byte at charIndex (from 1); positions past the text
// count one column each.
int CharIndexToColumn(int charIndex, int tabWidth, std::string_view text);

// Index (from 1) of the first byte at or after start that is in the set, 0 for none;
// double-byte characters never match.
int ScanForCharInSet(std::string_view text, int start, const TTxByteSet& set);
// Index of the last byte at or before start that is in the set, 0 for none.
int ReverseScanForCharInSet(std::string_view text, int start, const TTxByteSet& set);
// Lead-byte scans; always 0 on a single-byte system.
int ScanForLeadByte(std::string_view text, int start);
int ReverseScanForLeadByte(std::string_view text, int start);

// The first byte that is NUL, LF or CR; nullptr for nullptr.
const char* FindLineEnd(const char* p);

// True when the ANSI code page has lead bytes.
bool IsFarEastSystem();
