// Collation weights for the 256 Windows-1252 bytes and the multi-level comparison over them.
#include "platform/TextCompare.h"
#include "platform/CodePage.h"
#include <array>
#include <cstdint>

namespace {
// Accent marks, the second level: unaccented first.
enum Accent : uint8_t {
    // The order of the names is the order of the accents: on equal letters é (acAcute, 1) comes
    // before è (acGrave, 2). Moving a name changes the sort order.
    acNone, acAcute, acGrave, acCircumflex, acTilde, acDiaeresis, acRing, acCedilla, acCaron,
    acStroke, acHook, acLigature, acOrdinal, acSuperscript
};

// Primary weights: symbols < digits < letters; 0 marks a byte that is ignored until the last level.
constexpr uint16_t kSymbolBase = 0x100;
constexpr uint16_t kDigitBase = 0x1000;
// The ranges must stay apart: symbols use 0x100 to 0x1FF, digits 0x1000 to 0x1009, and letters
// 0x2000 to 0x201B, thorn and micro sign included.
constexpr uint16_t kLetterBase = 0x2000;

struct Weight {
    uint16_t primary[2] = {0, 0};  // a ligature expands into two
    uint8_t accent = acNone;
    // Tells how many entries of primary are used; an ignorable byte still has a nonzero primary,
    // which the cursor never stops at.
    uint8_t count = 1;             // 0 for an ignorable byte
};

uint16_t Letter(char c) { return static_cast<uint16_t>(kLetterBase + (c - 'a')); }

struct Table {
    std::array<Weight, 256> w{};

    void SetLetter(unsigned char b, char base, Accent a)
    {
        w[b].primary[0] = Letter(base);
        w[b].accent = a;
    }
    void SetPair(unsigned char b, char first, char second)
    {
        w[b].primary[0] = Letter(first);
        w[b].primary[1] = Letter(second);
        w[b].count = 2;
        w[b].accent = acLigature;
    }

    Table()
    {
        // Each byte starts as a symbol ranked by its value. This must run first, since the later
        // steps overwrite the digits and letters.
        for (int b = 0; b < 256; ++b)
            w[b].primary[0] = static_cast<uint16_t>(kSymbolBase + b);
        for (int d = 0; d <= 9; ++d)
            w['0' + d].primary[0] = static_cast<uint16_t>(kDigitBase + d);
        for (char c = 'a'; c <= 'z'; ++c) {
            SetLetter(static_cast<unsigned char>(c), c, acNone);
            SetLetter(static_cast<unsigned char>(c - 'a' + 'A'), c, acNone);
        }
        // With a count of 0, "co-op" and "coop" tie on letters and accents, and only
        // CompareIgnorables separates them.
        for (unsigned char b : {0x27, 0x2D, 0xAD}) // apostrophe, hyphen, soft hyphen
            w[b].count = 0;
        // A superscript shares the primary weight of its digit and differs by accent only: "2"
        // before "²" before "3".
        w[0xB9].primary[0] = kDigitBase + 1;
        w[0xB2].primary[0] = kDigitBase + 2;
        w[0xB3].primary[0] = kDigitBase + 3;
        for (unsigned char b : {0xB9, 0xB2, 0xB3})
            w[b].accent = acSuperscript;
        SetLetter(0xAA, 'a', acOrdinal);
        SetLetter(0xBA, 'o', acOrdinal);
        SetLetter(0x83, 'f', acHook);
        w[0xB5].primary[0] = kLetterBase + 27;  // micro sign, after thorn
        // Upper and lower case forms share their weights; both halves are listed by the lower one.
        struct Accented { unsigned char lower; char base; Accent accent; };
        static const Accented accented[] = {
            {0x9A, 's', acCaron}, {0x9E, 'z', acCaron}, {0xFF, 'y', acDiaeresis},
            {0xE0, 'a', acGrave}, {0xE1, 'a', acAcute}, {0xE2, 'a', acCircumflex},
            {0xE3, 'a', acTilde}, {0xE4, 'a', acDiaeresis}, {0xE5, 'a', acRing},
            {0xE7, 'c', acCedilla},
            {0xE8, 'e', acGrave}, {0xE9, 'e', acAcute}, {0xEA, 'e', acCircumflex}, {0xEB, 'e', acDiaeresis},
            {0xEC, 'i', acGrave}, {0xED, 'i', acAcute}, {0xEE, 'i', acCircumflex}, {0xEF, 'i', acDiaeresis},
            {0xF0, 'd', acStroke}, {0xF1, 'n', acTilde},
            {0xF2, 'o', acGrave}, {0xF3, 'o', acAcute}, {0xF4, 'o', acCircumflex},
            {0xF5, 'o', acTilde}, {0xF6, 'o', acDiaeresis}, {0xF8, 'o', acStroke},
            {0xF9, 'u', acGrave}, {0xFA, 'u', acAcute}, {0xFB, 'u', acCircumflex}, {0xFC, 'u', acDiaeresis},
            {0xFD, 'y', acAcute},
        };
        for (const Accented& a : accented) {
            SetLetter(a.lower, a.base, a.accent);
            unsigned char upper = static_cast<unsigned char>(AnsiUpChar(static_cast<char>(a.lower)));
            if (upper != a.lower)
                SetLetter(upper, a.base, a.accent);
        }
        w[0xFE].primary[0] = w[0xDE].primary[0] = kLetterBase + 26;  // thorn, after z
        w[0xFE].accent = w[0xDE].accent = acNone;
        SetPair(0xE6, 'a', 'e'); SetPair(0xC6, 'a', 'e');
        SetPair(0x9C, 'o', 'e'); SetPair(0x8C, 'o', 'e');
        // "Straße" and "Strasse" tie on letters this way; the ligature accent then puts "Strasse"
        // first.
        SetPair(0xDF, 's', 's');
    }
};

const Table& Weights()
{
    // Built at the first call, so a comparison made while other static objects are still being set
    // up finds the table complete.
    static const Table table;
    return table;
}

// Walks the weights of one text, one primary element at a time, skipping ignorable bytes.
class Cursor {
public:
    // Settle keeps pos_ either at the end or on a byte that has a weight, here and after each
    // Next. Primary and Accent read the byte at pos_, so they may be called only while AtEnd is
    // false.
    explicit Cursor(std::string_view s) : s_(s) { Settle(); }
    bool AtEnd() const { return pos_ >= s_.size(); }
    uint16_t Primary() const { return Current().primary[half_]; }
    uint8_t Accent() const { return Current().accent; }
    void Next()
    {
        // A byte with two primaries is left only after its second half: ß gives s, then s again,
        // both with acLigature.
        if (++half_ >= Current().count) {
            half_ = 0;
            ++pos_;
        }
        Settle();
    }

private:
    const Weight& Current() const { return Weights().w[static_cast<unsigned char>(s_[pos_])]; }
    void Settle()
    {
        while (!AtEnd() && Current().count == 0)
            ++pos_;
    }
    std::string_view s_;
    std::size_t pos_ = 0;
    uint8_t half_ = 0;
};

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// One level over the whole of both texts; value(cursor) gives the level's weight.
template <typename Value>
int CompareLevel(std::string_view a, std::string_view b, Value value)
{
    Cursor ca(a), cb(b);
    while (!ca.AtEnd() && !cb.AtEnd()) {
        int d = int(value(ca)) - int(value(cb));
        if (d != 0)
            return Sign(d);
        ca.Next();
        cb.Next();
    }
    return ca.AtEnd() ? (cb.AtEnd() ? 0 : -1) : 1;
}

// The ignorable bytes decide last: fewer first, then by where they stand and which they are.
int CompareIgnorables(std::string_view a, std::string_view b)
{
    // Pairs the ignorable bytes from the left; the first pair that differs decides, by place and
    // then by byte. Their number matters only once one text has no more. Places are byte offsets:
    // "ab-c-d" (2 and 4) comes before "a-bcd" (1), and "coop" before "co-op".
    const auto& w = Weights().w;
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && w[static_cast<unsigned char>(a[i])].count != 0) ++i;
        while (j < b.size() && w[static_cast<unsigned char>(b[j])].count != 0) ++j;
        if (i >= a.size() || j >= b.size())
            return i >= a.size() ? (j >= b.size() ? 0 : -1) : 1;
        if (i != j)
            return i < j ? 1 : -1;  // an ignorable standing later weighs less
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
}

int CompareCase(std::string_view a, std::string_view b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A byte that AnsiLowChar leaves unchanged counts as lower case, digits and symbols
        // included. The first place where the texts differ in this decides: "aB" before "Ab".
        bool la = AnsiLowChar(a[i]) == a[i], lb = AnsiLowChar(b[i]) == b[i];
        if (la != lb)
            return la ? -1 : 1;
    }
    return 0;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    // Each level runs over both whole texts, and the next is asked only on a tie, so a later
    // letter outweighs an earlier accent: "éa" comes before "eb", though é alone follows e.
    if (int c = CompareLevel(a, b, [](const Cursor& k) { return k.Primary(); }))
        return c;
    if (int c = CompareLevel(a, b, [](const Cursor& k) { return k.Accent(); }))
        return c;
    return CompareIgnorables(a, b);
}
} // namespace

int AnsiCompareText(std::string_view a, std::string_view b)
{
    // 0 means equal but for case: "Ä" and "ä" match, "A" and "Ä" do not.
    return CompareNoCase(a, b);
}

int AnsiCompareStr(std::string_view a, std::string_view b)
{
    // Case is the last level, so this order agrees with AnsiCompareText and only splits its ties:
    // "ab", "Ab", "ac".
    if (int c = CompareNoCase(a, b))
        return c;
    return CompareCase(a, b);
}
