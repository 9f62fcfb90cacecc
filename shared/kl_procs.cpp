// General routines of the tool runner, the text conversions and the calendar.
#include "shared/kl_procs.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/HtmlEntities.h"
#include "shared/kl_utils.h"
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <csignal>
#include <unistd.h>

namespace {

// Swallows user input while a tool runs, except what goes to the passed window; Escape asks
// to cancel.
class InputBlocker : public QObject {
public:
    // Installed on the application object, the filter sees events before their receivers do.
    // Without an application nothing is filtered and escape stays false.
    explicit InputBlocker(QWidget* passed) : passed_(passed)
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~InputBlocker() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }
    bool escape = false;

protected:
    // Escape is noted before the receiver is looked at, so it asks to cancel even when pressed in
    // the passed window, which still gets the key. Returning true drops an event; the default
    // branch lets paint and timer events through, which keeps the windows drawn.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
            escape = true;
        if (passed_ && IsPassed(watched))
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        // A close request from the window system is dropped, while a close() issued by the program
        // itself passes, so code can still shut its own windows during a wait.
        case QEvent::Close:
            return e->spontaneous();
        default:
            return false;
        }
    }

private:
    // The passed window's widgets, and its window on the screen, which input reaches first.
    bool IsPassed(QObject* watched) const
    {
        if (watched->isWidgetType())
            return static_cast<QWidget*>(watched)->window() == passed_;
        return watched == passed_->windowHandle();
    }
    // A QPointer turns null if the window is destroyed during the wait; from then on no window is
    // let through.
    QPointer<QWidget> passed_;
};

// Arguments are bytes as names are (a file's name among them), and cross to Qt as names do.
QStringList ArgumentsOf(const std::vector<std::string>& args, std::size_t from)
{
    QStringList r;
    for (std::size_t i = from; i < args.size(); ++i)
        r << FileNameToQString(args[i]);
    return r;
}

// False when the folder named is none: the command is not run in another one instead, where
// the names it holds relative to that folder would mean other files.
bool Prepare(QProcess& p, const std::vector<std::string>& args, const std::string& workingDir = {})
{
    p.setProgram(FileNameToQString(args[0]));
    p.setArguments(ArgumentsOf(args, 1));
    p.setStandardInputFile(QProcess::nullDevice());
    if (workingDir.empty())
        return true;
    QString dir = FileNameToQString(workingDir);
    if (!QFileInfo(dir).isDir())
        return false;
    p.setWorkingDirectory(dir);
    return true;
}

// For a process ended by a signal, exitCode() holds the signal number here, so SIGTERM (15) gives
// 143 and SIGKILL (9) gives 137. A tool that catches SIGTERM and exits by itself returns its own
// code, hence the separate wasCancelled of the runners.
int ExitCodeOf(const QProcess& p)
{
    return p.exitStatus() == QProcess::CrashExit ? 128 + p.exitCode() : p.exitCode();
}

void KillGroup(QProcess& p)
{
    // processId() is 0 once the process has ended. The check matters because kill with 0 would
    // signal this program's own group.
    pid_t pid = static_cast<pid_t>(p.processId());
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    // The tool gets one second to end by itself after SIGTERM. The wait after SIGKILL has no
    // limit, so that the exit status is known when the caller reads it.
    if (!p.waitForFinished(1000)) {
        ::kill(-pid, SIGKILL);
        p.waitForFinished(-1);
    }
}

// Name of the entity of a byte, or nullptr when the byte stays as it is.
const char* EntityName(unsigned char b)
{
    // Windows code page 1252 has the euro sign at 0x80, which lies outside the printable Latin-1
    // range.
    if (b == 0x80)
        return "euro";
    return Latin1EntityName(b);
}

// Proleptic Gregorian day count (days since 1 March of year 0 shifted to the civil epoch).
long DaysFromCivil(long y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last, where it shifts no other month.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are lowered first: year -1 must fall in
    // era -1, not era 0.
    long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * mp + 2) / 5 gives the days before month mp, with March as 0: 0, 31, 61 and so on.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1 January
    // 1970, which therefore gives 0.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// This is -25569; subtracting it turns a count from 1970 into a TDateTime.
const long kDelphiEpoch = DaysFromCivil(1899, 12, 30);

// Rounds down rather than towards zero, so -0.25 belongs to day -1, not day 0.
long DayNumber(TDateTime date) { return static_cast<long>(std::floor(date)); }

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

std::string ShortPathName(std::string_view path) { return std::string(path); }

// inArg records that an argument has begun even if it has no characters yet, which is how ""
// yields an empty argument. Quotes may start in the middle: a"b c"d becomes the single argument ab
// cd. A quote left open runs to the end of the text.
std::vector<std::string> SplitCommandLine(std::string_view commandLine)
{
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    char quote = 0;
    for (char c : commandLine) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                current += c;
        } else if (c == ' ' || c == '\t') {
            if (inArg)
                args.push_back(std::move(current));
            current.clear();
            inArg = false;
        } else {
            inArg = true;
            if (c == '"' || c == '\'')
                quote = c;
            else
                current += c;
        }
    }
    if (inArg)
        args.push_back(std::move(current));
    return args;
}

std::vector<std::string> ExpandCommandLine(std::string_view commandLine, const std::vector<TPlaceholder>& placeholders)
{
    std::vector<std::string> args = SplitCommandLine(commandLine);
    for (std::string& arg : args) {
        // Matching is done in the upper-case copy at the index used for arg, so AnsiUpperCase must
        // keep byte positions. List order decides: with "%f" ahead of "%file", the text "%file"
        // becomes the value of "%f" followed by "ile", so longer names belong first.
        std::string upper = AnsiUpperCase(arg), r;
        for (std::size_t i = 0; i < arg.size();) {
            const TPlaceholder* hit = nullptr;
            for (const TPlaceholder& p : placeholders)
                if (!p.name.empty() && upper.compare(i, p.name.size(), AnsiUpperCase(p.name)) == 0) {
                    hit = &p;
                    break;
                }
            if (hit) {
                // A name such as "-c.zz3" at the front would be read as an option; the tool
                // runs in the file's folder, so "./" names the same file.
                if (r.empty() && !hit->value.empty() && hit->value[0] == '-')
                    r += "./";
                r += hit->value;
                i += hit->name.size();
            } else {
                r += arg[i++];
            }
        }
        arg = std::move(r);
    }
    return args;
}

TInputBlocker::TInputBlocker(QWidget* passed) : filter_(std::make_unique<InputBlocker>(passed)) {}
TInputBlocker::~TInputBlocker() = default;
bool TInputBlocker::EscapePressed() const { return static_cast<const InputBlocker*>(filter_.get())->escape; }

// finished is asked before any event is handled, so work already done returns true at once.
// processEvents handles what is pending for at most about 30 ms and does not sleep when nothing
// is, so finished should wait briefly itself or the loop runs at full load.
bool WaitWithMessagesUntil(const std::function<bool()>& finished, const TCancelQuery& cancelled)
{
    TInputBlocker blocker;
    while (!finished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        if (blocker.EscapePressed() || (cancelled && cancelled()))
            return false;
    }
    return true;
}

// The process must have been started in its own group, as the runners here do with setpgid,
// because a cancel signals the group numbered by its process id. The call then returns after the
// process has ended.
bool WaitWithMessages(QProcess& process, const TCancelQuery& cancelled)
{
    // waitForFinished also returns false for a process that has already ended, which can happen
    // while events are handled, so the state is checked too.
    bool done = WaitWithMessagesUntil(
        [&] { return process.waitForFinished(30) || process.state() == QProcess::NotRunning; }, cancelled);
    if (!done)
        KillGroup(process);
    return done;
}

int RunCaptureOutput(const std::vector<std::string>& args, std::string& output, const TCancelQuery& cancelled,
                     const std::string& workingDir, bool* wasCancelled)
{
    if (wasCancelled)
        *wasCancelled = false;
    if (args.empty())
        return -1;
    QProcess p;
    if (!Prepare(p, args, workingDir))
        return -1;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so that a cancel also ends what the tool started.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start();
    if (!p.waitForStarted(-1))
        return -1;
    // The output is taken as it comes and only its last part kept, so that a tool writing
    // without end neither fills the memory nor keeps the window from seeing Escape.
    std::string kept;
    long long dropped = 0;
    // Cutting starts above twice the limit and goes back to the limit, so the costly move of the
    // kept bytes happens at most once per 8 MiB of new output. NUL bytes are removed first and are
    // not counted as dropped.
    auto take = [&] {
        QByteArray bytes = p.readAll();
        bytes.replace('\0', QByteArray());
        kept.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (kept.size() > 2 * kMaxCapturedOutput) {
            const std::size_t cut = kept.size() - kMaxCapturedOutput;
            dropped += static_cast<long long>(cut);
            kept.erase(0, cut);
        }
    };
    const bool finished = WaitWithMessagesUntil(
        [&] {
            // The short wait paces the loop and still returns to event handling about every 20 ms.
            if (p.state() != QProcess::NotRunning)
                p.waitForReadyRead(20);
            take();
            return p.state() == QProcess::NotRunning;
        },
        cancelled);
    if (!finished)
        KillGroup(p);
    if (wasCancelled)
        *wasCancelled = !finished;
    // Fetches what arrived during the kill or the last state change. kept may still hold up to
    // twice the limit, so the final cut follows: 20 MiB of output leaves the last 8 MiB and a
    // notice of 12582912 bytes.
    take();
    if (kept.size() > kMaxCapturedOutput) {
        const std::size_t cut = kept.size() - kMaxCapturedOutput;
        dropped += static_cast<long long>(cut);
        kept.erase(0, cut);
    }
    if (dropped > 0)
        output += Format("[%lld Bytes der Ausgabe am Anfang ausgelassen]\r\n", dropped);
    output += kept;
    return ExitCodeOf(p);
}

int RunCaptureOutput(std::string_view commandLine, std::string& output)
{
    return RunCaptureOutput(SplitCommandLine(commandLine), output);
}

int RunAndWait(const std::vector<std::string>& args, bool showWindow, const TCancelQuery& cancelled,
               const std::string& workingDir, bool* wasCancelled)
{
    if (wasCancelled)
        *wasCancelled = false;
    if (args.empty())
        return -1;
    // With a terminal, the process started and waited for is the terminal program, so the returned
    // exit code is the terminal's and not that of the command inside it.
    std::vector<std::string> all;
    // Without a terminal program the command still runs, only without a window of its own.
    if (showWindow && !QStandardPaths::findExecutable("x-terminal-emulator").isEmpty())
        all = {"x-terminal-emulator", "-e"};
    all.insert(all.end(), args.begin(), args.end());
    QProcess p;
    if (!Prepare(p, all, workingDir))
        return -1;
    // Nobody reads the output of a hidden run, so it is discarded rather than collected in the
    // QProcess buffer.
    if (!showWindow)
        p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // A hung program must not freeze the window: Escape ends its whole group.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start();
    if (!p.waitForStarted(-1))
        return -1;
    bool finished = WaitWithMessages(p, cancelled);
    if (wasCancelled)
        *wasCancelled = !finished;
    return ExitCodeOf(p);
}

int RunAndWait(std::string_view commandLine, bool showWindow)
{
    return RunAndWait(SplitCommandLine(commandLine), showWindow);
}

// The detached program is not tied to p, whose destructor would kill a normally started child. Its
// later exit code cannot be learned here.
int StartDetached(const std::vector<std::string>& args, const std::string& workingDir)
{
    if (args.empty())
        return -1;
    QProcess p;
    if (!Prepare(p, args, workingDir))
        return -1;
    return p.startDetached() ? 0 : -1;
}

// One pair is removed, and only if both ends are the same quote character; inner quotes stay. A
// text that is just one quote character counts as both ends and gives an empty result.
std::string Unquote(std::string_view text)
{
    if (text.empty())
        return std::string();
    char first = text.front();
    if ((first == '"' || first == '\'') && text.back() == first)
        return text.size() < 2 ? std::string() : std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}

std::string ReplaceAllNoCase(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    return StrReplaceAll(text, pattern, replacement);
}

std::string CopyRest(std::string_view text, int pos) { return StrRestFrom(text, pos); }
std::string OemToAnsiStr(std::string_view text) { return OemToAnsi(text); }
std::string AnsiToOemStr(std::string_view text) { return AnsiToOem(text); }

// The text may grow or shrink: "abc" with pos 2 and "xy" becomes "axyc". A caller walking through
// the text must step over the length of insert.
void ReplaceCharAt(std::string& text, int pos, std::string_view insert)
{
    if (pos < 1 || static_cast<std::size_t>(pos) > text.size())
        return;
    text.replace(static_cast<std::size_t>(pos - 1), 1, insert);
}

// Byte 0xE4 becomes "&auml;". Since "&" and "<" stay as they are, markup and entities already in
// the text are kept.
std::string EncodeHtmlEntities(std::string_view text)
{
    std::string r;
    r.reserve(text.size());
    for (char c : text) {
        if (const char* name = EntityName(static_cast<unsigned char>(c))) {
            r += '&';
            r += name;
            r += ';';
        } else {
            r += c;
        }
    }
    return r;
}

// name carries the "&" but not the ";". In "K&auml;se" with pos 2, the six bytes of "&auml;"
// shrink to one. pos may be at most one past the end, since compare throws beyond that.
bool DecodeEntityAt(std::string& text, int pos, std::string_view name, char ch)
{
    if (pos < 1)
        return false;
    std::size_t at = static_cast<std::size_t>(pos - 1);
    if (text.compare(at, name.size(), name) != 0 || at + name.size() >= text.size() || text[at + name.size()] != ';')
        return false;
    text.replace(at, name.size() + 1, 1, ch);
    return true;
}

std::string DecodeHtmlEntities(std::string_view text)
{
    std::string r(text);
    // The search goes on behind the current "&", which has either stayed or become a byte of 0x80
    // or above, so decoded text is not decoded again. The required ";" keeps "&notin;" from being
    // taken for "&not".
    for (std::size_t i = r.find('&'); i != std::string::npos; i = r.find('&', i + 1)) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char* name = EntityName(static_cast<unsigned char>(b));
            if (name && DecodeEntityAt(r, static_cast<int>(i) + 1, std::string("&") + name, static_cast<char>(b)))
                break;
        }
    }
    return r;
}

int IntFromStrDef(std::string_view text, int def) { return StrToIntTrimDef(text, def); }

// Removes blanks alone; tabs and line breaks stay.
std::string TrimLeftSpaces(std::string_view text)
{
    std::size_t b = text.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string TrimSpaces(std::string_view text) { return StrTrimSpaces(text); }
std::string LeftPart(std::string_view text, int n) { return StrLeftPart(text, n); }
std::string RightPart(std::string_view text, int n) { return StrRightPart(text, n); }
void AddTrailingBackslash(std::string& text) { AppendBackslash(text); }

// Zeros are replaced before the check, so (2024, 0, 0) is 1 January 2024. 29 February passes for
// 2024 and raises for 2023. The result is a whole number, without a time of day; 1 January 1900
// gives 2.
TDateTime SafeEncodeDate(int year, int month, int day)
{
    year = year == 0 ? 1 : year;
    month = month == 0 ? 1 : month;
    day = day == 0 ? 1 : day;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it is used as an index into kDays.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0))
        throw Exception("Ungültiges Argument für Datumskodierung");
    return static_cast<TDateTime>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                  kDelphiEpoch);
}

void DecodeDate(TDateTime date, int& year, int& month, int& day)
{
    // Inverse of DaysFromCivil.
    long z = DayNumber(date) + kDelphiEpoch + 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. For date 2, doe is 109513 in era 4, yoe 299
    // and doy 306; mp is then 10, which gives day 1, month 1 and year 1600 + 299 + 1 = 1900.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long>(yoe) + era * 400 + (month <= 2));
}

// Day 1, 31 December 1899, was a Sunday. Day 0 gives -1 as remainder, which is raised to 6 and
// returned as 7, Saturday.
int DayOfWeek(TDateTime date)
{
    long m = (DayNumber(date) - 1) % 7;
    return static_cast<int>(m < 0 ? m + 7 : m) + 1;
}

int YearOfDate(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return y;
}

TDateTime FirstDayOfYear(TDateTime date) { return SafeEncodeDate(YearOfDate(date), 1, 1); }
TDateTime LastDayOfYear(TDateTime date) { return SafeEncodeDate(YearOfDate(date), 12, 31); }

int DayOfYear(TDateTime date)
{
    return static_cast<int>(DayNumber(date) - DayNumber(FirstDayOfYear(date))) + 1;
}

int IsoWeekNumber(TDateTime date)
{
    // Offsets by weekday, Sunday first: of 1 January, and of the date itself.
    static const int kT1[7] = {-1, 0, 1, 2, 3, -3, -2};
    static const int kT2[7] = {-4, 2, 1, 0, -1, -2, -3};
    TDateTime first = FirstDayOfYear(date);
    int d = DayOfYear(date);
    int t1 = kT1[DayOfWeek(first) - 1];
    // The days before the first Monday belong to the old year when 1 January is a Friday, Saturday
    // or Sunday. 1 January 2023, a Sunday, gives 1 - 1 = 0 and takes week 52 from 31 December
    // 2022. The recursion goes one level deep.
    if (d + t1 <= 0)
        return IsoWeekNumber(first - 1);
    // kT2 leads to the day before the Thursday of the date's week; if that Thursday falls in the
    // next year, the date is in week 1. Tuesday 31 December 2024 gives 366 + 1, not below 366,
    // hence 1.
    if (d + kT2[DayOfWeek(date) - 1] < DayOfYear(LastDayOfYear(date)))
        return (d + t1 - 1) / 7 + 1;
    return 1;
}

TDateTime EasterSunday(TDateTime date)
{
    int year = YearOfDate(date);
    int m, n;
    if (year >= 1700 && year <= 1799)
        m = 23, n = 3;
    else if (year >= 1800 && year <= 1899)
        m = 23, n = 4;
    else if (year >= 1900 && year <= 2099)
        m = 24, n = 5;
    else if (year >= 2100 && year <= 2199)
        m = 24, n = 6;
    else
        return 0;
    // Gauss's method, with m and n fixed per century. For 2025, a is 11, b 1 and c 2, so d is 23
    // and e 6, and 23 + 6 - 9 gives 20 April. For 2024, d + e is 4 + 5 = 9, hence 31 March.
    int a = year % 19, b = year % 4, c = year % 7;
    int d = (19 * a + m) % 30;
    int e = (2 * b + 4 * c + 6 * d + n) % 7;
    if (d + e <= 9)
        return SafeEncodeDate(year, 3, 22 + d + e);
    int day = d + e - 9;
    // The two exceptions of the rule move Easter a week earlier: 1981 computes 26 and becomes 19
    // April, 1954 computes 25 with d 28 and a 16 and becomes 18 April.
    if (day == 26 || (day == 25 && d == 28 && a > 10))
        day -= 7;
    return SafeEncodeDate(year, 4, day);
}

// QRect's right() is left() + width() - 1, so a rectangle at 0, 0 of size 10 by 10 holds (9, 9)
// but not (10, 10), and one of width 0 holds no point.
bool PointInRectInclusive(const QPoint& p, const QRect& r)
{
    return r.left() <= p.x() && p.x() <= r.right() && r.top() <= p.y() && p.y() <= r.bottom();
}
