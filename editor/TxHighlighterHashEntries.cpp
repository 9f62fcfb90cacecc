// Length-ordered keyword chains and the hash table that holds them.
#include "editor/TxHighlighterHashEntries.h"
#include "editor/TxEditStrConst.h"
#include "platform/Exception.h"
#include <memory>

namespace {
// Same bound as the platform's pointer lists: beyond it a hash value is a caller's fault.
constexpr int kMaxListSize = 134217727;

// Only ASCII letters are folded, by subtracting 32, so "begin" matches "BEGIN"; bytes outside a to
// z must be identical, whatever the locale.
bool SameKeyword(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 32);
        if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 32);
        if (ca != cb)
            return false;
    }
    return true;
}
} // namespace

TTxHashEntry::TTxHashEntry(const std::string& keyword, int kind)
    : KeyLen(static_cast<int>(keyword.size())), Keyword(keyword), Kind(kind)
{
}

TTxHashEntry::~TTxHashEntry()
{
    // Unlinked one by one, so a long chain does not recurse.
    while (TTxHashEntry* next = Next) {
        // The successor is cut out of the chain before it is deleted, so its own destructor finds
        // Next empty and stops at once.
        Next = next->Next;
        next->Next = nullptr;
        delete next;
    }
}

TTxHashEntry* TTxHashEntry::AddEntry(TTxHashEntry* entry)
{
    if (!entry)
        return this;
    // Ownership is taken before the search, so the exception for a duplicate also frees the new
    // entry and leaves the chain as it was.
    std::unique_ptr<TTxHashEntry> owned(entry);
    TTxHashEntry* head = this;
    // Pointing at the link rather than the entry makes an insertion before the head the same as
    // one further down. With lengths 2, 3, 5, a new 3 goes between 3 and 5.
    TTxHashEntry** link = &head;
    // Every entry not longer than the new one is passed, so a duplicate is always met.
    for (TTxHashEntry* cur = head; cur; link = &cur->Next, cur = cur->Next) {
        if (SameKeyword(cur->Keyword, entry->Keyword))
            throw Exception(Format(STxKeywordInList, cur->Keyword.c_str()));
        if (entry->KeyLen < cur->KeyLen)
            break;
    }
    entry->Next = *link;
    *link = owned.release();
    return head;
}

TTxHashEntry* TTxHashEntryList::BucketAt(int hashValue) const
{
    if (hashValue < 0 || hashValue >= Count())
        return nullptr;
    return buckets_[static_cast<std::size_t>(hashValue)];
}

void TTxHashEntryList::AddToBucket(int hashValue, TTxHashEntry* entry)
{
    // Held from the start, so a rejected hash value or a failed resize still destroys the entry.
    std::unique_ptr<TTxHashEntry> owned(entry);
    if (hashValue < 0 || hashValue >= kMaxListSize)
        throw EListError(Format("List index out of bounds (%d)", hashValue));
    // Adding at 7 to a table of 3 slots makes it 8 long, with slots 3 to 6 null. The slot
    // reference is taken afterwards because resizing may move the slots.
    if (hashValue >= Count())
        buckets_.resize(static_cast<std::size_t>(hashValue) + 1, nullptr);
    TTxHashEntry*& slot = buckets_[static_cast<std::size_t>(hashValue)];
    if (!slot)
        slot = owned.release();
    else
        slot = slot->AddEntry(owned.release());
}

void TTxHashEntryList::Clear()
{
    // Deleting the head takes its chain along, and null slots are harmless to delete.
    for (TTxHashEntry* e : buckets_)
        delete e;
    buckets_.clear();
}

void ForEachKeyword(int kind, const std::string& keywords, const std::bitset<256>& identChars,
                    const TTxKeywordAddProc& add)
{
    if (!add || keywords.empty())
        return;
    // The cast keeps bytes above 127 from becoming negative, which would index outside the bitset.
    auto isIdent = [&identChars](char c) { return identChars.test(static_cast<unsigned char>(c)); };
    std::size_t i = 0, n = keywords.size();
    while (i < n) {
        while (i < n && !isIdent(keywords[i]))
            ++i;
        if (i >= n)
            break;
        // With letters as identChars, "if, then" gives the runs 0 to 2 and 4 to 8, so add receives
        // "if" and "then".
        std::size_t start = i;
        while (i < n && isIdent(keywords[i]))
            ++i;
        add(keywords.substr(start, i - start), kind);
    }
}
