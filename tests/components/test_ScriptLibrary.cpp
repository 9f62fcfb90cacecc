// The script library's routines where they go beyond what the comparison with Free Pascal shows:
// the German date texts, the sound answers where that compiler differs, and the errors.
#include "tests/support/CaseNames.h"
#include "tests/support/ScriptRunner.h"
#include <gtest/gtest.h>

namespace {

// Rows follow the pattern of setup and expression, and one want field serves both outcomes. A mark
// in front tells an expected error from an expected value, so both kinds can share one table and
// one test body.
struct RoutineCase {
    const char* name;
    const char* setup;
    const char* expr;
    const char* want; // "!" and the error text when the run must fail
};
void PrintTo(const RoutineCase& c, std::ostream* os) { *os << c.name; }

class ScriptRoutines : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(ScriptRoutines, GiveTheirValueOrError)
{
    TScriptRunner r;
    EXPECT_EQ(r.Value(GetParam().setup, GetParam().expr), GetParam().want);
}

const RoutineCase kRoutineCases[] = {
    {"GermanDateTexts", "D := EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0);",
     "DateToStr(D) + '|' + TimeToStr(D) + '|' + FormatDateTime('dddddd', D) + '|' + FormatDateTime('ddd mmm', D)",
     "05.03.2024|07:08:09|Dienstag, 5. M\xE4rz 2024|Di M\xE4r"},
    {"DateTimeWithoutTimeShowsTheDateOnly", "", "DateTimeToStr(EncodeDate(2024, 1, 2)) + '|' + DateTimeToStr(EncodeDate(2024, 1, 2) + 0.5)",
     "02.01.2024|02.01.2024 12:00:00"},
    {"BeforeTheEpochTheTimeCountsAwayFromZero", "D := EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);",
     "FloatToStr(D) + ' ' + DateTimeToStr(D) + ' ' + DateTimeToStr(IncHour(D, 24))",
     "-1.25 29.12.1899 06:00:00 30.12.1899 06:00:00"},
    {"IncMonthKeepsTheLastDayAndTheTime", "D := IncMonth(EncodeDate(2024, 1, 31) + 0.25);", "DateTimeToStr(D)",
     "29.02.2024 06:00:00"},
    {"TwoDigitYearsWithinFiftyYears", "", "DateToStr(StrToDate('1.2.99')) + ' ' + DateToStr(StrToDate(' 1.2.2003 '))",
     "01.02.1999 01.02.2003"},
    {"ReadingDatesAndTimes", "",
     "DateTimeToStr(StrToDateTime('24.12.2023 18:30')) + '|' + TimeToStr(StrToTime('1:05 pm'))",
     "24.12.2023 18:30:00|13:05:00"},
    {"TryEncodeDateLeavesTheVariable", "D := 1; if TryEncodeDate(2023, 2, 29, D) then S := 'ja' else S := 'nein';",
     "S + FloatToStr(D)", "nein1"},
    {"InvalidDate", "", "DateToStr(EncodeDate(2024, 2, 30))",
     "!EConvertError: Ung\xC3\xBCltiges Argument f\xC3\xBCr die Datumskodierung (Zeile 4)"},
    {"UnreadableDate", "", "DateToStr(StrToDate('31.02.2024'))",
     "!EConvertError: '31.02.2024' ist kein g\xC3\xBCltiges Datum (Zeile 4)"},
    {"DateOutOfRange", "", "DateToStr(1e10)", "!EConvertError: Ung\xC3\xBCltiger Datumswert (Zeile 4)"},
    // Decimal rounding of the shown digits; the binary value of 1.005 lies below it.
    {"FormatFloatRoundsTheShownDigits", "",
     "FormatFloat('0.00', 1.005) + ' ' + FormatFloat('#,##0.0', -1234.56) + ' ' + FormatFloat('0.0;(0.0);\"-\"', 0) + ' ' + "
     "FormatFloat('0.00E+00', 0.000123)",
     "1.01 -1,234.6 - 1.23E-04"},
    {"TryStrToIntRefusesOverflow", "I := 5; if TryStrToInt('9999999999', I) then S := 'ja' else S := 'nein';",
     "S + IntToStr(I)", "nein5"},
    {"LnOfNegativeFails", "", "FloatToStr(Ln(-1))", "!Ung\xC3\xBCltige Gleitkommaoperation (Zeile 4)"},
    {"MaxTakesTheWiderType", "", "FloatToStr(Max(1, 2.5)) + ' ' + IntToStr(Max(Int64(5) * 1000000000, 1))",
     "2.5 5000000000"},
    {"FileNamesWithEitherDelimiter", "",
     "ExtractFileName('C:\\a\\b.txt') + '|' + ExtractFilePath('/x/y.z/w') + '|' + ExtractFileExt('/x.y/w') + '|' + "
     "IncludeTrailingPathDelimiter('/tmp') + '|' + ChangeFileExt('a.b', '')",
     "b.txt|/x/y.z/||/tmp/|a"},
    {"StringReplaceFlags", "",
     "StringReplace('a\xE4" "A\xC4" "a', '\xE4', '-', [rfReplaceAll, rfIgnoreCase]) + '|' + StringReplace('aXa', 'x', '', []) + '|' + "
     "StringReplace('xx', 'x', 'xx', [rfReplaceAll])",
     "a-A-a|aXa|xxxx"},
    {"Quoting", "", "QuotedStr('it''s') + AnsiQuotedStr('', '\"') + AnsiDequotedStr('\"a\"\"b\" rest', '\"')",
     "'it''s'\"\"a\"b"},
};

// Each row runs as a test of its own, so one wrong routine does not hide the results of the rows
// after it.
INSTANTIATE_TEST_SUITE_P(Table, ScriptRoutines, ::testing::ValuesIn(kRoutineCases), ByCaseName());

} // namespace
