// Search and replace over a scope of the editor's text, through the attached search engine.
#include "editor/TxEdit.h"
#include "editor/TxEditEditing.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/ScopeGuard.h"
#include <QElapsedTimer>
#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Where a run may use matches. Bounds are in chars of the lines as they were before the run
// touched them, so replacements never move the scope under the matches still to come.
struct TSearchScope {
    TBufferCoord Start;
    TBufferCoord End;
    bool Columns = false; // a column block: the two chars bound every line

    // The lowest start and the highest end (exclusive) of a usable match on the line.
    void Bounds(int line, int& lo, int& hi) const
    {
        lo = 1;
        hi = INT_MAX;
        if (Columns) {
            if (Start.CharPos != End.CharPos) {
                lo = Start.CharPos;
                hi = End.CharPos;
            }
            return;
        }
        if (line == Start.LineNo)
            lo = Start.CharPos;
        if (line == End.LineNo)
            hi = End.CharPos;
    }
};

// What inserted text adds: line breaks (CR LF, a lone CR, a lone LF) and the length after the last.
struct TInsertedExtent {
    int Breaks = 0;
    int LastLength = 0;
};

TInsertedExtent ExtentOf(std::string_view text)
{
    const std::size_t lastBreak = text.find_last_of("\r\n");
    return {CountLineBreaks(text), Len(lastBreak == std::string_view::npos ? text : text.substr(lastBreak + 1))};
}


// What a search with these options walks: the selection in its mode, or the text from the
// caret (towards the end, or back to the start) or as a whole.
TSearchScope ScopeOf(const TCustomTxEdit& edit, TTxSearchReplaceOptions options)
{
    const bool backwards = options.Contains(sroBackwards);
    const int lastLine = std::max(edit.Lines()->Count(), 1);
    TSearchScope scope;
    if (options.Contains(sroSelectedOnly)) {
        scope.Start = edit.SelectionStart();
        scope.End = edit.SelectionEnd();
        scope.End.LineNo = std::min(scope.End.LineNo, lastLine);
        if (edit.ActiveSelectionMode() == smLine) {
            scope.Start.CharPos = 1;
            scope.End.CharPos = Len(edit.Lines()->View(scope.End.LineNo - 1)) + 1;
        } else if (edit.ActiveSelectionMode() == smColumn) {
            scope.Columns = true;
            if (scope.Start.CharPos > scope.End.CharPos)
                std::swap(scope.Start.CharPos, scope.End.CharPos);
        }
    } else {
        scope.Start = BufferCoord(1, 1);
        scope.End = BufferCoord(Len(edit.Lines()->View(lastLine - 1)) + 1, lastLine);
        if (!options.Contains(sroEntireScope)) {
            if (backwards)
                scope.End = edit.CaretPosition();
            else
                scope.Start = edit.CaretPosition();
        }
    }
    return scope;
}
// The stretches of text a run replaced, as one undo item: each piece is the text that stood there
// (its line breaks as recorded) followed by a header: where the text now in its place starts (line,
// char from 0) and ends (lines further down, char from 0 on that line), and the length of the
// text before it. Replay reads them from the end, newest first, without splitting the data.
class TReplacedLines {
public:
    bool Empty() const { return data_.empty(); }
    const TBufferCoord& First() const { return first_; }
    const TBufferCoord& Last() const { return last_; }
    void Add(int line, int pos, int endLines, int endPos, std::string_view replaced)
    {
        if (data_.empty())
            first_ = BufferCoord(pos + 1, line);
        last_ = BufferCoord(pos + 1, line);
        data_.append(replaced);
        const THeader h{line, pos, endLines, endPos, Len(replaced)};
        data_.append(reinterpret_cast<const char*>(&h), sizeof h);
    }
    std::string Take()
    {
        std::string out = std::move(data_);
        data_.clear();
        return out;
    }
    // Calls f(line, pos, endLines, endPos, replaced) for each piece of data, newest first.
    template <typename F>
    static void Walk(const std::string& data, F&& f)
    {
        std::size_t end = data.size();
        while (end >= sizeof(THeader)) {
            THeader h;
            std::memcpy(&h, data.data() + end - sizeof h, sizeof h);
            end -= sizeof h;
            if (h.replaced < 0 || static_cast<std::size_t>(h.replaced) > end)
                return;
            end -= static_cast<std::size_t>(h.replaced);
            f(h.line, h.pos, h.endLines, h.endPos,
              std::string_view(data).substr(end, static_cast<std::size_t>(h.replaced)));
        }
    }

private:
    struct THeader {
        int line;
        int pos;
        int endLines;
        int endPos;
        int replaced;
    };
    std::string data_;
    TBufferCoord first_;
    TBufferCoord last_;
};

// The lines a text makes: the pieces between its breaks and the line end after each but the last.
struct TLinePieces {
    std::vector<std::string> texts{std::string()};
    std::vector<TTxLineEnd> ends;

    // Appends a replacement to the last piece; each break in it starts a new piece, with the
    // format's end as a new break has.
    void Append(std::string_view text)
    {
        if (text.find_first_of("\r\n") == std::string_view::npos) {
            texts.back().append(text);
            return;
        }
        std::vector<std::string> pieces = SplitAtLineBreaks(text, false, &ends);
        texts.back().append(pieces[0]);
        texts.insert(texts.end(), std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
    }
    int Breaks() const { return static_cast<int>(ends.size()); }
};

// Matches of one line waiting to be replaced in one edit: a long line with many matches costs
// one pass over it, not a copy of the line per match. Chars are the line's as searched.
struct TLineSpan {
    struct TMatch {
        int pos;
        int length;
        std::string replacement;
    };
    std::vector<TMatch> matches; // in the order taken: ascending forwards, descending backwards
    bool Empty() const { return matches.empty(); }
};

} // namespace

void TCustomTxEdit::ReportProgress(QElapsedTimer& clock)
{
    constexpr qint64 kProgressMs = 100;
    if (!OnProgress || !clock.hasExpired(kProgressMs))
        return;
    OnProgress(this);
    clock.start();
}

std::string TCustomTxEdit::SpliceLines(int line, std::size_t from, int endLine, std::size_t to,
                                       std::vector<std::string> texts, const std::vector<TTxLineEnd>& ends)
{
    const int first = line - 1;
    const int last = endLine - 1;
    std::string scratch;
    std::string old(lines_->LinePart(first, from, first == last ? to - from : std::string::npos, scratch));
    for (int i = first; i < last; ++i) {
        old += lines_->RecordedBreak(i);
        old += i + 1 < last ? lines_->View(i + 1) : lines_->LinePart(last, 0, to, scratch);
    }
    const int added = static_cast<int>(texts.size()) - 1;
    const int removed = last - first;
    if (added == 0 && removed == 0) {
        lines_->PutPart(first, from, to - from, texts[0]);
        return old;
    }
    // The rest of the stretch's last line follows the last piece, and so does that line's break.
    texts.back() += lines_->LinePart(last, to, std::string::npos, scratch);
    const TTxLineEnd own = lines_->LineEnd(last);
    TTxLinesUpdate update(*lines_);
    lines_->PutPart(first, from, lines_->LineLength(first) - from, texts[0]);
    if (removed > 0) {
        lines_->RemoveLines(line, removed);
        MarksLinesDeleted(line, removed);
    }
    if (added > 0) {
        texts.erase(texts.begin());
        lines_->InsertTexts(line, texts);
        MarksLinesInserted(from > 0 ? line + 1 : line, added);
    }
    for (int i = 0; i < added; ++i)
        lines_->SetLineEnd(first + i, ends[static_cast<std::size_t>(i)]);
    lines_->SetLineEnd(first + added, own);
    return old;
}

void TCustomTxEdit::ReplayReplacedLines(const TTxEditUndoItem& item, TTxEditUndoList& target)
{
    TReplacedLines reverse;
    {
        TTxLinesUpdate update(*lines_);
        BeginWrapDeferral();
        TScopeGuard rewrap([this] { EndWrapDeferral(); });
        QElapsedTimer clock;
        clock.start();
        int pieces = 0;
        TReplacedLines::Walk(item.Text, [&](int line, int pos, int endLines, int endPos, std::string_view replaced) {
            if (++pieces % 1024 == 0)
                ReportProgress(clock);
            const int endLine = line + std::max(endLines, 0);
            if (line < 1 || endLine > lines_->Count())
                return;
            const std::size_t at = std::min(static_cast<std::size_t>(std::max(pos, 0)), lines_->LineLength(line - 1));
            std::size_t to = std::min(static_cast<std::size_t>(std::max(endPos, 0)), lines_->LineLength(endLine - 1));
            if (endLine == line)
                to = std::max(to, at);
            TLinePieces put;
            put.texts = SplitAtLineBreaks(replaced, true, &put.ends);
            const int putEnd = put.Breaks() == 0 ? static_cast<int>(at) + Len(put.texts[0]) : Len(put.texts.back());
            const int putLines = put.Breaks();
            const std::string old = SpliceLines(line, at, endLine, to, std::move(put.texts), put.ends);
            reverse.Add(line, static_cast<int>(at), putLines, putEnd, old);
        });
    }
    target.AddChange(urReplacedLines, item.StartPos, smNormal, reverse.Take(), item.EndPos);
    MoveCaretTo(item.StartPos);
}

void TCustomTxEdit::SelectSearchMatch(int line, int charPos, int length, bool backwards)
{
    const TBufferCoord start = BufferCoord(charPos, line);
    const TBufferCoord end = BufferCoord(charPos + length, line);
    Locked([&] {
        StartSelectionAt(start);
        PutCaretEx(false, BufferCoord(1, line));
        EnsureCaretVisibleEx(true);
        ExtendSelectionTo(end);
        // The match is replaced as text within its line, whatever mode the editor selects in;
        // without a selection the replacement would land beside the match.
        SetActiveSelectionMode(smNormal);
        if (selectionFocus_ != end) {
            selectionFocus_ = end;
            InvalidateBufferLine(line);
        }
        PutCaret(backwards ? start : end);
    });
}

int TCustomTxEdit::SearchAndReplace(const std::string& search, const std::string& replace,
                                    TTxSearchReplaceOptions options)
{
    if (!searchEngine_)
        throw ETxEditError("No search engine has been assigned");
    if (search.empty())
        return 0;
    TTxEditSearchCustom& engine = *searchEngine_;
    if (!HasSelection())
        options.Exclude(sroSelectedOnly);
    const bool backwards = options.Contains(sroBackwards);
    const bool replacing = options.Contains(sroReplace) || options.Contains(sroReplaceAll);
    bool replaceAll = options.Contains(sroReplaceAll);
    bool prompt = options.Contains(sroPrompt);
    const bool trim = options_.Contains(eoTrimTrailingSpaces);

    const TSearchScope scope = ScopeOf(*this, options);

    engine.ApplyOptions(static_cast<uint32_t>(options.ToBits()));
    engine.ChangePattern(search);
    NotifyPaintTransient(ttpBeforePaint);
    // Replacements are a step of their own: grouping never joins typing before or after.
    if (replacing)
        BreakUndoGroup();

    // While all is replaced without asking, nothing follows each match: the lines change in one
    // line-list update (repainted once at its end), every changed piece goes into one undo item,
    // and caret and selection are placed once, where the last replacement leaves them.
    bool batch = false;
    bool blockOpen = false;
    std::optional<TTxLinesUpdate> update;
    TReplacedLines replaced;
    auto openUpdate = [&] {
        if (update)
            return;
        update.emplace(*lines_);
        BeginWrapDeferral();
    };
    auto flush = [&] {
        if (update) {
            TScopeGuard close([&] { update.reset(); });
            EndWrapDeferral();
        }
        if (!replaced.Empty())
            undoList_->AddChange(urReplacedLines, replaced.First(), smNormal, replaced.Take(), replaced.Last());
    };
    auto startBatch = [&] {
        if (!batch) {
            IncPaintLock();
            batch = true;
        }
        if (!blockOpen) {
            undoList_->BeginBlock();
            blockOpen = true;
        }
    };
    TScopeGuard finish([&] {
        flush();
        if (blockOpen)
            undoList_->EndBlock();
        if (replacing)
            BreakUndoGroup();
        if (batch)
            DecPaintLock();
        NotifyPaintTransient(ttpAfterPaint);
    });

    QElapsedTimer clock;
    clock.start();
    int found = 0;
    bool anyReplaced = false;
    TBufferCoord finalCaret;
    bool extendToScopeEnd = false;
    TBufferCoord scopeEndNow;
    {
        if (replaceAll && !prompt)
            startBatch();
        // Lines are counted as they were before the run; added holds the lines replacements
        // have inserted above the current one (only forwards: backwards they land below).
        int added = 0;
        const int step = backwards ? -1 : 1;
        const int first = backwards ? scope.End.LineNo : scope.Start.LineNo;
        const int last = backwards ? scope.Start.LineNo : scope.End.LineNo;
        bool stop = false;
        for (int original = first; !stop && original * step <= last * step; original += step) {
            int line = original + added;
            // Searched once, before any replacement on it: inserted text is never searched. The
            // view holds only until the line's first change; later reads take the line anew.
            const std::string_view text = lines_->View(line - 1);
            const int textLength = Len(text);
            const int n = engine.FindAllIn(text);
            int lo = 1;
            int hi = INT_MAX;
            scope.Bounds(original, lo, hi);
            // Forwards, a char of the original text after the committed replacements stands at
            // char + shift on line; after the waiting span it will stand at char + shiftAfter on
            // line + spanBreaks. Backwards, the line keeps its first keep bytes as searched.
            int shift = 0;
            int shiftAfter = 0;
            int spanBreaks = 0;
            int keep = textLength;
            // Trimming stops here: backwards, one at a time, the matches before are still to come.
            int trimFloor = 0;
            TLineSpan span;
            // Replaces the span's matches in one edit of the line. A line the replacements end
            // loses, with eoTrimTrailingSpaces, its trailing blanks, as typed text does: before each
            // new break, and at the end where nothing of the line follows the last match. An
            // emptied first piece takes the blanks before it too.
            auto commitSpan = [&] {
                if (span.Empty())
                    return;
                if (backwards)
                    std::reverse(span.matches.begin(), span.matches.end());
                const int from = span.matches.front().pos;
                const int to = span.matches.back().pos + span.matches.back().length;
                const std::string_view now = lines_->View(line - 1);
                int pos = from + shift - 1;
                TLinePieces put;
                int at = from;
                for (const TLineSpan::TMatch& m : span.matches) {
                    put.texts.back().append(
                        now.substr(static_cast<std::size_t>(at + shift - 1), static_cast<std::size_t>(m.pos - at)));
                    put.Append(m.replacement);
                    at = m.pos + m.length;
                }
                span.matches.clear();
                const int ending = put.Breaks() + (to + shift - 1 >= Len(now) ? 1 : 0);
                if (trim && ending > 0) {
                    for (int i = 0; i < ending; ++i) {
                        std::string& piece = put.texts[static_cast<std::size_t>(i)];
                        piece.erase(TrimTrailingBlanks(piece).size());
                    }
                    if (put.texts[0].empty())
                        while (pos > trimFloor && IsBlankChar(now[static_cast<std::size_t>(pos - 1)]))
                            --pos;
                }
                const int putLines = put.Breaks();
                const int putEnd = putLines == 0 ? pos + Len(put.texts[0]) : Len(put.texts.back());
                const std::string old = SpliceLines(line, static_cast<std::size_t>(pos), line,
                                                    static_cast<std::size_t>(to + shift - 1), std::move(put.texts),
                                                    put.ends);
                replaced.Add(line, pos, putLines, putEnd, old);
                anyReplaced = true;
                if (backwards) {
                    keep = pos;
                } else {
                    line += spanBreaks;
                    added += spanBreaks;
                    shift = shiftAfter;
                    spanBreaks = 0;
                }
            };
            const int lastIndex = backwards && n > 0 ? engine.MatchCount() - 1 : n - 1;
            auto usable = [&](int pos, int length) {
                return pos >= 1 && length >= 0 && pos - 1 + length <= textLength && pos >= lo && pos + length <= hi;
            };
            // Backwards: where the next usable match before one at pos ends (0 for none).
            auto endOfMatchBefore = [&](int k, int pos) {
                for (int j = k + 1; j <= lastIndex; ++j) {
                    const int p = engine.MatchPosition(lastIndex - j);
                    const int l = engine.PatternLength(lastIndex - j);
                    if (usable(p, l) && p + l <= pos)
                        return p - 1 + l;
                }
                return 0;
            };
            for (int k = 0; k <= lastIndex; ++k) {
                const int i = backwards ? lastIndex - k : k;
                const int pos = engine.MatchPosition(i);
                const int length = engine.PatternLength(i);
                if (!usable(pos, length))
                    continue;
                // A match that overlaps one waiting on the line is not used, nor one whose bytes
                // trimming took with a replacement after it.
                if (!span.Empty() && (backwards ? pos + length > span.matches.back().pos
                                                : pos < span.matches.back().pos + span.matches.back().length))
                    continue;
                if (pos - 1 + length > keep)
                    continue;
                ++found;
                const int at = pos + shift;
                if (!batch) {
                    SelectSearchMatch(line, at, length, backwards);
                    if (!replacing) {
                        stop = true;
                        break;
                    }
                }
                TTxReplaceAction action = rpaReplace;
                if (!batch && prompt && OnReplaceText)
                    action = NotifyReplaceText(search, replace, line, at);
                if (action == rpaCancel) {
                    stop = true;
                    break;
                }
                if (action == rpaSkip) {
                    if (!replaceAll) {
                        stop = true;
                        break;
                    }
                    continue;
                }
                if (action == rpaReplaceAll) {
                    replaceAll = true;
                    prompt = false;
                    startBatch();
                }
                // The line holds what is committed: a waiting span is not in it yet.
                std::string scratch;
                std::string inserted = engine.ReplacementFor(
                    std::string(lines_->LinePart(line - 1, static_cast<std::size_t>(at - 1),
                                                 static_cast<std::size_t>(length), scratch)),
                    replace);
                const TInsertedExtent e = ExtentOf(inserted);
                const int before = shiftAfter;
                if (!backwards) {
                    if (e.Breaks == 0) {
                        shiftAfter += Len(inserted) - length;
                    } else {
                        // The rest of the original line follows the inserted text.
                        spanBreaks += e.Breaks;
                        shiftAfter = e.LastLength + 1 - (pos + length);
                    }
                }
                span.matches.push_back({pos, length, std::move(inserted)});
                if (batch) {
                    openUpdate();
                    trimFloor = 0;
                } else {
                    trimFloor = backwards ? endOfMatchBefore(k, pos) : 0;
                    commitSpan();
                    flush();
                }
                finalCaret = backwards ? BufferCoord(at, line)
                                       : BufferCoord(pos + length + shiftAfter, line + spanBreaks);
                // On the scope's last line the selection runs on to the scope end where it moved.
                extendToScopeEnd = !backwards && original == scope.End.LineNo && !scope.Columns &&
                                   (shiftAfter != before || e.Breaks > 0);
                scopeEndNow = BufferCoord(scope.End.CharPos + shiftAfter, line + spanBreaks);
                if (!batch) {
                    MoveCaretTo(finalCaret);
                    if (extendToScopeEnd)
                        ExtendSelectionTo(scopeEndNow);
                }
                if (!replaceAll) {
                    stop = true;
                    break;
                }
            }
            commitSpan();
            if (batch && original % 1024 == 0)
                ReportProgress(clock);
        }
    }
    if (batch && anyReplaced) {
        flush();
        PutCaretEx(false, BufferCoord(1, finalCaret.LineNo));
        EnsureCaretVisibleEx(true);
        MoveCaretTo(finalCaret);
        if (extendToScopeEnd)
            ExtendSelectionTo(scopeEndNow);
    }
    return found;
}

std::vector<TTxSearchMatch> TCustomTxEdit::FindAllMatches(const std::string& search,
                                                          TTxSearchReplaceOptions options)
{
    std::vector<TTxSearchMatch> matches;
    FindAllMatches(search, options, [&matches](const TTxSearchMatch& m) { matches.push_back(m); });
    return matches;
}

void TCustomTxEdit::FindAllMatches(const std::string& search, TTxSearchReplaceOptions options,
                                   const std::function<void(const TTxSearchMatch&)>& onMatch)
{
    if (!searchEngine_)
        throw ETxEditError("No search engine has been assigned");
    if (search.empty())
        return;
    if (!HasSelection())
        options.Exclude(sroSelectedOnly);
    const bool backwards = options.Contains(sroBackwards);
    const TSearchScope scope = ScopeOf(*this, options);
    TTxEditSearchCustom& engine = *searchEngine_;
    engine.ApplyOptions(static_cast<uint32_t>(options.ToBits()));
    engine.ChangePattern(search);
    const int step = backwards ? -1 : 1;
    const int first = backwards ? scope.End.LineNo : scope.Start.LineNo;
    const int last = backwards ? scope.Start.LineNo : scope.End.LineNo;
    for (int line = first; line * step <= last * step; line += step) {
        const std::string_view text = lines_->View(line - 1);
        const int n = engine.FindAllIn(text);
        int lo = 1;
        int hi = INT_MAX;
        scope.Bounds(line, lo, hi);
        for (int k = 0; k < n; ++k) {
            const int i = backwards ? n - 1 - k : k;
            const int pos = engine.MatchPosition(i);
            const int length = engine.PatternLength(i);
            if (pos < 1 || length < 0 || pos - 1 + length > Len(text) || pos < lo || pos + length > hi)
                continue;
            const TBufferCoord start = BufferCoord(pos, line);
            const TBufferCoord end = BufferCoord(pos + length, line);
            onMatch({backwards ? start : end, start, end});
        }
    }
}
