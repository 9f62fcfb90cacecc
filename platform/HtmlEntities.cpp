// Named character entities of HTML 4 for the Latin-1 part of the ANSI code page.
#include "platform/HtmlEntities.h"

namespace {
// Indexed by byte value minus 0xA1, so order and count are fixed: 95 names for 161 to 255. A name
// left out or added would shift all that follow.
const char* const kLatin1Names[95] = {
    "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo", "not",
    "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil",
    "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde",
    "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc",
    "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave",
    "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml",
    "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml",
    "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute",
    "ucirc", "uuml", "yacute", "thorn", "yuml"};
}  // namespace

// The 0xE4 byte gives 228 - 161 = 67, "auml". No upper check is needed, since an 8-bit byte ends
// at 255, index 94. The no-break space, 160, gets nullptr.
const char* Latin1EntityName(unsigned char b) { return b >= 0xA1 ? kLatin1Names[b - 0xA1] : nullptr; }
