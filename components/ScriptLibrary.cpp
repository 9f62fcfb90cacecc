// The routines and class members a script may call.
#include "components/ScriptLibrary.h"
#include "components/ScriptDates.h"
#include "components/ScriptFloatText.h"
#include "components/ScriptMemory.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "components/ScriptParser.h"
#include "components/ScriptRuntime.h"
#include "platform/Strings.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <random>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace script {
namespace {

// Holds the routines built into the script language and serves them in separate steps linked by a
// number. FindBuiltin turns a lower-case name into an id, CheckBuiltin tests and converts the
// arguments and names the result type, and RunBuiltin later evaluates them, relying on what the
// check settled. Ids with a row in kSignatures are checked from that row and run in RunMore; the
// others have cases of their own in both switches. Ids from kDateRoutineBase on go to the date
// routines. Errors while running are thrown as Fault. RegisterLibraryTypes supplies the types and
// constants these routines refer to.
constexpr std::size_t kMaxDims = 16; // lengths SetLength takes after its variable

// Up to bMove each id needs its own case in CheckBuiltin and RunBuiltin; a later one needs a row
// in kSignatures and a case in RunMore. All must stay below kDateRoutineBase, or they would be
// taken for date routines.
enum Builtin {
    bLength, bCopy, bPos, bDelete, bInsert, bSetLength, bStringOfChar, bUpperCase, bLowerCase, bAnsiUpperCase,
    bAnsiLowerCase, bTrim, bTrimLeft, bTrimRight, bCompareText, bCompareStr, bIntToStr, bIntToHex, bStrToInt,
    bStrToIntDef, bFloatToStr, bStrToFloat, bFormat, bChr, bOrd, bInc, bDec, bSucc, bPred, bAbs, bTrunc, bRound,
    bOdd, bHigh, bLow, bAssigned, bSqr, bSqrt, bUpCase, bMax, bMin, bStringReplace, bFloatToStrF, bFillChar, bMove,
    // checked by their signatures
    bQuotedStr, bAnsiQuotedStr, bAnsiDequotedStr, bBoolToStr, bStrToBool, bStrToBoolDef, bSameText, bSameStr,
    bAnsiCompareText, bAnsiCompareStr, bAnsiSameText, bAnsiSameStr, bAnsiPos, bPosEx, bLeftStr, bRightStr, bMidStr,
    bDupeString, bReverseString, bStartsText, bEndsText, bStartsStr, bEndsStr, bContainsText, bContainsStr,
    bLastDelimiter, bIsDelimiter, bStrToInt64, bStrToInt64Def, bTryStrToInt, bTryStrToInt64, bTryStrToFloat,
    bStrToFloatDef, bFormatFloat, bInt, bFrac, bSin, bCos, bTan, bArcTan, bArcSin, bArcCos, bExp, bLn, bLog10,
    bLog2, bPower, bIntPower, bCeil, bFloor, bPi, bRandom, bRandomize, bRandomRange, bFileExists, bDirectoryExists,
    bDeleteFile, bRenameFile, bCreateDir, bForceDirectories, bRemoveDir, bGetCurrentDir, bExtractFileName,
    bExtractFilePath, bExtractFileDir, bExtractFileExt, bChangeFileExt, bIncludeTrailingPathDelimiter,
    bExcludeTrailingPathDelimiter, bAdjustLineBreaks,
};

// Result "?": the check works it out.
const RoutineSignature kSignatures[] = {
    {"quotedstr", bQuotedStr, 's', "s"},
    {"ansiquotedstr", bAnsiQuotedStr, 's', "sc"},
    {"ansidequotedstr", bAnsiDequotedStr, 's', "sc"},
    {"booltostr", bBoolToStr, 's', "bb", 1},
    {"strtobool", bStrToBool, 'b', "s"},
    {"strtobooldef", bStrToBoolDef, 'b', "sb"},
    {"sametext", bSameText, 'b', "ss"},
    {"samestr", bSameStr, 'b', "ss"},
    {"ansicomparetext", bAnsiCompareText, 'i', "ss"},
    {"ansicomparestr", bAnsiCompareStr, 'i', "ss"},
    {"ansisametext", bAnsiSameText, 'b', "ss"},
    {"ansisamestr", bAnsiSameStr, 'b', "ss"},
    {"ansipos", bAnsiPos, 'i', "ss"},
    {"posex", bPosEx, 'i', "ssi", 1},
    {"leftstr", bLeftStr, 's', "si"},
    {"rightstr", bRightStr, 's', "si"},
    {"midstr", bMidStr, 's', "sii"},
    {"dupestring", bDupeString, 's', "si"},
    {"reversestring", bReverseString, 's', "s"},
    {"startstext", bStartsText, 'b', "ss"},
    {"endstext", bEndsText, 'b', "ss"},
    {"startsstr", bStartsStr, 'b', "ss"},
    {"endsstr", bEndsStr, 'b', "ss"},
    {"containstext", bContainsText, 'b', "ss"},
    {"containsstr", bContainsStr, 'b', "ss"},
    {"ansistartstext", bStartsText, 'b', "ss"},
    {"ansiendstext", bEndsText, 'b', "ss"},
    {"ansistartsstr", bStartsStr, 'b', "ss"},
    {"ansiendsstr", bEndsStr, 'b', "ss"},
    {"ansicontainstext", bContainsText, 'b', "ss"},
    {"ansicontainsstr", bContainsStr, 'b', "ss"},
    {"lastdelimiter", bLastDelimiter, 'i', "ss"},
    {"isdelimiter", bIsDelimiter, 'b', "ssi"},
    {"strtoint64", bStrToInt64, 'j', "s"},
    {"strtoint64def", bStrToInt64Def, 'j', "si"},
    {"trystrtoint", bTryStrToInt, 'b', "sI"},
    {"trystrtoint64", bTryStrToInt64, 'b', "sJ"},
    {"trystrtofloat", bTryStrToFloat, 'b', "sD"},
    {"strtofloatdef", bStrToFloatDef, 'd', "sd"},
    {"formatfloat", bFormatFloat, 's', "sd"},
    {"int", bInt, 'd', "d"},
    {"frac", bFrac, 'd', "d"},
    {"sin", bSin, 'd', "d"},
    {"cos", bCos, 'd', "d"},
    {"tan", bTan, 'd', "d"},
    {"arctan", bArcTan, 'd', "d"},
    {"arcsin", bArcSin, 'd', "d"},
    {"arccos", bArcCos, 'd', "d"},
    {"exp", bExp, 'd', "d"},
    {"ln", bLn, 'd', "d"},
    {"log10", bLog10, 'd', "d"},
    {"log2", bLog2, 'd', "d"},
    {"power", bPower, 'd', "dd"},
    {"intpower", bIntPower, 'd', "di"},
    {"ceil", bCeil, 'i', "d"},
    {"floor", bFloor, 'i', "d"},
    {"pi", bPi, 'd', ""},
    {"random", bRandom, '?', "i", 1},
    {"randomize", bRandomize, '-', ""},
    {"randomrange", bRandomRange, 'i', "ii"},
    {"fileexists", bFileExists, 'b', "s"},
    {"directoryexists", bDirectoryExists, 'b', "s"},
    {"deletefile", bDeleteFile, 'b', "s"},
    {"renamefile", bRenameFile, 'b', "ss"},
    {"createdir", bCreateDir, 'b', "s"},
    {"forcedirectories", bForceDirectories, 'b', "s"},
    {"removedir", bRemoveDir, 'b', "s"},
    {"getcurrentdir", bGetCurrentDir, 's', ""},
    {"extractfilename", bExtractFileName, 's', "s"},
    {"extractfilepath", bExtractFilePath, 's', "s"},
    {"extractfiledir", bExtractFileDir, 's', "s"},
    {"extractfileext", bExtractFileExt, 's', "s"},
    {"changefileext", bChangeFileExt, 's', "ss"},
    {"includetrailingpathdelimiter", bIncludeTrailingPathDelimiter, 's', "s"},
    {"excludetrailingpathdelimiter", bExcludeTrailingPathDelimiter, 's', "s"},
    {"adjustlinebreaks", bAdjustLineBreaks, 's', "s"},
};

// Searches by id, so where two names share one, as startstext and ansistartstext do, the first row
// answers for both and the rows must agree. Null means that the id has no row.
const RoutineSignature* SignatureOf(int id)
{
    for (const RoutineSignature& s : kSignatures)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Maps lower-case names to ids. The table is built on the first call and shared from then on.
const std::unordered_map<std::string, int>& BuiltinNames()
{
    static std::unordered_map<std::string, int> names = {
        {"length", bLength}, {"copy", bCopy}, {"pos", bPos}, {"delete", bDelete}, {"insert", bInsert},
        {"setlength", bSetLength}, {"stringofchar", bStringOfChar}, {"uppercase", bUpperCase},
        {"lowercase", bLowerCase}, {"ansiuppercase", bAnsiUpperCase}, {"ansilowercase", bAnsiLowerCase},
        {"trim", bTrim}, {"trimleft", bTrimLeft}, {"trimright", bTrimRight}, {"comparetext", bCompareText},
        {"comparestr", bCompareStr}, {"inttostr", bIntToStr}, {"inttohex", bIntToHex}, {"strtoint", bStrToInt},
        {"strtointdef", bStrToIntDef}, {"floattostr", bFloatToStr}, {"strtofloat", bStrToFloat},
        {"format", bFormat}, {"chr", bChr}, {"ord", bOrd}, {"inc", bInc}, {"dec", bDec}, {"succ", bSucc},
        {"pred", bPred}, {"abs", bAbs}, {"trunc", bTrunc}, {"round", bRound}, {"odd", bOdd},
        {"high", bHigh}, {"low", bLow}, {"assigned", bAssigned}, {"sqr", bSqr},
        {"sqrt", bSqrt}, {"upcase", bUpCase}, {"max", bMax}, {"min", bMin},
        {"stringreplace", bStringReplace}, {"floattostrf", bFloatToStrF}, {"fillchar", bFillChar}, {"move", bMove},
    };
    // Initialising this second static fills the map exactly once, after the names above it.
    // emplace leaves an existing entry alone, so a name in the list above wins over a signature
    // row.
    static const bool withSignatures = [] {
        for (const RoutineSignature& s : kSignatures)
            names.emplace(s.name, s.id);
        return true;
    }();
    (void)withSignatures;
    return names;
}

// ---- checking ----------------------------------------------------------------------------

std::string Mismatch(const Type* want, const Type* got) { return TypeMismatch(want, got); }
bool Count(const std::vector<ExprP>& args, std::size_t lo, std::size_t hi, std::string& error)
{
    return CheckCount(args, lo, hi, error);
}
bool Want(ExprP& e, const Type* t, std::string& error) { return CheckType(e, t, error); }
bool WantInt(ExprP& e, std::string& error) { return CheckInteger(e, error); }
bool WantVar(const ExprP& e, std::string& error) { return CheckVariable(e, error); }

// Accepts just a literal list "[...]", since FormatText needs the static type of each element to
// match it with its placeholder. An empty list passes here.
bool CheckFormatArgs(ExprP& e, std::string& error)
{
    if (e->kind != ExprKind::ArrayCtor) {
        error = "Argumentliste '[...]' erwartet";
        return false;
    }
    // Elements lie in pairs: the value at k and the end of a range at k + 1, which is null for a
    // single value. FormatText walks the list in the same steps of two.
    for (std::size_t k = 0; k < e->args.size(); k += 2) {
        if (e->args[k + 1]) {
            error = "Bereich in der Argumentliste";
            return false;
        }
        const Type* t = e->args[k]->type;
        if (!IsNumeric(t) && !IsStringLike(t) && t->kind != TypeKind::Boolean) {
            error = "Argument vom Typ '" + TypeName(t) + "' nicht formatierbar";
            return false;
        }
    }
    return true;
}

// ---- running -----------------------------------------------------------------------------

int64_t Int(Interpreter& in, const Expr& e) { return in.Eval(e).i; }
double Dbl(Interpreter& in, const Expr& e) { return in.Eval(e).d; }
std::string Str(Interpreter& in, const Expr& e) { return in.Eval(e).s; }

// Being noreturn, it lets callers go on as if the failed case could not reach the lines after it.
[[noreturn]] void ConvertError(const std::string& message) { throw Fault{&kConvertErrorClass, message}; }

// Shifts the 26 plain letters by 32 and leaves every other byte alone, umlauts included; the Ansi
// routines go through the code page functions instead.
std::string AsciiCase(std::string s, bool upper)
{
    for (char& c : s) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return s;
}

// Gives the first byte difference, or the difference in length when one string begins the other:
// 'ab' against 'abcd' is -2. Callers may rely on the sign, not on -1 and 1. Without case, letters
// are folded to upper case, so '_' (95) sorts after 'a' (as 65), unlike in AnsiCompareStrings,
// which folds downwards.
int Compare(const std::string& a, const std::string& b, bool noCase)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (noCase) {
            if (ca >= 'a' && ca <= 'z')
                ca -= 32;
            if (cb >= 'a' && cb <= 'z')
                cb -= 32;
        }
        if (ca != cb)
            return ca - cb;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// Counts all control characters as blank, as well as the space.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Leading blanks, then an integer of 32 or 64 bits as the platform reads one; nothing after.
bool ParseInt(const std::string& s, bool wide, int64_t& out)
{
    std::string_view t(s);
    while (!t.empty() && (t[0] == ' ' || t[0] == '\t'))
        t.remove_prefix(1);
    if (wide)
        return TryStrToInt64(t, out);
    int v = 0;
    if (!TryStrToInt(t, v))
        return false;
    out = v;
    return true;
}

// Reads a real with a point as the decimal separator and blanks allowed on both sides. The whole
// rest must be used up, so '12abc' fails, and so does a value beyond the range of a double.
bool ParseFloat(const std::string& s, double& out)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    // from_chars does not take a leading plus, so it is passed by hand.
    if (b < e && s[b] == '+')
        ++b;
    // Turns away text starting with a letter, such as 'inf' or 'nan', which from_chars would
    // otherwise read as a number.
    if (b >= e || !(std::isdigit(static_cast<unsigned char>(s[b])) || s[b] == '-' || s[b] == '.'))
        return false;
    auto r = std::from_chars(s.data() + b, s.data() + e, out, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == s.data() + e;
}

// Digits of v rounded half away from zero to prec places after the point.
std::string Fixed(double v, int prec)
{
    if (!std::isfinite(v))
        return FloatToStr(v);
    bool neg = std::signbit(v);
    double a = std::fabs(v);
    char buf[400];
    // Twenty places more than asked for are written so that the rounding below sees the binary
    // value's own digits and not a text already rounded at that place. They also make sure that s
    // contains a point.
    int extra = 20;
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, prec + extra);
    std::string s(buf, r.ptr);
    std::size_t dot = s.find('.');
    std::string digits = s.substr(0, dot) + s.substr(dot + 1);
    // digits has no point, so keep is both the number of digits that stay and the index of the one
    // that decides the rounding.
    std::size_t keep = dot + static_cast<std::size_t>(prec);
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        // Carries to the left through the nines. For 9.999 to two places, 999 becomes 000, a 1
        // goes in front and the point moves one place right: 10.00.
        int i = static_cast<int>(keep) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
            } else {
                ++digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++dot;
        }
    }
    std::string out = digits.substr(0, dot);
    if (prec > 0)
        out += "." + digits.substr(dot);
    // A value that rounds to nothing loses its minus sign: -0.001 to two places is 0.00.
    bool zero = out.find_first_not_of("0.") == std::string::npos;
    return (neg && !zero ? "-" : "") + out;
}

// Like Fixed, but rounding the value's 15 significant digits, as the text of FloatToStr shows
// them (1.005 is 1.01 to two places, not the 1.00499... the binary value holds).
std::string Fixed15(double v, int prec)
{
    // Zero has no leading digit to count weights from, and infinities and NaN have no digits, so
    // Fixed handles them.
    if (!std::isfinite(v) || v == 0)
        return Fixed(v, prec);
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    bool neg = s[0] == '-';
    if (neg)
        s.erase(0, 1);
    std::size_t ep = s.find('e');
    int ex = std::atoi(s.c_str() + ep + 1);
    std::string digits = s.substr(0, 1) + s.substr(2, ep - 2); // d.ddd... as 15 digits
    // digits[k] has the weight 10^(ex - k); keep the weights down to 10^-prec.
    int keep = ex + 1 + prec;
    // The first digit lies more than one place beyond the last one wanted, so the value cannot
    // round up to it: 0.0001 to two places gives keep = -1 and 0.00.
    if (keep < 0)
        return Fixed(0, prec);
    bool up = keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5';
    // Cuts to the digits wanted, then the next line fills up with zeros when more are wanted than
    // the 15 there are.
    digits.resize(static_cast<std::size_t>(std::min<int>(keep, static_cast<int>(digits.size()))), '0');
    digits.resize(static_cast<std::size_t>(keep), '0');
    if (up) {
        // With keep = 0 nothing is left to carry into and the inserted 1 becomes the only digit.
        // 0.006 to two places has ex = -3 and keep = 0; the 6 rounds up and the result is 0.01.
        int i = keep - 1;
        for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
            digits[static_cast<std::size_t>(i)] = '0';
        if (i >= 0)
            ++digits[static_cast<std::size_t>(i)];
        else {
            digits.insert(digits.begin(), '1');
            ++ex;
        }
    }
    // Worked out from the length after rounding, so an inserted 1 lengthens the integer part by
    // itself. A negative result is the number of zeros missing right after the point.
    int intLen = static_cast<int>(digits.size()) - prec;
    std::string out = intLen > 0 ? digits.substr(0, static_cast<std::size_t>(intLen)) : "0";
    if (prec > 0) {
        std::string frac = intLen >= 0 ? digits.substr(static_cast<std::size_t>(intLen))
                                       : std::string(static_cast<std::size_t>(-intLen), '0') + digits;
        out += "." + frac;
    }
    bool zero = out.find_first_not_of("0.") == std::string::npos;
    return (neg && !zero ? "-" : "") + out;
}

// Takes the text of Fixed or plain digits, not an empty string. A comma follows a digit when a
// multiple of three digits remains before the point: -1234567.50 becomes -1,234,567.50. Sign and
// fraction are copied unchanged.
std::string Thousands(const std::string& fixed)
{
    std::size_t start = fixed[0] == '-' ? 1 : 0;
    std::size_t dot = fixed.find('.');
    std::size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
    std::string r = fixed.substr(0, start);
    for (std::size_t i = start; i < intEnd; ++i) {
        r += fixed[i];
        std::size_t left = intEnd - i - 1;
        if (left > 0 && left % 3 == 0)
            r += ',';
    }
    return r + fixed.substr(intEnd);
}

// Fills with blanks up to width, behind the text if left is set. Longer text is not cut.
std::string Pad(std::string s, int width, bool left)
{
    if (static_cast<int>(s.size()) >= width)
        return s;
    std::string fill(static_cast<std::size_t>(width) - s.size(), ' ');
    return left ? s + fill : fill + s;
}

// Builds the text from the last digit forwards. The loop runs at least once, so 0 gives "0";
// digits is a minimum length, and a negative one adds nothing.
std::string Hex(uint64_t v, int digits, bool upper)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string r;
    do {
        r.insert(r.begin(), set[v & 15]);
        v >>= 4;
    } while (v);
    while (static_cast<int>(r.size()) < digits)
        r.insert(r.begin(), '0');
    return r;
}

// Expands placeholders of the form %[index:][-][width][.precision]type. next is the argument the
// following placeholder will use; an index sets it, and later placeholders count on from there. A
// wrong placeholder, or one whose argument is absent or of the wrong type, ends the routine with a
// conversion error.
std::string FormatText(Interpreter& in, const std::string& fmt, const Expr& list)
{
    struct Arg {
        const Type* type;
        Value v;
    };
    std::vector<Arg> args;
    // All arguments are evaluated once, from left to right, before any text is made. Repeated or
    // unused ones therefore have their side effects exactly once.
    for (std::size_t k = 0; k < list.args.size(); k += 2)
        args.push_back({list.args[k]->type, in.Eval(*list.args[k])});
    std::string out;
    std::size_t next = 0;
    // Does not return, whatever its declared type says; the code after each call counts on the
    // condition being met.
    auto bad = [&](const std::string& spec) -> std::string {
        ConvertError("Format '" + spec + A("' ungültig oder nicht kompatibel mit dem Argument"));
    };
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        std::size_t start = i++;
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            continue;
        }
        // Reads digits, or takes the value of the next integer argument for '*'. Returns false
        // when neither is there, with n set to 0.
        auto number = [&](int& n) {
            bool any = false;
            n = 0;
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                if (next >= args.size() || !IsInteger(args[next].type))
                    bad(fmt.substr(start, i - start));
                n = static_cast<int>(args[next++].v.i);
                return true;
            }
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                // The cap keeps n from overflowing on a long row of digits.
                n = std::min(n * 10 + (fmt[i++] - '0'), 100000);
                any = true;
            }
            return any;
        };
        int width = 0, prec = -1, n = 0;
        bool left = false;
        // A number at this point is the index if a colon follows, otherwise already the width.
        // Since that shows only afterwards, the place is saved: "%1:d" sets next to 1, while "%5d"
        // goes back and reads the 5 again as the width.
        std::size_t save = i, saveNext = next;
        if (number(n) && i < fmt.size() && fmt[i] == ':') {
            next = static_cast<std::size_t>(n);
            ++i;
        } else {
            i = save; // a "*" read as the index gives its argument back to the width
            next = saveNext;
        }
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        number(width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            number(prec);
        }
        if (i >= fmt.size())
            bad(fmt.substr(start));
        char conv = fmt[i];
        std::string spec = fmt.substr(start, i - start + 1);
        // Covers both too few arguments and an index beyond the list.
        if (next >= args.size())
            bad(spec);
        const Arg& a = args[next++];
        std::string text;
        switch (conv) {
        case 'd': case 'D': case 'u': case 'U': {
            if (!IsInteger(a.type))
                bad(spec);
            int64_t v = a.v.i;
            // Values lie in 64 bits, so a negative Integer is cut to 32 first: -1 with %u gives
            // 4294967295.
            if ((conv == 'u' || conv == 'U') && a.type->kind == TypeKind::Integer)
                v = static_cast<uint32_t>(v);
            // Negated in unsigned arithmetic, because the lowest 64-bit value has no positive
            // counterpart. For whole numbers the precision is a minimum count of digits, filled
            // with zeros after the sign.
            std::string digits = std::to_string(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
            while (prec > 0 && static_cast<int>(digits.size()) < prec)
                digits.insert(digits.begin(), '0');
            text = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'x': case 'X': {
            if (!IsInteger(a.type))
                bad(spec);
            // An Integer is shown with its own 32 bits, so -1 is FFFFFFFF and not sixteen F's.
            uint64_t v = a.type->kind == TypeKind::Int64 ? static_cast<uint64_t>(a.v.i)
                                                         : static_cast<uint32_t>(a.v.i);
            text = Hex(v, prec, true);
            break;
        }
        case 's': case 'S':
            if (a.type->kind == TypeKind::Char)
                text = std::string(1, static_cast<char>(a.v.i));
            else if (a.type->kind == TypeKind::String)
                text = a.v.s;
            else
                bad(spec);
            // For strings the precision is the greatest length, counted in bytes.
            if (prec >= 0 && static_cast<int>(text.size()) > prec)
                text.resize(static_cast<std::size_t>(prec));
            break;
        case 'f': case 'F': case 'n': case 'N': case 'g': case 'G': case 'e': case 'E': {
            if (!IsNumeric(a.type))
                bad(spec);
            // Integers are allowed for the real formats and are converted here, as the list's
            // elements were not fitted to a type by the check.
            double v = a.type->kind == TypeKind::Double ? a.v.d : static_cast<double>(a.v.i);
            if (conv == 'g' || conv == 'G') {
                text = FloatToStr(v);
            } else if (conv == 'e' || conv == 'E') {
                char buf[64];
                // The precision counts all significant digits, one of them before the point, hence
                // the minus one. Without a precision there are 15.
                auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, prec < 0 ? 14 : std::max(prec - 1, 0));
                std::string s(buf, r.ptr);
                std::size_t ep = s.find('e');
                int ex = std::atoi(s.c_str() + ep + 1);
                // The exponent is written anew with a sign and at least three digits: 1234.5 with
                // %.3e gives 1.23E+003.
                std::string e3 = std::to_string(std::abs(ex));
                while (e3.size() < 3)
                    e3.insert(e3.begin(), '0');
                text = s.substr(0, ep) + "E" + (ex < 0 ? "-" : "+") + e3;
            } else {
                text = Fixed(v, prec < 0 ? 2 : std::min(prec, 300));
                if (conv == 'n' || conv == 'N')
                    text = Thousands(text);
            }
            break;
        }
        default:
            bad(spec);
        }
        // Done before Pad builds the filled text, so the width counts towards the length too.
        in.CheckLength(out.size() + text.size() + static_cast<std::size_t>(width));
        out += Pad(std::move(text), width, left);
    }
    return out;
}

// Copy(A, Index, Count) of a dynamic array: a negative index shortens the count, the rest is cut
// to what the array holds.
// SetLength of a dynamic array to dims[0], and of each of its elements to the lengths after it.
void ResizeArray(Value& v, const Type* t, const int64_t* dims, std::size_t count)
{
    // dims must hold count lengths, none negative; RunBuiltin sees to both. v.arr may be null,
    // which stands for an empty array.
    auto n = static_cast<std::size_t>(dims[0]);
    if (!v.arr)
        v.arr = std::make_shared<ArrayData>();
    const Type* elem = t->elem;
    if (v.arr.use_count() > 1) { // a shared array is copied before it changes size
        auto copy = std::make_shared<ArrayData>();
        copy->items.reserve(v.arr->items.size());
        for (const Value& item : v.arr->items)
            copy->items.push_back(CopyValue(elem, item));
        v.arr = std::move(copy);
    }
    auto& items = v.arr->items;
    if (n < items.size())
        items.resize(n);
    // New elements get the default value of the element type. Existing ones keep their contents.
    while (items.size() < n)
        items.push_back(DefaultValue(elem));
    // Every element is resized, old ones as well as new: lengths 2 and 3 give two arrays of three
    // elements each.
    if (count > 1)
        for (Value& item : items)
            ResizeArray(item, elem, dims + 1, count - 1);
    // Back to null, so that Assigned is false for an array of length 0.
    if (n == 0)
        v.arr.reset();
}

// Copy for dynamic arrays, counted from 0. A count left out means up to the end. The elements are
// copied with CopyValue into a new array, so later changes to the copy's length or slots leave the
// source alone. An empty result is a Value without an array.
Value CopyArray(Interpreter& in, const Expr& e)
{
    const auto& a = e.args;
    int64_t index = a.size() > 1 ? Int(in, *a[1]) : 0;
    int64_t count = a.size() > 2 ? Int(in, *a[2]) : INT64_MAX;
    Value tmp;
    const Value& v = in.EvalRef(*a[0], tmp);
    int64_t n = v.arr ? static_cast<int64_t>(v.arr->items.size()) : 0;
    // The part in front of the array uses up some of the count: index -1 with count 3 gives
    // elements 0 and 1. The early return keeps a negative count from being added to a negative
    // index.
    if (index < 0) {
        if (count <= 0)
            return Value();
        count += index;
        index = 0;
    }
    // Compared as n - index, since index + count could overflow with the large default count. An
    // index beyond the end makes the count negative and the result empty.
    if (index > n || count > n - index)
        count = n - index;
    if (count <= 0)
        return Value();
    Value r;
    r.arr = std::make_shared<ArrayData>();
    r.arr->items.reserve(static_cast<std::size_t>(count));
    for (int64_t i = index; i < index + count; ++i)
        r.arr->items.push_back(CopyValue(a[0]->type->elem, v.arr->items[static_cast<std::size_t>(i)]));
    return r;
}

// ---- routines checked by signature -------------------------------------------------------

bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }

// The offset after the last path delimiter (or drive colon).
std::size_t NameStart(const std::string& s)
{
    // Both slashes and the colon count as ends. Without any of them the result is 0 and the whole
    // string is the name.
    std::size_t i = s.size();
    while (i > 0 && !IsPathDelimiter(s[i - 1]) && s[i - 1] != ':')
        --i;
    return i;
}

// The offset of the extension's dot, or npos.
std::size_t ExtensionDot(const std::string& s)
{
    // A dot before the last delimiter belongs to a directory, so 'a.b/c' has no extension.
    std::size_t dot = s.rfind('.');
    return dot != std::string::npos && dot >= NameStart(s) ? dot : std::string::npos;
}

QString FileNameOf(const std::string& ansi) { return AnsiToQString(ansi); }

// Wraps s in q and doubles each q inside it; Dequote undoes this.
std::string QuoteWith(const std::string& s, char q)
{
    std::string r(1, q);
    for (char c : s) {
        r += c;
        if (c == q)
            r += q;
    }
    return r + q;
}

// Text that does not begin with q comes back unchanged. Otherwise it ends at the first single q
// and anything after that is dropped; a doubled q gives one.
std::string Dequote(const std::string& s, char q)
{
    if (s.empty() || s[0] != q)
        return s;
    std::string r;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                r += q;
                ++i;
                continue;
            }
            return r;
        }
        r += s[i];
    }
    return s; // no closing quote: unchanged
}

// Knows four words for each value, in any case, then falls back to a number, where anything but
// zero is true. out stays as it was on failure.
bool ParseBool(const std::string& text, bool& out)
{
    std::string s = AsciiCase(text, false);
    if (s == "true" || s == "yes" || s == "y" || s == "t") {
        out = true;
        return true;
    }
    if (s == "false" || s == "no" || s == "n" || s == "f") {
        out = false;
        return true;
    }
    double d = 0;
    if (ParseFloat(text, d)) {
        out = d != 0;
        return true;
    }
    return false;
}

// The length test comes first so that substr compares equal lengths. An empty sub fits every
// string; EndsWith treats it the same way.
bool StartsWith(const std::string& s, const std::string& sub, bool noCase)
{
    return sub.size() <= s.size() && Compare(s.substr(0, sub.size()), sub, noCase) == 0;
}

bool EndsWith(const std::string& s, const std::string& sub, bool noCase)
{
    return sub.size() <= s.size() && Compare(s.substr(s.size() - sub.size()), sub, noCase) == 0;
}

[[noreturn]] void InvalidOp() { throw Fault{&kExceptionClass, A("Ungültige Gleitkommaoperation")}; }

// Turns the NaN of a function outside its domain, such as the arcsine of 2, into a script error.
// Infinities pass.
double Checked(double r)
{
    if (std::isnan(r))
        InvalidOp();
    return r;
}

// One generator for all random routines. The fixed seed makes each run of the program draw the
// same numbers until a script calls Randomize.
std::mt19937_64& Generator()
{
    static std::mt19937_64 gen(0x5EED);
    return gen;
}

// FormatFloat: sections "positive;negative;zero" of "0" (a digit), "#" (a digit when needed),
// "." (the decimal point), "," (thousands grouping), "E+00" (exponent) and literal texts.
std::string FormatFloatText(const std::string& fmt, double v)
{
    if (!std::isfinite(v))
        return FloatToStr(v);
    // First pass: splits at semicolons outside quotes. The quotes stay in the sections, because
    // the second pass needs them to tell literals from placeholders. After the third section has
    // begun, a semicolon is ordinary text.
    std::vector<std::string> sections(1);
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c == '"' || c == '\'') {
            std::size_t end = fmt.find(c, i + 1);
            // An unclosed quote takes in the rest of the format.
            if (end == std::string::npos)
                end = fmt.size() - 1;
            sections.back() += fmt.substr(i, end - i + 1);
            i = end;
        } else if (c == ';' && sections.size() < 3) {
            sections.emplace_back();
        } else {
            sections.back() += c;
        }
    }
    // An empty format means the general form.
    if (sections[0].empty() && sections.size() == 1)
        return FloatToStr(v);
    std::string sec = sections[0];
    bool sign = v < 0;
    // A section for negative values brings its own sign, if it wants one, so no minus is added. If
    // it is absent or empty, the first section is used with a minus.
    if (v < 0 && sections.size() >= 2 && !sections[1].empty()) {
        sec = sections[1];
        sign = false;
    }
    // Read the section: the placeholders, and the literals before, between and after them.
    int intZeros = 0, intDigits = 0, fracZeros = 0, fracDigits = 0, expZeros = 0;
    bool point = false, group = false, exp = false, expPlus = false;
    std::string prefix, suffix;
    bool seenDigit = false;
    for (std::size_t i = 0; i < sec.size(); ++i) {
        char c = sec[i];
        if (c == '"' || c == '\'') {
            std::size_t end = sec.find(c, i + 1);
            if (end == std::string::npos)
                end = sec.size();
            (seenDigit ? suffix : prefix) += sec.substr(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if (!exp && (c == '0' || c == '#')) {
            // literals between placeholders go after the number
            seenDigit = true;
            if (point) {
                ++fracDigits;
                // Remembers the place of the last "0". A "#" before it is then shown as well:
                // "0.#0" requires both places.
                fracZeros = c == '0' ? fracDigits : fracZeros;
            } else {
                ++intDigits;
                // From the first "0" on, every place before the point is required, so "#0#" needs
                // two digits.
                if (c == '0' || intZeros > 0)
                    ++intZeros;
            }
        } else if (c == '.' && !exp && !point) {
            point = true;
            seenDigit = true;
        } else if (c == ',' && !exp) {
            // The place of the comma in the section does not matter.
            group = true;
        } else if ((c == 'E' || c == 'e') && !exp && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-') &&
                   seenDigit) {
            // An "E" counts only with a sign behind it and a placeholder before it; otherwise it
            // is literal text. With "E-" the sign appears for negative exponents alone. After the
            // exponent, "0" and "#" are literals too.
            exp = true;
            expPlus = sec[i + 1] == '+';
            ++i;
            while (i + 1 < sec.size() && sec[i + 1] == '0') {
                ++expZeros;
                ++i;
            }
        } else {
            (seenDigit ? suffix : prefix) += c;
        }
    }
    double a = std::fabs(v);
    std::string exponent;
    if (exp && a != 0) {
        // Chooses the power of ten that leaves as many digits before the point as there are
        // placeholders, at least one. 12345 with "0.00E+00" gives e10 = 4, m = 1.2345 and the text
        // 1.23E+04.
        int e10 = static_cast<int>(std::floor(std::log10(a))) - (std::max(intDigits, 1) - 1);
        double m = a / std::pow(10.0, e10);
        std::string probe = Fixed15(m, fracDigits);
        // Rounding can add a digit in front: 9.999 would become 10.00 in "0.00E+00". The exponent
        // is then raised by one and the result is 1.00E+01.
        if (probe.find('.') != std::string::npos ? probe.find('.') > static_cast<std::size_t>(std::max(intDigits, 1))
                                                 : probe.size() > static_cast<std::size_t>(std::max(intDigits, 1))) {
            ++e10;
            m = a / std::pow(10.0, e10);
        }
        a = m;
        std::string digits = std::to_string(std::abs(e10));
        while (static_cast<int>(digits.size()) < expZeros)
            digits.insert(digits.begin(), '0');
        exponent = std::string("E") + (e10 < 0 ? "-" : expPlus ? "+" : "") + digits;
    } else if (exp) {
        // Zero has no logarithm; its exponent is written as zeros, at least one.
        exponent = std::string("E") + (expPlus ? "+" : "") + std::string(static_cast<std::size_t>(std::max(expZeros, 1)), '0');
    }
    std::string fixed = Fixed15(a, fracDigits);
    std::size_t dot = fixed.find('.');
    std::string whole = fixed.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : fixed.substr(dot + 1);
    // Drops trailing zeros down to the last required place: 1.5 with "0.##" is 1.5, with "0.00" it
    // stays 1.50.
    while (static_cast<int>(frac.size()) > fracZeros && !frac.empty() && frac.back() == '0')
        frac.pop_back();
    // Without a required digit before the point, a lone zero vanishes: 0.5 with "#.##" gives .5.
    if (whole == "0" && intZeros == 0)
        whole.clear();
    while (static_cast<int>(whole.size()) < intZeros)
        whole.insert(whole.begin(), '0');
    // Comes after the filling with zeros, so those are grouped as well: 5 with "0,000" gives
    // 0,005.
    if (group && whole.size() > 3)
        whole = Thousands(whole);
    // Judged by the digits shown and not by v, so -0.001 with "0.00" has no minus and uses the
    // zero section where there is one.
    bool zero = whole.find_first_not_of('0') == std::string::npos && frac.find_first_not_of('0') == std::string::npos;
    if (zero && sections.size() == 3 && !sections[2].empty())
        return FormatFloatText(sections[2], 0);
    std::string out = prefix + whole + (frac.empty() ? "" : "." + frac) + exponent + suffix;
    return (sign && !zero ? "-" : "") + out;
}

// Runs the routines that have a signature row. RunBuiltin comes here for ids without a case of its
// own, and the arguments already have the number and types from that row. The helpers evaluate an
// argument each time they are called, so each should be used once per argument.
Value RunMore(Interpreter& in, const Expr& e)
{
    const auto& a = e.args;
    auto S = [&](std::size_t k) { return in.Eval(*a[k]).s; };
    auto I = [&](std::size_t k) { return in.Eval(*a[k]).i; };
    auto D = [&](std::size_t k) { return in.Eval(*a[k]).d; };
    auto Bool = [](bool b) { return Value::Int(b ? 1 : 0); };
    // For results that can be longer than their arguments; the length is checked before the string
    // becomes a value.
    auto Str = [&](std::string s) {
        in.CheckLength(s.size());
        return Value::Str(std::move(s));
    };
    switch (e.id) {
    case bQuotedStr: return Str(QuoteWith(S(0), '\''));
    case bAnsiQuotedStr: {
        // Fetched in a statement of its own, here and in the cases below, because C++ does not fix
        // the order in which the arguments of one call are evaluated. Script arguments with side
        // effects thus run from left to right.
        std::string s = S(0);
        return Str(QuoteWith(s, static_cast<char>(I(1))));
    }
    case bAnsiDequotedStr: {
        std::string s = S(0);
        return Value::Str(Dequote(s, static_cast<char>(I(1))));
    }
    case bBoolToStr: {
        bool b = I(0) != 0;
        // Just the text that is chosen gets evaluated.
        if (a.size() == 3) // the texts for true and false given
            return Value::Str(b ? S(1) : S(2));
        bool words = a.size() > 1 && I(1) != 0;
        return Value::Str(words ? (b ? "True" : "False") : (b ? "-1" : "0"));
    }
    case bStrToBool:
    case bStrToBoolDef: {
        std::string s = S(0);
        bool b = false;
        if (ParseBool(s, b))
            return Bool(b);
        // The default is evaluated only when the text could not be read, as in the other routines
        // with a default.
        if (e.id == bStrToBoolDef)
            return Value::Int(I(1));
        ConvertError("'" + s + A("' ist kein gültiger Boolescher Wert"));
    }
    case bSameText: {
        std::string x = S(0);
        return Bool(Compare(x, S(1), true) == 0);
    }
    case bSameStr: {
        std::string x = S(0);
        return Bool(x == S(1));
    }
    case bAnsiCompareText:
    case bAnsiCompareStr:
    case bAnsiSameText:
    case bAnsiSameStr: {
        std::string x = S(0), y = S(1);
        // Gives exactly -1, 0 or 1, unlike CompareText and CompareStr.
        int c = AnsiCompareStrings(x, y, e.id == bAnsiCompareText || e.id == bAnsiSameText);
        return e.id == bAnsiSameText || e.id == bAnsiSameStr ? Bool(c == 0) : Value::Int(c);
    }
    case bAnsiPos:
    case bPosEx: {
        std::string sub = S(0), s = S(1);
        int64_t from = a.size() > 2 ? I(2) : 1;
        // Positions count from 1, and 0 means not found. AnsiPos has no third argument and starts
        // at 1. The start is tested before it is made an unsigned offset.
        if (sub.empty() || from < 1 || from > static_cast<int64_t>(s.size()))
            return Value::Int(0);
        std::size_t p = s.find(sub, static_cast<std::size_t>(from - 1));
        return Value::Int(p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1);
    }
    case bLeftStr:
    case bRightStr: {
        std::string s = S(0);
        // A negative count gives an empty string, one beyond the length gives the whole.
        int64_t n = std::clamp<int64_t>(I(1), 0, static_cast<int64_t>(s.size()));
        return Value::Str(e.id == bLeftStr ? s.substr(0, static_cast<std::size_t>(n))
                                           : s.substr(s.size() - static_cast<std::size_t>(n)));
    }
    case bMidStr: {
        std::string s = S(0);
        int64_t from = I(1), n = I(2);
        if (from < 1)
            from = 1;
        if (n <= 0 || from > static_cast<int64_t>(s.size()))
            return Value::Str("");
        // The count is limited before the cast, and substr cuts it at the end of the string: from
        // 4 with count 10 in 'Hallo' gives 'lo'.
        return Value::Str(s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(std::min<int64_t>(n, static_cast<int64_t>(s.size())))));
    }
    case bDupeString: {
        std::string s = S(0);
        int64_t n = I(1);
        if (n <= 0 || s.empty())
            return Value::Str("");
        // The product is used only if it fits in 64 bits; otherwise the largest value is handed
        // over as the length. This has to come before reserve, which would ask for the memory.
        in.CheckLength(static_cast<uint64_t>(n) * s.size() / static_cast<uint64_t>(n) == s.size() &&
                               static_cast<uint64_t>(n) <= UINT64_MAX / s.size()
                           ? static_cast<uint64_t>(n) * s.size()
                           : UINT64_MAX);
        std::string r;
        r.reserve(static_cast<std::size_t>(n) * s.size());
        for (int64_t k = 0; k < n; ++k)
            r += s;
        return Value::Str(std::move(r));
    }
    case bReverseString: {
        std::string s = S(0);
        return Value::Str(std::string(s.rbegin(), s.rend()));
    }
    case bStartsText:
    case bStartsStr:
    case bEndsText:
    case bEndsStr: {
        // The part searched for comes first here, but second in ContainsText and ContainsStr
        // below.
        std::string sub = S(0), s = S(1);
        bool noCase = e.id == bStartsText || e.id == bEndsText;
        return Bool(e.id == bStartsText || e.id == bStartsStr ? StartsWith(s, sub, noCase) : EndsWith(s, sub, noCase));
    }
    case bContainsText:
    case bContainsStr: {
        std::string s = S(0), sub = S(1);
        if (e.id == bContainsText) {
            // Both sides go through the code page's upper case, whereas StartsText and EndsText
            // fold plain letters only.
            s = AnsiUpperCase(s);
            sub = AnsiUpperCase(sub);
        }
        return Bool(s.find(sub) != std::string::npos);
    }
    case bLastDelimiter: {
        std::string delims = S(0), s = S(1);
        std::size_t p = s.find_last_of(delims);
        return Value::Int(delims.empty() || p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1);
    }
    case bIsDelimiter: {
        std::string delims = S(0), s = S(1);
        int64_t i = I(2);
        // The index counts from 1; outside the string the answer is false and no byte is read.
        return Bool(i >= 1 && i <= static_cast<int64_t>(s.size()) &&
                    delims.find(s[static_cast<std::size_t>(i - 1)]) != std::string::npos);
    }
    case bStrToInt64:
    case bStrToInt64Def: {
        std::string s = S(0);
        int64_t v = 0;
        if (ParseInt(s, true, v))
            return Value::Int(v);
        if (e.id == bStrToInt64Def)
            return Value::Int(I(1));
        ConvertError("'" + s + A("' ist keine gültige Ganzzahl"));
    }
    case bTryStrToInt:
    case bTryStrToInt64: {
        std::string s = S(0);
        int64_t v = 0;
        bool ok = e.id == bTryStrToInt ? ParseInt(s, false, v) : ParseInt(s, true, v);
        // On failure the script's variable keeps its old value.
        if (ok)
            in.Assign(*a[1], Value::Int(v));
        return Bool(ok);
    }
    case bTryStrToFloat: {
        std::string s = S(0);
        double v = 0;
        bool ok = ParseFloat(s, v);
        if (ok)
            in.Assign(*a[1], Value::Dbl(v));
        return Bool(ok);
    }
    case bStrToFloatDef: {
        std::string s = S(0);
        double v = 0;
        return ParseFloat(s, v) ? Value::Dbl(v) : Value::Dbl(D(1));
    }
    case bFormatFloat: {
        std::string fmt = S(0);
        return Str(FormatFloatText(fmt, D(1)));
    }
    case bInt: return Value::Dbl(std::trunc(D(0)));
    case bFrac: {
        double v = D(0);
        // Keeps the sign of the argument: -2.75 gives -0.75, and Int gives -2.
        return Value::Dbl(v - std::trunc(v));
    }
    case bSin: return Value::Dbl(Checked(std::sin(D(0))));
    case bCos: return Value::Dbl(Checked(std::cos(D(0))));
    case bTan: return Value::Dbl(Checked(std::tan(D(0))));
    case bArcTan: return Value::Dbl(std::atan(D(0)));
    case bArcSin: return Value::Dbl(Checked(std::asin(D(0))));
    case bArcCos: return Value::Dbl(Checked(std::acos(D(0))));
    case bExp: return Value::Dbl(std::exp(D(0)));
    case bLn:
    case bLog10:
    case bLog2: {
        double v = D(0);
        // Tested beforehand because the logarithm of zero is minus infinity, which Checked would
        // let through.
        if (v <= 0)
            InvalidOp();
        return Value::Dbl(e.id == bLn ? std::log(v) : e.id == bLog10 ? std::log10(v) : std::log2(v));
    }
    case bPower: {
        double x = D(0), y = D(1);
        return Value::Dbl(Checked(std::pow(x, y)));
    }
    case bIntPower: {
        double x = D(0);
        int64_t n = I(1);
        return Value::Dbl(std::pow(x, static_cast<double>(n)));
    }
    case bCeil:
    case bFloor: {
        double v = D(0);
        double r = e.id == bCeil ? std::ceil(v) : std::floor(v);
        // Written as a negation so that NaN, for which both comparisons are false, is refused too.
        if (!(r >= INT32_MIN && r <= INT32_MAX))
            throw Fault{&kRangeErrorClass, A("Gleitkommawert außerhalb des Bereichs")};
        return Value::Int(static_cast<int64_t>(r));
    }
    case bPi: return Value::Dbl(3.14159265358979323846);
    case bRandom: {
        if (a.empty())
            return Value::Dbl(std::uniform_real_distribution<double>(0.0, 1.0)(Generator()));
        // A limit of zero or less gives 0 without drawing a number.
        int64_t n = I(0);
        if (n <= 0)
            return Value::Int(0);
        return Value::Int(std::uniform_int_distribution<int64_t>(0, n - 1)(Generator()));
    }
    // Reseeds the shared generator, which ends the repeatable sequence for all random routines.
    case bRandomize: Generator().seed(std::random_device{}()); return Value();
    case bRandomRange: {
        int64_t x = I(0), y = I(1);
        // The bounds may come in either order, and the upper one is not drawn: 5 and 2 give 2, 3
        // or 4. Equal bounds are handled first, since hi - 1 would lie below lo.
        int64_t lo = std::min(x, y), hi = std::max(x, y);
        if (lo == hi)
            return Value::Int(lo);
        return Value::Int(std::uniform_int_distribution<int64_t>(lo, hi - 1)(Generator()));
    }
    case bFileExists: {
        QFileInfo fi(FileNameOf(S(0)));
        // A directory of that name does not count as a file.
        return Bool(fi.exists() && !fi.isDir());
    }
    case bDirectoryExists: return Bool(QFileInfo(FileNameOf(S(0))).isDir());
    case bDeleteFile: {
        QString name = FileNameOf(S(0));
        return Bool(!QFileInfo(name).isDir() && QFile::remove(name));
    }
    case bRenameFile: {
        std::string from = S(0), to = S(1);
        return Bool(QFile::rename(FileNameOf(from), FileNameOf(to)));
    }
    case bCreateDir: return Bool(QDir().mkdir(FileNameOf(S(0))));
    case bForceDirectories: {
        std::string s = S(0);
        // An empty name raises an error where the other file routines report failure by returning
        // false.
        if (s.empty())
            throw Fault{&kInOutErrorClass, A("Kein Verzeichnisname angegeben")};
        return Bool(QDir().mkpath(FileNameOf(s)));
    }
    case bRemoveDir: return Bool(QDir().rmdir(FileNameOf(S(0))));
    case bGetCurrentDir: return Value::Str(QStringToAnsi(QDir::currentPath()));
    case bExtractFileName: {
        std::string s = S(0);
        return Value::Str(s.substr(NameStart(s)));
    }
    case bExtractFilePath: {
        std::string s = S(0);
        return Value::Str(s.substr(0, NameStart(s)));
    }
    case bExtractFileDir: {
        std::string s = S(0);
        std::size_t end = NameStart(s);
        // Drops the delimiter at the end unless it marks a root or follows another delimiter:
        // 'a/b/c.txt' gives 'a/b', while '/x' gives '/' and 'C:\x' gives 'C:\'. end > 1 also
        // protects the look at s[end - 2].
        if (end > 1 && IsPathDelimiter(s[end - 1]) && !IsPathDelimiter(s[end - 2]) && s[end - 2] != ':')
            --end;
        return Value::Str(s.substr(0, end));
    }
    case bExtractFileExt: {
        std::string s = S(0);
        std::size_t dot = ExtensionDot(s);
        return Value::Str(dot == std::string::npos ? "" : s.substr(dot));
    }
    case bChangeFileExt: {
        std::string s = S(0), ext = S(1);
        std::size_t dot = ExtensionDot(s);
        return Str((dot == std::string::npos ? s : s.substr(0, dot)) + ext);
    }
    case bIncludeTrailingPathDelimiter: {
        std::string s = S(0);
        // An empty string becomes "/".
        return Str(!s.empty() && IsPathDelimiter(s.back()) ? s : s + "/");
    }
    case bExcludeTrailingPathDelimiter: {
        std::string s = S(0);
        if (!s.empty() && IsPathDelimiter(s.back()))
            s.pop_back();
        return Value::Str(s);
    }
    case bAdjustLineBreaks: {
        std::string s = S(0), r;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' || s[i] == '\n') {
                // CR LF counts as one break; a single CR or LF becomes a pair as well. Text that
                // already has pairs comes out unchanged.
                if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                    ++i;
                r += "\r\n";
            } else {
                r += s[i];
            }
        }
        return Str(std::move(r));
    }
    }
    return Value();
}

} // namespace

std::string TypeMismatch(const Type* want, const Type* got)
{
    return "Typen nicht kompatibel: '" + TypeName(want) + "' erwartet, aber '" + TypeName(got) + "' gefunden";
}

// Both limits are inclusive. The message names one number when they are equal and a span
// otherwise.
bool CheckCount(const std::vector<ExprP>& args, std::size_t lo, std::size_t hi, std::string& error)
{
    if (args.size() >= lo && args.size() <= hi)
        return true;
    error = "Falsche Anzahl von Parametern: " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " bis " +
                                                 std::to_string(hi)) +
            " erwartet, " + std::to_string(args.size()) + " angegeben";
    return false;
}

// Takes e by reference because Coerce works on the expression itself; after success RunBuiltin can
// read the field that belongs to t.
bool CheckType(ExprP& e, const Type* t, std::string& error)
{
    // "[...]" is a value only where a set is wanted (Coerce makes it one).
    bool ctor = e->kind == ExprKind::ArrayCtor;
    if ((ctor ? t->kind == TypeKind::Set : e->type->kind != TypeKind::Void) && Coerce(e, t))
        return true;
    error = TypeMismatch(t, e->type);
    return false;
}

// Takes either integer width and converts nothing, so routines that treat 32 and 64 bits
// differently still see the argument's own type.
bool CheckInteger(ExprP& e, std::string& error)
{
    if (IsInteger(e->type))
        return true;
    error = TypeMismatch(&kIntegerType, e->type);
    return false;
}

bool CheckVariable(const ExprP& e, std::string& error)
{
    // A character of a string is refused because it lies inside the string's value and has no
    // Value of its own that a routine could be given for writing.
    if (e->isVariable && e->kind != ExprKind::StrIndex && e->kind != ExprKind::Method)
        return true;
    error = "Variable erwartet";
    return false;
}

// params has one code letter per parameter, and the last optional ones may be left out. Arguments
// are tested from the left, and the first that fails sets the message.
bool CheckParameters(const char* params, int optional, std::vector<ExprP>& args, std::string& error)
{
    std::size_t n = std::char_traits<char>::length(params);
    if (!CheckCount(args, n - static_cast<std::size_t>(optional), n, error))
        return false;
    for (std::size_t k = 0; k < args.size(); ++k)
        if (!CheckArgument(params[k], args[k], error))
            return false;
    return true;
}

// A small letter asks for a value of that type, a capital for a variable the routine writes to.
// 'i' takes either integer width and 'x' any number, both without conversion.
bool CheckArgument(char code, ExprP& a, std::string& error)
{
    if (code >= 'A' && code <= 'Z') {
        const Type* want = ResultOfCode(static_cast<char>(code + 32));
        if (!CheckVariable(a, error))
            return false;
        // A variable cannot be converted, since the result is written back into it, so its type
        // has to match as it stands.
        bool fits = code == 'I' ? a->type->kind == TypeKind::Integer : SameType(want, a->type);
        if (!fits)
            error = TypeMismatch(want, a->type);
        return fits;
    }
    if (code == 'i')
        return CheckInteger(a, error);
    if (code == 'x') {
        if (IsNumeric(a->type))
            return true;
        error = TypeMismatch(&kDoubleType, a->type);
        return false;
    }
    return CheckType(a, ResultOfCode(code), error);
}

// Compares byte by byte after lowering each with AnsiLowChar if case is ignored. This is the order
// of the code page's bytes, and a string that begins another sorts before it.
int AnsiCompareStrings(const std::string& a, const std::string& b, bool noCase)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(noCase ? AnsiLowChar(a[i]) : a[i]);
        int cb = static_cast<unsigned char>(noCase ? AnsiLowChar(b[i]) : b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// An unknown letter gives the void type. The '-' of Randomize relies on that.
const Type* ResultOfCode(char code)
{
    switch (code) {
    case 's': return &kStringType;
    case 'c': return &kCharType;
    case 'b': return &kBooleanType;
    case 'i': return &kIntegerType;
    case 'j': return &kInt64Type;
    case 'd': return &kDoubleType;
    default: return &kVoidType;
    }
}

// The general text of a real: up to 15 significant digits without trailing zeros, and an exponent
// when the value is very large or small. FormatText and FormatFloatText use it too.
std::string FloatToStr(double v)
{
    if (std::isnan(v))
        return "Nan";
    if (std::isinf(v))
        return v > 0 ? "+Inf" : "-Inf";
    if (v == 0)
        return "0";
    char buf[64];
    // One digit before the point and 14 after it make 15. This hides the last binary digits, so
    // the sum of 0.1 and 0.2 reads 0.3.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    bool neg = s[0] == '-';
    if (neg)
        s.erase(0, 1);
    std::size_t ep = s.find('e');
    int ex = std::atoi(s.c_str() + ep + 1);
    std::string digits = s.substr(0, 1) + s.substr(2, ep - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    // The limits are 1E15 and above and anything below 0.00001: 0.00001 is still written out,
    // 0.000001 becomes 1E-6. The exponent has no plus sign and no padding.
    if (ex >= 15 || ex < -5) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(ex);
    } else if (ex >= 0) {
        // The point goes after ex + 1 digits, with zeros added if there are fewer: 1500 has the
        // digits 15 and ex = 3, 12.5 has 125 and ex = 1.
        std::size_t intLen = static_cast<std::size_t>(ex) + 1;
        if (digits.size() <= intLen)
            out = digits + std::string(intLen - digits.size(), '0');
        else
            out = digits.substr(0, intLen) + "." + digits.substr(intLen);
    } else {
        // 0.05 has the digit 5 and ex = -2, which puts one zero between the point and the digit.
        out = "0." + std::string(static_cast<std::size_t>(-ex - 1), '0') + digits;
    }
    return (neg ? "-" : "") + out;
}

// The name must already be in lower case, like the lexer's Token::lower. A name missing from the
// table is left to the date routines, whose answer is returned as it is.
int FindBuiltin(const std::string& lowerName)
{
    auto it = BuiltinNames().find(lowerName);
    return it != BuiltinNames().end() ? it->second : FindDateRoutine(lowerName);
}

// Returns false with the reason in error. It may convert the arguments in a, and RunBuiltin
// depends on that, so the two switches have to be changed together.
bool CheckBuiltin(int id, std::vector<ExprP>& a, const Type*& result, std::string& error)
{
    // The default for routines without a result; Delete, Insert, SetLength, Inc and Dec leave it
    // so.
    result = &kVoidType;
    if (id >= kDateRoutineBase)
        return CheckDateRoutine(id, a, result, error);
    // For routines with one parameter of a fixed type.
    auto one = [&](const Type* in, const Type* out) {
        if (!Count(a, 1, 1, error) || !Want(a[0], in, error))
            return false;
        result = out;
        return true;
    };
    switch (id) {
    case bLength:
    case bHigh:
    case bLow:
        if (!Count(a, 1, 1, error))
            return false;
        if (!IsStringLike(a[0]->type) && !IsArray(a[0]->type)) {
            error = "String oder Array erwartet";
            return false;
        }
        // High and Low of a static array are its declared bounds, typed as Int64; the other
        // results are lengths or come from them.
        result = (id == bLength || a[0]->type->kind != TypeKind::StaticArray) ? &kIntegerType : &kInt64Type;
        return true;
    case bCopy:
        // The array form has its own rules: index and count may both be left out, and the result
        // has the array's type.
        if (!a.empty() && a[0]->type->kind == TypeKind::DynArray) {
            if (!Count(a, 1, 3, error) || (a.size() > 1 && !WantInt(a[1], error)) ||
                (a.size() > 2 && !WantInt(a[2], error)))
                return false;
            result = a[0]->type;
            return true;
        }
        if (!Count(a, 2, 3, error) || !Want(a[0], &kStringType, error) || !WantInt(a[1], error) ||
            (a.size() == 3 && !WantInt(a[2], error)))
            return false;
        result = &kStringType;
        return true;
    case bPos:
    case bCompareText:
    case bCompareStr:
        if (!Count(a, 2, 2, error) || !Want(a[0], &kStringType, error) || !Want(a[1], &kStringType, error))
            return false;
        result = &kIntegerType;
        return true;
    case bDelete:
        // The comma expression sets the message and yields false, which ends the chain. The type
        // must be exactly String because the routine changes the variable in place.
        return Count(a, 3, 3, error) && WantVar(a[0], error) && (a[0]->type->kind == TypeKind::String ||
                                                                 (error = Mismatch(&kStringType, a[0]->type), false)) &&
               WantInt(a[1], error) && WantInt(a[2], error);
    case bInsert:
        return Count(a, 3, 3, error) && Want(a[0], &kStringType, error) && WantVar(a[1], error) &&
               (a[1]->type->kind == TypeKind::String || (error = Mismatch(&kStringType, a[1]->type), false)) &&
               WantInt(a[2], error);
    case bSetLength: {
        // RunBuiltin stores the lengths in an array of kMaxDims entries without testing again, so
        // this limit protects it.
        if (!Count(a, 2, 1 + kMaxDims, error) || !WantVar(a[0], error))
            return false;
        if (a[0]->type->kind != TypeKind::String && a[0]->type->kind != TypeKind::DynArray) {
            error = "String oder dynamisches Array erwartet";
            return false;
        }
        // One length for each level of nested dynamic arrays.
        const Type* level = a[0]->type;
        // level goes one element type deeper with each length. Three lengths for an array of array
        // of Integer reach Integer at k = 3 and are refused with "Nur 2 Dimensionen". A string
        // takes a single length.
        for (std::size_t k = 1; k < a.size(); ++k, level = level->elem) {
            if (k > 1 && (!level || level->kind != TypeKind::DynArray)) {
                error = "Nur " + std::to_string(k - 1) + " Dimension" + (k > 2 ? "en" : "") + " in '" +
                        TypeName(a[0]->type) + "'";
                return false;
            }
            if (!WantInt(a[k], error))
                return false;
        }
        return true;
    }
    case bStringOfChar:
        if (!Count(a, 2, 2, error) || !Want(a[0], &kCharType, error) || !WantInt(a[1], error))
            return false;
        result = &kStringType;
        return true;
    case bUpperCase: case bLowerCase: case bAnsiUpperCase: case bAnsiLowerCase: case bTrim: case bTrimLeft:
    case bTrimRight:
        return one(&kStringType, &kStringType);
    case bIntToStr:
        // The assignment yields a pointer that is not null, so it also serves as the true at the
        // end of the chain.
        return Count(a, 1, 1, error) && WantInt(a[0], error) && (result = &kStringType);
    case bIntToHex:
        if (!Count(a, 2, 2, error) || !WantInt(a[0], error) || !WantInt(a[1], error))
            return false;
        result = &kStringType;
        return true;
    case bStrToInt:
        return one(&kStringType, &kIntegerType);
    case bStrToIntDef:
        if (!Count(a, 2, 2, error) || !Want(a[0], &kStringType, error) || !WantInt(a[1], error))
            return false;
        result = &kIntegerType;
        return true;
    case bFloatToStr:
        return one(&kDoubleType, &kStringType);
    case bStrToFloat:
        return one(&kStringType, &kDoubleType);
    case bFloatToStrF:
        // The enumeration is looked up under its lower-case name; RegisterLibraryTypes puts it
        // into the registry.
        if (!Count(a, 4, 4, error) || !Want(a[0], &kDoubleType, error) ||
            !Want(a[1], LibraryTypes().FindType("tfloatformat"), error) || !WantInt(a[2], error) || !WantInt(a[3], error))
            return false;
        result = &kStringType;
        return true;
    case bFormat:
        if (!Count(a, 2, 2, error) || !Want(a[0], &kStringType, error) || !CheckFormatArgs(a[1], error))
            return false;
        result = &kStringType;
        return true;
    case bChr:
        return Count(a, 1, 1, error) && WantInt(a[0], error) && (result = &kCharType);
    case bOrd:
        if (!Count(a, 1, 1, error))
            return false;
        if (!IsOrdinal(a[0]->type)) {
            error = "Ordinaler Ausdruck erwartet";
            return false;
        }
        // Int64 keeps its width; every other ordinal gives an Integer.
        result = a[0]->type->kind == TypeKind::Int64 ? &kInt64Type : &kIntegerType;
        return true;
    case bInc:
    case bDec:
        if (!Count(a, 1, 2, error) || !WantVar(a[0], error) || (a.size() == 2 && !WantInt(a[1], error)))
            return false;
        if (!IsOrdinal(a[0]->type)) {
            error = "Ordinale Variable erwartet";
            return false;
        }
        return true;
    case bSucc:
    case bPred:
        if (!Count(a, 1, 1, error))
            return false;
        if (!IsOrdinal(a[0]->type)) {
            error = "Ordinaler Ausdruck erwartet";
            return false;
        }
        result = a[0]->type;
        return true;
    case bAbs:
    case bSqr:
        if (!Count(a, 1, 1, error))
            return false;
        if (!IsNumeric(a[0]->type)) {
            error = "Zahl erwartet";
            return false;
        }
        result = a[0]->type->kind == TypeKind::Integer ? &kIntegerType : a[0]->type;
        return true;
    case bSqrt:
        return one(&kDoubleType, &kDoubleType);
    case bUpCase:
        return one(&kCharType, &kCharType);
    case bTrunc:
    case bRound:
        return one(&kDoubleType, &kInt64Type);
    case bOdd:
        return Count(a, 1, 1, error) && WantInt(a[0], error) && (result = &kBooleanType);
    case bAssigned:
        if (!Count(a, 1, 1, error))
            return false;
        if (a[0]->type->kind != TypeKind::Class && a[0]->type->kind != TypeKind::DynArray &&
            a[0]->type->kind != TypeKind::Proc) {
            error = "Objekt erwartet";
            return false;
        }
        result = &kBooleanType;
        return true;
    case bMax:
    case bMin: {
        if (!CheckCount(a, 2, 2, error))
            return false;
        for (ExprP& x : a)
            if (!IsNumeric(x->type)) {
                error = "Zahl erwartet";
                return false;
            }
        // The wider of the two types wins, a Double over both integers. Both arguments are then
        // converted to it, so RunBuiltin can compare one field chosen by the result type.
        result = a[0]->type->kind == TypeKind::Double || a[1]->type->kind == TypeKind::Double ? &kDoubleType
                 : a[0]->type->kind == TypeKind::Int64 || a[1]->type->kind == TypeKind::Int64 ? &kInt64Type
                                                                                                : &kIntegerType;
        return CheckType(a[0], result, error) && CheckType(a[1], result, error);
    }
    case bStringReplace:
        if (!CheckCount(a, 4, 4, error))
            return false;
        for (int k = 0; k < 3; ++k)
            if (!CheckType(a[static_cast<std::size_t>(k)], &kStringType, error))
                return false;
        result = &kStringType;
        return CheckType(a[3], LibraryTypes().FindType("treplaceflags"), error);
    case bFillChar: return CheckFillChar(a, error);
    case bMove: return CheckMove(a, error);
    case bBoolToStr:
        // The form with texts for true and false has other parameter types than the signature row,
        // which covers one or two Booleans.
        if (a.size() == 3) {
            result = &kStringType;
            return CheckParameters("bss", 0, a, error);
        }
        [[fallthrough]];
    default:
        // An id found in neither the switch nor the table ends with the message below.
        if (const RoutineSignature* sig = SignatureOf(id)) {
            if (!CheckParameters(sig->params, sig->optional, a, error))
                return false;
            // Random gives a Double, Random(N) an Integer below N
            result = sig->result == '?' ? (a.empty() ? &kDoubleType : &kIntegerType) : ResultOfCode(sig->result);
            return true;
        }
    }
    error = "unbekannt";
    return false;
}

// Evaluates the arguments of a checked call and returns the result, or an empty Value for routines
// without one. Where a routine changes a variable, the other arguments are evaluated first and Ref
// is called last, so that no pointer into the variable is held while script code may run.
Value RunBuiltin(Interpreter& in, const Expr& e)
{
    if (e.id >= kDateRoutineBase)
        return RunDateRoutine(in, e);
    const auto& a = e.args;
    switch (e.id) {
    case bLength:
    case bHigh:
    case bLow: {
        const Type* t = a[0]->type;
        Value tmp;
        const Value& v = in.EvalRef(*a[0], tmp);
        // A Char counts as a string of length 1, and a dynamic array without data has length 0.
        int64_t len = t->kind == TypeKind::Char                                        ? 1
                      : t->kind == TypeKind::String                                    ? static_cast<int64_t>(v.s.size())
                      : v.arr                                                          ? static_cast<int64_t>(v.arr->items.size())
                                                                                       : 0;
        if (e.id == bLength)
            return Value::Int(len);
        if (t->kind == TypeKind::StaticArray)
            return Value::Int(e.id == bHigh ? t->hi : t->lo);
        // Strings count from 1, so High is the length. For dynamic arrays High is one less than
        // the length and thus -1 when empty.
        if (IsStringLike(t))
            return Value::Int(e.id == bHigh ? len : 1);
        return Value::Int(e.id == bHigh ? len - 1 : 0);
    }
    case bCopy: {
        if (a[0]->type->kind == TypeKind::DynArray)
            return CopyArray(in, e);
        Value tmp;
        // Index and count come before the string, because s refers to storage that evaluating them
        // could change.
        int64_t index = Int(in, *a[1]);
        int64_t count = a.size() == 3 ? Int(in, *a[2]) : INT64_MAX;
        const std::string& s = in.EvalRef(*a[0], tmp).s;
        // Unlike with arrays, an index below 1 moves to the start without shortening the count.
        if (index < 1)
            index = 1;
        if (count <= 0 || index > static_cast<int64_t>(s.size()))
            return Value::Str("");
        return Value::Str(s.substr(static_cast<std::size_t>(index - 1),
                                   static_cast<std::size_t>(std::min<int64_t>(count, static_cast<int64_t>(s.size())))));
    }
    case bPos: {
        std::string sub = Str(in, *a[0]);
        Value tmp;
        const std::string& s = in.EvalRef(*a[1], tmp).s;
        if (sub.empty())
            return Value::Int(0);
        std::size_t p = s.find(sub);
        return Value::Int(p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1);
    }
    case bDelete: {
        int64_t index = Int(in, *a[1]);
        int64_t count = Int(in, *a[2]);
        std::string& s = in.Ref(*a[0])->s;
        if (index < 1 || index > static_cast<int64_t>(s.size()) || count <= 0)
            return Value();
        // erase cuts a count that reaches beyond the end.
        s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
        return Value();
    }
    case bInsert: {
        std::string sub = Str(in, *a[0]);
        int64_t index = Int(in, *a[2]);
        std::string& s = in.Ref(*a[1])->s;
        in.CheckLength(static_cast<uint64_t>(s.size()) + sub.size());
        // Clamped to the valid places: below 1 inserts at the front, beyond the end appends.
        index = std::clamp<int64_t>(index, 1, static_cast<int64_t>(s.size()) + 1);
        s.insert(static_cast<std::size_t>(index - 1), sub);
        return Value();
    }
    case bSetLength: {
        int64_t dims[kMaxDims];
        // Negative lengths count as 0.
        for (std::size_t k = 1; k < a.size(); ++k)
            dims[k - 1] = std::max<int64_t>(Int(in, *a[k]), 0);
        Value* v = in.Ref(*a[0]);
        if (a[0]->type->kind == TypeKind::String) {
            in.CheckLength(static_cast<uint64_t>(dims[0]));
            // Added bytes are zero; a shorter length cuts the end off.
            v->s.resize(static_cast<std::size_t>(dims[0]), '\0');
            return Value();
        }
        uint64_t total = 1; // the elements of every level together
        // Tested level by level before anything is allocated. As each length and the running
        // product must stay below the limit, a product of two accepted numbers cannot overflow; a
        // length too large by itself is caught by the first test. A length of 0 counts as 1 so
        // that it does not hide the later ones.
        for (std::size_t k = 0; k + 1 < a.size(); ++k) {
            total *= static_cast<uint64_t>(std::max<int64_t>(dims[k], 1));
            if (static_cast<uint64_t>(dims[k]) > 0x7FFFFFFFu / sizeof(Value) || total > 0x7FFFFFFFu / sizeof(Value))
                throw Fault{&kOutOfMemoryClass, A("Array zu groß")};
        }
        ResizeArray(*v, a[0]->type, dims, a.size() - 1);
        return Value();
    }
    case bStringOfChar: {
        char c = static_cast<char>(Int(in, *a[0]));
        int64_t n = Int(in, *a[1]);
        if (n <= 0)
            return Value::Str("");
        in.CheckLength(static_cast<uint64_t>(n));
        return Value::Str(std::string(static_cast<std::size_t>(n), c));
    }
    case bUpperCase: return Value::Str(AsciiCase(Str(in, *a[0]), true));
    case bLowerCase: return Value::Str(AsciiCase(Str(in, *a[0]), false));
    case bAnsiUpperCase: return Value::Str(AnsiUpperCase(Str(in, *a[0])));
    case bAnsiLowerCase: return Value::Str(AnsiLowerCase(Str(in, *a[0])));
    case bTrim:
    case bTrimLeft:
    case bTrimRight: {
        std::string s = Str(in, *a[0]);
        std::size_t b = 0, end = s.size();
        // TrimRight leaves out the first loop and TrimLeft the second. A string of blanks ends
        // with b equal to end and gives an empty result.
        if (e.id != bTrimRight)
            while (b < end && IsBlank(s[b]))
                ++b;
        if (e.id != bTrimLeft)
            while (end > b && IsBlank(s[end - 1]))
                --end;
        return Value::Str(s.substr(b, end - b));
    }
    case bCompareText: return Value::Int(Compare(Str(in, *a[0]), Str(in, *a[1]), true));
    case bCompareStr: return Value::Int(Compare(Str(in, *a[0]), Str(in, *a[1]), false));
    case bIntToStr: return Value::Str(std::to_string(Int(in, *a[0])));
    case bIntToHex: {
        int64_t v = Int(in, *a[0]);
        int digits = static_cast<int>(std::clamp<int64_t>(Int(in, *a[1]), 0, 32));
        // An Integer is cut to 32 bits, so -1 gives FFFFFFFF; an Int64 shows all 64.
        uint64_t u = a[0]->type->kind == TypeKind::Int64 ? static_cast<uint64_t>(v) : static_cast<uint32_t>(v);
        return Value::Str(Hex(u, digits, true));
    }
    case bStrToInt:
    case bStrToIntDef: {
        std::string s = Str(in, *a[0]);
        int64_t v = 0;
        if (ParseInt(s, false, v))
            return Value::Int(v);
        if (e.id == bStrToIntDef)
            return Value::Int(Int(in, *a[1]));
        ConvertError("'" + s + A("' ist keine gültige Ganzzahl"));
    }
    case bFloatToStr: return Value::Str(FloatToStr(Dbl(in, *a[0])));
    case bStrToFloat: {
        std::string s = Str(in, *a[0]);
        double v = 0;
        if (!ParseFloat(s, v))
            ConvertError("'" + s + A("' ist kein gültiger Gleitkommawert"));
        return Value::Dbl(v);
    }
    case bFloatToStrF: {
        double v = Dbl(in, *a[0]);
        int64_t f = Int(in, *a[1]); // a cast may bring any number
        // Any number outside the enumeration is treated as the general format.
        auto format = static_cast<TFloatFormat>(f >= ffGeneral && f <= ffCurrency ? f : int64_t{ffGeneral});
        int64_t precision = Int(in, *a[2]), digits = Int(in, *a[3]);
        // Limited before the change to int, which could otherwise turn a large 64-bit number into
        // an arbitrary one.
        auto clamp = [](int64_t n) { return static_cast<int>(std::clamp<int64_t>(n, -1000, 1000)); };
        return Value::Str(script::FloatToStrF(v, format, clamp(precision), clamp(digits)));
    }
    case bFormat: {
        std::string fmt = Str(in, *a[0]);
        return Value::Str(FormatText(in, fmt, *a[1]));
    }
    // Keeps the low byte: Chr(321) is character 65.
    case bChr: return Value::Int(Int(in, *a[0]) & 0xFF);
    case bUpCase: {
        int64_t c = Int(in, *a[0]);
        return Value::Int(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    case bOrd: return Value::Int(Int(in, *a[0]));
    case bInc:
    case bDec: {
        int64_t by = a.size() == 2 ? Int(in, *a[1]) : 1;
        Value* v = in.Ref(*a[0]);
        // Calculated unsigned, where overflow wraps around by definition. WrapInteger then fits
        // the result to the variable's type before it is stored.
        uint64_t u = static_cast<uint64_t>(v->i);
        u = e.id == bInc ? u + static_cast<uint64_t>(by) : u - static_cast<uint64_t>(by);
        v->i = WrapInteger(a[0]->type, static_cast<int64_t>(u));
        return Value();
    }
    case bSucc:
    case bPred: {
        int64_t v = Int(in, *a[0]);
        // Adding the unsigned form of -1 subtracts one, again without signed overflow.
        uint64_t u = static_cast<uint64_t>(v) + (e.id == bSucc ? 1 : static_cast<uint64_t>(-1));
        return Value::Int(WrapInteger(a[0]->type->kind == TypeKind::Integer ? &kInt64Type : a[0]->type,
                                      static_cast<int64_t>(u)));
    }
    case bAbs: {
        Value v = in.Eval(*a[0]);
        if (a[0]->type->kind == TypeKind::Double)
            return Value::Dbl(std::fabs(v.d));
        // The lowest 64-bit value has no positive counterpart and comes back unchanged.
        return Value::Int(v.i < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(v.i)) : v.i);
    }
    case bSqr: {
        Value v = in.Eval(*a[0]);
        if (a[0]->type->kind == TypeKind::Double)
            return Value::Dbl(v.d * v.d);
        // Keeps the low 64 bits of the product if it does not fit.
        return Value::Int(static_cast<int64_t>(static_cast<uint64_t>(v.i) * static_cast<uint64_t>(v.i)));
    }
    case bSqrt: {
        double v = Dbl(in, *a[0]);
        if (v < 0)
            throw Fault{&kExceptionClass, A("Ungültige Gleitkommaoperation")};
        return Value::Dbl(std::sqrt(v));
    }
    case bTrunc:
    case bRound: {
        double v = Dbl(in, *a[0]);
        // In the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2
        // and 3.5 gives 4.
        double r = e.id == bTrunc ? std::trunc(v) : std::nearbyint(v);
        // The limit is 2 to the power of 63. Its negative still fits in 64 bits and the positive
        // does not, hence < on one side and >= on the other. Converting a value outside would be
        // undefined in C++.
        if (!std::isfinite(r) || r < -9.2233720368547758e18 || r >= 9.2233720368547758e18)
            throw Fault{&kRangeErrorClass, A("Gleitkommawert außerhalb des Bereichs")};
        return Value::Int(static_cast<int64_t>(r));
    }
    case bOdd: return Value::Int(Int(in, *a[0]) & 1);
    case bMax:
    case bMin: {
        Value x = in.Eval(*a[0]), y = in.Eval(*a[1]);
        // The field is chosen by the result type, to which the check has converted both arguments.
        bool first = e.type->kind == TypeKind::Double ? (e.id == bMax ? x.d >= y.d : x.d <= y.d)
                                                      : (e.id == bMax ? x.i >= y.i : x.i <= y.i);
        return first ? x : y;
    }
    case bStringReplace: {
        std::string s = Str(in, *a[0]), from = Str(in, *a[1]), to = Str(in, *a[2]);
        std::string flags = in.Eval(*a[3]).s;
        // The numbers are the places of rfReplaceAll and rfIgnoreCase in TReplaceFlag.
        bool all = SetHas(flags, 0), noCase = SetHas(flags, 1);
        // An empty search text would match at the same place again and again without moving
        // forward.
        if (from.empty())
            return Value::Str(s);
        // Searched in upper case when the case does not count.
        std::string hay = noCase ? AnsiUpperCase(s) : s, needle = noCase ? AnsiUpperCase(from) : from;
        std::string out;
        std::size_t at = 0;
        for (;;) {
            std::size_t p = hay.find(needle, at);
            if (p == std::string::npos)
                break;
            // Places are found in hay but the text is copied from s, so the parts kept retain
            // their case. This needs AnsiUpperCase to keep every byte at its place.
            out.append(s, at, p - at);
            out += to;
            // Counts what is built so far plus the rest of the source, and stops a growing result
            // before the next round.
            in.CheckLength(out.size() + s.size() - p);
            at = p + from.size();
            if (!all)
                break;
        }
        out.append(s, at, std::string::npos);
        return Value::Str(std::move(out));
    }
    case bFillChar: return RunFillChar(in, e);
    case bMove: return RunMove(in, e);
    default:
        return RunMore(in, e);
    case bAssigned: {
        Value v = in.Eval(*a[0]);
        // What counts as assigned depends on the type: a procedure value needs a routine behind
        // it, a dynamic array needs data, and an object must exist and not be marked as freed.
        if (a[0]->type->kind == TypeKind::Proc)
            return Value::Int(RoutineOf(v) != nullptr);
        return Value::Int(a[0]->type->kind == TypeKind::DynArray ? v.arr != nullptr : (v.obj && !v.obj->freed));
    }
    }
    return Value();
}

} // namespace script

namespace script {

// The library's enumerations, sets, records and their constants.
void RegisterLibraryTypes(TypeRegistry& reg)
{
    // The order of the names fixes their numbers. StringReplace asks for flags 0 and 1, so
    // swapping them would change its meaning without an error.
    reg.Set("TReplaceFlags", reg.Enum("TReplaceFlag", {"rfReplaceAll", "rfIgnoreCase"}));
    // Must keep the order of the C++ enum TFloatFormat, because FloatToStrF casts the script's
    // number straight to it.
    reg.Enum("TFloatFormat", {"ffGeneral", "ffExponent", "ffFixed", "ffNumber", "ffCurrency"});
    // Characters are stored as their code in the integer field.
    reg.Const("PathDelim", &kCharType, Value::Int('/'));
    reg.Const("DirectorySeparator", &kCharType, Value::Int('/'));
    reg.Const("PathSep", &kCharType, Value::Int(':'));
    // The line break of the program's texts (a list's Text ends its lines so).
    reg.Const("LineEnding", &kStringType, Value::Str("\r\n"));
    // The same text as LineEnding and the break AdjustLineBreaks writes.
    reg.Const("sLineBreak", &kStringType, Value::Str("\r\n"));
    reg.Const("MaxLongint", &kIntegerType, Value::Int(INT32_MAX));
    RegisterClassTypes(reg);
}

} // namespace script
