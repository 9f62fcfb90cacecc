// Keyword tables of the highlighters that hash words themselves: entries chained by length,
// a table of chains by hash value, and the splitting of keyword list texts.
#pragma once
#include <bitset>
#include <functional>
#include <string>
#include <vector>

class TTxHashEntry {
public:
    TTxHashEntry(const std::string& keyword, int kind);
    virtual ~TTxHashEntry();  // destroys the rest of the chain too
    TTxHashEntry(const TTxHashEntry&) = delete;
    TTxHashEntry& operator=(const TTxHashEntry&) = delete;

    // Inserts entry into the chain headed by this one, keeping it ordered by length (equal lengths
    // in order of addition), and answers the new head. Takes ownership of entry, also when it
    // raises because the chain already holds the keyword (ignoring the case of ASCII letters).
    virtual TTxHashEntry* AddEntry(TTxHashEntry* entry);

    TTxHashEntry* Next = nullptr;  // owned
    int KeyLen;
    std::string Keyword;
    int Kind;
};

class TTxHashEntryList {
public:
    TTxHashEntryList() = default;
    virtual ~TTxHashEntryList() { Clear(); }
    TTxHashEntryList(const TTxHashEntryList&) = delete;
    TTxHashEntryList& operator=(const TTxHashEntryList&) = delete;

    int Count() const { return static_cast<int>(buckets_.size()); }
    // nil outside the table and for a slot never filled.
    TTxHashEntry* BucketAt(int hashValue) const;
    // Grows the table as needed; takes ownership of entry. A negative (or absurdly large) value
    // raises EListError instead of writing outside the table.
    void AddToBucket(int hashValue, TTxHashEntry* entry);
    virtual void Clear();

private:
    std::vector<TTxHashEntry*> buckets_;
};

using TTxKeywordAddProc = std::function<void(const std::string& word, int kind)>;

// Calls add for every maximal run of identChars in keywords, in text order.
void ForEachKeyword(int kind, const std::string& keywords, const std::bitset<256>& identChars,
                    const TTxKeywordAddProc& add);
