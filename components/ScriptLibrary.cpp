// The routines and class members a script may call.
#include "components/ScriptLibrary.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "components/ScriptParser.h"
#include "components/ScriptRuntime.h"
#include "platform/Strings.h"
#include <QDateTime>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace script {
namespace {

enum Builtin {
    bLength, bCopy, bPos, bDelete, bInsert, bSetLength, bStringOfChar, bUpperCase, bLowerCase, bAnsiUpperCase,
    bAnsiLowerCase, bTrim, bTrimLeft, bTrimRight, bCompareText, bCompareStr, bIntToStr, bIntToHex, bStrToInt,
    bStrToIntDef, bFloatToStr, bStrToFloat, bFormat, bChr, bOrd, bInc, bDec, bSucc, bPred, bAbs, bTrunc, bRound,
    bOdd, bNow, bDate, bTime, bDateToStr, bTimeToStr, bFormatDateTime, bEncodeDate, bDecodeDate, bDayOfWeek,
    bHigh, bLow, bAssigned, bSqr, bSqrt, bUpCase,
};

const std::unordered_map<std::string, int>& BuiltinNames()
{
    static const std::unordered_map<std::string, int> names = {
        {"length", bLength}, {"copy", bCopy}, {"pos", bPos}, {"delete", bDelete}, {"insert", bInsert},
        {"setlength", bSetLength}, {"stringofchar", bStringOfChar}, {"uppercase", bUpperCase},
        {"lowercase", bLowerCase}, {"ansiuppercase", bAnsiUpperCase}, {"ansilowercase", bAnsiLowerCase},
        {"trim", bTrim}, {"trimleft", bTrimLeft}, {"trimright", bTrimRight}, {"comparetext", bCompareText},
        {"comparestr", bCompareStr}, {"inttostr", bIntToStr}, {"inttohex", bIntToHex}, {"strtoint", bStrToInt},
        {"strtointdef", bStrToIntDef}, {"floattostr", bFloatToStr}, {"strtofloat", bStrToFloat},
        {"format", bFormat}, {"chr", bChr}, {"ord", bOrd}, {"inc", bInc}, {"dec", bDec}, {"succ", bSucc},
        {"pred", bPred}, {"abs", bAbs}, {"trunc", bTrunc}, {"round", bRound}, {"odd", bOdd}, {"now", bNow},
        {"date", bDate}, {"time", bTime}, {"datetostr", bDateToStr}, {"timetostr", bTimeToStr},
        {"formatdatetime", bFormatDateTime}, {"encodedate", bEncodeDate}, {"decodedate", bDecodeDate},
        {"dayofweek", bDayOfWeek}, {"high", bHigh}, {"low", bLow}, {"assigned", bAssigned}, {"sqr", bSqr},
        {"sqrt", bSqrt}, {"upcase", bUpCase},
    };
    return names;
}

// ---- checking ----------------------------------------------------------------------------

std::string Mismatch(const Type* want, const Type* got)
{
    return "Typen nicht kompatibel: '" + TypeName(want) + "' erwartet, aber '" + TypeName(got) + "' gefunden";
}

bool Count(const std::vector<ExprP>& args, std::size_t lo, std::size_t hi, std::string& error)
{
    if (args.size() >= lo && args.size() <= hi)
        return true;
    error = "Falsche Anzahl von Parametern: " + (lo == hi ? std::to_string(lo) : std::to_string(lo) + " bis " +
                                                 std::to_string(hi)) +
            " erwartet, " + std::to_string(args.size()) + " angegeben";
    return false;
}

bool Want(ExprP& e, const Type* t, std::string& error)
{
    if (e->kind != ExprKind::ArrayCtor && e->type->kind != TypeKind::Void && Coerce(e, t))
        return true;
    error = Mismatch(t, e->type);
    return false;
}

bool WantInt(ExprP& e, std::string& error)
{
    if (IsInteger(e->type))
        return true;
    error = Mismatch(&kIntegerType, e->type);
    return false;
}

bool WantVar(const ExprP& e, std::string& error)
{
    if (e->isVariable && e->kind != ExprKind::StrIndex && e->kind != ExprKind::Method)
        return true;
    error = "Variable erwartet";
    return false;
}

bool CheckFormatArgs(ExprP& e, std::string& error)
{
    if (e->kind != ExprKind::ArrayCtor) {
        error = "Argumentliste '[...]' erwartet";
        return false;
    }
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

[[noreturn]] void ConvertError(const std::string& message) { throw Fault{&kConvertErrorClass, message}; }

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

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Leading blanks, a sign, decimal digits or "$"/"0x" and hexadecimal digits; nothing after.
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t& out)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return false;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d = (c >= '0' && c <= '9') ? c - '0'
                : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
        if (d < 0)
            return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (v > (uint64_t{1} << 63))
            return false;
    }
    if (base == 16 && hi == INT32_MAX && !neg && v <= 0xFFFFFFFFu) // "$FFFFFFFF" is -1
        v = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))));
    int64_t r = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    if ((neg && r > 0) || (!neg && v > static_cast<uint64_t>(INT64_MAX) && base == 10))
        return false;
    if (r < lo || r > hi)
        return false;
    out = r;
    return true;
}

bool ParseFloat(const std::string& s, double& out)
{
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    if (b < e && s[b] == '+')
        ++b;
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
    int extra = 20;
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, prec + extra);
    std::string s(buf, r.ptr);
    std::size_t dot = s.find('.');
    std::string digits = s.substr(0, dot) + s.substr(dot + 1);
    std::size_t keep = dot + static_cast<std::size_t>(prec);
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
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
    bool zero = out.find_first_not_of("0.") == std::string::npos;
    return (neg && !zero ? "-" : "") + out;
}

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

std::string Pad(std::string s, int width, bool left)
{
    if (static_cast<int>(s.size()) >= width)
        return s;
    std::string fill(static_cast<std::size_t>(width) - s.size(), ' ');
    return left ? s + fill : fill + s;
}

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

std::string FormatText(Interpreter& in, const std::string& fmt, const Expr& list)
{
    struct Arg {
        const Type* type;
        Value v;
    };
    std::vector<Arg> args;
    for (std::size_t k = 0; k < list.args.size(); k += 2)
        args.push_back({list.args[k]->type, in.Eval(*list.args[k])});
    std::string out;
    std::size_t next = 0;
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
                n = std::min(n * 10 + (fmt[i++] - '0'), 100000);
                any = true;
            }
            return any;
        };
        int width = 0, prec = -1, n = 0;
        bool left = false;
        std::size_t save = i;
        if (number(n) && i < fmt.size() && fmt[i] == ':') {
            next = static_cast<std::size_t>(n);
            ++i;
        } else {
            i = save;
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
        if (next >= args.size())
            bad(spec);
        const Arg& a = args[next++];
        std::string text;
        switch (conv) {
        case 'd': case 'D': case 'u': case 'U': {
            if (!IsInteger(a.type))
                bad(spec);
            int64_t v = a.v.i;
            if ((conv == 'u' || conv == 'U') && a.type->kind == TypeKind::Integer)
                v = static_cast<uint32_t>(v);
            std::string digits = std::to_string(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
            while (prec > 0 && static_cast<int>(digits.size()) < prec)
                digits.insert(digits.begin(), '0');
            text = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'x': case 'X': {
            if (!IsInteger(a.type))
                bad(spec);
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
            if (prec >= 0 && static_cast<int>(text.size()) > prec)
                text.resize(static_cast<std::size_t>(prec));
            break;
        case 'f': case 'F': case 'n': case 'N': case 'g': case 'G': case 'e': case 'E': {
            if (!IsNumeric(a.type))
                bad(spec);
            double v = a.type->kind == TypeKind::Double ? a.v.d : static_cast<double>(a.v.i);
            if (conv == 'g' || conv == 'G') {
                text = FloatToStr(v);
            } else if (conv == 'e' || conv == 'E') {
                char buf[64];
                auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, prec < 0 ? 14 : std::max(prec - 1, 0));
                std::string s(buf, r.ptr);
                std::size_t ep = s.find('e');
                int ex = std::atoi(s.c_str() + ep + 1);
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
        in.CheckLength(out.size() + text.size() + static_cast<std::size_t>(width));
        out += Pad(std::move(text), width, left);
    }
    return out;
}

// ---- dates -------------------------------------------------------------------------------

const qint64 kDelphiEpoch = QDate(1899, 12, 30).toJulianDay();

double FromQt(const QDateTime& dt)
{
    QTime t = dt.time();
    return static_cast<double>(dt.date().toJulianDay() - kDelphiEpoch) + t.msecsSinceStartOfDay() / 86400000.0;
}

QDate DateOf(double d)
{
    if (!std::isfinite(d) || std::fabs(d) > 3e6)
        ConvertError(A("Ungültiger Datumswert"));
    return QDate::fromJulianDay(kDelphiEpoch + static_cast<qint64>(std::trunc(d)));
}

// Milliseconds of the day.
int TimeOf(double d)
{
    double f = std::fabs(d - std::trunc(d));
    int ms = static_cast<int>(std::llround(f * 86400000.0));
    return std::min(ms, 86399999);
}

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

const char* const kMonths[] = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                               "September", "Oktober", "November", "Dezember"};
const char* const kDays[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};

std::string FormatDate(const std::string& fmt, double value)
{
    QDate date = DateOf(value);
    int ms = TimeOf(value);
    int h = ms / 3600000, n = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    std::string out;
    bool lastWasHour = false;
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    for (std::size_t i = 0; i < fmt.size();) {
        char c = lower(fmt[i]);
        std::size_t run = 1;
        while (i + run < fmt.size() && lower(fmt[i + run]) == c)
            ++run;
        if (fmt[i] == '"' || fmt[i] == '\'') {
            std::size_t end = fmt.find(fmt[i], i + 1);
            if (end == std::string::npos)
                end = fmt.size();
            out += fmt.substr(i + 1, end - i - 1);
            i = std::min(end + 1, fmt.size());
            continue;
        }
        bool hour = false;
        switch (c) {
        case 'y':
            out += run <= 2 ? Two(date.year() % 100) : std::to_string(date.year());
            break;
        case 'm':
            if (lastWasHour && run <= 2) {
                out += run == 1 ? std::to_string(n) : Two(n);
            } else if (run >= 4) {
                out += A(kMonths[date.month() - 1]);
            } else if (run == 3) {
                out += A(kMonths[date.month() - 1]).substr(0, 3);
            } else {
                out += run == 1 ? std::to_string(date.month()) : Two(date.month());
            }
            break;
        case 'd':
            if (run >= 4)
                out += A(kDays[date.dayOfWeek() % 7]);
            else if (run == 3)
                out += A(kDays[date.dayOfWeek() % 7]).substr(0, 2);
            else
                out += run == 1 ? std::to_string(date.day()) : Two(date.day());
            break;
        case 'h':
            out += run == 1 ? std::to_string(h) : Two(h);
            hour = true;
            break;
        case 'n':
            out += run == 1 ? std::to_string(n) : Two(n);
            break;
        case 's':
            out += run == 1 ? std::to_string(s) : Two(s);
            break;
        case 'z': {
            std::string t = std::to_string(z);
            if (run >= 3)
                while (t.size() < 3)
                    t.insert(t.begin(), '0');
            out += t;
            break;
        }
        case '/':
            out.append(run, '.');
            break;
        default:
            out.append(fmt, i, run);
            if (c == ' ' || c == ':')
                hour = lastWasHour && c == ':';
        }
        if (c != ' ')
            lastWasHour = hour;
        i += run;
    }
    return out;
}

void StoreInt(Interpreter& in, const Expr& target, int64_t v)
{
    in.Assign(target, Value::Int(WrapInteger(target.type, v)));
}

} // namespace

std::string FloatToStr(double v)
{
    if (std::isnan(v))
        return "Nan";
    if (std::isinf(v))
        return v > 0 ? "+Inf" : "-Inf";
    if (v == 0)
        return "0";
    char buf[64];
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
    if (ex >= 15 || ex < -5) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(ex);
    } else if (ex >= 0) {
        std::size_t intLen = static_cast<std::size_t>(ex) + 1;
        if (digits.size() <= intLen)
            out = digits + std::string(intLen - digits.size(), '0');
        else
            out = digits.substr(0, intLen) + "." + digits.substr(intLen);
    } else {
        out = "0." + std::string(static_cast<std::size_t>(-ex - 1), '0') + digits;
    }
    return (neg ? "-" : "") + out;
}

int FindBuiltin(const std::string& lowerName)
{
    auto it = BuiltinNames().find(lowerName);
    return it == BuiltinNames().end() ? -1 : it->second;
}

bool CheckBuiltin(int id, std::vector<ExprP>& a, const Type*& result, std::string& error)
{
    result = &kVoidType;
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
        result = (id == bLength || a[0]->type->kind != TypeKind::StaticArray) ? &kIntegerType : &kInt64Type;
        return true;
    case bCopy:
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
        return Count(a, 3, 3, error) && WantVar(a[0], error) && (a[0]->type->kind == TypeKind::String ||
                                                                 (error = Mismatch(&kStringType, a[0]->type), false)) &&
               WantInt(a[1], error) && WantInt(a[2], error);
    case bInsert:
        return Count(a, 3, 3, error) && Want(a[0], &kStringType, error) && WantVar(a[1], error) &&
               (a[1]->type->kind == TypeKind::String || (error = Mismatch(&kStringType, a[1]->type), false)) &&
               WantInt(a[2], error);
    case bSetLength:
        if (!Count(a, 2, 2, error) || !WantVar(a[0], error) || !WantInt(a[1], error))
            return false;
        if (a[0]->type->kind != TypeKind::String && a[0]->type->kind != TypeKind::DynArray) {
            error = "String oder dynamisches Array erwartet";
            return false;
        }
        return true;
    case bStringOfChar:
        if (!Count(a, 2, 2, error) || !Want(a[0], &kCharType, error) || !WantInt(a[1], error))
            return false;
        result = &kStringType;
        return true;
    case bUpperCase: case bLowerCase: case bAnsiUpperCase: case bAnsiLowerCase: case bTrim: case bTrimLeft:
    case bTrimRight:
        return one(&kStringType, &kStringType);
    case bIntToStr:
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
    case bDateToStr:
    case bTimeToStr:
        return one(&kDoubleType, &kStringType);
    case bStrToFloat:
        return one(&kStringType, &kDoubleType);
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
    case bNow:
    case bDate:
    case bTime:
        if (!Count(a, 0, 0, error))
            return false;
        result = &kDoubleType;
        return true;
    case bFormatDateTime:
        if (!Count(a, 2, 2, error) || !Want(a[0], &kStringType, error) || !Want(a[1], &kDoubleType, error))
            return false;
        result = &kStringType;
        return true;
    case bEncodeDate:
        if (!Count(a, 3, 3, error) || !WantInt(a[0], error) || !WantInt(a[1], error) || !WantInt(a[2], error))
            return false;
        result = &kDoubleType;
        return true;
    case bDecodeDate:
        if (!Count(a, 4, 4, error) || !Want(a[0], &kDoubleType, error))
            return false;
        for (int k = 1; k < 4; ++k)
            if (!WantVar(a[static_cast<std::size_t>(k)], error) || !WantInt(a[static_cast<std::size_t>(k)], error))
                return false;
        return true;
    case bDayOfWeek:
        return one(&kDoubleType, &kIntegerType);
    case bAssigned:
        if (!Count(a, 1, 1, error))
            return false;
        if (a[0]->type->kind != TypeKind::Class && a[0]->type->kind != TypeKind::DynArray) {
            error = "Objekt erwartet";
            return false;
        }
        result = &kBooleanType;
        return true;
    }
    error = "unbekannt";
    return false;
}

Value RunBuiltin(Interpreter& in, const Expr& e)
{
    const auto& a = e.args;
    switch (e.id) {
    case bLength:
    case bHigh:
    case bLow: {
        const Type* t = a[0]->type;
        Value tmp;
        const Value& v = in.EvalRef(*a[0], tmp);
        int64_t len = t->kind == TypeKind::Char                                        ? 1
                      : t->kind == TypeKind::String                                    ? static_cast<int64_t>(v.s.size())
                      : v.arr                                                          ? static_cast<int64_t>(v.arr->items.size())
                                                                                       : 0;
        if (e.id == bLength)
            return Value::Int(len);
        if (t->kind == TypeKind::StaticArray)
            return Value::Int(e.id == bHigh ? t->hi : t->lo);
        if (IsStringLike(t))
            return Value::Int(e.id == bHigh ? len : 1);
        return Value::Int(e.id == bHigh ? len - 1 : 0);
    }
    case bCopy: {
        Value tmp;
        int64_t index = Int(in, *a[1]);
        int64_t count = a.size() == 3 ? Int(in, *a[2]) : INT64_MAX;
        const std::string& s = in.EvalRef(*a[0], tmp).s;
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
        s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
        return Value();
    }
    case bInsert: {
        std::string sub = Str(in, *a[0]);
        int64_t index = Int(in, *a[2]);
        std::string& s = in.Ref(*a[1])->s;
        in.CheckLength(static_cast<uint64_t>(s.size()) + sub.size());
        index = std::clamp<int64_t>(index, 1, static_cast<int64_t>(s.size()) + 1);
        s.insert(static_cast<std::size_t>(index - 1), sub);
        return Value();
    }
    case bSetLength: {
        int64_t n = std::max<int64_t>(Int(in, *a[1]), 0);
        Value* v = in.Ref(*a[0]);
        if (a[0]->type->kind == TypeKind::String) {
            in.CheckLength(static_cast<uint64_t>(n));
            v->s.resize(static_cast<std::size_t>(n), '\0');
            return Value();
        }
        if (static_cast<uint64_t>(n) > 0x7FFFFFFFu / sizeof(Value))
            throw Fault{&kOutOfMemoryClass, A("Array zu groß")};
        if (!v->arr)
            v->arr = std::make_shared<ArrayData>();
        else if (v->arr.use_count() > 1) // a shared array is copied before it changes size
            v->arr = std::make_shared<ArrayData>(*v->arr);
        const Type* elem = a[0]->type->elem;
        auto& items = v->arr->items;
        if (static_cast<std::size_t>(n) < items.size())
            items.resize(static_cast<std::size_t>(n));
        while (items.size() < static_cast<std::size_t>(n))
            items.push_back(DefaultValue(elem));
        if (n == 0)
            v->arr.reset();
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
        uint64_t u = a[0]->type->kind == TypeKind::Int64 ? static_cast<uint64_t>(v) : static_cast<uint32_t>(v);
        return Value::Str(Hex(u, digits, true));
    }
    case bStrToInt:
    case bStrToIntDef: {
        std::string s = Str(in, *a[0]);
        int64_t v = 0;
        if (ParseInt(s, INT32_MIN, INT32_MAX, v))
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
    case bFormat: {
        std::string fmt = Str(in, *a[0]);
        return Value::Str(FormatText(in, fmt, *a[1]));
    }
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
        uint64_t u = static_cast<uint64_t>(v->i);
        u = e.id == bInc ? u + static_cast<uint64_t>(by) : u - static_cast<uint64_t>(by);
        v->i = WrapInteger(a[0]->type, static_cast<int64_t>(u));
        return Value();
    }
    case bSucc:
    case bPred: {
        int64_t v = Int(in, *a[0]);
        uint64_t u = static_cast<uint64_t>(v) + (e.id == bSucc ? 1 : static_cast<uint64_t>(-1));
        return Value::Int(WrapInteger(a[0]->type->kind == TypeKind::Integer ? &kInt64Type : a[0]->type,
                                      static_cast<int64_t>(u)));
    }
    case bAbs: {
        Value v = in.Eval(*a[0]);
        if (a[0]->type->kind == TypeKind::Double)
            return Value::Dbl(std::fabs(v.d));
        return Value::Int(v.i < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(v.i)) : v.i);
    }
    case bSqr: {
        Value v = in.Eval(*a[0]);
        if (a[0]->type->kind == TypeKind::Double)
            return Value::Dbl(v.d * v.d);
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
        double r = e.id == bTrunc ? std::trunc(v) : std::nearbyint(v);
        if (!std::isfinite(r) || r < -9.2233720368547758e18 || r >= 9.2233720368547758e18)
            throw Fault{&kRangeErrorClass, A("Gleitkommawert außerhalb des Bereichs")};
        return Value::Int(static_cast<int64_t>(r));
    }
    case bOdd: return Value::Int(Int(in, *a[0]) & 1);
    case bNow: return Value::Dbl(FromQt(QDateTime::currentDateTime()));
    case bDate: return Value::Dbl(std::trunc(FromQt(QDateTime::currentDateTime())));
    case bTime: {
        double now = FromQt(QDateTime::currentDateTime());
        return Value::Dbl(now - std::trunc(now));
    }
    case bDateToStr: return Value::Str(FormatDate("dd.mm.yyyy", Dbl(in, *a[0])));
    case bTimeToStr: return Value::Str(FormatDate("hh:nn:ss", Dbl(in, *a[0])));
    case bFormatDateTime: {
        std::string fmt = Str(in, *a[0]);
        return Value::Str(FormatDate(fmt, Dbl(in, *a[1])));
    }
    case bEncodeDate: {
        int64_t y = Int(in, *a[0]), m = Int(in, *a[1]), d = Int(in, *a[2]);
        QDate date(static_cast<int>(std::clamp<int64_t>(y, 0, 9999)), static_cast<int>(std::clamp<int64_t>(m, 0, 13)),
                   static_cast<int>(std::clamp<int64_t>(d, 0, 32)));
        if (y < 1 || y > 9999 || !date.isValid())
            ConvertError(A("Ungültiges Datum"));
        return Value::Dbl(static_cast<double>(date.toJulianDay() - kDelphiEpoch));
    }
    case bDecodeDate: {
        QDate d = DateOf(Dbl(in, *a[0]));
        StoreInt(in, *a[1], d.year());
        StoreInt(in, *a[2], d.month());
        StoreInt(in, *a[3], d.day());
        return Value();
    }
    case bDayOfWeek: return Value::Int(DateOf(Dbl(in, *a[0])).dayOfWeek() % 7 + 1);
    case bAssigned: {
        Value v = in.Eval(*a[0]);
        return Value::Int(a[0]->type->kind == TypeKind::DynArray ? v.arr != nullptr : (v.obj && !v.obj->freed));
    }
    }
    return Value();
}

// ---- classes -------------------------------------------------------------------------------

namespace {
enum Member {
    mFree, mClassName, mMessage, mAdd, mInsert, mDelete, mClear, mIndexOf, mExchange, mSort, mSorted, mCount,
    mStrings, mText, mLoadFromFile, mSaveToFile,
};

ObjectData& Object(Interpreter& in, const Value& v)
{
    if (!v.obj || v.obj->freed)
        in.Raise(&kExceptionClass, "Zugriff auf ein nicht erzeugtes oder freigegebenes Objekt");
    return *v.obj;
}

int CheckedIndex(Interpreter& in, const TStringList& list, int64_t i, bool allowCount = false)
{
    if (i < 0 || i > list.Count() - (allowCount ? 0 : 1))
        throw Fault{&kListErrorClass, A("Listenindex außerhalb des gültigen Bereichs (") + std::to_string(i) + ")"};
    (void)in;
    return static_cast<int>(i);
}
} // namespace

int FindMember(const ClassInfo* cls, const std::string& n)
{
    static const std::unordered_map<std::string, int> list = {
        {"add", mAdd}, {"insert", mInsert}, {"delete", mDelete}, {"clear", mClear}, {"indexof", mIndexOf},
        {"exchange", mExchange}, {"sort", mSort}, {"sorted", mSorted}, {"count", mCount}, {"strings", mStrings},
        {"text", mText}, {"loadfromfile", mLoadFromFile}, {"savetofile", mSaveToFile},
    };
    if (n == "free")
        return mFree;
    if (n == "classname")
        return mClassName;
    if (cls->InheritsFrom(&kExceptionClass))
        return n == "message" ? mMessage : -1;
    if (cls->isList) {
        auto it = list.find(n);
        return it == list.end() ? -1 : it->second;
    }
    return -1;
}

int DefaultMember(const ClassInfo* cls) { return cls->isList ? mStrings : -1; }

bool CheckMember(int id, std::vector<ExprP>& a, const Type*& result, bool& settable, const Type*& valueType,
                 std::string& error)
{
    result = &kVoidType;
    settable = false;
    valueType = nullptr;
    auto prop = [&](const Type* t, bool rw) {
        if (!Count(a, 0, 0, error))
            return false;
        result = t;
        settable = rw;
        valueType = t;
        return true;
    };
    switch (id) {
    case mFree:
    case mClear:
    case mSort:
        return Count(a, 0, 0, error);
    case mClassName: return prop(&kStringType, false);
    case mMessage: return prop(&kStringType, true);
    case mSorted: return prop(&kBooleanType, true);
    case mCount: return prop(&kIntegerType, false);
    case mText: return prop(&kStringType, true);
    case mAdd:
        if (!Count(a, 1, 1, error) || !Want(a[0], &kStringType, error))
            return false;
        result = &kIntegerType;
        return true;
    case mIndexOf:
        if (!Count(a, 1, 1, error) || !Want(a[0], &kStringType, error))
            return false;
        result = &kIntegerType;
        return true;
    case mInsert:
        return Count(a, 2, 2, error) && WantInt(a[0], error) && Want(a[1], &kStringType, error);
    case mDelete:
        return Count(a, 1, 1, error) && WantInt(a[0], error);
    case mExchange:
        return Count(a, 2, 2, error) && WantInt(a[0], error) && WantInt(a[1], error);
    case mStrings:
        if (!Count(a, 1, 1, error) || !WantInt(a[0], error))
            return false;
        result = &kStringType;
        settable = true;
        valueType = &kStringType;
        return true;
    case mLoadFromFile:
    case mSaveToFile:
        return Count(a, 1, 1, error) && Want(a[0], &kStringType, error);
    }
    error = "unbekannt";
    return false;
}

Value RunMember(Interpreter& in, const Expr& e)
{
    Value self = in.Eval(*e.a);
    const auto& a = e.args;
    if (e.id == mFree) {
        if (self.obj) {
            if (self.obj->freed)
                in.Raise(&kExceptionClass, "Objekt wurde bereits freigegeben");
            self.obj->freed = true;
            self.obj->list.reset();
        }
        return Value();
    }
    ObjectData& obj = Object(in, self);
    if (e.id == mClassName)
        return Value::Str(obj.cls->name);
    if (e.id == mMessage)
        return Value::Str(obj.message);
    TStringList& list = *obj.list;
    switch (e.id) {
    case mAdd: {
        std::string s = Str(in, *a[0]);
        in.CheckLength(s.size());
        return Value::Int(list.Add(s));
    }
    case mInsert: {
        int64_t i = Int(in, *a[0]);
        std::string s = Str(in, *a[1]);
        if (list.Sorted())
            throw Fault{&kListErrorClass, A("In eine sortierte Liste kann nicht eingefügt werden")};
        list.Insert(CheckedIndex(in, list, i, true), s);
        return Value();
    }
    case mDelete: list.Delete(CheckedIndex(in, list, Int(in, *a[0]))); return Value();
    case mClear: list.Clear(); return Value();
    case mIndexOf: return Value::Int(list.IndexOf(Str(in, *a[0])));
    case mExchange: {
        int i = CheckedIndex(in, list, Int(in, *a[0]));
        int j = CheckedIndex(in, list, Int(in, *a[1]));
        list.Exchange(i, j);
        return Value();
    }
    case mSort: list.Sort(); return Value();
    case mSorted: return Value::Int(list.Sorted());
    case mCount: return Value::Int(list.Count());
    case mStrings: return Value::Str(list.Get(CheckedIndex(in, list, Int(in, *a[0]))));
    case mText: {
        uint64_t n = 0;
        for (int i = 0; i < list.Count(); ++i)
            n += list.Get(i).size() + 2;
        in.CheckLength(n);
        return Value::Str(list.Text());
    }
    case mLoadFromFile: list.LoadFromFile(Str(in, *a[0])); return Value();
    case mSaveToFile: list.SaveToFile(Str(in, *a[0])); return Value();
    }
    return Value();
}

void SetMember(Interpreter& in, const Expr& target, Value v)
{
    const auto& a = target.args;
    int64_t index = target.id == mStrings ? Int(in, *a[0]) : 0;
    Value self = in.Eval(*target.a);
    ObjectData& obj = Object(in, self);
    switch (target.id) {
    case mMessage: obj.message = std::move(v.s); return;
    case mSorted: obj.list->SetSorted(v.i != 0); return;
    case mText: obj.list->SetText(v.s); return;
    case mStrings: {
        if (obj.list->Sorted())
            throw Fault{&kListErrorClass, "In einer sortierten Liste kann nicht zugewiesen werden"};
        obj.list->Put(CheckedIndex(in, *obj.list, index), v.s);
        return;
    }
    }
}

bool CheckCreate(const ClassInfo* cls, std::vector<ExprP>& args, std::string& error)
{
    if (cls == &kStringsClass || cls == &kObjectClass) {
        error = "Von der Klasse '" + cls->name + "' kann kein Objekt erzeugt werden";
        return false;
    }
    if (cls->isList)
        return Count(args, 0, 0, error);
    return Count(args, 1, 1, error) && Want(args[0], &kStringType, error);
}

Value RunCreate(Interpreter& in, const Expr& e)
{
    auto obj = std::make_shared<ObjectData>();
    obj->cls = e.type->cls;
    if (obj->cls->isList)
        obj->list = std::make_unique<TStringList>();
    else
        obj->message = Str(in, *e.args[0]);
    Value v;
    v.obj = std::move(obj);
    return v;
}

} // namespace script
