// Holiday names of TDateSpec, by table and against the Easter and holiday tables of the
// machine's python3-dateutil and python3-holidays.
#include "app/panels/kl_dates.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A TDateTime counts days from 30 December 1899, so adding 1 gives the next day and the fraction
// is the time of day.
TDateTime D(int y, int m, int d) { return SafeEncodeDate(y, m, d); }

// Takes a new TDateSpec per call, so no cached year carries over from one date to the next. Tests
// that are about the cache keep one object instead.
std::string NameOf(TDateTime date)
{
    TDateSpec spec;
    spec.SetDate(date);
    return spec.Holiday();
}

// The lines a small python program prints, or nothing when python or its module is missing.
QStringList RunPython(const char* program)
{
    const QString python = "/usr/bin/python3";
    if (!QFile::exists(python))
        return {};
    // The program goes over as one argument without a shell, so its quotes and line breaks arrive
    // unchanged.
    QProcess p;
    p.start(python, {"-c", QString::fromUtf8(program)});
    // Covers a failed start, a run longer than 60 seconds, a crash and a Python error, which ends
    // with a non-zero exit code. Callers see the same empty list for all of them and skip their
    // test.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    // The last print leaves a line break at the end; skipping empty parts keeps that from counting
    // as one more line, which the exact count of 500 below needs.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TDateTime ParseIsoDate(const QString& text)
{
    QDate q = QDate::fromString(text, Qt::ISODate);
    return D(q.year(), q.month(), q.day());
}

} // namespace

TEST(DateSpecTest, NamesOfTheRules)
{
    // Rows sit on both sides of a rule's limits: 17 June has its name in 1955 and 1990 but none in
    // 1953 or 1991, and 3 October starts in 1990. Where two rules meet, the row fixes the winner:
    // Easter on 18 April 1954 plus 60 days is 17 June, and Easter on 23 March 2008 plus 39 days is
    // 1 May. On 24 December 2017, a Sunday, both names are joined instead.
    struct Case {
        int y, m, d;
        const char* name;
    } cases[] = {
        {1990, 6, 17, "Tag der deutschen Einheit"},
        {1990, 10, 3, "Tag der deutschen Einheit"},
        {1955, 6, 17, "Tag der deutschen Einheit"},
        {1954, 6, 17, "Fronleichnam"}, // Easter on 18 April: the later rule wins
        {1953, 6, 17, ""},
        {1991, 6, 17, ""},
        {1989, 10, 3, ""},
        {2008, 5, 1, "Christi Himmelfahrt"}, // Easter on 23 March: the later rule wins
        {2009, 5, 1, "Maifeiertag"},
        {2017, 12, 24, "Heiligabend (4. Advent)"},
        {2017, 12, 3, "1. Advent"},
        {2016, 12, 18, "4. Advent"},
        {2021, 1, 1, "Neujahr"},
        {2021, 2, 15, "Rosenmontag"},
        {2021, 2, 16, "Fasching"},
        {2021, 2, 17, "Aschermittwoch"},
        {2021, 4, 2, "Karfreitag"},
        {2021, 4, 4, "Ostersonntag"},
        {2021, 4, 5, "Ostermontag"},
        {2021, 5, 23, "Pfingstsonntag"},
        {2021, 5, 24, "Pfingstmontag"},
        {2021, 6, 3, "Fronleichnam"},
        {2021, 11, 14, "Volkstrauertag"},
        {2021, 11, 17, "Buß- und Bettag"},
        {2021, 11, 21, "Totensonntag"},
        {2021, 11, 28, "1. Advent"},
        {2021, 12, 5, "2. Advent"},
        {2021, 12, 12, "3. Advent"},
        {2021, 12, 19, "4. Advent"},
        {2021, 12, 31, "Silvester"},
        {2021, 1, 6, "Heilige drei Könige"},
        {2021, 11, 1, "Allerheiligen"},
        {2021, 12, 25, "1. Weihnachtstag"},
        {2021, 12, 26, "2. Weihnachtstag"},
        {2021, 3, 1, ""},
        // Beyond the years Easter is known for, only fixed and Advent days have names.
        {2200, 11, 30, "1. Advent"},
        {2200, 1, 1, "Neujahr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOf(D(c.y, c.m, c.d)), c.name) << c.y << "-" << c.m << "-" << c.d;

    // The names that depend on the date of Easter. The loop below goes through the whole of 2200
    // because a wrongly computed Easter could put them on any day of spring, which a few sample
    // dates would miss.
    const std::set<std::string> easterNames = {"Rosenmontag", "Fasching", "Aschermittwoch", "Karfreitag",
                                               "Ostersonntag", "Ostermontag", "Christi Himmelfahrt",
                                               "Pfingstsonntag", "Pfingstmontag", "Fronleichnam"};
    TDateSpec spec;
    for (TDateTime d = D(2200, 1, 1); d <= D(2200, 12, 31); d += 1) {
        spec.SetDate(d);
        EXPECT_FALSE(easterNames.count(spec.Holiday())) << spec.Holiday();
    }
}

TEST(DateSpecTest, CacheFollowsTheYearAndATimeOfDayKeepsTheName)
{
    TDateSpec spec;
    // Adding 0.5 makes it noon; the name must depend on the whole day number alone.
    spec.SetDate(D(2021, 4, 4) + 0.5);
    EXPECT_EQ(spec.Holiday(), "Ostersonntag");
    EXPECT_TRUE(spec.IsHoliday());
    // Easter moves from 4 April to 17 April, so dates kept from 2021 would leave this day without
    // its name.
    spec.SetDate(D(2022, 4, 17)); // another year refills the cache
    EXPECT_EQ(spec.Holiday(), "Ostersonntag");
    spec.SetDate(D(2022, 4, 18));
    EXPECT_EQ(spec.Holiday(), "Ostermontag");
    spec.SetDate(D(2022, 4, 19));
    EXPECT_FALSE(spec.IsHoliday());
    // The object stands on 19 April, but Easter() answers for the year of the date and not for the
    // date itself.
    EXPECT_EQ(spec.Easter(), D(2022, 4, 17));
}

TEST(DateSpecTest, EasterAgreesWithDateutil)
{
    // Python's range leaves out its end, so this covers 1700 to 2199, which is the 500 lines
    // asserted below.
    QStringList lines = RunPython("from dateutil.easter import easter\n"
                                  "for y in range(1700, 2200): print(easter(y).isoformat())\n");
    if (lines.isEmpty())
        GTEST_SKIP() << "python3-dateutil is not installed";
    ASSERT_EQ(lines.size(), 500);
    // One object runs through all the years, so the comparison also exercises the change of year
    // 499 times.
    TDateSpec spec;
    for (const QString& line : lines) {
        TDateTime easter = ParseIsoDate(line);
        spec.SetDate(easter);
        ASSERT_EQ(spec.Holiday(), "Ostersonntag") << line.toStdString();
    }
}

TEST(DateSpecTest, NationalHolidaysAgreeWithPythonHolidays)
{
    // No state is given, so the list holds the nationwide holidays of 1991 to 2100.
    QStringList lines = RunPython("import holidays\n"
                                  "for d, n in sorted(holidays.Germany(years=range(1991, 2101)).items()):\n"
                                  "    print(d.isoformat() + '|' + n)\n");
    if (lines.isEmpty())
        GTEST_SKIP() << "python3-holidays is not installed";
    // From Python's names to ours. The spelling must match exactly; a name that is not here is
    // passed over, so days such as the Advent Sundays are not compared.
    const std::map<std::string, std::string> ours = {
        {"Neujahr", "Neujahr"},
        {"Karfreitag", "Karfreitag"},
        {"Ostermontag", "Ostermontag"},
        {"Erster Mai", "Maifeiertag"},
        {"Christi Himmelfahrt", "Christi Himmelfahrt"},
        {"Pfingstmontag", "Pfingstmontag"},
        {"Tag der Deutschen Einheit", "Tag der deutschen Einheit"},
        {"Buß- und Bettag", "Buß- und Bettag"},
        {"Erster Weihnachtstag", "1. Weihnachtstag"},
        {"Zweiter Weihnachtstag", "2. Weihnachtstag"},
    };
    // Dates made from a year, month and day are whole numbers, so they work as exact map keys
    // although the type is double.
    std::map<double, std::set<std::string>> theirsByDate;      // our names python gives a date
    std::set<std::pair<int, std::string>> namesOfYear;          // which rules python has per year
    for (const QString& line : lines) {
        QStringList parts = line.split('|');
        ASSERT_EQ(parts.size(), 2);
        auto it = ours.find(parts[1].toStdString());
        if (it == ours.end())
            continue; // a holiday we have no rule for
        TDateTime d = ParseIsoDate(parts[0]);
        theirsByDate[d].insert(it->second);
        namesOfYear.insert({YearOfDate(d), it->second});
    }
    // Nine of the names fall in each of the 110 years, which gives close to 990 dates. A much
    // smaller number means the names no longer match, and the loops below would pass with little
    // to compare.
    ASSERT_GT(theirsByDate.size(), 900u);
    for (const auto& [date, names] : theirsByDate)
        EXPECT_TRUE(names.count(NameOf(date))) << QDate(1899, 12, 30).addDays(qint64(date)).toString().toStdString();
    // The opposite direction: a name of ours on a day where Python has none. It has to visit every
    // day, since the error would lie on a date that is not in the table.
    TDateSpec spec;
    for (TDateTime d = D(1991, 1, 1); d <= D(2100, 12, 31); d += 1) {
        spec.SetDate(d);
        // Compares a name only in years where Python has it at all. Buß- und Bettag is nationwide
        // until 1994, so our name for 17 November 2021 is passed over here. Ordinary days drop out
        // too, as the empty name is not in the set.
        if (!namesOfYear.count({YearOfDate(d), spec.Holiday()}))
            continue;
        EXPECT_TRUE(theirsByDate.count(d)) << spec.Holiday() << " "
                                           << QDate(1899, 12, 30).addDays(qint64(d)).toString().toStdString();
    }
}
