// Bookmarks 0 to 9 and how the gutter marks follow inserted and deleted lines.
#include "editor/TxEdit.h"
#include "editor/TxEditTextBuffer.h"
#include <algorithm>
#include <climits>

namespace {

// Numbered slots give quick access to bookmarks, while the mark list owns the mark objects, so a
// slot must be emptied whenever its mark leaves the list. Placing and removing both pass a mark by
// reference to a handler, which may swap it, and ownership is settled afterwards. Line insertions
// and deletions renumber every mark in the list, bookmark or not, and repaint the gutter.
bool InList(const TTxEditMarkList& list, const TTxEditMark* mark)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) == mark)
            return true;
    return false;
}

} // namespace

TTxEditMark* TCustomTxEdit::Bookmark(int number) const
{
    return number >= 0 && number <= 9 ? bookmarks_[static_cast<std::size_t>(number)] : nullptr;
}

void TCustomTxEdit::NotifyPlaceBookmark(TTxEditMark*& mark)
{
    if (OnPlaceBookmark)
        OnPlaceBookmark(this, mark);
}

void TCustomTxEdit::NotifyClearBookmark(TTxEditMark*& mark)
{
    if (OnClearBookmark)
        OnClearBookmark(this, mark);
}

void TCustomTxEdit::PlaceBookmark(int number, int charPos, int line)
{
    if (number < 0 || number > 9 || line < 1 || line > std::max(1, lines_->Count()))
        return;
    auto made = std::make_unique<TTxEditMark>();
    made->SetLine(line);
    made->SetChar(charPos);
    made->SetImageIndex(number);
    made->SetBookmarkNumber(number);
    made->SetVisible(true);
    made->SetInternalImage(bookMarkOpt_->BookmarkImages() == nullptr);
    TTxEditMark* mark = made.get();
    NotifyPlaceBookmark(mark);
    // The handler may have put a mark of its own in place of ours, or none: ours is freed
    // with `made` unless it is still the one to keep, and a replacement becomes ours.
    std::unique_ptr<TTxEditMark> kept;
    // A substitute already in the list or in a slot has an owner, and taking it again would free
    // it twice, so it is refused.
    if (mark == made.get())
        kept = std::move(made);
    else if (mark && !InList(*marks_, mark) && std::find(bookmarks_.begin(), bookmarks_.end(), mark) == bookmarks_.end())
        kept.reset(mark);
    // Leaving before the old bookmark is removed keeps it in place when the handler declines.
    if (!kept)
        return;
    // This must precede the slot assignment, because RemoveBookmark sets the slot to null.
    if (bookmarks_[static_cast<std::size_t>(number)])
        RemoveBookmark(number);
    bookmarks_[static_cast<std::size_t>(number)] = kept.get();
    marks_->Add(std::move(kept));
}

void TCustomTxEdit::RemoveBookmark(int number)
{
    TTxEditMark* owned = Bookmark(number);
    if (!owned)
        return;
    // The handler gets a copy of the pointer, so owned still identifies the mark to remove.
    TTxEditMark* mark = owned;
    NotifyClearBookmark(mark);
    // The slot's own mark goes whatever the handler did with the reference; a mark it handed
    // in instead is ours to free as well.
    bookmarks_[static_cast<std::size_t>(number)] = nullptr;
    marks_->Remove(owned);
    if (mark && mark != owned && !InList(*marks_, mark) &&
        std::find(bookmarks_.begin(), bookmarks_.end(), mark) == bookmarks_.end())
        delete mark;
}

void TCustomTxEdit::JumpToBookmark(int number)
{
    const TTxEditMark* mark = Bookmark(number);
    if (!mark || mark->Line() > lines_->Count())
        return;
    Locked([&] {
        PutCaretEx(false, BufferCoord(mark->Char(), mark->Line()));
        EnsureCaretVisibleEx(true);
        CollapseSelectionOnCaret();
    });
}

void TCustomTxEdit::GoToLineCentered(int line)
{
    Locked([&] {
        PutCaretEx(false, BufferCoord(1, line));
        CollapseSelectionOnCaret();
        EnsureCaretVisibleEx(true);
    });
}

// Searches the list by each mark's own number, not the slots; charPos and line stay untouched when
// nothing matches.
bool TCustomTxEdit::FindBookmark(int number, int& charPos, int& line) const
{
    for (int i = 0; i < marks_->Count(); ++i) {
        const TTxEditMark* m = marks_->Items(i);
        if (m->IsBookmark() && m->BookmarkNumber() == number) {
            charPos = m->Char();
            line = m->Line();
            return true;
        }
    }
    return false;
}

bool TCustomTxEdit::IsBookmarkSet(int number) const
{
    int c = 0;
    int l = 0;
    return FindBookmark(number, c, l);
}

void TCustomTxEdit::MarksLinesInserted(int firstLine, int count)
{
    for (int i = 0; i < marks_->Count(); ++i) {
        TTxEditMark* m = marks_->Items(i);
        // A mark on firstLine itself moves too: inserting 2 lines at 5 takes a mark from 5 to 7
        // and leaves one on 4.
        if (m->Line() >= firstLine)
            m->SetLine(m->Line() + count);
    }
    InvalidateGutterLines(firstLine, INT_MAX);
}

void TCustomTxEdit::MarksLinesDeleted(int firstLine, int count)
{
    for (int i = 0; i < marks_->Count(); ++i) {
        TTxEditMark* m = marks_->Items(i);
        // Deleting 3 lines from 5 moves a mark on 8 to 5; marks on 6 and 7 collapse onto 5 rather
        // than vanish, and one on 5 stays.
        if (m->Line() >= firstLine + count)
            m->SetLine(m->Line() - count);
        else if (m->Line() > firstLine)
            m->SetLine(firstLine);
    }
    // Everything below the deletion has shifted, so the repaint has no lower bound.
    InvalidateGutterLines(firstLine, INT_MAX);
}
