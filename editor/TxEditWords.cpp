// Word boundaries and matching brackets at a position.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include <algorithm>

namespace {

const TTxCharSet& DefaultIdentChars()
{
    static const TTxCharSet set = [] {
        TTxCharSet s = CharRange('0', '9') | CharRange('A', 'Z') | CharRange('a', 'z') | CharRange(192, 214) |
                       CharRange(216, 246) | CharRange(248, 255);
        s.set('_');
        return s;
    }();
    return set;
}

const TTxCharSet& DefaultWordBreakChars()
{
    static const TTxCharSet set = CharSetOf("\"!'()*+,-./:;=?[\\]^{|}");
    return set;
}

} // namespace

bool TCustomTxEdit::IsWordChar(unsigned char c) const
{
    if (highlighter_)
        return highlighter_->IdentifierCharSet().test(c) && !highlighter_->WordBreakChars().test(c);
    return DefaultIdentChars().test(c) && !DefaultWordBreakChars().test(c);
}

TBufferCoord TCustomTxEdit::CurrentWordStartAt(const TBufferCoord& p) const
{
    if (p.LineNo < 1 || p.LineNo > lines_->Count())
        return p;
    const std::string s = lines_->Get(p.LineNo - 1);
    int c = std::clamp(p.CharPos, 1, static_cast<int>(s.size()) + 1);
    while (c > 1 && IsWordChar(static_cast<unsigned char>(s[static_cast<std::size_t>(c - 2)])))
        --c;
    return BufferCoord(c, p.LineNo);
}

TBufferCoord TCustomTxEdit::CurrentWordEndAt(const TBufferCoord& p) const
{
    if (p.LineNo < 1 || p.LineNo > lines_->Count())
        return p;
    const std::string s = lines_->Get(p.LineNo - 1);
    const int len = static_cast<int>(s.size());
    int c = std::max(p.CharPos, 1);
    while (c <= len && IsWordChar(static_cast<unsigned char>(s[static_cast<std::size_t>(c - 1)])))
        ++c;
    return BufferCoord(std::min(c, len + 1), p.LineNo);
}

TBufferCoord TCustomTxEdit::NextWordStartFrom(const TBufferCoord& p) { return p; }

TBufferCoord TCustomTxEdit::PreviousWordStartFrom(const TBufferCoord& p) { return p; }

TBufferCoord TCustomTxEdit::MatchingBracketAt(const TBufferCoord&) { return BufferCoord(0, 0); }

void TCustomTxEdit::JumpToMatchingBracket() { PutCaret(MatchingBracketAtCaret()); }
