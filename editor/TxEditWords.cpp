// Word boundaries, matching brackets and the highlighter token at a position.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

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

constexpr char kBrackets[] = "()[]{}<>";

// How far the search of MatchingBracketNear goes, in lines, before it gives up: the caret moves
// often and an unmatched bracket must not cost a scan of the whole file each time.
constexpr int kBracketSearchLines = 4000;
// The same in bytes: a bracket typed on a line of many megabytes must not cost a scan of the
// whole line, with its token walk, at every key.
constexpr std::size_t kBracketSearchBytes = std::size_t{1} << 20;

} // namespace

bool TCustomTxEdit::IsWordChar(unsigned char c) const
{
    if (highlighter_)
        return highlighter_->IdentifierCharSet().test(c) && !highlighter_->WordBreakChars().test(c);
    return DefaultIdentChars().test(c) && !DefaultWordBreakChars().test(c);
}

std::bitset<256> TCustomTxEdit::IdentifierChars() const
{
    if (highlighter_)
        return highlighter_->IdentifierCharSet();
    std::bitset<256> s;
    for (int c = 33; c <= 255; ++c)
        s.set(static_cast<std::size_t>(c));
    return s;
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

TBufferCoord TCustomTxEdit::NextWordStartFrom(const TBufferCoord& p)
{
    if (p.LineNo < 1 || p.LineNo > lines_->Count())
        return p;
    const std::string s = lines_->Get(p.LineNo - 1);
    const int len = static_cast<int>(s.size());
    auto word = [&](const std::string& t, int c) { return IsWordChar(static_cast<unsigned char>(t[static_cast<std::size_t>(c - 1)])); };
    if (p.CharPos >= 1 && p.CharPos < len) {
        int c = p.CharPos;
        while (c <= len && word(s, c))
            ++c;
        while (c <= len && !word(s, c))
            ++c;
        return BufferCoord(std::min(c, len + 1), p.LineNo);
    }
    if (p.LineNo >= lines_->Count())
        return p;
    const std::string next = lines_->Get(p.LineNo);
    const int n = static_cast<int>(next.size());
    int c = 1;
    while (c <= n && !word(next, c))
        ++c;
    return BufferCoord(c > n ? 1 : c, p.LineNo + 1);
}

TBufferCoord TCustomTxEdit::PreviousWordStartFrom(const TBufferCoord& p)
{
    if (p.LineNo < 1 || p.LineNo > lines_->Count())
        return p;
    const std::string s = lines_->Get(p.LineNo - 1);
    const int c = std::clamp(p.CharPos, 1, static_cast<int>(s.size()) + 1);
    auto previousLineEnd = [&] {
        if (p.LineNo == 1)
            return BufferCoord(1, 1);
        return BufferCoord(static_cast<int>(lines_->Get(p.LineNo - 2).size()) + 1, p.LineNo - 1);
    };
    if (c == 1)
        return previousLineEnd();
    auto word = [&](int i) { return IsWordChar(static_cast<unsigned char>(s[static_cast<std::size_t>(i - 1)])); };
    int i = c - 1; // the character before p
    while (i >= 1 && !word(i))
        --i;
    if (i < 1)
        return previousLineEnd();
    while (i > 1 && word(i - 1))
        --i;
    return BufferCoord(i, p.LineNo);
}

// ---- tokens ----

bool TCustomTxEdit::TokenSpanAt(const TBufferCoord& p, TTxHighlighterAttributes*& attri, int& tokenStart,
                                int& tokenLength, int& tokenKind)
{
    attri = nullptr;
    if (!highlighter_ || p.LineNo < 1 || p.LineNo > lines_->Count())
        return false;
    if (p.CharPos < 1 || p.CharPos > static_cast<int>(lines_->LineLength(p.LineNo - 1)))
        return false;
    TTxTokenWalk walk(*highlighter_);
    const auto need = static_cast<std::size_t>(p.CharPos);
    const auto from = static_cast<std::size_t>(p.CharPos - 1);
    if (!BeginHighlightedPart(walk, p.LineNo, need, from))
        BeginHighlightedLine(walk, p.LineNo, lines_->View(p.LineNo - 1), need, from);
    TTxLineToken t;
    while (walk.Next(t)) {
        const int start = t.start + 1;
        if (start > p.CharPos)
            break;
        if (p.CharPos < start + t.length) {
            attri = t.attr;
            tokenStart = start;
            tokenLength = t.length;
            tokenKind = t.kind;
            return true;
        }
    }
    return false;
}

bool TCustomTxEdit::TokenInfoAt(const TBufferCoord& p, std::string& token, TTxHighlighterAttributes*& attri,
                                int& tokenStart, int& tokenKind)
{
    token.clear();
    int length = 0;
    if (!TokenSpanAt(p, attri, tokenStart, length, tokenKind))
        return false;
    // A walk over a part holds only a part of a long token: its bytes come from the line.
    std::string scratch;
    token.assign(lines_->LinePart(p.LineNo - 1, static_cast<std::size_t>(tokenStart - 1),
                                  static_cast<std::size_t>(length), scratch));
    return true;
}

bool TCustomTxEdit::TokenAt(const TBufferCoord& p, std::string& token, TTxHighlighterAttributes*& attri)
{
    int start = 0;
    int kind = 0;
    return TokenInfoAt(p, token, attri, start, kind);
}

bool TCustomTxEdit::IsStringOrComment(const TBufferCoord& p)
{
    TTxHighlighterAttributes* attri = nullptr;
    int start = 0, length = 0, kind = 0;
    // The kind alone: a comment of megabytes is not copied for each bracket in it.
    if (!TokenSpanAt(p, attri, start, length, kind) || !attri)
        return false;
    return attri == highlighter_->StandardAttribute(siString) || attri == highlighter_->StandardAttribute(siComment);
}

// ---- brackets ----

TBufferCoord TCustomTxEdit::MatchingBracketAt(const TBufferCoord& p)
{
    return MatchingBracketWithin(p, -1, static_cast<std::size_t>(-1));
}

TBufferCoord TCustomTxEdit::MatchingBracketNear(const TBufferCoord& p)
{
    return MatchingBracketWithin(p, kBracketSearchLines, kBracketSearchBytes);
}

TBufferCoord TCustomTxEdit::MatchingBracketWithin(const TBufferCoord& p, int maxLines, std::size_t maxBytes)
{
    const TBufferCoord none = BufferCoord(0, 0);
    if (p.LineNo < 1 || p.LineNo > lines_->Count())
        return none;
    const std::string_view here = lines_->View(p.LineNo - 1);
    if (p.CharPos < 1 || p.CharPos > static_cast<int>(here.size()))
        return none;
    const char* k = std::strchr(kBrackets, here[static_cast<std::size_t>(p.CharPos - 1)]);
    if (!k || *k == '\0')
        return none;
    const int index = static_cast<int>(k - kBrackets);
    const char same = kBrackets[index];
    const char partner = kBrackets[index ^ 1];
    const bool forward = index % 2 == 0;

    // The brackets of a line's part [lo, hi) that count, in scan order: with a highlighter, those
    // outside strings and comments, found with one token walk from the line's start to hi.
    std::vector<int> found;
    std::vector<int> kept;
    // One walk for all lines: a search over millions of lines builds it once.
    std::unique_ptr<TTxTokenWalk> walk = highlighter_ ? std::make_unique<TTxTokenWalk>(*highlighter_) : nullptr;
    auto bracketsOf = [&](int line, std::string_view s, std::size_t lo, std::size_t hi) {
        found.clear();
        for (std::size_t i = lo; i < hi; ++i) {
            const char ch = s[i];
            if (ch == same || ch == partner)
                found.push_back(static_cast<int>(i) + 1);
        }
        if (walk && !found.empty()) {
            BeginHighlightedLine(*walk, line, s, hi, lo);
            TTxHighlighterAttributes* str = highlighter_->StandardAttribute(siString);
            TTxHighlighterAttributes* comment = highlighter_->StandardAttribute(siComment);
            kept.clear();
            std::size_t i = 0;
            TTxLineToken t;
            while (i < found.size() && walk->Next(t)) {
                const int start = t.start + 1;
                const int end = start + static_cast<int>(t.text.size());
                const bool skip = t.attr && (t.attr == str || t.attr == comment);
                while (i < found.size() && found[i] < end) {
                    if (found[i] >= start && !skip)
                        kept.push_back(found[i]);
                    ++i;
                }
            }
            found.swap(kept);
        }
        if (!forward)
            std::reverse(found.begin(), found.end());
    };

    int depth = 1;
    const int step = forward ? 1 : -1;
    std::size_t budget = maxBytes;
    for (int line = p.LineNo, scanned = 0;
         line >= 1 && line <= lines_->Count() && (maxLines < 0 || scanned <= maxLines) && budget > 0;
         line += step, ++scanned) {
        // Views stay valid: nothing changes the text during the search.
        const std::string_view s = lines_->View(line - 1);
        // The part of the line the search reads: after p (forward) or before it (backward) on
        // p's line, the whole line elsewhere, cut to what the budget leaves.
        std::size_t lo = 0;
        std::size_t hi = s.size();
        if (line == p.LineNo) {
            if (forward)
                lo = static_cast<std::size_t>(p.CharPos);
            else
                hi = static_cast<std::size_t>(p.CharPos - 1);
        }
        if (hi - lo > budget) {
            if (forward)
                hi = lo + budget;
            else
                lo = hi - budget;
        }
        budget -= hi - lo;
        bracketsOf(line, s, lo, hi);
        for (int c : found) {
            if (s[static_cast<std::size_t>(c - 1)] == same) {
                ++depth;
            } else if (--depth == 0) {
                return BufferCoord(c, line);
            }
        }
    }
    return none;
}

void TCustomTxEdit::JumpToMatchingBracket()
{
    const TBufferCoord p = MatchingBracketAtCaret();
    if (p.LineNo > 0)
        PutCaret(p);
}
