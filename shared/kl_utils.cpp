// String and path routines shared by the settings file, the file browser and the tool import.
#include "shared/kl_utils.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include <cstring>

// Replaces, cuts, trims and joins byte texts and paths, working on its arguments without shared
// state. Most functions return a new value, while OemToAnsiBuffer and AppendBackslash write into
// the caller's memory. Positions and counts outside the text are clamped instead of raising an
// error.
std::string StrReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    if (pattern.empty())
        return std::string(text);
    std::string upText = AnsiUpperCase(text), upPattern = AnsiUpperCase(pattern);
    std::string r;
    r.reserve(text.size());
    std::size_t from = 0;
    // Hits are found in the upper-case copy but cut from the original, so both must have equal
    // byte positions. Inserted text is not searched again.
    for (std::size_t hit; (hit = upText.find(upPattern, from)) != std::string::npos; from = hit + pattern.size()) {
        r.append(text.substr(from, hit - from));
        r.append(replacement);
    }
    r.append(text.substr(from));
    return r;
}

std::string StrExcludeBackslash(std::string_view text)
{
    if (!text.empty() && text.back() == kPathDelim)
        text.remove_suffix(1);
    return std::string(text);
}

// An empty text becomes a lone delimiter here, whereas AppendBackslash leaves it empty.
std::string StrIncludeBackslash(std::string_view text)
{
    std::string r(text);
    if (r.empty() || r.back() != kPathDelim)
        r += kPathDelim;
    return r;
}

std::string StrRestFrom(std::string_view text, int pos)
{
    std::size_t start = pos < 1 ? 0 : static_cast<std::size_t>(pos - 1);
    return start >= text.size() ? std::string() : std::string(text.substr(start));
}

// dest needs room for the converted text and its closing NUL. It may be the source buffer, since
// the conversion is complete before the copy.
void OemToAnsiBuffer(const char* source, char* dest)
{
    std::string converted = OemToAnsi(std::string_view(source, std::strlen(source)));
    std::memcpy(dest, converted.c_str(), converted.size() + 1);
}

std::string StrOemToAnsi(std::string_view text) { return OemToAnsi(text); }

int StrToIntTrimDef(std::string_view text, int def)
{
    int v = def;
    return TryStrToInt(StrTrimSpaces(text), v) ? v : def;
}

std::string StrTrimSpaces(std::string_view text)
{
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return std::string();
    return std::string(text.substr(b, text.find_last_not_of(' ') - b + 1));
}

std::string StrLeftPart(std::string_view text, int n)
{
    return n <= 0 ? std::string() : std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string StrRightPart(std::string_view text, int n)
{
    if (n <= 0)
        return std::string();
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(n));
    return std::string(text.substr(text.size() - count));
}

void AppendBackslash(std::string& text)
{
    if (!text.empty() && text.back() != kPathDelim)
        text += kPathDelim;
}

// An empty folder adds no delimiter, so a relative name stays relative. An empty name gives the
// folder with a delimiter at its end.
std::string JoinPath(std::string_view folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string r(folder);
    if (r.back() != kPathDelim && (name.empty() || name.front() != kPathDelim))
        r += kPathDelim;
    r.append(name);
    return r;
}
