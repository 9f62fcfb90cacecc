// Search and replace over a scope of the editor's text, through the attached search engine.
#include "editor/TxEdit.h"
#include "editor/TxEditEditing.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/ScopeGuard.h"
#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>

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
} // namespace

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

    const TSearchScope scope = ScopeOf(*this, options);

    engine.ApplyOptions(static_cast<uint32_t>(options.ToBits()));
    engine.ChangePattern(search);
    NotifyPaintTransient(ttpBeforePaint);

    bool locked = false;
    bool blockOpen = false;
    auto startBatch = [&] {
        if (!locked) {
            IncPaintLock();
            locked = true;
        }
        if (!blockOpen) {
            undoList_->BeginBlock();
            blockOpen = true;
        }
    };
    TScopeGuard finish([&] {
        if (blockOpen)
            undoList_->EndBlock();
        if (locked)
            DecPaintLock();
        NotifyPaintTransient(ttpAfterPaint);
    });

    int found = 0;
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
            // view is read only until the line's first replacement.
            const std::string_view text = lines_->View(line - 1);
            const int textLength = Len(text);
            const int n = engine.FindAllIn(text);
            int lo = 1;
            int hi = INT_MAX;
            scope.Bounds(original, lo, hi);
            // Forwards, a char of the original text now stands at char + shift on line.
            int shift = 0;
            if (replaceAll && !prompt && !backwards && n > 1) {
                // Every match of the line in one edit, so that a long line with many matches
                // costs one pass and not one copy of the line per match.
                std::string middle;
                middle.reserve(text.size());
                int from = 0;
                int to = 0;
                int count = 0;
                for (int i = 0; i < n; ++i) {
                    const int pos = engine.MatchPosition(i);
                    const int length = engine.PatternLength(i);
                    if (pos < 1 || length < 0 || pos - 1 + length > textLength || pos < lo || pos + length > hi ||
                        (count > 0 && pos < to))
                        continue;
                    if (count == 0)
                        from = to = pos;
                    middle.append(text, static_cast<std::size_t>(to - 1), static_cast<std::size_t>(pos - to));
                    middle += engine.ReplacementFor(std::string(text.substr(static_cast<std::size_t>(pos - 1),
                                                                            static_cast<std::size_t>(length))),
                                                    replace);
                    to = pos + length;
                    ++count;
                }
                if (count > 0) {
                    found += count;
                    SelectSearchMatch(line, from, to - from, false);
                    ReplaceSelectedText(middle);
                    const TInsertedExtent e = ExtentOf(middle);
                    shift = e.Breaks == 0 ? Len(middle) - (to - from) : e.LastLength + 1 - to;
                    line += e.Breaks;
                    added += e.Breaks;
                    MoveCaretTo(BufferCoord(to + shift, line));
                    if (original == scope.End.LineNo && !scope.Columns && (shift != 0 || e.Breaks > 0))
                        ExtendSelectionTo(BufferCoord(scope.End.CharPos + shift, line));
                }
                continue;
            }
            const int lastIndex = backwards && n > 0 ? engine.MatchCount() - 1 : n - 1;
            for (int k = 0; k <= lastIndex; ++k) {
                const int i = backwards ? lastIndex - k : k;
                const int pos = engine.MatchPosition(i);
                const int length = engine.PatternLength(i);
                if (pos < 1 || length < 0 || pos - 1 + length > textLength || pos < lo || pos + length > hi)
                    continue;
                ++found;
                const int at = pos + shift;
                SelectSearchMatch(line, at, length, backwards);
                if (!replacing) {
                    stop = true;
                    break;
                }
                TTxReplaceAction action = rpaReplace;
                if (prompt && OnReplaceText)
                    action = NotifyReplaceText(search, replace, line, at);
                if (action == rpaCancel) {
                    stop = true;
                    break;
                }
                if (action != rpaSkip) {
                    if (action == rpaReplaceAll) {
                        replaceAll = true;
                        prompt = false;
                        startBatch();
                    }
                    const std::string inserted = engine.ReplacementFor(SelectedText(), replace);
                    ReplaceSelectedText(inserted);
                    const TInsertedExtent e = ExtentOf(inserted);
                    if (backwards) {
                        // Before the replacement, so that searching on backwards does not meet it.
                        MoveCaretTo(BufferCoord(at, line));
                    } else {
                        // The rest of the original line follows the inserted text.
                        const int oldShift = shift;
                        if (e.Breaks == 0)
                            shift += Len(inserted) - length;
                        else
                            shift = e.LastLength + 1 - (pos + length);
                        line += e.Breaks;
                        added += e.Breaks;
                        MoveCaretTo(BufferCoord(pos + length + shift, line));
                        if (original == scope.End.LineNo && !scope.Columns && (shift != oldShift || e.Breaks > 0))
                            ExtendSelectionTo(BufferCoord(scope.End.CharPos + shift, line));
                    }
                }
                if (!replaceAll) {
                    stop = true;
                    break;
                }
            }
        }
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
