// The process runner and command-line placeholders, driven with small shell commands.
#include "shared/kl_procs.h"
#include "tests/support/TempDir.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

using Args = std::vector<std::string>;

TEST(KlProcsTest, SplitCommandLine)
{
    struct Case {
        const char* line;
        Args expected;
    } cases[] = {
        {"  cc  -c\tfile.c ", {"cc", "-c", "file.c"}},
        {"\"a b\" 'c d' e\"f g\"h", {"a b", "c d", "ef gh"}},
        {"x \"\" ''", {"x", "", ""}},
        {"'say \"hi\"' \"it's\"", {"say \"hi\"", "it's"}},
        {"C:\\dir\\a.exe \"unclosed arg", {"C:\\dir\\a.exe", "unclosed arg"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
}

TEST(KlProcsTest, PlaceholdersStayInsideTheirArgument)
{
    std::vector<TPlaceholder> table = {{"%p", "/my dir"}, {"%f", "/my dir/a %n; rm -rf ~.c"}, {"%n", "a.c"},
                                       {"%sf", "SHORT"}};
    EXPECT_EQ(ExpandCommandLine("cc %F -o \"%p/out put\" %n.o %SF %%x", table),
              (Args{"cc", "/my dir/a %n; rm -rf ~.c", "-o", "/my dir/out put", "a.c.o", "SHORT", "%%x"}));
}

TEST(KlProcsTest, AValueNeverBeginsAnArgumentWithADash)
{
    std::vector<TPlaceholder> table = {{"%d", ""}, {"%n", "-c.zz3"}, {"%m", "-c"}, {"%p", "/dir"}};
    struct Case {
        const char* line;
        Args expected;
    } cases[] = {
        {"wc -l %n", {"wc", "-l", "./-c.zz3"}},
        {"cc -o %m.o %n", {"cc", "-o", "./-c.o", "./-c.zz3"}},
        {"x %d%n", {"x", "./-c.zz3"}},          // an empty value before it leaves it in front
        {"x %p/%n --in=%n", {"x", "/dir/-c.zz3", "--in=-c.zz3"}}, // not in front: no option
        {"x '-%n'", {"x", "--c.zz3"}},          // the command's own dash stays as written
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandCommandLine(c.line, table), c.expected) << c.line;
}

TEST(KlProcsTest, CapturesBothChannelsAndExitCode)
{
    std::string out = "kept:";
    int rc = RunCaptureOutput(Args{"sh", "-c", "echo out; echo err >&2; printf 'a\\0b'; exit 3"}, out);
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(out, "kept:out\nerr\nab");

    out.clear();
    EXPECT_EQ(RunCaptureOutput("sh -c 'echo \"$1\"' x 'one arg'", out), 0);
    EXPECT_EQ(out, "one arg\n");
}

TEST(KlProcsTest, MissingProgramGivesMinusOne)
{
    std::string out;
    EXPECT_EQ(RunCaptureOutput(Args{"/nonexistent/tool"}, out), -1);
    EXPECT_EQ(RunCaptureOutput(Args{}, out), -1);
    EXPECT_EQ(RunAndWait(Args{"/nonexistent/tool"}, false), -1);
    EXPECT_EQ(StartDetached(Args{"/nonexistent/tool"}), -1);
    EXPECT_EQ(out, "");
}

// A folder named that does not exist: each way of running starts nothing, rather than running
// in the program's own folder where relative names mean other files.
TEST(KlProcsTest, AMissingWorkingFolderStartsNothing)
{
    TempDir dir;
    const std::string missing = dir.File("fehlt");
    const Args touch{"touch", "ran"};
    std::string out;
    EXPECT_EQ(RunCaptureOutput(Args{"pwd"}, out, {}, dir.Path()), 0);
    EXPECT_EQ(out, dir.Path() + "\n");
    out.clear();
    EXPECT_EQ(RunCaptureOutput(Args{"pwd"}, out, {}, missing), -1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(RunAndWait(touch, false, {}, missing), -1);
    EXPECT_EQ(StartDetached(touch, missing), -1);
    EXPECT_EQ(RunCaptureOutput(Args{"pwd"}, out, {}, dir.Write("plain", "")), -1) << "a file is no folder";
    EXPECT_FALSE(QFileInfo::exists("ran"));
}

TEST(KlProcsTest, ToolReadingStandardInputEnds)
{
    std::string out;
    EXPECT_EQ(RunCaptureOutput(Args{"sh", "-c", "cat; echo done"}, out), 0);
    EXPECT_EQ(out, "done\n");
    EXPECT_EQ(RunAndWait(Args{"sh", "-c", "cat; exit 4"}, false), 4);
}

TEST(KlProcsTest, ShownRunUsesTheTerminalProgramWhereOneIsInstalled)
{
    TempDir dir;
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    Args tool{"/bin/sh", "-c", "exit 5"};

    ::setenv("PATH", dir.Path().c_str(), 1); // no terminal program: runs without a window
    EXPECT_EQ(RunAndWait(tool, true), 5);

    std::string terminal = dir.Write("x-terminal-emulator", "#!/bin/sh\necho \"$@\" > " + dir.File("args") +
                                                                "\nshift\nexec \"$@\"\n");
    ::chmod(terminal.c_str(), 0755);
    EXPECT_EQ(RunAndWait(tool, true), 5);
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(TempDir::Read(dir.File("args")), "-e /bin/sh -c exit 5\n");
}

TEST(KlProcsTest, FileNameReachesToolAsOneArgument)
{
    const std::string name = "/tmp/a b \"c\" 'd';e & f.txt";
    std::vector<std::string> args =
        ExpandCommandLine("sh -c 'printf \"<%s>\" \"$@\"' tool %f", {{"%f", name}});
    std::string out;
    EXPECT_EQ(RunCaptureOutput(args, out), 0);
    EXPECT_EQ(out, "<" + name + ">");
}

TEST(KlProcsTest, GrandchildHoldingThePipeDoesNotHangTheReader)
{
    std::string out;
    EXPECT_EQ(RunCaptureOutput(Args{"sh", "-c", "sleep 600 & echo $!"}, out), 0);
    int pid = std::stoi(out);
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
}

TEST(KlProcsTest, CancelKillsTheWholeProcessGroup)
{
    std::string out;
    int polls = 0;
    int rc = RunCaptureOutput(Args{"sh", "-c", "sleep 600 & echo $!; wait"}, out, [&] { return ++polls > 5; });
    EXPECT_GE(rc, 128); // ended by a signal
    int pid = std::stoi(out);
    ASSERT_GT(pid, 0);
    // The grandchild got the signal too: soon it is gone or a zombie waiting to be reaped.
    auto running = [pid] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        return !line.empty() && line.substr(line.rfind(')') + 2, 1) != "Z";
    };
    for (int i = 0; i < 300 && running(); ++i)
        ::usleep(10000);
    bool stillRunning = running();
    if (stillRunning)
        ::kill(pid, SIGKILL);
    EXPECT_FALSE(stillRunning);
}

namespace {
class KeyCounter : public QWidget {
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};
} // namespace

TEST(KlProcsTest, WaitTakesNoInputButEscapeCancels)
{
    KeyCounter w;
    int polls = 0;
    std::string out;
    int rc = RunCaptureOutput(Args{"sh", "-c", "sleep 600"}, out, [&] {
        if (++polls == 2) {
            QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
            QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
        return polls > 300; // only when Escape was not honoured
    });
    EXPECT_GE(rc, 128);
    EXPECT_LE(polls, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.keys, 0);
}

// A tool writing without end: the capture keeps only its last part and says how much went, and
// Escape ends it within a second while memory stays near the cap.
TEST(KlProcsTest, EndlessOutputIsBoundedAndEscapeEndsItAtOnce)
{
    std::string out;
    const long long total = 11LL * 2400000; // whole lines, three times the cap
    EXPECT_EQ(RunCaptureOutput(Args{"sh", "-c", "yes 0123456789 | head -c " + std::to_string(total)}, out), 0);
    const std::string note = "[" + std::to_string(total - static_cast<long long>(kMaxCapturedOutput)) +
                             " Bytes der Ausgabe am Anfang ausgelassen]\r\n";
    ASSERT_EQ(out.substr(0, note.size()), note);
    EXPECT_EQ(out.size(), note.size() + kMaxCapturedOutput);
    EXPECT_EQ(out.substr(out.size() - 11), "0123456789\n");

    // Escape is honoured at the next look, before the query is asked again, however slow the
    // machine; the time is only a net (it took over a minute before).
    KeyCounter w;
    QElapsedTimer t;
    qint64 escapeAt = -1;
    int asksAfterEscape = 0;
    out.clear();
    t.start();
    const int rc = RunCaptureOutput(Args{"yes", "endless"}, out, [&] {
        if (escapeAt >= 0) {
            ++asksAfterEscape;
        } else if (t.elapsed() > 300) {
            escapeAt = t.elapsed();
            QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
        return asksAfterEscape > 100; // only when Escape was not honoured
    });
    EXPECT_GE(rc, 128);
    ASSERT_GE(escapeAt, 0);
    EXPECT_EQ(asksAfterEscape, 0);
    EXPECT_LT(t.elapsed() - escapeAt, 15000);
    EXPECT_LE(out.size(), kMaxCapturedOutput + 100);
}
