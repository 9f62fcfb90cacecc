// The line list: reading and changing lines, the text as a whole, and tabs and lengths.
#include "editor/TxEditTextBuffer.h"
#include "editor/TxEditMiscProcs.h"
#include "editor/TxEditTextBufferParts.h"
#include "platform/ScopeGuard.h"
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

using namespace text_buffer;

namespace {

const char* kIndexError = "Invalid stringlist index %d";
const char* kCapacityError = "Stringlist capacity cannot be smaller than count";

TTxEditStringRec Owned(std::string_view s)
{
    TTxEditStringRec r;
    r.SetText(s);
    return r;
}

// The display length of a line with tabs after count bytes at pos became text, from its length
// before; -1 when that cannot be told without measuring. Only the stretch from the last tab before
// the edit to the first after it is read: past a tab every column moves by the same multiple of
// the tab width, so a key on a long line with tabs is not a count of all its columns.
long long LengthAfterSplice(std::string_view old, long long oldLength, int tabWidth, std::size_t pos,
                            std::size_t count, std::string_view text)
{
    if (tabWidth < 1 || oldLength < 0 || pos + count > old.size() ||
        old.substr(pos, count).find('\t') != std::string_view::npos)
        return -1;
    const std::string_view after = old.substr(pos + count);
    const std::size_t nextTab = after.find('\t');
    // Without a tab after it or in it, an edit moves the rest by its own size: typing at the end
    // of a long line is not a search back through it.
    if (nextTab == std::string_view::npos && text.find('\t') == std::string_view::npos)
        return oldLength + static_cast<long long>(text.size()) - static_cast<long long>(count);
    // A tab ends on a multiple of the width: the columns from there are known modulo it.
    const void* lastTab = pos > 0 ? memrchr(old.data(), '\t', pos) : nullptr;
    const long long col = static_cast<long long>(
        lastTab ? pos - static_cast<std::size_t>(static_cast<const char*>(lastTab) - old.data()) - 1 : pos);
    const long long plain = static_cast<long long>(nextTab == std::string_view::npos ? after.size() : nextTab);
    const long long before = col + static_cast<long long>(count) + plain;
    const long long now = ColumnAfter(text, col, tabWidth) + plain;
    if (nextTab == std::string_view::npos)
        return oldLength + now - before;
    return oldLength + (now / tabWidth - before / tabWidth) * tabWidth;
}

} // namespace

TTxEditStringList::TTxEditStringList() : expander_(SelectTabExpander(tabWidth_)) {}

TTxEditStringList::~TTxEditStringList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TTxEditStringList::CheckIndex(int index, int last) const
{
    if (index < 0 || index > last)
        throw ETxEditStringList(Format(kIndexError, index));
}

void TTxEditStringList::Fire(const TStringListChangeEvent& event, int index, int count)
{
    if (event)
        event(this, index, count);
}

void TTxEditStringList::SetUpdateState(bool updating)
{
    const TNotifyEvent& e = updating ? OnChanging : OnChange;
    if (e)
        e(this);
}

void TTxEditStringList::SetCapacity(int value)
{
    if (value < lines_.Size())
        throw ETxEditStringList(kCapacityError);
    if (value != Capacity())
        lines_.Reallocate(value);
}

void TTxEditStringList::InsertRecord(int index, TTxEditStringRec&& rec)
{
    lines_.Open(index, 1);
    lines_[index] = std::move(rec);
    if (longestIndex_ >= index)
        ++longestIndex_;
    if (longestIndex_ >= 0 && TabExpandedLength(index) > TabExpandedLength(longestIndex_))
        longestIndex_ = index;
    Fire(OnLinesInserted, index, 1);
}

std::string TTxEditStringList::Get(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return std::string();
    return std::string(TextOf(index));
}

std::string_view TTxEditStringList::View(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return std::string_view();
    return TextOf(index);
}

std::size_t TTxEditStringList::LineLength(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return 0;
    return lines_[index].Length(block_.get());
}

std::string_view TTxEditStringList::LinePart(int index, std::size_t from, std::size_t count, std::string& scratch) const
{
    if (index < 0 || index >= lines_.Size())
        return std::string_view();
    return lines_[index].Part(block_.get(), from, count, scratch);
}

TObject* TTxEditStringList::GetObject(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return nullptr;
    return lines_[index].Obj();
}

intptr_t TTxEditStringList::LineRange(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return 0;
    return lines_[index].Range();
}

void TTxEditStringList::Put(int index, const std::string& s)
{
    if (index == lines_.Size()) {
        Add(s);
        return;
    }
    CheckIndex(index, lines_.Size() - 1);
    Updating(*this, [&] {
        const int before = lines_[index].ExpandedLength(block_.get()); // -1 while unknown
        auto& rec = lines_[index];
        rec.SetCache(-1, TLineInfoFlags{lifLengthUnknown});
        rec.SetText(s);
        FollowLongestAfterChange(index, before);
        Fire(OnLinesReplaced, index, 1);
    });
}

void TTxEditStringList::PutPart(int index, std::size_t pos, std::size_t count, std::string_view text,
                                std::size_t dropAtEnd)
{
    CheckIndex(index, lines_.Size() - 1);
    Updating(*this, [&] {
        const int before = lines_[index].ExpandedLength(block_.get()); // -1 while unknown
        auto& rec = lines_[index];
        // A line known to be free of tabs stays so when no tab comes in: its length needs no
        // measuring, which on a long line would cost a pass over it per key.
        const TLineInfoFlags flags = rec.Flags();
        const bool noTabs = flags.Contains(lifHasNoTabs) && !flags.Contains(lifLengthUnknown) &&
                            text.find('\t') == std::string_view::npos && tabWidth_ > 0;
        // One with tabs keeps them when none goes; its length follows from the edit's stretch.
        const long long tabbed = flags.Contains(lifHasTabs) && before >= 0 && dropAtEnd == 0
            ? LengthAfterSplice(TextOf(index), before, tabWidth_, pos, count, text)
            : -1;
        rec.Splice(pos, count, text, dropAtEnd, block_.get(), BlockPagesFree());
        const std::size_t size = rec.Length(block_.get());
        if (noTabs)
            rec.SetCache(0, TLineInfoFlags{lifHasNoTabs});
        else if (tabbed >= 0 && tabbed <= INT_MAX)
            rec.SetCache(static_cast<int>(tabbed), TLineInfoFlags{lifHasTabs});
        else
            rec.SetCache(-1, TLineInfoFlags{lifLengthUnknown});
        FollowLongestAfterChange(index, before);
        // Bytes cut at the end changed there too.
        partFrom_ = dropAtEnd > 0 ? std::min(pos, size) : pos;
        partTo_ = dropAtEnd > 0 ? size : std::min(pos + text.size(), size);
        partIndex_ = index;
        TScopeGuard reported([this] { partIndex_ = -1; });
        Fire(OnLinesReplaced, index, 1);
    });
}

void TTxEditStringList::PutObject(int index, TObject* obj)
{
    CheckIndex(index, lines_.Size() - 1);
    Updating(*this, [&] { lines_[index].SetObj(obj, block_.get()); });
}

void TTxEditStringList::SetLineRange(int index, intptr_t range)
{
    CheckIndex(index, lines_.Size() - 1);
    Updating(*this, [&] { lines_[index].SetRange(range, block_.get()); });
}

void TTxEditStringList::CacheLineRange(int index, intptr_t range)
{
    CheckIndex(index, lines_.Size() - 1);
    lines_[index].SetRange(range, block_.get());
}

int TTxEditStringList::Add(const std::string& s)
{
    Updating(*this, [&] { InsertRecord(lines_.Size(), Owned(s)); });
    return lines_.Size() - 1;
}

void TTxEditStringList::Insert(int index, const std::string& s)
{
    CheckIndex(index, lines_.Size());
    Updating(*this, [&] { InsertRecord(index, Owned(s)); });
}

void TTxEditStringList::Delete(int index)
{
    CheckIndex(index, lines_.Size() - 1);
    Updating(*this, [&] {
        lines_.Erase(index, 1);
        LinesGone(index, 1);
        Fire(OnLinesDeleted, index, 1);
    });
}

void TTxEditStringList::RemoveLines(int index, int count)
{
    if (count <= 0)
        return;
    CheckIndex(index, lines_.Size() - 1);
    count = std::min(count, lines_.Size() - index);
    Updating(*this, [&] {
        lines_.Erase(index, count);
        LinesGone(index, count);
    });
    Fire(OnLinesDeleted, index, count);
}

void TTxEditStringList::InsertEmptyLines(int index, int count)
{
    CheckIndex(index, lines_.Size());
    if (count <= 0)
        return;
    Updating(*this, [&] {
        lines_.Open(index, count);
        // Empty lines are never the longest: the longest line is followed, not measured again.
        if (longestIndex_ >= index)
            longestIndex_ += count;
        Fire(OnLinesInserted, index, count);
    });
}

void TTxEditStringList::InsertTexts(int index, const std::vector<std::string>& texts)
{
    CheckIndex(index, lines_.Size());
    const int count = static_cast<int>(texts.size());
    if (count == 0)
        return;
    Updating(*this, [&] {
        lines_.Open(index, count);
        if (longestIndex_ >= index)
            longestIndex_ += count;
        // The longest line is followed, at the cost of the new lines only: a long line broken
        // into many would else be measured again with every line of the text.
        for (int i = 0; i < count; ++i) {
            lines_[index + i].SetText(texts[static_cast<std::size_t>(i)]);
            if (longestIndex_ >= 0 && TabExpandedLength(index + i) > TabExpandedLength(longestIndex_))
                longestIndex_ = index + i;
        }
        // One notice for the block, with every text in place.
        Fire(OnLinesInserted, index, count);
    });
}

void TTxEditStringList::AddStrings(const TStrings& other)
{
    const int n = other.Count();
    if (n == 0)
        return;
    longestIndex_ = -1;
    Updating(*this, [&] {
        const int first = lines_.Size();
        if (first + n > Capacity())
            lines_.Reallocate((first + n + 15) / 16 * 16);
        lines_.Open(first, n);
        for (int i = 0; i < n; ++i) {
            TTxEditStringRec& rec = lines_[first + i];
            rec.SetText(other.Get(i));
            rec.SetObj(other.GetObject(i), nullptr);
        }
        Fire(OnLinesInserted, first, n);
    });
}

void TTxEditStringList::Exchange(int i, int j)
{
    CheckIndex(i, lines_.Size() - 1);
    CheckIndex(j, lines_.Size() - 1);
    Updating(*this, [&] {
        std::swap(lines_[i], lines_[j]);
        const TTxLineEnd end = lines_.End(i);
        lines_.SetEnd(i, lines_.End(j));
        lines_.SetEnd(j, end);
        if (longestIndex_ == i)
            longestIndex_ = j;
        else if (longestIndex_ == j)
            longestIndex_ = i;
    });
}

void TTxEditStringList::Clear()
{
    if (lines_.Size() > 0) {
        Updating(*this, [&] {
            lines_.Clear();
            block_.reset();
            if (OnCleared)
                OnCleared(this);
        });
    }
    longestIndex_ = -1;
}

std::string TTxEditStringList::Join(std::string_view separator) const
{
    if (lines_.Size() == 0)
        return std::string();
    std::size_t size = separator.size() * static_cast<std::size_t>(lines_.Size() - 1);
    for (int i = 0; i < lines_.Size(); ++i)
        size += TextOf(i).size();
    std::string t;
    t.reserve(size);
    for (int i = 0; i < lines_.Size(); ++i) {
        if (i > 0)
            t += separator;
        t += TextOf(i);
    }
    return t;
}

std::string TTxEditStringList::Text() const { return Join("\r\n"); }

void TTxEditStringList::SetText(std::string_view text)
{
    Updating(*this, [&] {
        Clear();
        TTxTextBlock block = NewBlock(text.size());
        std::memcpy(block.get(), text.data(), text.size());
        bool sawCr = false, sawLf = false;
        ReadLines(std::move(block), text.size(), sawCr, sawLf, false);
    });
}

void TTxEditStringList::ReadLines(TTxTextBlock block, std::size_t size, bool& sawCr, bool& sawLf, bool ownEnds)
{
    if (size == 0)
        return;
    const char* p = block.get();
    // Slices point into one block: lines read before keep copies of their own.
    if (block_) {
        lines_.ForEach([this](TTxEditStringRec& r) { r.Detach(block_.get()); });
    }
    block_ = std::move(block);
    blockSize_ = size;
    // Counted first, so the records are allocated once at their final size.
    int lines = 0;
    unsigned kinds = 0;
    bool cr = false, lf = false;
    SplitTextLines(p, size, cr, lf, [&](const char*, std::size_t, TTxLineEnd end) {
        ++lines;
        kinds |= 1u << end;
    });
    if (lines_.Size() + lines > Capacity())
        lines_.Reallocate(lines_.Size() + lines);
    auto slice = [&](const char* b, std::size_t n) {
        InsertRecord(lines_.Size(), TTxEditStringRec::Slice(static_cast<std::size_t>(b - p), n));
        // Learnt while loading (a load runs on a thread of its own), not by the window's first
        // paint, which would search a line of a gigabyte while the user waits for the text.
        constexpr std::size_t kLongLine = std::size_t{1} << 20;
        if (n >= kLongLine)
            LineHasTabs(lines_.Size() - 1);
    };
    // Only a text with more than one kind of break keeps a break per line; it reads as CR LF,
    // so the lines that end so follow the format.
    kinds &= ~(1u << leFormat);
    if (!ownEnds || (kinds & (kinds - 1)) == 0) {
        SplitTextLines(p, size, sawCr, sawLf, slice);
        return;
    }
    SplitTextLines(p, size, sawCr, sawLf, [&](const char* b, std::size_t n, TTxLineEnd end) {
        slice(b, n);
        if (end != leCrLf)
            lines_.SetEnd(lines_.Size() - 1, end);
    });
}

void TTxEditStringList::TakeLines(TTxEditStringList& other)
{
    Updating(*this, [&] {
        Clear();
        std::swap(lines_, other.lines_);
        other.lines_.Clear();
        block_ = std::move(other.block_);
        blockSize_ = std::exchange(other.blockSize_, 0);
        format_ = other.format_;
        longestIndex_ = -1;
        other.longestIndex_ = -1;
        // Lengths measured with another tab width are measured again.
        if (other.tabWidth_ != tabWidth_)
            lines_.ForEach([](TTxEditStringRec& r) { r.SetCache(-1, TLineInfoFlags{lifLengthUnknown}); });
        if (lines_.Size() > 0)
            Fire(OnLinesInserted, 0, lines_.Size());
    });
}

bool TTxEditStringList::BlockPagesFree() const
{
    const TTxBlockRelease* release = block_ ? std::get_deleter<TTxBlockRelease>(block_) : nullptr;
    return release && release->mapped > 0 && block_.use_count() == 1;
}

void TTxEditStringList::LinesGone(int index, int count)
{
    if (longestIndex_ >= index + count)
        longestIndex_ -= count;
    else if (longestIndex_ >= index)
        longestIndex_ = -1;
    if (lines_.Size() == 0)
        block_.reset();
}
// ---- Tabs and lengths ----

void TTxEditStringList::SetTabWidth(int value)
{
    if (value == tabWidth_)
        return;
    tabWidth_ = value;
    expander_ = SelectTabExpander(value);
    longestIndex_ = -1;
    lines_.ForEach([](TTxEditStringRec& r) { r.SetCache(-1, r.Flags().Exclude(lifHasNoTabs).Include(lifLengthUnknown)); });
}

std::string TTxEditStringList::ExpandLine(int index) const
{
    const auto& rec = lines_[index];
    const std::string_view text = TextOf(index);
    if (text.empty()) {
        rec.SetCache(0, TLineInfoFlags{lifHasNoTabs});
        return std::string();
    }
    bool hasTabs;
    std::string r = expander_(text, tabWidth_, hasTabs);
    rec.SetCache(static_cast<int>(r.size()), TLineInfoFlags{hasTabs ? lifHasTabs : lifHasNoTabs});
    return r;
}

std::string TTxEditStringList::TabExpandedText(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return std::string();
    const auto& rec = lines_[index];
    if (rec.Flags().Contains(lifHasNoTabs))
        return std::string(TextOf(index));
    return ExpandLine(index);
}

std::string_view TTxEditStringList::TabExpandedView(int index, std::string& scratch) const
{
    if (index < 0 || index >= lines_.Size())
        return std::string_view();
    TabExpandedLength(index); // learns cheaply whether the line has tabs
    if (lines_[index].Flags().Contains(lifHasNoTabs))
        return TextOf(index);
    scratch = ExpandLine(index);
    return scratch;
}

int TTxEditStringList::TabExpandedLength(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return 0;
    const auto& rec = lines_[index];
    const int cached = rec.ExpandedLength(block_.get());
    if (cached >= 0)
        return cached;
    // A line without tabs needs no expanded copy to know its length.
    const std::string_view text = TextOf(index);
    int before;
    if (!FindFirstTab(text, before) && tabWidth_ > 0) {
        rec.SetCache(0, TLineInfoFlags{lifHasNoTabs});
        return static_cast<int>(text.size());
    }
    // Counted, not expanded: an edit of a long line with tabs asks this once per key.
    const int length = ExpandedLength(text, tabWidth_);
    rec.SetCache(length, TLineInfoFlags{before < static_cast<int>(text.size()) ? lifHasTabs : lifHasNoTabs});
    return length;
}

bool TTxEditStringList::LineHasTabs(int index) const
{
    if (index < 0 || index >= lines_.Size())
        return false;
    // A tab stays known through a new tab width, and a line beyond the length cache keeps its flag.
    const TLineInfoFlags flags = lines_[index].Flags();
    if (flags.Contains(lifHasTabs) || !flags.Contains(lifLengthUnknown))
        return flags.Contains(lifHasTabs);
    int before;
    if (FindFirstTab(TextOf(index), before))
        return true;
    // Kept known that there is none, without a second search of a line of a gigabyte.
    if (tabWidth_ > 0)
        lines_[index].SetCache(0, TLineInfoFlags{lifHasNoTabs});
    else
        TabExpandedLength(index);
    return false;
}

void TTxEditStringList::FollowLongestAfterChange(int index, int lengthBefore)
{
    // The longest line stays known where that needs no pass over every line: the scroll range
    // asks for it after each key. Only a longest line that got shorter must be looked for again.
    if (longestIndex_ < 0)
        return;
    const int length = TabExpandedLength(index);
    if (longestIndex_ == index) {
        if (lengthBefore < 0 || length < lengthBefore)
            longestIndex_ = -1;
    } else if (length > TabExpandedLength(longestIndex_)) {
        longestIndex_ = index;
    }
}

int TTxEditStringList::LongestLineLength() const
{
    if (lines_.Size() == 0)
        return 0;
    if (longestIndex_ < 0) {
        int best = -1;
        for (int i = 0; i < lines_.Size(); ++i) {
            int len = TabExpandedLength(i);
            if (len > best) {
                best = len;
                longestIndex_ = i;
            }
        }
    }
    return TabExpandedLength(longestIndex_);
}
