// Conversions over the code-page tables.
#include "platform/CodePage.h"
#include <QString>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>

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

// Whether [p, end) is valid UTF-8.
bool ValidUtf8(const unsigned char* p, const unsigned char* end)
{
    while (p < end) {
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
            return false;
        p += n;
    }
    return true;
}

} // namespace

TUtf8Decoding DecodeUtf8ToAnsiInPlace(char* data, std::size_t size)
{
    auto* const base = reinterpret_cast<unsigned char*>(data);
    const unsigned char* const end = base + size;
    TUtf8Decoding result;
    result.size = size;
    result.mark = size >= 3 && std::memcmp(data, kUtf8Mark.data(), 3) == 0;
    const auto& fromCp = AnsiFromCodePoint();
    // Read ahead of write; before the first sequence (or the mark) both stand together and
    // nothing moves.
    const unsigned char* r = base + (result.mark ? 3 : 0);
    unsigned char* w = base;
    bool multiByte = false;
    bool outside = false;
    while (r < end) {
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
        if (n == 0)
            break;
        multiByte = true;
        const unsigned char b = cp <= kAnsiTopCodePoint ? fromCp[cp] : 0;
        if (b == 0) {
            outside = true;
            break;
        }
        *w++ = b;
        r += n;
    }
    if (r == end && (multiByte || result.mark)) {
        result.form = u8Decoded;
        result.size = static_cast<std::size_t>(w - base);
        return result;
    }
    // Not to be decoded: the decoded part goes back to its UTF-8 form, back to front, so that
    // writing never overtakes reading (every byte's form is at least one byte). Valid UTF-8 has
    // one form per character, so these are the file's own bytes again.
    if (w != r) {
        const auto& table = AnsiUtf8();
        unsigned char* out = const_cast<unsigned char*>(r);
        while (w > base) {
            const auto& e = table[*--w];
            out -= e[3];
            std::memcpy(out, e.data(), e[3]);
        }
        if (result.mark)
            std::memcpy(base, kUtf8Mark.data(), 3);
    }
    if (outside && ValidUtf8(r, end))
        result.form = u8Outside;
    return result;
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
