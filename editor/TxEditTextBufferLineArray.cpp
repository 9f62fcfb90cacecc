// The gap array of line records and their own line ends.
#include "editor/TxEditTextBuffer.h"
#include <algorithm>
#include <iterator>
#include <vector>

namespace {
// Grown by a quarter, so that records added one after another are not copied each time.
int GrownCapacity(int capacity, int needed) { return std::max(needed, capacity + (capacity <= 64 ? 16 : capacity / 4)); }
} // namespace

// Shifts the records between the old and the new gap start across the gap. With 10 records in 14
// slots and the gap at 6, moving it to 3 takes slots 3..5 to 7..9, and the gap is then 3..6.
void TTxLineArray::MoveGap(int index)
{
    const int gap = GapLength();
    if (gap == 0) {
        gapStart_ = index;
        return;
    }
    auto at = [this](int slot) { return slots_.begin() + slot; };
    auto end = [this](int slot) { return ends_.begin() + slot; };
    if (index < gapStart_) {
        // Source and target overlap when more records move than the gap is long, so this direction
        // copies from the back and the other one from the front.
        std::move_backward(at(index), at(gapStart_), at(gapStart_ + gap));
        if (!ends_.empty())
            std::move_backward(end(index), end(gapStart_), end(gapStart_ + gap));
    } else if (index > gapStart_) {
        std::move(at(gapStart_ + gap), at(index + gap), at(gapStart_));
        if (!ends_.empty())
            std::move(end(gapStart_ + gap), end(index + gap), end(gapStart_));
    }
    gapStart_ = index;
}

// The first own break creates the bytes for all slots, gap included, since Slot indexes both
// arrays. Setting leFormat later does not free them, so HasEnds stays true until ClearEnds.
void TTxLineArray::SetEnd(int i, TTxLineEnd end)
{
    if (ends_.empty()) {
        if (end == leFormat)
            return;
        ends_.assign(slots_.size(), leFormat);
    }
    ends_[Slot(i)] = end;
}

void TTxLineArray::Open(int index, int count)
{
    if (count <= 0)
        return;
    // A full array of 100 slots grows to 125 for one more line.
    if (GapLength() < count)
        Reallocate(GrownCapacity(Capacity(), size_ + count));
    MoveGap(index);
    for (int i = 0; i < count; ++i)
        slots_[static_cast<std::size_t>(index + i)] = TTxEditStringRec();
    // Gap slots can still hold the bytes of lines moved or erased earlier, so they are reset.
    if (!ends_.empty())
        std::fill_n(ends_.begin() + index, count, uint8_t{leFormat});
    gapStart_ += count;
    size_ += count;
}

void TTxLineArray::Erase(int index, int count)
{
    if (count <= 0)
        return;
    // With the gap at index, the records to erase lie directly behind it, and lowering size_ lets
    // the gap swallow them.
    MoveGap(index);
    // The erased records join the gap, emptied so that their nodes go now.
    const std::size_t first = static_cast<std::size_t>(index + GapLength());
    for (int i = 0; i < count; ++i)
        slots_[first + static_cast<std::size_t>(i)] = TTxEditStringRec();
    size_ -= count;
}

void TTxLineArray::Reallocate(int capacity)
{
    std::vector<TTxEditStringRec> fresh;
    fresh.reserve(static_cast<std::size_t>(std::max(capacity, size_)));
    const auto gapEnd = slots_.begin() + gapStart_ + GapLength();
    fresh.insert(fresh.end(), std::make_move_iterator(slots_.begin()), std::make_move_iterator(slots_.begin() + gapStart_));
    fresh.insert(fresh.end(), std::make_move_iterator(gapEnd), std::make_move_iterator(slots_.end()));
    // The slots behind the records become empty records and form the new gap, at the end of the
    // array.
    fresh.resize(fresh.capacity());
    if (!ends_.empty()) {
        std::vector<uint8_t> ends(fresh.size(), leFormat);
        std::copy(ends_.begin(), ends_.begin() + gapStart_, ends.begin());
        std::copy(ends_.begin() + gapStart_ + GapLength(), ends_.end(), ends.begin() + gapStart_);
        ends_.swap(ends);
    }
    slots_.swap(fresh);
    gapStart_ = size_;
}

void TTxLineArray::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() would keep.
    std::vector<TTxEditStringRec>().swap(slots_);
    ClearEnds();
    gapStart_ = 0;
    size_ = 0;
}
