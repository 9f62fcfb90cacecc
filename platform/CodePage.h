// Code pages: Windows-1252 as the ANSI code page, CP850 as the OEM code page.
// Text stays bytes everywhere; these routines convert only at the screen's edge.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class QString;

namespace cp_tables {
extern const char16_t kAnsiToUnicode[256];
extern const char16_t kOemToUnicode[256];
extern const unsigned char kAnsiUpper[256];
extern const unsigned char kAnsiLower[256];
extern const unsigned char kOemUpper[256];
extern const unsigned char kOemLower[256];
extern const unsigned char kAnsiAlnum[256];
extern const unsigned char kOemAlnum[256];
extern const unsigned char kAnsiToOem[256];
extern const unsigned char kOemToAnsi[256];
} // namespace cp_tables

inline char16_t AnsiToUnicode(unsigned char b) { return cp_tables::kAnsiToUnicode[b]; }
inline char16_t OemToUnicode(unsigned char b) { return cp_tables::kOemToUnicode[b]; }

inline char AnsiUpChar(char c) { return static_cast<char>(cp_tables::kAnsiUpper[static_cast<unsigned char>(c)]); }
inline char AnsiLowChar(char c) { return static_cast<char>(cp_tables::kAnsiLower[static_cast<unsigned char>(c)]); }
inline char OemUpChar(char c) { return static_cast<char>(cp_tables::kOemUpper[static_cast<unsigned char>(c)]); }
inline char OemLowChar(char c) { return static_cast<char>(cp_tables::kOemLower[static_cast<unsigned char>(c)]); }
// Letters (any script the code page holds) and decimal digits.
inline bool IsAnsiAlnum(char c) { return cp_tables::kAnsiAlnum[static_cast<unsigned char>(c)] != 0; }
inline bool IsOemAlnum(char c) { return cp_tables::kOemAlnum[static_cast<unsigned char>(c)] != 0; }

std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
std::string AnsiToOem(std::string_view s);
std::string OemToAnsi(std::string_view s);

// Bytes to Unicode for drawing and the clipboard; Unicode back to bytes ('?' where the page lacks it).
QString AnsiToQString(std::string_view s);
QString OemToQString(std::string_view s);
QString BytesToQString(std::string_view s, bool oem);
std::string QStringToAnsi(const QString& s);
std::string QStringToOem(const QString& s);

// UTF-8 files at the file seam. A file that is UTF-8 and holds only characters Windows-1252
// has is edited as Windows-1252 and written back as UTF-8; anything else stays bytes.
enum TUtf8Form : uint8_t {
    u8None,    // not UTF-8 (a Windows-1252 text): the bytes stay as they are
    u8Decoded, // UTF-8 within Windows-1252, ASCII alone included: decoded to Windows-1252
    u8Outside, // valid UTF-8 with characters Windows-1252 lacks: the bytes stay as they are
};
struct TUtf8Decoding {
    TUtf8Form form = u8None;
    bool mark = false;     // starts with the byte-order mark (dropped when decoded)
    std::size_t size = 0;  // the bytes' length afterwards
};
// One pass over the bytes that tells the form and, for u8Decoded, rewrites them in place as
// Windows-1252 (never longer). Any other form leaves every byte as it was.
TUtf8Decoding DecodeUtf8ToAnsiInPlace(char* data, std::size_t size);
// The same pass over bytes that arrive in pieces (a file read in steps), each piece decoded
// while it is fresh in the cache. Called after each piece with the bytes in so far, `arrived`,
// and complete when no more follow. Returns where the next piece goes: the decoder moves what
// it has not taken yet up to the decoded text, so the next piece is read right behind it. Once
// complete it returns the final length. When the bytes turn out not to be decoded, they are
// all back where the file has them, and the pieces after go where the file has them too.
class TUtf8Decoder {
public:
    std::size_t operator()(char* data, std::size_t arrived, bool complete);
    const TUtf8Decoding& Result() const { return result_; }

private:
    void Restore(unsigned char* base, std::size_t arrived);
    void Finish(unsigned char* base, std::size_t size);

    TUtf8Decoding result_;
    std::size_t read_ = 0;    // the first byte not taken
    std::size_t written_ = 0; // the end of the decoded text
    std::size_t shift_ = 0;   // how far the bytes not taken stand before their place in the file
    bool started_ = false;
    bool stopped_ = false; // at a character that ends decoding: the rest is only looked at
    bool multiByte_ = false;
    bool outside_ = false;
};
// The same for a reader that needs only the new length (a line list's file decoder).
inline std::size_t DecodeUtf8ToAnsiSize(char* data, std::size_t size) { return DecodeUtf8ToAnsiInPlace(data, size).size; }
// The decoder works in blocks of the widest size the processor has; a test picks 64, 16 or 0
// (character-wise) to cover each, and gets the size it got.
int SetUtf8BlockSizeForTest(int bytes);
bool IsValidUtf8(std::string_view s);
// The Windows-1252 byte of the UTF-8 character that s starts with, and its length in bytes; 0
// when s starts with none (a broken sequence, or a character the page lacks). ASCII is itself.
std::size_t Utf8CharToAnsi(std::string_view s, unsigned char& ansi);
// The length in bytes of the valid UTF-8 character s starts with (ASCII: 1); 0 when s is empty
// or starts with a broken sequence.
std::size_t Utf8CharLength(std::string_view s);
// Windows-1252 bytes as UTF-8, appended to out.
void AppendAnsiAsUtf8(std::string_view s, std::string& out);
std::string AnsiToUtf8(std::string_view s);
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The control characters a printed page or a markup cannot carry (all below 0x20 but tab, LF and
// CR) stand there as their control pictures, U+2400 plus the code.
inline bool HasControlPicture(char16_t c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }
inline char16_t ControlPicture(char16_t c) { return static_cast<char16_t>(0x2400 + c); }

// Lead bytes of a double-byte ANSI code page. Windows-1252 has none, so the answer is no,
// unless a test installed a fake set to exercise the double-byte paths.
bool IsLeadByte(unsigned char b);
void SetFakeLeadBytesForTest(const std::bitset<256>& leadBytes);
void ClearFakeLeadBytesForTest();
