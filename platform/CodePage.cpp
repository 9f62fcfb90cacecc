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

std::string Encode(const QString& s, const char16_t* table)
{
    // The reverse map, built once per table.
    static std::unordered_map<const char16_t*, std::unordered_map<char16_t, unsigned char>> maps;
    auto& m = maps[table];
    if (m.empty())
        for (int b = 255; b >= 0; --b)
            m[table[b]] = static_cast<unsigned char>(b);
    std::string r;
    r.reserve(static_cast<std::size_t>(s.size()));
    for (QChar ch : s) {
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
std::string QStringToAnsi(const QString& s) { return Encode(s, cp_tables::kAnsiToUnicode); }
std::string QStringToOem(const QString& s) { return Encode(s, cp_tables::kOemToUnicode); }

bool IsLeadByte(unsigned char b) { return gFakeActive && gFakeLead.test(b); }
void SetFakeLeadBytesForTest(const std::bitset<256>& leadBytes) { gFakeLead = leadBytes; gFakeActive = true; }
void ClearFakeLeadBytesForTest() { gFakeLead.reset(); gFakeActive = false; }
