// General routines: the process runner, command-line placeholders, code-page conversion, HTML
// entities, trims and parts of texts, and date routines. Texts are bytes; positions count from 1.
// Command lines and paths are file-system bytes; captured output is the tool's bytes unchanged.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QPoint;
class QProcess;
class QRect;
class QWidget;

// Days since 30 December 1899; the time of day is the fraction.
using TDateTime = double;

// There are no short (8.3) names here: the path comes back unchanged.
std::string ShortPathName(std::string_view path);

// Splits a command line into arguments at blanks and tabs. Double or single quotes group what
// they enclose (they are removed; the other kind inside stays literal), so "a b" is one argument
// and "" an empty one. Backslashes are ordinary characters.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// A placeholder of a tool command line and the text that replaces it.
struct TPlaceholder {
    std::string name;
    std::string value;
};
// Splits the command line first and then replaces the placeholders inside each argument, so that
// a value holding blanks, quotes or ";" stays one argument and never changes the command. At each
// position the first placeholder of the list that matches (without regard to case) is replaced;
// inserted values are not searched again. The values are paths: one that would begin an
// argument with "-" gets "./" in front, so that it never becomes an option.
std::vector<std::string> ExpandCommandLine(std::string_view commandLine, const std::vector<TPlaceholder>& placeholders);

// Asked while a captured run waits; true cancels the run and kills its process group.
using TCancelQuery = std::function<bool()>;

// While it exists, user input is swallowed (the windows still repaint when events are processed),
// except that an Escape key press is noted. Input to the window passed (the one that shows the
// wait, with its buttons) still reaches it.
class TInputBlocker {
public:
    explicit TInputBlocker(QWidget* passed = nullptr);
    ~TInputBlocker();
    TInputBlocker(const TInputBlocker&) = delete;
    TInputBlocker& operator=(const TInputBlocker&) = delete;
    bool EscapePressed() const;

private:
    std::unique_ptr<QObject> filter_;
};

// Waits for the process; meanwhile the windows repaint but take no input, except Escape, which
// cancels like the query does. False when cancelled.
bool WaitWithMessages(QProcess& process, const TCancelQuery& cancelled = {});
// The same wait for anything else: finished is asked again and again (it may wait a few
// milliseconds itself) until it says true; false when cancelled.
bool WaitWithMessagesUntil(const std::function<bool()>& finished, const TCancelQuery& cancelled = {});

// The most output RunCaptureOutput keeps: the last part, after a line saying how much went.
inline constexpr std::size_t kMaxCapturedOutput = std::size_t{8} << 20;

// workingDir: the child's current folder; empty leaves the program's own, and one that does not
// exist starts nothing (-1). wasCancelled (when given) tells whether Escape or the query ended the wait.

// Runs the program of args[0] (searched on PATH) without a shell and without a window, standard
// input empty, standard output and error merged and appended to output (NUL bytes dropped).
// Returns the exit code, 128 + the signal number when a signal ended it (a cancelled run), -1 when
// it cannot start. The command-line form splits with SplitCommandLine.
int RunCaptureOutput(const std::vector<std::string>& args, std::string& output, const TCancelQuery& cancelled = {},
                     const std::string& workingDir = {}, bool* wasCancelled = nullptr);
int RunCaptureOutput(std::string_view commandLine, std::string& output);
// Runs in its own process group and waits through WaitWithMessages. Shown: in a new terminal
// window (x-terminal-emulator -e), or without one where no terminal program is installed;
// hidden: without one, standard input empty and its output discarded.
int RunAndWait(const std::vector<std::string>& args, bool showWindow, const TCancelQuery& cancelled = {},
               const std::string& workingDir = {}, bool* wasCancelled = nullptr);
int RunAndWait(std::string_view commandLine, bool showWindow);
// Starts the program and returns at once: 0 when it started, -1 when not.
int StartDetached(const std::vector<std::string>& args, const std::string& workingDir = {});

// The text between enclosing double or single quotes; else the text unchanged.
std::string Unquote(std::string_view text);
std::string ReplaceAllNoCase(std::string_view text, std::string_view pattern, std::string_view replacement);
std::string CopyRest(std::string_view text, int pos);
// Whole texts are converted; there is no length limit.
std::string OemToAnsiStr(std::string_view text);
std::string AnsiToOemStr(std::string_view text);
// Deletes the character at pos and inserts insert there; nothing when pos is outside the text.
void ReplaceCharAt(std::string& text, int pos, std::string_view insert);

// 0x80 becomes "&euro;", 0xA1 to 0xFF their HTML 4 names ("&iexcl;" ... "&yuml;"); all else stays.
std::string EncodeHtmlEntities(std::string_view text);
// When name (such as "&auml") stands at pos followed by ";", replaces both by ch; true then.
bool DecodeEntityAt(std::string& text, int pos, std::string_view name, char ch);
// The reverse of EncodeHtmlEntities, names compared exactly; other entities stay as they are.
std::string DecodeHtmlEntities(std::string_view text);

int IntFromStrDef(std::string_view text, int def);
std::string TrimLeftSpaces(std::string_view text);
std::string TrimSpaces(std::string_view text);
std::string LeftPart(std::string_view text, int n);
std::string RightPart(std::string_view text, int n);
void AddTrailingBackslash(std::string& text);

// Each part that is 0 is taken as 1. Raises Exception for an impossible date.
TDateTime SafeEncodeDate(int year, int month, int day);
void DecodeDate(TDateTime date, int& year, int& month, int& day);
int DayOfWeek(TDateTime date); // Sunday 1 ... Saturday 7
int YearOfDate(TDateTime date);
TDateTime FirstDayOfYear(TDateTime date);
TDateTime LastDayOfYear(TDateTime date);
int DayOfYear(TDateTime date); // 1 for 1 January
int IsoWeekNumber(TDateTime date);
// Easter Sunday of the date's year, for 1700 to 2199; 0 for other years.
TDateTime EasterSunday(TDateTime date);

// All four edges included; the rectangle's left(), top(), right() and bottom() as given.
bool PointInRectInclusive(const QPoint& p, const QRect& r);
