// Text helpers of the editing primitives, and scope guards for line-list updates and undo blocks.
#pragma once
#include "editor/TxEditTextBuffer.h"
#include <string>
#include <string_view>
#include <vector>

// Blanks are the space and the tab.
inline bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }
// A byte count as the int the editor's positions use.
inline int Len(std::string_view s) { return static_cast<int>(s.size()); }
std::string TrimTrailingBlanks(std::string_view text);
// True for an empty text or one made of blanks only.
bool IsBlankText(std::string_view text);
// CR LF, a lone CR and a lone LF each count as one break. A recorded text (one undo took from
// the lines, each with its own break) reads CR LF as the format's break, LF as LF and CR CR as
// CR, so that a CR break, an empty line and an LF break never read back as one CR LF.
int CountLineBreaks(std::string_view text, bool recorded = false);
// The pieces between the breaks; a text with n breaks has n + 1 pieces. ends, when given,
// receives the break after each piece but the last: for a recorded text the one it stands for,
// else leFormat (a new break).
std::vector<std::string> SplitAtLineBreaks(std::string_view text, bool recorded = false,
                                           std::vector<TTxLineEnd>* ends = nullptr);

// One update of the line list for the lifetime of the guard: the editor reacts once at the end.
class TTxLinesUpdate {
public:
    explicit TTxLinesUpdate(TTxEditStringList& lines) : lines_(lines) { lines_.BeginUpdate(); }
    ~TTxLinesUpdate() { lines_.EndUpdate(); }
    TTxLinesUpdate(const TTxLinesUpdate&) = delete;
    TTxLinesUpdate& operator=(const TTxLinesUpdate&) = delete;

private:
    TTxEditStringList& lines_;
};

// One undo block for the lifetime of the guard, closed also when the change fails.
class TTxUndoBlock {
public:
    explicit TTxUndoBlock(TTxEditUndoList& list) : list_(list) { list_.BeginBlock(); }
    ~TTxUndoBlock() { list_.EndBlock(); }
    TTxUndoBlock(const TTxUndoBlock&) = delete;
    TTxUndoBlock& operator=(const TTxUndoBlock&) = delete;

private:
    TTxEditUndoList& list_;
};

// The undo list records nothing for the lifetime of the guard.
class TTxUndoLock {
public:
    explicit TTxUndoLock(TTxEditUndoList& list) : list_(list) { list_.Lock(); }
    ~TTxUndoLock() { list_.Unlock(); }
    TTxUndoLock(const TTxUndoLock&) = delete;
    TTxUndoLock& operator=(const TTxUndoLock&) = delete;

private:
    TTxEditUndoList& list_;
};

// Switches an option on (or off) for the lifetime of the guard and restores it afterwards.
template <typename Options, typename Option>
class TTxForcedOption {
public:
    TTxForcedOption(Options& options, Option option, bool on) : options_(options), option_(option), was_(options.Contains(option))
    {
        if (on)
            options_.Include(option_);
        else
            options_.Exclude(option_);
    }
    ~TTxForcedOption()
    {
        if (was_)
            options_.Include(option_);
        else
            options_.Exclude(option_);
    }
    TTxForcedOption(const TTxForcedOption&) = delete;
    TTxForcedOption& operator=(const TTxForcedOption&) = delete;

private:
    Options& options_;
    Option option_;
    bool was_;
};
