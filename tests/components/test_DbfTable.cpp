// The dBase table engine on tables written here byte by byte.
#include "components/DbfTable.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tests/support/CaseNames.h"
#include "tests/support/DbfFixture.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempDir.h"

using namespace dbf_fixture;

namespace {

// A record is 1 byte for the deletion flag plus 10 + 8 + 8 + 1 + 10, 38 bytes in all; NAME starts
// at offset 1, AMOUNT at 11. Tests address the fields by their position here and compute file
// offsets from these widths, so a change here reaches most of this file.
const std::vector<FieldSpec> kPeople = {
    {"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};

// Lowest byte first: 05 00 00 00 gives 5. The cast to uint8_t comes first, because a char of 0x80
// or more may be negative and would fill the upper bits. The string must hold at least four bytes.
uint32_t U32Of(const std::string& b)
{
    return uint32_t(uint8_t(b[0])) | uint32_t(uint8_t(b[1])) << 8 | uint32_t(uint8_t(b[2])) << 16 |
           uint32_t(uint8_t(b[3])) << 24;
}

// The date of last update as the header holds it: years since 1900, month, day.
std::string TodayInHeader()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year already counts from 1900, so 2024 is stored as 124, while tm_mon starts at 0 and
    // needs the 1 added.
    return {char(local.tm_year), char(local.tm_mon + 1), char(local.tm_mday)};
}

// Record 1 is ordinary, record 2 is deleted with blank or undefined values, and record 3 has a
// byte above ASCII and a blank amount. The last field holds the number of a memo block,
// right-aligned in ten characters: 1, none and 2.
std::string PeopleTable()
{
    return Table(kPeople,
                 {Rec(kPeople, false, {"Anna", "   12.50", "19800229", "T", "         1"}),
                  Rec(kPeople, true, {"Bert", "   -3.00", "        ", "?", "          "}),
                  Rec(kPeople, false, {"M\x84rz", "        ", "20240101", "N", "         2"})},
                 0x83);
}

// Memo text lies in blocks of 512 bytes, and block 0 is the header. Block 1 starts at 512 and is
// padded to 1024, so that "kurz" lands at 2 * 512, where record 3's number 2 points. Two 0x1A
// bytes end each text.
std::string PeopleMemo()
{
    std::string m(512, '\0');
    m += std::string("erste Zeile\r\nzweite Zeile\x1A\x1A");
    m.resize(1024, '\0');
    m += std::string("kurz\x1A\x1A");
    return m;
}

// The system's own python starts fastest; a version manager's shim takes seconds.
std::string Python()
{
    if (::access("/usr/bin/python3", X_OK) == 0)
        return "/usr/bin/python3";
    // Empty if there is no Python at all; the tests that need one then skip themselves.
    return QStandardPaths::findExecutable("python3").toStdString();
}

} // namespace

TEST(DbfTable, ReadsEveryFieldTypeTheMemoAndTheDeletionFlag)
{
    TempDir dir;
    std::string file = dir.Write("people.dbf", PeopleTable());
    dir.Write("people.dbt", PeopleMemo());
    TDbfTable t;
    t.SetFileName(file);
    t.Open();
    ASSERT_EQ(t.FieldCount(), 5);
    EXPECT_EQ(t.Field(1).Name, "AMOUNT");
    EXPECT_EQ(t.Field(1).Decimals, 2);
    ASSERT_EQ(t.RecordCount(), 3);
    // What the cells should show: 19800229 becomes 29.02.1980, "?" and blanks become empty, "N"
    // becomes "F", and of a memo only the first line appears, so "zweite Zeile" is missing.
    const std::vector<std::vector<std::string>> expected = {
        {"Anna", "12.50", "29.02.1980", "T", "erste Zeile"},
        {"Bert", "-3.00", "", "", ""},
        {"M\x84rz", "", "01.01.2024", "F", "kurz"}};
    for (int r = 1; r <= 3; ++r)
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(t.CellText(r, f), expected[size_t(r - 1)][size_t(f)]) << "record " << r << " field " << f;
    EXPECT_FALSE(t.IsDeleted(1));
    EXPECT_TRUE(t.IsDeleted(2));
    EXPECT_FALSE(t.IsDeleted(3));
    // Records count from 1 and fields from 0. A record number just outside the range, here 4 or 0,
    // gives empty text instead of an error.
    EXPECT_EQ(t.CellText(4, 0), "");
    EXPECT_EQ(t.CellText(0, 0), "");
    EXPECT_FALSE(t.CanEdit(4));   // memo
    EXPECT_TRUE(t.CanEdit(0));
    EXPECT_EQ(t.SetCellText(1, 4, "x"), erReadOnly);

    // Without its memo file the table still opens, with empty memo cells.
    t.Close();
    ::unlink(dir.File("people.dbt").c_str());
    // The file name survives Close, so the same object can be opened again.
    t.Open();
    EXPECT_EQ(t.CellText(1, 4), "");
    EXPECT_EQ(t.CellText(1, 0), "Anna");
}

TEST(DbfTable, ReadsAndWritesClipperLongCharacterFields)
{
    // A field descriptor has one byte for the length. Clipper puts the high part of a character
    // field's length into the decimals byte: 300 = 1 * 256 + 44.
    const std::vector<FieldSpec> fields = {{"LONG", 'C', 300, 0}, {"TAIL", 'C', 2, 0}};
    TempDir dir;
    // The last character differs from the rest, so a field cut short at any length would be
    // noticed.
    std::string longText(299, 'x');
    longText += 'y';
    std::string file = dir.Write("long.dbf", Table(fields, {Rec(fields, false, {longText, "ab"})}));
    TDbfTable t;
    t.SetFileName(file);
    t.Open();
    EXPECT_EQ(t.Field(0).Length, 300);
    // One byte of deletion flag plus the 300 bytes of LONG; a length read as 44 would put TAIL at
    // 45.
    EXPECT_EQ(t.Field(1).Offset, 301);
    EXPECT_EQ(t.CellText(1, 0), longText);
    EXPECT_EQ(t.CellText(1, 1), "ab");
    // One character too many is refused, not cut off. Exactly 300 fit, and TAIL read afterwards
    // shows that the write stopped at the field's end.
    EXPECT_EQ(t.SetCellText(1, 0, std::string(301, 'z')), erInvalid);
    EXPECT_EQ(t.SetCellText(1, 0, std::string(300, 'z')), erOk);
    EXPECT_EQ(t.CellText(1, 0), std::string(300, 'z'));
    EXPECT_EQ(t.CellText(1, 1), "ab");
}

TEST(DbfTable, OemSwitchConvertsCharacterAndMemoFields)
{
    TempDir dir;
    std::string file = dir.Write("people.dbf", PeopleTable());
    std::string memo = PeopleMemo();
    // Block 2 starts at 1024. Four bytes replace the four of "kurz", so the end marks behind them
    // stay where they were.
    memo.replace(1024, 4, "\x84\x94\x81\xE1");   // äöüß in CP850
    dir.Write("people.dbt", memo);
    TDbfTable t;
    t.SetFileName(file);
    t.Open();
    // The same byte 0x84 reads as a low quotation mark in the Windows code page and as "ä" in
    // CP850. Switching takes effect on the open table, without reading the file anew.
    EXPECT_EQ(AnsiToQString(t.CellText(3, 0)), QString::fromUtf8("M„rz"));
    t.SetOem(true);
    EXPECT_EQ(AnsiToQString(t.CellText(3, 0)), QString::fromUtf8("März"));
    EXPECT_EQ(AnsiToQString(t.CellText(3, 4)), QString::fromUtf8("äöüß"));

    // Typing "ä" with OEM on stores CP850's byte for it.
    ASSERT_EQ(t.SetCellText(1, 0, QStringToAnsi(QString::fromUtf8("Bär"))), erOk);
    t.Close();
    std::string bytes = TempDir::Read(file);
    const size_t rec1 = Header(kPeople, 3).size();
    // The 1 skips the deletion flag. Three characters are stored and seven blanks fill the field
    // up to its ten bytes.
    EXPECT_EQ(bytes.substr(rec1 + 1, 10), std::string("B\x84r       "));
}

TEST(DbfTable, AnEditChangesExactlyThatFieldsBytes)
{
    TempDir dir;
    std::string file = dir.Write("people.dbf", PeopleTable());
    const std::string before = TempDir::Read(file);
    TDbfTable t;
    t.SetFileName(file);
    t.Open();
    // A decimal comma is accepted and the missing decimal added, so "7,5" is stored as 7.50,
    // right-aligned in eight bytes. Editing a deleted record leaves it deleted.
    ASSERT_EQ(t.SetCellText(2, 1, "7,5"), erOk);
    EXPECT_EQ(t.CellText(2, 1), "7.50");
    EXPECT_TRUE(t.IsDeleted(2));
    t.Close();
    const std::string after = TempDir::Read(file);
    ASSERT_EQ(after.size(), before.size());
    // The header, all of record 1, record 2's flag and its ten bytes of NAME lie before the AMOUNT
    // of record 2, which puts it 38 + 11 = 49 bytes behind the header.
    const size_t field = Header(kPeople, 3).size() + Rec(kPeople, false, {}).size() + 1 + 10;
    std::string expected = before;
    expected.replace(field, 8, "    7.50");
    expected.replace(1, 3, TodayInHeader()); // the date of last update, the count untouched
    EXPECT_EQ(after, expected);
}

TEST(DbfTable, OpeningReadingTogglingOemAndClosingLeaveTheFileAlone)
{
    TempDir dir;
    std::string file = dir.Write("people.dbf", PeopleTable());
    std::string memoFile = dir.Write("people.dbt", PeopleMemo());
    const std::string before = TempDir::Read(file);
    {
        TDbfTable t;
        t.SetFileName(file);
        t.Open();
        // Off, on and off again, set anew before each cell is read, so both conversions run over
        // the whole table.
        for (bool oem : {false, true, false})
            for (int r = 1; r <= t.RecordCount(); ++r)
                for (int f = 0; f < t.FieldCount(); ++f) {
                    t.SetOem(oem);
                    t.CellText(r, f);
                }
        EXPECT_EQ(t.SetCellText(1, 2, "30.02.2024"), erInvalid);   // a refused edit writes nothing
        t.Close();
    }
    // Compared after the table object is gone, so a write at close or destruction would show too.
    // The comparison includes the date of last update: just opening a table must not stamp it.
    EXPECT_EQ(TempDir::Read(file), before);
    EXPECT_EQ(TempDir::Read(memoFile), PeopleMemo());
}

struct EncodeCase {
    const char* name;
    int field;   // into kPeople
    std::string text;
    bool fits;
    // Compared only if fits is true; for refused text nothing is required of the output.
    std::string bytes;
};
// GoogleTest finds this by the argument's type and prints the case's name in a failure, not the
// raw bytes of the struct.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class DbfEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(DbfEncode, ChecksWidthDecimalsAndDates)
{
    TempDir dir;
    std::string file = dir.Write("people.dbf", PeopleTable());
    TDbfTable t;
    t.SetFileName(file);
    t.Open();
    const EncodeCase& c = GetParam();
    std::string bytes;
    // EncodeCell only checks and converts; nothing is written to the table here.
    ASSERT_EQ(t.EncodeCell(c.field, c.text, bytes), c.fits);
    if (c.fits) {
        EXPECT_EQ(bytes, c.bytes);
    }
}

// AMOUNT is 8 wide with 2 decimals. " -12,5 " loses its blanks, gets a point and a zero and is
// right-aligned as "  -12.50". 99999.99 fills the width exactly, but 100000 would need nine
// characters with its decimals. 1.234 is refused instead of rounded. Dates need a real day and a
// four-digit year, though day and month may be one digit. An empty text blanks a number or a date
// but stores "?" in a logical field.
INSTANTIATE_TEST_SUITE_P(
    Cases, DbfEncode,
    ::testing::Values(EncodeCase{"CharFull", 0, "0123456789", true, "0123456789"},
                      EncodeCase{"CharPadded", 0, "ab", true, "ab        "},
                      EncodeCase{"CharTooLong", 0, "0123456789A", false, ""},
                      EncodeCase{"NumPadsDecimals", 1, "3", true, "    3.00"},
                      EncodeCase{"NumComma", 1, " -12,5 ", true, "  -12.50"},
                      EncodeCase{"NumFillsWidth", 1, "99999.99", true, "99999.99"},
                      EncodeCase{"NumTooWide", 1, "100000", false, ""},
                      EncodeCase{"NumTooManyDecimals", 1, "1.234", false, ""},
                      EncodeCase{"NumNotANumber", 1, "1.2.3", false, ""},
                      EncodeCase{"NumSignOnly", 1, "-", false, ""},
                      EncodeCase{"NumEmptyIsBlank", 1, "", true, "        "},
                      EncodeCase{"DateLeapDay", 2, "29.02.2024", true, "20240229"},
                      EncodeCase{"DateShortParts", 2, "1.2.2024", true, "20240201"},
                      EncodeCase{"DateNoLeapDay", 2, "29.02.2023", false, ""},
                      EncodeCase{"DateMonth13", 2, "01.13.2024", false, ""},
                      EncodeCase{"DateTwoDigitYear", 2, "01.01.24", false, ""},
                      EncodeCase{"DateEmptyIsBlank", 2, "", true, "        "},
                      EncodeCase{"LogicalYes", 3, "y", true, "T"},
                      EncodeCase{"LogicalNo", 3, "N", true, "F"},
                      EncodeCase{"LogicalEmpty", 3, "", true, "?"},
                      EncodeCase{"LogicalOther", 3, "j", false, ""}), ByCaseName());

TEST(DbfTable, AMillionRecordsOpenAndReadFromAnywhere)
{
    const std::vector<FieldSpec> fields = {{"CODE", 'C', 10, 0}};
    const uint32_t count = 1000000;
    TempDir dir;
    std::string file = dir.Write("big.dbf", Header(fields, count));
    const off_t headerLength = off_t(Header(fields, count).size());
    // A sparse file: nothing but the last record is ever written, so reading them all at open
    // would show up as a table of blanks, not as a failure; what counts is the last one.
    ASSERT_EQ(::truncate(file.c_str(), headerLength + off_t(count) * 11), 0);
    {
        int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Each record takes 11 bytes, the flag and ten of CODE. Records count from 1, so the last
        // one starts (count - 1) * 11 behind the header.
        ASSERT_EQ(::pwrite(fd, " LAST      ", 11, headerLength + off_t(count - 1) * 11), 11);
        ::close(fd);
    }
    TDbfTable t;
    t.SetFileName(file);
    t.Open();
    EXPECT_EQ(t.RecordCount(), int(count));
    EXPECT_EQ(t.CellText(int(count), 0), "LAST");
    // This record lies in the file's hole and reads as zero bytes, which must come out as empty
    // text.
    EXPECT_EQ(t.CellText(500000, 0), "");
    // Reading the last record again after a jump to the middle shows that a buffer, if one is
    // used, follows the record asked for.
    EXPECT_EQ(t.CellText(int(count), 0), "LAST");
}

struct BrokenCase {
    const char* name;
    std::string bytes;
    int rows;   // -1: the table is refused
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class DbfBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(DbfBroken, TrustsNothingInTheFile)
{
    TempDir dir;
    std::string file = dir.Write("broken.dbf", GetParam().bytes);
    TDbfTable t;
    t.SetFileName(file);
    if (GetParam().rows < 0) {
        // A refusal must be this exception with the file's name in it, and must leave the table
        // inactive, without records and with empty cells.
        try {
            t.Open();
            FAIL() << "opened";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Keine gültige dBase-Datei: " + file);
        }
        EXPECT_FALSE(t.Active());
        EXPECT_EQ(t.RecordCount(), 0);
        EXPECT_EQ(t.CellText(1, 0), "");
        return;
    }
    t.Open();
    EXPECT_EQ(t.RecordCount(), GetParam().rows);
    // Goes one record past the end on purpose. The texts are not compared; reading whatever the
    // damaged file holds just has to end without a crash or an exception.
    for (int r = 1; r <= t.RecordCount() + 1; ++r)
        for (int f = 0; f < t.FieldCount(); ++f)
            t.CellText(r, f);
}

namespace {

// Works on its own copy and replaces as many bytes as it puts in, so later offsets do not move.
// The position must lie inside the string.
std::string Patched(std::string s, size_t at, const std::string& bytes)
{
    s.replace(at, bytes.size(), bytes);
    return s;
}

// Apart from the empty file and the one without fields, each case damages the same good table in a
// single place, so a wrong result points to the check concerned.
std::vector<BrokenCase> BrokenCases()
{
    const std::string good = PeopleTable();
    const size_t hl = Header(kPeople, 3).size();
    const size_t rl = Rec(kPeople, false, {}).size();
    // The header's last byte is the mark that ends the field descriptors.
    std::string noTerminator = Patched(good, hl - 1, "N");
    std::string shortHeader = good;
    // Bytes 8 and 9 hold the header length. Five descriptors of 32 bytes behind the first 32
    // already need 192, so 40 cannot be right.
    Put16(shortHeader, 8, 40);
    std::string headerPastEnd = good;
    Put16(headerPastEnd, 8, 60000);
    std::string recordLengthZero = good;
    Put16(recordLengthZero, 10, 0);
    std::string recordLengthWrong = good;
    // Bytes 10 and 11 hold the record length, which must be the flag plus the sum of the field
    // widths: 38, so 39 is refused.
    Put16(recordLengthWrong, 10, int(rl) + 1);
    std::string countTooLarge = good;
    // The largest count the four bytes can hold, which would be -1 as a signed number. It is not a
    // reason to refuse: the table shows the three records the file really has.
    Put32(countTooLarge, 4, 0xFFFFFFFFu);
    std::string noFields = Header({}, 0);
    // Descriptors start at 32 and take 32 bytes, with the type at 11 and the length at 16. So 32 +
    // 11 is the type of NAME, 64 + 32 + 16 the length of BORN, and a cut at 70 falls inside the
    // second descriptor. A file cut within its records still opens with the whole ones: 38 + 19
    // bytes behind the header give 1 row.
    return {
        {"Empty", "", -1},
        {"TruncatedHeader", good.substr(0, 20), -1},
        {"CutInsideDescriptors", good.substr(0, 70), -1},
        {"WrongVersion", Patched(good, 0, "\x30"), -1},
        {"NoTerminator", noTerminator, -1},
        {"HeaderLengthTooShort", shortHeader, -1},
        {"HeaderLengthPastFile", headerPastEnd, -1},
        {"RecordLengthZero", recordLengthZero, -1},
        {"RecordLengthNotFieldSum", recordLengthWrong, -1},
        {"UnknownFieldType", Patched(good, 32 + 11, "X"), -1},
        {"DateOfWrongWidth", Patched(good, 64 + 32 + 16, "\x07"), -1},
        {"NoFields", noFields, -1},
        {"CutMidRecord", good.substr(0, hl + rl + rl / 2), 1},
        {"CountPastFile", countTooLarge, 3},
        {"NoRecordsButCounted", good.substr(0, hl), 0},
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, DbfBroken, ::testing::ValuesIn(BrokenCases()), ByCaseName());

TEST(DbfTable, ARecordLockedByAnotherProgramIsNotWritten)
{
    const std::string python = Python();
    if (python.empty())
        GTEST_SKIP() << "no python3";
    TempDir dir;
    std::string file = dir.Write("people.dbf", PeopleTable());
    const std::string before = TempDir::Read(file);
    QProcess child;
    // The child locks one byte at 1000000000 plus the record number, far behind the file's end,
    // where a lock is allowed and covers no data. It then waits on its input and so keeps the lock
    // until the test closes that channel.
    child.start(QString::fromStdString(python),
                {"-c",
                 "import fcntl,sys\n"
                 "f=open(sys.argv[1],'r+b')\n"
                 "fcntl.lockf(f,fcntl.LOCK_EX|fcntl.LOCK_NB,1,1000000003)\n"
                 "print('locked',flush=True)\n"
                 "sys.stdin.read()\n",
                 QString::fromStdString(file)});
    // The child reports only once it holds the lock; without this wait the table could write
    // first.
    ASSERT_TRUE(child.waitForReadyRead(10000));
    ASSERT_EQ(child.readAllStandardOutput().trimmed(), "locked");

    TDbfTable t;
    t.SetFileName(file);
    t.Open();
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(t.SetCellText(3, 0, "Neu"), erLocked);
    // With its default timeout the table keeps trying for about three seconds before it gives up.
    // The file must then be unchanged, date of last update included.
    EXPECT_GE(waited.elapsed(), 2900);
    EXPECT_EQ(TempDir::Read(file), before);
    EXPECT_EQ(t.CellText(3, 0), "M\x84rz");

    // Other records are not held.
    t.LockTimeoutMs = 0;
    // Record 2 has a lock byte of its own, 1000000002. With a timeout of 0 there is no time to
    // wait for it, so it must be free at once.
    EXPECT_EQ(t.SetCellText(2, 0, "Zwei"), erOk);

    // The end of its input ends the child, and the system drops its lock with it. Only after
    // waitForFinished is record 3 sure to be free for a table that no longer waits.
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(t.SetCellText(3, 0, "Neu"), erOk);
    EXPECT_EQ(t.CellText(3, 0), "Neu");
}

TEST(DbfTable, OurRecordLockKeepsOtherProgramsOut)
{
    const std::string python = Python();
    if (python.empty())
        GTEST_SKIP() << "no python3";
    TempDir dir;
    std::string file = dir.Write("people.dbf", PeopleTable());
    TDbfTable t;
    t.SetFileName(file);
    t.Open();
    // A second descriptor of the same file closing must not drop the lock (classic locks would).
    TDbfTable other;
    other.SetFileName(file);
    other.Open();
    ASSERT_TRUE(t.LockRecord(3));
    other.Close();
    // Tries the lock from a separate process without waiting: 1 means it is held, 0 that it was
    // granted. A granted lock ends with the child, so one call does not disturb the next.
    auto tryLock = [&](int offset) {
        QProcess child;
        child.start(QString::fromStdString(python),
                    {"-c",
                     "import fcntl,sys\n"
                     "f=open(sys.argv[1],'r+b')\n"
                     "try:\n"
                     "  fcntl.lockf(f,fcntl.LOCK_EX|fcntl.LOCK_NB,1,int(sys.argv[2]))\n"
                     "except OSError:\n"
                     "  sys.exit(1)\n",
                     QString::fromStdString(file), QString::number(offset)});
        EXPECT_TRUE(child.waitForFinished(10000));
        return child.exitCode();
    };
    EXPECT_EQ(tryLock(1000000003), 1);
    // Only the one record is locked; its neighbour stays free for others.
    EXPECT_EQ(tryLock(1000000002), 0);
    t.UnlockRecord(3);
    EXPECT_EQ(tryLock(1000000003), 0);
}

// Appending and deleting as a data grid does, and the header kept as dBase writers keep it:
// every change stamps the date of last update, an append also the record count.
TEST(DbfTable, AppendAndDeleteStampTheHeader)
{
    TempDir dir;
    std::string file = dir.Write("people.dbf", PeopleTable());
    dir.Write("people.dbt", PeopleMemo());
    const std::string original = TempDir::Read(file);
    const std::string today = TodayInHeader();
    // Reads the file anew on each call, so the checks see what is on disk and not what a table
    // object remembers.
    auto header = [&](size_t at, size_t n) { return TempDir::Read(file).substr(at, n); };
    auto count = [&] { return U32Of(header(4, 4)); };

    TDbfTable t;
    t.SetFileName(file);
    t.Open();
    ASSERT_EQ(t.SetCellText(1, 0, "Anna"), erOk);
    EXPECT_EQ(header(1, 3), today);
    // An edit changes the date but not the number of records.
    EXPECT_EQ(count(), 3u);

    // Another program appends first: ours goes behind its record.
    TDbfTable other;
    other.SetFileName(file);
    other.Open();
    int record = 0;
    ASSERT_EQ(other.AppendRecord(record), erOk);
    EXPECT_EQ(record, 4);
    // t was opened when there were three records and has not seen the fourth. It has to take the
    // current count from the file, or it would overwrite the other table's record.
    ASSERT_EQ(t.AppendRecord(record), erOk);
    EXPECT_EQ(record, 5);
    EXPECT_EQ(t.RecordCount(), 5);
    EXPECT_EQ(count(), 5u);
    const std::string bytes = TempDir::Read(file);
    const size_t recordLength = 1 + 10 + 8 + 8 + 1 + 10;
    // Two records of 38 bytes make the file 76 bytes longer and no more: the end mark 0x1A moves
    // back instead of being doubled.
    ASSERT_EQ(bytes.size(), original.size() + 2 * recordLength);
    EXPECT_EQ(bytes.back(), '\x1A');
    // The first new record starts where the old end mark stood, at size - 1, and the second 38
    // bytes later. It is all blanks, and a blank flag means not deleted.
    EXPECT_EQ(bytes.substr(original.size() - 1 + recordLength, recordLength), std::string(recordLength, ' '));
    for (int field = 0; field < t.FieldCount(); ++field)
        EXPECT_EQ(t.CellText(5, field), "") << field;
    EXPECT_FALSE(t.IsDeleted(5));
    ASSERT_EQ(t.SetCellText(5, 0, "Neu"), erOk);
    EXPECT_EQ(t.CellText(5, 0), "Neu");

    ASSERT_EQ(t.SetDeleted(1, true), erOk);
    EXPECT_TRUE(t.IsDeleted(1));
    EXPECT_EQ(t.CellText(1, 0), "Anna") << "a deleted record is still shown";
    // Record 9 does not exist; a deletion beyond the end is refused.
    EXPECT_EQ(t.SetDeleted(9, true), erInvalid);

    // The header's lock (the byte before record 1's) held elsewhere keeps an append out.
    t.LockTimeoutMs = 0;
    ASSERT_TRUE(other.LockRecord(0));
    // Appends take the header's lock, so two programs cannot claim the same record number. A
    // refused append leaves the count as it was.
    EXPECT_EQ(t.AppendRecord(record), erLocked);
    EXPECT_EQ(count(), 5u);
    other.UnlockRecord(0);
}

// A FIFO beside a table (or in its place) never blocks the open: only regular files are read.
TEST(DbfTable, NamedPipesDoNotHangTheOpen)
{
    TempDir dir;
    const std::string table = dir.Write("people.dbf", PeopleTable());
    const std::string memo = dir.File("people.dbt");
    const std::string pipe = dir.File("pipe.dbf");
    ASSERT_EQ(::mkfifo(memo.c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    for (const std::string& file : {table, pipe}) {
        TDbfTable t;
        t.SetFileName(file);
        // The open runs in a thread of its own, so that the test can give up waiting for it. A
        // refusal comes back as false.
        auto opened = std::async(std::launch::async, [&] {
            try {
                t.Open();
                return true;
            } catch (const Exception&) {
                return false;
            }
        });
        if (opened.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            ADD_FAILURE() << "the open waits on a FIFO: " << file;
            // Free the blocked open: a writer appears on both pipes.
            for (const std::string& fifo : {memo, pipe}) {
                // Opening a pipe for writing without blocking fails if nobody is reading it, so
                // only the pipe that holds up the open is reached. Closing it again gives the
                // reader an end of file.
                const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (w >= 0)
                    ::close(w);
            }
        }
        // This waits for the thread, so it must come after the pipes were released; from here on t
        // belongs to the test alone again.
        const bool ok = opened.get();
        EXPECT_EQ(ok, file == table) << file;
        if (ok) {
            EXPECT_EQ(t.CellText(1, 4), "") << "no memo text from a FIFO";
        }
    }
}

TEST(DbfTable, ATableThatCannotBeWrittenOpensReadOnly)
{
    TempDir dir;
    std::string file = dir.Write("people.dbf", PeopleTable());
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    // The other user needs access to the folder to reach the file in it at all.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    TDbfTable t;
    t.SetFileName(file);
    {
        // Root may write any file: run as root, the table is opened as another user.
        std::optional<TActingAsOtherUser> other;
        if (::geteuid() == 0) {
            ASSERT_TRUE(other.emplace().Active());
        }
        // Opened while the other identity is in force. It ends with the block, so the checks below
        // run as the original user again.
        t.Open();
    }
    // Whether the table may write was settled at the open: it stays read-only even if the user now
    // running could write the file.
    EXPECT_TRUE(t.ReadOnly());
    EXPECT_EQ(t.CellText(1, 0), "Anna");
    EXPECT_FALSE(t.CanEdit(0));
    EXPECT_EQ(t.SetCellText(1, 0, "x"), erReadOnly);
}
