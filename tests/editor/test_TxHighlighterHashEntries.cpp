/*
 * The tests fill a hash table of keyword entries by hand, choosing the slot for each entry, and
 * then read the chains back. Within a slot, entries are linked through Next with shorter keywords
 * first and equal lengths in order of addition. Each test builds its own list, so no state passes
 * between them. The last test leaves the table aside and checks the splitter that cuts a keyword
 * text into words for a callback.
 */
#include "editor/TxHighlighterHashEntries.h"
#include "platform/Exception.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Walks Next from the slot's head, so a null head gives an empty vector. Keyword and kind are
// joined, as in "or/2", so that one comparison checks both order and identity.
std::vector<std::string> Chain(const TTxHashEntry* e)
{
    std::vector<std::string> out;
    for (; e; e = e->Next)
        out.push_back(e->Keyword + "/" + std::to_string(e->Kind));
    return out;
}

std::bitset<256> Letters()
{
    std::bitset<256> set;
    for (int c = 'A'; c <= 'Z'; ++c)
        set.set(c).set(c + 32);
    return set;
}
} // namespace

TEST(TxHighlighterHashEntriesTest, ChainsAreOrderedByLengthThenAddition)
{
    TTxHashEntryList list;
    int kind = 0;
    // Kinds number the additions: "or" comes second but is shorter, so it heads the chain, while
    // the three-letter words keep the order 1, 3, 4.
    for (const char* w : {"and", "or", "not", "xor"})
        list.AddToBucket(5, new TTxHashEntry(w, ++kind));
    EXPECT_EQ(Chain(list.BucketAt(5)), (std::vector<std::string>{"or/2", "and/1", "not/3", "xor/4"}));
    EXPECT_EQ(list.BucketAt(5)->KeyLen, 2);
    list.AddToBucket(5, new TTxHashEntry("a", 9));
    list.AddToBucket(5, new TTxHashEntry("nand", 10));
    EXPECT_EQ(Chain(list.BucketAt(5)),
              (std::vector<std::string>{"a/9", "or/2", "and/1", "not/3", "xor/4", "nand/10"}));
    EXPECT_EQ(list.Count(), 6);
}

TEST(TxHighlighterHashEntriesTest, BucketsOutsideOrNeverFilledAreEmpty)
{
    TTxHashEntryList list;
    EXPECT_EQ(list.BucketAt(0), nullptr);
    list.AddToBucket(3, new TTxHashEntry("if", 1));
    for (int h : {-1, 0, 2, 4, 1000, INT32_MIN, INT32_MAX})
        EXPECT_EQ(list.BucketAt(h), nullptr) << h;
    ASSERT_NE(list.BucketAt(3), nullptr);
    // Out-of-table values are refused rather than written outside it (the entry is freed).
    EXPECT_THROW(list.AddToBucket(-1, new TTxHashEntry("neg", 1)), EListError);
    EXPECT_THROW(list.AddToBucket(INT32_MAX, new TTxHashEntry("huge", 1)), EListError);
    // Count measures slots up to the highest one filled, not entries: slot 3 gives 4. The refused
    // additions have not enlarged it.
    EXPECT_EQ(list.Count(), 4);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.BucketAt(3), nullptr);
}

TEST(TxHighlighterHashEntriesTest, DuplicatesIgnoringCaseAreRejectedPerSlot)
{
    TTxHashEntryList list;
    list.AddToBucket(1, new TTxHashEntry("begin", 1));
    list.AddToBucket(1, new TTxHashEntry("end", 2));
    list.AddToBucket(1, new TTxHashEntry("while", 3));
    try {
        list.AddToBucket(1, new TTxHashEntry("Begin", 4));
        FAIL() << "duplicate accepted";
    } catch (const Exception& e) {
        // The message quotes the stored spelling "begin", not the rejected "Begin".
        EXPECT_STREQ(e.what(), "Keyword \"begin\" already in list");
    }
    EXPECT_THROW(list.AddToBucket(1, new TTxHashEntry("END", 4)), Exception);
    EXPECT_NO_THROW(list.AddToBucket(2, new TTxHashEntry("begin", 1)));
    EXPECT_EQ(Chain(list.BucketAt(1)), (std::vector<std::string>{"end/2", "begin/1", "while/3"}));
    // Only ASCII letters fold: bytes above 127 compare exactly.
    EXPECT_NO_THROW(list.AddToBucket(1, new TTxHashEntry("\xC4nd", 5)));
    // 0xC4 and 0xE4 differ by 32, just as ASCII case pairs do, yet both fit in one slot.
    EXPECT_NO_THROW(list.AddToBucket(1, new TTxHashEntry("\xE4nd", 6)));
}

TEST(TxHighlighterHashEntriesTest, ForEachKeywordSplitsAtNonIdentifierBytes)
{
    struct Case { const char* text; std::vector<std::string> words; };
    const Case cases[] = {
        {"  alpha, beta,gamma  ", {"alpha", "beta", "gamma"}},
        {" ,;\r\n, ", {}},
        {"", {}},
        {"x", {"x"}},
        {"one,\r\ntwo three,", {"one", "two", "three"}},
        {"a1b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        ForEachKeyword(7, c.text, Letters(), [&](const std::string& w, int kind) {
            EXPECT_EQ(kind, 7);
            got.push_back(w);
        });
        EXPECT_EQ(got, c.words) << c.text;
    }
    ForEachKeyword(1, "alpha", Letters(), nullptr);  // no add procedure: nothing happens
}
