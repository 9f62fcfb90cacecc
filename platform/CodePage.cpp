// Conversions over the code-page tables.
#include "platform/CodePage.h"
#include <QString>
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
} // namespace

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
