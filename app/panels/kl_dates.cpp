// The holiday rules, tested in order so that a later match replaces an earlier one.
#include "app/panels/kl_dates.h"

#include <cmath>

namespace {

// Finds a date's name by running through a table of rules: a fixed month and day, or a distance in
// days from Easter Sunday or the first Sunday of Advent. SetDate works out these two anchors when
// the year changes, matches the table, and then handles the fourth Advent by itself. The accessors
// report the result of the latest SetDate call.
enum TRuleKind { rkFixed, rkEaster, rkAdvent };

struct TDateRule {
    TRuleKind kind;
    int month, day; // fixed rules
    int fromYear, toYear; // fixed rules; 0 is an open bound
    int offset; // days after Easter Sunday or the first Sunday of Advent
    const char* name;
};

constexpr TDateRule Fixed(int month, int day, const char* name, int fromYear = 0, int toYear = 0)
{
    return {rkFixed, month, day, fromYear, toYear, 0, name};
}
constexpr TDateRule Easter(int offset, const char* name) { return {rkEaster, 0, 0, 0, 0, offset, name}; }
constexpr TDateRule Advent(int offset, const char* name) { return {rkAdvent, 0, 0, 0, 0, offset, name}; }

// The order decides clashes. In 2008 Easter fell on 23 March, so 39 days later is 1 May, and
// "Christi Himmelfahrt" replaces "Maifeiertag".
constexpr TDateRule kRules[] = {
    Fixed(1, 1, "Neujahr"),
    Fixed(1, 6, "Heilige drei Könige"),
    Fixed(11, 1, "Allerheiligen"),
    Fixed(5, 1, "Maifeiertag"),
    Fixed(12, 24, "Heiligabend"),
    Fixed(12, 25, "1. Weihnachtstag"),
    Fixed(12, 26, "2. Weihnachtstag"),
    Fixed(12, 31, "Silvester"),
    Fixed(6, 17, "Tag der deutschen Einheit", 1954, 1990),
    Fixed(10, 3, "Tag der deutschen Einheit", 1990),
    Easter(-48, "Rosenmontag"),
    Easter(-47, "Fasching"),
    Easter(-46, "Aschermittwoch"),
    Easter(-2, "Karfreitag"),
    Easter(0, "Ostersonntag"),
    Easter(1, "Ostermontag"),
    Easter(39, "Christi Himmelfahrt"),
    Easter(49, "Pfingstsonntag"),
    Easter(50, "Pfingstmontag"),
    Easter(60, "Fronleichnam"),
    Advent(-14, "Volkstrauertag"),
    Advent(-11, "Buß- und Bettag"),
    Advent(-7, "Totensonntag"),
    Advent(0, "1. Advent"),
    Advent(7, "2. Advent"),
    Advent(14, "3. Advent"),
};
constexpr const char* kFourthAdvent = "4. Advent";

} // namespace

void TDateSpec::SetDate(TDateTime date)
{
    date_ = date;
    holiday_.clear();
    int year, month, day;
    DecodeDate(date, year, month, day);
    // year_ starts at 0, so the first date of a real year always fills the anchors.
    if (year != year_) {
        year_ = static_cast<uint16_t>(year);
        TDateTime christmasEve = SafeEncodeDate(year, 12, 24);
        // Goes back from 24 December to the Sunday on or before it, the fourth Advent, then three
        // weeks more. In 2024 the 24th is a Tuesday: two days back is the 22nd, and 21 more give 1
        // December.
        firstAdvent_ = christmasEve - (DayOfWeek(christmasEve) - 1) - 21;
        easter_ = EasterSunday(SafeEncodeDate(year, 1, 1));
    }
    // Drops the time of day, since the anchors are whole days and are compared for equality.
    const TDateTime whole = std::floor(date);
    for (const TDateRule& rule : kRules) {
        bool match = false;
        switch (rule.kind) {
        case rkFixed:
            // Both bounds are inclusive, so 1990 has the name on 17 June and on 3 October.
            match = month == rule.month && day == rule.day && (!rule.fromYear || year >= rule.fromYear) &&
                    (!rule.toYear || year <= rule.toYear);
            break;
        case rkEaster:
            // No Easter date outside the years it is known for.
            match = easter_ != 0 && whole == easter_ + rule.offset;
            break;
        case rkAdvent:
            match = whole == firstAdvent_ + rule.offset;
            break;
        }
        if (match)
            holiday_ = rule.name;
    }
    // Kept out of the table because it can fall on 24 December and must not replace that name: 24
    // December 2023 becomes "Heiligabend (4. Advent)".
    if (whole == firstAdvent_ + 21) {
        if (holiday_.empty())
            holiday_ = kFourthAdvent;
        else
            holiday_ += std::string(" (") + kFourthAdvent + ")";
    }
}
