// Program entry: the names a later start hands over, and the program itself as a later start
// against a first instance served by this process.
#include "app/window/tsvo.h"
#include "platform/SingleInstance.h"
#include "shared/kl_forms.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempDir.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <csignal>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Names = std::vector<std::string>;

// Folders of one run: the settings ("config"), the channel ("run", private) and the working folder.
struct StartFixture {
    // Has to stay the first member: the three paths below are initialised from it, and members are
    // built in the order of their declaration.
    TempDir dir;
    std::string config = dir.File("config");
    std::string run = dir.File("run");
    std::string work = dir.File("work");

    explicit StartFixture(bool singleInstance, const std::string& program)
    {
        QDir().mkpath(QString::fromStdString(config + "/kelvra"));
        mkdir(run.c_str(), 0700);
        mkdir(work.c_str(), 0700);
        // The settings file carries the name of the program that reads it. A started child reads
        // "tessivo.ini"; a test that calls StartSingleInstance in this process has to pass the
        // base name of the test binary instead.
        dir.Write("config/kelvra/" + program + ".ini",
                  std::string("[Options]\nSingleInstance=") + (singleInstance ? "1" : "0") + "\n");
    }

    // A start of the real program with args; this process serves meanwhile.
    QProcess* Start(const QStringList& args, QObject* parent)
    {
        auto* p = new QProcess(parent);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child must see the same channel folder that the test gives to TSingleInstanceServer,
        // or the two would never meet. The redirected settings folder supplies the SingleInstance
        // switch, and "offscreen" lets the program run without a display.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(run));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        // Relative names are resolved against this folder, so the tests expect "late.txt" to
        // arrive as work + "/late.txt".
        p->setWorkingDirectory(QString::fromStdString(work));
        p->start(TX_TESSIVO_PROGRAM, args);
        return p;
    }
};

bool Finish(QProcess* p, int ms = 60000)
{
    // Spins the event loop instead of blocking in waitForFinished: the first instance lives in
    // this very process and can answer the child only while events are handled. The result is
    // false if the child is still running after ms milliseconds.
    return SpinUntil([p] { return p->state() == QProcess::NotRunning; }, ms);
}

} // namespace

TEST(ProgramEntry, NamesHandedOverAreAbsoluteAndSwitchesStayBehind)
{
    // Rows in turn: "sub/../c d.txt" is folded to "/w/c d.txt"; switches are dropped but a lone
    // "-" is a name; after the first "--" even "-y" and a second "--" are names; ".." stops at the
    // root, an empty argument vanishes and quotes stay; doubled slashes, "." and a trailing slash
    // go, while a byte that is not valid UTF-8 passes unchanged.
    const struct {
        Names args;
        Names names;
    } cases[] = {
        {{"a.txt", "/abs/b.txt", "sub/../c d.txt", "./e"}, {"/w/a.txt", "/abs/b.txt", "/w/c d.txt", "/w/e"}},
        {{"-x", "f", "--geometry", "-"}, {"/w/f", "/w/-"}},
        {{"-x", "--", "-y", "--"}, {"/w/-y", "/w/--"}},
        {{"../../../up", "", "\"q\""}, {"/up", "/w/\"q\""}},
        {{"/a//b/./c/", "\xe4.txt"}, {"/a/b/c", "/w/\xe4.txt"}},
    };
    // The failure text takes the row's first argument, so a row needs at least one.
    for (const auto& c : cases)
        EXPECT_EQ(HandedOverNames(c.args, "/w"), c.names) << c.args.front();
}

TEST(ProgramEntry, ALaterStartHandsItsNamesToTheFirstInOrderAndAbsolute)
{
    StartFixture f(true, "tessivo");
    TSingleInstanceServer first(f.run);
    std::vector<Names> received;
    // Set before Listen, so that no handover can come in without a receiver. Each call adds one
    // entry, which lets the test tell one call with four names from four calls.
    first.OnNames = [&](const Names& names) { received.push_back(names); };
    ASSERT_TRUE(first.Lock());
    ASSERT_TRUE(first.Listen());

    // Owns the processes. Being declared after the server, it is destroyed before it, so no child
    // outlives the instance it talks to.
    QObject owner;
    // QProcess passes the list without a shell, so blanks and quotes reach the program as written.
    // "-x" must be missing from what arrives, and " edge " must keep its outer blanks.
    QProcess* p = f.Start({"with blanks.txt", "/abs/\"quoted\" name.txt", "-x", "sub/rel.txt", " edge "}, &owner);
    ASSERT_TRUE(Finish(p));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (Names{f.work + "/with blanks.txt", "/abs/\"quoted\" name.txt", f.work + "/sub/rel.txt",
                                  f.work + "/ edge "}));

    // Without names the first is only brought to the front.
    p = f.Start({}, &owner);
    ASSERT_TRUE(Finish(p));
    EXPECT_EQ(p->exitCode(), 0);
    // A start without names still makes a call, with an empty list; that call is the whole request
    // to come to the front.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[1].empty());
}

TEST(ProgramEntry, ALaterStartWaitsForAFirstThatIsStillStartingThenRunsOnItsOwn)
{
    StartFixture f(true, "tessivo");
    TSingleInstanceServer first(f.run);
    std::vector<Names> received;
    first.OnNames = [&](const Names& names) { received.push_back(names); };
    // Locked but not yet listening: the state of a first instance in the middle of its start. The
    // child finds the lock taken and nobody to talk to.
    ASSERT_TRUE(first.Lock());

    QObject owner;
    QProcess* p = f.Start({"late.txt"}, &owner);
    // Fires inside the event loop that Finish spins, so the channel opens about 700 ms after the
    // child was launched, and its retries have to bridge that time.
    QTimer::singleShot(700, [&] { first.Listen(); });
    ASSERT_TRUE(Finish(p));
    EXPECT_EQ(p->exitCode(), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], Names{f.work + "/late.txt"});

    // A first instance that never listens: after its retries the later start runs as an
    // instance of its own instead of ending with its files lost.
    StartFixture g(true, "tessivo");
    // A fixture of its own gives this server another channel folder; in the old one the first
    // server is listening by now and would take the name.
    TSingleInstanceServer silent(g.run);
    ASSERT_TRUE(silent.Lock());
    p = g.Start({"own.txt"}, &owner);
    // Here false is the wanted result: the child is still running after five seconds. A child that
    // had handed over or given up would have ended. It has to be killed afterwards, as nothing
    // else closes it.
    EXPECT_FALSE(Finish(p, 5000)) << "ended at once with exit code " << p->exitCode();
    p->kill();
    Finish(p);
}

TEST(ProgramEntry, WithTheOptionOffThereIsNoChannel)
{
    const std::string program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    StartFixture f(false, program);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because setenv may invalidate what getenv returned. Later the old pointers
    // serve just to tell a variable that was unset from one that was empty, so that it is restored
    // exactly.
    const std::string savedConfig = config ? config : "", savedRuntime = runtime ? runtime : "";
    setenv("XDG_CONFIG_HOME", f.config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", f.run.c_str(), 1);
    int exitCode = -1;
    EXPECT_TRUE(StartSingleInstance({"a.txt"}, exitCode));
    EXPECT_TRUE(QDir(QString::fromStdString(f.run)).isEmpty()) << "neither lock nor socket";
    config ? setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    runtime ? setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
}

// Without a terminal a refused channel folder would go unseen: it is told in a box, and the
// program runs on its own.
TEST(ProgramEntry, AChannelFolderThatIsNotOursAloneIsToldInABox)
{
    const std::string program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void(const std::string& folder)> plant;
        const char* told;
    } cases[] = {
        {"open to others", false, [](const std::string& folder) { chmod(folder.c_str(), 0755); },
         "gehört nicht allein diesem Benutzer"},
        {"another user's", true, [](const std::string& folder) { ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0); },
         "gehört einem anderen Benutzer"},
    };
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* tmp = std::getenv("TMPDIR");
    const std::string savedConfig = config ? config : "", savedRuntime = runtime ? runtime : "",
                      savedTmp = tmp ? tmp : "";
    std::string skipped;
    for (const auto& c : cases) {
        // A row that cannot run is noted and passed over; the skip is reported after the loop,
        // because GTEST_SKIP leaves the test and would drop the other row and the restoring of the
        // environment.
        if (c.needsRoot && !CanActAsOtherUser()) {
            skipped += std::string(skipped.empty() ? "" : ", ") + c.what;
            continue;
        }
        StartFixture f(true, program);
        // Without XDG_RUNTIME_DIR the channel folder is looked for under TMPDIR with the user's
        // number in its name, "tessivo-1000" for user 1000. It is made private first, so that the
        // change by plant is the one reason to refuse it.
        const std::string folder = f.dir.File("tessivo-" + std::to_string(geteuid()));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        c.plant(folder);
        setenv("XDG_CONFIG_HOME", f.config.c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", f.dir.Path().c_str(), 1);
        QStringList boxes;
        // Stands in for showing the box: it collects the label texts and answers OK, so nobody has
        // to click.
        KvModalHook = [&](QDialog& d) {
            QString text;
            for (QLabel* label : d.findChildren<QLabel*>())
                text += label->text() + "\n";
            boxes << text;
            return static_cast<int>(mrOk);
        };
        int exitCode = -1;
        EXPECT_TRUE(StartSingleInstance({"a.txt"}, exitCode)) << c.what;
        // Taken back before the ASSERT below can leave the test, since the hook refers to the
        // local list of boxes.
        KvModalHook = nullptr;
        ASSERT_EQ(boxes.size(), 1) << c.what;
        EXPECT_TRUE(boxes[0].contains(QString::fromStdString("\"" + folder + "\" " + c.told))) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(QString::fromUtf8("läuft für sich allein"))) << boxes[0].toStdString();
    }
    config ? setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    runtime ? setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
    tmp ? setenv("TMPDIR", savedTmp.c_str(), 1) : unsetenv("TMPDIR");
    if (!skipped.empty())
        GTEST_SKIP() << "only root can give a folder to another user, so these rows did not run: " << skipped;
}

namespace {

// A forked child that runs program with args under a file-size limit of limitBytes, the two write
// signals at their default (ending the process) as a shell would leave them.
pid_t StartLimited(const char* program, const std::vector<std::string>& args, rlim_t limitBytes,
                   const std::string& config)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // An ignored signal stays ignored across exec, so a setting inherited from the test
        // process would hide whether the program itself takes care of it.
        std::signal(SIGXFSZ, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL);
        const rlimit limit{limitBytes, limitBytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        // Reached only if execv failed. _exit ends the child without running the exit handlers and
        // flushing the buffers it copied from the test process.
        _exit(127);
    }
    return pid;
}

// The signals a running process ignores, from its status.
unsigned long long IgnoredSignals(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The value is a hexadecimal mask in which signal n has bit n - 1. The seven characters of
    // "SigIgn:" are cut off, and stoull skips the blank space after them. The result is 0 if the
    // process or the line is not there.
    while (std::getline(status, line))
        if (line.rfind("SigIgn:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

} // namespace

TEST(ProgramEntry, AFileSizeLimitOrAClosedPipeFailsTheWriteInsteadOfEndingTheProcess)
{
    TempDir dir;
    const std::string big = dir.Write("big.txt", std::string(256 * 1024, 'x') + "\n");
    const std::string out = dir.Write("out.txt", "old\n");
    int status = 0;
    // The text has 262145 bytes and the limit is 65536, so loading works and saving must hit the
    // limit. With SIGXFSZ at its default that write would end the process by signal; ignored, it
    // fails with an error the program can report, and the old file must survive.
    const pid_t bench = StartLimited(TX_TXBENCH_PROGRAM, {"load", big, "--save", out}, 64 * 1024, dir.Path());
    ASSERT_EQ(waitpid(bench, &status, 0), bench);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempDir::Read(out), "old\n");

    // The program itself ignores both from its first moment.
    const pid_t program = StartLimited(TX_TESSIVO_PROGRAM, {}, RLIM_INFINITY, dir.Path());
    // On common Linux platforms SIGXFSZ is 25 and SIGPIPE 13, so bits 24 and 12 are set:
    // 0x1001000.
    const unsigned long long wanted = 1ull << (SIGXFSZ - 1) | 1ull << (SIGPIPE - 1);
    QElapsedTimer t;
    t.start();
    // Just after the fork the status may still be that of the child before exec or before the
    // program has set its signals, so it is read again every 20 ms for up to ten seconds.
    while ((IgnoredSignals(program) & wanted) != wanted && t.elapsed() < 10000)
        usleep(20000);
    EXPECT_EQ(IgnoredSignals(program) & wanted, wanted);
    kill(program, SIGKILL);
    // Collects the killed child, which would otherwise remain as a zombie.
    waitpid(program, &status, 0);
}
