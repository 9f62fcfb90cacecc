// Every writer of a file (document save, replace and save, HTML and RTF export, PDF print) against
// the same faults, each run in a forked child: a full disk (a file-size limit, which binds root
// too), /dev/full for an unprivileged user, a missing folder, a device, a dangling link and a name
// that is no UTF-8. And kill -9 at random points of large writes.
#include "editor/TxEdit.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditPrint.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxExportHTML.h"
#include "editor/TxExportRTF.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "platform/Printers.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriterHarness.h"
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <functional>
#include <pwd.h>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TStringList SampleLines(int count)
{
    TStringList lines;
    lines.SetText(SampleText(count, "value"));
    return lines;
}

using TWriter = std::function<void(const TStrings& lines, const std::string& target)>;

void SaveDocument(const TStrings& lines, const std::string& target)
{
    TTxEditStringList list;
    list.AddStrings(lines);
    list.SaveToFile(target);
}

void ReplaceAndSave(const TStrings& lines, const std::string& target)
{
    TTxEdit edit;
    TTxEditSearch engine;
    edit.SetSearchEngine(&engine);
    edit.Lines()->AddStrings(lines);
    edit.SearchAndReplace("compute", "evaluate", TTxSearchReplaceOptions{sroReplaceAll, sroEntireScope});
    edit.Lines()->SaveToFile(target);
}

void Export(TTxCustomExporter& exporter, const TStrings& lines, const std::string& target)
{
    std::unique_ptr<TTxCustomHighlighter> h = CreateHighlighter("Cpp");
    exporter.SetUseTextOutput(true);
    exporter.SetHighlighter(h.get());
    exporter.ExportAllLinesToFile(&lines, target);
}

void ExportHtml(const TStrings& lines, const std::string& target)
{
    TTxExporterHTML e;
    Export(e, lines, target);
}

void ExportRtf(const TStrings& lines, const std::string& target)
{
    TTxExporterRTF e;
    Export(e, lines, target);
}

void PrintPdf(const TStrings& lines, const std::string& target)
{
    std::unique_ptr<TTxCustomHighlighter> h = CreateHighlighter("Cpp");
    TQtPrinter printer(target);
    TTxEditPrint print;
    print.SetPrinter(&printer);
    print.SetHighlighter(h.get());
    print.SetColors(true);
    print.SetLines(lines);
    print.PrintAllPages();
}

struct TWriterCase {
    const char* name;
    TWriter write;
    // Lines for the faults (several blocks of output) and for the kills (a second or so of work,
    // so that they fall all over the write); 0: killed as another writer of the same kind.
    int faultLines;
    int killLines;
};
void PrintTo(const TWriterCase& c, std::ostream* os) { *os << c.name; }

const TWriterCase kWriters[] = {
    {"DocumentSave", SaveDocument, 3000, 100000}, {"ReplaceAndSave", ReplaceAndSave, 3000, 0},
    {"HtmlExport", ExportHtml, 3000, 20000},      {"RtfExport", ExportRtf, 3000, 0},
    {"PdfPrint", PrintPdf, 300, 600},
};

struct TChildResult {
    bool failed = false;
    std::string message;
};

// Runs the writer in a child, which may first restrict itself; the child reports the message of
// a failure through a pipe.
TChildResult RunInChild(const std::function<void()>& restrict, const std::function<void()>& write)
{
    const TForkedRun run = RunForked([&](std::string& message) {
        try {
            restrict();
            write();
        } catch (const std::exception& e) {
            message = e.what();
            return 1;
        }
        return 0;
    });
    if (!run.started)
        return {true, "fork"};
    TChildResult r{!run.ExitedWith(0), run.told};
    if (WIFSIGNALED(run.status))
        r.message += " (child ended by signal " + std::to_string(WTERMSIG(run.status)) + ")";
    return r;
}

void LimitFileSize(rlim_t bytes)
{
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
        throw std::runtime_error("setrlimit");
}

const char* kOld = "the old file\n";

class WriterFaults : public ::testing::TestWithParam<TWriterCase> {
protected:
    TempDir dir;
    TStringList lines = SampleLines(GetParam().faultLines);

    // The complete output of the writer, written without any fault.
    std::string Reference()
    {
        const std::string ref = dir.File("reference.out");
        GetParam().write(lines, ref);
        std::string bytes = TempDir::Read(ref);
        unlink(ref.c_str());
        return bytes;
    }

    void ExpectFailureKeepsOld(const std::string& target, const TChildResult& r, const char* phrase)
    {
        EXPECT_TRUE(r.failed) << "reported success";
        EXPECT_NE(r.message.find(phrase), std::string::npos) << r.message;
        EXPECT_EQ(TempDir::Read(target), kOld);
    }
};

TEST_P(WriterFaults, FullDiskEarlyAndOnTheLastBytesKeepsTheOldFile)
{
    const std::size_t full = Reference().size();
    ASSERT_GT(full, 16384u);
    const std::string target = dir.Write("doc.out", kOld);
    // Early: in the first block. Late: only the very last byte does not fit.
    for (rlim_t limit : {rlim_t(4096), rlim_t(full - 1)}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const TChildResult r = RunInChild([&] { LimitFileSize(limit); }, [&] { GetParam().write(lines, target); });
        ExpectFailureKeepsOld(target, r, "Datei zu groß");
        EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{"doc.out"});
    }
}

TEST_P(WriterFaults, DeviceTargetsAreRefused)
{
    // /dev/full for an unprivileged user, where one exists.
    if (const passwd* nobody = getpwnam("nobody"); nobody && geteuid() == 0) {
        const TChildResult r = RunInChild(
            [&] {
                if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
                    throw std::runtime_error("setuid");
            },
            [&] { GetParam().write(lines, "/dev/full"); });
        EXPECT_TRUE(r.failed);
        EXPECT_NE(r.message.find("wird nicht überschrieben"), std::string::npos) << r.message;
    }
    struct stat st;
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // A copy of the device node, which only a privileged process can make.
    const std::string node = dir.File("full");
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "no device node can be made here";
    const TChildResult r = RunInChild([] {}, [&] { GetParam().write(lines, node); });
    EXPECT_TRUE(r.failed);
    EXPECT_NE(r.message.find("wird nicht überschrieben"), std::string::npos) << r.message;
    ASSERT_EQ(lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{"full"});
}

TEST_P(WriterFaults, MissingFolderWritesNothing)
{
    const TChildResult r = RunInChild([] {}, [&] { GetParam().write(lines, dir.File("missing/doc.out")); });
    EXPECT_TRUE(r.failed);
    EXPECT_NE(r.message.find("Der Ordner existiert nicht"), std::string::npos) << r.message;
    EXPECT_TRUE(TempDir::Entries(dir.Path()).empty());
}

TEST_P(WriterFaults, DanglingLinkIsWrittenAtItsTarget)
{
    const std::size_t full = Reference().size();
    ASSERT_EQ(symlink("made.out", dir.File("link.out").c_str()), 0);
    const TChildResult r = RunInChild([] {}, [&] { GetParam().write(lines, dir.File("link.out")); });
    EXPECT_FALSE(r.failed) << r.message;
    struct stat st;
    ASSERT_EQ(lstat(dir.File("link.out").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(TempDir::Read(dir.File("made.out")).size(), full);
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"link.out", "made.out"}));
}

TEST_P(WriterFaults, NameThatIsNoUtf8KeepsItsBytes)
{
    const std::string name = "\xff\xfe.out";
    const TChildResult r = RunInChild([] {}, [&] { GetParam().write(lines, dir.File(name)); });
    EXPECT_FALSE(r.failed) << r.message;
    EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{name});
    // The folder's own cleanup goes through QString and cannot name it.
    unlink(dir.File(name).c_str());
}

// Killed at random points of a large write: the target is the old file or the complete new one,
// and no temporary file is left.
TEST_P(WriterFaults, KilledWriteLeavesOldOrCompleteFileAndNothingElse)
{
    if (GetParam().killLines == 0)
        GTEST_SKIP() << "the same writer as the document save or the HTML export";
    const bool pdf = std::string(GetParam().name) == "PdfPrint";
    lines = SampleLines(GetParam().killLines);
    const std::string target = dir.Write("doc.out", kOld);
    const auto start = std::chrono::steady_clock::now();
    const std::string complete = Reference();
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(12345);
    for (int kill = 0; kill < 10; ++kill) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                GetParam().write(lines, target);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % static_cast<unsigned>(span.count() + 1)));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::string now = TempDir::Read(target);
        if (now != kOld) {
            // A PDF carries its creation time; complete means as long and closed.
            if (pdf)
                EXPECT_TRUE(now.size() == complete.size() && now.ends_with("%%EOF\n")) << "kill " << kill;
            else
                EXPECT_TRUE(now == complete) << "kill " << kill << ": " << now.size() << " bytes";
        }
        EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{"doc.out"}) << "kill " << kill;
        // Back to the old file, so each kill can show a broken replacement.
        dir.Write("doc.out", kOld);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterFaults, ::testing::ValuesIn(kWriters), ByCaseName());

} // namespace
