/*
 * Checks how external tool commands are filled in from a file name, run, reported and allowed. The
 * run tests start real programs through RunToolCommands on paths mostly inside a TempDir, then
 * compare the returned result with the rows left in the message list. The trust tests put a
 * TProjectToolTrust in front of the commands, and a ScopedModal answers its dialogs, so a test can
 * count the questions and read their text. A trust object remembers what was agreed to, so the
 * order of Confirm, Trust and TrustMainFile calls inside a test matters.
 */
#include "app/vy_class.h"
#include "app/project/vy_runtool.h"
#include "shared/kl_forms.h"
#include "tests/app/ScopedModal.h"
#include "shared/kl_msgbx.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Returns "<missing>" for an unknown name, so an absent placeholder cannot pass for one whose
// value is empty, such as %d on a path without a drive.
std::string Value(const std::vector<TPlaceholder>& ps, const std::string& name)
{
    for (const TPlaceholder& p : ps)
        if (p.name == name)
            return p.value;
    return "<missing>";
}

TEditorTool ConsoleTool(std::initializer_list<std::string> lines, bool capture = true)
{
    TEditorTool t;
    t.SetConsole(true);
    t.SetCaptureOutput(capture);
    for (const std::string& l : lines)
        t.CommandLines().Add(l);
    return t;
}

// A script that prints each argument in brackets and then its working folder.
std::string ArgsScript(const TempDir& dir)
{
    // The brackets make argument borders visible: a file name split at a blank would print two
    // rows instead of one. The quoted "$@" keeps the script itself from splitting anything.
    return dir.Write("args.sh", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\npwd\n");
}

} // namespace

TEST(ToolRunnerTest, PlaceholdersOfAFileName)
{
    // The name has a blank and an extension. %b drops only the extension, %m the folder as well,
    // and the %s forms give the same values as the plain ones here.
    auto ps = ToolPlaceholders("/home/u/Test Datei.pas");
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"%d", ""},
        {"%p", "/home/u"},
        {"%f", "/home/u/Test Datei.pas"},
        {"%n", "Test Datei.pas"},
        {"%b", "/home/u/Test Datei"},
        {"%m", "Test Datei"},
        {"%sf", "/home/u/Test Datei.pas"},
        {"%sb", "/home/u/Test Datei"},
        {"%sm", "Test Datei"},
        {"%sp", "/home/u"},
        {"%sn", "Test Datei.pas"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(ps, c.name), c.value) << c.name;
    // A drive is recognised even without a slash behind it.
    EXPECT_EQ(Value(ToolPlaceholders("C:x.pas"), "%d"), "C:");
    // For a file directly under the root the folder is "/" and not an empty text.
    EXPECT_EQ(Value(ToolPlaceholders("/Makefile"), "%p"), "/");
}

TEST(ToolRunnerTest, AFileNameStaysOneArgumentAndTheChildRunsInItsFolder)
{
    TempDir dir;
    std::string script = ArgsScript(dir);
    QDir(QString::fromStdString(dir.Path())).mkdir("sub dir");
    // The first name contains a blank, quotes and a literal "%n", which would be replaced again if
    // inserted text were scanned a second time. The second contains a line break. The template
    // leaves %f unquoted, so keeping each name whole is up to the code that fills it in; %N also
    // shows that case does not matter.
    for (std::string file : {dir.Path() + "/sub dir/x %n \"q\".pas", dir.Path() + "/sub dir/a\nb.pas"}) {
        TEditorTool tool = ConsoleTool({"sh " + script + " %f %N"});
        TStringList messages;
        std::string before = QDir::currentPath().toStdString();
        TToolRunResult r = RunToolCommands(tool, file, messages, nullptr);
        size_t slash = file.rfind('/');
        std::string name = file.substr(slash + 1);
        // A search rather than a full comparison, because the output begins with a progress row.
        // The last row is what pwd printed, which proves the child ran in the folder of the file.
        EXPECT_NE(r.output.find("[" + file + "]\n[" + name + "]\n" + dir.Path() + "/sub dir\n"), std::string::npos)
            << r.output;
        EXPECT_EQ(QDir::currentPath().toStdString(), before) << "the program's own folder stays";
    }
}

TEST(ToolRunnerTest, AFailingLineEndsTheListWithItsErrorLevel)
{
    TempDir dir;
    std::string marker = dir.File("ran");
    // The second command would create the marker, so its absence shows that the exit code 2 of the
    // first one ended the list.
    TEditorTool tool = ConsoleTool({"sh -c 'echo eins; exit 2'", "touch " + marker});
    TStringList messages;
    int repaints = 0;
    TToolRunResult r = RunToolCommands(tool, dir.File("a.pas"), messages, [&] { ++repaints; });
    EXPECT_EQ(repaints, 1);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker)));
    // The rows added around the output end in CRLF, while the tool's own "eins" keeps its bare LF.
    // The command is shown rebuilt from its arguments, hence double quotes where the template has
    // single ones. \xFC is the single ANSI byte for ü.
    EXPECT_EQ(r.output, "Ausf\xFChren: sh -c \"echo eins; exit 2\"\r\n\r\neins\n\r\nErrorlevel = 2");
    EXPECT_EQ(messages.ToVector(),
              (std::vector<std::string>{"Ausf\xFChren: sh -c \"echo eins; exit 2\"", "eins", "Errorlevel = 2"}));

    TEditorTool missing = ConsoleTool({"/nonexistent/tool"});
    RunToolCommands(missing, dir.File("a.pas"), messages, nullptr);
    // A program that cannot be started has no exit code of its own and is reported as -1.
    EXPECT_EQ(messages[messages.Count() - 1], "Errorlevel = -1");
}

TEST(ToolRunnerTest, WhatTheMessageListShowsByMode)
{
    TempDir dir;
    std::string file = dir.File("a.pas");
    // Console without capture: only the progress lines.
    TEditorTool quiet = ConsoleTool({"echo hallo"}, false);
    TStringList messages;
    TToolRunResult r = RunToolCommands(quiet, file, messages, nullptr);
    // "hallo" does not appear: without capture the list gets the command and the waiting row, but
    // nothing the tool prints.
    EXPECT_EQ(messages.ToVector(), (std::vector<std::string>{"echo hallo", "Bitte warten..."}));
    EXPECT_FALSE(r.newTab);

    // To a new tab: the list keeps the progress, the output goes to the tab.
    TEditorTool tab = ConsoleTool({"printf '\\303\\244\\377'"});
    tab.SetOutputInNewTab(true);
    r = RunToolCommands(tab, file, messages, nullptr);
    EXPECT_TRUE(r.newTab);
    // The list still held the rows of the run before, yet only the new ones are expected, so a run
    // starts by clearing it.
    EXPECT_EQ(messages.ToVector(), (std::vector<std::string>{"printf \\303\\244\\377",
                                                             "Ausf\xFChren: printf \\303\\244\\377", "Bitte warten..."}));
    // printf turns the octal escapes into the bytes C3 A4 FF. C3 A4 is UTF-8 for ä and becomes E4,
    // while FF cannot occur in UTF-8 and is kept. The final CRLF is added, as the tool prints no
    // line end.
    EXPECT_EQ(r.output, "\xE4\xFF\r\n") << "UTF-8 becomes ANSI, other bytes stay";
}

TEST(ToolRunnerTest, EscapeEndsTheToolAndTheList)
{
    TempDir dir;
    std::string marker = dir.File("ran");
    // The tool ignores the polite signal and would exit with 0 if it got the chance.
    TEditorTool tool = ConsoleTool({"sh -c 'trap \"exit 0\" TERM; sleep 100 & wait'", "touch " + marker});
    QWidget target;
    // The timer can fire only if RunToolCommands handles events while it waits, since the test
    // itself is blocked in that call. The widget is never shown; it just gives the key event a
    // receiver.
    QTimer::singleShot(300, &target, [&] {
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    QElapsedTimer clock;
    clock.start();
    TStringList messages;
    TToolRunResult r = RunToolCommands(tool, dir.File("a.pas"), messages, nullptr);
    // Far below the 100 seconds of the sleep, so a pass means that Escape ended the wait and not
    // the tool finishing by itself.
    EXPECT_LT(clock.elapsed(), 20000);
    // An exit code of 0 would normally let the list go on, so the cancelled state has to count
    // separately from the code; the absent marker confirms it.
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker)));
}

TEST(ToolRunnerTest, OutputIsCleanedForTheMessageList)
{
    TStringList messages;
    // Rows are trimmed, empty ones dropped, and a row equal to the one before it is left out. " a"
    // and "a" become one row; "\tb\tc " turns into "b  c", the inner tab counting as two blanks,
    // and so merges with the last row.
    AddCleanedOutput(" a\r\na\r\n\r\n\tb\tc \r\nb  c\r\n", messages);
    EXPECT_EQ(messages.ToVector(), (std::vector<std::string>{"a", "b  c"}));
}

TEST(ToolRunnerTest, LineNumberOfAMessage)
{
    // The line is the first number in a parenthesis that holds a number, or two separated by a
    // comma. "(x86)" does not fit, so the search moves on to "(12)". "(4,)" lacks its second
    // number and "(3" its end; 0 stands for no usable line.
    struct Case {
        const char* message;
        int line;
    } cases[] = {
        {"a.pas(12) Fehler", 12},
        {"/opt/Programme (x86)/a.pas(12) Error", 12},
        {"b.pas(5,3) Error", 5},
        {"b.pas( 7 , 2 ) Error", 7},
        {"a.pas(0) Fehler", 0},
        {"a.pas(abc)", 0},
        {"a.pas(3", 0},
        {"a.pas(4,) x", 0},
        {"kein Verweis", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageLineNumber(c.message), c.line) << c.message;
}

TEST(ToolRunnerTest, ProjectCommandsRunOnlyAfterTheUserAgreed)
{
    TEditorTool tool = ConsoleTool({"make", "", "rm -rf build"});
    TProjectToolTrust trust;
    int asked = 0;
    QString text, details;
    // Captured by reference, so the test changes the reply between calls without installing a new
    // handler.
    int answer = mrNo;
    ScopedModal modal([&](QDialog& d) {
        ++asked;
        auto& box = dynamic_cast<TwKvMessage&>(d);
        text = box.txMessage->text();
        details = box.meDetails->toPlainText();
        return answer;
    });
    TempDir dir;
    const std::string main = dir.File("main.pas");
    EXPECT_FALSE(trust.Confirm(tool, main));
    EXPECT_EQ(text, "Das Projekt führt im unten genannten Ordner 2 Befehle aus:") << "the blank line runs nothing";
    EXPECT_TRUE(details.contains("\n2: rm -rf build"));
    answer = mrYes;
    EXPECT_TRUE(trust.Confirm(tool, main));
    EXPECT_TRUE(trust.Confirm(tool, main));
    // The two questions are the refused one and the accepted one: a No is not remembered, so the
    // second call asked again, and the third was answered from memory.
    EXPECT_EQ(asked, 2) << "a Yes holds for the rest of the run";
    tool.CommandLines().Add("curl evil");
    answer = mrNo;
    EXPECT_FALSE(trust.Confirm(tool, main)) << "changed commands ask again";
    // Trust records the changed commands without a dialog, so the count stays at 3 afterwards.
    trust.Trust(tool, main); // edited by the user
    EXPECT_TRUE(trust.Confirm(tool, main));
    EXPECT_EQ(asked, 3);
}

// The question shows what runs, not the template, and a Yes holds for what it showed.
TEST(ToolRunnerTest, TheQuestionShowsTheCommandsFilledInAndTrustFollowsThem)
{
    TEditorTool tool = ConsoleTool({"%f /tmp/x", "wc -l %n %m"});
    QStringList rows;
    int asked = 0;
    ScopedModal modal([&](QDialog& d) {
        ++asked;
        rows = dynamic_cast<TwKvMessage&>(d).meDetails->toPlainText().split('\n');
        return int(mrYes);
    });
    TProjectToolTrust trust;
    EXPECT_TRUE(trust.Confirm(tool, "/usr/bin/touch"));
    EXPECT_EQ(rows, QStringList({"Ordner: /usr/bin", "Hauptdatei: /usr/bin/touch", "1: /usr/bin/touch /tmp/x",
                                 "2: wc -l touch touch"}));
    TempDir dir;
    const std::string dashed = dir.File("-c.zz3");
    EXPECT_TRUE(trust.Confirm(tool, dashed));
    // A bare name that starts with a dash would be read by wc as an option, so %n and %m get "./"
    // in front. %f starts with its folder and needs no such prefix.
    EXPECT_EQ(rows, QStringList({QString::fromStdString("Ordner: " + dir.Path()),
                                 QString::fromStdString("Hauptdatei: " + dashed),
                                 QString::fromStdString("1: " + dashed + " /tmp/x"), "2: wc -l ./-c.zz3 ./-c"}));
    EXPECT_EQ(asked, 2) << "the same text on another main file asks again";
    EXPECT_TRUE(trust.Confirm(tool, dashed));
    EXPECT_EQ(asked, 2);

    struct Case {
        std::vector<std::string> lines;
        const char* file;
        bool sameKey; // as {"%f /tmp/x"} on /usr/bin/touch
    } cases[] = {
        {{"%f /tmp/x"}, "/usr/bin/touch", true},
        {{"/usr/bin/touch /tmp/x", ""}, "/usr/bin/touch", true}, // runs the same
        {{"%f /tmp/x"}, "/usr/bin/rm", false},
        {{"touch /tmp/x"}, "/usr/bin/touch", false},
        {{"/usr/bin/touch /tmp/x"}, "/other/touch", false}, // another folder
        {{"'/usr/bin/touch /tmp/x'"}, "/usr/bin/touch", false}, // one argument, not two
    };
    TEditorTool reference = ConsoleTool({"%f /tmp/x"});
    // The key follows the filled-in arguments and the folder, not the template: "%f /tmp/x" and
    // "/usr/bin/touch /tmp/x" give the same key on this file, and an empty line adds nothing.
    const std::string key = TProjectToolTrust::Key(reference, "/usr/bin/touch");
    for (const Case& c : cases) {
        TEditorTool t;
        for (const std::string& l : c.lines)
            t.CommandLines().Add(l);
        EXPECT_EQ(TProjectToolTrust::Key(t, c.file) == key, c.sameKey) << c.lines[0] << " on " << c.file;
    }
}

// A first command of 19500 characters filled the view's rows before the second came: the
// question says how many commands run before it lists them, and each row of a command's own
// begins with its number, so the one out of sight is missed by no one.
TEST(ToolRunnerTest, TheQuestionCountsAndNumbersTheCommands)
{
    TempDir dir;
    const std::string main = dir.File("build.sh");
    const std::string longArg(19500, 'x');
    QString text;
    QStringList rows;
    ScopedModal modal([&](QDialog& d) {
        auto& box = dynamic_cast<TwKvMessage&>(d);
        text = box.txMessage->text();
        rows = box.meDetails->toPlainText().split('\n');
        return int(mrNo);
    });
    struct Case {
        std::vector<std::string> lines;
        QString text;
        QStringList numbered; // the rows that begin with a number, up to their first blank
    } cases[] = {
        {{"echo " + longArg, "rm -rf ~"}, "Das Projekt führt im unten genannten Ordner 2 Befehle aus:", {"1:", "2:"}},
        {{"", "make"}, "Das Projekt führt im unten genannten Ordner 1 Befehl aus:", {"1:"}},
    };
    for (const Case& c : cases) {
        TEditorTool tool;
        for (const std::string& l : c.lines)
            tool.CommandLines().Add(l);
        TProjectToolTrust trust;
        EXPECT_FALSE(trust.Confirm(tool, main));
        EXPECT_EQ(text, c.text);
        // Keeps the first word of each row that starts with a digit. The folder and main file rows
        // start with letters and drop out, which leaves "1:" and "2:".
        QStringList numbered;
        for (const QString& r : rows)
            if (!r.isEmpty() && r[0].isDigit())
                numbered << r.section(' ', 0, 0);
        EXPECT_EQ(numbered, c.numbered);
        EXPECT_TRUE(rows.contains("2: rm -rf ~") || c.numbered.size() == 1);
    }
}

// With the main file in a folder that does not exist, the tool ran in the program's own folder
// while the question said "in the folder of its main file": nothing runs, and the user is told
// which folder is missing.
TEST(ToolRunnerTest, AMissingFolderRunsNothingAndIsNamed)
{
    TempDir dir;
    const std::string marker = dir.File("ran");
    const std::string missing = dir.File("fehlt");
    const std::string main = missing + "/build.sh";
    TEditorTool tool = ConsoleTool({"touch " + marker});
    int asked = 0;
    QString text, details;
    ScopedModal modal([&](QDialog& d) {
        ++asked;
        auto& box = dynamic_cast<TwKvMessage&>(d);
        text = box.txMessage->text();
        details = box.meDetails->toPlainText();
        return int(mrYes);
    });
    TProjectToolTrust trust;
    // False although the handler answers Yes: this dialog only informs and offers no way to run
    // the commands.
    EXPECT_FALSE(trust.Confirm(tool, main));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(text, "Der Ordner, in dem das Werkzeug laufen soll, existiert nicht:");
    EXPECT_EQ(details, QString::fromStdString(missing));
    trust.Trust(tool, main);
    EXPECT_FALSE(trust.Confirm(tool, main)) << "trusted commands do not run elsewhere either";

    TStringList messages;
    // RunToolCommands checks the folder itself, so a caller that skips Confirm still starts
    // nothing and gets a single row naming the folder.
    TToolRunResult r = RunToolCommands(tool, main, messages, nullptr);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker)));
    EXPECT_EQ(messages.ToVector(), (std::vector<std::string>{"Der Ordner " + missing +
                                                             " existiert nicht; das Werkzeug wird nicht ausgef\xFChrt."}));
    EXPECT_TRUE(r.output.empty());
}

// The user's own tool runs on a main file the project names: it asks like the project's own
// tool, unless the user named that main file.
TEST(ToolRunnerTest, TheUsersOwnToolAsksUnlessTheUserNamedTheMainFile)
{
    TempDir dir;
    const std::string main = dir.File("build.sh");
    TEditorTool sh = ConsoleTool({"sh %f"});
    int asked = 0;
    ScopedModal modal([&](QDialog&) {
        ++asked;
        return int(mrNo);
    });
    TProjectToolTrust trust;
    // The third argument marks the tool as the user's own, which alone is not enough to skip the
    // question.
    EXPECT_FALSE(trust.Confirm(sh, main, true));
    EXPECT_EQ(asked, 1);
    trust.TrustMainFile(main);
    EXPECT_TRUE(trust.Confirm(sh, main, true));
    EXPECT_FALSE(trust.Confirm(sh, main, false)) << "a project's own tool is not the user's";
    EXPECT_FALSE(trust.Confirm(sh, dir.File("other.sh"), true));
    // TrustMainFile covers one path and only the user's own tools. The three questions are the
    // first call, the project's tool on the trusted file, and the user's tool on another file.
    EXPECT_EQ(asked, 3);
}
