// Undo lists: change numbers, blocks, the limit, group breaks, locking and the saved point.
#include "editor/TxEditTextBuffer.h"
#include <gtest/gtest.h>

namespace {

struct Recorder {
    explicit Recorder(TTxEditUndoList& l) : list(l)
    {
        l.OnAddedUndo = [this](TObject*) { ++added; };
    }
    void Change(TTxUndoReason r = urInsert) { list.AddChange(r, BufferCoord(1, 1), smNormal, "t", BufferCoord(2, 1)); }
    TTxEditUndoList& list;
    int added = 0;
};

std::vector<uint32_t> Numbers(TTxEditUndoList& l)
{
    std::vector<std::unique_ptr<TTxEditUndoItem>> items;
    while (auto it = l.PopItem())
        items.push_back(std::move(it));
    std::vector<uint32_t> r;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        r.push_back((*it)->ChangeNumber);
        l.PushItem(std::move(*it));
    }
    return r;
}

} // namespace

TEST(TxEditUndoList, BlocksShareOneChangeNumber)
{
    TTxEditUndoList l;
    Recorder rec(l);
    rec.Change();
    l.BeginBlock();
    rec.Change();
    l.BeginBlock();
    rec.Change();
    l.EndBlock();
    rec.Change();
    EXPECT_EQ(rec.added, 4); // items inside a block notify as they are pushed
    l.EndBlock();
    EXPECT_EQ(rec.added, 5); // and the block once more when it closes
    rec.Change();
    EXPECT_EQ(Numbers(l), (std::vector<uint32_t>{1, 2, 2, 2, 3}));

    // An empty block uses up a number and notifies nothing.
    rec.added = 0;
    l.BeginBlock();
    l.EndBlock();
    l.EndBlock(); // without an open block: ignored
    rec.Change();
    EXPECT_EQ(rec.added, 1);
    EXPECT_EQ(l.PeekItem()->ChangeNumber, 5u);
    const TTxEditUndoItem& top = *l.PeekItem();
    EXPECT_EQ(top.Reason, urInsert);
    EXPECT_EQ(top.StartPos, BufferCoord(1, 1));
    EXPECT_EQ(top.EndPos, BufferCoord(2, 1));
    EXPECT_EQ(top.Text, "t");
}

TEST(TxEditUndoList, ChangeNumbersSkipZeroAndTheUnreachableMark)
{
    TTxEditUndoList l;
    Recorder rec(l);
    l.SetNextChangeNumberForTest(0xFFFFFFFE);
    rec.Change();
    rec.Change();
    EXPECT_EQ(Numbers(l), (std::vector<uint32_t>{0xFFFFFFFE, 1}));
    l.SetNextChangeNumberForTest(0xFFFFFFFE);
    l.BeginBlock();
    l.EndBlock();
    EXPECT_EQ(l.NextChangeNumber(), 1u);
}

TEST(TxEditUndoList, LimitLockAndGroupBreaks)
{
    TTxEditUndoList l;
    Recorder rec(l);
    l.SetMaxUndoActions(2);
    for (int i = 0; i < 5; ++i)
        rec.Change();
    EXPECT_EQ(Numbers(l), (std::vector<uint32_t>{4, 5}));
    l.SetMaxUndoActions(1);
    EXPECT_EQ(Numbers(l), (std::vector<uint32_t>{5}));
    l.SetMaxUndoActions(-3);
    EXPECT_EQ(l.MaxUndoActions(), 0);
    EXPECT_FALSE(l.CanUndo());
    rec.added = 0;
    rec.Change(); // dropped at once, but still reported
    EXPECT_EQ(rec.added, 1);
    EXPECT_EQ(l.ItemCount(), 0);
    l.SetMaxUndoActions(1024);

    l.Lock();
    l.Lock();
    l.Unlock();
    rec.added = 0;
    rec.Change();
    EXPECT_EQ(l.ItemCount(), 0);
    EXPECT_EQ(rec.added, 0);
    l.Unlock();
    l.Unlock(); // never below 0
    rec.Change();
    EXPECT_EQ(l.ItemCount(), 1);

    l.Clear();
    EXPECT_EQ(l.LastChangeReason(), urNothing);
    l.AddGroupBreak(); // an empty list gets one too
    l.AddGroupBreak();
    EXPECT_EQ(l.ItemCount(), 1);
    EXPECT_EQ(l.LastChangeReason(), urGroupBreak);
    EXPECT_EQ(rec.added, 1); // group breaks notify nothing
    rec.Change();
    l.AddGroupBreak();
    EXPECT_EQ(l.ItemCount(), 3);
    EXPECT_EQ(l.PopItem()->Reason, urGroupBreak);
    EXPECT_EQ(l.PopItem()->Reason, urInsert);
}

TEST(TxEditUndoList, SavedPointFollowsUndoAndRedo)
{
    TTxEditUndoList undo;
    Recorder rec(undo);
    undo.SetSavedPoint(true);
    EXPECT_TRUE(undo.IsAtSavedPoint());
    rec.Change();
    undo.SetSavedPoint(true);
    rec.Change();
    EXPECT_FALSE(undo.IsAtSavedPoint());
    auto undone = undo.PopItem();
    EXPECT_TRUE(undo.IsAtSavedPoint());
    undo.PushItem(std::move(undone));
    EXPECT_FALSE(undo.IsAtSavedPoint());

    // Marking modified by hand only invalidates a saved point we stand on.
    undo.SetSavedPoint(false);
    undone = undo.PopItem();
    EXPECT_TRUE(undo.IsAtSavedPoint());
    undo.SetSavedPoint(false);
    EXPECT_FALSE(undo.IsAtSavedPoint());
    undo.PushItem(std::move(undone));
    EXPECT_FALSE(undo.IsAtSavedPoint());

    // Saved on an empty list, typed, everything undone: saved again.
    TTxEditUndoList fresh;
    Recorder typing(fresh);
    fresh.SetSavedPoint(true);
    typing.Change();
    typing.Change();
    while (fresh.PopItem()) {
    }
    EXPECT_TRUE(fresh.IsAtSavedPoint());
}

TEST(TxEditUndoList, SavedPointSurvivesDroppedItems)
{
    // No undo at all: a change still makes the text modified.
    TTxEditUndoList none;
    Recorder r0(none);
    none.SetMaxUndoActions(0);
    none.SetSavedPoint(true);
    r0.Change();
    EXPECT_FALSE(none.IsAtSavedPoint());
    none.SetSavedPoint(true);
    EXPECT_TRUE(none.IsAtSavedPoint());
    r0.Change();
    EXPECT_FALSE(none.IsAtSavedPoint());

    // Undoing all that is left does not reach the saved state when older changes were dropped.
    TTxEditUndoList two;
    Recorder r2(two);
    two.SetMaxUndoActions(2);
    two.SetSavedPoint(true);
    for (int i = 0; i < 5; ++i)
        r2.Change();
    while (two.PopItem()) {
    }
    EXPECT_FALSE(two.IsAtSavedPoint());

    // A step larger than the limit is kept whole; the one dropped for it leaves its state below.
    TTxEditUndoList one;
    Recorder r1(one);
    one.SetMaxUndoActions(1);
    r1.Change();
    one.SetSavedPoint(true);
    one.BeginBlock();
    r1.Change();
    r1.Change();
    one.EndBlock();
    EXPECT_EQ(one.ItemCount(), 2);
    EXPECT_FALSE(one.IsAtSavedPoint());
    one.PopItem();
    one.PopItem();
    EXPECT_TRUE(one.IsAtSavedPoint());
}

// The limit counts steps: a block of many items is one, kept or dropped whole.
TEST(TxEditUndoList, TheLimitKeepsWholeSteps)
{
    TTxEditUndoList l;
    Recorder rec(l);
    l.SetMaxUndoActions(2);
    for (int step = 0; step < 4; ++step) {
        l.BeginBlock();
        for (int i = 0; i < 3; ++i)
            rec.Change();
        l.EndBlock();
    }
    EXPECT_EQ(Numbers(l), (std::vector<uint32_t>{3, 3, 3, 4, 4, 4}));
    EXPECT_EQ(l.StepCount(), 2);
    l.SetMaxUndoActions(1);
    EXPECT_EQ(Numbers(l), (std::vector<uint32_t>{4, 4, 4}));
    l.PopItem();
    EXPECT_EQ(l.StepCount(), 1); // two items of the step are left
    l.PopItem();
    l.PopItem();
    EXPECT_EQ(l.StepCount(), 0);
    rec.Change();
    rec.Change();
    EXPECT_EQ(l.ItemCount(), 1);
    l.Clear();
    EXPECT_EQ(l.StepCount(), 0);
}

// A group break only separates steps: with one after each change the limit still keeps as many
// changes, and a step pushed out takes only its change, never a newer one in a break's place.
TEST(TxEditUndoList, GroupBreaksDoNotCountAgainstTheLimit)
{
    TTxEditUndoList l;
    Recorder rec(l);
    l.SetMaxUndoActions(2);
    for (int i = 0; i < 2; ++i) {
        rec.Change();
        l.AddGroupBreak();
    }
    EXPECT_EQ(l.StepCount(), 2);
    EXPECT_EQ(Numbers(l), (std::vector<uint32_t>{1, 2, 3, 4}));
    rec.Change(); // the oldest change goes; the break behind it stays below the rest
    EXPECT_EQ(Numbers(l), (std::vector<uint32_t>{2, 3, 4, 5}));
    EXPECT_EQ(l.StepCount(), 2);
    l.SetMaxUndoActions(1);
    EXPECT_EQ(Numbers(l), (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(l.PeekItem()->Reason, urInsert);
    EXPECT_EQ(l.StepCount(), 1);
}
