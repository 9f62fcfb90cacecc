// dBase tables written byte by byte for the tests of the engine and the grid.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace dbf_fixture {

struct FieldSpec {
    std::string name;
    char type;
    int length;     // real width; C fields over 255 are written in the Clipper form
    int decimals;
};

inline void Put16(std::string& s, size_t at, int v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

inline void Put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

inline std::string Header(const std::vector<FieldSpec>& fields, uint32_t count, unsigned char version = 0x03)
{
    int recordLength = 1;
    for (const auto& f : fields)
        recordLength += f.length;
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    std::string h(size_t(headerLength), '\0');
    h[0] = char(version);
    h[1] = 124;   // 2024-05-17
    h[2] = 5;
    h[3] = 17;
    Put32(h, 4, count);
    Put16(h, 8, headerLength);
    Put16(h, 10, recordLength);
    size_t at = 32;
    for (const auto& f : fields) {
        std::copy(f.name.begin(), f.name.end(), h.begin() + long(at));
        h[at + 11] = f.type;
        h[at + 16] = char(f.length & 0xFF);
        h[at + 17] = char(f.type == 'C' ? f.length >> 8 : f.decimals);
        at += 32;
    }
    h[at] = 0x0D;
    return h;
}

// A record: the deletion flag, then each value padded with blanks to its field's width.
inline std::string Rec(const std::vector<FieldSpec>& fields, bool deleted, const std::vector<std::string>& values)
{
    std::string r(1, deleted ? '*' : ' ');
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string v = i < values.size() ? values[i] : "";
        v.resize(size_t(fields[i].length), ' ');
        r += v;
    }
    return r;
}

inline std::string Table(const std::vector<FieldSpec>& fields, const std::vector<std::string>& records,
                   unsigned char version = 0x03)
{
    std::string s = Header(fields, uint32_t(records.size()), version);
    for (const auto& r : records)
        s += r;
    return s + "\x1A";
}

} // namespace dbf_fixture
