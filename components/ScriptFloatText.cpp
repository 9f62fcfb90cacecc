// Str and FloatToStrF of reals.
#include "components/ScriptFloatText.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace script {
namespace {

// Writes Doubles as text, starting from 17 significant decimal digits. StrReal is the base: it
// gets the digits from DigitsOf and lays them out with TryFixed or, failing that, Exponential.
// FloatToStrF edits the text StrReal returns: it shortens the exponent, groups thousands and
// places the sign and the currency. General and Exponent find their way by the positions of the
// point and the "E", so a change to the layout in Exponential affects them too.
constexpr int kDigits = 17;      // significant digits a Double is written with
constexpr int kExpDigits = 3;    // digits of the exponent at least
constexpr std::size_t kMaxWidth = 255;
constexpr char kDecimal = '.', kThousands = ',';
// The currency as a German user writes it: "1.50 €" and "-1.50 €" (the euro sign in Windows-1252).
const char* const kCurrency = "\x80";
constexpr int kCurrencyDecimals = 2;

// The digits of |v| without trailing zeros, the value being 0.ddd * 10^dot.
struct Decimal {
    std::string digits;
    // 123.45 has the digits "12345" and dot 3, 0.00123 has "123" and dot -2. Zero has no digits at
    // all.
    int dot = 0;
};

// a must be finite and not negative; StrReal deals with the sign, NaN and infinities first.
Decimal DigitsOf(double a)
{
    Decimal r;
    if (a == 0)
        return r;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, kDigits - 1);
    std::string s(buf, res.ptr);
    std::size_t e = s.find('e');
    r.digits = s.substr(0, 1) + s.substr(2, e - 2);
    // The scientific form has one digit before the point and Decimal has none, hence the 1:
    // 1.2345e+02 gives dot 3.
    r.dot = std::atoi(s.c_str() + e + 1) + 1;
    while (!r.digits.empty() && r.digits.back() == '0')
        r.digits.pop_back();
    return r;
}

// Cuts the digits to n, rounding half up; a run of nines after a 4 that ends in 8 or 9 counts as a
// half, since it only stands for the binary value's shortfall. Gives 1 when a digit was carried
// out in front.
int RoundDigits(std::string& d, std::size_t n)
{
    if (n >= d.size())
        return 0;
    int round = d[n] - '0';
    std::size_t have = d.size();
    // 1.005 is stored slightly too small and has the digits 10049999999999999. Cut to 3 digits,
    // the 4 is followed by nines up to the last place but one, so it rounds up and gives 1.01
    // instead of 1.00.
    if (round == 4 && n + 3 < have && d[have - 2] >= '8') {
        std::size_t i = have - 2;
        do
            --i;
        while (i != n && d[i] == '9');
        if (i == n)
            round = 9;
    }
    d.resize(n);
    if (round < 5)
        return 0;
    // A 9 that takes the carry would become 0 and is dropped as a trailing zero, so "1299" cut to
    // 3 digits gives "13".
    for (std::size_t k = n; k > 0; --k) {
        if (d[k - 1] < '9') {
            ++d[k - 1];
            d.resize(k);
            return 0;
        }
    }
    // Every kept digit was a 9, or none was kept. 9.99 cut to one digit becomes "1", and the
    // caller adds the 1 returned to dot, which makes it 10.
    d = "1";
    return 1;
}

// Never shortens s; a negative width counts as 0.
std::string PadLeft(std::string s, int width)
{
    std::size_t w = static_cast<std::size_t>(std::max(width, 0));
    w = std::min(w, kMaxWidth);
    if (s.size() < w)
        s.insert(0, w - s.size(), ' ');
    return s;
}

// Returns false without touching out when the text would be longer than kMaxWidth. A value rounded
// to zero keeps its minus here, and FloatToStrF removes it later.
bool TryFixed(bool minus, Decimal d, int minWidth, int frac, std::string& out)
{
    // The number of digits that remain with frac decimals. Below 0 the value is too small to reach
    // even the rounding place: 0.001 with one decimal gives -1 and becomes zero.
    int cut = d.dot + frac;
    if (cut < 0)
        d.digits.clear();
    else if (static_cast<std::size_t>(cut) < d.digits.size())
        d.dot += RoundDigits(d.digits, static_cast<std::size_t>(cut));
    int have = static_cast<int>(d.digits.size());
    int before = 0, beforePad = 0;
    if (d.dot <= 0 || have == 0) {
        beforePad = 1;
    } else if (d.dot > have) {
        before = have;
        beforePad = d.dot - have;
    } else {
        before = d.dot;
    }
    // Zeros between the point and the first digit: 0.00123 has dot -2 and gets two of them.
    int afterPad = std::min(d.dot < 0 ? -d.dot : 0, frac);
    int after = have - before;
    int tail = frac - after - afterPad;
    std::size_t len = (minus ? 1u : 0u) + static_cast<std::size_t>(before + beforePad) +
                      (frac > 0 ? static_cast<std::size_t>(afterPad + after + tail + 1) : 0u);
    if (len > kMaxWidth)
        return false;
    std::string s = minus ? "-" : "";
    s += d.digits.substr(0, static_cast<std::size_t>(before));
    s.append(static_cast<std::size_t>(beforePad), '0');
    if (frac != 0) {
        s += '.';
        s.append(static_cast<std::size_t>(afterPad), '0');
        s += d.digits.substr(static_cast<std::size_t>(before));
        s.append(static_cast<std::size_t>(std::max(tail, 0)), '0');
    }
    out = PadLeft(std::move(s), minWidth);
    return true;
}

// sci is the number of digits to write and must be at least 1. A positive number starts with a
// blank in the place of the sign: 1234.5 with 5 digits gives " 1.2345E+003".
std::string Exponential(bool minus, Decimal d, int sci, int minWidth)
{
    if (d.digits.size() > static_cast<std::size_t>(sci))
        d.dot += RoundDigits(d.digits, static_cast<std::size_t>(sci));
    int exp = d.digits.empty() ? 0 : d.dot - 1;
    std::string s(1, minus ? '-' : ' ');
    s += d.digits.empty() ? '0' : d.digits[0];
    if (sci > 1)
        s += '.';
    std::string rest = d.digits.size() > 1 ? d.digits.substr(1, static_cast<std::size_t>(sci - 1)) : "";
    rest.resize(static_cast<std::size_t>(sci - 1), '0');
    s += rest;
    std::string e = std::to_string(std::abs(exp));
    if (e.size() < static_cast<std::size_t>(kExpDigits))
        e.insert(0, static_cast<std::size_t>(kExpDigits) - e.size(), '0');
    s += std::string("E") + (exp < 0 ? '-' : '+') + e;
    return PadLeft(std::move(s), minWidth);
}

// The formats take the text of Str without its leading blanks.
void DropLeadingBlanks(std::string& s)
{
    std::size_t k = s.find_first_not_of(' ');
    s.erase(0, k == std::string::npos ? s.size() : k);
}

// "-0.00" and its kin lose the sign (with ffCurrency it is only told, the caller placing the sign).
bool IsNegativeZero(std::string& s, bool currency)
{
    bool zero = false;
    // Without currency the caller must have seen the minus in s[0], which is skipped and, for a
    // zero, erased. With currency the sign is already gone, so the scan starts at 0.
    for (std::size_t i = currency ? 0 : 1; i < s.size(); ++i) {
        char c = s[i];
        zero = c == '0' || c == kDecimal || c == 'E' || c == '+' || c == kThousands;
        if (!zero)
            break;
    }
    if (zero && !currency)
        s.erase(0, 1);
    return zero;
}

// Thousands separators into the integer part (none straight after a minus when skipAfterMinus).
void GroupThousands(std::string& s, bool skipAfterMinus)
{
    std::size_t dot = s.find(kDecimal);
    // p is a position counted from 1, and the work goes from right to left so that insertions do
    // not shift the places still to come. "1234567.00" starts with p = 5, then 2, and gives
    // "1,234,567.00".
    long p = static_cast<long>(dot == std::string::npos ? s.size() + 1 : dot + 1) - 3;
    while (p > 1) {
        if (!skipAfterMinus || s[static_cast<std::size_t>(p - 2)] != '-')
            s.insert(static_cast<std::size_t>(p - 1), 1, kThousands);
        p -= 3;
    }
}

// ffGeneral: the exponent form of Str made as short as the value allows.
std::string General(double v, int precision)
{
    if (precision == -1 || precision > kDigits)
        precision = kDigits;
    // Sign, point, "E", exponent sign and three exponent digits take 7 characters, so this width
    // makes StrReal write precision digits, though at least 2.
    std::string r = StrReal(v, precision + 7, -1);
    DropLeadingBlanks(r);
    std::size_t p = r.find(kDecimal);
    if (p == std::string::npos)
        return r; // Nan, Inf
    std::size_t pe = r.find('E');
    if (pe == std::string::npos)
        return r;
    int exponent = std::atoi(r.c_str() + pe + 2);
    if (r[pe + 1] == '-')
        exponent = -exponent;
    // The point stands p characters in and the "E" precision places after it, so plain notation is
    // used for exponents from -5 to precision - 1.
    if (static_cast<long>(p) + exponent < static_cast<long>(pe) && exponent > -6) {
        r.resize(pe);
        if (exponent >= 0) {
            // Moves the point to the right by shifting digits over it: "1.2345" with exponent 3
            // becomes "1234.5".
            for (int q = 0; q < exponent; ++q, ++p)
                r[p] = r[p + 1];
            r[p] = kDecimal;
            std::size_t i = r[0] == '-' ? 1 : 0;
            while (r[i] == '0' && i + 1 < r.size() && r[i + 1] != kDecimal)
                r.erase(i, 1);
        } else {
            std::size_t k = static_cast<std::size_t>(-exponent);
            // "1.23" with exponent -3 becomes "0001.23"; the steps below turn this into "0.01123"
            // and finally "0.00123".
            r.insert(p - 1, k, '0');
            r[p + k] = r[p + k - 1]; // the leading digit behind the point
            r[p] = kDecimal;
            // With exponent -1 this place is the point just written, which must stay.
            if (exponent != -1)
                r[p + k - 1] = '0';
        }
        std::size_t q = r.size();
        // The point is still there and stops the loop, so the zeros of "12340." survive.
        while (q > 0 && r[q - 1] == '0')
            --q;
        if (q > 0 && r[q - 1] == kDecimal)
            --q;
        if (q == 0 || (q == 1 && r[0] == '-'))
            return "0";
        r.resize(q);
        return r;
    }
    while (pe > 0 && r[pe - 1] == '0')
        r.erase(--pe, 1);
    if (pe > 0 && r[pe - 1] == kDecimal)
        r.erase(--pe, 1);
    // Drops a plus and steps over a minus, so that in both cases the leading zeros of the exponent
    // follow: "1.5E+020" becomes "1.5E20" and "1.5E-007" becomes "1.5E-7".
    if (r[pe + 1] == '+')
        r.erase(pe + 1, 1);
    else
        ++pe;
    while (pe + 1 < r.size() && r[pe + 1] == '0')
        r.erase(pe + 1, 1);
    return r;
}

std::string Exponent(double v, int precision, int digits)
{
    if (precision == -1 || precision > kDigits)
        precision = kDigits;
    std::string r = StrReal(v, precision + 7, -1);
    DropLeadingBlanks(r);
    std::size_t e = r.find('E');
    if (e == std::string::npos)
        return r;
    std::size_t p = e + 2; // the exponent's first digit
    digits = std::min(digits, 4);
    // The exponent digits beyond those asked for. "E+003" with digits 2 has one too many and
    // becomes "E+03"; with digits 4 it gets a zero in front. Digits other than leading zeros are
    // never cut.
    long excess = static_cast<long>(r.size()) - static_cast<long>(p) - digits;
    if (excess < 0) {
        r.insert(p, static_cast<std::size_t>(std::min<long>(-excess, 4)), '0');
    } else {
        while (excess > 0 && p < r.size() && r[p] == '0') {
            r.erase(p, 1);
            // With digits 0 an exponent of zero vanishes altogether, and the "E" and its sign go
            // with it.
            if (p >= r.size()) {
                r.erase(p - 2, 2);
                break;
            }
            --excess;
        }
    }
    return r;
}

// Changes r in place: a string moved into a parameter here made GCC 12 warn of its buffer as
// uninitialized.
void MakeCurrency(std::string& r)
{
    // The minus is taken off before grouping, so no separator can follow it, and put back unless
    // the amount was rounded to zero.
    bool negative = !r.empty() && r[0] == '-';
    if (negative)
        r.erase(0, 1);
    GroupThousands(r, false);
    if (r.size() > 1 && negative)
        negative = !IsNegativeZero(r, true);
    r = negative ? "-" + r + " " + kCurrency : r + " " + kCurrency;
}

} // namespace

std::string StrReal(double v, int minWidth, int fracDigits)
{
    bool minus = std::signbit(v);
    if (std::isnan(v) || std::isinf(v)) {
        // 24 characters, the length of the exponent form with all 17 digits.
        if (minWidth < 0)
            minWidth = kDigits + kExpDigits + 4;
        std::string s = std::isnan(v) ? "Nan" : minus ? "-Inf" : "+Inf";
        return PadLeft(s, minWidth);
    }
    fracDigits = std::min(fracDigits, 216);
    int sci = kDigits;
    // The digits that fit beside the 7 other characters: width 10 leaves 3, as in " 1.23E+003". A
    // negative width keeps all 17.
    if (minWidth >= 0)
        sci = std::clamp(minWidth - 4 - kExpDigits, 2, kDigits);
    Decimal d = DigitsOf(std::fabs(v));
    if (d.digits.empty())
        d.dot = 1;
    std::string out;
    // A negative fracDigits asks for the exponent form; a fixed text that is too long ends there
    // as well.
    if (fracDigits >= 0 && TryFixed(minus, d, minWidth, fracDigits, out))
        return out;
    return Exponential(minus, d, sci, minWidth);
}

std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits)
{
    std::string r;
    switch (format) {
    case ffGeneral: return General(v, precision);
    case ffExponent: r = Exponent(v, precision, digits); break;
    case ffFixed:
    case ffNumber:
    case ffCurrency:
        if (digits == -1)
            digits = format == ffCurrency ? kCurrencyDecimals : 2;
        digits = std::min(digits, format == ffNumber ? kDigits : 18);
        r = StrReal(v, 0, digits);
        if (format == ffCurrency) {
            MakeCurrency(r);
            return r;
        }
        // The blank appears when StrReal fell back to the exponent form: 1E300 comes as "
        // 1.0E+300".
        if (!r.empty() && r[0] == ' ')
            r.erase(0, 1);
        if (format == ffNumber)
            GroupThousands(r, true);
        break;
    }
    if (r.size() > 1 && r[0] == '-')
        IsNegativeZero(r, false);
    return r;
}

} // namespace script
