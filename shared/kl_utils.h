// String and path routines. Texts are bytes (document code page or file-system bytes, as the
// caller has them); positions count from 1; the path delimiter is "/".
#pragma once
#include <string>
#include <string_view>

inline constexpr char kPathDelim = '/';

// Every occurrence of pattern, found without regard to case, replaced; the search goes on behind
// each inserted replacement. An empty pattern leaves the text unchanged.
std::string StrReplaceAll(std::string_view text, std::string_view pattern, std::string_view replacement);
std::string StrExcludeBackslash(std::string_view text);  // drops one trailing delimiter
std::string StrIncludeBackslash(std::string_view text);  // appends one unless present; "" gives "/"
std::string StrRestFrom(std::string_view text, int pos); // from pos to the end
// Converts a NUL-terminated OEM text into dest (source and dest may be the same buffer).
void OemToAnsiBuffer(const char* source, char* dest);
std::string StrOemToAnsi(std::string_view text);
// Trimmed of blanks, then an integer (sign, decimal, or "$" hexadecimal); def when it is none.
int StrToIntTrimDef(std::string_view text, int def);
std::string StrTrimSpaces(std::string_view text); // only the character 32
std::string StrLeftPart(std::string_view text, int n);
std::string StrRightPart(std::string_view text, int n);
void AppendBackslash(std::string& text); // an empty text stays empty
// Folder + "/" + name, without the delimiter when folder ends with one or name begins with one.
std::string JoinPath(std::string_view folder, std::string_view name);
