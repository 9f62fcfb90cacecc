// Date routines, checked against formulas written apart from the code's.
#include "shared/kl_procs.h"
#include "platform/Exception.h"
#include <QDate>
#include <gtest/gtest.h>

namespace {
// Anonymous Gregorian algorithm (Meeus/Jones/Butcher).
QDate MeeusEaster(int y)
{
    int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    int m = (a + 11 * h + 22 * l) / 451;
    // For 2024, h is 4, l is 5 and m is 0, so the sum is 123: 123 / 31 gives month 3, and the
    // remainder 30 plus 1 gives 31 March.
    int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(y, month, day);
}

// A TDateTime counts days from 30 December 1899; the cast drops the time of day.
QDate ToQDate(TDateTime d) { return QDate(1899, 12, 30).addDays(static_cast<qint64>(d)); }
TDateTime FromQDate(QDate q) { return static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(q)); }
} // namespace

TEST(KlDatesTest, EncodingAgreesWithCalendar)
{
    EXPECT_EQ(SafeEncodeDate(1899, 12, 30), 0.0);
    // A month or day of 0 is taken as 1.
    EXPECT_EQ(SafeEncodeDate(2024, 0, 0), SafeEncodeDate(2024, 1, 1));
    EXPECT_THROW(SafeEncodeDate(2023, 2, 29), Exception);
    EXPECT_NO_THROW(SafeEncodeDate(2024, 2, 29));
    // Steps of 13 days share no factor with 7, so all weekdays come up, and the range holds
    // century years with and without a leap day.
    for (QDate q(1600, 1, 1); q.year() < 2400; q = q.addDays(13)) {
        TDateTime d = SafeEncodeDate(q.year(), q.month(), q.day());
        ASSERT_EQ(d, FromQDate(q)) << q.toString().toStdString();
        int y, m, day;
        // Days before the base date are negative: -10 + 0.75 is -9.25 and must decode as day -10,
        // so rounding goes down and not toward zero.
        DecodeDate(d + 0.75, y, m, day); // the time of day does not move the date
        ASSERT_EQ(QDate(y, m, day), q);
        EXPECT_EQ(DayOfWeek(d), q.dayOfWeek() % 7 + 1); // Sunday 1 ... Saturday 7
        EXPECT_EQ(DayOfYear(d), q.dayOfYear());
        EXPECT_EQ(YearOfDate(d), q.year());
    }
    TDateTime d = SafeEncodeDate(2024, 6, 15);
    EXPECT_EQ(ToQDate(FirstDayOfYear(d)), QDate(2024, 1, 1));
    EXPECT_EQ(ToQDate(LastDayOfYear(d)), QDate(2024, 12, 31));
}

TEST(KlDatesTest, IsoWeekNumbers)
{
    // ISO weeks belong to the year of their Thursday: this Friday still counts to 2020, and the
    // Tuesday below already to 2025.
    EXPECT_EQ(IsoWeekNumber(SafeEncodeDate(2021, 1, 1)), 53);
    EXPECT_EQ(IsoWeekNumber(SafeEncodeDate(2024, 12, 31)), 1);
    for (QDate q(1990, 1, 1); q.year() < 2060; q = q.addDays(1))
        ASSERT_EQ(IsoWeekNumber(FromQDate(q)), q.weekNumber()) << q.toString(Qt::ISODate).toStdString();
}

TEST(KlDatesTest, EasterSundays)
{
    // Only the year of the argument matters; a July date gives the Easter already past.
    EXPECT_EQ(ToQDate(EasterSunday(SafeEncodeDate(2024, 7, 1))), QDate(2024, 3, 31));
    // Outside 1700 to 2199 the result is 0.0, which callers must tell apart from a date.
    EXPECT_EQ(EasterSunday(SafeEncodeDate(2200, 1, 1)), 0.0);
    EXPECT_EQ(EasterSunday(SafeEncodeDate(1699, 1, 1)), 0.0);
    for (int y = 1700; y <= 2199; ++y)
        ASSERT_EQ(ToQDate(EasterSunday(SafeEncodeDate(y, 12, 31))), MeeusEaster(y)) << y;
}
