// The undo and redo lists: steps by change number, their limit and the saved point.
#include "editor/TxEditTextBufferUndo.h"
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace {
constexpr uint32_t kNoChange = 0xFFFFFFFFu;
constexpr uint64_t kUnreachable = UINT64_MAX;
} // namespace

void TTxEditUndoList::AdvanceChangeNumber()
{
    // 0 means "no number" and 0xFFFFFFFF "no reachable saved state": neither is handed out.
    if (++nextChangeNumber_ == 0 || nextChangeNumber_ == kNoChange)
        nextChangeNumber_ = 1;
}

void TTxEditUndoList::SetNextChangeNumberForTest(uint32_t value)
{
    nextChangeNumber_ = (value == 0 || value == kNoChange) ? 1 : value;
}

void TTxEditUndoList::AddChange(TTxUndoReason reason, const TBufferCoord& start, TTxSelectionMode selectionMode,
                                std::string text, const TBufferCoord& end)
{
    if (lockCount_ > 0)
        return;
    auto item = std::make_unique<TTxEditUndoItem>();
    item->Reason = reason;
    item->SelectionMode = selectionMode;
    item->StartPos = start;
    item->EndPos = end;
    item->Text = std::move(text);
    if (blockChangeNumber_ != 0) {
        item->ChangeNumber = blockChangeNumber_;
    } else {
        item->ChangeNumber = nextChangeNumber_;
        if (blockCount_ == 0)
            AdvanceChangeNumber();
    }
    PushItem(std::move(item));
}

void TTxEditUndoList::BeginBlock()
{
    ++blockCount_;
    blockChangeNumber_ = nextChangeNumber_;
}

void TTxEditUndoList::EndBlock()
{
    if (blockCount_ == 0)
        return;
    if (--blockCount_ > 0)
        return;
    const uint32_t closed = blockChangeNumber_;
    blockChangeNumber_ = 0;
    AdvanceChangeNumber();
    if (!items_.empty() && items_.back()->ChangeNumber == closed && OnAddedUndo)
        OnAddedUndo(this);
}

void TTxEditUndoList::PushItem(std::unique_ptr<TTxEditUndoItem> item)
{
    if (!item)
        return;
    // A group break only separates steps: it is none of its own, nor counts for the limit.
    const bool notify = item->Reason != urGroupBreak;
    if (notify && (items_.empty() || items_.back()->ChangeNumber != item->ChangeNumber))
        ++stepCount_;
    items_.push_back(std::move(item));
    EnsureMaxEntries();
    if (notify && OnAddedUndo)
        OnAddedUndo(this);
}

std::unique_ptr<TTxEditUndoItem> TTxEditUndoList::PopItem()
{
    if (items_.empty())
        return nullptr;
    auto item = std::move(items_.back());
    items_.pop_back();
    if (item->Reason != urGroupBreak && (items_.empty() || items_.back()->ChangeNumber != item->ChangeNumber))
        --stepCount_;
    return item;
}

TTxEditUndoItem* TTxEditUndoList::PeekItem() const { return items_.empty() ? nullptr : items_.back().get(); }

const TTxEditUndoItem* TTxEditUndoList::ItemBelowTop(int n) const
{
    if (n < 0 || static_cast<std::size_t>(n) >= items_.size())
        return nullptr;
    return items_[items_.size() - 1 - static_cast<std::size_t>(n)].get();
}

void TTxEditUndoList::EnsureMaxEntries()
{
    // Whole steps go, oldest first: undo never rebuilds a text that half a step would leave.
    while (stepCount_ > maxUndoActions_) {
        const uint32_t dropped = items_.front()->ChangeNumber;
        const bool step = items_.front()->Reason != urGroupBreak;
        while (!items_.empty() && items_.front()->ChangeNumber == dropped)
            items_.pop_front();
        if (step) {
            --stepCount_;
            bottomState_ = dropped;
        }
    }
}

void TTxEditUndoList::SetMaxUndoActions(int value)
{
    value = std::max(value, 0);
    if (value == maxUndoActions_)
        return;
    maxUndoActions_ = value;
    EnsureMaxEntries();
}

void TTxEditUndoList::Clear()
{
    items_.clear();
    stepCount_ = 0;
    bottomState_ = 0;
}

void TTxEditUndoList::Lock() { ++lockCount_; }

void TTxEditUndoList::Unlock()
{
    if (lockCount_ > 0)
        --lockCount_;
}

TTxUndoReason TTxEditUndoList::LastChangeReason() const { return items_.empty() ? urNothing : items_.back()->Reason; }

void TTxEditUndoList::AddGroupBreak()
{
    // Inside a step a break would separate nothing, and undo and redo would move it apart from
    // the step: a drop's caret move is part of the drop.
    if (LastChangeReason() != urGroupBreak && blockCount_ == 0)
        AddChange(urGroupBreak, TBufferCoord(), smNormal, std::string(), TBufferCoord());
}

// Group breaks change no text: the state is that of the newest change below them, so a break
// that a caret move, a save or a switched grouping option put on top leaves the saved point
// where it was.
uint64_t TTxEditUndoList::CurrentState() const
{
    for (auto i = items_.rbegin(); i != items_.rend(); ++i)
        if ((*i)->Reason != urGroupBreak)
            return (*i)->ChangeNumber;
    return bottomState_;
}

void TTxEditUndoList::SetSavedPoint(bool atSavedPoint)
{
    if (atSavedPoint)
        savedPoint_ = CurrentState();
    else if (IsAtSavedPoint())
        savedPoint_ = kUnreachable;
}

bool TTxEditUndoList::IsAtSavedPoint() const { return CurrentState() == savedPoint_; }
