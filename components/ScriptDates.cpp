// Date and time routines of the script library.
#include "components/ScriptDates.h"
#include "components/ScriptLibrary.h"
#include "components/ScriptRuntime.h"
#include <QDateTime>
#include <cmath>
#include <unordered_map>

namespace script {
namespace {

// Runs the date and time routines a script can call and does the calendar arithmetic behind them.
// FindDateRoutine turns a name into a number, CheckDateRoutine checks the arguments against
// kSignatures, and RunDateRoutine evaluates them and computes the result, in that order. Values
// are taken apart with SplitOf and CivilOf and rebuilt with DayNumber, TimeValue and Compose;
// Format and the Scanner functions convert to and from text. The runs dIncWeek to dIncMilliSecond,
// dTryStrToDate to dTryStrToDateTime and dStrToDateDef to dStrToDateTimeDef must keep their order,
// since RunDateRoutine subtracts the first enumerator to get an index.
enum DateRoutine {
    dNow, dDate, dTime, dEncodeDate, dDecodeDate, dEncodeTime, dDecodeTime, dTryEncodeDate, dTryEncodeTime,
    dEncodeDateTime, dDecodeDateTime, dIsValidDate, dDayOfWeek, dDayOfTheWeek, dIsLeapYear, dDaysInAMonth,
    dDaysInMonth, dIncMonth, dIncYear, dIncWeek, dIncDay, dIncHour, dIncMinute, dIncSecond, dIncMilliSecond,
    dDaysBetween, dDateOf, dTimeOf, dYearOf, dMonthOf, dDayOf, dHourOf, dMinuteOf, dSecondOf, dMilliSecondOf,
    dCompareDate, dCompareTime, dCompareDateTime, dSameDate, dDateToStr, dTimeToStr, dDateTimeToStr,
    dStrToDate, dStrToTime, dStrToDateTime, dTryStrToDate, dTryStrToTime, dTryStrToDateTime, dStrToDateDef,
    dStrToTimeDef, dStrToDateTimeDef, dFormatDateTime,
};

// The parameter codes of CheckParameters; d is a TDateTime.
const RoutineSignature kSignatures[] = {
    {"now", dNow, 'd', ""},
    {"date", dDate, 'd', ""},
    {"time", dTime, 'd', ""},
    {"encodedate", dEncodeDate, 'd', "iii"},
    {"decodedate", dDecodeDate, '-', "dIII"},
    {"encodetime", dEncodeTime, 'd', "iiii"},
    {"decodetime", dDecodeTime, '-', "dIIII"},
    {"tryencodedate", dTryEncodeDate, 'b', "iiiD"},
    {"tryencodetime", dTryEncodeTime, 'b', "iiiiD"},
    {"encodedatetime", dEncodeDateTime, 'd', "iiiiiii"},
    {"decodedatetime", dDecodeDateTime, '-', "dIIIIIII"},
    {"isvaliddate", dIsValidDate, 'b', "iii"},
    {"dayofweek", dDayOfWeek, 'i', "d"},
    {"dayoftheweek", dDayOfTheWeek, 'i', "d"},
    {"isleapyear", dIsLeapYear, 'b', "i"},
    {"daysinamonth", dDaysInAMonth, 'i', "ii"},
    {"daysinmonth", dDaysInMonth, 'i', "d"},
    {"incmonth", dIncMonth, 'd', "di", 1},
    {"incyear", dIncYear, 'd', "di", 1},
    {"incweek", dIncWeek, 'd', "di", 1},
    {"incday", dIncDay, 'd', "di", 1},
    {"inchour", dIncHour, 'd', "di", 1},
    {"incminute", dIncMinute, 'd', "di", 1},
    {"incsecond", dIncSecond, 'd', "di", 1},
    {"incmillisecond", dIncMilliSecond, 'd', "di", 1},
    {"daysbetween", dDaysBetween, 'i', "dd"},
    {"dateof", dDateOf, 'd', "d"},
    {"timeof", dTimeOf, 'd', "d"},
    {"yearof", dYearOf, 'i', "d"},
    {"monthof", dMonthOf, 'i', "d"},
    {"dayof", dDayOf, 'i', "d"},
    {"hourof", dHourOf, 'i', "d"},
    {"minuteof", dMinuteOf, 'i', "d"},
    {"secondof", dSecondOf, 'i', "d"},
    {"millisecondof", dMilliSecondOf, 'i', "d"},
    {"comparedate", dCompareDate, 'i', "dd"},
    {"comparetime", dCompareTime, 'i', "dd"},
    {"comparedatetime", dCompareDateTime, 'i', "dd"},
    {"samedate", dSameDate, 'b', "dd"},
    {"datetostr", dDateToStr, 's', "d"},
    {"timetostr", dTimeToStr, 's', "d"},
    {"datetimetostr", dDateTimeToStr, 's', "d"},
    {"strtodate", dStrToDate, 'd', "s"},
    {"strtotime", dStrToTime, 'd', "s"},
    {"strtodatetime", dStrToDateTime, 'd', "s"},
    {"trystrtodate", dTryStrToDate, 'b', "sD"},
    {"trystrtotime", dTryStrToTime, 'b', "sD"},
    {"trystrtodatetime", dTryStrToDateTime, 'b', "sD"},
    {"strtodatedef", dStrToDateDef, 'd', "sd"},
    {"strtotimedef", dStrToTimeDef, 'd', "sd"},
    {"strtodatetimedef", dStrToDateTimeDef, 'd', "sd"},
    {"formatdatetime", dFormatDateTime, 's', "sd"},
};

// An integer, so a division by it needs a double on the other side, as in TimeValue; otherwise a
// time of day would come out as 0.
constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kMinDay = -693593; // 01.01.0001
constexpr int64_t kMaxDay = 2958465; // 31.12.9999

// The German settings: short and long date, short and long time.
const char* const kShortDate = "dd.mm.yyyy";
// Format expands these patterns at nesting 1, where "c" and "t" print nothing and five or more "d"
// give just the day name, so they must be spelled with the plain codes.
const char* const kLongDate = "dddd, d. mmmm yyyy";
const char* const kShortTime = "hh:nn";
const char* const kLongTime = "hh:nn:ss";
// Indexed by month - 1, like kShortMonths.
const char* const kMonths[] = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                               "September", "Oktober", "November", "Dezember"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
// Sunday comes first because DayIndex gives 0 for it; kShortDays has the same order.
const char* const kDays[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
const char* const kShortDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

// Being noreturn, it lets callers such as AddMonths go on after a failed check without an else
// branch.
[[noreturn]] void ConvertError(const std::string& message) { throw Fault{&kConvertErrorClass, message}; }

bool IsLeap(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// m must be 1 to 12, as it indexes the table unchecked; callers test it first or take it from
// CivilOf.
int MonthDays(int64_t y, int64_t m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool ValidDate(int64_t y, int64_t m, int64_t d)
{
    // The order matters: m is known to be in range before MonthDays uses it as an index.
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= MonthDays(y, m);
}

bool ValidTime(int64_t h, int64_t n, int64_t s, int64_t ms)
{
    return h >= 0 && h < 24 && n >= 0 && n < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

// Days from 01.03.0000 of the proleptic Gregorian calendar, shifted to the 30.12.1899 epoch.
int64_t DayNumber(int64_t y, int64_t m, int64_t d)
{
    // January and February count as months 10 and 11 of the previous year, which puts the leap day
    // at the end of the counted year. With years from 1 on, y stays at 0 or above, so the
    // divisions below need no care for negative numbers.
    y -= m <= 2;
    int64_t era = y / 400;
    int64_t yoe = y - era * 400;
    // The term (153 * mp + 2) / 5 gives the days before month mp counted from March: 0, 31, 61, 92
    // and so on. December is mp 9 and gives 275, so the 30th is day 304 of the year.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A cycle of 400 years has 146097 days. For 30.12.1899, era 4 gives 584388 and doe is 109511,
    // together 693899, so the result is 0.
    return era * 146097 + doe - 693899;
}

struct Civil {
    int64_t year, month, day;
};

// The inverse of DayNumber. It relies on day being at least kMinDay, which SplitOf guarantees, so
// that z is positive and the divisions round down.
Civil CivilOf(int64_t day)
{
    int64_t z = day + 693899;
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out of doe before dividing by 365, so that the last day of a leap year
    // does not slip into the next one. Day 0 has doe 109511: (109511 - 75 + 2 - 0) / 365 is 299,
    // and with era 4 the year is 1899.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2), m, d};
}

// A date time split into its day and the milliseconds of that day; the time is the fraction's
// magnitude also before the epoch (-1.25 is 29.12.1899 06:00).
struct Split {
    // After SplitOf, day lies in kMinDay to kMaxDay and ms in 0 to kMsPerDay - 1.
    int64_t day;
    int64_t ms;
};

Split SplitOf(double v)
{
    // Rejects NaN, infinities and huge values before the cast to an integer, which would be
    // undefined for them. The slack of one day lets the times of the first and the last day
    // through, as 2958465.5 is noon of 31.12.9999.
    if (!std::isfinite(v) || v < kMinDay - 1 || v > kMaxDay + 1)
        ConvertError(A("Ungültiger Datumswert"));
    double whole = std::trunc(v);
    Split r{static_cast<int64_t>(whole), std::llround(std::fabs(v - whole) * kMsPerDay)};
    // Rounding to milliseconds can fill up the whole day: 1.999999999999 gives day 1 with 86400000
    // ms, which must become day 2 with 0 ms to keep ms below one day.
    if (r.ms >= kMsPerDay) {
        r.ms -= kMsPerDay;
        r.day += v < 0 ? -1 : 1;
    }
    // Tested again because the first check has slack and the carry may have moved the day.
    if (r.day < kMinDay || r.day > kMaxDay)
        ConvertError(A("Ungültiger Datumswert"));
    return r;
}

double TimeValue(int64_t h, int64_t n, int64_t s, int64_t ms)
{
    // Integer arithmetic up to the one division keeps the milliseconds exact: 06:00 is 21600000
    // ms, which gives 0.25.
    return static_cast<double>(((h * 60 + n) * 60 + s) * 1000 + ms) / kMsPerDay;
}

// A date and a time of day put together; before the epoch the time counts away from zero.
double Compose(double date, double time) { return date < 0 ? date - time : date + time; }

double TimePart(double v) { return std::fabs(v - std::trunc(v)); }

double NowValue()
{
    // The clock is read once for both parts; two readings around midnight could join the old day
    // with the new time.
    QDateTime now = QDateTime::currentDateTime();
    QDate d = now.date();
    return static_cast<double>(DayNumber(d.year(), d.month(), d.day())) +
           static_cast<double>(now.time().msecsSinceStartOfDay()) / kMsPerDay;
}

std::string Two(int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Day 0, 30.12.1899, was a Saturday, hence 6. The second "+ 7) % 7" is for days before the epoch,
// where % gives negative results: day -8 gives -2 and then 5, a Friday.
int DayIndex(int64_t day) { return static_cast<int>(((day + 6) % 7 + 7) % 7); } // 0 = Sunday

// Appends t to out as fmt describes it, walking through runs of equal letters without regard to
// case. The codes "c", "t", "ddddd" and "dddddd" call Format again with one of the fixed patterns;
// nesting is 0 for the caller's pattern and 1 inside, which ends the recursion there.
void Format(std::string& out, const std::string& fmt, const Split& t, int nesting)
{
    Civil c = CivilOf(t.day);
    int64_t h = t.ms / 3600000, n = t.ms / 60000 % 60, s = t.ms / 1000 % 60, z = t.ms % 1000;
    auto lower = [](char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch); };
    // word must be given in lower case, as only the pattern's side is lowered. The length test
    // keeps a word cut off at the end of the pattern from being read past it.
    auto startsWith = [&](std::size_t i, const char* word) {
        for (std::size_t k = 0; word[k]; ++k)
            if (i + k >= fmt.size() || lower(fmt[i + k]) != word[k])
                return false;
        return true;
    };
    // With am/pm in the pattern (outside quotes) the hours count from 1 to 12.
    bool twelve = false;
    // This needs a pass of its own because the am/pm mark usually stands behind the hours it
    // changes.
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '"' || fmt[i] == '\'') {
            std::size_t end = fmt.find(fmt[i], i + 1);
            i = end == std::string::npos ? fmt.size() : end;
        } else if (startsWith(i, "am/pm") || startsWith(i, "a/p") || startsWith(i, "ampm")) {
            twelve = true;
        }
    }
    // Hour 0 shows as 12 and 13 as 1. The test for "PM" further down uses h itself, not this
    // value.
    int64_t shownHour = twelve ? (h % 12 == 0 ? 12 : h % 12) : h;
    // An "m" right after an hour (blanks and separators between) means minutes.
    bool afterHour = false;
    for (std::size_t i = 0; i < fmt.size();) {
        char raw = fmt[i];
        char ch = lower(raw);
        std::size_t run = 1;
        while (i + run < fmt.size() && lower(fmt[i + run]) == ch)
            ++run;
        if (raw == '"' || raw == '\'') {
            // A quote without its partner takes the rest of the pattern as literal text. The
            // continue below leaves afterHour alone, so in "hh 'Uhr' mm" the "mm" still means
            // minutes.
            std::size_t end = fmt.find(raw, i + 1);
            if (end == std::string::npos)
                end = fmt.size();
            out.append(fmt, i + 1, end - i - 1);
            i = std::min(end + 1, fmt.size());
            continue;
        }
        // The case of the first letter picks the case of the mark, "am/pm" giving "pm" and "AM/PM"
        // giving "PM", while "ampm" gives capitals either way. An "a" that starts none of the
        // three words is copied as it stands.
        if (ch == 'a') {
            bool pm = h >= 12;
            if (startsWith(i, "am/pm")) {
                out += pm ? (raw == 'a' ? "pm" : "PM") : (raw == 'a' ? "am" : "AM");
                i += 5;
            } else if (startsWith(i, "a/p")) {
                out += pm ? (raw == 'a' ? "p" : "P") : (raw == 'a' ? "a" : "A");
                i += 3;
            } else if (startsWith(i, "ampm")) {
                out += pm ? "PM" : "AM";
                i += 4;
            } else {
                out += raw;
                ++i;
            }
            continue;
        }
        bool hour = false;
        switch (ch) {
        case 'y':
            if (run <= 2) {
                out += Two(c.year % 100);
            } else {
                std::string y = std::to_string(c.year);
                // Three or more "y" print at least four digits, so the year 987 becomes "0987".
                out += std::string(4 - std::min<std::size_t>(y.size(), 4), '0') + y;
            }
            break;
        case 'm':
            // Right after an hour, one or two "m" are minutes: "hh:mm" at 09:05 gives "09:05".
            // Three or more are a month name wherever they stand.
            if (afterHour && run <= 2)
                out += run == 1 ? std::to_string(n) : Two(n);
            else if (run >= 4)
                out += A(kMonths[c.month - 1]);
            else if (run == 3)
                out += A(kShortMonths[c.month - 1]);
            else
                out += run == 1 ? std::to_string(c.month) : Two(c.month);
            break;
        case 'd':
            if (run >= 6 && nesting == 0)
                Format(out, kLongDate, t, 1);
            else if (run == 5 && nesting == 0)
                Format(out, kShortDate, t, 1);
            else if (run >= 4)
                out += A(kDays[DayIndex(t.day)]);
            else if (run == 3)
                out += A(kShortDays[DayIndex(t.day)]);
            else
                out += run == 1 ? std::to_string(c.day) : Two(c.day);
            break;
        case 'c':
            if (nesting == 0) {
                Format(out, kShortDate, t, 1);
                if (t.ms >= 1000) { // a time of milliseconds only is not shown
                    out += ' ';
                    Format(out, kLongTime, t, 1);
                }
            }
            break;
        case 't':
            if (nesting == 0)
                for (std::size_t k = 0; k < run; k += 2)
                    Format(out, run - k >= 2 ? kLongTime : kShortTime, t, 1);
            break;
        case 'h':
            out += run == 1 ? std::to_string(shownHour) : Two(shownHour);
            hour = true;
            break;
        case 'n':
            out += run == 1 ? std::to_string(n) : Two(n);
            break;
        case 's':
            out += run == 1 ? std::to_string(s) : Two(s);
            break;
        case 'z': {
            std::string digits = std::to_string(z);
            if (run >= 3)
                digits.insert(0, 3 - digits.size(), '0');
            out += digits;
            break;
        }
        case '/':
            out.append(run, '.');
            break;
        default:
            out.append(fmt, i, run);
        }
        // Blanks and colons keep the state of the run before them; another run sets it anew. In
        // "hh:mm dd.mm" the first "mm" is minutes and the second, after "dd" and the dot, the
        // month.
        if (ch != ' ' && ch != ':')
            afterHour = hour;
        i += run;
    }
}

// ---- reading dates and times ----------------------------------------------------------------

struct Scanner {
    // A reference, so the text must outlive the scanner.
    const std::string& s;
    std::size_t i = 0;
    void Blanks()
    {
        while (i < s.size() && s[i] == ' ')
            ++i;
    }
    // Stops after maxDigits digits and leaves the others for the next call, which also keeps v
    // from overflowing. Without a digit it returns false with v at 0.
    bool Number(int64_t& v, int maxDigits = 4)
    {
        Blanks();
        std::size_t start = i;
        v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && static_cast<int>(i - start) < maxDigits)
            v = v * 10 + (s[i++] - '0');
        return i > start;
    }
    bool Accept(char c)
    {
        // Blanks are skipped even when c does not follow; the readers here skip them anyway.
        Blanks();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool AtEnd()
    {
        Blanks();
        return i >= s.size();
    }
};

int64_t CurrentYear() { return QDate::currentDate().year(); }

// "d.m.yyyy", "d.m.yy" (the year within 50 years of this one) or "d.m" (this year).
bool ScanDate(Scanner& sc, double& out)
{
    int64_t d = 0, m = 0, y = 0;
    if (!sc.Number(d, 2) || !sc.Accept('.') || !sc.Number(m, 2))
        return false;
    std::size_t save = sc.i;
    if (sc.Accept('.')) {
        std::size_t digitsAt = sc.i;
        sc.Blanks();
        // Measured behind the blanks, so that "5.3. 24" counts two digits for the year and not
        // three characters.
        digitsAt = sc.i;
        if (sc.Number(y)) {
            if (sc.i - digitsAt <= 2) {
                // Two digits fall into the hundred years that begin at window. If this year were
                // 2024, window would be 1974: 80 becomes 1980, while 30 first becomes 1930 and
                // then 2030. A year written with three or four digits is taken as it is.
                int64_t window = CurrentYear() - 50;
                y += window / 100 * 100;
                if (y < window)
                    y += 100;
            }
        } else {
            y = CurrentYear(); // "5.3." is the fifth of March of this year
        }
    } else {
        sc.i = save;
        y = CurrentYear();
    }
    if (!ValidDate(y, m, d))
        return false;
    out = static_cast<double>(DayNumber(y, m, d));
    return true;
}

// "h:n", "h:n:s", "h:n:s.z", each with an optional "am" or "pm".
bool ScanTime(Scanner& sc, double& out)
{
    int64_t h = 0, n = 0, s = 0, z = 0;
    if (!sc.Number(h, 2) || !sc.Accept(':') || !sc.Number(n, 2))
        return false;
    if (sc.Accept(':')) {
        if (!sc.Number(s, 2))
            return false;
        // The digits are a number of milliseconds and not a decimal fraction: ".5" means 5 ms. A
        // dot without digits makes the time invalid.
        if (sc.Accept('.') && !sc.Number(z, 3))
            return false;
    }
    sc.Blanks();
    if (sc.i + 1 < sc.s.size()) {
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "PM" and "pm" both
        // match.
        char a = static_cast<char>(sc.s[sc.i] | 0x20), b = static_cast<char>(sc.s[sc.i + 1] | 0x20);
        if ((a == 'a' || a == 'p') && b == 'm') {
            // With am or pm the hour must be 1 to 12. The modulo handles 12 itself: 12 am becomes
            // 0 and 12 pm becomes 12.
            if (h < 1 || h > 12)
                return false;
            h = h % 12 + (a == 'p' ? 12 : 0);
            sc.i += 2;
        }
    }
    if (!ValidTime(h, n, s, z))
        return false;
    out = TimeValue(h, n, s, z);
    return true;
}

enum class Read { Date, Time, DateTime };
// The routines come in threes: date, time, date and time.
Read Reading(int k) { return k == 0 ? Read::Date : k == 1 ? Read::Time : Read::DateTime; }

// The whole text must be used up, apart from blanks. When a time is followed by other text, out
// has already been set although the result is false, so callers must not use it then.
bool ParseDateTime(const std::string& text, Read what, double& out)
{
    Scanner sc{text};
    double date = 0, time = 0;
    if (what == Read::Time)
        return ScanTime(sc, out) && sc.AtEnd();
    // Without a dot there can be no date, so "12:30" is read as a time alone and yields a value on
    // day 0.
    if (what == Read::DateTime && text.find('.') == std::string::npos)
        return ScanTime(sc, out) && sc.AtEnd();
    if (!ScanDate(sc, date))
        return false;
    // The time is optional: "5.3.2024" leaves time at 0, which means midnight.
    if (what == Read::DateTime && !sc.AtEnd() && !ScanTime(sc, time))
        return false;
    if (!sc.AtEnd())
        return false;
    out = Compose(date, time);
    return true;
}

double ReadOrFail(const std::string& text, Read what)
{
    double v = 0;
    if (!ParseDateTime(text, what, v))
        ConvertError("'" + text + (what == Read::Date   ? A("' ist kein gültiges Datum")
                                   : what == Read::Time ? A("' ist keine gültige Zeit")
                                                        : A("' ist kein gültiges Datum mit Zeit")));
    return v;
}

double EncodeOrFail(int64_t y, int64_t m, int64_t d)
{
    if (!ValidDate(y, m, d))
        ConvertError(A("Ungültiges Argument für die Datumskodierung"));
    return static_cast<double>(DayNumber(y, m, d));
}

double TimeOrFail(int64_t h, int64_t n, int64_t s, int64_t ms)
{
    if (!ValidTime(h, n, s, ms))
        ConvertError(A("Ungültiges Argument für die Zeitkodierung"));
    return TimeValue(h, n, s, ms);
}

// The date moved by whole months; a day past the new month's end becomes its last day.
double AddMonths(double v, int64_t months)
{
    Split t = SplitOf(v);
    Civil c = CivilOf(t.day);
    // Months counted from year 0 make the carry between years plain division. 31.01.2023 moved by
    // 1 gives 24277, thus year 2023, month 2, and the day is cut from 31 to 28.
    int64_t total = c.year * 12 + (c.month - 1) + months;
    int64_t y = total / 12, m = total % 12 + 1;
    // Must come before MonthDays: a negative total gives a month outside 1 to 12, but its year is
    // below 1 and ends here.
    if (y < 1 || y > 9999)
        ConvertError(A("Ungültiger Datumswert"));
    int64_t d = std::min<int64_t>(c.day, MonthDays(y, m));
    return Compose(static_cast<double>(DayNumber(y, m, d)), static_cast<double>(t.ms) / kMsPerDay);
}

// v moved by count units of unitDays. A date time before the epoch, d.f, stands for the day d and
// the time f, so its point on the time line is d + f.
double AddTime(double v, int64_t count, double unitDays)
{
    if (v >= 0)
        return v + static_cast<double>(count) * unitDays;
    // For -1.25 moved by 12 hours, the point is -1 + 0.25 + 0.5 = -0.25. Its floor is day -1 with
    // the time 0.75, which Compose writes as -1.75, 29.12.1899 18:00.
    Split t = SplitOf(v);
    double point = static_cast<double>(t.day) + static_cast<double>(t.ms) / kMsPerDay +
                   static_cast<double>(count) * unitDays;
    double day = std::floor(point);
    return Compose(day, point - day);
}

int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

void StoreInt(Interpreter& in, const Expr& target, int64_t v)
{
    in.Assign(target, Value::Int(WrapInteger(target.type, v)));
}

const RoutineSignature& SignatureOf(int id)
{
    for (const RoutineSignature& s : kSignatures)
        if (s.id == id)
            return s;
    // An unknown id gets the first entry, so callers must pass a number that FindDateRoutine gave
    // out, less kDateRoutineBase.
    return kSignatures[0];
}

} // namespace

std::string FormatDateTime(const std::string& fmt, double value)
{
    std::string out;
    // An empty pattern means "c", date and time. SplitOf raises the conversion error for a value
    // outside the calendar.
    Format(out, fmt.empty() ? "c" : fmt, SplitOf(value), 0);
    return out;
}

int FindDateRoutine(const std::string& lowerName)
{
    // Built from kSignatures on the first call and kept. A new routine therefore needs its table
    // entry, its enumerator and its case in RunDateRoutine.
    static const std::unordered_map<std::string, int> names = [] {
        std::unordered_map<std::string, int> m;
        for (const RoutineSignature& s : kSignatures)
            m.emplace(s.name, s.id);
        return m;
    }();
    auto it = names.find(lowerName);
    return it == names.end() ? -1 : it->second + kDateRoutineBase;
}

bool CheckDateRoutine(int id, std::vector<ExprP>& args, const Type*& result, std::string& error)
{
    const RoutineSignature& sig = SignatureOf(id - kDateRoutineBase);
    // On failure result stays untouched.
    if (!CheckParameters(sig.params, sig.optional, args, error))
        return false;
    result = ResultOfCode(sig.result);
    return true;
}

Value RunDateRoutine(Interpreter& in, const Expr& e)
{
    const auto& a = e.args;
    // Each call of I, D or S evaluates the script expression again, with its side effects. The
    // cases therefore evaluate an argument once, and read several into locals, since C++ leaves
    // the order of evaluation among a function's arguments open.
    auto I = [&](std::size_t k) { return in.Eval(*a[k]).i; };
    auto D = [&](std::size_t k) { return in.Eval(*a[k]).d; };
    auto S = [&](std::size_t k) { return in.Eval(*a[k]).s; };
    // The count may be left out of the Inc routines and is 1 then, matching the optional parameter
    // in kSignatures.
    auto By = [&]() { return a.size() > 1 ? I(1) : 1; };
    auto Bool = [](bool b) { return Value::Int(b ? 1 : 0); };
    // The target is assigned on success alone; after a failure the script's variable keeps its old
    // value and the result is 0.
    auto Try = [&](bool ok, double v, const Expr& target) {
        if (ok)
            in.Assign(target, Value::Dbl(v));
        return Value::Int(ok ? 1 : 0);
    };
    int routine = e.id - kDateRoutineBase;
    switch (static_cast<DateRoutine>(routine)) {
    case dNow: return Value::Dbl(NowValue());
    case dDate: return Value::Dbl(std::trunc(NowValue()));
    case dTime: return Value::Dbl(TimePart(NowValue()));
    case dEncodeDate: {
        int64_t y = I(0), m = I(1), d = I(2);
        return Value::Dbl(EncodeOrFail(y, m, d));
    }
    case dDecodeDate:
    case dDecodeDateTime: {
        Split t = SplitOf(D(0));
        Civil c = CivilOf(t.day);
        int64_t parts[] = {c.year, c.month, c.day, t.ms / 3600000, t.ms / 60000 % 60, t.ms / 1000 % 60, t.ms % 1000};
        // The number of arguments decides how many parts are stored: three for decodedate and all
        // seven for decodedatetime. The value is split before the first store, so one of the
        // targets may also be the variable it came from.
        for (std::size_t k = 1; k < a.size(); ++k)
            StoreInt(in, *a[k], parts[k - 1]);
        return Value();
    }
    case dEncodeTime: {
        int64_t h = I(0), n = I(1), s = I(2), ms = I(3);
        return Value::Dbl(TimeOrFail(h, n, s, ms));
    }
    case dDecodeTime: {
        Split t = SplitOf(D(0));
        int64_t parts[] = {t.ms / 3600000, t.ms / 60000 % 60, t.ms / 1000 % 60, t.ms % 1000};
        for (std::size_t k = 1; k < a.size(); ++k)
            StoreInt(in, *a[k], parts[k - 1]);
        return Value();
    }
    case dTryEncodeDate: {
        int64_t y = I(0), m = I(1), d = I(2);
        bool ok = ValidDate(y, m, d);
        return Try(ok, ok ? static_cast<double>(DayNumber(y, m, d)) : 0, *a[3]);
    }
    case dTryEncodeTime: {
        int64_t h = I(0), n = I(1), s = I(2), ms = I(3);
        bool ok = ValidTime(h, n, s, ms);
        return Try(ok, ok ? TimeValue(h, n, s, ms) : 0, *a[4]);
    }
    case dEncodeDateTime: {
        int64_t v[7];
        for (std::size_t k = 0; k < 7; ++k)
            v[k] = I(k);
        // All seven arguments are evaluated before the first check, and a bad date is reported
        // before a bad time.
        double date = EncodeOrFail(v[0], v[1], v[2]);
        return Value::Dbl(Compose(date, TimeOrFail(v[3], v[4], v[5], v[6])));
    }
    case dIsValidDate: {
        int64_t y = I(0), m = I(1), d = I(2);
        return Bool(ValidDate(y, m, d));
    }
    // Sunday is 1 and Saturday 7 here. The next case counts from Monday as 1, so Sunday becomes (0
    // + 6) % 7 + 1 = 7.
    case dDayOfWeek: return Value::Int(DayIndex(SplitOf(D(0)).day) + 1);
    case dDayOfTheWeek: return Value::Int((DayIndex(SplitOf(D(0)).day) + 6) % 7 + 1);
    case dIsLeapYear: return Bool(IsLeap(I(0)));
    case dDaysInAMonth: {
        int64_t y = I(0), m = I(1);
        // MonthDays would index outside its table otherwise. The year needs no limit here.
        if (m < 1 || m > 12)
            ConvertError(A("Ungültiger Monat"));
        return Value::Int(MonthDays(y, m));
    }
    case dDaysInMonth: {
        Civil c = CivilOf(SplitOf(D(0)).day);
        return Value::Int(MonthDays(c.year, c.month));
    }
    case dIncMonth: {
        double v = D(0);
        return Value::Dbl(AddMonths(v, By()));
    }
    case dIncYear: {
        double v = D(0);
        // Going by months handles the leap day: 29.02.2024 moved by one year is 28.02.2025.
        return Value::Dbl(AddMonths(v, By() * 12));
    }
    case dIncWeek:
    case dIncDay:
    case dIncHour:
    case dIncMinute:
    case dIncSecond:
    case dIncMilliSecond: {
        // In the order of the enumerators from dIncWeek on, as the index below is their distance
        // from it.
        static const double units[] = {7, 1, 1.0 / 24, 1.0 / 1440, 1.0 / 86400, 1.0 / kMsPerDay};
        double v = D(0);
        double result = AddTime(v, By(), units[routine - dIncWeek]);
        // Called for its range check alone: a result outside the years 1 to 9999 raises the
        // conversion error.
        SplitOf(result);
        return Value::Dbl(result);
    }
    case dDaysBetween: {
        double x = D(0), y = D(1);
        // Half a millisecond is added before cutting, so a difference of 2.999999999999 that
        // stands for three days counts as 3, while 1.5 days still count as 1.
        return Value::Int(static_cast<int64_t>(std::trunc(std::fabs(x - y) + 0.5 / kMsPerDay)));
    }
    case dDateOf: return Value::Dbl(static_cast<double>(SplitOf(D(0)).day));
    case dTimeOf: return Value::Dbl(static_cast<double>(SplitOf(D(0)).ms) / kMsPerDay);
    case dYearOf: return Value::Int(CivilOf(SplitOf(D(0)).day).year);
    case dMonthOf: return Value::Int(CivilOf(SplitOf(D(0)).day).month);
    case dDayOf: return Value::Int(CivilOf(SplitOf(D(0)).day).day);
    case dHourOf: return Value::Int(SplitOf(D(0)).ms / 3600000);
    case dMinuteOf: return Value::Int(SplitOf(D(0)).ms / 60000 % 60);
    case dSecondOf: return Value::Int(SplitOf(D(0)).ms / 1000 % 60);
    case dMilliSecondOf: return Value::Int(SplitOf(D(0)).ms % 1000);
    case dCompareDate: {
        Split x = SplitOf(D(0)), y = SplitOf(D(1));
        return Value::Int(x.day < y.day ? -1 : x.day > y.day ? 1 : 0);
    }
    case dCompareTime: {
        Split x = SplitOf(D(0)), y = SplitOf(D(1));
        return Value::Int(x.ms < y.ms ? -1 : x.ms > y.ms ? 1 : 0);
    }
    case dCompareDateTime: {
        double x = D(0), y = D(1);
        // Values less than half a millisecond apart are equal, which hides the rounding errors of
        // date arithmetic.
        return Value::Int(std::fabs(x - y) < 0.5 / kMsPerDay ? 0 : Sign(x - y));
    }
    case dSameDate: {
        double x = D(0), y = D(1);
        return Bool(SplitOf(x).day == SplitOf(y).day);
    }
    case dDateToStr: return Value::Str(FormatDateTime("ddddd", D(0)));
    case dTimeToStr: return Value::Str(FormatDateTime("tt", D(0)));
    case dDateTimeToStr: return Value::Str(FormatDateTime("c", D(0)));
    case dStrToDate: return Value::Dbl(ReadOrFail(S(0), Read::Date));
    case dStrToTime: return Value::Dbl(ReadOrFail(S(0), Read::Time));
    case dStrToDateTime: return Value::Dbl(ReadOrFail(S(0), Read::DateTime));
    case dTryStrToDate:
    case dTryStrToTime:
    case dTryStrToDateTime: {
        double v = 0;
        bool ok = ParseDateTime(S(0), Reading(routine - dTryStrToDate), v);
        return Try(ok, v, *a[1]);
    }
    case dStrToDateDef:
    case dStrToTimeDef:
    case dStrToDateTimeDef: {
        std::string text = S(0);
        // The default is evaluated even when the text turns out to be valid.
        double def = D(1), v = 0;
        return Value::Dbl(ParseDateTime(text, Reading(routine - dStrToDateDef), v) ? v : def);
    }
    case dFormatDateTime: {
        std::string fmt = S(0);
        std::string text = FormatDateTime(fmt, D(1));
        // The length is checked before the text becomes a script value.
        in.CheckLength(text.size());
        return Value::Str(std::move(text));
    }
    }
    return Value();
}

} // namespace script
