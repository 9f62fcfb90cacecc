// Conversions over the code-page tables.
#include "platform/CodePage.h"
#include <QString>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define TX_UTF8_BLOCKS 1
#endif

namespace {
std::bitset<256> gFakeLead;
bool gFakeActive = false;

std::string MapBytes(std::string_view s, const unsigned char* table)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return r;
}

QString Decode(std::string_view s, const char16_t* table)
{
    QString r(static_cast<qsizetype>(s.size()), Qt::Uninitialized);
    QChar* out = r.data();
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = QChar(table[static_cast<unsigned char>(s[i])]);
    return r;
}

using ReverseMap = std::unordered_map<char16_t, unsigned char>;

ReverseMap Reverse(const char16_t* table)
{
    ReverseMap m;
    for (int b = 255; b >= 0; --b)
        m[table[b]] = static_cast<unsigned char>(b);
    return m;
}

// Built once, on first use; static locals are safe when search threads convert too.
const ReverseMap& AnsiReverse()
{
    static const ReverseMap m = Reverse(cp_tables::kAnsiToUnicode);
    return m;
}

const ReverseMap& OemReverse()
{
    static const ReverseMap m = Reverse(cp_tables::kOemToUnicode);
    return m;
}

std::string Encode(const QString& s, const ReverseMap& m)
{
    std::string r;
    r.reserve(static_cast<std::size_t>(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar ch = s[i];
        // A character beyond the 16-bit range is one character, so one '?'.
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            r.push_back('?');
            continue;
        }
        auto it = m.find(ch.unicode());
        r.push_back(it != m.end() ? static_cast<char>(it->second) : '?');
    }
    return r;
}
// ---- UTF-8 ----

constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint64_t Load8(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The UTF-8 form of every Windows-1252 byte: up to three bytes, the length in the fourth.
using Utf8Table = std::array<std::array<unsigned char, 4>, 256>;

const Utf8Table& AnsiUtf8()
{
    static const Utf8Table t = [] {
        Utf8Table r{};
        for (int b = 0; b < 256; ++b) {
            const char16_t c = cp_tables::kAnsiToUnicode[b];
            auto& e = r[static_cast<std::size_t>(b)];
            if (c < 0x80) {
                e = {static_cast<unsigned char>(c), 0, 0, 1};
            } else if (c < 0x800) {
                e = {static_cast<unsigned char>(0xC0 | (c >> 6)), static_cast<unsigned char>(0x80 | (c & 0x3F)), 0, 2};
            } else {
                e = {static_cast<unsigned char>(0xE0 | (c >> 12)), static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<unsigned char>(0x80 | (c & 0x3F)), 3};
            }
        }
        return r;
    }();
    return t;
}

// Code point to Windows-1252 byte; 0 for a code point the page lacks (U+0000 is ASCII and
// never asked for). The highest code point of the page is U+2122.
constexpr char32_t kAnsiTopCodePoint = 0x2122;

const std::array<unsigned char, kAnsiTopCodePoint + 1>& AnsiFromCodePoint()
{
    static const auto t = [] {
        std::array<unsigned char, kAnsiTopCodePoint + 1> r{};
        for (int b = 0x80; b < 256; ++b)
            r[cp_tables::kAnsiToUnicode[b]] = static_cast<unsigned char>(b);
        return r;
    }();
    return t;
}

// The sequence at p (its first byte not ASCII): its length, 0 when it is broken (a bad lead,
// a missing or bad trail, overlong, a surrogate, beyond U+10FFFF, cut by the end).
inline std::size_t Utf8Sequence(const unsigned char* p, const unsigned char* end, char32_t& cp)
{
    const unsigned char b0 = p[0];
    const std::size_t avail = static_cast<std::size_t>(end - p);
    auto trail = [&](std::size_t i) { return i < avail && (p[i] & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (!trail(1))
            return 0;
        cp = (char32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!trail(1) || !trail(2))
            return 0;
        cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
            return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!trail(1) || !trail(2) || !trail(3))
            return 0;
        cp = (char32_t(b0 & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
             (p[3] & 0x3F);
        if (cp < 0x10000 || cp > 0x10FFFF)
            return 0;
        return 4;
    }
    return 0;
}

// Checks the characters that start before stop (whole before end): where the check ended, or
// nullptr at one that is not valid UTF-8.
const unsigned char* ValidUtf8Until(const unsigned char* p, const unsigned char* stop, const unsigned char* end)
{
    while (p < stop) {
        // ASCII runs 32 bytes at a time: a big file's text is checked at memory speed.
        if (end - p >= 32 && ((Load8(p) | Load8(p + 8) | Load8(p + 16) | Load8(p + 24)) & kHighBits) == 0) {
            p += 32;
            continue;
        }
        if (end - p >= 8 && (Load8(p) & kHighBits) == 0) {
            p += 8;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t cp;
        const std::size_t n = Utf8Sequence(p, end, cp);
        if (n == 0)
            return nullptr;
        p += n;
    }
    return p;
}

// Whether [p, end) is valid UTF-8.
bool ValidUtf8(const unsigned char* p, const unsigned char* end) { return ValidUtf8Until(p, end, end) != nullptr; }

// The decoder's cursor: read ahead of write; before the first sequence (or after the mark
// alone) both stand together and nothing moves.
struct TUtf8Cursor {
    const unsigned char* r;
    unsigned char* w;
    bool multiByte = false;
    bool outside = false;
};

// Character by character (ASCII a word at a time) until r reaches stop (characters that start
// before it are whole before end); false at a character that ends the decoding, with r at its
// start. Works on locals: the bytes written could alias the cursor.
inline bool DecodeChars(TUtf8Cursor& c, const unsigned char* stop, const unsigned char* end)
{
    const auto& fromCp = AnsiFromCodePoint();
    const unsigned char* r = c.r;
    unsigned char* w = c.w;
    bool multiByte = c.multiByte;
    bool ok = true;
    while (r < stop) {
        if (end - r >= 8) {
            const uint64_t word = Load8(r);
            const uint64_t high = word & kHighBits;
            // A whole word may go to w: what it overwrites is read already.
            if (high == 0) {
                std::memcpy(w, &word, 8);
                r += 8;
                w += 8;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                const std::size_t ascii = static_cast<std::size_t>(std::countr_zero(high)) / 8;
                if (r - w >= 8)
                    std::memcpy(w, &word, 8);
                else
                    std::memmove(w, r, ascii);
                r += ascii;
                w += ascii;
                if (r >= stop)
                    break;
            }
        }
        if (*r < 0x80) {
            *w++ = *r++;
            continue;
        }
        // The letters of Latin-1's upper half, by far the most frequent.
        if (*r == 0xC3 && end - r >= 2 && (r[1] & 0xC0) == 0x80) {
            *w++ = static_cast<unsigned char>(0xC0 | (r[1] & 0x3F));
            r += 2;
            multiByte = true;
            continue;
        }
        char32_t cp;
        const std::size_t n = Utf8Sequence(r, end, cp);
        if (n == 0) {
            ok = false;
            break;
        }
        multiByte = true;
        const unsigned char b = cp <= kAnsiTopCodePoint ? fromCp[cp] : 0;
        if (b == 0) {
            c.outside = true;
            ok = false;
            break;
        }
        *w++ = b;
        r += n;
    }
    c.r = r;
    c.w = w;
    c.multiByte = multiByte;
    return ok;
}

#if defined(TX_UTF8_BLOCKS)
// For each set of dropped positions in 8 bytes: the positions kept, in order, and their count.
struct TCompaction {
    alignas(16) unsigned char keep[256][8];
    unsigned char count[256];
};

const TCompaction& Compaction()
{
    static const TCompaction t = [] {
        TCompaction c{};
        for (int m = 0; m < 256; ++m) {
            int k = 0;
            for (int i = 0; i < 8; ++i)
                if (!(m & (1 << i)))
                    c.keep[m][k++] = static_cast<unsigned char>(i);
            for (int i = k; i < 8; ++i)
                c.keep[m][i] = 0x80; // a zero byte
            c.count[m] = static_cast<unsigned char>(k);
        }
        return c;
    }();
    return t;
}

// The widest blocks the processor has; a test may ask for narrower ones.
int BestUtf8Blocks()
{
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt"))
        return 64;
    return __builtin_cpu_supports("ssse3") ? 16 : 0;
}
const int kBestBlocks = BestUtf8Blocks();
int gBlocks = kBestBlocks;

// 16 bytes at a time, as long as a block holds nothing but ASCII and the two-byte forms of
// U+00A0..U+00FF (leads C2 and C3: the letters of German and its neighbours). A form that starts
// in a block's last byte is taken whole, its trail dropped from the next block. At anything else
// the block's part before it goes, then that one character, and blocks go on after it; while w
// is less than a block behind r, the stores could reach unread bytes, and the character-wise
// loop takes the block instead. The bytes of a block are in registers before anything is
// written.
__attribute__((target("ssse3"))) bool DecodeBlocks(TUtf8Cursor& c, const unsigned char* stop,
                                                   const unsigned char* end)
{
    const TCompaction& table = Compaction();
    const auto& fromCp = AnsiFromCodePoint();
    const __m128i c2 = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i c3 = _mm_set1_epi8(static_cast<char>(0xC3));
    const __m128i belowC0 = _mm_set1_epi8(static_cast<char>(0xC0)); // signed: 0x80..0xBF are below
    const __m128i belowA0 = _mm_set1_epi8(static_cast<char>(0xA0));
    const __m128i upper = _mm_set1_epi8(0x40);
    const __m128i eight = _mm_set1_epi8(8);
    for (;;) {
        const unsigned char* r = c.r;
        unsigned char* w = c.w;
        bool multiByte = c.multiByte;
        unsigned carry = 0; // the block starts with the trail of the one before
        unsigned bad = 0;
        while (stop - r >= 17) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
            const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
            if (high == 0) {
                if (w != r)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
                r += 16;
                w += 16;
                continue;
            }
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 1));
            const __m128i isC2 = _mm_cmpeq_epi8(v, c2);
            const __m128i isC3 = _mm_cmpeq_epi8(v, c3);
            const __m128i isLead = _mm_or_si128(isC2, isC3);
            const unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(isLead));
            const unsigned trail = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, belowC0)));
            const unsigned nextTrail = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(next, belowC0)));
            // C2 80..9F: U+0080..U+009F, which the page has only in part.
            const unsigned nextLow = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(next, belowA0)));
            const unsigned leadC2 = static_cast<unsigned>(_mm_movemask_epi8(isC2));
            bad = (high & ~(lead | trail)) | (trail ^ (((lead << 1) | carry) & 0xFFFF)) | (lead & ~nextTrail) |
                  (leadC2 & nextLow);
            // At a lead its character (the trail, plus 0x40 after C3); the trails drop out.
            const __m128i letters = _mm_add_epi8(next, _mm_and_si128(isC3, upper));
            const __m128i out = _mm_or_si128(_mm_and_si128(isLead, letters), _mm_andnot_si128(isLead, v));
            const unsigned lo = trail & 0xFF;
            const unsigned hi = trail >> 8;
            if (bad != 0) {
                const int at = std::countr_zero(bad);
                if (r - w < 16) {
                    // The stores could reach unread bytes: from the character after the carried
                    // trail up to the fault, by characters.
                    r += carry;
                    bad = static_cast<unsigned>(at + 1 - static_cast<int>(carry));
                    break;
                }
                // The part before the fault, then that one character here; blocks go on after it.
                const __m128i keepLo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table.keep[lo]));
                const __m128i keepHi =
                    _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table.keep[hi])), eight);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(w), _mm_shuffle_epi8(out, keepLo));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(w + table.count[lo]), _mm_shuffle_epi8(out, keepHi));
                // Positions from the fault on count as dropped.
                const unsigned dropped = trail | (0xFFFFu << at);
                w += table.count[dropped & 0xFF] + table.count[(dropped >> 8) & 0xFF];
                multiByte = multiByte || (lead & ((1u << at) - 1)) != 0;
                r += at;
                char32_t cp;
                const std::size_t n = Utf8Sequence(r, end, cp);
                const unsigned char b = n != 0 && cp <= kAnsiTopCodePoint ? fromCp[cp] : 0;
                if (b == 0) {
                    bad = 1; // the character-wise loop tells broken from outside
                    break;
                }
                *w++ = b;
                r += n;
                multiByte = true;
                carry = 0;
                bad = 0;
                continue;
            }
            const __m128i keepLo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table.keep[lo]));
            const __m128i keepHi = _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table.keep[hi])), eight);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(w), _mm_shuffle_epi8(out, keepLo));
            w += table.count[lo];
            _mm_storel_epi64(reinterpret_cast<__m128i*>(w), _mm_shuffle_epi8(out, keepHi));
            w += table.count[hi];
            r += 16;
            multiByte = true;
            carry = lead >> 15;
        }
        if (bad == 0)
            r += carry;
        c.r = r;
        c.w = w;
        c.multiByte = multiByte;
        // bad: how many bytes the character-wise loop takes (at least the faulty character);
        // none left for blocks: the rest.
        if (!DecodeChars(c, bad != 0 ? r + bad : stop, end))
            return false;
        if (c.r >= stop)
            return true;
    }
}

// The Windows-1252 bytes of U+2000..U+203F by the low six bits of their last UTF-8 byte
// (E2 80 xx), 0 where the page lacks the character.
const std::array<unsigned char, 64>& AnsiPunctuation()
{
    static const auto t = [] {
        std::array<unsigned char, 64> r{};
        for (int i = 0; i < 64; ++i)
            r[static_cast<std::size_t>(i)] = AnsiFromCodePoint()[0x2000 + i];
        return r;
    }();
    return t;
}

// The same 64 bytes at a time, where the processor packs bytes by a mask, and with the
// three-byte forms the page has (quotes, dashes, "€", "™") in the blocks too. Stores write only
// the bytes taken, so nothing unread is overwritten.
__attribute__((target("avx512bw,avx512vbmi,avx512vbmi2,popcnt"))) bool DecodeBlocks64(TUtf8Cursor& c,
                                                                                      const unsigned char* stop,
                                                                                      const unsigned char* end)
{
    const auto& fromCp = AnsiFromCodePoint();
    const __m512i k40 = _mm512_set1_epi8(static_cast<char>(0x40));
    const __m512i k80 = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i k82 = _mm512_set1_epi8(static_cast<char>(0x82));
    const __m512i k84 = _mm512_set1_epi8(static_cast<char>(0x84));
    const __m512i k99 = _mm512_set1_epi8(static_cast<char>(0x99));
    const __m512i belowA0 = _mm512_set1_epi8(static_cast<char>(0xA0));
    const __m512i kA2 = _mm512_set1_epi8(static_cast<char>(0xA2));
    const __m512i kAC = _mm512_set1_epi8(static_cast<char>(0xAC));
    const __m512i belowC0 = _mm512_set1_epi8(static_cast<char>(0xC0)); // signed: 0x80..0xBF are below
    const __m512i kC2 = _mm512_set1_epi8(static_cast<char>(0xC2));
    const __m512i kC3 = _mm512_set1_epi8(static_cast<char>(0xC3));
    const __m512i kE2 = _mm512_set1_epi8(static_cast<char>(0xE2));
    const __m512i punctuation = _mm512_loadu_si512(AnsiPunctuation().data());
    for (;;) {
        const unsigned char* r = c.r;
        unsigned char* w = c.w;
        bool multiByte = c.multiByte;
        uint64_t carry = 0; // the trails of the block before that this one starts with
        bool fault = false;
        while (stop - r >= 66) {
            const __m512i v = _mm512_loadu_si512(r);
            const uint64_t high = _mm512_movepi8_mask(v);
            if (high == 0) {
                if (w != r)
                    _mm512_storeu_si512(w, v);
                r += 64;
                w += 64;
                continue;
            }
            const __m512i next = _mm512_loadu_si512(r + 1);
            const __m512i next2 = _mm512_loadu_si512(r + 2);
            const uint64_t leadC2 = _mm512_cmpeq_epi8_mask(v, kC2);
            const uint64_t leadC3 = _mm512_cmpeq_epi8_mask(v, kC3);
            const uint64_t lead2 = leadC2 | leadC3;
            const uint64_t lead3 = _mm512_cmpeq_epi8_mask(v, kE2);
            const uint64_t trail = _mm512_cmplt_epi8_mask(v, belowC0);
            const uint64_t nextTrail = _mm512_cmplt_epi8_mask(next, belowC0);
            const uint64_t next2Trail = _mm512_cmplt_epi8_mask(next2, belowC0);
            // C2 80..9F: U+0080..U+009F, which the page has only in part.
            const uint64_t nextLow = _mm512_cmplt_epi8_mask(next, belowA0);
            // E2 80 xx from the table, E2 82 AC "€", E2 84 A2 "™"; any other E2 form is not in the page.
            // The zero-masked form with every lane set is the same permutation; the plain one
            // starts from _mm512_undefined, which GCC 12 reports as uninitialized.
            const __m512i punct = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, next2, punctuation);
            const uint64_t euro = _mm512_cmpeq_epi8_mask(next, k82) & _mm512_cmpeq_epi8_mask(next2, kAC);
            const uint64_t trade = _mm512_cmpeq_epi8_mask(next, k84) & _mm512_cmpeq_epi8_mask(next2, kA2);
            const uint64_t inPunct = _mm512_cmpeq_epi8_mask(next, k80) & _mm512_test_epi8_mask(punct, punct);
            const uint64_t good3 = lead3 & nextTrail & next2Trail & (inPunct | euro | trade);
            const uint64_t expected = (lead2 << 1) | (lead3 << 1) | (lead3 << 2) | carry;
            const uint64_t bad = (high & ~(lead2 | lead3 | trail)) | (trail ^ expected) | (lead2 & ~nextTrail) |
                                 (leadC2 & nextLow) | (lead3 & ~good3);
            // At a lead its character, the trails drop out.
            const __m512i letters = _mm512_mask_add_epi8(next, leadC3, next, k40);
            __m512i out = _mm512_mask_blend_epi8(lead2, v, letters);
            __m512i three = _mm512_mask_blend_epi8(euro, punct, k80);
            three = _mm512_mask_blend_epi8(trade, three, k99);
            out = _mm512_mask_blend_epi8(lead3, out, three);
            if (bad != 0) {
                // The part before the fault, then that one character here; blocks go on after it.
                const int at = std::countr_zero(bad);
                const uint64_t before = (uint64_t{1} << at) - 1;
                const uint64_t keep = ~trail & before;
                const int kept = std::popcount(keep);
                _mm512_mask_storeu_epi8(w, (uint64_t{1} << kept) - 1, _mm512_maskz_compress_epi8(keep, out));
                w += kept;
                multiByte = multiByte || ((lead2 | lead3) & before) != 0;
                r += at;
                char32_t cp;
                const std::size_t n = Utf8Sequence(r, end, cp);
                const unsigned char b = n != 0 && cp <= kAnsiTopCodePoint ? fromCp[cp] : 0;
                if (b == 0) {
                    fault = true; // the character-wise loop tells broken from outside
                    break;
                }
                *w++ = b;
                r += n;
                multiByte = true;
                carry = 0;
                continue;
            }
            const uint64_t keep = ~trail;
            _mm512_storeu_si512(w, _mm512_maskz_compress_epi8(keep, out));
            w += std::popcount(keep);
            r += 64;
            multiByte = true;
            // Position 0 is a trail after a lead at 63 or a three-byte lead at 62, position 1 after
            // a three-byte lead at 63.
            carry = ((lead2 | lead3) >> 63) | ((lead3 >> 62) & 1) | ((lead3 >> 63) << 1);
        }
        // Trails carried past the last block belong to the character already taken.
        if (!fault)
            r += std::popcount(carry);
        c.r = r;
        c.w = w;
        c.multiByte = multiByte;
        if (!DecodeChars(c, fault ? r + 1 : stop, end))
            return false;
        if (c.r >= stop)
            return true;
    }
}
#endif

} // namespace

namespace {

bool DecodeRange(TUtf8Cursor& c, const unsigned char* stop, const unsigned char* end)
{
    if (c.r >= stop)
        return true;
#if defined(TX_UTF8_BLOCKS)
    if (gBlocks == 64)
        return DecodeBlocks64(c, stop, end);
    if (gBlocks == 16)
        return DecodeBlocks(c, stop, end);
#endif
    return DecodeChars(c, stop, end);
}

} // namespace

std::size_t TUtf8Decoder::operator()(char* data, std::size_t arrived, bool complete)
{
    auto* const base = reinterpret_cast<unsigned char*>(data);
    if (stopped_) {
        if (complete) {
            Finish(base, arrived);
        } else if (outside_) {
            // Checked while the piece is in the cache, not in one pass over the file at the end;
            // a fault settles it (no longer UTF-8 with characters outside the page).
            const unsigned char* const stop = base + arrived - std::min<std::size_t>(arrived, 3);
            const unsigned char* const checked = ValidUtf8Until(base + read_, stop, base + arrived);
            outside_ = checked != nullptr;
            if (checked)
                read_ = static_cast<std::size_t>(checked - base);
        }
        return arrived;
    }
    if (!started_) {
        if (arrived < kUtf8Mark.size() && !complete)
            return arrived;
        result_.mark = arrived >= 3 && std::memcmp(data, kUtf8Mark.data(), 3) == 0;
        read_ = result_.mark ? 3 : 0;
        started_ = true;
    }
    const unsigned char* const end = base + arrived;
    // A character that starts before stop is whole: none is longer than four bytes.
    const unsigned char* const stop = complete ? end : end - std::min<std::size_t>(arrived, 3);
    TUtf8Cursor c{base + read_, base + written_, multiByte_, outside_};
    const bool stopped = !DecodeRange(c, stop, end);
    read_ = static_cast<std::size_t>(c.r - base);
    written_ = static_cast<std::size_t>(c.w - base);
    multiByte_ = c.multiByte;
    outside_ = c.outside;
    if (stopped) {
        // Every byte back where the file has it, and the rest read after them.
        Restore(base, arrived);
        arrived += shift_;
        stopped_ = true;
        if (complete)
            Finish(base, arrived);
        return arrived;
    }
    if (complete) {
        Finish(base, arrived);
        return result_.size;
    }
    // The bytes not taken yet (a character cut by the piece's end) move up to the decoded text,
    // and the next piece follows them: it is decoded close behind where it is read.
    const std::size_t tail = arrived - read_;
    if (read_ != written_) {
        std::memmove(base + written_, base + read_, tail);
        shift_ += read_ - written_;
        read_ = written_;
    }
    return written_ + tail;
}

void TUtf8Decoder::Restore(unsigned char* base, std::size_t arrived)
{
    // The bytes not taken go to their place in the file, the decoded part before them back to
    // its UTF-8 form, back to front, so that writing never overtakes reading (every byte's form
    // is at least one byte). Valid UTF-8 has one form per character, so these are the file's
    // own bytes again.
    const std::size_t at = read_ + shift_;
    if (shift_ != 0)
        std::memmove(base + at, base + read_, arrived - read_);
    if (written_ != at) {
        const auto& table = AnsiUtf8();
        unsigned char* out = base + at;
        for (unsigned char* w = base + written_; w > base;) {
            // ASCII is its own form: eight bytes at a time.
            if (w - base >= 8 && (Load8(w - 8) & kHighBits) == 0) {
                out -= 8;
                w -= 8;
                std::memmove(out, w, 8);
                continue;
            }
            const auto& e = table[*--w];
            out -= e[3];
            std::memcpy(out, e.data(), e[3]);
        }
        if (result_.mark)
            std::memcpy(base, kUtf8Mark.data(), 3);
    }
    read_ = at;
    written_ = at;
}

void TUtf8Decoder::Finish(unsigned char* base, std::size_t size)
{
    // ASCII alone is UTF-8 as well: such a text is written back as UTF-8, so that what is typed
    // into it is UTF-8 too, as everywhere else on the desktop.
    if (!stopped_) {
        result_.form = u8Decoded;
        result_.size = written_;
        return;
    }
    if (!stopped_)
        Restore(base, size);
    result_.size = size;
    if (outside_ && ValidUtf8(base + read_, base + size))
        result_.form = u8Outside;
}

TUtf8Decoding DecodeUtf8ToAnsiInPlace(char* data, std::size_t size)
{
    TUtf8Decoder decoder;
    decoder(data, size, true);
    return decoder.Result();
}

std::size_t Utf8CharToAnsi(std::string_view s, unsigned char& ansi)
{
    if (s.empty())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    if (*p < 0x80) {
        ansi = *p;
        return 1;
    }
    char32_t cp;
    const std::size_t n = Utf8Sequence(p, p + s.size(), cp);
    const unsigned char b = n != 0 && cp <= kAnsiTopCodePoint ? AnsiFromCodePoint()[cp] : 0;
    if (b == 0)
        return 0;
    ansi = b;
    return n;
}

std::size_t Utf8CharLength(std::string_view s)
{
    if (s.empty())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    if (*p < 0x80)
        return 1;
    char32_t cp;
    return Utf8Sequence(p, p + s.size(), cp);
}

int SetUtf8BlockSizeForTest(int bytes)
{
#if defined(TX_UTF8_BLOCKS)
    gBlocks = bytes >= 64 && kBestBlocks >= 64 ? 64 : bytes >= 16 && kBestBlocks >= 16 ? 16 : 0;
    return gBlocks;
#else
    (void)bytes;
    return 0;
#endif
}

bool IsValidUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    return ValidUtf8(p, p + s.size());
}

void AppendAnsiAsUtf8(std::string_view s, std::string& out)
{
    const auto& table = AnsiUtf8();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    const std::size_t start = out.size();
    // Room for the longest form and the whole-entry copy of the last byte.
    out.resize(start + 3 * s.size() + 1);
    auto* w = reinterpret_cast<unsigned char*>(out.data()) + start;
    while (p < end) {
        if (end - p >= 8) {
            const uint64_t word = Load8(p);
            if ((word & kHighBits) == 0) {
                std::memcpy(w, &word, 8);
                p += 8;
                w += 8;
                continue;
            }
        }
        const auto& e = table[*p++];
        std::memcpy(w, e.data(), 4);
        w += e[3];
    }
    out.resize(static_cast<std::size_t>(w - reinterpret_cast<unsigned char*>(out.data())));
}

std::string AnsiToUtf8(std::string_view s)
{
    std::string r;
    AppendAnsiAsUtf8(s, r);
    return r;
}

std::string AnsiUpperCase(std::string_view s) { return MapBytes(s, cp_tables::kAnsiUpper); }
std::string AnsiLowerCase(std::string_view s) { return MapBytes(s, cp_tables::kAnsiLower); }
std::string AnsiToOem(std::string_view s) { return MapBytes(s, cp_tables::kAnsiToOem); }
std::string OemToAnsi(std::string_view s) { return MapBytes(s, cp_tables::kOemToAnsi); }

QString AnsiToQString(std::string_view s) { return Decode(s, cp_tables::kAnsiToUnicode); }
QString OemToQString(std::string_view s) { return Decode(s, cp_tables::kOemToUnicode); }
QString BytesToQString(std::string_view s, bool oem) { return oem ? OemToQString(s) : AnsiToQString(s); }
std::string QStringToAnsi(const QString& s) { return Encode(s, AnsiReverse()); }
std::string QStringToOem(const QString& s) { return Encode(s, OemReverse()); }

bool IsLeadByte(unsigned char b) { return gFakeActive && gFakeLead.test(b); }
void SetFakeLeadBytesForTest(const std::bitset<256>& leadBytes) { gFakeLead = leadBytes; gFakeActive = true; }
void ClearFakeLeadBytesForTest() { gFakeLead.reset(); gFakeActive = false; }
